#include "platform/ui/TextAccessible.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QObject>
#include <QSignalBlocker>

#include "platform/ui/TextPieces.h"
#include "platform/ui/WrappedAccessible.h"

namespace {

class TextAccessible : public TWrappedAccessible, public QAccessibleTextInterface {
  public:
    TextAccessible(QAccessibleInterface* inner, bool madeHidden)
        : TWrappedAccessible(inner), madeHidden_(madeHidden) {}

    // Made for a control that was not shown (a dialog's field as the dialog is built).
    bool MadeHidden() const { return madeHidden_; }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) {
            return Inner() != nullptr ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
        }
        return TWrappedAccessible::interface_cast(t);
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
    QAccessibleTextInterface* Inner() const { return inner()->textInterface(); }
    bool HidesSelection() const {
        const auto* edit = qobject_cast<const QLineEdit*>(object());
        return edit != nullptr && !edit->hasFocus();
    }

    QString Answer(TextSide side, int offset, QAccessible::TextBoundaryType boundary,
                   int* startOffset, int* endOffset) const {
        *startOffset = *endOffset = -1;
        const int size = characterCount();
        if (!ResolveAskedOffset(offset, size, cursorPosition())) {
            return QString();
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

    const bool madeHidden_;

    static QString Give(TextPiece piece, const QString& whole, int* startOffset, int* endOffset) {
        *startOffset = piece.start;
        *endOffset = piece.end;
        return piece.start < 0 ? QString() : whole.mid(piece.start, piece.end - piece.start);
    }
};

// A line edit that gets the keys by Tab selects its text, and tells assistive technology
// of that selection before the toolkit tells of its focus; a screen reader then says the
// selected text, and again with the focus. One that loses the keys drops its selection
// and tells that too, and a reader says "unselected" of a control it has left (the search
// box disabled as a scan starts). Both are made with their news held back: the focus is
// told with the text selected, once, and a control without the keys has no selection to
// tell of (the interface above gives a reader none).
class QuietSelection : public QObject {
  public:
    explicit QuietSelection(QLineEdit* edit) : QObject(edit) {
        setObjectName(QLatin1String(kName));
        edit->installEventFilter(this);
    }
    static constexpr const char* kName = "tarvolinQuietSelection";

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            ForgetWhatWasToldHidden(watched);
            return false;
        }
        if ((event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) || inside_) {
            return false;
        }
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool selects = event->type() == QEvent::FocusIn &&
                             (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                              reason == Qt::ShortcutFocusReason);
        // To a pop-up of its own (a menu, a completion list) the edit keeps its selection.
        const bool drops = event->type() == QEvent::FocusOut && reason != Qt::PopupFocusReason;
        if (!selects && !drops) {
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
    // A dialog that builds its name field tells of the field's selection and caret before
    // the dialog shows; a reader that takes that news up late reads the name the dialog
    // proposed meanwhile, and says it before the dialog and again with the focus. What a
    // hidden field told is dropped when it shows: the interface it told it through goes,
    // and a reader finds the news's source gone. The field is asked anew from then on.
    static void ForgetWhatWasToldHidden(QObject* edit) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(edit);
        const auto* text = dynamic_cast<const TextAccessible*>(face);
        if (text != nullptr && text->MadeHidden()) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
        }
    }

    bool inside_ = false;
};

}  // namespace

QAccessibleInterface* MakeTextAccessible(QObject* object) {
    QAccessibleInterface* inner = ToolkitAccessible(object);
    if (inner == nullptr) {
        return nullptr;
    }
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (edit != nullptr && edit->findChild<QObject*>(QLatin1String(QuietSelection::kName),
                                                     Qt::FindDirectChildrenOnly) == nullptr) {
        new QuietSelection(edit);
    }
    // Wrapped even without a text interface: the cache has it already, and a second
    // interface for the object would be made after it.
    return new TextAccessible(inner, edit != nullptr && !edit->isVisible());
}
