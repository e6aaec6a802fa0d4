// What the window shows: the hint line read whole at the designed size, the hourglass
// over the busy list, the newest result line in view, the icon, the size and the place.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

using testserver::ScriptedServer;

class LooksTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(d->centralWidget()->size(), QSize(311, 290)); }
    // The client area as the window shows it, in the rectangle of `w`.
    QImage Shown(QWidget* w) {
        QApplication::processEvents();
        const QRect at(w->mapTo(d->centralWidget(), QPoint(0, 0)), w->size());
        return d->centralWidget()->grab(at).toImage();
    }
    WindowDriver d;
    TempDir dir;
};

// Whether two pictures show the same pixels; the first difference is reported.
testing::AssertionResult SamePixels(const QImage& shown, const QImage& expected) {
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = expected.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size()) {
        return testing::AssertionFailure() << "sizes differ";
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << std::hex << a.pixel(x, y)
                       << " instead of " << b.pixel(x, y);
            }
        }
    }
    return testing::AssertionSuccess();
}

// The columns in which `image` has pixels of the ink colour.
std::pair<int, int> InkColumns(const QImage& image, QColor ink) {
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // The text is drawn smoothed: count the pixels that are mostly ink.
            if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) +
                    std::abs(c.blue() - ink.blue()) <
                120) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

TEST_F(LooksTest, TheHintLineIsReadWholeOverTheCluesAtTheDesignedSize) {
    d->ShowClues1->trigger();
    d->Clue->SetCaption("Connecting");
    d->Clue2->SetCaption("www.example.com");
    // The bar as it looks with nothing over its caption: a lone panel of the same kind.
    TPanel lone(nullptr);
    lone.resize(d->StatusBar->size());
    lone.setFont(d->StatusBar->font());
    lone.BevelOuter = d->StatusBar->BevelOuter;
    lone.BevelInner = d->StatusBar->BevelInner;
    lone.CaptionAlignment = Qt::AlignLeft;
    const QColor ink = d->StatusBar->palette().color(QPalette::ButtonText);
    for (const char* hint : {"find this text", "Open a file"}) {
        SCOPED_TRACE(hint);
        Application->SetHint(hint);
        lone.SetCaption(hint);
        const QImage shown = Shown(d->StatusBar);
        EXPECT_TRUE(SamePixels(shown, lone.grab().toImage())) << "the hint is covered somewhere";
        // The whole text, not cut short: as wide as the text drawn alone on a blank picture.
        QImage alone(shown.size(), QImage::Format_RGB32);
        alone.fill(Qt::white);
        {
            QPainter p(&alone);
            p.setFont(d->StatusBar->font());
            p.setPen(ink);
            p.drawText(QPoint(4, 16), QString::fromLatin1(hint));
        }
        const auto [first, last] = InkColumns(shown, ink);
        const auto [aloneFirst, aloneLast] = InkColumns(alone, ink);
        ASSERT_GE(first, 0) << "no text drawn";
        EXPECT_EQ(last - first, aloneLast - aloneFirst);
        EXPECT_LT(last, shown.width() - 3) << "runs into the bar's edge";
    }
    // Empty again, the hint line lets the clues show as they draw themselves.
    Application->SetHint("");
    // Clue2 lies over the last column of Clue, as designed.
    const QImage clue = Shown(d->Clue).copy(0, 0, d->Clue2->x(), d->Clue->height());
    EXPECT_TRUE(
        SamePixels(clue, d->Clue->grab(QRect(0, 0, d->Clue2->x(), d->Clue->height())).toImage()));
    EXPECT_TRUE(SamePixels(Shown(d->Clue2), d->Clue2->grab().toImage()));
}

TEST_F(LooksTest, TheCluesOfAScanShowThroughTheHintItBeganWith) {
    d->ShowClues1->trigger();
    Application->SetHint("find this text");
    ASSERT_FALSE(SamePixels(Shown(d->Clue2), d->Clue2->grab().toImage())) << "hint on top";
    // What a check writes while the hint stays as the click on the find button left it.
    d->Clue->SetCaption("Connecting");
    d->Clue2->SetCaption("127.0.0.2");
    EXPECT_TRUE(SamePixels(Shown(d->Clue2), d->Clue2->grab().toImage()));
    EXPECT_EQ(d->StatusBar->Caption(), "find this text");
    // The next hint shows over them again.
    Application->SetHint("Keep ticked items");
    EXPECT_FALSE(SamePixels(Shown(d->Clue2), d->Clue2->grab().toImage()));
    Application->SetHint("");
}

TEST_F(LooksTest, AMenuItemsHintStaysWhileThePointerMovesInTheMenu) {
    d->ShowClues1->trigger();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.window()));
    QMenu* file = d->FileMenu;
    file->popup(d->mapToGlobal(QPoint(0, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    const QPoint overOpen = file->actionGeometry(d->OpenItem).center();
    for (int dx : {0, 3, 6}) {
        QCursor::setPos(file->mapToGlobal(overOpen + QPoint(dx, 0)));
        QTest::mouseMove(file, overOpen + QPoint(dx, 0));
        QTest::qWait(20);
    }
    EXPECT_EQ(Application->Hint(), "Open a file");
    EXPECT_EQ(d->StatusBar->Caption(), "Open a file");
    const QImage shown = Shown(d->StatusBar);
    const QColor ink = d->StatusBar->palette().color(QPalette::ButtonText);
    EXPECT_GE(InkColumns(shown, ink).second - InkColumns(shown, ink).first,
              QFontMetrics(d->StatusBar->font()).horizontalAdvance("Open a file") - 4);
    file->hide();
    QApplication::processEvents();
    EXPECT_EQ(Application->Hint(), "") << "a closed menu leaves no hint";
}

TEST_F(LooksTest, TheHourglassShowsOverTheBusyListOnly) {
    QWindow* window = d->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint overList = d->ListBox1->mapTo(d.window(), d->ListBox1->rect().center());
    const QPoint overToolBar = d->SpeedPanel->mapTo(d.window(), QPoint(150, 40));
    const QPoint overLabel = d->Label1->mapTo(d.window(), QPoint(5, 5));
    // What the window system is told to show: the window's cursor, unless an
    // application-wide cursor overrides it.
    const auto shown = [window]() {
        QApplication::processEvents();
        const QCursor* override = QGuiApplication::overrideCursor();
        return override != nullptr ? override->shape() : window->cursor().shape();
    };
    const auto pointAt = [&](QPoint at) {
        QCursor::setPos(d->mapToGlobal(at));
        QTest::mouseMove(window, at);
        return shown();
    };
    // The pointer comes into the window.
    pointAt(overLabel);
    pointAt(overLabel + QPoint(1, 0));

    d->LookBusy(d.window());
    ASSERT_FALSE(d->ListBox1->isEnabled());
    EXPECT_EQ(pointAt(overList), Qt::WaitCursor);
    EXPECT_EQ(pointAt(overToolBar), Qt::ArrowCursor) << "the hourglass is on the list only";
    EXPECT_EQ(pointAt(overList), Qt::WaitCursor);
    d->LookBusyFinished(d.window());
    EXPECT_EQ(shown(), Qt::ArrowCursor) << "the pointer resting on the list";
    // A scan started from the keyboard with the pointer resting on the list.
    d->LookBusy(d.window());
    EXPECT_EQ(shown(), Qt::WaitCursor) << "the pointer resting on the list";
    d->LookBusyFinished(d.window());
    EXPECT_EQ(pointAt(overToolBar), Qt::ArrowCursor);
    EXPECT_EQ(pointAt(overList), Qt::ArrowCursor);
    // The cover that carries the hourglass takes nothing from the idle list.
    EXPECT_EQ(QApplication::widgetAt(d->mapToGlobal(overList))->parentWidget(), d->ListBox1);
}

TEST_F(LooksTest, TheNewestResultLineStaysInViewDuringAScan) {
    ScriptedServer found{"127.0.0.2", testserver::Reply("a needle in a page")};
    std::string list;
    for (int i = 0; i < 40; ++i) {
        list += "127.0.0.2/page" + std::to_string(i) + "\r\n";
    }
    d.Open(dir.Write("list.url", list));
    d.Type("needle");
    TListBox* results = d->ListBox1;
    const auto newestInView = [results]() {
        const int rows = results->model()->rowCount();
        if (rows == 0) {
            return true;
        }
        const QRect last = results->visualRect(results->model()->index(rows - 1, 0));
        return results->viewport()->rect().contains(last);
    };
    // Sampled while the scan runs, once the lines no longer fit.
    int samples = 0;
    int inView = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&]() {
        if (results->model()->rowCount() > 12) {
            ++samples;
            inView += newestInView();
        }
    });
    sampler.start(5);
    d.Scan();
    sampler.stop();
    ASSERT_TRUE(WaitFor([&] { return results->model()->rowCount() == 40; }));
    QApplication::processEvents();
    EXPECT_TRUE(newestInView());
    EXPECT_GT(results->verticalScrollBar()->value(), 0);
    EXPECT_EQ(inView, samples) << "the newest line was out of view while the scan ran";
}

TEST_F(LooksTest, TheWindowHasItsIconAndItsDesktopName) {
    EXPECT_EQ(QGuiApplication::desktopFileName(), "tarvolin");
    const QIcon icon = d->windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage small = icon.pixmap(QSize(16, 16)).toImage();
    const QImage large = icon.pixmap(QSize(48, 48)).toImage();
    EXPECT_FALSE(small.isNull());
    EXPECT_EQ(large.size(), QSize(48, 48));
    // Not an empty picture: the icon has opaque pixels of more than one colour.
    QSet<QRgb> colours;
    for (int y = 0; y < large.height(); ++y) {
        for (int x = 0; x < large.width(); ++x) {
            if (qAlpha(large.pixel(x, y)) == 255) {
                colours.insert(large.pixel(x, y));
            }
        }
    }
    EXPECT_GT(colours.size(), 2);
}

TEST_F(LooksTest, TheWindowCannotBeShrunkBelowItsDesignedClientSize) {
    d->resize(120, 100);
    QApplication::processEvents();
    EXPECT_GE(d->centralWidget()->width(), 311);
    EXPECT_GE(d->centralWidget()->height(), 290);
    d->resize(400, 400);
    QApplication::processEvents();
    EXPECT_GT(d->centralWidget()->width(), 311) << "it still grows";
}

TEST_F(LooksTest, TheDesignedPlaceIsKeptWhereTheScreenHoldsTheWindow) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(screen.contains(QRect(445, 127, 319, 336)));
    EXPECT_EQ(d->pos(), QPoint(445, 127));
}

}  // namespace
