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
    bool abandoned = false;
    posix::HostAnswer answer;
    QObject* waker = nullptr;
};

// Takes the helper's news to the waiting call on the GUI thread.
class Waker : public QObject {
  public:
    Waker(BlockingHook& hook, const void* call) : hook_(hook), call_(call) {}

  protected:
    void customEvent(QEvent*) override { hook_.Ready(call_); }

  private:
    BlockingHook& hook_;
    const void* call_;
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
    auto waker = std::make_unique<Waker>(hook, shared.get());
    shared->waker = waker.get();
    std::thread([shared, resolve, name]() {
        posix::HostAnswer found = resolve(name);
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->answer = std::move(found);
        if (!shared->abandoned) {
            QCoreApplication::postEvent(shared->waker, new QEvent(QEvent::User));
        }
    }).detach();
    const int rc = hook.Wait(shared.get());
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
