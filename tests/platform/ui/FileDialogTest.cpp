// The file dialogs keep nothing between runs: neither the open nor the save dialog leaves a
// file in the user's configuration folder, where Qt's own dialog would keep its history and
// last folder. The suite runs with XDG_CONFIG_HOME set to a folder of its own (see
// CMakeLists.txt) and checks that it has it. And they read no file that they list.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/ui/FileDialog.h"
#include "support/BlockingFile.h"
#include "support/EventWait.h"
#include "support/ModalAnswerer.h"
#include "support/Watchdog.h"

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

// Qt's dialog learns the type and the icon of each file it lists, and by default asks the
// file's content for them, on the GUI thread: a file on a stalled disk (a network disk, or
// the new file of a Save still waiting for its disk) froze the window for as long as the
// stall. Its icons and types come from the name and the kind of the file instead, so it
// opens none of the files it lists, and a file whose reading blocks holds nothing up. The
// folder holds a file of the user's whose name tells no type, and the hidden new file that a
// Save keeps beside its target; both hold whoever opens them.
TEST_F(FileDialogTest, ADialogBesideFilesWhoseReadingBlocksOpensNoneOfThem) {
    for (const auto kind : {TFileDialog::Kind::Open, TFileDialog::Kind::Save}) {
        const bool open = kind == TFileDialog::Kind::Open;
        SCOPED_TRACE(open ? "Open" : "Save");
        const QString folder = files_.filePath(open ? "open" : "save");
        ASSERT_TRUE(QDir().mkpath(folder));
        BlockingFile notes((folder + "/notes.dat").toStdString(), "some text\n");
        BlockingFile beside((folder + "/.results.url.Ab12Cd").toStdString(), "a.example/\r\n");
        for (const BlockingFile* f : {&notes, &beside}) {
            if (!f->Unavailable().empty()) {
                GTEST_SKIP() << "no file whose reading blocks can be made: " << f->Unavailable();
            }
        }
        TFileDialog dialog(kind, open ? "OpenDialog1" : "SaveDialog1");
        dialog.FileName = (folder + "/list.url").toStdString();
        QString type;
        ModalAnswerer answerer;
        answerer.Act([&](QWidget* w) {
            auto* shown = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(shown, nullptr);
            auto* model = shown->findChild<QFileSystemModel*>();
            ASSERT_NE(model, nullptr);
            // The folder's files come in one batch from the dialog's own thread: once the
            // type of one is known, the dialog has asked for every one's.
            const QString path = QString::fromStdString(notes.Path());
            testwait::WaitFor(
                [&] {
                    type = model->data(model->index(path, 2)).toString();
                    return !type.isEmpty();
                },
                testwait::Millis(20000));
            static_cast<QDialog*>(shown)->reject();
        });
        Watchdog watchdog(std::chrono::seconds(60));
        watchdog.Enter("a file dialog beside files whose reading blocks");
        EXPECT_FALSE(dialog.Execute());
        watchdog.Leave();
        EXPECT_EQ(answerer.Pending(), 0u);
        EXPECT_FALSE(type.isEmpty()) << "the dialog never showed the type of notes.dat";
        for (const BlockingFile* f : {&notes, &beside}) {
            SCOPED_TRACE(f->Path());
            EXPECT_FALSE(f->HeldTheGuiThread())
                << "the window waited for the file's content: it froze as long as its disk";
            EXPECT_FALSE(f->Opened()) << "the dialog opened a file that it lists";
        }
    }
}

}  // namespace
