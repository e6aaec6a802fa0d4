#pragma once
// A scan or a download waits in nested message loops, and the URL list stays open to Open
// and typing meanwhile, which can enable the commands that start work again. A second
// scan or download started inside those waits would clear the results or reopen the file
// under the first, so each command that starts work holds a WorkGuard for its handler's
// lifetime and starts nothing while work is under way.
class WorkGuard {
  public:
    WorkGuard() { ++depth_; }
    ~WorkGuard() { --depth_; }
    WorkGuard(const WorkGuard&) = delete;
    WorkGuard& operator=(const WorkGuard&) = delete;

    // True from the start of a scan or download until its handler has returned.
    static bool UnderWay() { return depth_ > 0; }

  private:
    static inline int depth_ = 0;
};
