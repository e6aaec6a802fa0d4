#pragma once
// A real web server for tests: nginx from Debian's packages, started on one loopback
// address at port 80 with a folder of pages, in the test's own network namespace.
#include <sys/types.h>
#include <string>

class NginxServer {
  public:
    // Serves `root` on address:80. Started() tells whether nginx came up (it may be
    // missing on a machine without the test packages).
    NginxServer(std::string address, std::string root);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    bool Started() const { return started_; }
    std::string ErrorLog() const;

  private:
    std::string work_;
    pid_t pid_ = -1;
    bool started_ = false;
};
