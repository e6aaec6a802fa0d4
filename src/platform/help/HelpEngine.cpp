/*
 * Routes help commands to a replacement engine if one is set, otherwise to the shared viewer;
 * there, contents means topic 0 and an unknown command returns false.
 */
#include "platform/help/HelpEngine.h"

#include "platform/help/HelpViewer.h"

namespace {
// Built at first use, so SetHelpEngine works even during static initialisation.
HelpEngineFn& Engine() {
    static HelpEngineFn engine;
    return engine;
}
}  // namespace

void SetHelpEngine(HelpEngineFn engine) {
    Engine() = std::move(engine);
}

bool WinHelp(QWidget* owner, const std::string& helpFile, unsigned command, unsigned long data) {
    if (Engine()) {
        return Engine()(owner, helpFile, command, data);
    }
    switch (command) {
        case HELP_CONTEXT:
            return THelpViewer::Instance().ShowContext(helpFile, static_cast<int>(data));
        case HELP_CONTENTS:
            return THelpViewer::Instance().ShowContext(helpFile, 0);
        case HELP_QUIT:
            THelpViewer::Instance().close();
            return true;
        default:
            return false;
    }
}
