// The list box as its owner and its user meet it: the description each line gives a
// screen reader, and the newest line kept in view until the user scrolls away.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "platform/ui/ListBox.h"

namespace {

// Checks a shown list box for which lines are in view, when it follows new lines, and what it
// tells a screen reader. Each test gets a fresh list from the fixture, fills it through the helper
// that waits for the model's rows, then asks about rows by index. The view's state carries over
// from step to step within a test, so the order of the steps matters.
class ListBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        list.resize(200, 100);  // six rows of 16 pixels in view
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    void AddLines(int count) {
        const int target = list.Count() + count;
        for (int i = list.Count(); i < target; ++i) {
            list.Add("line " + std::to_string(i));
        }
        // The model's row count may trail Count(), so positions are checked only once the two
        // agree.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.model()->rowCount() == target; }, 5000));
        QApplication::processEvents();
    }
    bool InView(int row) { return list.LineInView(row); }
    // A turn of the mouse wheel upwards over the list, as the user gives it.
    void WheelUp() {
        const QPoint at = list.viewport()->rect().center();
        QWheelEvent wheel(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list.viewport(), &wheel);
        QApplication::processEvents();
    }
    TListBox list{nullptr};
};

TEST_F(ListBoxTest, TheNewestLineStaysInViewUntilTheUserScrollsAway) {
    list.KeepNewestInView();
    AddLines(30);
    EXPECT_TRUE(InView(29));
    AddLines(5);
    EXPECT_TRUE(InView(34));

    WheelUp();
    const int scrolledTo = list.verticalScrollBar()->value();
    // Without this, a wheel turn that moved nothing would let the checks below pass or fail for
    // the wrong reason.
    ASSERT_LT(scrolledTo, list.verticalScrollBar()->maximum());
    EXPECT_FALSE(list.FollowingNewest());
    AddLines(10);
    EXPECT_EQ(list.verticalScrollBar()->value(), scrolledTo) << "the user's place is kept";
    EXPECT_FALSE(InView(44));

    // Back at the end, the list follows again.
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    AddLines(3);
    EXPECT_TRUE(InView(47));

    // A cleared list starts following afresh.
    WheelUp();
    list.Clear();
    AddLines(20);
    EXPECT_TRUE(InView(19));
}

TEST_F(ListBoxTest, AListThatDoesNotFollowKeepsItsTopLineInView) {
    AddLines(30);
    EXPECT_TRUE(InView(0));
    EXPECT_FALSE(InView(29));
}

TEST_F(ListBoxTest, ALineIsInViewWhileAnyOfItShows) {
    AddLines(30);
    const int height = list.viewport()->height();
    // From the top, rows 0 to partly - 1 show whole and row partly is cut: 98 pixels with rows of
    // 16 would give 6, with 2 pixels of row 6 showing.
    const int partly = height / list.ItemHeight();
    ASSERT_GT(height % list.ItemHeight(), 0) << "the view ends inside a line";
    EXPECT_TRUE(list.LineInView(partly)) << "a line cut by the view's edge is in view";
    EXPECT_FALSE(list.LineInView(partly + 1));
    EXPECT_FALSE(list.LineInView(-1));
    EXPECT_FALSE(list.LineInView(30)) << "no line past the last";
    list.scrollToBottom();
    QApplication::processEvents();
    EXPECT_TRUE(list.LineInView(29));
    EXPECT_FALSE(list.LineInView(0));
}

TEST_F(ListBoxTest, EachLineGivesTheDescriptionItsOwnerSupplies) {
    // The address is the mark, not the value; being static, it outlives the list that holds the
    // pointer.
    static const int kMarked = 1;
    list.Add("plain");
    list.Add("marked", &kMarked);
    list.SetItemDescription([this](int index) {
        return list.Object(index) == &kMarked ? QStringLiteral("marked line") : QString();
    });
    // Adds nothing, only waits for the two rows. A failed ASSERT in the helper leaves just the
    // helper, so the next line checks again before children are used.
    AddLines(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.model()->rowCount() == 2; }, 5000));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(iface, nullptr);
    ASSERT_EQ(iface->childCount(), 2);
    EXPECT_EQ(iface->child(0)->text(QAccessible::Name), "plain");
    EXPECT_EQ(iface->child(0)->text(QAccessible::Description), "");
    EXPECT_EQ(iface->child(1)->text(QAccessible::Name), "marked");
    EXPECT_EQ(iface->child(1)->text(QAccessible::Description), "marked line");
}

}  // namespace
