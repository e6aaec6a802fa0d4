// How the program ends: Exit in the middle of a host-name look-up. The clean-up of WinSock
// at the end of the program's run is tested with the run itself (tests/app/StartupTest).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <chrono>
#include <thread>

#include "app/Fwebscan.h"
#include "net/Sockets.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/winsock/SystemWinSock.h"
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

}  // namespace
