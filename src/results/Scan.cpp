// The scan of the URL list and its stop.
#include <QPushButton>

#include "app/Fwebscan.h"
#include "check/UrlRec.h"
#include "net/Sockets.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Picture.h"
#include "results/WorkGuard.h"

void TFhtmlscanner::findbuttClick(QObject* Sender) {
    // The list stays open to Open and typing during a scan, which can enable this button
    // again; a scan inside a scan's wait would clear the results under it.
    if (WorkGuard::UnderWay()) {
        return;
    }
    const WorkGuard work;
    ListBox1->Clear();
    const TPicture* tick = Ptick->Picture();
    const TPicture* cross = pCross->Picture();
    UrlRec->ClearStop();
    UrlRec->QuietErrors = false;
    LookBusy(Sender);
    const int count = FileBox->Count();
    // The list may be replaced by Open while a check waits: the scan reads each line
    // afresh and ends where the list ends now.
    for (int index = 0; index < count && index < FileBox->Count(); ++index) {
        const std::string line = FileBox->Item(index);
        if (line.size() >= 2 && !UrlRec->StopRequested()) {
            const bool found = CheckUrl(line);
            ListBox1->Add(line, found ? tick : cross);
        }
    }
    ListBox1->ShowPending();
    LookBusyFinished(Sender);
    Clue->SetCaption(QString());
    Clue2->SetCaption(QString());
    // What the clues settled on reaches a screen reader now, not an interval later.
    AnnouncePendingTextChanges();
}

void TFhtmlscanner::StopClick(QObject* Sender) {
    UrlRec->RequestStop();
    Stop->setEnabled(false);
    Clue2->SetCaption(QString());
    Clue->SetCaption(QStringLiteral("Stopping"));
    if (Sockets1->SocketHandle != -1) {
        Sockets1->Disconnect();
    } else {
        // No socket yet: the check may be waiting for its host name, which a silent
        // name server answers only after its own time-out. Stop ends that wait now.
        Sockets1->CancelBlockingCall();
    }
    LookBusyFinished(Sender);
}
