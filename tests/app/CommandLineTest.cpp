// The command line: what --help, --version and a wrong argument print and return, first
// from the function itself, then from the built program started with no display at all.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

// Checks the command line on two levels: Ask calls AnswerCommandLine in this process with string
// streams, and RunProgram starts the built program and collects its output through pipes. Both
// give back an exit code, the output and the error output, so the same texts can be expected of
// each. An empty exit code means that no answer was due and the window should open; 0 is success,
// 1 a failed write and 2 a wrong argument.
struct Answer {
    std::optional<int> exitCode;
    std::string out;
    std::string err;
};

Answer Ask(std::vector<const char*> args) {
    // The program name goes in front, as in main. Unlike main's argv the array has no closing null
    // pointer, so AnswerCommandLine has to stop at the count.
    args.insert(args.begin(), "tarvolin");
    std::ostringstream out;
    std::ostringstream err;
    Answer answer;
    answer.exitCode = AnswerCommandLine(static_cast<int>(args.size()), args.data(), out, err);
    answer.out = out.str();
    answer.err = err.str();
    return answer;
}

const std::string kVersionLine = std::string("Tarvolin ") + TARVOLIN_EXPECTED_VERSION + "\n";

TEST(CommandLine, NoArgumentStartsTheWindow) {
    const Answer answer = Ask({});
    EXPECT_FALSE(answer.exitCode.has_value());
    EXPECT_EQ(answer.out, "");
    EXPECT_EQ(answer.err, "");
}

TEST(CommandLine, HelpPrintsTheUsageAndSucceeds) {
    const Answer answer = Ask({"--help"});
    EXPECT_EQ(answer.exitCode, 0);
    // rfind from position 0 can match only at the very start, so this checks what the output
    // begins with.
    EXPECT_EQ(answer.out.rfind("Usage: tarvolin [--help | --version]\n", 0), 0u) << answer.out;
    EXPECT_NE(answer.out.find("--version  print the version and exit"), std::string::npos);
    EXPECT_EQ(answer.err, "");
}

TEST(CommandLine, VersionPrintsTheProjectVersion) {
    const Answer answer = Ask({"--version"});
    EXPECT_EQ(answer.exitCode, 0);
    EXPECT_EQ(answer.out, kVersionLine);
    EXPECT_EQ(answer.err, "");
}

TEST(CommandLine, AnythingElseIsOneLineOfErrorThenTheUsage) {
    // The first wrong argument decides the message. A dash with something after it makes an
    // option, so "--" is one, while "-" and the empty string are plain arguments. After a valid
    // option a second argument is wrong, even if it is valid by itself.
    const struct {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--verison"}, "tarvolin: unknown option '--verison'\n"},
        {{"-h"}, "tarvolin: unknown option '-h'\n"},
        {{"--help=all"}, "tarvolin: unknown option '--help=all'\n"},
        {{"--"}, "tarvolin: unknown option '--'\n"},
        {{"list.url"}, "tarvolin: unexpected argument 'list.url'\n"},
        {{"-"}, "tarvolin: unexpected argument '-'\n"},
        {{""}, "tarvolin: unexpected argument ''\n"},
        {{"--help", "--version"}, "tarvolin: unexpected argument '--version' after --help\n"},
        {{"--version", "x"}, "tarvolin: unexpected argument 'x' after --version\n"},
        {{"list.url", "--help"}, "tarvolin: unexpected argument 'list.url'\n"},
    };
    for (const auto& c : cases) {
        const Answer answer = Ask(c.args);
        EXPECT_EQ(answer.exitCode, 2) << c.error;
        EXPECT_EQ(answer.out, "") << c.error;
        EXPECT_EQ(answer.err, std::string(c.error) + UsageText());
    }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenFails) {
    for (const char* option : {"--help", "--version"}) {
        // On Linux this device opens normally and refuses writes as if the disk were full.
        std::ofstream full("/dev/full");
        std::ostringstream err;
        const char* args[] = {"tarvolin", option};
        full.rdbuf()->pubsetbuf(nullptr, 0);  // unbuffered: the write itself meets the error
        EXPECT_EQ(AnswerCommandLine(2, args, full, err), 1) << option;
        EXPECT_EQ(err.str(), std::string("tarvolin: cannot write the answer to ") + option + "\n");
    }
}

// --- the built program, with no display to connect to -------------------------------------

struct ProgramRun {
    // Stays -1 if the program could not be started; a signal that ends it gives 128 plus the
    // signal's number.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built program with args in an environment without any display setting, so a
// program that made its toolkit objects first would abort instead of answering.
ProgramRun RunProgram(const std::vector<std::string>& args) {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    // envp and argv point into the strings of env and argStore, so both vectors must be filled
    // before the pointers are taken and left unchanged until the spawn.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStore = {TARVOLIN_PROGRAM};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    // Close-on-exec keeps the spare pipe ends out of the new program; the copies that dup2 makes
    // as descriptors 1 and 2 do not carry the flag.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, TARVOLIN_PROGRAM, &actions, nullptr, argv.data(), envp.data());
    // This process closes its write ends next, since a read meets end of file only when no writer
    // is left.
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    ProgramRun run;
    if (spawned != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return run;
    }
    // Read both pipes until both close, for at most 30 s; a program that opened its window
    // would never close them.
    std::array<pollfd, 2> fds = {pollfd{outPipe[0], POLLIN, 0}, pollfd{errPipe[0], POLLIN, 0}};
    std::string* sinks[] = {&run.out, &run.err};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int open = 2;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        // Waits at most a second, so that the deadline is checked even when nothing arrives.
        if (::poll(fds.data(), fds.size(), 1000) <= 0) {
            continue;
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            // poll ignores a negative descriptor and sets its revents to 0, so a finished pipe
            // drops out. A hang-up is reported unasked, and the read then takes what remains
            // before it returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // A pipe still open here means that the deadline passed; the kill keeps waitpid from blocking.
    // The status is then 128 + 9 = 137.
    if (open > 0) {
        ::kill(pid, SIGKILL);
    }
    for (auto& f : fds) {
        if (f.fd >= 0)
            ::close(f.fd);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

TEST(CommandLine, TheProgramAnswersWithoutADisplay) {
    const ProgramRun help = RunProgram({"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out, UsageText());
    EXPECT_EQ(help.err, "");

    const ProgramRun version = RunProgram({"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, kVersionLine);
    EXPECT_EQ(version.err, "");

    // Qt takes a platform option for itself, so this error shows that the arguments are judged
    // before Qt sees them.
    const ProgramRun wrong = RunProgram({"--platform", "offscreen"});
    EXPECT_EQ(wrong.status, 2) << wrong.err;
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err, std::string("tarvolin: unknown option '--platform'\n") + UsageText());
}

}  // namespace
