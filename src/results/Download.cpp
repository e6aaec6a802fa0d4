// The download of one result's page into a file.
#include "results/Download.h"

#include <optional>

#include "app/Fwebscan.h"
#include "check/UrlRec.h"
#include "platform/rtl/Bytes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"
#include "results/WorkGuard.h"

std::string ProblemDownloading(const std::string& fileName, int errnoValue) {
    std::string text = "Problem downloading " + fileName;
    if (errnoValue != 0) {
        text += ": " + rtl::InOutErrorText(errnoValue);
    }
    return text;
}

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
    const std::string problem = ProblemDownloading(fileName, 0);
    const WorkGuard work;
    std::optional<std::string> failed;
    try {
        UrlRec->DownloadFile.Assign(fileName);
        UrlRec->DownloadFile.Rewrite();
        UrlRec->Downloading = true;
        UrlRec->QuietErrors = false;
        LookBusy(Sender);
        CheckUrl(line);
    } catch (const rtl::EInOutError& e) {
        failed = problem + ": " + e.Message();
    } catch (...) {
        failed = problem;
    }
    if (failed) {
        // A file that cannot be made, or anything else that went wrong: whatever arrived
        // is given up, so the chosen file is as it was; the message, then the window goes
        // idle. One message is enough.
        UrlRec->DownloadFile.Discard();
        ShowMessage(*failed);
        FinishDownload(Sender);
        return;
    }
    const TDownloadEnd end = FinishDownload(Sender);
    // A session that failed or brought nothing has said so itself, or had nothing to say.
    if (end == TDownloadEnd::WriteRefused || end == TDownloadEnd::CloseFailed) {
        ShowMessage(ProblemDownloading(fileName, UrlRec->DownloadFile.Failure()));
    }
}

namespace {

TDownloadEnd HowTheSessionEnded(const rtl::TTextFile& file) {
    if (!file.IsOpen()) {
        return TDownloadEnd::Failed;
    }
    switch (UrlRec->SessionEnd()) {
        case TSessionEnd::WriteRefused:
            return TDownloadEnd::WriteRefused;
        case TSessionEnd::Failed:
            return file.Written() == 0 ? TDownloadEnd::NothingCame : TDownloadEnd::Failed;
        case TSessionEnd::Ordinary:
            return file.Written() == 0 ? TDownloadEnd::NothingCame : TDownloadEnd::Saved;
    }
    return TDownloadEnd::Failed;
}

}  // namespace

TDownloadEnd FinishDownload(QObject* Sender) {
    if (!UrlRec->Downloading) {
        return TDownloadEnd::NotRunning;
    }
    UrlRec->Downloading = false;
    rtl::TTextFile& file = UrlRec->DownloadFile;
    TDownloadEnd end = HowTheSessionEnded(file);
    if (end == TDownloadEnd::Saved) {
        // After a Stop nothing waits for the disk: the window is free at once, and the
        // file takes its place when the disk has taken the last byte. Should the disk fail
        // then, the chosen file stays as it was, and the message comes when it is known.
        const auto lateEnd = [fileName = file.FileName()](int error) {
            if (error != 0) {
                ShowMessage(ProblemDownloading(fileName, error));
            }
        };
        try {
            file.Close(&UrlRec->StopWait, lateEnd);
        } catch (const rtl::EInOutError&) {
            end = TDownloadEnd::CloseFailed;
        }
    } else {
        file.Discard();
    }
    Fhtmlscanner->LookBusyFinished(Sender);
    return end;
}
