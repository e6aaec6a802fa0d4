// The handlers of the socket's session events and the question whether to go on
// reporting errors.
#include <QLineEdit>

#include "app/Fwebscan.h"
#include "check/Request.h"
#include "check/UrlRec.h"
#include "net/Sockets.h"
#include "platform/rtl/Bytes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ShortString.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Panel.h"

namespace {

// A session that has ended (its text found, its server's close, an error or a time-out
// reported) stays ended. What of it comes later, while the box or the question of its
// report is still on the screen, is dropped and its socket closed: the socket's guard
// ended with its report, so nothing else would close it.
bool DropWhenEnded(TSockets* sockets) {
    if (!UrlRec->SessionEnded()) {
        return false;
    }
    if (sockets->SocketHandle != -1) {
        sockets->Disconnect();
    }
    return true;
}

}  // namespace

void TFhtmlscanner::Sockets1SessionConnected(QObject*, std::uint16_t) {
    if (DropWhenEnded(Sockets1)) {
        return;
    }
    Clue->SetCaption(QStringLiteral("Requesting"));
    Clue2->SetCaptionBytes(UrlRec->Path);
    UrlRec->MoveSessionTo(kSessionRequestSent);
    Sockets1->SetText(RequestLine(UrlRec->Path));
    Clue->SetCaption(QStringLiteral("Request sent"));
}

void TFhtmlscanner::Sockets1DataAvailable(QObject*, std::uint16_t) {
    if (DropWhenEnded(Sockets1)) {
        return;
    }
    if (UrlRec->Downloading && !UrlRec->DownloadFile.HasRoom()) {
        // The disk is behind: the next chunk is fetched once the file takes it, and the
        // window answers meanwhile. The wait goes with the check's: Stop, or an end of the
        // session, ends it.
        Sockets1->HoldSessionGuard(true);
        UrlRec->DownloadFile.WaitForRoom(UrlRec->CheckWait);
        Sockets1->HoldSessionGuard(false);
        if (UrlRec->StopRequested() || DropWhenEnded(Sockets1)) {
            return;
        }
    }
    UrlRec->MoveSessionTo(kSessionReceiving);
    const std::string chunk = Sockets1->GetText();
    Clue2->SetCaptionBytes(chunk);
    Clue->SetCaption(QStringLiteral("Data incoming "));
    if (UrlRec->Downloading) {
        try {
            UrlRec->DownloadFile.Write(chunk);
        } catch (const rtl::EInOutError&) {
            // The file takes no more: writing the next chunks would only fail again, once
            // per chunk. The session ends here and the download reports it once.
            UrlRec->EndSession(TSessionEnd::WriteRefused);
            return;
        }
    } else {
        // The text is read afresh for every chunk, and encoded only when it has changed:
        // in its composed form, as pages write it, whether it was typed with "é" or with
        // "e" and a combining accent.
        const QString text = SearchText->text();
        const std::u16string_view source(reinterpret_cast<const char16_t*>(text.utf16()),
                                         static_cast<std::size_t>(text.size()));
        if (!UrlRec->ReplySearch.SameSource(source)) {
            UrlRec->ReplySearch.SetNeedle(
                rtl::Short(rtl::Encode(text.normalized(QString::NormalizationForm_C))), source);
        }
        if (UrlRec->ReplySearch.Feed(chunk)) {
            UrlRec->Found = true;
            UrlRec->EndSession(TSessionEnd::Ordinary);
        }
    }
    Clue->SetCaption(QStringLiteral("Got it"));
}

void TFhtmlscanner::Sockets1ErrorOccurred(QObject*, int Error, const std::string& Msg) {
    // An error after the session's own end does not make that end a failure.
    UrlRec->EndSession(TSessionEnd::Failed);
    constexpr int kTimedOut = 10060;
    if (Error != kTimedOut && !UrlRec->QuietErrors) {
        Application->MessageBox(
            rtl::Short("Winsock Error: " + std::to_string(Error) + "\r\n" + Msg), "Error",
            MB_OK | MB_ICONEXCLAMATION);
    }
    AskContinueReporting();
}

void TFhtmlscanner::Sockets1SessionClosed(QObject*, std::uint16_t) {
    if (DropWhenEnded(Sockets1)) {
        return;
    }
    UrlRec->EndSession(TSessionEnd::Ordinary);
    Clue->SetCaption(QStringLiteral("Closing session"));
}

void TFhtmlscanner::Sockets1SessionAvailable(QObject*, std::uint16_t) {}

void AskContinueReporting() {
    if (!UrlRec->QuietErrors) {
        const int answer =
            MessageDlg("There is a problem connecting to that server. Continue reporting errors?",
                       TMsgDlgType::mtWarning, mbYesNoCancel, 0);
        switch (answer) {
            case mrCancel:
                UrlRec->RequestStop();
                Fhtmlscanner->Clue->SetCaption(QString());
                Fhtmlscanner->Clue2->SetCaption(QString());
                break;
            case mrYes:
                UrlRec->QuietErrors = false;
                break;
            case mrNo:
                UrlRec->QuietErrors = true;
                break;
            default:
                break;
        }
    }
    Application->ProcessMessages();
}
