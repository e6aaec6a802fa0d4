// Opening a URL list and the search text's change.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>

#include "app/Fwebscan.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/SpeedButton.h"
#include "results/ListFileReader.h"

namespace {

// Loads the list file into the box. A file that cannot be opened leaves the box as it
// was; one that fails part way leaves the lines read before the failure.
bool LoadUrlList(TListBox* box, const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    ListFileResult result = ReadListFd(fd);
    ::close(fd);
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
    SearchText->setText(QString());
    SearchText->show();
    SearchText->setEnabled(true);
    findbutt->show();
    findbutt->setEnabled(false);
}

void TFhtmlscanner::SearchTextChange(QObject*) {
    findbutt->setEnabled(true);
    SpeedTrue->show();
    SpeedFalse->show();
}
