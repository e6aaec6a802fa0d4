// The download of one result's page into a file.
#include "app/Fwebscan.h"
#include "check/UrlRec.h"
#include "platform/rtl/Bytes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"

void TFhtmlscanner::Downloadfile1Click(QObject* Sender) {
    if (WorkUnderWay()) {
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
    WorkGuard work(this);
    bool fetched = false;
    try {
        UrlRec->DownloadFile.Assign(fileName);
        UrlRec->DownloadFile.Rewrite();
        UrlRec->Downloading = true;
        UrlRec->QuietErrors = false;
        DownloadWriteFailed = false;
        LookBusy(Sender);
        CheckUrl(line);
        // A chunk the file refused ended the session; it fails the download like a file
        // that cannot be made.
        fetched = !DownloadWriteFailed;
        if (fetched) {
            FinishDownload(Sender);
        }
    } catch (...) {
        // Whatever went wrong, the file is closed and the window goes idle again below.
        fetched = false;
    }
    if (!fetched) {
        ShowMessage("Problem downloading " + fileName);
        // One message is enough: a file that also fails to close says nothing more.
        try {
            FinishDownload(Sender);
        } catch (...) {
        }
    }
}

void FinishDownload(QObject* Sender) {
    if (!UrlRec->Downloading) {
        return;
    }
    UrlRec->Downloading = false;
    try {
        UrlRec->DownloadFile.Close();
    } catch (...) {
        // The window goes idle whether or not the file closed cleanly.
        Fhtmlscanner->LookBusyFinished(Sender);
        throw;
    }
    Fhtmlscanner->LookBusyFinished(Sender);
}
