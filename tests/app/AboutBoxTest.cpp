// The About box as the user meets it: its caption, the greeting line drawn on the box,
// the further details behind "More", and the ways it closes.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <vector>

#include "app/AboutBox.h"
#include "app/Fwebscan.h"
#include "platform/ui/Memo.h"
#include "support/ModalAnswerer.h"

namespace {

// Drives a TAboutbx through its controls, its timer and its modal loop, and measures the drawn
// line by counting exactly blue pixels in an image of the box. SetUp makes a hidden box for each
// test; ShowModal queues an action, runs exec() and returns its result once the action has closed
// the box. MoreGiven, DrawX and Aboutbx are globals, so the order in which boxes and windows are
// made, reset and deleted matters. Creation starts an animation of its own, which tests that watch
// a later one first let run out.
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255);
// The row of the line's end points. The band scanned below, rows 40 to 71, reaches 16 rows above
// it and 15 below.
constexpr int kLineY = 56;

// The blue pixels of one column of the line's band.
int Thickness(const QImage& image, int x) {
    // Only exact kBlue counts, so a blended edge would be missed. A column through a level line
    // gives its pen width, such as 7 at x = 57.
    int n = 0;
    for (int y = 40; y < 72; ++y) {
        if (image.pixel(x, y) == kBlue) {
            ++n;
        }
    }
    return n;
}

// The right-most column that holds any blue, or -1.
int RightmostBlue(const QImage& image) {
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == kBlue) {
                right = std::max(right, x);
            }
        }
    }
    return right;
}

// A segment's right end and its pen width; its left end is the end of the segment before it, or 32
// for the first.
struct Segment {
    int end;
    int width;
};
// After the zero-length first tick, six segments, each one pixel thinner.
const Segment kSegments[] = {{82, 7}, {132, 6}, {182, 5}, {232, 4}, {282, 3}, {332, 2}};

// The whole line as the finished animation leaves it on `image`.
void ExpectWholeLine(const QImage& image) {
    // The first segment runs from 32 to 82, so it is measured at its middle, 57, and at 81; the
    // next runs from 82 to 132 and is measured at 107 and 131.
    int start = 32;
    for (const Segment& s : kSegments) {
        EXPECT_EQ(Thickness(image, (start + s.end) / 2), s.width) << "segment to " << s.end;
        EXPECT_EQ(Thickness(image, s.end - 1), s.width) << "end of segment to " << s.end;
        // The next, thinner segment starts in this column, so only the centre row is checked here
        // and not a width.
        EXPECT_EQ(image.pixel(s.end, kLineY), kBlue) << "end point " << s.end;
        start = s.end;
    }
    // A seventh segment towards 382, or a pen cap reaching past the last end point, would move
    // this column.
    EXPECT_EQ(RightmostBlue(image), 332);
    for (int x = 333; x < image.width(); ++x) {
        for (int y = 40; y < 72; ++y) {
            ASSERT_EQ(image.pixel(x, y), kWhite) << x << "," << y;
        }
    }
}

// A box that failed to close is closed here, so that the test fails rather than hangs.
void EnsureClosed(QDialog* box) {
    // The wait runs the event loop, so a close still in the queue has 2 seconds to happen before
    // reject() ends exec().
    if (!QTest::qWaitFor([box]() { return !box->isVisible(); }, 2000)) {
        ADD_FAILURE() << "the box stayed open";
        box->reject();
    }
}

// The wait keeps the event loop running, which the timer needs in order to tick; false means it
// was still active after 5 seconds.
bool AnimationStopped(TAboutbx* box) {
    return QTest::qWaitFor([box]() { return !box->Timer1->isActive(); }, 5000);
}

// The fixture owns both the box and the window. A test that deletes the box itself must set the
// pointer to null or to a new box, or TearDown would delete it twice.
class about_box : public ::testing::Test {
  protected:
    void SetUp() override {
        // The flag lives for the whole program; each test starts as the program does.
        MoreGiven = false;
        box = new TAboutbx();
    }
    void TearDown() override {
        delete window;
        delete box;
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(w->isVisible()) << "left open: " << w->objectName().toStdString();
        }
    }
    // Starts the program's way: the main window, then the About box after it.
    void MakeMainWindow() {
        // SetUp made its box before any window, so it is replaced here to get the start-up order.
        // A failed ASSERT ends only this method, not the calling test.
        delete box;
        window = new TFhtmlscanner();
        box = new TAboutbx();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // Shows the box modally; `act` runs on it once it is up, and must close it.
    int ShowModal(const std::function<void(TAboutbx*)>& act) {
        // The action is queued first because exec() blocks until the box closes. An ASSERT that
        // fails inside act returns from act alone, so EnsureClosed still runs and exec() still
        // ends.
        ModalAnswerer answerer;
        answerer.Act([this, act](QWidget* modal) {
            EXPECT_EQ(modal, box);
            act(box);
            EnsureClosed(box);
        });
        const int result = box->exec();
        // Without this, a box that closed by itself would pass with none of act's checks run.
        EXPECT_EQ(answerer.Pending(), 0u);
        return result;
    }
    void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    TFhtmlscanner* window = nullptr;
    TAboutbx* box = nullptr;
};

struct Place {
    const char* name;
    QRect geometry;
    bool visible;
};

TEST_F(about_box, ControlsStartAtTheirPlacesInTheirStates) {
    const Place places[] = {
        {"Startpoint", {32, 56, 4, 16}, true}, {"OKButton", {256, 152, 89, 33}, true},
        {"Infobox", {16, 128, 225, 57}, true}, {"MoreBox", {8, 48, 337, 81}, false},
        {"BMore", {256, 152, 89, 33}, false},
    };
    for (const Place& p : places) {
        auto* w = box->findChild<QWidget*>(p.name);
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry(), p.geometry) << p.name;
        EXPECT_EQ(w->isVisibleTo(box), p.visible) << p.name;
    }
    EXPECT_EQ(box->Informer->pos(), QPoint(16, 72));
    EXPECT_EQ(box->Informer->text(), "Informer");
    EXPECT_TRUE(box->Startpoint->text().isEmpty());
    EXPECT_EQ(box->OKButton->text(), "OK");
    EXPECT_TRUE(box->OKButton->isDefault());
    EXPECT_TRUE(box->OKButton->font().bold());
    EXPECT_TRUE(box->OKButton->font().italic());
    EXPECT_FALSE(box->OKButton->toolTip().isEmpty());
    EXPECT_EQ(box->BMore->text(), "More");
    EXPECT_EQ(box->BMore->toolTip(), "Click for further details");
    EXPECT_EQ(box->MoreBox->Lines(), std::vector<std::string>{"There should be some more. Where?"});
    // Teal, a shade lighter than pure teal, so that the black text stands out from it.
    EXPECT_EQ(box->Infobox->palette().color(QPalette::Base), QColor(0x05, 0x82, 0x82));
    EXPECT_EQ(box->size(), QSize(358, 190));
    EXPECT_EQ(box->minimumSize(), box->maximumSize());
    EXPECT_EQ(box->pos(), QPoint(205, 172));
    EXPECT_FALSE(box->isVisible());
}

TEST_F(about_box, CreationRunsTheAnimationOnTheHiddenBox) {
    EXPECT_TRUE(box->Timer1->isActive());
    EXPECT_EQ(box->Timer1->interval(), 1);
    ASSERT_TRUE(AnimationStopped(box));
    EXPECT_FALSE(box->isVisible());
    // Seven ticks of 50 take the next end from 32 to 382 and the pen from 8 to 1. Nothing is drawn
    // to 382, since the timer has stopped by then.
    EXPECT_EQ(DrawX, 382);
    EXPECT_EQ(box->PenWidth(), 1);
    EXPECT_EQ(box->PenColor(), QColor(0, 0, 255));
    EXPECT_EQ(box->Timer1->interval(), 0);
    EXPECT_EQ(Thickness(box->Surface(), 57), 7);
}

// Each tick: the pen before it, the point it draws to, whether the timer goes on.
TEST_F(about_box, SevenTicksDrawSixThinningSegmentsAndStop) {
    // Puts the pen and DrawX back to their starting values. The ticks below are called by hand,
    // and as the loop runs no events the real timer adds none.
    box->FormCreate(box);
    for (int tick = 0; tick < 7; ++tick) {
        SCOPED_TRACE(tick + 1);
        EXPECT_EQ(box->PenWidth(), 8 - tick);
        EXPECT_EQ(DrawX, 32 + 50 * tick);
        ASSERT_TRUE(box->Timer1->isActive());
        box->Timer1Timer(box->Timer1);
        // A tick draws to the DrawX it found, then moves DrawX on and thins the pen. With tick = 1
        // it draws from 32 to 82 at width 7 and leaves DrawX at 132 and the width at 6.
        EXPECT_EQ(box->PenPos(), QPoint(32 + 50 * tick, kLineY));
        EXPECT_EQ(box->Timer1->isActive(), tick < 6);
    }
    EXPECT_EQ(DrawX, 382);
    EXPECT_EQ(box->PenWidth(), 1);
    ExpectWholeLine(box->grab().toImage());
}

TEST_F(about_box, TheLineSurvivesRepaintsOfTheShownBox) {
    ASSERT_TRUE(AnimationStopped(box));
    const int result = ShowModal([](TAboutbx* b) {
        // Showing the box starts the line afresh, so the wait before ShowModal is not enough.
        ASSERT_TRUE(AnimationStopped(b));
        b->repaint();
        // Something passing over the box and away again.
        QWidget cover;
        cover.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        cover.setGeometry(b->geometry());
        cover.show();
        QApplication::processEvents();
        cover.hide();
        b->update();
        QApplication::processEvents();
        ExpectWholeLine(b->grab().toImage());
        b->OKButton->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
}

// What each tick leaves: the pen's place, its width and the next end.
struct TickState {
    QPoint pos;
    int width;
    int nextX;
    // Column 57 is the middle of the first segment: 0 until that segment is drawn, then 7.
    int thicknessAt57;
};

TEST_F(about_box, EveryShowingDrawsTheWholeLineAgainWithAFreshPen) {
    // The ticks begun at creation must be over, or they would be recorded with those of the first
    // showing.
    ASSERT_TRUE(AnimationStopped(box));
    std::vector<TickState> ticks;
    // Connected after the box's own handler, so it sees what each tick left.
    QObject::connect(box->Timer1, &QTimer::timeout, box, [this, &ticks]() {
        ticks.push_back({box->PenPos(), box->PenWidth(), DrawX, Thickness(box->Surface(), 57)});
    });
    // The first row has thickness 0 because its tick draws a zero-length segment. In the second
    // showing that 0 also proves that the old line was wiped before the new one began.
    const std::vector<TickState> expected = {
        {{32, 56}, 7, 82, 0},   {{82, 56}, 6, 132, 7},  {{132, 56}, 5, 182, 7},
        {{182, 56}, 4, 232, 7}, {{232, 56}, 3, 282, 7}, {{282, 56}, 2, 332, 7},
        {{332, 56}, 1, 382, 7},
    };
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        ticks.clear();
        ShowModal([](TAboutbx* b) {
            ASSERT_TRUE(AnimationStopped(b));
            ExpectWholeLine(b->grab().toImage());
            b->OKButton->click();
        });
        // The loop indexes both lists, so unequal lengths must end the test here.
        ASSERT_EQ(ticks.size(), expected.size());
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(ticks[i].pos, expected[i].pos);
            EXPECT_EQ(ticks[i].width, expected[i].width);
            EXPECT_EQ(ticks[i].nextX, expected[i].nextX);
            EXPECT_EQ(ticks[i].thicknessAt57, expected[i].thicknessAt57);
        }
    }
}

TEST_F(about_box, ReactivationRestartsTheLineFromTheStartPoint) {
    ShowModal([](TAboutbx* b) {
        ASSERT_TRUE(AnimationStopped(b));
        // The box has to lose the activation before it can be activated again, so a second window
        // takes it for a moment.
        QWidget other;
        other.setObjectName("OtherWindow");
        other.show();
        QApplication::setActiveWindow(&other);
        ASSERT_TRUE(QTest::qWaitFor([&other]() { return other.isActiveWindow(); }, 5000));
        QApplication::setActiveWindow(b);
        ASSERT_TRUE(QTest::qWaitFor([b]() { return b->isActiveWindow(); }, 5000));
        // The timer was seen to stop above, so an active timer here means that it was started
        // again.
        EXPECT_TRUE(b->Timer1->isActive());
        ASSERT_TRUE(AnimationStopped(b));
        EXPECT_EQ(b->PenWidth(), 1);
        ExpectWholeLine(b->grab().toImage());
        other.hide();
        b->OKButton->click();
    });
}

TEST_F(about_box, TheAboutCommandCaptionsTheBoxTheSameEveryTime) {
    MakeMainWindow();
    ModalAnswerer answerer;
    for (int i = 0; i < 3; ++i) {
        // One action is queued before each trigger(), which does not return until the box is
        // closed.
        answerer.Act([](QWidget* modal) {
            auto* b = qobject_cast<TAboutbx*>(modal);
            ASSERT_NE(b, nullptr);
            EXPECT_FALSE(b->Informer->text().isEmpty());
            EXPECT_FALSE(b->Informer->text().contains('\n'));
            EXPECT_EQ(b->Informer->text(), b->Informer->text().trimmed());
            EXPECT_FALSE(b->BMore->isVisible());
            EXPECT_FALSE(b->MoreBox->isVisible());
            b->OKButton->click();
            EnsureClosed(b);
        });
        window->About1->trigger();
        // Another caller's title does not stick to the next About command.
        box->SetDetails("Something else", "Other details", "");
        EXPECT_EQ(box->windowTitle(), "About Something else");
    }
    ASSERT_EQ(answerer.Seen().size(), 3u);
    for (const SeenBox& seen : answerer.Seen()) {
        EXPECT_EQ(seen.caption, "About Tarvolin v1.0");
        EXPECT_EQ(seen.objectName, "Aboutbx");
    }
    // Neither the command nor an empty third text given to SetDetails sets the flag.
    EXPECT_FALSE(MoreGiven);
}

TEST_F(about_box, TheAboutCommandMakesTheBoxWhenNoneWasMadeAtStartUp) {
    // Deleting the box also resets the global Aboutbx to null, the state in which the command has
    // to make a box itself.
    delete box;
    box = nullptr;
    ASSERT_EQ(Aboutbx, nullptr);
    window = new TFhtmlscanner();
    ModalAnswerer answerer;
    answerer.Act([](QWidget* modal) {
        modal->close();
        EnsureClosed(qobject_cast<QDialog*>(modal));
    });
    window->About1->trigger();
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].caption, "About Tarvolin v1.0");
    // Closing only hides the box that the command made, so the global still points to it.
    ASSERT_NE(Aboutbx, nullptr);
    EXPECT_FALSE(Aboutbx->isVisible());
}

TEST_F(about_box, MoreStaysHiddenWhileNoFurtherDetailsWereGiven) {
    box->SetDetails("Tarvolin v1.0", "Details", "");
    ShowModal([](TAboutbx* b) {
        EXPECT_TRUE(b->OKButton->isVisible());
        EXPECT_TRUE(b->Informer->isVisible());
        EXPECT_TRUE(b->Infobox->isVisible());
        EXPECT_FALSE(b->BMore->isVisible());
        EXPECT_FALSE(b->MoreBox->isVisible());
        // BMore would lie on this same spot, (300, 168), so childAt tells which of the two buttons
        // the user would hit.
        const QPoint okCentre = b->OKButton->geometry().center();
        EXPECT_EQ(b->childAt(okCentre), b->OKButton);
        b->OKButton->click();
    });
    EXPECT_FALSE(MoreGiven);
}

TEST_F(about_box, FurtherDetailsOnceGivenKeepComingBack) {
    const QPoint okCentre = box->OKButton->geometry().center();
    // Further details, then none: the earlier text is still behind "More".
    const char* mores[] = {"Built on a rainy Tuesday", ""};
    for (const char* more : mores) {
        SCOPED_TRACE(more);
        // The empty text of the second round neither resets MoreGiven nor replaces the line in
        // MoreBox, so both rounds expect the same text.
        box->SetDetails("Tarvolin v1.0", "Details", more);
        EXPECT_TRUE(MoreGiven);
        ShowModal([this, okCentre](TAboutbx* b) {
            // Each showing starts with BMore on top and MoreBox hidden, even after the round
            // before had opened it. Clicking BMore uncovers OKButton.
            EXPECT_TRUE(b->BMore->isVisible());
            EXPECT_FALSE(b->MoreBox->isVisible());
            EXPECT_EQ(b->childAt(okCentre), b->BMore);
            Click(b->BMore);
            EXPECT_TRUE(b->MoreBox->isVisible());
            EXPECT_FALSE(b->BMore->isVisible());
            EXPECT_EQ(b->MoreBox->Lines(), std::vector<std::string>{"Built on a rainy Tuesday"});
            EXPECT_EQ(b->MoreBox->toPlainText(), "Built on a rainy Tuesday");
            EXPECT_EQ(b->childAt(okCentre), b->OKButton);
            Click(b->OKButton);
        });
    }
}

// The close function must end exec() by itself; if it does not, EnsureClosed records a failure
// under the name in `how`.
struct CloseCase {
    const char* how;
    std::function<void(TAboutbx*)> close;
};

TEST_F(about_box, OkEnterAndTheCloseBoxCloseTheBoxAndKeepItsTexts) {
    const CloseCase cases[] = {
        {"OK", [](TAboutbx* b) { QTest::mouseClick(b->OKButton, Qt::LeftButton); }},
        {"Enter",
         [](TAboutbx* b) {
             // There may be no focus widget, and then the key goes to the box itself, whose
             // default button is OK.
             QWidget* focus = QApplication::focusWidget();
             QTest::keyClick(focus != nullptr ? focus : b, Qt::Key_Return);
         }},
        {"close box", [](TAboutbx* b) { b->close(); }},
    };
    // Set once before the loop, so the later rounds show that the texts outlive a closing.
    box->SetDetails("Tarvolin v1.0", "Kept details", "Kept more");
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.how);
        const int result = ShowModal([&c](TAboutbx* b) {
            ASSERT_TRUE(b->isVisible());
            c.close(b);
        });
        // Each way of closing gives Rejected, OK included, so the result does not tell a caller
        // which one was used.
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(box->windowTitle(), "About Tarvolin v1.0");
        EXPECT_EQ(box->Informer->text(), "Kept details");
        EXPECT_EQ(box->MoreBox->Lines(), std::vector<std::string>{"Kept more"});
    }
}

TEST_F(about_box, EscapeLeavesTheBoxOpen) {
    ShowModal([](TAboutbx* b) {
        // A plain QDialog rejects itself on Escape; this box must not.
        QTest::keyClick(b, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_TRUE(b->isVisible());
        b->OKButton->click();
    });
}

TEST_F(about_box, TabInTheTextMovesTheFocusOnAndTheTextIsNamed) {
    const QString before = box->Infobox->toPlainText();
    ShowModal([](TAboutbx* b) {
        b->Infobox->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), b->Infobox);
        // BMore and MoreBox are hidden here, so the focus passes over them to OKButton.
        QTest::keyClick(b->Infobox, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), b->OKButton) << "the next control in view";
        QTest::keyClick(b->OKButton, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), b->Infobox);
        b->OKButton->click();
    });
    EXPECT_EQ(box->Infobox->toPlainText(), before) << "no tab went into the text";
    EXPECT_FALSE(box->Infobox->WantTabs());
    for (TMemo* memo : {box->Infobox, box->MoreBox}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(memo);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << memo->objectName().toStdString();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box->Infobox)->text(QAccessible::Name),
              "About Tarvolin");
}

TEST_F(about_box, AMemoTakesTabsOnlyWhenItAsksForThem) {
    TMemo memo(nullptr);
    memo.show();
    memo.setFocus();
    // The opposite of Infobox: with the setting on, the key is typed into the text and does not
    // move the focus.
    memo.SetWantTabs(true);
    QTest::keyClick(&memo, Qt::Key_Tab);
    EXPECT_EQ(memo.toPlainText(), "\t");
}

TEST_F(about_box, LongTextsAreCutTo255Characters) {
    const std::string title(300, 't');
    box->SetDetails(title, std::string(300, 'd'), std::string(300, 'm'));
    // The limit covers the whole caption: "About " takes 6 of the 255 characters and leaves room
    // for 249 of the 300 given.
    EXPECT_EQ(box->windowTitle().size(), 255);
    EXPECT_TRUE(box->windowTitle().startsWith("About ttt"));
    EXPECT_EQ(box->Informer->text().size(), 255);
    EXPECT_EQ(box->MoreBox->Lines().at(0).size(), 255u);
}

}  // namespace
