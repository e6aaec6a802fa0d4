#pragma once
// The application object: title, help file, the hint text and its change handler, the
// message loop with its nested waits, the message box and the exception report.
#include <QApplication>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>

#include "platform/ui/Wait.h"

// Message box flags and answers: the buttons and icon a box shows, and the button pressed.
inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_OKCANCEL = 0x01;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x02;
inline constexpr unsigned MB_YESNOCANCEL = 0x03;
inline constexpr unsigned MB_YESNO = 0x04;
inline constexpr unsigned MB_RETRYCANCEL = 0x05;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

class TApplication : public QApplication {
    Q_OBJECT
  public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    std::string Title;
    std::string HelpFile;
    QWidget* MainForm = nullptr;

    QString Hint() const { return hint_; }
    // Sets the hint text; the handler runs whenever the text changes.
    void SetHint(const QString& hint);
    std::function<void()> OnHint;

    // Handles every message that is waiting, then returns.
    void ProcessMessages();
    // Handles messages until `wait` is ended, sleeping while none is waiting; returns
    // right after the message that ended it. Returns early only when the program is
    // ending. Waits nest: one started by a handler inside another returns first.
    void Wait(TWait& wait);

    // A modal message box over the application; flags and answers as above.
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

    // Asks the help engine for the topic of a context number in HelpFile.
    void HelpContext(int context);

    // The report of an exception that a message handler let out: a box, then the loop
    // goes on.
    void ShowException(const std::exception& e);

    // Shows the main window and runs the message loop until Terminate.
    int Run();
    // Asks the program to end: the message loop stops once control is back in it.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Looks up the hint of the control under the pointer, as the idle main loop does.
    void UpdateHintFromPointer();

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    // Ends the dispatcher's pass instead of its sleep when the innermost wait has ended.
    void EndPassBeforeSleep();

    QString hint_;
    // The innermost wait under way, or none.
    TWait* innermost_ = nullptr;
    bool hintUpdateQueued_ = false;
    bool running_ = false;
    bool terminated_ = false;
    // A Quit reached the application: the waits end, as the toolkit's loops do.
    bool quitting_ = false;
};

extern TApplication* Application;

// Runs the handler of a message or a click: what it raises goes to the exception report
// here, so that no exception unwinds through the toolkit's own frames, which do not
// expect one (and would leak what they hold).
template <typename Handler>
void RunHandler(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        if (Application != nullptr) {
            Application->ShowException(e);
        }
    }
}
