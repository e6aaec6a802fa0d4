// The program's run as main starts it, from the application object to the end: closing the
// main window ends the loop with 0, and the windows are destroyed before the application
// object, so that the socket component's destruction cleans WinSock up once. Its own
// process, since the run makes and ends the one application object.
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>

#include "RecordingWinSock.h"
#include "app/Fwebscan.h"
#include "app/Startup.h"
#include "platform/ui/Application.h"
#include "platform/winsock/WinSockApi.h"

namespace {

TEST(ProgramEnd, ClosingTheProgramCleansWinSockUpOnce) {
    RecordingWinSock recording;
    winsock::ScopedApi api(recording);
    bool applicationAtCleanUp = false;
    recording.onCall = [&applicationAtCleanUp](const std::string& name) {
        // The socket component starts WinSock while the main window is made: the loop is
        // about to run, and a moment into it the user chooses Exit.
        if (name == "WSAStartup") {
            QTimer::singleShot(50, Application, []() {
                if (Fhtmlscanner != nullptr) {
                    Fhtmlscanner->ExitItemClick(Fhtmlscanner->ExitItem);
                }
            });
        } else if (name == "WSACleanup") {
            applicationAtCleanUp = Application != nullptr;
        }
    };
    char program[] = "tarvolin";
    char* argv[] = {program, nullptr};
    const int code = RunTarvolin(1, argv);
    EXPECT_EQ(code, 0);
    const auto count = [&recording](const char* call) {
        return std::count_if(recording.calls.begin(), recording.calls.end(),
                             [call](const std::string& c) { return c.rfind(call, 0) == 0; });
    };
    EXPECT_EQ(count("WSAStartup("), 1);
    EXPECT_EQ(count("WSACleanup("), 1) << "the windows were not destroyed";
    EXPECT_TRUE(applicationAtCleanUp)
        << "WinSock was not cleaned up while the application object lived";
    EXPECT_EQ(Fhtmlscanner, nullptr);
    EXPECT_EQ(Application, nullptr);
}

}  // namespace
