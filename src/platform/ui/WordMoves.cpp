#include "platform/ui/WordMoves.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/ui/TextPieces.h"

namespace {

constexpr const char* kFilterName = "tarvolinWordMoves";

// The start of the last word that begins before `caret`, or 0.
int WordStartBefore(const QString& text, int caret) {
    int target = 0;
    for (const int start : WordStarts(text)) {
        if (start >= caret) {
            break;
        }
        target = start;
    }
    return target;
}

bool MoveLineEdit(QLineEdit* edit, bool select) {
    // A hidden text has no words to stop at; the toolkit moves to its start.
    if (edit->echoMode() != QLineEdit::Normal) {
        return false;
    }
    const int caret = edit->cursorPosition();
    const int target = WordStartBefore(edit->text(), caret);
    if (select) {
        edit->cursorBackward(true, caret - target);
    } else {
        edit->deselect();
        edit->setCursorPosition(target);
    }
    return true;
}

bool MovePlainTextEdit(QPlainTextEdit* edit, bool select) {
    QTextCursor c = edit->textCursor();
    const int target = WordStartBefore(edit->toPlainText(), c.position());
    c.setPosition(target, select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    edit->setTextCursor(c);
    return true;
}

// Sees the key presses of every object of the application; a child of the application
// object, which owns it and is where it is found.
class WordMoveFilter : public QObject {
  public:
    explicit WordMoveFilter(QCoreApplication* app) : QObject(app) {
        setObjectName(QLatin1String(kFilterName));
        app->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods =
            key->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
        const bool select = mods == (Qt::ControlModifier | Qt::ShiftModifier);
        if (key->key() != Qt::Key_Left || (mods != Qt::ControlModifier && !select) ||
            watched->isWindowType()) {
            return false;
        }
        if (auto* line = qobject_cast<QLineEdit*>(watched)) {
            return MoveLineEdit(line, select);
        }
        if (auto* plain = qobject_cast<QPlainTextEdit*>(watched)) {
            return MovePlainTextEdit(plain, select);
        }
        return false;
    }
};

}  // namespace

void MoveToWordStarts() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || app->findChild<QObject*>(QLatin1String(kFilterName),
                                                   Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    new WordMoveFilter(app);
}
