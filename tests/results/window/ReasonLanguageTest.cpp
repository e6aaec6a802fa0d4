// Tarvolin speaks English, and so do the system's reasons in its messages, whatever the
// user's language: a user with LANG=de_DE.UTF-8 reads "... was not saved: No such file or
// directory", not the German words of the system inside an English sentence. The test
// makes the German locale in a folder of its own (localedef, LOCPATH) and runs the window
// in a child of itself with LANG and LC_ALL set to it; where the locale or the system's
// German messages cannot be had, it is skipped and says why.
#include <gtest/gtest.h>
#include <locale.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Picture.h"
#include "platform/ui/SpeedButton.h"
#include "support/Watchdog.h"
#include "support/WindowDriver.h"

extern char** environ;

namespace {

constexpr const char* kChildVariable = "TARVOLIN_REASON_CHILD";
constexpr const char* kGerman = "de_DE.UTF-8";

// Runs `args` with `env` and returns its exit status (128 + the signal when killed).
int RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<std::string> a = args;
    std::vector<std::string> e = env;
    std::vector<char*> argv;
    for (std::string& s : a) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& s : e) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// This process's environment, less the variables that name a locale or the test run.
std::vector<std::string> EnvironmentWithoutLocale() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "LANG" || name == "LANGUAGE" || name == "LOCPATH" ||
            name == "TARVOLIN_TEST_RUN" || name.rfind("LC_", 0) == 0) {
            continue;
        }
        env.push_back(entry);
    }
    return env;
}

bool Executable(const char* path) {
    return ::access(path, X_OK) == 0;
}

TEST(ReasonLanguageTest, TheReasonsAreEnglishWhenTheUsersLocaleIsGerman) {
    const char* localedef = "/usr/bin/localedef";
    if (!Executable(localedef)) {
        GTEST_SKIP() << "localedef is not installed (the locales package), so no German "
                        "locale can be made";
    }
    if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE")) {
        GTEST_SKIP() << "the source of the German locale is not installed (the locales "
                        "package: /usr/share/i18n/locales/de_DE)";
    }
    TempDir folder;
    Watchdog watchdog(std::chrono::seconds(300));
    watchdog.Enter("localedef of de_DE.UTF-8");
    const int made =
        RunProgram({localedef, "-i", "de_DE", "-c", "-f", "UTF-8", folder.Path(kGerman)},
                   EnvironmentWithoutLocale());
    watchdog.Leave();
    if (!std::filesystem::exists(folder.Path(kGerman) + "/LC_MESSAGES")) {
        GTEST_SKIP() << "the German locale could not be made here (localedef ended with " << made
                     << ")";
    }
    std::vector<std::string> env = EnvironmentWithoutLocale();
    env.push_back(std::string("LANG=") + kGerman);
    env.push_back(std::string("LC_ALL=") + kGerman);
    env.push_back("LOCPATH=" + folder.Root());
    // The child says here why it could not run, when it could not.
    const std::string skipped = folder.Path("skipped");
    env.push_back(std::string(kChildVariable) + "=" + skipped);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    watchdog.Enter("the window under the German locale");
    const int status = RunProgram({self, "--gtest_filter=ReasonLanguageChild.*"}, env);
    watchdog.Leave();
    EXPECT_EQ(status, 0) << "the child failed (its output is above)";
    if (const std::string why = ReadFileBytes(skipped); status == 0 && !why.empty()) {
        GTEST_SKIP() << why;
    }
}

// The child: the window, its Save and its download, and the exception report, under the
// German locale. It runs only when the parent starts it.
TEST(ReasonLanguageChild, SaveDownloadAndTheReportGiveTheReasonInEnglish) {
    const char* skipped = std::getenv(kChildVariable);
    if (skipped == nullptr) {
        GTEST_SKIP() << "run by ReasonLanguageTest in a process of its own";
    }
    // The locale is in effect, and the system speaks German in it: a reason taken from it as
    // it stands would show. Otherwise the parent is told why the test cannot run.
    const char* messages = ::setlocale(LC_MESSAGES, nullptr);
    const std::string german = ::strerror(ENOENT);
    std::string why;
    if (messages == nullptr || std::string(messages) != kGerman) {
        why = "the German locale made here is not taken (the messages' locale is " +
              std::string(messages != nullptr ? messages : "none") + ")";
    } else if (german == "No such file or directory") {
        why =
            "the system's German messages are not installed (libc-l10n), so its reasons "
            "are English in any locale";
    }
    if (!why.empty()) {
        std::ofstream(skipped) << why;
        GTEST_SKIP() << why;
    }
    ASSERT_EQ(std::generic_category().message(ENOENT), german);

    WindowDriver d;
    TempDir dir;
    // A result line, as a scan leaves it, and kept: Save is enabled.
    d->ListBox1->Add("127.0.0.2/", d->Ptick->Picture());
    d->LookBusy(d.window());
    d->LookBusyFinished(d.window());
    d->SpeedTrue->click();
    {
        SCOPED_TRACE("Save");
        const std::string path = dir.Path("no/such/folder/r.url");
        ModalAnswerer answerer;
        answerer.Act(ChooseFile(path).act).Press(QMessageBox::Ok);
        QTest::mouseClick(d->SaveBtn, Qt::LeftButton);
        ASSERT_EQ(answerer.Seen().size(), 2u);
        EXPECT_EQ(answerer.Seen()[1].text.toStdString(),
                  path + " was not saved: No such file or directory");
    }
    {
        SCOPED_TRACE("Download File");
        d->ListBox1->SetItemIndex(0);
        const std::string path = dir.Path("no/such/folder/page.htm");
        ModalAnswerer answerer;
        answerer.Act(ChooseFile(path).act).Press(QMessageBox::Ok);
        d->Downloadfile1Click(d->DownloadFile2);
        ASSERT_EQ(answerer.Seen().size(), 2u);
        EXPECT_EQ(answerer.Seen()[1].text.toStdString(),
                  "Problem downloading " + path + ": No such file or directory");
    }
    {
        SCOPED_TRACE("the exception report");
        ModalAnswerer answerer;
        answerer.Press(QMessageBox::Ok);
        Application->ShowException(
            std::system_error(EAGAIN, std::generic_category(), "The disk's thread"));
        ASSERT_EQ(answerer.Seen().size(), 1u);
        EXPECT_EQ(answerer.Seen()[0].text.toStdString(),
                  "The disk's thread: Resource temporarily unavailable");
    }
}

}  // namespace
