#include "platform/winsock/HostLookup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/winsock/BlockingHook.h"
#include "platform/winsock/WinSockErrors.h"

namespace winsock {

namespace {

// What the helper thread and the waiting call share. The helper may outlive a cancelled
// call, so it holds its own reference and wakes the GUI thread only while the call still
// wants the answer.
struct Shared {
    std::mutex mutex;
    bool done = false;
    bool abandoned = false;
    posix::HostAnswer answer;
    QObject* waker = nullptr;
};

}  // namespace

int ResolveWhileWaiting(const std::string& name, const HostResolver& resolve, BlockingHook& hook,
                        posix::HostAnswer& answer) {
    if (hook.Active()) {
        return WSAEINPROGRESS;
    }
    if (!BlockingHook::CanDispatch()) {
        answer = resolve(name);
        return 0;
    }
    auto shared = std::make_shared<Shared>();
    auto waker = std::make_unique<QObject>();
    shared->waker = waker.get();
    std::thread([shared, resolve, name]() {
        posix::HostAnswer found = resolve(name);
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->answer = std::move(found);
        shared->done = true;
        if (!shared->abandoned) {
            // Any event will do: the wait looks at `done` after every message.
            QCoreApplication::postEvent(shared->waker, new QEvent(QEvent::User));
        }
    }).detach();
    const int rc = hook.Wait([&shared]() {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        return shared->done;
    });
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->abandoned = true;
        if (rc == 0) {
            answer = std::move(shared->answer);
        }
    }
    return rc;
}

}  // namespace winsock
