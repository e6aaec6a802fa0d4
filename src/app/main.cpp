// Start-up: title, help file, main window, About box, then the message loop.
#include "app/AboutBox.h"
#include "app/Fwebscan.h"
#include "platform/ui/Application.h"

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    app.Title = "Tarvolin";
    app.setApplicationName(QStringLiteral("Tarvolin"));
    app.HelpFile = "tarvolin.hlp";
    new TFhtmlscanner();
    new TAboutbx();
    return app.Run();
}
