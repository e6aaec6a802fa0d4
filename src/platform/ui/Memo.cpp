#include "platform/ui/Memo.h"

#include <QClipboard>
#include <QGuiApplication>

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
    Refresh();
}

std::string TMemo::Text() const {
    std::string text;
    for (const std::string& l : lines_) {
        text += l;
        text += "\r\n";
    }
    return text;
}

void TMemo::CopyAllToClipboard() {
    selectAll();
    QGuiApplication::clipboard()->setText(rtl::Decode(Text()));
}

void TMemo::Refresh() {
    QStringList shown;
    for (const std::string& l : lines_) {
        shown << rtl::Decode(l);
    }
    setPlainText(shown.join('\n'));
}
