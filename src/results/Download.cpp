// The download of one result's page into a file.
#include "results/Download.h"

#include "app/Fwebscan.h"
#include "check/UrlRec.h"
#include "platform/rtl/Bytes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"
#include "results/WorkGuard.h"

void TFhtmlscanner::Downloadfile1Click(QObject* Sender) {
    if (WorkGuard::UnderWay()) {
        return;
    }
    if (ListBox1->Count() == 0) {
        ShowMessage("There is no result line to download");
        return;
    }
    // The focused line; a list that never had the focus counts its first line as focused.
    const int current = ListBox1->ItemIndex() < 0 ? 0 : ListBox1->ItemIndex();
    const std::string line = ListBox1->Item(current);
    Clue2->SetCaption(rtl::Decode(line));
    OpenDialog.FileName.clear();
    OpenDialog.Filter = "HTML files (*.htm)|*.htm |All Files (*.*)|*.*";
    if (!OpenDialog.Execute("Download File", "Save")) {
        return;
    }
    const std::string fileName = OpenDialog.FileName;
    const std::string problem = "Problem downloading " + fileName;
    const WorkGuard work;
    try {
        UrlRec->DownloadFile.Assign(fileName);
        UrlRec->DownloadFile.Rewrite();
        UrlRec->Downloading = true;
        UrlRec->QuietErrors = false;
        LookBusy(Sender);
        CheckUrl(line);
    } catch (...) {
        // A file that cannot be made, or anything else that went wrong: the message, then
        // the file is closed and the window goes idle. One message is enough, so how the
        // closing went is not reported as well.
        ShowMessage(problem);
        FinishDownload(Sender);
        return;
    }
    if (FinishDownload(Sender) != TDownloadEnd::Saved) {
        ShowMessage(problem);
    }
}

TDownloadEnd FinishDownload(QObject* Sender) {
    if (!UrlRec->Downloading) {
        return TDownloadEnd::NotRunning;
    }
    UrlRec->Downloading = false;
    bool closed = true;
    try {
        UrlRec->DownloadFile.Close();
    } catch (const rtl::EInOutError&) {
        closed = false;
    }
    Fhtmlscanner->LookBusyFinished(Sender);
    if (!closed) {
        return TDownloadEnd::CloseFailed;
    }
    // A chunk the file refused ended the session: it fails the download like a file that
    // cannot be made.
    return UrlRec->SessionEnd == TSessionEnd::WriteRefused ? TDownloadEnd::WriteRefused
                                                           : TDownloadEnd::Saved;
}
