// How the program ends: Exit in the middle of a host-name look-up, and the clean-up of
// WinSock when the windows go at the end of main.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include "RecordingWinSock.h"
#include "app/AboutBox.h"
#include "app/Fwebscan.h"
#include "net/Sockets.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/winsock/SystemWinSock.h"
#include "platform/winsock/WinSockApi.h"
#include "support/ModalAnswerer.h"

namespace {

void NoteReports(TSockets* sockets, bool* reported) {
    TErrorOccurred report = sockets->OnErrorOccurred;
    sockets->OnErrorOccurred = [reported, report](QObject* sender, std::int16_t error,
                                                  std::string text) {
        *reported = true;
        report(sender, error, std::move(text));
    };
}

// Exit while a host name is being looked up ends the program at once with 0 and shows
// nothing: the cancelled look-up is no failure to resolve.
TEST(CheckUrlExit, ExitDuringAHostNameLookUpEndsTheProgramWithoutABox) {
    PrepareExitTest();
    EXPECT_EXIT(
        {
            winsock::SystemWinSock::Instance().SetResolver([](const std::string&) {
                std::this_thread::sleep_for(std::chrono::seconds(20));
                return winsock::posix::HostAnswer{};
            });
            auto* w = new TFhtmlscanner();
            w->FileBox->Assign({"slow.example/"});
            w->SearchText->setText("needle");
            // Every report, also one whose box a closing program would not keep up.
            bool reported = false;
            NoteReports(w->Sockets1, &reported);
            bool boxShown = false;
            auto* watch = new QTimer(w);
            QObject::connect(watch, &QTimer::timeout, [&boxShown]() {
                if (QApplication::activeModalWidget() != nullptr) {
                    boxShown = true;
                    QApplication::activeModalWidget()->close();
                }
            });
            watch->start(5);
            QTimer::singleShot(0, w, [w]() { w->findbuttClick(w); });
            QTimer::singleShot(300, w, [w]() { w->ExitItemClick(w); });
            const auto start = std::chrono::steady_clock::now();
            const int code = Application->Run();
            const bool prompt = std::chrono::steady_clock::now() - start < std::chrono::seconds(5);
            std::_Exit(code == 0 && !reported && !boxShown && prompt ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// The program's end as main goes it: the windows are destroyed before main returns, and
// the socket component's destruction cleans WinSock up once.
TEST(ProgramEnd, ClosingTheProgramCleansWinSockUpOnce) {
    PrepareExitTest();
    EXPECT_EXIT(
        {
            RecordingWinSock recording;
            winsock::ScopedApi api(recording);
            // The start-up and the end of main.
            auto* mainWindow = new TFhtmlscanner();
            auto* about = new TAboutbx();
            QTimer::singleShot(50, mainWindow,
                               [mainWindow]() { mainWindow->ExitItemClick(mainWindow); });
            const int code = Application->Run();
            delete about;
            delete mainWindow;
            const auto cleanups =
                std::count_if(recording.calls.begin(), recording.calls.end(),
                              [](const std::string& c) { return c.rfind("WSACleanup", 0) == 0; });
            std::_Exit(code == 0 && cleanups == 1 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
