// The main of every GUI test: one TApplication on the offscreen platform for the run.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <cstdio>

#include "platform/ui/Application.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    TApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    // A run that asks for Qt's own event dispatcher instead of glib's must have it, or its
    // tests would only repeat the others under another name.
    const char* dispatcher = QAbstractEventDispatcher::instance()->metaObject()->className();
    if (qEnvironmentVariableIsSet("QT_NO_GLIB") && QByteArray(dispatcher).contains("Glib")) {
        std::fprintf(stderr, "QT_NO_GLIB is set, but the event dispatcher is %s\n", dispatcher);
        return 1;
    }
    return RUN_ALL_TESTS();
}
