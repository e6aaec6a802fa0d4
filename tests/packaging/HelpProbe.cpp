// Opens the help as a user does, with Help Contents in the main window, and says where the
// help file was found. Copied into the bin folder of an installed tree, it finds the help
// file by the very rule the installed program follows.
//
// Exit codes: 0 the help opened at "Using Tarvolin"; 2 no Help Contents item; 3 the help
// engine reported a missing file or topic; 4 the viewer shows the wrong thing.
#include <QAction>
#include <QMessageBox>
#include <QTextBrowser>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/Fwebscan.h"
#include "platform/help/HelpViewer.h"
#include "platform/ui/Application.h"

namespace {
void Say(const QString& text) {
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    app.Title = "Tarvolin";
    app.HelpFile = "tarvolin.hlp";
    auto window = std::make_unique<TFhtmlscanner>();
    window->show();

    // A missing help file is told in a modal box, which would wait here for ever: note its
    // text and close it.
    QString complaint;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&complaint]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        complaint = box != nullptr ? box->text() : modal->windowTitle();
        modal->close();
    });
    watchdog.start(50);

    auto* helpContents = window->findChild<QAction*>("HelpContents1");
    if (helpContents == nullptr) {
        Say("no Help Contents item in the main window");
        return 2;
    }
    helpContents->trigger();
    if (!complaint.isEmpty()) {
        Say("help engine said: " + complaint);
        return 3;
    }

    THelpViewer& viewer = THelpViewer::Instance();
    auto* text = viewer.findChild<QTextBrowser*>("HelpText");
    const QString shown = text != nullptr ? text->toPlainText() : QString();
    Say("help file: " + viewer.CurrentFile());
    Say("context: " + QString::number(viewer.CurrentContext()));
    Say("title: " + viewer.windowTitle());
    if (!viewer.isVisible() || viewer.CurrentContext() != 0 ||
        viewer.windowTitle() != "Using Tarvolin" ||
        !shown.contains("There is a problem connecting to that server. Continue reporting "
                        "errors?")) {
        Say("the help viewer does not show the topic \"Using Tarvolin\"");
        return 4;
    }
    viewer.close();
    return 0;
}
