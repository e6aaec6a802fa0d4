// How soon a check ends once the user has ended it: Stop pressed while a host name is
// being looked up and the name server stays silent, and the time-out's question answered.
// Both ends come inside the check's nested wait; the figure is the time from the press or
// the answer to CheckUrl's return, beside the time-out (the yardstick of a wait that
// missed its end).
//
//   scripts/netns build/bench/bench/bench_stop [--rounds=20]
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/Fwebscan.h"
#include "check/UrlRec.h"
#include "net/Sockets.h"
#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"
#include "platform/winsock/SystemWinSock.h"
#include "platform/winsock/WinSockErrors.h"
#include "support/LoopbackServer.h"
#include "support/Measure.h"
#include "support/Options.h"

namespace {

using namespace bench;

const std::string kSilentAddress = "127.0.0.9";

// The name "silent.example" is held until released (or 3 s), then answered "try again".
struct SilentNames {
    std::mutex mutex;
    std::condition_variable changed;
    int held = 0;
    bool released = false;
};

void PrintSeries(const char* what, const std::vector<double>& ms) {
    std::printf("  %-52s median %7.2f ms  (min %.2f, max %.2f, %zu rounds)\n", what, Median(ms),
                Min(ms), *std::max_element(ms.begin(), ms.end()), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = Option(argc, argv, "rounds", 20);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ServerSetup setup;
    setup.silentAddresses = {kSilentAddress};
    LoopbackServer server(setup);

    TApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    auto* w = new TFhtmlscanner();
    w->show();
    app.processEvents();
    bool failed = false;

    // Stop while the host name is looked up.
    auto names = std::make_shared<SilentNames>();
    winsock::SystemWinSock::Instance().SetResolver([names](const std::string&) {
        winsock::posix::HostAnswer answer;
        std::unique_lock<std::mutex> lock(names->mutex);
        ++names->held;
        names->changed.wait_for(lock, std::chrono::seconds(3), [&]() { return names->released; });
        names->released = false;
        answer.error = winsock::WSATRY_AGAIN;
        return answer;
    });
    std::vector<double> afterStop;
    for (int round = 0; round < rounds; ++round) {
        const int heldBefore = [&]() {
            const std::lock_guard<std::mutex> lock(names->mutex);
            return names->held;
        }();
        double pressed = 0;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&]() {
            const std::lock_guard<std::mutex> lock(names->mutex);
            if (names->held > heldBefore && pressed == 0) {
                look.stop();
                pressed = WallSeconds();
                w->StopClick(w->Stop);
            }
        });
        look.start(1);
        w->LookBusy(w);
        const bool found = CheckUrl("silent.example/");
        const double ended = WallSeconds();
        w->LookBusyFinished(w);
        if (found || pressed == 0) {
            std::printf("the look-up round %d did not end by Stop\n", round);
            failed = true;
        } else {
            afterStop.push_back(1000.0 * (ended - pressed));
        }
        {
            const std::lock_guard<std::mutex> lock(names->mutex);
            names->released = true;
        }
        names->changed.notify_all();
    }
    winsock::SystemWinSock::Instance().SetResolver(nullptr);

    // The time-out's question answered: the silent server takes the connection and the
    // request and says nothing until the time-out (1 s) ends the session.
    w->Sockets1->Timeout = 1;
    std::vector<double> afterAnswer;
    const int questionRounds = std::max(1, rounds / 4);
    for (int round = 0; round < questionRounds; ++round) {
        UrlRec->QuietErrors = false;
        double answered = 0;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || answered != 0) {
                return;
            }
            look.stop();
            answered = WallSeconds();
            box->button(QMessageBox::Yes)->click();
        });
        look.start(1);
        const bool found = CheckUrl("http://" + kSilentAddress + "/silent");
        const double ended = WallSeconds();
        if (found || answered == 0) {
            std::printf("the question round %d was not answered\n", round);
            failed = true;
        } else {
            afterAnswer.push_back(1000.0 * (ended - answered));
        }
    }

    std::printf("bench_stop: %s\n", MachineLine().c_str());
    std::printf(
        "from the user's end to CheckUrl's return; a wait that missed its end would "
        "last until the next time-out (1 s) or the name server's (3 s)\n");
    if (!afterStop.empty()) {
        PrintSeries("Stop during a silent host-name look-up", afterStop);
    }
    if (!afterAnswer.empty()) {
        PrintSeries("the time-out's question answered", afterAnswer);
    }
    delete w;
    app.processEvents();
    return failed ? 1 : 0;
}
