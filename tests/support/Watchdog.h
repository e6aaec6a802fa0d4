#pragma once
// Ends the test process with a failure when one step of a test does not return: a query
// that never comes back would otherwise hang the whole run. The step is named before it
// starts, and the name is what the report says. The processes the test started (a server
// of its own) end with it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
  public:
    explicit Watchdog(std::chrono::seconds limit);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // A step starts; it must end (the next Enter, or Leave) within the limit.
    void Enter(std::string step);
    void Leave();

    // A step from here to the end of the scope. Steps do not nest.
    class Step {
      public:
        Step(Watchdog& watchdog, std::string step) : watchdog_(watchdog) {
            watchdog_.Enter(std::move(step));
        }
        ~Step() { watchdog_.Leave(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

      private:
        Watchdog& watchdog_;
    };

  private:
    void Watch();

    const std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string step_;
    std::uint64_t serial_ = 0;
    bool inStep_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
