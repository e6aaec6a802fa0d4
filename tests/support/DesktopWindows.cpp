/*
 * Asks the X server about windows through xprop and xdotool, and runs an xterm as a rival for the
 * keyboard. Each question starts a tool and parses its text, so a failed tool gives the empty
 * answer: no states, not urgent, or window 0. OtherProgram clicks on its terminal, waits for the
 * focus, then types a probe character and waits for it in the file, which proves the whole road
 * from key to file.
 */
#include "support/DesktopWindows.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>

#include "support/DesktopKeys.h"

namespace {

// Typed strips this character wherever it stands, so a test must not type it as text of its own.
constexpr char kProbe = '@';

// Runs a tool of the desktop, handling messages meanwhile, and gives what it printed; bounded.
bool Run(const QString& program, const QStringList& args, QString* out) {
    QProcess tool;
    tool.start(program, args);
    if (!tool.waitForStarted(5000)) {
        return false;
    }
    // Waits in the event loop rather than in waitForFinished, so the windows asked about go on
    // answering meanwhile.
    const bool ended =
        QTest::qWaitFor([&tool]() { return tool.state() == QProcess::NotRunning; }, 20000);
    if (!ended) {
        tool.kill();
        tool.waitForFinished(2000);
        return false;
    }
    if (out != nullptr) {
        *out = QString::fromLocal8Bit(tool.readAllStandardOutput());
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

std::string ReadAll(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

}  // namespace

QStringList NetWmStates(WId window) {
    QString out;
    if (!Run(QStringLiteral("xprop"), {"-id", QString::number(window), "-notype", "_NET_WM_STATE"},
             &out)) {
        return {};
    }
    // _NET_WM_STATE = _NET_WM_STATE_MODAL, _NET_WM_STATE_DEMANDS_ATTENTION
    const qsizetype equals = out.indexOf('=');
    // For a window without the property xprop prints a message that has no equals sign.
    if (equals < 0) {
        return {};
    }
    QStringList states = out.mid(equals + 1).split(',', Qt::SkipEmptyParts);
    for (QString& s : states) {
        s = s.trimmed();
    }
    return states;
}

bool Urgent(WId window) {
    QString out;
    // The hints' first field, their flags, as a number: WM_HINTS 259
    if (!Run(
            QStringLiteral("xprop"),
            {"-id", QString::number(window), "-notype", "-f", "WM_HINTS", "32c", " $0", "WM_HINTS"},
            &out)) {
        return false;
    }
    bool ok = false;
    // The second word is the number: 259 is 256 + 3, so bit 8 is set and the window is urgent,
    // while 3 alone is not. A missing property leaves a word here that is no number, and ok stays
    // false.
    const unsigned flags = out.simplified().section(' ', 1, 1).toUInt(&ok);
    constexpr unsigned kUrgencyHint = 1u << 8;
    return ok && (flags & kUrgencyHint) != 0;
}

WId XFocus() {
    QString out;
    if (!Run(QStringLiteral("xdotool"), {"getwindowfocus"}, &out)) {
        return 0;
    }
    return out.trimmed().toULongLong();
}

OtherProgram::OtherProgram(std::string typedFile) : file_(std::move(typedFile)) {}

OtherProgram::~OtherProgram() {
    // Asks the terminal to end and gives it 5 s before killing it, so that it does not outlive the
    // test.
    if (terminal_.state() != QProcess::NotRunning) {
        terminal_.terminate();
        if (!terminal_.waitForFinished(5000)) {
            terminal_.kill();
            terminal_.waitForFinished(2000);
        }
    }
}

std::string OtherProgram::Missing() {
    if (QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty()) {
        return "xterm is missing (scripts/test installs it)";
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
        return "xprop is missing (scripts/test installs x11-utils)";
    }
    return DesktopKeysMissing();
}

std::string OtherProgram::TakeTheKeys() {
    // Later calls skip the start and reuse window_, so the file keeps what was typed before. In
    // the shell command, raw mode hands each byte on without waiting for Enter, -echo keeps it off
    // the screen, and "$0" is the file name passed after the script.
    if (terminal_.state() == QProcess::NotRunning) {
        // In the screen's lower right corner, clear of the program's window and its boxes.
        terminal_.start(QStringLiteral("xterm"),
                        {"-geometry", "40x4-0-0", "-title", "Another program", "-e", "sh", "-c",
                         "stty raw -echo && exec cat >\"$0\"", QString::fromStdString(file_)});
        if (!terminal_.waitForStarted(5000)) {
            return "xterm did not start";
        }
        QString found;
        // --sync makes xdotool wait until a matching window is there; the first one printed is
        // taken.
        if (!Run(QStringLiteral("xdotool"),
                 {"search", "--sync", "--onlyvisible", "--pid",
                  QString::number(terminal_.processId())},
                 &found)) {
            return "xterm's window did not come";
        }
        window_ = found.split('\n', Qt::SkipEmptyParts).value(0);
    }
    // The window manager gives it the keys once it has seen the click: the probe is typed when
    // the X server says they are there.
    if (!XKeys({"mousemove", "--window", window_, "20", "20", "click", "1"})) {
        return "the click on xterm's window " + window_.toStdString() + " failed";
    }
    if (!QTest::qWaitFor([this] { return XFocus() == window_.toULongLong(); }, 10000)) {
        return "xterm's window " + window_.toStdString() + " did not get the keys, " +
               std::to_string(XFocus()) + " has them";
    }
    const auto probes = [this] {
        const std::string typed = ReadAll(file_);
        return std::count(typed.begin(), typed.end(), kProbe);
    };
    // Probes of earlier calls are still in the file, so only a count above this one shows that the
    // new key arrived: after two calls it is 2, and the third waits for 3.
    const auto before = probes();
    if (!XKeys({"type", QString(kProbe)}) ||
        !QTest::qWaitFor([&] { return probes() > before; }, 10000)) {
        return "a key typed did not reach xterm";
    }
    return std::string();
}

std::string OtherProgram::Typed() const {
    std::string typed = ReadAll(file_);
    typed.erase(std::remove(typed.begin(), typed.end(), kProbe), typed.end());
    return typed;
}
