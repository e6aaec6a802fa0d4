/*
 * Runs an nginx process for as long as the object lives. The constructor writes a configuration
 * into a fresh folder, spawns the program and polls the port until a connection succeeds, the
 * child exits or ten seconds pass. The destructor stops the child and removes the folder; pid_ and
 * work_ tell it what there is to undo.
 */
#include "support/NginxServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

bool Accepts(const std::string& address) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(80);
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

NginxServer::NginxServer(std::string address, std::string root) {
    char pattern[] = "/tmp/tarvolin-nginx-XXXXXX";
    // mkdtemp writes the final name into the array, which is why it is a writable copy. On failure
    // work_ stays empty and pid_ stays -1, and the destructor has nothing to do.
    if (::mkdtemp(pattern) == nullptr) {
        return;
    }
    work_ = pattern;
    ::mkdir((work_ + "/tmp").c_str(), 0700);
    // One process, in the foreground, running as whoever runs the test: no user switch,
    // so the pages in the test's private folder stay readable.
    std::ofstream(work_ + "/nginx.conf") << "daemon off;\n"
                                            "master_process off;\n"
                                            "worker_processes 1;\n"
                                            "error_log "
                                         << work_
                                         << "/error.log;\n"
                                            "pid "
                                         << work_
                                         << "/nginx.pid;\n"
                                            "events { worker_connections 64; }\n"
                                            "http {\n"
                                            "  access_log off;\n"
                                            "  client_body_temp_path "
                                         << work_
                                         << "/tmp;\n"
                                            "  proxy_temp_path "
                                         << work_
                                         << "/tmp;\n"
                                            "  fastcgi_temp_path "
                                         << work_
                                         << "/tmp;\n"
                                            "  uwsgi_temp_path "
                                         << work_
                                         << "/tmp;\n"
                                            "  scgi_temp_path "
                                         << work_
                                         << "/tmp;\n"
                                            "  server { listen "
                                         << address << ":80; root " << root
                                         << "; }\n"
                                            "}\n";
    // The stream above was a temporary, so the configuration is flushed and closed by now, before
    // nginx reads it.
    const std::string conf = work_ + "/nginx.conf";
    const char* argv[] = {"nginx", "-q", "-c", conf.c_str(), "-p", work_.c_str(), nullptr};
    for (const char* binary : {"/usr/sbin/nginx", "/usr/bin/nginx"}) {
        if (::access(binary, X_OK) == 0 && ::posix_spawn(&pid_, binary, nullptr, nullptr,
                                                         const_cast<char**>(argv), environ) == 0) {
            break;
        }
        // After a failed posix_spawn the pid variable has no specified value, so it is put back to
        // "no child".
        pid_ = -1;
    }
    if (pid_ < 0) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // If the time runs out with the child still alive, Started() stays false but pid_ is kept, so
    // the destructor still ends it.
    while (std::chrono::steady_clock::now() < deadline) {
        if (Accepts(address)) {
            started_ = true;
            return;
        }
        int status = 0;
        // A match means that the child has exited and is reaped. Its number may now go to another
        // process, so it must be forgotten before the destructor could signal it.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

NginxServer::~NginxServer() {
    // The test for a positive number matters: kill() with -1 would signal every process that the
    // user may signal. Waiting for the exit keeps nginx from using the folder while it is deleted.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (!work_.empty()) {
        // The overload with an error code does not throw for file system errors, which a
        // destructor must not let out.
        std::error_code ignored;
        std::filesystem::remove_all(work_, ignored);
    }
}

std::string NginxServer::ErrorLog() const {
    std::ifstream in(work_ + "/error.log");
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
