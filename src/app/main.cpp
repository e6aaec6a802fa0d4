// Start-up: title, help file, main window, About box, then the message loop.
#include <iostream>

#include "app/AboutBox.h"
#include "app/CommandLine.h"
#include "app/Fwebscan.h"
#include "platform/ui/Application.h"

int main(int argc, char** argv) {
    if (const auto exitCode = AnswerCommandLine(argc, argv, std::cout, std::cerr)) {
        return *exitCode;
    }
    TApplication app(argc, argv);
    app.Title = "Tarvolin";
    app.setApplicationName(QStringLiteral("Tarvolin"));
    app.HelpFile = "tarvolin.hlp";
    auto* mainWindow = new TFhtmlscanner();
    auto* about = new TAboutbx();
    const int code = app.Run();
    // Destroyed before the application object: the socket component's destruction cleans
    // WinSock up.
    delete about;
    delete mainWindow;
    return code;
}
