/*
 * Presents a help topic to assistive technology as a read-only document whose children are its
 * links. The installed factory makes a DocumentAccessible for a THelpText; that object hands out
 * LinkAccessible children by index and drops them when another topic is shown. Two numberings of
 * the text meet here: positions in the QTextDocument, used by cursors and links, and offsets into
 * the THelpReading text, used by the text interface. Reading().Offset and PositionOf convert
 * between them, so a cursor position must not go out as an offset unconverted. Rectangles and
 * points are exchanged in global screen coordinates.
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
#include "platform/ui/TextPieces.h"

namespace {

// cursorRect answers in the viewport's frame, so the viewport's global origin is added. A position
// scrolled out of view gives a rectangle outside the viewport, which the link's state relies on.
QRect GlobalCursorRect(const THelpText* text, int position) {
    QTextCursor c(text->document());
    c.setPosition(position);
    return text->cursorRect(c).translated(text->viewport()->mapToGlobal(QPoint(0, 0)));
}

bool ShowsWhole(const THelpText* text) {
    return text->isVisible() && text->window()->isVisible();
}

// A link is known by its index in THelpText::Links(), not by a copy of its text or target. The
// same object would describe another link once the list changes, which is why DocumentAccessible
// drops its children on topicShown.
class LinkAccessible : public TChildAccessible<THelpText>,
                       public QAccessibleHyperlinkInterface,
                       public QAccessibleActionInterface {
  public:
    LinkAccessible(THelpText* text, int index) : TChildAccessible(text, index) {}

    // The null test must come first: the interface may outlive the widget. An index past the end
    // is invalid too, such as index 3 in a topic with two links.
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
        // Both are narrow caret rectangles. The end position lies after the last character, so on
        // one line their union covers the whole link; with different tops the caret rectangle at
        // the start is returned alone.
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
        // The viewport's area is taken in global coordinates because rect() is global. A link
        // scrolled out of it is reported invisible and offscreen, though the widget itself is
        // shown.
        const QRect area(owner_->viewport()->mapToGlobal(QPoint(0, 0)), owner_->viewport()->size());
        s.invisible = !ShowsWhole(owner_) || !area.intersects(rect());
        s.offscreen = s.invisible;
        // SelectedLink matches a selection that covers exactly this link. That selection stays
        // when the keyboard focus leaves the text, hence the separate hasFocus test.
        s.focused = owner_->hasFocus() && owner_->SelectedLink() == index_;
        return s;
    }

    // The casts matter: each base of this class has its own address within the object, and a void
    // pointer loses the type, so returning plain this would hand out the wrong one.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::HyperlinkInterface) {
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
    int startIndex() const override {
        return isValid() ? owner_->Reading().Offset(Link().start) : -1;
    }
    int endIndex() const override { return isValid() ? owner_->Reading().Offset(Link().end) : -1; }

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
            // A slot on anchorClicked may show another topic and so drop this object's entry in
            // the document; nothing here uses the object after the call.
            owner_->FollowLink(index_);
        } else if (name == QAccessibleActionInterface::setFocusAction()) {
            // Focus comes before the selection because SelectLink announces the link only while
            // the text has the focus.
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
    // Does no range check: callers test isValid() first. The reference points into the widget's
    // list and holds until that list is cleared for a new topic.
    const THelpText::Link& Link() const {
        return owner_->Links()[static_cast<std::size_t>(index_)];
    }
};

class DocumentAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit DocumentAccessible(THelpText* text) : QAccessibleWidget(text, QAccessible::Document) {
        // ShowTopic emits topicShown after clearing its link list and before setting the new text,
        // so old children go before new ones can be asked for. The lambda captures this object,
        // but the connection's context is the widget, which does not end the connection when this
        // object dies.
        topic_ = QObject::connect(text, &THelpText::topicShown, text, [this]() { links_.Drop(); });
    }
    ~DocumentAccessible() override {
        // Disconnecting keeps a later topicShown from running the lambda on a destroyed object.
        QObject::disconnect(topic_);
        links_.Drop();
    }

    // The cast holds because the constructor accepts nothing but a THelpText.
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

    // ShowTopic raises the Replacing flag just around setMarkdown, so the text interface is back
    // by the time the new topic is announced.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) {
            // Without a text interface the bridge drops the text's change events.
            return help()->Replacing() ? nullptr : static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(t);
    }

    int childCount() const override { return static_cast<int>(help()->Links().size()); }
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
        const QPoint local = help()->viewport()->mapFromGlobal(QPoint(x, y));
        // cursorForPosition gives the nearest position even for a point outside the text, so such
        // points are turned away first.
        if (!help()->viewport()->rect().contains(local)) {
            return nullptr;
        }
        const int at = help()->cursorForPosition(local).position();
        const std::vector<THelpText::Link>& links = help()->Links();
        for (std::size_t i = 0; i < links.size(); ++i) {
            // The end is exclusive: a link from 5 to 9 answers for positions 5 to 8, and one that
            // starts at 9 is not mistaken for it.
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

    // QAccessibleTextInterface: offsets into the text as it is read (HelpTextReading.h).
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // The widget has at most one selection, numbered 0. For another index, or with nothing
        // selected, both offsets stay 0.
        const QTextCursor c = help()->textCursor();
        if (selectionIndex == 0 && c.hasSelection()) {
            *startOffset = Reading().Offset(c.selectionStart());
            *endOffset = Reading().Offset(c.selectionEnd());
        }
    }
    int selectionCount() const override { return help()->textCursor().hasSelection() ? 1 : 0; }
    // A text cursor holds a single selection, so adding one replaces the one there.
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex != 0) {
            return;
        }
        QTextCursor c = help()->textCursor();
        c.clearSelection();
        help()->setTextCursor(c);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0) {
            return;
        }
        QTextCursor c(help()->document());
        // The first call sets the anchor, the second moves the caret and leaves the anchor. The
        // caret ends at endOffset, even when that lies before startOffset.
        c.setPosition(PositionOf(startOffset));
        c.setPosition(PositionOf(endOffset), QTextCursor::KeepAnchor);
        help()->setTextCursor(c);
    }
    int cursorPosition() const override {
        return Reading().Offset(help()->textCursor().position());
    }
    void setCursorPosition(int position) override {
        QTextCursor c(help()->document());
        c.setPosition(PositionOf(position));
        help()->setTextCursor(c);
    }
    QString text(int startOffset, int endOffset) const override {
        // Out-of-range offsets are clamped and a reversed range is empty. With 10 characters, 8 to
        // 20 gives mid(8, 2), and 6 to 3 gives mid(6, 0).
        const int start = Clamp(startOffset);
        return Reading().Text().mid(start, std::max(0, Clamp(endOffset) - start));
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override {
        return Answer(TextSide::Before, offset, boundary, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override {
        return Answer(TextSide::At, offset, boundary, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override {
        return Answer(TextSide::After, offset, boundary, startOffset, endOffset);
    }
    int characterCount() const override { return Reading().Size(); }
    QRect characterRect(int offset) const override {
        const QRect r = GlobalCursorRect(help(), PositionOf(offset));
        const QString ch = text(offset, offset + 1);
        // A line break, and the offset after the last character, have no glyph to measure; they
        // get a width of 1 so that the rectangle is not empty.
        const int width = ch.isEmpty() || ch == QLatin1String("\n")
                              ? 1
                              : help()->fontMetrics().horizontalAdvance(ch);
        return QRect(r.topLeft(), QSize(std::max(1, width), r.height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = help()->viewport()->mapFromGlobal(point);
        if (!help()->viewport()->rect().contains(local)) {
            return -1;
        }
        return Reading().Offset(help()->cursorForPosition(local).position());
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        QTextCursor c(help()->document());
        // The end is brought into view first and the start last, so the start wins when the range
        // does not fit the viewport. The caret moves along and stays at the start, and a selection
        // is lost.
        c.setPosition(PositionOf(endIndex));
        help()->setTextCursor(c);
        help()->ensureCursorVisible();
        c.setPosition(PositionOf(startIndex));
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
    const THelpReading& Reading() const { return help()->Reading(); }
    // The upper bound is characterCount() itself, not one less, because the caret may stand after
    // the last character.
    int Clamp(int offset) const { return std::clamp(offset, 0, characterCount()); }
    int PositionOf(int offset) const { return Reading().Position(Clamp(offset)); }

    // Characters, words and sentences are pieces of the text as it is read; lines and
    // paragraphs follow the document, a table's row being one of each.
    TextPiece Piece(int offset, QAccessible::TextBoundaryType boundary, TextSide side) const {
        const THelpReading& reading = Reading();
        if (FindsTextPieces(boundary)) {
            return FindTextPiece(reading.Text(), offset, boundary, side);
        }
        const QTextDocument& document = *help()->document();
        // Of the boundaries that reach this point, the paragraph has its own span and the rest are
        // answered by line.
        const auto span = [&](int at) {
            return boundary == QAccessible::ParagraphBoundary ? reading.Paragraph(document, at)
                                                              : reading.Line(document, at);
        };
        // Neighbours are found through the spans' edges: start - 1 is in the piece before, end is
        // the first offset of the piece after. If lines run 0 to 6 and 6 to 11 in 11 characters,
        // offset 8 gives 6 to 11, Before asks for span(5), thus 0 to 6, and After finds none.
        const THelpReading::Span at = span(offset);
        switch (side) {
            case TextSide::At:
                return {at.start, at.end};
            case TextSide::Before:
                if (at.start > 0) {
                    const THelpReading::Span before = span(at.start - 1);
                    return {before.start, before.end};
                }
                return {};
            case TextSide::After:
                if (at.end < reading.Size()) {
                    const THelpReading::Span after = span(at.end);
                    return {after.start, after.end};
                }
                return {};
        }
        return {};
    }

    // Shared by the three text queries. Both offsets are set to -1 at the start, so a refused
    // offset or an absent piece returns an empty string with -1 and -1.
    QString Answer(TextSide side, int offset, QAccessible::TextBoundaryType boundary,
                   int* startOffset, int* endOffset) const {
        *startOffset = *endOffset = -1;
        if (!ResolveAskedOffset(offset, characterCount(), cursorPosition())) {
            return QString();
        }
        const TextPiece piece = Piece(offset, boundary, side);
        if (piece.start < 0) {
            return QString();
        }
        *startOffset = piece.start;
        *endOffset = piece.end;
        return text(piece.start, piece.end);
    }

    // Mutable because child() is const and still has to fill it.
    mutable TChildInterfaces links_;
    QMetaObject::Connection topic_;
};

// A null result leaves objects of other classes to other factories. The class name is what
// justifies the cast.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("THelpText") && object != nullptr) {
        return new DocumentAccessible(static_cast<THelpText*>(object));
    }
    return nullptr;
}

}  // namespace

void UseHelpTextAccessibility() {
    // Each THelpText constructor calls this function; the static's initializer runs once, so the
    // factory is installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}
