// The About command.
#include "app/AboutBox.h"
#include "app/Fwebscan.h"
#include "platform/ui/FocusReturn.h"
#include "platform/ui/WindowPlace.h"

void TFhtmlscanner::About1Click(QObject*) {
    // The box is made at start-up; a window made without it (as in tests) makes its own.
    if (Aboutbx == nullptr) {
        new TAboutbx(this);
    }
    Aboutbx->SetDetails("Tarvolin v1.0", "Checks a list of web pages for a piece of text", "");
    PlaceOnMonitorOf(*Aboutbx, TAboutbx::kDesignedPlace, this);
    ExecModal(*Aboutbx);
}
