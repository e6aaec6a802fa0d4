// Opening a URL list and the search text's change.
#include <QLineEdit>
#include <string>

#include "app/Fwebscan.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/SpeedButton.h"
#include "results/ListFileReader.h"

namespace {

// Loads the list file into the box; returns what to tell the user, or nothing. A file that
// cannot be opened, or that is no regular file, leaves the box as it was; one that fails
// part way leaves the lines read before the failure, and so does UTF-16 text that breaks
// off.
std::string LoadUrlList(TListBox* box, const std::string& fileName) {
    ListFileResult result = ReadListFile(fileName);
    if (!result.started) {
        return "Cannot access that file";
    }
    box->Assign(std::move(result.lines));
    if (!result.ok) {
        return "Cannot access that file";
    }
    if (result.brokenInLine != 0) {
        return "The UTF-16 text of that file breaks off in line " +
               std::to_string(result.brokenInLine) + ": the lines before it were loaded";
    }
    return {};
}

}  // namespace

void TFhtmlscanner::OpenItemClick(QObject*) {
    ListBox1->hide();
    ListBox1->setEnabled(true);
    SpeedTrue->setEnabled(false);
    SpeedFalse->setEnabled(false);
    OpenDialog.Filter = "URL files (*.url)|*.url |All Files (*.*)|*.*";
    if (OpenDialog.Execute()) {
        if (const std::string problem = LoadUrlList(FileBox, OpenDialog.FileName);
            !problem.empty()) {
            Application->MessageBox(problem, " ", MB_OK);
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
