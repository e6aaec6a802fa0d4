// The scan of the URL list and its stop.
#include <QPushButton>

#include "app/Fwebscan.h"
#include "check/UrlRec.h"
#include "net/Sockets.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Picture.h"
#include "platform/winsock/WinSock.h"
#include "results/WorkGuard.h"

void TFhtmlscanner::findbuttClick(QObject* Sender) {
    // The list stays open to Open and typing during a scan, which can enable this button
    // again; a scan inside a scan's wait would clear the results under it.
    if (WorkGuard::UnderWay()) {
        return;
    }
    const WorkGuard work;
    // A list names the same few hosts on many lines: each name is looked up once in the
    // scan, and looked up afresh in the next one.
    struct KeptHostAnswers {
        KeptHostAnswers() { winsock::KeepHostAnswers(true); }
        ~KeptHostAnswers() { winsock::KeepHostAnswers(false); }
    } const keptHostAnswers;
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
            SetScanProgress(index + 1, count);
            const bool found = CheckUrl(line);
            ListBox1->Add(line, found ? tick : cross);
        }
    }
    ListBox1->ShowPending();
    // A scan stopped part way has put the focus on the newest line of then; the line it
    // was checking has come since, and the scan ends on it as on any last line.
    if (ListBox1->FollowingNewest() && ListBox1->Count() > 0) {
        ListBox1->SetItemIndex(ListBox1->Count() - 1);
    }
    Clue->SetCaption(QString());
    Clue2->SetCaption(QString());
    LookBusyFinished(Sender);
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
