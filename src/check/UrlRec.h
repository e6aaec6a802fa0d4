#pragma once
// The one scan state shared by the scan, Stop, the check of one URL, the session
// handlers and the download. Everything runs on the GUI thread, but nested inside
// message processing: no reader may assume a field unchanged across anything that
// processes messages.
#include <cstdint>
#include <string>

#include "platform/rtl/TextFile.h"

// Values of TUrlrec::SessionState.
inline constexpr std::int16_t kSessionConnecting = 0;
inline constexpr std::int16_t kSessionRequestSent = 1;
inline constexpr std::int16_t kSessionReceiving = 2;
inline constexpr std::int16_t kSessionFinished = 3;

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
};

extern TUrlrec* UrlRec;
