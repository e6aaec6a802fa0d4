// The commands on the result list: keep, save, copy, and the Result menu's states.
#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include "app/Fwebscan.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Picture.h"
#include "platform/ui/SpeedButton.h"
#include "results/ResultFile.h"

namespace {

std::vector<std::string> LinesWhere(const TListBox* list, const std::function<bool(int)>& keep) {
    std::vector<std::string> lines;
    for (int i = 0; i < list->Count(); ++i) {
        if (keep(i)) {
            lines.push_back(list->Item(i));
        }
    }
    return lines;
}

// The selected lines, in order, with the selection read once.
std::vector<std::string> SelectedLines(const TListBox* list) {
    std::vector<std::string> lines;
    for (int i : list->SelectedIndexes()) {
        lines.push_back(list->Item(i));
    }
    return lines;
}

// While a Save waits for the disk, the window shows that it does (the wait cursor, the
// clues, busy for assistive technology), and what it waits for: the file, or first what a
// stopped download left to the disk, which the disk writes before it.
class SaveWaitShown {
  public:
    SaveWaitShown(TFhtmlscanner* window, std::string fileName)
        : window_(window), fileName_(std::move(fileName)) {}
    SaveWaitShown(const SaveWaitShown&) = delete;
    SaveWaitShown& operator=(const SaveWaitShown&) = delete;
    ~SaveWaitShown() {
        if (shown_) {
            window_->LookSavingEnds();
        }
    }
    void StillWaiting() {
        if (!shown_) {
            shown_ = true;
            window_->LookSavingBegins();
        }
        window_->LookSaving(fileName_, rtl::FilesLeftToTheDisk() > 0);
    }

  private:
    TFhtmlscanner* window_;
    std::string fileName_;
    bool shown_ = false;
};

}  // namespace

void TFhtmlscanner::SaveItemClick(QObject*) {
    if (!SaveDialog.Execute()) {
        return;
    }
    const std::string fileName = SaveDialog.FileName;
    rtl::TTextFile file;
    try {
        file.Assign(fileName);
        file.Rewrite();
        file.Write(ResultFileBytes(ListBox1->Lines()));
        SaveWaitShown shown(this, fileName);
        file.Close(nullptr, {}, [&shown] { shown.StillWaiting(); });
    } catch (const rtl::EInOutError& e) {
        // The file that was there is as it was; the report says which file and why.
        file.Discard();
        throw rtl::EInOutError(e.Code, fileName + " was not saved: " + e.Message());
    }
}

void TFhtmlscanner::SaveTrue1Click(QObject* Sender) {
    SaveFromListBox(Sender);
}

void TFhtmlscanner::SaveFalse1Click(QObject* Sender) {
    SaveFromListBox(Sender);
}

void TFhtmlscanner::SaveFromListBox(QObject* Sender) {
    const bool keepTicked = Sender == SpeedTrue || Sender == SaveTrue1;
    const TPicture* wanted = keepTicked ? Ptick->Picture() : pCross->Picture();
    FileBox->Clear();
    FileBox->Assign(
        LinesWhere(ListBox1, [this, wanted](int i) { return ListBox1->Object(i) == wanted; }));
    ResetAfterKeep();
}

void TFhtmlscanner::SaveSelected1Click(QObject*) {
    if (ListBox1->SelCount() == 0) {
        ShowMessage("No lines are selected");
        return;
    }
    FileBox->Clear();
    FileBox->Assign(SelectedLines(ListBox1));
    ResetAfterKeep();
}

void ResetAfterKeep() {
    TFhtmlscanner* w = Fhtmlscanner;
    w->ListBox1->hide();
    w->ListBox1->setEnabled(true);
    w->SaveBtn->setEnabled(true);
    w->ResultMenu->menuAction()->setEnabled(false);
    w->SpeedTrue->setEnabled(false);
    w->SpeedFalse->setEnabled(false);
    w->SearchText->setEnabled(true);
    // The kept lines are the new list: what the user does next is type the search text.
    w->SearchText->setFocus(Qt::OtherFocusReason);
}

void TFhtmlscanner::ResultMenuClick(QObject*) {
    const bool one = ListBox1->SelCount() == 1;
    DownloadFile2->setEnabled(one);
    CallBrowser1->setEnabled(one);
}

void TFhtmlscanner::Copy1Click(QObject*) {
    bMemo->Clear();
    if (ListBox1->SelCount() == 0) {
        return;
    }
    // The memo takes the lines at once and lays them out once.
    bMemo->Assign(SelectedLines(ListBox1));
    bMemo->CopyAllToClipboard();
}
