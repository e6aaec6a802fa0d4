#pragma once
// The one scan state shared by the scan, Stop, the check of one URL, the session
// handlers and the download. Everything runs on the GUI thread, but nested inside
// message processing: no reader may assume a field unchanged across anything that
// processes messages.
#include <cstdint>
#include <string>

#include "check/ChunkSearch.h"
#include "platform/rtl/TextFile.h"

// Values of TUrlrec::SessionState.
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
    bool StopRequested = false;
    bool Downloading = false;
    rtl::TTextFile DownloadFile;
    std::int16_t SessionState = kSessionConnecting;
    bool QuietErrors = false;
    // The current session's own, reset with its state: the search of the reply, which
    // sees across chunk boundaries, and how the session ended.
    ChunkSearch ReplySearch;
    TSessionEnd SessionEnd = TSessionEnd::Ordinary;
};

extern TUrlrec* UrlRec;
