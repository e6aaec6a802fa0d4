/*
 * Types keys through the external xdotool and waits for a screen reader to settle. The waits run
 * the event loop, so the application under test can take the keys while xdotool is still sending
 * them.
 */
#include "support/DesktopKeys.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

std::string DesktopKeysMissing() {
    // On a Wayland desktop the keys go to the X server that the compositor's seat reads.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") &&
        !(platform == QLatin1String("wayland") && qEnvironmentVariableIsSet("DISPLAY"))) {
        return "not on a desktop of its own (" + QGuiApplication::platformName().toStdString() +
               ")";
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        return "xdotool is missing (scripts/test installs it)";
    }
    return std::string();
}

bool WaitForScreenReader() {
    const QString log = qEnvironmentVariable("TARVOLIN_ORCA_LOG");
    if (log.isEmpty()) {
        return true;
    }
    constexpr qint64 kQuietMs = 400;
    constexpr qint64 kMaxMs = 20000;
    QElapsedTimer since;
    since.start();
    QElapsedTimer quiet;
    quiet.start();
    // A new QFileInfo is made for every look, because one object caches the size it read. A log
    // that does not grow gives true after about 400 ms; one that keeps growing gives false after
    // 20 s.
    qint64 size = QFileInfo(log).size();
    while (since.elapsed() < kMaxMs) {
        QTest::qWait(50);
        const qint64 now = QFileInfo(log).size();
        if (now != size) {
            size = now;
            quiet.restart();
        } else if (quiet.elapsed() >= kQuietMs) {
            return true;
        }
    }
    return false;
}

bool XKeys(const QStringList& args) {
    QProcess xdotool;
    QStringList all = args;
    if (!all.isEmpty() && all.front() == QLatin1String("type")) {
        // Slow enough for the screen reader's own handling of every key.
        all.insert(1, QStringLiteral("--delay"));
        all.insert(2, QStringLiteral("40"));
    }
    xdotool.start(QStringLiteral("xdotool"), all);
    if (!xdotool.waitForStarted(5000)) {
        return false;
    }
    const bool ended =
        QTest::qWaitFor([&xdotool]() { return xdotool.state() == QProcess::NotRunning; }, 20000);
    if (!ended) {
        xdotool.kill();
        xdotool.waitForFinished(2000);
        return false;
    }
    // A crash of xdotool or a non-zero exit code counts as failure too.
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}
