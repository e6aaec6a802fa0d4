#include "net/Sockets.h"

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "net/ErrorText.h"
#include "net/HostName.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ShortString.h"
#include "platform/rtl/StrToInt.h"
#include "platform/ui/Application.h"
#include "platform/winsock/WinSock.h"

namespace {

constexpr std::int16_t kNoWinSockError = 666;
constexpr std::int16_t kTimedOut = winsock::WSAETIMEDOUT;
// The port text went through a buffer of 32 bytes with its terminating zero.
constexpr std::size_t kPortTextMax = 31;

}  // namespace

TSockets::TSockets(QWidget* owner) : TWinControl(owner) {
    NonBlockingValue = 1;
    Timeout = 30;
    SocketHandle = -1;
    std::memset(&SockAddr, 0, sizeof SockAddr);
    if (winsock::WSAStartup(0x0101, &StartupData) != 0) {
        SocketError("Constructor (WSAStartup)");
    }
    update();
}

TSockets::~TSockets() {
    EndSessionGuard();
    if (winsock::WSACleanup() < 0) {
        SocketError("Destructor (WSACleanup)");
    }
}

void TSockets::SConnect() {
    const std::string port = rtl::Short(Port);
    if (port.empty()) {
        ShowBox("No Port Specified", "WINSOCK ERROR");
        return;
    }
    const std::string address = rtl::Short(IPAddr);
    if (address.empty()) {
        ShowBox("No IP Address Specified", "WINSOCK ERROR");
        return;
    }
    SockAddr.sin_family = winsock::AF_INET;

    if (port.size() > kPortTextMax) {
        throw rtl::EConvertError("'" + port + "' is not a valid integer value");
    }
    ServEntry = winsock::getservbyname(port.c_str(), "tcp");
    if (ServEntry != nullptr) {
        SockAddr.sin_port = static_cast<winsock::u_short>(ServEntry->s_port);
    } else {
        const std::int32_t number = rtl::StrToInt(port);
        SockAddr.sin_port = winsock::htons(static_cast<winsock::u_short>(number));
    }

    SockAddr.sin_addr.s_addr = winsock::inet_addr(address.c_str());
    if (SockAddr.sin_addr.s_addr == winsock::INADDR_NONE) {
        // The name as the user wrote it is what the list shows; the resolver is asked
        // for its ASCII form.
        HostEntry = winsock::gethostbyname(AsciiHostName(address).c_str());
        if (HostEntry == nullptr && winsock::WSAGetLastError() == winsock::WSAEINTR) {
            // The look-up was cancelled (a close, the program ending): nothing failed to
            // resolve, so nothing is reported.
            return;
        }
        // An entry without addresses is as good as none.
        if (HostEntry == nullptr || HostEntry->h_addr_list == nullptr ||
            HostEntry->h_addr_list[0] == nullptr) {
            SimpleError("Cannot convert host address");
            return;
        }
        std::memcpy(&SockAddr.sin_addr.s_addr, HostEntry->h_addr_list[0], 4);
    }

    ProtoEntry = winsock::getprotobyname("tcp");
    // Without a protocol entry for "tcp" the protocol is TCP's own number.
    const int protocol = ProtoEntry != nullptr ? ProtoEntry->p_proto : winsock::IPPROTO_TCP;
    const winsock::SOCKET s = winsock::socket(winsock::AF_INET, winsock::SOCK_STREAM, protocol);
    if (s == winsock::INVALID_SOCKET) {
        // Nothing that follows could work on no socket: report once and give up.
        SocketHandle = -1;
        SocketError("SConnect (socket)");
        return;
    }
    SocketHandle = s;

    const bool async = NonBlockingValue == 1;
    if (async) {
        BeginSessionGuard();

        if (winsock::WSAAsyncSelect(Socket(), Handle(), WM_USER,
                                    winsock::FD_READ | winsock::FD_CONNECT | winsock::FD_CLOSE) !=
            0) {
            SocketError("WSAAsyncSelect");
        }
    } else {
        winsock::ioctlsocket(Socket(), winsock::FIONBIO, &NonBlockingValue);
        StartTimer();
    }
    const int rc = winsock::connect(Socket(), reinterpret_cast<const winsock::sockaddr*>(&SockAddr),
                                    sizeof SockAddr);
    if (!async) {
        StopTimer();
    }
    if (rc != 0 && winsock::WSAGetLastError() != winsock::WSAEWOULDBLOCK) {
        SocketError("SConnect");
    }
}

void TSockets::Disconnect() {
    // The guard goes first, so that it cannot report a time-out for a socket that is being closed
    // on purpose.
    EndSessionGuard();
    const winsock::SOCKET s = Socket();
    if (NonBlockingValue == 1) {
        // An empty event mask stops further notifications for this socket.
        winsock::WSAAsyncSelect(s, Handle(), WM_USER, 0);
    }
    CancelBlockingCall();
    winsock::shutdown(s, winsock::SD_BOTH);
    // Drop what is unsent and reset at once instead of lingering.
    const winsock::linger reset{1, 0};
    winsock::setsockopt(s, winsock::SOL_SOCKET, winsock::SO_LINGER,
                        reinterpret_cast<const char*>(&reset), sizeof reset);
    if (winsock::closesocket(s) != 0) {
        SocketError("Disconnect (closesocket)");
    }
    SocketHandle = -1;
}

void TSockets::CancelBlockingCall() {
    if (winsock::WSAIsBlocking()) {
        winsock::WSACancelBlockingCall();
    }
}

void TSockets::SetText(const std::string& S) {
    // Every byte goes, zero bytes too; a caller that needs a longer line than a short
    // string holds gets it whole.
    const char* at = S.data();
    std::size_t remaining = S.size();
    while (remaining > 0) {
        const bool blocking = NonBlockingValue == 0;
        if (blocking) {
            StartTimer();
        }
        // send takes its length as an int, so a longer text is cut into pieces of at most
        // 0x7FFFFFFF bytes.
        const int piece = static_cast<int>(std::min<std::size_t>(remaining, 0x7FFFFFFF));
        const int n = winsock::send(Socket(), at, piece, 0);
        if (blocking) {
            StopTimer();
        }
        if (n < 0) {
            SocketError("SetText (Send)");
            return;
        }
        if (n == 0) {
            // A send that takes nothing and reports nothing would be asked again for ever.
            return;
        }
        // send may take less than it was offered: of 600 bytes it may take 400, and the next round
        // offers the other 200. The cap keeps the unsigned remaining from wrapping below zero.
        const auto taken = std::min<std::size_t>(static_cast<std::size_t>(n), remaining);
        remaining -= taken;
        at += taken;
    }
}

// An empty result has several meanings: no socket, an orderly close by the server (recv gives 0)
// or an error already reported. A caller that must tell them apart needs the events or
// SocketHandle.
std::string TSockets::GetText() {
    if (SocketHandle == -1) {
        return "";
    }
    char buffer[rtl::kShortMax];
    const bool blocking = NonBlockingValue == 0;
    if (blocking) {
        StartTimer();
    }
    const int n = winsock::recv(Socket(), buffer, sizeof buffer, 0);
    if (blocking) {
        StopTimer();
    }
    if (n < 0) {
        SocketError("GetText (Recv)");
        return "";
    }
    return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer));
}

void TSockets::StartTimer() {
    // The timer counts milliseconds in more than 16 bits: every Timeout is honoured.
    if (Timeout > 0) {
        // The default of 30 gives 30000 ms; the largest Timeout, 32767, gives 32767000, well
        // within 32 bits.
        SetTimer(kTimerId, static_cast<unsigned>(Timeout) * 1000u);
    }
}

void TSockets::StopTimer() {
    if (Timeout > 0) {
        KillTimer(kTimerId);
    }
}

// The open session's guard. Notifications only note the time (NoteSessionSign); one timer,
// armed for the nearer of the two bounds, compares against it when it fires.

TSockets::Clock::time_point TSockets::Clock::now() noexcept {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
}

void TSockets::BeginSessionGuard() {
    guardedSocket_ = SocketHandle;
    guardHeld_ = false;
    sessionStart_ = lastSign_ = Clock::now();
    ArmSessionGuard(sessionStart_);
}

void TSockets::NoteSessionSign(std::uint16_t socket, std::uint16_t event) {
    // Messages carry the socket in 16 bits, so the guarded one is cut to 16 bits as well. The test
    // for -1 must come first: cut down, -1 becomes 65535 and could match a real number.
    if (guardedSocket_ == -1 || socket != static_cast<std::uint16_t>(guardedSocket_)) {
        return;
    }
    // After the close there is nothing left to wait for.
    if (event == winsock::FD_CLOSE) {
        EndSessionGuard();
    } else {
        // The timer is left as it is, however many notifications come; SessionGuardExpired finds
        // the later deadline and arms it again.
        lastSign_ = Clock::now();
    }
}

void TSockets::HoldSessionGuard(bool held) {
    guardHeld_ = held;
    if (!held && guardedSocket_ != -1) {
        lastSign_ = Clock::now();
        ArmSessionGuard(lastSign_);
    }
}

// The nearer bound wins. With Timeout 30, SessionLimit 100 and the last sign at second 80, silence
// would end at 110 but the session at 100, so the deadline is 100.
std::optional<TSockets::Clock::time_point> TSockets::SessionDeadline() const {
    using std::chrono::seconds;
    std::optional<Clock::time_point> deadline;
    if (Timeout > 0) {
        deadline = lastSign_ + seconds(Timeout);
    }
    if (SessionLimit > 0) {
        const Clock::time_point limit = sessionStart_ + seconds(SessionLimit);
        deadline = deadline ? std::min(*deadline, limit) : limit;
    }
    return deadline;
}

void TSockets::ArmSessionGuard(Clock::time_point now) {
    const std::optional<Clock::time_point> deadline = SessionDeadline();
    if (!deadline) {
        KillTimer(kSessionTimerId);
        return;
    }
    // Rounded up, so that the timer does not come back a moment too early.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
    // At least 1 ms, because a deadline already past gives zero or a negative count, which the
    // unsigned cast would turn into a huge wait.
    SetTimer(kSessionTimerId, static_cast<unsigned>(std::max<long long>(ms, 1)));
}

void TSockets::SessionGuardExpired() {
    KillTimer(kSessionTimerId);
    if (guardedSocket_ == -1) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (guardHeld_) {
        lastSign_ = now;
    }
    const std::optional<Clock::time_point> deadline = SessionDeadline();
    if (deadline && now >= *deadline) {
        TimeoutReport(ErrorText(kTimedOut));  // ends the guard
        return;
    }
    ArmSessionGuard(now);
}

void TSockets::EndSessionGuard() {
    if (guardedSocket_ != -1) {
        guardedSocket_ = -1;
        KillTimer(kSessionTimerId);
    }
}

void TSockets::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_USER:
            WMUser(message);
            return;
        case WM_TIMER:
            WMTimer(message.WParam);
            return;
        case WM_PAINT:
            // Nothing to draw when the program runs.
            return;
        default:
            TWinControl::WndProc(message);
    }
}

void TSockets::WMUser(const TMessage& message) {
    const auto socket = static_cast<std::uint16_t>(message.WParam);
    const std::uint16_t event = LoWord(message.LParam);
    // Noted before the handler runs, since a handler may disconnect, connect anew or show a box.
    // For FD_CLOSE this means that the guard has ended before OnSessionClosed is called.
    NoteSessionSign(socket, event);
    if (event == winsock::FD_READ) {
        if (OnDataAvailable) {
            OnDataAvailable(this, socket);
        }
    } else if (event == winsock::FD_CLOSE) {
        if (OnSessionClosed) {
            OnSessionClosed(this, socket);
        }
    } else if (event == winsock::FD_ACCEPT) {
        if (OnSessionAvailable) {
            OnSessionAvailable(this, socket);
        }
    } else if (event == winsock::FD_CONNECT) {
        if (OnSessionConnected) {
            OnSessionConnected(this, socket);
        }
    }
}

void TSockets::WMTimer(WPARAM id) {
    if (id == kSessionTimerId) {
        SessionGuardExpired();
        return;
    }
    // The timer would repeat, so it is killed before the report, whose box or handler may process
    // messages. If the blocking call has returned meanwhile, the expiry does nothing.
    KillTimer(kTimerId);
    if (winsock::WSAIsBlocking()) {
        winsock::WSACancelBlockingCall();
        TimeoutReport("Blocking call timed out");
    }
}

void TSockets::TimeoutReport(const std::string& text) {
    EndSessionGuard();
    if (OnErrorOccurred) {
        OnErrorOccurred(this, kTimedOut, text);
        return;
    }
    ShowBox(rtl::Short("Error " + std::to_string(kTimedOut) + "\r\n" + text),
            "WINSOCK CALL CANCELED");
}

void TSockets::SocketError(const std::string& Context) {
    // Read first, before another WinSock call can replace the task's last error. The codes, such
    // as 10060, fit in 16 bits.
    const auto code = static_cast<std::int16_t>(winsock::WSAGetLastError());
    const std::string text = ErrorText(code);
    const std::string message =
        rtl::Short("Error " + std::to_string(code) + " in function " + Context + "\r\n" + text);
    // The session has spoken: its guard must not add a time-out while this is shown.
    EndSessionGuard();
    // The handler receives code and text without the failing step; Context appears in the message
    // box alone.
    if (OnErrorOccurred) {
        OnErrorOccurred(this, code, text);
        return;
    }
    ShowBox(message, "WINSOCK ERROR");
    std::exit(0);
}

void TSockets::SimpleError(const std::string& Text) {
    EndSessionGuard();
    if (OnErrorOccurred) {
        OnErrorOccurred(this, kNoWinSockError, rtl::Short(Text));
        return;
    }
    ShowBox(rtl::Short(Text), "Simple WINSOCK error");
    std::exit(0);
}

std::string TSockets::ErrorText(std::int16_t Code) {
    return net::ErrorText(Code);
}

void TSockets::ShowBox(const std::string& text, const std::string& caption) {
    if (Application != nullptr) {
        Application->MessageBox(text, caption, MB_OKCANCEL);
    }
}
