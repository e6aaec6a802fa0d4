#include "platform/ui/TextAccessible.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QObject>
#include <QSignalBlocker>

#include "platform/ui/TextPieces.h"

namespace {

// The object whose toolkit interface is being made, so that the factory stands aside.
QObject* making = nullptr;

class TextAccessible : public QAccessibleInterface, public QAccessibleTextInterface {
  public:
    explicit TextAccessible(QAccessibleInterface* inner)
        : inner_(inner), innerId_(QAccessible::uniqueId(inner)) {}

    // The toolkit's interface is in the accessibility cache under an id of its own, which
    // nothing but this one knows: it goes when this one goes.
    ~TextAccessible() override { QAccessible::deleteAccessibleInterface(innerId_); }

    bool isValid() const override { return inner_->isValid(); }
    QObject* object() const override { return inner_->object(); }
    QWindow* window() const override { return inner_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        return inner_->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return inner_->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return inner_->childAt(x, y); }
    QAccessibleInterface* parent() const override { return inner_->parent(); }
    QAccessibleInterface* child(int index) const override { return inner_->child(index); }
    int childCount() const override { return inner_->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return inner_->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return inner_->text(t); }
    void setText(QAccessible::Text t, const QString& text) override { inner_->setText(t, text); }
    QRect rect() const override { return inner_->rect(); }
    QAccessible::Role role() const override { return inner_->role(); }
    QAccessible::State state() const override { return inner_->state(); }
    QColor foregroundColor() const override { return inner_->foregroundColor(); }
    QColor backgroundColor() const override { return inner_->backgroundColor(); }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) {
            return Inner() != nullptr ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
        }
        return inner_->interface_cast(t);
    }

    // QAccessibleTextInterface
    // A line edit without the keys shows no selection (it drops its selection when it loses
    // them), and has none for a reader either: a dialog that proposes a name selects it
    // before it shows, and a reader that took that for news said the name before the
    // dialog and again with the focus.
    void selection(int index, int* startOffset, int* endOffset) const override {
        if (HidesSelection()) {
            *startOffset = *endOffset = 0;
            return;
        }
        Inner()->selection(index, startOffset, endOffset);
    }
    int selectionCount() const override { return HidesSelection() ? 0 : Inner()->selectionCount(); }
    void addSelection(int startOffset, int endOffset) override {
        Inner()->addSelection(startOffset, endOffset);
    }
    void removeSelection(int index) override { Inner()->removeSelection(index); }
    void setSelection(int index, int startOffset, int endOffset) override {
        Inner()->setSelection(index, startOffset, endOffset);
    }
    int cursorPosition() const override { return Inner()->cursorPosition(); }
    void setCursorPosition(int position) override { Inner()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override {
        return Inner()->text(startOffset, endOffset);
    }
    int characterCount() const override { return Inner()->characterCount(); }
    QRect characterRect(int offset) const override { return Inner()->characterRect(offset); }
    int offsetAtPoint(const QPoint& point) const override { return Inner()->offsetAtPoint(point); }
    void scrollToSubstring(int startIndex, int endIndex) override {
        Inner()->scrollToSubstring(startIndex, endIndex);
    }

    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        const QString attributes = Inner()->attributes(offset, startOffset, endOffset);
        const int size = characterCount();
        // A line edit has no attributes and says so with a run that holds no character; a
        // reader that walks the runs then reads only the first letters. Its one run is the
        // whole text.
        if (attributes.isEmpty() && offset >= 0 && offset < size &&
            !(*startOffset <= offset && offset < *endOffset)) {
            *startOffset = 0;
            *endOffset = size;
        }
        return attributes;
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

  private:
    QAccessibleTextInterface* Inner() const { return inner_->textInterface(); }
    bool HidesSelection() const {
        const auto* edit = qobject_cast<const QLineEdit*>(inner_->object());
        return edit != nullptr && !edit->hasFocus();
    }

    QString Answer(TextSide side, int offset, QAccessible::TextBoundaryType boundary,
                   int* startOffset, int* endOffset) const {
        *startOffset = *endOffset = -1;
        const int size = characterCount();
        // The offsets that stand for the caret and for the end.
        if (offset == -2) {
            offset = cursorPosition();
        } else if (offset == -1) {
            offset = size;
        }
        if (offset < 0 || offset > size) {
            return QString();
        }
        // The whole text, and nothing before or after it.
        if (boundary == QAccessible::NoBoundary) {
            if (side != TextSide::At) {
                return QString();
            }
            *startOffset = 0;
            *endOffset = size;
            return text(0, size);
        }
        if (FindsTextPieces(boundary)) {
            const QString whole = text(0, size);
            // A text that is not given (a password) has no pieces either.
            if (whole.size() != size) {
                return QString();
            }
            const TextPiece piece = FindTextPiece(whole, offset, boundary, side);
            return Give(piece, whole, startOffset, endOffset);
        }
        // Lines and paragraphs: the control's own piece at the offset, and the pieces that
        // end where it begins and begin where it ends.
        int start = -1;
        int end = -1;
        const QString at = Inner()->textAtOffset(offset, boundary, &start, &end);
        if (side == TextSide::At || start < 0) {
            *startOffset = start;
            *endOffset = end;
            return side == TextSide::At ? at : QString();
        }
        if (side == TextSide::Before) {
            if (start == 0) {
                return QString();
            }
            const QString before =
                Inner()->textAtOffset(start - 1, boundary, startOffset, endOffset);
            if (*startOffset < 0 || *endOffset > start) {
                *startOffset = *endOffset = -1;
                return QString();
            }
            return before;
        }
        // A multi-line edit's line leaves out the line break that ends it, and gives it
        // when asked about that break: the next line begins after it. An empty line is a
        // line too.
        for (int next = end; next <= end + 1 && next < size; ++next) {
            int nextStart = -1;
            int nextEnd = -1;
            const QString after = Inner()->textAtOffset(next, boundary, &nextStart, &nextEnd);
            if (nextStart >= end && nextStart > offset && nextEnd >= nextStart) {
                *startOffset = nextStart;
                *endOffset = nextEnd;
                return after;
            }
        }
        return QString();
    }

    static QString Give(TextPiece piece, const QString& whole, int* startOffset, int* endOffset) {
        *startOffset = piece.start;
        *endOffset = piece.end;
        return piece.start < 0 ? QString() : whole.mid(piece.start, piece.end - piece.start);
    }

    QAccessibleInterface* inner_;
    QAccessible::Id innerId_;
};

// A line edit that gets the keys by Tab selects its text, and tells assistive technology
// of that selection before the toolkit tells of its focus; a screen reader then says the
// selected text, and again with the focus. The selection is made with its own news held
// back: the focus is told with the text selected, once.
class QuietTabSelection : public QObject {
  public:
    explicit QuietTabSelection(QLineEdit* edit) : QObject(edit) {
        setObjectName(QLatin1String(kName));
        edit->installEventFilter(this);
    }
    static constexpr const char* kName = "tarvolinQuietTabSelection";

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn || inside_) {
            return false;
        }
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
            reason != Qt::ShortcutFocusReason) {
            return false;
        }
        // The edit's own text control tells of its selection and caret.
        QObject* control = nullptr;
        for (QObject* child : watched->children()) {
            if (qstrcmp(child->metaObject()->className(), "QWidgetLineControl") == 0) {
                control = child;
            }
        }
        if (control == nullptr) {
            return false;
        }
        const QSignalBlocker quiet(control);
        inside_ = true;
        const bool handled = watched->event(event);
        inside_ = false;
        return handled;
    }

  private:
    bool inside_ = false;
};

}  // namespace

QAccessibleInterface* MakeTextAccessible(QObject* object) {
    if (object == making) {
        return nullptr;
    }
    QObject* const outer = making;
    making = object;
    // Made by the factories after this one, and kept in the cache under an id of its own.
    QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(object);
    making = outer;
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (edit != nullptr && edit->findChild<QObject*>(QLatin1String(QuietTabSelection::kName),
                                                     Qt::FindDirectChildrenOnly) == nullptr) {
        new QuietTabSelection(edit);
    }
    // Wrapped even without a text interface: the cache has it already, and a second
    // interface for the object would be made after it.
    return inner != nullptr ? new TextAccessible(inner) : nullptr;
}
