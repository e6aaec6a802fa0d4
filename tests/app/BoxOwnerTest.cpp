// Every box and dialog the program shows belongs to the window it was opened from, so that
// the desktop keeps it above that window: a box left to the desktop's stacking can end up
// behind the window it blocks, with the keys going nowhere. Where a box is placed stays as
// for a box of its own (centred on the screen, or where the program puts it); with several
// monitors, on the window's (MonitorsDesktopTest).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QWindow>
#include <functional>
#include <stdexcept>

#include "app/AboutBox.h"
#include "platform/help/HelpViewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

struct Shown {
    QString name;
    QWindow* owner = nullptr;
    QRect place;
};

// Notes the box, then closes it as Esc would.
std::function<void(QWidget*)> NoteAndClose(std::vector<Shown>& shown) {
    return [&shown](QWidget* box) {
        QWindow* window = box->windowHandle();
        shown.push_back({box->objectName(), window ? window->transientParent() : nullptr,
                         box->frameGeometry()});
        if (auto* dialog = qobject_cast<QDialog*>(box)) {
            dialog->reject();
        }
    };
}

QPoint ScreenCentre() {
    return QGuiApplication::primaryScreen()->availableGeometry().center();
}

TEST(BoxOwnerTest, EveryBoxAndDialogBelongsToTheMainWindowAndKeepsItsPlace) {
    WindowDriver d;
    // Away from the screen's centre, so that a box centred on the window shows.
    d->setGeometry(10, 10, 420, 300);
    ASSERT_TRUE(WaitFor([&d] { return d->geometry().topLeft() == QPoint(10, 10); }, 5000));
    d->activateWindow();
    // Made as at start-up: with no parent widget.
    TAboutbx about;
    // Where the box goes: in the middle of the screen, or where the program puts it.
    enum class Place { ScreenCentre, AboutBox };
    const struct {
        const char* box;
        std::function<void()> open;
        Place place;
    } cases[] = {
        {"ShowMessage", [] { ShowMessage("A plain message"); }, Place::ScreenCentre},
        {"MessageDlg", [] { MessageDlg("Go on?", TMsgDlgType::mtWarning, mbYesNoCancel, 0); },
         Place::ScreenCentre},
        {"MessageBox",
         [] { Application->MessageBox("No IP Address Specified", "WINSOCK ERROR", 1); },
         Place::ScreenCentre},
        {"MessageBox", [] { Application->ShowException(std::runtime_error("Out of memory")); },
         Place::ScreenCentre},
        {"OpenDialog", [&d] { d->OpenItemClick(nullptr); }, Place::ScreenCentre},
        {"SaveDialog", [&d] { d->SaveItemClick(nullptr); }, Place::ScreenCentre},
        {"Aboutbx", [&d] { d->About1Click(d->About1); }, Place::AboutBox},
        {"HelpMissing", [] { THelpViewer::Instance().ShowContext("no-such-help.hlp", 0); },
         Place::ScreenCentre},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        std::vector<Shown> shown;
        ModalAnswerer answerer;
        answerer.Act(NoteAndClose(shown));
        c.open();
        ASSERT_EQ(answerer.Pending(), 0u) << "it did not show";
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].name, c.box);
        EXPECT_EQ(shown[0].owner, d->windowHandle());
        if (c.place == Place::ScreenCentre) {
            EXPECT_LE((shown[0].place.center() - ScreenCentre()).manhattanLength(), 2)
                << "centred at " << shown[0].place.center().x() << ","
                << shown[0].place.center().y();
        } else if (c.place == Place::AboutBox) {
            EXPECT_EQ(shown[0].place.topLeft(), QPoint(205, 172));
        }
    }
}

// The boxes of a scan: the error of a line whose server refuses, and the question after it.
TEST(BoxOwnerTest, TheBoxesOfAScanBelongToTheMainWindow) {
    WindowDriver d;
    TempDir dir;
    d.Open(dir.Write("list.url", "127.0.0.2/refused\r\n"));
    d.Type("needle");
    std::vector<Shown> shown;
    ModalAnswerer answerer;
    answerer.Act(NoteAndClose(shown)).Act(NoteAndClose(shown));
    d.Scan();
    ASSERT_EQ(answerer.Pending(), 0u);
    ASSERT_EQ(shown.size(), 2u);
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.name.toStdString());
        EXPECT_EQ(s.owner, d->windowHandle());
    }
    EXPECT_EQ(d.Marks(), std::vector<std::string>{"cross"});
}

}  // namespace
