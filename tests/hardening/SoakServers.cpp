// Scripted servers in a process of their own, for the long scan: what they hold and the
// descriptors they use are not counted against the program under test.
//
//   hardening_soak_servers 127.0.0.2=found 127.0.0.3=notfound 127.0.0.4=reset ...
//
// Behaviours: found (a page with "needle"), notfound (a page without it), reset (part of a
// page, then a reset), close (closes each connection as soon as it is accepted), silent
// (reads the request and never answers), late (a page without "needle" after 1.5 s), drip
// ("drip" and a line end, 20000 times, 64 bytes every 50 ms: about 80 s of page). It says
// "ready" on its standard output once every server listens, and ends when its standard
// input ends: so it cannot outlive the test that started it.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "support/server/ScriptedServer.h"

namespace {

testserver::Script Behaviour(const std::string& name) {
    using namespace std::chrono_literals;
    if (name == "found") {
        return testserver::Reply("<html>a needle in a page</html>");
    }
    if (name == "notfound") {
        return testserver::Reply("<html>only hay in this one</html>");
    }
    if (name == "reset") {
        testserver::Script s;
        s.chunks.push_back({0ms, "<html>the start of a page and then"});
        s.end = testserver::Script::End::Reset;
        return s;
    }
    if (name == "close") {
        return testserver::CloseOnAccept();
    }
    if (name == "silent") {
        return testserver::Silent();
    }
    if (name == "late") {
        testserver::Script s;
        s.chunks.push_back({1500ms, "<html>only hay, and late</html>"});
        return s;
    }
    if (name == "drip") {
        std::string page;
        for (int i = 0; i < 20000; ++i) {
            page += "drip\n";
        }
        return testserver::Pieces(page, 64, 50ms);
    }
    throw std::runtime_error("unknown behaviour " + name);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::unique_ptr<testserver::ScriptedServer>> servers;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            const std::size_t eq = arg.find('=');
            if (eq == std::string::npos) {
                std::cerr << "expected address=behaviour, got " << arg << "\n";
                return 2;
            }
            servers.push_back(std::make_unique<testserver::ScriptedServer>(
                arg.substr(0, eq), Behaviour(arg.substr(eq + 1))));
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    std::cout << "ready" << std::endl;
    char buffer[256];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
