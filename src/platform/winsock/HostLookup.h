#pragma once
// The host-name look-up of gethostbyname. It may wait on the network, so it runs on a
// thread of its own while the GUI thread goes on handling messages through the blocking
// hook; nothing above the layer sees that thread.
#include <functional>
#include <string>

#include "platform/winsock/PosixSocket.h"

namespace winsock {

class BlockingHook;

using HostResolver = std::function<posix::HostAnswer(const std::string& name)>;

// Resolves `name` with `resolve` (called on the helper thread, so it must not touch the
// GUI). Returns 0 with `answer` filled, or the wait's error: WSAEINTR when the call was
// cancelled, WSAEINPROGRESS when another call waits already.
int ResolveWhileWaiting(const std::string& name, const HostResolver& resolve, BlockingHook& hook,
                        posix::HostAnswer& answer);

}  // namespace winsock
