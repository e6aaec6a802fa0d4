// The main of every GUI test: one TApplication for the run, on the platform the test's
// registration names (offscreen, or a desktop's X server), under GLib's event dispatcher or
// Qt's own.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QGuiApplication>

#include <QTest>

#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/ui/Application.h"

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// CTest counts a run that ends with this code as skipped. A skip in the framework's own
// set-up would not do: GoogleTest then runs no test and reports the run as passed.
constexpr int kSkipped = 77;

// A run named for a platform or a dispatcher that it does not have would pass for the other
// one. Each run registered with CTest gets TARVOLIN_TEST_RUN first in its environment (for
// example "offscreen glib"); the run checks, before any test, that it has what that says,
// and fails as a whole otherwise (a failure inside the test framework's set-up would read
// as a skip). Without the variable (a test started by hand) nothing is checked.
bool RunsAsNamed() {
    const std::string run = Variable("TARVOLIN_TEST_RUN");
    if (run.empty()) {
        return true;
    }
    const std::string platform = QGuiApplication::platformName().toStdString();
    const std::string dispatcher = QAbstractEventDispatcher::instance()->metaObject()->className();
    const bool glib = dispatcher.find("Glib") != std::string::npos;
    // A third word names the window manager of the desktop; scripts/desktop says which runs.
    std::string named = platform + (glib ? " glib" : " unix");
    if (run.size() > named.size() && run.compare(0, named.size() + 1, named + " ") == 0) {
        named += " " + Variable("TARVOLIN_DESKTOP_WM");
    }
    if (named != run) {
        std::cerr << "The run is named \"" << run << "\" but has the platform " << platform
                  << " and the dispatcher " << dispatcher << " (the window manager: \""
                  << Variable("TARVOLIN_DESKTOP_WM") << "\").\n";
        return false;
    }
    if (Variable("LANG") != "C.UTF-8") {
        std::cerr << "The run's environment is incomplete: LANG is not C.UTF-8.\n";
        return false;
    }
    // On a desktop, what a screen reader would hear is part of what is tested; the bridge
    // comes up once it has reached the accessibility bus.
    if (platform == "xcb" && !QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000)) {
        std::cerr << "The accessibility bridge did not come up on the desktop.\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A desktop test on a machine without Xvfb and the rest: its tests cannot run, and the
    // run says why. Listing the tests needs no desktop.
    const std::string missing = Variable("TARVOLIN_DESKTOP_MISSING");
    if (!missing.empty() && !::testing::GTEST_FLAG(list_tests)) {
        std::cout << "Skipped: " << missing << std::endl;
        return kSkipped;
    }
    if (!missing.empty() || qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (missing.empty() && !RunsAsNamed()) {
        return 1;
    }
    return RUN_ALL_TESTS();
}
