#include "app/Startup.h"

#include "app/AboutBox.h"
#include "app/Fwebscan.h"
#include "platform/ui/Application.h"

int RunTarvolin(int argc, char** argv) {
    TApplication app(argc, argv);
    app.Title = "Tarvolin";
    app.setApplicationName(QStringLiteral("Tarvolin"));
    app.HelpFile = "tarvolin.hlp";
    auto* mainWindow = new TFhtmlscanner();
    auto* about = new TAboutbx();
    const int code = app.Run();
    // Destroyed before the application object, which would only take their native windows
    // down: the socket component's destruction cleans WinSock up.
    delete about;
    delete mainWindow;
    return code;
}
