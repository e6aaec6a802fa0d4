#pragma once
// The one scan state shared by the scan, Stop, the check of one URL, the session
// handlers and the download. Everything runs on the GUI thread, but nested inside
// message processing: no reader may assume a field unchanged across anything that
// processes messages.
#include <cstdint>
#include <string>

#include "check/ChunkSearch.h"
#include "platform/rtl/TextFile.h"
#include "platform/ui/Wait.h"

// Values of TUrlrec::SessionState().
inline constexpr std::int16_t kSessionConnecting = 0;
inline constexpr std::int16_t kSessionRequestSent = 1;
inline constexpr std::int16_t kSessionReceiving = 2;
inline constexpr std::int16_t kSessionFinished = 3;

// How the current session ended, where its caller must know more than the state 3 says.
enum class TSessionEnd : std::uint8_t {
    Ordinary,      // not ended yet, or ended by the find, the server or a stop
    Failed,        // an error was reported while the session was still running
    WriteRefused,  // the download file took no more of the reply
};

class TUrlrec {
  public:
    std::string Host;
    std::string Path;
    bool Found = false;
    bool Downloading = false;
    rtl::TTextFile DownloadFile;
    bool QuietErrors = false;
    // The search of the current reply, which sees across chunk boundaries.
    ChunkSearch ReplySearch;

    // The current session. It starts at the state 0 with no end; the handlers move it on,
    // and the first end wins: a session ends once, how the first end says, and stays
    // ended, whatever of it comes later. Its end ends the check's wait.
    void StartSession() {
        sessionState_ = kSessionConnecting;
        sessionEnd_ = TSessionEnd::Ordinary;
        ReplySearch.Reset();
        CheckWait.Reset();
    }
    // Moves a running session on (request sent, receiving); an ended one stays ended, and
    // only EndSession ends one.
    void MoveSessionTo(std::int16_t state) {
        if (!SessionEnded() && state < kSessionFinished) {
            sessionState_ = state;
        }
    }
    // Ends the session as `how` says; false when it had ended already.
    bool EndSession(TSessionEnd how) {
        if (SessionEnded()) {
            return false;
        }
        sessionState_ = kSessionFinished;
        sessionEnd_ = how;
        CheckWait.End();
        return true;
    }
    std::int16_t SessionState() const { return sessionState_; }
    bool SessionEnded() const { return sessionState_ == kSessionFinished; }
    TSessionEnd SessionEnd() const { return sessionEnd_; }

    // A stop asks the scan or the download to end; it ends the check's wait and the
    // stop's own.
    void RequestStop() {
        stopRequested_ = true;
        CheckWait.End();
        StopWait.End();
    }
    void ClearStop() {
        stopRequested_ = false;
        StopWait.Reset();
    }
    bool StopRequested() const { return stopRequested_; }

    // What the check of one line waits on: its session's end or a stop ends it. A wait
    // inside the check (the download's wait for its disk) goes with it (TWait::EndWith).
    TWait CheckWait;
    // Ended by a stop, until the next scan or check clears it: a wait after the check (the
    // download's close) that a stop must end goes with it. No one waits on it itself.
    TWait StopWait;

  private:
    std::int16_t sessionState_ = kSessionConnecting;
    TSessionEnd sessionEnd_ = TSessionEnd::Ordinary;
    bool stopRequested_ = false;
};

extern TUrlrec* UrlRec;
