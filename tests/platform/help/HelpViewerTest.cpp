// The help window with the program's own help file: its topics reached by their links, a
// click on any other link, the keys that close it, what the text says, and how assistive
// technology reads it: a document named for its topic, its links as links.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include "platform/help/HelpViewer.h"

namespace {

// One run of link text in the shown topic. The position is the document offset of its first
// character, which is what a text cursor needs to reach it.
struct Link {
    QString href;
    QString text;
    int position;
};

// Walks the blocks and their fragments from start to end, so the links come out in reading order;
// the accessibility test relies on this when it pairs entry i with child i. A fragment is a run of
// one character format, so a link with mixed formatting would give several entries.
std::vector<Link> Links(const QTextDocument* doc) {
    std::vector<Link> links;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // An anchor can also be a bare named place without a target, which nobody can click;
            // those are left out.
            if (f.isValid() && f.charFormat().isAnchor() &&
                !f.charFormat().anchorHref().isEmpty()) {
                links.push_back({f.charFormat().anchorHref(), f.text(), f.position()});
            }
        }
    }
    return links;
}

// All tests share the one viewer instance, so each starts by showing topic 0 again and ends by
// closing the window, whatever topic the test before it left open.
class HelpViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(viewer.ShowContext(TARVOLIN_HELP_FILE, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        viewer.activateWindow();
        // The key and focus tests need an active window, as being visible is not enough for
        // keyboard focus. A failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    }
    void TearDown() override { viewer.close(); }
    QString Shown() const { return text->toPlainText(); }
    // Clicks the middle of the link's text with the mouse, as a user does.
    void Click(const Link& link) {
        // The cursor is put on the link only to scroll it into view. Pending events run before any
        // rectangle is taken, because cursorRect answers in viewport coordinates, which scrolling
        // changes.
        QTextCursor c(text->document());
        c.setPosition(link.position);
        text->setTextCursor(c);
        text->ensureCursorVisible();
        QApplication::processEvents();
        const QRect start = text->cursorRect(c);
        c.setPosition(link.position + static_cast<int>(link.text.size()) / 2);
        const QRect middle = text->cursorRect(c);
        // With the link's start at x 20 and its middle character at x 80, the click lands at x 51,
        // inside the text and off its left edge. The height comes from the line on which the link
        // starts.
        const QPoint at((start.left() + middle.left()) / 2 + 1, start.center().y());
        // A failure leaves this function before the mouse is pressed, but not the calling test,
        // which goes on to its own checks.
        ASSERT_EQ(text->anchorAt(at), link.href) << "not over the link";
        QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    // Reads the links afresh, since each topic brings its own text. The pointer returned points
    // into the links member, so it holds only until the next call.
    const Link* Find(const QString& href) {
        links = Links(text->document());
        for (const Link& l : links) {
            if (l.href == href) {
                return &l;
            }
        }
        return nullptr;
    }
    THelpViewer& viewer = THelpViewer::Instance();
    QTextBrowser* text = viewer.findChild<QTextBrowser*>("HelpText");
    std::vector<Link> links;
};

TEST_F(HelpViewerTest, TopicLinksOpenTheOtherTopicsAndLeadBack) {
    // Starting from topic 0, the steps run 0, 1, 2, 0, 2, 1, 0 and so use each of the six links
    // between two different topics once, in both directions.
    const struct {
        const char* from;
        int context;
        const char* title;
    } steps[] = {
        {"topic:1", 1, "The URL list file"}, {"topic:2", 2, "Messages"},
        {"topic:0", 0, "Using Tarvolin"},    {"topic:2", 2, "Messages"},
        {"topic:1", 1, "The URL list file"}, {"topic:0", 0, "Using Tarvolin"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.from);
        const Link* link = Find(step.from);
        ASSERT_NE(link, nullptr) << "topic " << viewer.CurrentContext() << " has no link";
        Click(*link);
        EXPECT_EQ(viewer.CurrentContext(), step.context);
        EXPECT_EQ(viewer.windowTitle(), step.title);
        EXPECT_TRUE(Shown().startsWith(step.title));
    }
}

TEST_F(HelpViewerTest, AClickOnAnyOtherLinkLeavesTheTopicShown) {
    const QString before = Shown();
    int others = 0;
    // The list is a copy taken before the first click, so clicking does not disturb the loop.
    for (const Link& link : Links(text->document())) {
        if (link.href.startsWith("topic:")) {
            continue;
        }
        SCOPED_TRACE(link.href.toStdString());
        // Counted so that the test cannot pass by finding nothing to click.
        ++others;
        Click(link);
        EXPECT_EQ(viewer.CurrentContext(), 0);
        EXPECT_EQ(Shown(), before) << "the window went blank or elsewhere";
    }
    EXPECT_GT(others, 0) << "the topic names host names, which the text shows as links";
    // Links that the help file might hold one day: an address, a file, a page of its own.
    for (const char* href :
         {"http://www.example.com/", "www.example.com", "TARVOLIN.HLP", "#section", "topic:x"}) {
        SCOPED_TRACE(href);
        // Called directly, with no click, so the targets need not occur in the topic. "topic:x"
        // has the right prefix but no number after it.
        viewer.OpenLink(QUrl(href));
        EXPECT_EQ(Shown(), before);
    }
}

TEST_F(HelpViewerTest, EscAndCtrlWCloseTheWindow) {
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence("Ctrl+W")}) {
        SCOPED_TRACE(key.toString().toStdString());
        // Shown again for each key, because the key before it closed the window.
        ASSERT_TRUE(viewer.ShowContext(TARVOLIN_HELP_FILE, 0));
        viewer.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
        // The key goes to whichever widget has the focus; giving it to the text proves that the
        // text browser does not swallow the key before the window can close.
        text->setFocus();
        QTest::keySequence(QApplication::focusWidget(), key);
        EXPECT_FALSE(viewer.isVisible());
    }
}

TEST_F(HelpViewerTest, PatternsShowAsWritten) {
    // This is the text after formatting, so an asterisk taken for markup would be missing from it.
    const QString zero = Shown();
    for (const char* pattern : {"URL files (*.url)", "All Files (*.*)", "HTML files (*.htm)"}) {
        EXPECT_TRUE(zero.contains(pattern)) << pattern;
    }
}

TEST_F(HelpViewerTest, TheHelpTellsWhatAScanWithoutInternetAccessShows) {
    const QString zero = Shown();
    for (const char* words :
         {"The first scan without Internet access", "Winsock Error: 666",
          "Cannot convert host address",
          "There is a problem connecting to that server. Continue reporting errors?",
          "666 is not a number of the network system", "No IP Address Specified",
          "does not stop the scan", "each look-up waits for the resolver's own time-out"}) {
        EXPECT_TRUE(zero.contains(words)) << words;
    }
    ASSERT_TRUE(viewer.ShowContext(TARVOLIN_HELP_FILE, 2));
    EXPECT_TRUE(Shown().contains("666 is Tarvolin's own number"));
}

TEST_F(HelpViewerTest, TheTextIsADocumentNamedForItsTopicWhoseLinksAreLinks) {
    QAccessibleInterface* doc = QAccessible::queryAccessibleInterface(text);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->role(), QAccessible::Document);
    EXPECT_EQ(doc->text(QAccessible::Name), "Using Tarvolin");
    EXPECT_TRUE(doc->state().readOnly);
    EXPECT_TRUE(doc->state().focusable);
    QAccessibleTextInterface* t = doc->textInterface();
    ASSERT_NE(t, nullptr);
    // It reads the words shown, in their order; a table's cells are read with ", " between.
    static const QRegularExpression between(QStringLiteral("[\\s,]+"));
    EXPECT_EQ(t->text(0, t->characterCount()).split(between, Qt::SkipEmptyParts),
              Shown().split(between, Qt::SkipEmptyParts));
    // The reader moves through it line by line.
    int start = -1;
    int end = -1;
    EXPECT_EQ(t->textAtOffset(0, QAccessible::LineBoundary, &start, &end).trimmed(),
              "Using Tarvolin");
    EXPECT_TRUE(t->textAfterOffset(0, QAccessible::LineBoundary, &start, &end)
                    .startsWith("Tarvolin checks"));

    // Every link of the text is a child with the link role; its hyperlink interface gives
    // its words, its target and where it stands in the text.
    const std::vector<Link> links = Links(text->document());
    ASSERT_EQ(doc->childCount(), static_cast<int>(links.size()));
    int topicLinks = 0;
    for (int i = 0; i < doc->childCount(); ++i) {
        QAccessibleInterface* link = doc->child(i);
        ASSERT_NE(link, nullptr);
        SCOPED_TRACE(link->text(QAccessible::Name).toStdString());
        EXPECT_EQ(link->role(), QAccessible::Link);
        EXPECT_EQ(doc->indexOfChild(link), i);
        EXPECT_EQ(link->parent(), doc);
        QAccessibleHyperlinkInterface* h = link->hyperlinkInterface();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->anchorTarget(), links[static_cast<std::size_t>(i)].href);
        EXPECT_EQ(h->anchor(), link->text(QAccessible::Name));
        EXPECT_EQ(t->text(h->startIndex(), h->endIndex()), h->anchor());
        topicLinks += h->anchorTarget().startsWith("topic:");
    }
    EXPECT_EQ(topicLinks, 2) << "The URL list file, Messages";
}

TEST_F(HelpViewerTest, TabSelectsALinkAndEnterOrItsActionFollowsIt) {
    QAccessibleInterface* doc = QAccessible::queryAccessibleInterface(text);
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Tab);
    QAccessibleInterface* link = doc->focusChild();
    ASSERT_NE(link, nullptr) << "Tab selects the first link";
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(link->text(QAccessible::Name), "The URL list file");
    EXPECT_TRUE(link->state().focused);
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(viewer.CurrentContext(), 1);
    // The same interface object now gives the new topic's name: it belongs to the text widget, not
    // to one topic.
    EXPECT_EQ(doc->text(QAccessible::Name), "The URL list file");
    EXPECT_EQ(doc->focusChild(), doc) << "the old topic's link is gone; the document has it";

    // What assistive technology does with a link, the reader's press.
    for (int i = 0; i < doc->childCount(); ++i) {
        QAccessibleInterface* back = doc->child(i);
        QAccessibleHyperlinkInterface* h = back != nullptr ? back->hyperlinkInterface() : nullptr;
        // Looked up by target, so the order of the links in topic 1 does not matter. If none
        // matches, the context stays 1 and the check after the loop fails.
        if (h != nullptr && h->anchorTarget() == "topic:2") {
            ASSERT_NE(back->actionInterface(), nullptr);
            back->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            // The press has replaced the topic and with it the children, so the loop must not go
            // on over them.
            break;
        }
    }
    EXPECT_EQ(viewer.CurrentContext(), 2);
    EXPECT_EQ(viewer.windowTitle(), "Messages");
    EXPECT_EQ(doc->text(QAccessible::Name), "Messages");
}

}  // namespace
