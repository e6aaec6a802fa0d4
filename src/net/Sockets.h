#pragma once
// TSockets, the program's TCP client over WinSock 1.1. It connects to one host and port,
// sends a text, receives texts of at most 255 bytes, and turns WinSock's notifications
// into five events. It is a window because WinSock posts its notifications, and the
// time-out timer its expiry, to a window; it draws nothing.
//
// Asynchronous mode (NonBlocking, the default): SConnect returns at once and the
// conversation goes on in the events. Blocking mode: SConnect, SetText and GetText wait,
// each wait guarded by a timer of Timeout seconds.
//
// Every failure goes to OnErrorOccurred with a WinSock code and its text (666 for a host
// name that cannot be resolved, 10060 for a time-out). Without a handler a message box
// shows it and, but for the time-out, the program ends.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/WinControl.h"
// Only the records: this header must mix with POSIX socket headers in its users.
#include "platform/winsock/WinSockStructs.h"

using TDataAvailable = std::function<void(QObject* Sender, std::uint16_t Socket)>;
using TSessionClosed = std::function<void(QObject* Sender, std::uint16_t Socket)>;
using TSessionAvailable = std::function<void(QObject* Sender, std::uint16_t Socket)>;
using TSessionConnected = std::function<void(QObject* Sender, std::uint16_t Socket)>;
using TErrorOccurred = std::function<void(QObject* Sender, std::int16_t Error, std::string Msg)>;

class TSockets : public TWinControl {
    Q_OBJECT
  public:
    // Starts WinSock for the task.
    explicit TSockets(QWidget* owner);
    // Cleans WinSock up; an open socket is not closed here.
    ~TSockets() override;

    // Resolves Port and IPAddr, creates the socket, sets its mode and starts the
    // connection. Afterwards SocketHandle is -1 when it gave up before a socket existed.
    // A Port that is neither a service name nor a number raises rtl::EConvertError.
    void SConnect();
    // Closes the socket at once (a reset) and sets SocketHandle to -1.
    void Disconnect();
    // Ends the WinSock call that is waiting, if one is: SConnect's host-name look-up, or
    // a connect, send or receive in blocking mode. The call returns as interrupted and
    // reports nothing; a look-up's answer that comes later is dropped.
    void CancelBlockingCall();
    // The property Text: writing sends every byte, reading makes one receive of at most
    // 255 bytes ("" when nothing could be read).
    void SetText(const std::string& S);
    std::string GetText();

    bool GetNonBlocking() const { return NonBlockingValue == 1; }
    void SetNonBlocking(bool Value) { NonBlockingValue = Value ? 1 : 0; }

    // The reports: the task's last WinSock error with the step that failed; a failure with
    // no WinSock error behind it, under the code 666.
    void SocketError(const std::string& Context);
    void SimpleError(const std::string& Text);
    static std::string ErrorText(std::int16_t Code);

    // Published properties, with their defaults.
    std::string IPAddr;         // a dotted address or a host name (international ones too)
    std::string Port;           // a service name or a port number
    std::int16_t Timeout = 30;  // seconds; 0 or less: no limit
    // Seconds that one asynchronous session may last in all, from SConnect on, however
    // much the server sends; 0 or less: no bound. A server that streams without end
    // (a radio station) would otherwise hold its caller for ever.
    std::int32_t SessionLimit = 0;
    TDataAvailable OnDataAvailable;
    TSessionClosed OnSessionClosed;
    TSessionAvailable OnSessionAvailable;
    TSessionConnected OnSessionConnected;
    TErrorOccurred OnErrorOccurred;

    // The WinSock handle (16 bits wide) of the open socket; -1 whenever none is open.
    int SocketHandle = -1;

    // The reader holds back (its file waits for the disk): the server is not silent, it is
    // not being listened to, so the silence does not count until the reader goes on.
    void HoldSessionGuard(bool held);

  protected:
    void WndProc(TMessage& message) override;

  private:
    // The guard's clock: the kernel's tick, a few milliseconds coarse, since it is read for
    // every chunk of a reply and costs a fraction of the exact one there; the guard's
    // timers are coarser still.
    struct Clock {
        using duration = std::chrono::nanoseconds;
        using rep = duration::rep;
        using period = duration::period;
        using time_point = std::chrono::time_point<Clock>;
        static constexpr bool is_steady = true;
        static time_point now() noexcept;
    };
    // The blocking call's timer, and the open session's guard: apart, so that neither
    // kills or re-arms the other.
    static constexpr WPARAM kTimerId = 10;
    static constexpr WPARAM kSessionTimerId = 11;

    winsock::SOCKET Socket() const { return static_cast<winsock::SOCKET>(SocketHandle); }
    void StartTimer();
    void StopTimer();
    void WMUser(const TMessage& message);
    void WMTimer(WPARAM id);
    void TimeoutReport(const std::string& text);
    void ShowBox(const std::string& text, const std::string& caption);

    winsock::servent* ServEntry = nullptr;
    winsock::hostent* HostEntry = nullptr;
    winsock::protoent* ProtoEntry = nullptr;
    winsock::sockaddr_in SockAddr{};
    winsock::WSADATA StartupData{};
    std::uint32_t NonBlockingValue = 1;  // 32 bits: ioctlsocket takes its address

    // The guard of the open asynchronous session: a server that accepts and then neither
    // answers nor closes, or never stops sending, must not hold the caller for ever. It
    // reports the time-out once, after Timeout seconds without a sign of life or
    // SessionLimit seconds in all; the session's first report (an error, the time-out) or
    // its close ends it, so it never speaks while the box or the question of that report
    // is on the screen.
    void BeginSessionGuard();
    void NoteSessionSign(std::uint16_t socket, std::uint16_t event);
    // When the guard reports unless a sign of life comes first; none without a bound.
    std::optional<Clock::time_point> SessionDeadline() const;
    void ArmSessionGuard(Clock::time_point now);
    void SessionGuardExpired();
    void EndSessionGuard();
    int guardedSocket_ = -1;  // the socket it watches, or -1
    Clock::time_point sessionStart_{};
    Clock::time_point lastSign_{};
    bool guardHeld_ = false;
};
