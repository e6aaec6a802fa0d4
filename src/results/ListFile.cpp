// Opening a URL list and the search text's change.
#include <QLineEdit>

#include "app/Fwebscan.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/SpeedButton.h"
#include "results/ListFileReader.h"

namespace {

// Loads the list file into the box. A file that cannot be opened, or that is no regular
// file, leaves the box as it was; one that fails part way leaves the lines read before
// the failure.
bool LoadUrlList(TListBox* box, const std::string& fileName) {
    ListFileResult result = ReadListFile(fileName);
    if (!result.started) {
        return false;
    }
    box->Assign(std::move(result.lines));
    return result.ok;
}

}  // namespace

void TFhtmlscanner::OpenItemClick(QObject*) {
    ListBox1->hide();
    ListBox1->setEnabled(true);
    SpeedTrue->setEnabled(false);
    SpeedFalse->setEnabled(false);
    OpenDialog.Filter = "URL files (*.url)|*.url |All Files (*.*)|*.*";
    if (OpenDialog.Execute()) {
        if (!LoadUrlList(FileBox, OpenDialog.FileName)) {
            Application->MessageBox("Cannot access that file", " ", MB_OK);
        }
    }
    FileBox->show();
    SearchText->show();
    SearchText->setEnabled(true);
    // What the user does next is type the search text. The box has the focus before its
    // text is cleared: a screen reader that learns of the cleared text in a box it has not
    // yet been told has the focus takes the box up without a word.
    SearchText->setFocus(Qt::OtherFocusReason);
    SearchText->setText(QString());
    findbutt->show();
    findbutt->setEnabled(false);
}

void TFhtmlscanner::SearchTextChange(QObject*) {
    findbutt->setEnabled(true);
    SpeedTrue->show();
    SpeedFalse->show();
}
