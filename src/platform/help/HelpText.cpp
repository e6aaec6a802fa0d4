#include "platform/help/HelpText.h"

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include "platform/help/HelpTextAccessible.h"
#include "platform/ui/Accessibility.h"

THelpText::THelpText(QWidget* parent) : QTextBrowser(parent) {
    UseHelpTextAccessibility();
    // A caret the arrows move, so that a reader can go through the text line by line.
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    connect(document(), &QTextDocument::contentsChanged, this, [this]() { reading_.reset(); });
}

const THelpReading& THelpText::Reading() const {
    if (reading_ == nullptr) {
        reading_ = std::make_unique<THelpReading>(*document());
    }
    return *reading_;
}

bool THelpText::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab go from link to link.
    const bool moved = QTextBrowser::focusNextPrevChild(next);
    if (moved && hasFocus()) {
        AnnounceSelectedLink();
    }
    return moved;
}

void THelpText::contextMenuEvent(QContextMenuEvent* event) {
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    // From the keyboard the menu opens at the caret; the mouse's request is in the
    // viewport's frame.
    const QPoint at = keyboard ? cursorRect().center() : event->pos();
    const QPoint inDocument(at.x() + horizontalScrollBar()->value(),
                            at.y() + verticalScrollBar()->value());
    QMenu* menu = createStandardContextMenu(inDocument);
    if (menu == nullptr) {
        return;
    }
    menu->setObjectName("HelpTextMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    SetMenuOwner(menu, this);
    menu->popup(keyboard ? viewport()->mapToGlobal(at) : event->globalPos());
    if (keyboard) {
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->isEnabled() && action->isVisible()) {
                menu->setActiveAction(action);
                break;
            }
        }
    }
    event->accept();
}

void THelpText::focusInEvent(QFocusEvent* event) {
    QTextBrowser::focusInEvent(event);
    // A pop-up that closes gives the keys back without telling anyone, and a screen reader
    // would stay on the menu item that is gone: the text is told as focused, after the
    // toolkit is done with the pop-up.
    if (event->reason() == Qt::PopupFocusReason && QAccessible::isActive()) {
        QMetaObject::invokeMethod(
            this,
            [this]() {
                if (hasFocus()) {
                    QAccessibleEvent focus(this, QAccessible::Focus);
                    QAccessible::updateAccessibility(&focus);
                }
            },
            Qt::QueuedConnection);
    }
}

void THelpText::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, cursorRect().center(),
                               viewport()->mapToGlobal(cursorRect().center()));
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

void THelpText::ShowTopic(const QString& title, const QString& markdown) {
    title_ = title;
    linksKnown_ = false;
    links_.clear();
    reading_.reset();
    emit topicShown();
    replacing_ = true;
    setMarkdown(markdown);
    replacing_ = false;
    // The reader starts at the top.
    QTextCursor top(document());
    setTextCursor(top);
    AnnounceTopic();
}

const std::vector<THelpText::Link>& THelpText::Links() const {
    if (!linksKnown_) {
        links_.clear();
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (!f.isValid() || !f.charFormat().isAnchor() ||
                    f.charFormat().anchorHref().isEmpty()) {
                    continue;
                }
                const QUrl target(f.charFormat().anchorHref());
                // One link may be cut into fragments of different looks.
                if (!links_.empty() && links_.back().end == f.position() &&
                    links_.back().target == target) {
                    links_.back().end += f.length();
                    links_.back().text += f.text();
                } else {
                    links_.push_back({f.position(), f.position() + f.length(), f.text(), target});
                }
            }
        }
        linksKnown_ = true;
    }
    return links_;
}

int THelpText::SelectedLink() const {
    const QTextCursor c = textCursor();
    if (!c.hasSelection()) {
        return -1;
    }
    const std::vector<Link>& links = Links();
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (c.selectionStart() == links[i].start && c.selectionEnd() == links[i].end) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void THelpText::SelectLink(int index) {
    const std::vector<Link>& links = Links();
    if (index < 0 || index >= static_cast<int>(links.size())) {
        return;
    }
    QTextCursor c(document());
    c.setPosition(links[static_cast<std::size_t>(index)].start);
    c.setPosition(links[static_cast<std::size_t>(index)].end, QTextCursor::KeepAnchor);
    setTextCursor(c);
    ensureCursorVisible();
    AnnounceSelectedLink();
}

void THelpText::FollowLink(int index) {
    const std::vector<Link>& links = Links();
    if (index < 0 || index >= static_cast<int>(links.size())) {
        return;
    }
    emit anchorClicked(links[static_cast<std::size_t>(index)].target);
}

void THelpText::AnnounceSelectedLink() {
    const int link = SelectedLink();
    if (!QAccessible::isActive() || link < 0 || !hasFocus()) {
        return;
    }
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(link);
    QAccessible::updateAccessibility(&event);
}

void THelpText::AnnounceTopic() {
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    if (hasFocus()) {
        // The focus was on a link of the old topic, which is gone: it is on the document
        // now, and a screen reader says the document's name, the new topic's title.
        QAccessibleEvent focus(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}
