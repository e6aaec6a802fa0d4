// Where a window goes on screens of every size.
#include <gtest/gtest.h>

#include "platform/ui/ScreenPlace.h"

namespace {

TEST(PlaceOnScreen, KeepsThePlaceThatFitsAndMovesTheLeastOtherwise) {
    // Placed at (445, 127), this window reaches 445 + 319 = 764 across and 127 + 336 = 463 down,
    // so an area of 764 by 463 just holds it, and one of 763 moves it left to 444.
    const QSize window(319, 336);
    const struct {
        const char* name;
        QRect available;
        QPoint expected;
    } cases[] = {
        {"large screen", {0, 0, 1920, 1080}, {445, 127}},
        {"exactly wide and high enough", {0, 0, 764, 463}, {445, 127}},
        {"one pixel too narrow", {0, 0, 763, 463}, {444, 127}},
        {"small screen", {0, 0, 640, 400}, {321, 64}},
        {"a panel on top and on the left", {60, 200, 1000, 600}, {445, 200}},
        {"a second screen to the right", {1920, 0, 1280, 1024}, {1920, 127}},
        {"smaller than the window", {0, 24, 300, 300}, {0, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = PlaceOnScreen(QRect(QPoint(445, 127), window), c.available);
        EXPECT_EQ(at, c.expected);
        // A window larger than the area can't be contained in it; for that case only the expected
        // point, the area's top left corner, is checked.
        if (c.available.width() >= window.width() && c.available.height() >= window.height()) {
            EXPECT_TRUE(c.available.contains(QRect(at, window)));
        }
    }
}

TEST(PlaceOnScreen, WithoutAScreenKeepsThePlace) {
    // A default QRect is empty and stands for no screen; the place must come back unmoved, not
    // pulled to (0, 0).
    EXPECT_EQ(PlaceOnScreen(QRect(445, 127, 319, 336), QRect()), QPoint(445, 127));
}

TEST(CentreOnScreen, PutsTheFrameInTheMiddleAndWholeOnTheScreen) {
    const struct {
        const char* name;
        QSize outer;
        QRect available;
        QPoint expected;
    } cases[] = {
        {"one screen", {200, 100}, {0, 0, 1024, 768}, {412, 334}},
        {"the second of two monitors", {200, 100}, {1024, 0, 1024, 768}, {1436, 334}},
        {"a panel on top", {200, 100}, {0, 32, 1024, 736}, {412, 350}},
        {"an odd room rounds down", {201, 101}, {0, 0, 1024, 768}, {411, 333}},
        {"larger than the screen: its corner on it", {800, 500}, {0, 0, 683, 400}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CentreOnScreen(c.outer, c.available), c.expected);
    }
}

TEST(FitOnScreen, MakesTheWindowNoLargerThanItsFrameLeavesRoomFor) {
    const QSize frame(2, 25);
    const struct {
        const char* name;
        QSize size;
        QRect available;
        QSize expected;
    } cases[] = {
        {"room enough", {520, 480}, {0, 0, 1024, 768}, {520, 480}},
        {"just enough", {520, 480}, {0, 0, 522, 505}, {520, 480}},
        {"1024x600 at 1.5", {520, 480}, {0, 0, 683, 400}, {520, 375}},
        {"narrow and low", {520, 480}, {0, 0, 400, 300}, {398, 275}},
        {"no screen", {520, 480}, {}, {520, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitOnScreen(c.size, frame, c.available), c.expected);
    }
}

}  // namespace
