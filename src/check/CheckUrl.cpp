// The check of one URL line: connect, let the session handlers work, answer found or not.
#include "app/Fwebscan.h"
#include "check/UrlLine.h"
#include "check/UrlRec.h"
#include "net/Sockets.h"
#include "platform/rtl/Bytes.h"
#include "platform/ui/Application.h"
#include "platform/ui/Panel.h"

namespace {

// How many time-outs a check in a scan may take in all, counted from the connect.
constexpr std::int32_t kSessionLimitTimeouts = 10;

}  // namespace

bool CheckUrl(const std::string& line) {
    const UrlParts parts = SplitUrlLine(std::string(line));
    UrlRec->Host = parts.Host;
    UrlRec->Path = parts.Path;
    UrlRec->Found = false;
    TFhtmlscanner* w = Fhtmlscanner;
    TSockets* socket = w->Sockets1;
    try {
        w->Clue->SetCaption(QStringLiteral("OFF connected"));
        w->Clue2->SetCaption(rtl::Decode(UrlRec->Host));
        socket->IPAddr = UrlRec->Host;
        socket->Port = "80";
        // A check in a scan has an end even when the server streams without one; the user
        // watches a download, and Stop ends it.
        socket->SessionLimit =
            UrlRec->Downloading ? 0 : kSessionLimitTimeouts * std::int32_t{socket->Timeout};
        w->Clue->SetCaption(QStringLiteral("Connecting"));
        // Reset before connecting: what the connect reports (an error, a Stop pressed
        // while the host name is looked up) must end this check, not be overwritten.
        UrlRec->StartSession();
        UrlRec->ClearStop();
        socket->SConnect();
        if (socket->SocketHandle == -1) {
            return false;
        }
        w->Clue->SetCaption(QStringLiteral("Socketed"));
        // The session's end or a stop ends the wait.
        Application->Wait(UrlRec->CheckWait);
        if (socket->SocketHandle != -1) {
            socket->Disconnect();
        }
        // What the reply brought is all there is: a match that waited for the bytes after
        // it is a find.
        if (!UrlRec->Downloading && UrlRec->ReplySearch.End()) {
            UrlRec->Found = true;
        }
        const bool result = UrlRec->Found;
        w->Clue->SetCaption(QString());
        w->Clue2->SetCaption(QString());
        return result;
    } catch (...) {
        if (socket->SocketHandle != -1) {
            socket->Disconnect();
        }
        Application->ProcessMessages();
        AskContinueReporting();
        return false;
    }
}
