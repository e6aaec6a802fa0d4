#pragma once
// The download's closing step, and how a download ended.
class QObject;

enum class TDownloadEnd {
    NotRunning,    // no download's file was open: nothing to finish
    Saved,         // the file holds the reply as it arrived, and is closed
    WriteRefused,  // the file took no more of the reply; the session ended there
    CloseFailed,   // the file did not close cleanly
};

// Ends the running download: closes its file and puts the idle look back, whether or not
// the file closed cleanly. A file that fails to close is an outcome here, not a throw.
TDownloadEnd FinishDownload(QObject* Sender);
