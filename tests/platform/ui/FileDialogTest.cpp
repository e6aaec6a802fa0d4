// The file dialogs keep nothing between runs: neither the open nor the save dialog leaves a
// file in the user's configuration folder, where Qt's own dialog would keep its history and
// last folder. The suite runs with XDG_CONFIG_HOME set to a folder of its own (see
// CMakeLists.txt) and checks that it has it.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/ui/FileDialog.h"
#include "support/ModalAnswerer.h"

namespace {

// Every file under `root`, as paths relative to it.
QStringList FilesUnder(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(root).relativeFilePath(it.next());
    }
    return files;
}

// Goes to the file's folder, types its name into the dialog's name field and confirms, as a
// user does; notes the folder that the dialog showed first.
ModalAnswerer::Answer Choose(const QString& path, QString* openedIn = nullptr) {
    ModalAnswerer::Answer a;
    a.act = [path, openedIn](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        if (openedIn != nullptr) {
            *openedIn = dialog->directory().absolutePath();
        }
        dialog->setDirectory(QFileInfo(path).absolutePath());
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(path);
        static_cast<QDialog*>(dialog)->accept();
    };
    return a;
}

class FileDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
        ASSERT_FALSE(configHome.isEmpty()) << "the suite needs XDG_CONFIG_HOME of its own";
        ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                  configHome);
        config_ = configHome;
        QDir(config_).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(config_));
        ASSERT_TRUE(files_.isValid());
    }

    QString config_;
    QTemporaryDir files_;
};

TEST_F(FileDialogTest, OpenAndSaveLeaveNoFileInTheConfigurationFolder) {
    const QString folder = files_.filePath("lists");
    ASSERT_TRUE(QDir().mkpath(folder));

    TFileDialog open(TFileDialog::Kind::Open, "OpenDialog1");
    open.Filter = "URL files (*.url)|*.url|All Files (*.*)|*.*";
    {
        ModalAnswerer answerer;
        answerer.Act(Choose(folder + "/list.url").act);
        ASSERT_TRUE(open.Execute());
        EXPECT_EQ(answerer.Pending(), 0u);
    }
    TFileDialog save(TFileDialog::Kind::Save, "SaveDialog1");
    {
        ModalAnswerer answerer;
        answerer.Act(Choose(folder + "/results.url").act);
        ASSERT_TRUE(save.Execute("Save", "Save"));
    }
    EXPECT_EQ(open.FileName, (folder + "/list.url").toStdString());
    EXPECT_EQ(save.FileName, (folder + "/results.url").toStdString());
    EXPECT_EQ(FilesUnder(config_), QStringList());
}

// From the start of the run, before any dialog: what Qt keeps in the settings it shares
// with the user's other Qt programs goes nowhere.
TEST_F(FileDialogTest, TheSharedSettingsAreKeptNowhereFromTheStart) {
    QSettings shared(QSettings::IniFormat, QSettings::UserScope, "QtProject");
    shared.setValue("FileDialog/history", QStringList{files_.path()});
    shared.sync();
    EXPECT_EQ(FilesUnder(config_), QStringList());
}

TEST_F(FileDialogTest, WithinARunADialogOpensInTheFolderLastChosen) {
    const QString folder = files_.filePath("chosen");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        TFileDialog first(TFileDialog::Kind::Open, "OpenDialog1");
        ModalAnswerer answerer;
        answerer.Act(Choose(folder + "/list.url").act);
        ASSERT_TRUE(first.Execute());
    }
    TFileDialog next(TFileDialog::Kind::Save, "SaveDialog1");
    QString openedIn;
    ModalAnswerer answerer;
    answerer.Act(Choose(folder + "/results.url", &openedIn).act);
    ASSERT_TRUE(next.Execute());
    EXPECT_EQ(openedIn, QDir(folder).absolutePath());
    EXPECT_EQ(FilesUnder(config_), QStringList());
}

}  // namespace
