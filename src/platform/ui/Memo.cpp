#include "platform/ui/Memo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextCursor>

#include "platform/rtl/Bytes.h"

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    SetWantTabs(false);
}

void TMemo::Clear() {
    lines_.clear();
    Refresh();
}

void TMemo::Add(std::string line) {
    lines_.push_back(std::move(line));
    if (lines_.size() == 1 || !laidOut_ || HiddenOnPurpose()) {
        Refresh();
        return;
    }
    // Only the new line is laid out: setting the whole text again for every line made
    // adding N lines cost N * N. As with a text set whole, the program's own lines leave
    // nothing to undo.
    const bool undo = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertBlock();
    end.insertText(rtl::Decode(lines_.back()));
    document()->setUndoRedoEnabled(undo);
}

void TMemo::Assign(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    Refresh();
}

std::string TMemo::Text() const {
    std::size_t size = 0;
    for (const std::string& l : lines_) {
        size += l.size() + 2;
    }
    std::string text;
    text.reserve(size);
    for (const std::string& l : lines_) {
        text += l;
        text += "\r\n";
    }
    return text;
}

void TMemo::CopyAllToClipboard() {
    if (!HiddenOnPurpose()) {
        selectAll();
    }
    QGuiApplication::clipboard()->setText(rtl::Decode(Text()));
}

void TMemo::showEvent(QShowEvent* event) {
    if (!laidOut_) {
        Refresh();
    }
    QPlainTextEdit::showEvent(event);
}

// Hidden by its owner, not only not shown yet (a memo in a window that is still being made
// is laid out as it is filled).
bool TMemo::HiddenOnPurpose() const {
    return isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void TMemo::Refresh() {
    laidOut_ = !HiddenOnPurpose();
    if (!laidOut_) {
        return;
    }
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(lines_.size()));
    for (const std::string& l : lines_) {
        shown << rtl::Decode(l);
    }
    setPlainText(shown.join('\n'));
}
