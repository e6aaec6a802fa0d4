#include "platform/ui/Application.h"

#include <QAbstractEventDispatcher>
#include <QCursor>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "platform/help/HelpEngine.h"
#include "platform/rtl/Bytes.h"
#include "platform/rtl/DiskWriter.h"
#include "platform/rtl/Reason.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FocusReturn.h"
#include "platform/ui/Hints.h"
#include "platform/ui/KeyReport.h"

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    Application = this;
    KeepNoDialogSettings();
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(
            dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
            [this]() { EndPassBeforeSleep(); }, Qt::DirectConnection);
    }
    // The disk is waited for as the network is: what the disk's thread tells arrives as a
    // message, and the one that ends the wait wakes it.
    rtl::InstallDiskWait({[this](TWait& wait) { Wait(wait); },
                          [this](std::function<void()> then) {
                              QMetaObject::invokeMethod(this, std::move(then),
                                                        Qt::QueuedConnection);
                          }});
}

TApplication::~TApplication() {
    // What the disk's thread still tells would find no one: it is dropped.
    rtl::InstallDiskWait({nullptr, [](std::function<void()>) {}});
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::SetHint(const QString& hint) {
    if (hint == hint_) {
        return;
    }
    hint_ = hint;
    if (OnHint) {
        OnHint();
    }
}

void TApplication::ProcessMessages() {
    processEvents(QEventLoop::AllEvents);
}

void TApplication::Wait(TWait& wait) {
    ProcessMessages();
    if (wait.Ended() || quitting_) {
        return;
    }
    // Each pass of the dispatcher sleeps until something wakes it and returns once it has
    // handled what it found, so the wait looks at its end after every pass, and ends
    // without the write to the loop's wake-up descriptor that quitting a loop of its own
    // would cost. A pass may also begin with the messages posted before it and then sleep
    // (Qt's own dispatcher does; GLib's returns instead): when one of those messages ends
    // the wait, the pass is ended before that sleep (EndPassBeforeSleep), which costs the
    // one write only where the pass would otherwise have slept; End() itself only marks
    // the wait, so an end writes nothing where the pass returns anyway.
    wait.loopLevel_ = QThread::currentThread()->loopLevel();
    wait.outer_ = innermost_;
    innermost_ = &wait;
    struct Leave {
        TApplication& app;
        TWait& wait;
        ~Leave() { app.innermost_ = wait.outer_; }
    } leave{*this, wait};
    while (!wait.Ended() && !quitting_) {
        processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::EventLoopExec);
    }
}

void TApplication::EndPassBeforeSleep() {
    // Only the innermost wait's own passes: a loop nested in it (a modal box) runs at a
    // deeper level and must go on sleeping while its owner has ended, and an outer wait
    // is looked at once the inner one has returned.
    const TWait* wait = innermost_;
    if (wait == nullptr || wait->loopLevel_ != QThread::currentThread()->loopLevel()) {
        return;
    }
    if (quitting_ || wait->Ended()) {
        QAbstractEventDispatcher::instance()->interrupt();
    }
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    // A key from the window system waits for the screen reader's answer before anything
    // of the program sees it.
    if (HoldKeyForScreenReader(receiver, event)) {
        return true;
    }
    bool result = false;
    const QEvent::Type type = event->type();
    try {
        result = QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowException(std::runtime_error("Unknown exception"));
    }
    if (type == QEvent::Quit && receiver == this && event->isAccepted()) {
        // The application's loops are asked to end: so are the waits, now and until the
        // main loop runs again, as the toolkit's own loops are.
        quitting_ = true;
    }
    // While a wait runs the pointer gives no hint.
    if (innermost_ == nullptr &&
        (type == QEvent::MouseMove || type == QEvent::Enter || type == QEvent::Leave ||
         type == QEvent::HoverMove) &&
        !hintUpdateQueued_) {
        hintUpdateQueued_ = true;
        QTimer::singleShot(0, this, [this]() {
            hintUpdateQueued_ = false;
            // While a menu is open its highlighted item gives the hint, not the pointer.
            if (innermost_ == nullptr && activePopupWidget() == nullptr) {
                UpdateHintFromPointer();
            }
        });
    }
    return result;
}

void TApplication::UpdateHintFromPointer() {
    SetHint(LongHint(HintOf(widgetAt(QCursor::pos()))));
}

namespace {

QMessageBox::Icon IconFor(unsigned flags) {
    switch (flags & 0xF0) {
        case MB_ICONSTOP:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

struct BoxButton {
    QMessageBox::StandardButton button;
    int answer;
};

std::vector<BoxButton> ButtonsFor(unsigned flags) {
    switch (flags & 0x0F) {
        case MB_OKCANCEL:
            return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        case MB_ABORTRETRYIGNORE:
            return {{QMessageBox::Abort, IDABORT},
                    {QMessageBox::Retry, IDRETRY},
                    {QMessageBox::Ignore, IDIGNORE}};
        case MB_YESNOCANCEL:
            return {{QMessageBox::Yes, IDYES},
                    {QMessageBox::No, IDNO},
                    {QMessageBox::Cancel, IDCANCEL}};
        case MB_YESNO:
            return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        case MB_RETRYCANCEL:
            return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        default:
            return {{QMessageBox::Ok, IDOK}};
    }
}

}  // namespace

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    QMessageBox box(IconFor(flags), rtl::Decode(caption), rtl::Decode(text));
    box.setObjectName("MessageBox");
    box.setWindowModality(Qt::ApplicationModal);
    const std::vector<BoxButton> buttons = ButtonsFor(flags);
    QAbstractButton* cancel = nullptr;
    for (const BoxButton& b : buttons) {
        QPushButton* pb = box.addButton(b.button);
        if (b.answer == IDCANCEL || (buttons.size() == 1)) {
            cancel = pb;
        }
    }
    box.setDefaultButton(static_cast<QPushButton*>(box.button(buttons.front().button)));
    box.setEscapeButton(cancel);
    ExecModal(box);
    QAbstractButton* clicked = box.clickedButton();
    for (const BoxButton& b : buttons) {
        if (clicked == box.button(b.button)) {
            return b.answer;
        }
    }
    return IDCANCEL;
}

void TApplication::HelpContext(int context) {
    if (HelpFile.empty()) {
        return;
    }
    WinHelp(MainForm, HelpFile, HELP_CONTEXT, static_cast<unsigned long>(context));
}

void TApplication::ShowException(const std::exception& e) {
    MessageBox(rtl::ExceptionText(e), Title, MB_OK | MB_ICONSTOP);
}

int TApplication::Run() {
    if (MainForm != nullptr) {
        MainForm->show();
    }
    if (!terminated_) {
        running_ = true;
        quitting_ = false;
        exec();
        running_ = false;
    }
    return 0;
}

void TApplication::Terminate() {
    terminated_ = true;
    // Only the running main loop is asked to stop: quitting marks every later event loop
    // of the process as finished, which would end the modal boxes of a program (or a
    // test) that goes on.
    if (running_) {
        quit();
    }
}
