/*
 * Presents the help text to assistive technology as a document whose children are its links. Qt
 * asks Factory for an interface to a THelpText and gets a DocumentAccessible, which answers text
 * questions through temporary QTextCursors and creates a LinkAccessible for a link when a child is
 * asked for. Both read the widget afresh at each question, and they share one numbering: a child's
 * index is its index in THelpText::Links(), and text offsets are cursor positions in the document.
 * When a topic is replaced, topicShown drops the link interfaces, because their indexes belong to
 * the old text.
 */
#include "platform/help/HelpTextAccessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

#include "platform/help/HelpText.h"
#include "platform/ui/ChildInterfaces.h"

namespace {

// cursorRect answers in viewport coordinates, so the viewport's origin on the screen is added. The
// position must lie within the document.
QRect GlobalCursorRect(const THelpText* text, int position) {
    QTextCursor c(text->document());
    c.setPosition(position);
    return text->cursorRect(c).translated(text->viewport()->mapToGlobal(QPoint(0, 0)));
}

bool ShowsWhole(const THelpText* text) {
    return text->isVisible() && text->window()->isVisible();
}

// One link, known by its index alone: text, target and positions are looked up in the widget at
// each call. An index may also fit the links of a later topic, so isValid cannot detect a stale
// object; that is why DocumentAccessible drops these on topicShown.
class LinkAccessible : public TChildAccessible<THelpText>,
                       public QAccessibleHyperlinkInterface,
                       public QAccessibleActionInterface {
  public:
    LinkAccessible(THelpText* text, int index) : TChildAccessible(text, index) {}

    bool isValid() const override {
        return !owner_.isNull() && index_ < static_cast<int>(owner_->Links().size());
    }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) {
            return QString();
        }
        if (t == QAccessible::Name) {
            return Link().text;
        }
        if (t == QAccessible::Value) {
            return Link().target.toString();
        }
        return QString();
    }

    QRect rect() const override {
        if (!isValid()) {
            return QRect();
        }
        // Each of these is just the caret's sliver at one end of the link. On one line their union
        // covers the link: carets at x 10 and x 90 with the same top give a rectangle from 10 to
        // the far edge of the second caret.
        const QRect first = GlobalCursorRect(owner_, Link().start);
        const QRect last = GlobalCursorRect(owner_, Link().end);
        // A link broken across lines is given by its first line.
        return first.top() == last.top() ? first.united(last) : first;
    }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.linked = true;
        s.readOnly = true;
        // In screen coordinates, like rect(), so that the two can be compared. A link scrolled out
        // of the viewport counts as invisible and offscreen.
        const QRect area(owner_->viewport()->mapToGlobal(QPoint(0, 0)), owner_->viewport()->size());
        s.invisible = !ShowsWhole(owner_) || !area.intersects(rect());
        s.offscreen = s.invisible;
        // A selected link keeps its selection when the widget loses the focus, so both conditions
        // are needed.
        s.focused = owner_->hasFocus() && owner_->SelectedLink() == index_;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::HyperlinkInterface) {
            // The cast matters: each base has its own address within the object, and the caller
            // turns the void pointer back into exactly this interface type. A plain this would
            // point to the wrong part.
            return static_cast<QAccessibleHyperlinkInterface*>(this);
        }
        if (t == QAccessible::ActionInterface) {
            return static_cast<QAccessibleActionInterface*>(this);
        }
        return nullptr;
    }

    // QAccessibleHyperlinkInterface
    QString anchor() const override { return isValid() ? Link().text : QString(); }
    QString anchorTarget() const override {
        return isValid() ? Link().target.toString() : QString();
    }
    // Start is the first character's position and end the one after the last, so a link at 10 with
    // five characters gives 10 and 15.
    int startIndex() const override { return isValid() ? Link().start : -1; }
    int endIndex() const override { return isValid() ? Link().end : -1; }

    // QAccessibleActionInterface
    QStringList actionNames() const override {
        return {QAccessibleActionInterface::pressAction(),
                QAccessibleActionInterface::setFocusAction()};
    }
    void doAction(const QString& name) override {
        if (!isValid()) {
            return;
        }
        if (name == QAccessibleActionInterface::pressAction()) {
            // If the receiver of anchorClicked shows another topic, links_ is dropped during this
            // call, so nothing after it may use this object.
            owner_->FollowLink(index_);
        } else if (name == QAccessibleActionInterface::setFocusAction()) {
            // The focus comes first: SelectLink announces the link, and that announcement is
            // skipped while the widget has no focus.
            owner_->setFocus(Qt::OtherFocusReason);
            owner_->SelectLink(index_);
        }
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == QAccessibleActionInterface::pressAction()) {
            return {QStringLiteral("Return")};
        }
        return {};
    }

  private:
    // Unchecked, so callers test isValid() first. The reference points into the widget's list and
    // does not outlive a change of topic.
    const THelpText::Link& Link() const {
        return owner_->Links()[static_cast<std::size_t>(index_)];
    }
};

// The document itself. It holds the link interfaces in links_ and offers the text through the text
// interface, with one selection at most, as the widget has a single cursor.
class DocumentAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit DocumentAccessible(THelpText* text) : QAccessibleWidget(text, QAccessible::Document) {
        // ShowTopic emits this before it sets the new text, so the old links are gone before the
        // document changes under them.
        topic_ = QObject::connect(text, &THelpText::topicShown, text, [this]() { links_.Drop(); });
    }
    ~DocumentAccessible() override {
        // The connection is bound to the widget's life but its lambda holds this object. Were it
        // left in place, a topic shown after this interface is destroyed would call into freed
        // memory.
        QObject::disconnect(topic_);
        links_.Drop();
    }

    THelpText* help() const { return static_cast<THelpText*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return help()->Title();
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        s.focusable = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) {
            // Without a text interface the bridge drops the text's change events.
            return help()->Replacing() ? nullptr : static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(t);
    }

    int childCount() const override { return static_cast<int>(help()->Links().size()); }
    // The index is the same number that THelpText puts into its focus event for a selected link,
    // so the order of Links() must be kept here.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        return links_.Get(index, [&] { return new LinkAccessible(help(), index); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return links_.IndexOf(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Outside the viewport the offset is -1, which no link contains. The end is exclusive: a
        // link from 10 to 15 is hit at 10 to 14.
        const int at = offsetAtPoint(QPoint(x, y));
        const std::vector<THelpText::Link>& links = help()->Links();
        for (std::size_t i = 0; i < links.size(); ++i) {
            if (at >= links[i].start && at < links[i].end) {
                return child(static_cast<int>(i));
            }
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const int link = help()->SelectedLink();
        if (help()->hasFocus() && link >= 0) {
            return child(link);
        }
        return QAccessibleWidget::focusChild();
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        const QTextCursor c = help()->textCursor();
        if (selectionIndex == 0 && c.hasSelection()) {
            *startOffset = c.selectionStart();
            *endOffset = c.selectionEnd();
        }
    }
    int selectionCount() const override { return help()->textCursor().hasSelection() ? 1 : 0; }
    // Replaces the present selection instead of adding a second one.
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex != 0) {
            return;
        }
        // textCursor() returns a copy, so the change takes effect only when it is set back. The
        // caret stays where it was.
        QTextCursor c = help()->textCursor();
        c.clearSelection();
        help()->setTextCursor(c);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0) {
            return;
        }
        QTextCursor c(help()->document());
        // The start becomes the anchor and the end the caret, so offsets given in reverse order
        // select the same text with the caret at its front.
        c.setPosition(Clamp(startOffset));
        c.setPosition(Clamp(endOffset), QTextCursor::KeepAnchor);
        help()->setTextCursor(c);
    }
    int cursorPosition() const override { return help()->textCursor().position(); }
    void setCursorPosition(int position) override {
        // A fresh cursor carries no selection, so moving the caret this way also clears the one
        // the widget had.
        QTextCursor c(help()->document());
        c.setPosition(Clamp(position));
        help()->setTextCursor(c);
    }
    // Offsets outside the text are clamped: from -5 to 3 gives the characters before position 3.
    QString text(int startOffset, int endOffset) const override {
        QTextCursor c(help()->document());
        c.setPosition(Clamp(startOffset));
        c.setPosition(Clamp(endOffset), QTextCursor::KeepAnchor);
        // As the document gives its plain text: one character for one position.
        QString text = c.selectedText();
        for (QChar& ch : text) {
            switch (ch.unicode()) {
                case QChar::ParagraphSeparator:
                case QChar::LineSeparator:
                case 0xfdd0:  // the start of a frame (a table, a cell)
                case 0xfdd1:  // its end
                    ch = QLatin1Char('\n');
                    break;
                case QChar::Nbsp:
                    ch = QLatin1Char(' ');
                    break;
                default:
                    break;
            }
        }
        return text;
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override {
        if (boundary == QAccessible::NoBoundary) {
            return QAccessibleTextInterface::textBeforeOffset(offset, boundary, startOffset,
                                                              endOffset);
        }
        // Finds the unit around the offset, then the one around the position just before its
        // start. With units 0 to 10 and 11 to 20, offset 14 gives start 11, and position 10 leads
        // to 0 to 10. A unit that starts at 0 has nothing before it, which is told by -1 for both
        // offsets.
        const QPair<int, int> at = Boundaries(Clamp(offset), boundary);
        if (at.first <= 0) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        const QPair<int, int> before = Boundaries(at.first - 1, boundary);
        *startOffset = before.first;
        *endOffset = before.second;
        return text(before.first, before.second);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override {
        if (boundary == QAccessible::NoBoundary) {
            return QAccessibleTextInterface::textAfterOffset(offset, boundary, startOffset,
                                                             endOffset);
        }
        const QPair<int, int> at = Boundaries(Clamp(offset), boundary);
        if (at.second >= characterCount()) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        // The unit that starts at or after the end of this one.
        QPair<int, int> after = Boundaries(at.second, boundary);
        // The end of a unit may still belong to that unit, so asking there can return the same one
        // again. With units 0 to 10 and 11 to 20, offset 4 ends at 10; asking at 10 gives 0 to 10
        // once more, its start lies before 10, and the next try at 11 gives 11 to 20. The search
        // stops at the end of the text.
        for (int next = at.second + 1; after.first < at.second && next <= characterCount();
             ++next) {
            after = Boundaries(next, boundary);
        }
        if (after.first < at.second) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        *startOffset = after.first;
        *endOffset = after.second;
        return text(after.first, after.second);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override {
        if (boundary == QAccessible::NoBoundary) {
            *startOffset = 0;
            *endOffset = characterCount();
            return text(0, *endOffset);
        }
        const QPair<int, int> at = Boundaries(Clamp(offset), boundary);
        *startOffset = at.first;
        *endOffset = at.second;
        return text(at.first, at.second);
    }
    // The last caret position, which leaves out the final paragraph mark that
    // QTextDocument::characterCount() would include. An empty document gives 0.
    int characterCount() const override {
        QTextCursor c(help()->document());
        c.movePosition(QTextCursor::End);
        return c.position();
    }
    QRect characterRect(int offset) const override {
        const QRect r = GlobalCursorRect(help(), Clamp(offset));
        const QString ch = text(Clamp(offset), Clamp(offset + 1));
        // The caret gives place and height but not the character's width, which is measured in the
        // widget's font. At the end of the text there is no character, and a width of 1 keeps the
        // rectangle from being empty.
        const int width = ch.isEmpty() ? 1 : help()->fontMetrics().horizontalAdvance(ch);
        return QRect(r.topLeft(), QSize(std::max(1, width), r.height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = help()->viewport()->mapFromGlobal(point);
        // Needed because cursorForPosition gives the nearest position even for a point outside,
        // which would report text where none is shown.
        if (!help()->viewport()->rect().contains(local)) {
            return -1;
        }
        return help()->cursorForPosition(local).position();
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        QTextCursor c(help()->document());
        // The end is scrolled to first and the start last, so that the start is in view when the
        // range is too long for the window. The caret remains at the start and a selection is
        // lost.
        c.setPosition(Clamp(endIndex));
        help()->setTextCursor(c);
        help()->ensureCursorVisible();
        c.setPosition(Clamp(startIndex));
        help()->setTextCursor(c);
        help()->ensureCursorVisible();
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        // The text reads as one run: its looks (headings, bold) say nothing it does not.
        (void)offset;
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

  private:
    // The upper bound is included: the place after the last character is a valid caret position.
    int Clamp(int offset) const { return std::clamp(offset, 0, characterCount()); }
    // Start and end of the unit (character, word, line and so on) around the offset. The offset
    // must already lie between 0 and characterCount(), which callers ensure by clamping or by
    // their own checks.
    QPair<int, int> Boundaries(int offset, QAccessible::TextBoundaryType boundary) const {
        QTextCursor c(help()->document());
        c.setPosition(offset);
        return QAccessible::qAccessibleTextBoundaryHelper(c, boundary);
    }

    // Mutable because child() is const and yet creates interfaces on demand.
    mutable TChildInterfaces links_;
    QMetaObject::Connection topic_;
};

// Qt offers every class name to the factories, and null leaves the object to the others. The name
// must match the class exactly, since the cast relies on it; Qt takes ownership of the returned
// interface.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("THelpText") && object != nullptr) {
        return new DocumentAccessible(static_cast<THelpText*>(object));
    }
    return nullptr;
}

}  // namespace

void UseHelpTextAccessibility() {
    // Each THelpText constructor calls this, but the static's initialiser runs once, so the
    // factory is installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}
