#pragma once
// The download's closing step, and how a download ended.
#include <string>

class QObject;

// The page goes to a new file beside the chosen one, which takes the chosen file's place
// only when something arrived and the download ended as the user means it to: the server
// closed, or Stop was pressed. In every other end the chosen file stays as it was (or is
// not made) and the new file goes.
enum class TDownloadEnd {
    NotRunning,    // no download's file was open: nothing to finish
    Saved,         // the chosen file holds the reply as it arrived, to its end or a Stop
    NothingCame,   // not one byte arrived
    Failed,        // an error ended the session, or the download was given up
    WriteRefused,  // the new file took no more of the reply; the session ended there
    CloseFailed,   // the new file could not be written out or put in place
};

// The message of a download that failed: its file, and the reason where one is known
// (an errno value; 0 for none).
std::string ProblemDownloading(const std::string& fileName, int errnoValue);

// Ends the running download: puts its file in place or gives it up, and puts the idle
// look back whatever happened. A file that fails to close is an outcome here, not a throw.
TDownloadEnd FinishDownload(QObject* Sender);
