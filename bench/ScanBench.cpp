// The scan of a long URL list through the real window, beside a plain blocking loop and
// curl against the same loopback server in the same run; then the scan of big pages whose
// search text comes at the very end, beside the plain loop; then the processor time of a
// check that waits for a server that never answers. Prints each goal with met or missed.
// --accented=1 gives the big pages a search text with an accented letter, typed as UTF-8,
// whose Latin-1 form ends each page: every chunk is searched for both forms.
// --named=N scans N lines by host name as well (four names in a hosts file of the
// benchmark's own), beside the plain loop that looks every line's name up.
// --repeat=N scans one list of --repeat-lines lines N times and prints the resident memory
// and what malloc holds in use after each scan: neither may pile up.
//
//   scripts/netns build/bench/bench/bench_scan [--urls=2000] [--rounds=5] [--silent=3]
//                 [--big=200] [--big-kib=64] [--accented=1] [--named=2000]
//                 [--repeat=20] [--repeat-lines=100000]
//                 [--clients=window,plain,curl,silent] [--hidden=1] [--paints=1]
#include <malloc.h>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Fwebscan.h"
#include "check/UrlRec.h"
#include "net/Sockets.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Picture.h"
#include "platform/ui/SpeedButton.h"
#include "support/Curl.h"
#include "support/Dialogs.h"
#include "support/LoopbackServer.h"
#include "support/Measure.h"
#include "support/Options.h"
#include "support/Pattern.h"
#include "support/PlainClient.h"
#include "support/PrivateHosts.h"
#include "support/TempFolder.h"

namespace {

using namespace bench;

const std::vector<std::string> kAddresses{"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"};
const std::string kSilentAddress = "127.0.0.9";
// The same four servers by name, as a hosts file lists them.
const std::vector<std::string> kNames{"www.tarvolin-bench.test", "news.tarvolin-bench.test",
                                      "shop.tarvolin-bench.test", "mail.tarvolin-bench.test"};
// Not in the page: every check reads the reply to its end, as most checks of a list do.
const char* const kNeedle = "tarvolin-bench-needle";
// The same with an accented letter: as typed (UTF-8), and as a Latin-1 page holds it.
const char* const kAccentedNeedle = "tarvolin-bench-na\xc3\xafve-needle";
const char* const kAccentedLatin1 = "tarvolin-bench-na\xefve-needle";

// A page of `kib` KiB of text without the search text, then the search text as its last
// bytes: every chunk is searched, and the last one holds the find.
std::string BigPage(int kib, const std::string& needle) {
    const std::size_t size = static_cast<std::size_t>(kib) * 1024;
    std::string page(size, '\0');
    FillPattern(PatternKind::Text, 0, page.data(), size);
    page.replace(size - needle.size(), needle.size(), needle);
    return page;
}

// The search text must never occur in here: main fails the run if a line of this scan is not
// crossed. The length may change freely, as the plain loop checks against setup.page.size().
std::string Page() {
    return "<html><head><title>A page on the loopback server</title></head>\r\n"
           "<body><h1>Loopback</h1><p>This page holds a few lines of text and nothing that\r\n"
           "the scan looks for. It is sent whole, and the server closes.</p></body></html>\r\n";
}

// Address and path are kept apart because the plain client takes them separately, while the
// window's list and curl take the joined Url().
struct Target {
    std::string address;
    std::string path;
    std::string Url() const { return "http://" + address + path; }
};

// Counts the paint events of each widget, by class and name: where the painting goes.
class PaintCounter : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // Null when the watched object is not a widget; such an object is counted under its
            // class name alone, or with its own name.
            const QWidget* widget = qobject_cast<QWidget*>(watched);
            QString name = QString::fromLatin1(watched->metaObject()->className());
            // A widget's own name goes first; one without a name takes its parent's. A nameless
            // QWidget inside a parent named "list" is counted as "QWidget in list", which keeps
            // the inner parts of different controls apart.
            if (!watched->objectName().isEmpty()) {
                name += " " + watched->objectName();
            } else if (widget != nullptr && widget->parentWidget() != nullptr &&
                       !widget->parentWidget()->objectName().isEmpty()) {
                name += " in " + widget->parentWidget()->objectName();
            }
            ++counts[name];
        }
        // False lets the event go on to its receiver. True would swallow it, and nothing would be
        // painted any more.
        return false;
    }
    std::map<QString, long> counts;
};

// The figures are per URL, so runs with different list lengths can be compared. The cpu list stays
// empty for curl, whose work is done in another process that this one's clock does not cover.
struct Series {
    const char* name;
    std::vector<double> wall;  // seconds per URL, one per round
    std::vector<double> cpu;   // this process's processor seconds per URL
};

// Once Fail has set this, no further round starts and the big scan is skipped, but the report is
// still printed and the process ends with 1.
bool failed = false;

void Fail(const std::string& what) {
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    failed = true;
}

// Seconds become microseconds here: 0.00025 s prints as 250.0 us/URL. The ratio is time over time,
// so below 1 means faster than the yardstick. A series without figures prints nothing.
void PrintSeries(const Series& s, double yardstick) {
    if (s.wall.empty()) {
        return;
    }
    const double median = Median(s.wall);
    std::printf("  %-34s %8.1f us/URL  (best %6.1f)  ratio %.2f", s.name, median * 1e6,
                Min(s.wall) * 1e6, yardstick > 0 ? median / yardstick : 0.0);
    if (!s.cpu.empty()) {
        std::printf("  cpu %6.1f us/URL", Median(s.cpu) * 1e6);
    }
    std::printf("\n");
}

// The unrounded ratio decides: 1.104 against a limit of 1.10 prints as 1.10 and is missed. A
// missed goal does not fail the run.
void PrintGoal(const std::string& what, double ratio, double limit) {
    std::printf("goal: %-58s at most %.2f times the plain loop: %.2f  %s\n", what.c_str(), limit,
                ratio, ratio <= limit ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
    const int urls = Option(argc, argv, "urls", 2000);
    const int rounds = Option(argc, argv, "rounds", 5);
    const int silentSeconds = Option(argc, argv, "silent", 3);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    // The hosts file and the server process come before the application object starts
    // any thread.
    const int namedUrls = Option(argc, argv, "named", 0);
    std::vector<std::pair<std::string, std::string>> hostEntries;
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        hostEntries.emplace_back(kNames[i], kAddresses[i]);
    }
    std::optional<PrivateHosts> hosts;
    if (namedUrls > 0) {
        hosts.emplace(hostEntries);
        if (!hosts->Ready()) {
            Fail("the named list: " + hosts->Why());
            return 1;
        }
    }
    ServerSetup setup;
    setup.pageAddresses = kAddresses;
    setup.silentAddresses = {kSilentAddress};
    setup.page = Page();
    const int bigUrls = Option(argc, argv, "big", 200);
    const int bigKiB = Option(argc, argv, "big-kib", 64);
    const bool accented = Option(argc, argv, "accented", 0) != 0;
    if (bigUrls > 0) {
        setup.bigPage = BigPage(bigKiB, accented ? kAccentedLatin1 : kNeedle);
    }
    LoopbackServer server(setup);

    TApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TempFolder folder;

    std::vector<Target> targets;
    std::string list;
    std::string curlConfig;
    for (int i = 0; i < urls; ++i) {
        const Target t{kAddresses[static_cast<std::size_t>(i) % kAddresses.size()],
                       "/page/" + std::to_string(i)};
        targets.push_back(t);
        list += t.Url() + "\r\n";
        curlConfig += "url = \"" + t.Url() + "\"\noutput = \"/dev/null\"\n";
    }
    const std::string listPath = folder.Write("scan.url", list);
    const std::string configPath = folder.Write("curl.conf", curlConfig);
    const bool runWindow = Runs(argc, argv, "window");
    const bool runPlain = Runs(argc, argv, "plain");
    const bool runSilent = Runs(argc, argv, "silent");
    const std::string curl = Runs(argc, argv, "curl") ? FindCurl() : std::string();

    auto* w = new TFhtmlscanner();
    // --hidden: never shown, so nothing is painted; to tell the painting's share apart.
    const bool hidden = Option(argc, argv, "hidden", 0) != 0;
    if (!hidden) {
        w->show();
    }
    app.processEvents();
    BoxWatch boxes;
    AnswerFileDialog(listPath);
    w->OpenItemClick(w->OpenBtn);
    if (w->FileBox->Count() != urls) {
        Fail("the list loaded " + std::to_string(w->FileBox->Count()) + " lines");
    }
    w->SearchText->setText(QString::fromLatin1(kNeedle));

    PaintCounter paints;
    if (Option(argc, argv, "paints", 0) != 0) {
        app.installEventFilter(&paints);
    }
    Series window{"window (findbuttClick)", {}, {}};
    Series plain{"plain blocking loop, 255-byte reads", {}, {}};
    Series curlOne{"curl, one process for all URLs", {}, {}};
    const double perUrl = 1.0 / urls;

    // Round 0 warms every road up and is not counted.
    for (int round = 0; round <= rounds && !failed; ++round) {
        std::uint64_t served = server.Served();
        double t0 = WallSeconds();
        double c0 = ProcessCpuSeconds();
        if (runWindow) {
            TraceMark("window-begin");
            w->findbuttClick(w->findbutt);
            TraceMark("window-end");
        }
        double wall = WallSeconds() - t0;
        double cpu = ProcessCpuSeconds() - c0;
        if (runWindow && w->ListBox1->Count() != urls) {
            Fail("the scan listed " + std::to_string(w->ListBox1->Count()) + " lines");
        }
        for (int i = 0; i < w->ListBox1->Count(); ++i) {
            if (w->ListBox1->Object(i) != w->pCross->Picture()) {
                Fail("line " + std::to_string(i) + " is not crossed");
                break;
            }
        }
        if (runWindow && !server.WaitServed(served + static_cast<std::uint64_t>(urls))) {
            Fail("the server served " + std::to_string(server.Served() - served) +
                 " of the window's requests");
        }
        if (runWindow && round > 0) {
            window.wall.push_back(wall * perUrl);
            window.cpu.push_back(cpu * perUrl);
        }

        served = server.Served();
        t0 = WallSeconds();
        c0 = ProcessCpuSeconds();
        TraceMark("plain-begin");
        for (std::size_t i = 0; runPlain && i < targets.size(); ++i) {
            const Target& t = targets[i];
            const Fetched f = PlainFetch(t.address, t.path, nullptr);
            if (!f.ok || f.bytes != setup.page.size()) {
                Fail("plain fetch of " + t.Url() + ": " + f.error);
                break;
            }
        }
        TraceMark("plain-end");
        wall = WallSeconds() - t0;
        cpu = ProcessCpuSeconds() - c0;
        if (runPlain) {
            server.WaitServed(served + static_cast<std::uint64_t>(urls));
        }
        if (runPlain && round > 0) {
            plain.wall.push_back(wall * perUrl);
            plain.cpu.push_back(cpu * perUrl);
        }

        if (!curl.empty()) {
            served = server.Served();
            const CurlRun run =
                RunCurl(curl, {"-s", "-S", "--http0.9", "--max-time", "300", "-K", configPath});
            if (!run.ran || run.exitCode != 0) {
                Fail("curl ended with " + std::to_string(run.exitCode));
            }
            if (!server.WaitServed(served + static_cast<std::uint64_t>(urls))) {
                Fail("the server served " + std::to_string(server.Served() - served) +
                     " of curl's requests");
            }
            if (round > 0) {
                curlOne.wall.push_back(run.seconds * perUrl);
            }
        }
    }

    // A process per URL pays curl's start every time: a hundred are enough to show it.
    Series curlEach{"curl, one process per URL (100)", {}, {}};
    if (!curl.empty()) {
        std::vector<double> each;
        for (std::size_t i = 0; i < 100 && i < targets.size(); ++i) {
            const CurlRun run = RunCurl(curl, {"-s", "-S", "--http0.9", "--max-time", "10", "-o",
                                               "/dev/null", targets[i].Url()});
            if (!run.ran || run.exitCode != 0) {
                Fail("curl ended with " + std::to_string(run.exitCode));
                break;
            }
            each.push_back(run.seconds);
        }
        curlEach.wall.push_back(Median(each));
    }

    // A list scanned by the window and fetched by the plain loop, in turn, round by round:
    // every line must get `mark`, and every reply of the plain loop be `pageSize` bytes.
    auto inTurn = [&](const std::vector<Target>& list, const QString& needle, const TPicture* mark,
                      std::size_t pageSize, const std::string& what, Series& byWindow,
                      Series& byPlain) {
        std::vector<std::string> lines;
        for (const Target& t : list) {
            lines.push_back(t.Url());
        }
        // The list as Open would leave it; Open itself was measured with the first list.
        w->FileBox->Assign(lines);
        w->SearchText->setText(needle);
        const double perUrl = 1.0 / static_cast<double>(list.size());
        const auto count = static_cast<std::uint64_t>(list.size());
        for (int round = 0; round <= rounds && !failed; ++round) {
            std::uint64_t served = server.Served();
            double t0 = WallSeconds();
            double c0 = ProcessCpuSeconds();
            TraceMark((what + "-begin").c_str());
            w->findbuttClick(w->findbutt);
            TraceMark((what + "-end").c_str());
            double wall = WallSeconds() - t0;
            double cpu = ProcessCpuSeconds() - c0;
            if (w->ListBox1->Count() != static_cast<int>(list.size())) {
                Fail("the " + what + " scan listed " + std::to_string(w->ListBox1->Count()) +
                     " lines");
            }
            for (int i = 0; i < w->ListBox1->Count(); ++i) {
                if (w->ListBox1->Object(i) != mark) {
                    Fail(what + " line " + std::to_string(i) + " has the other mark");
                    break;
                }
            }
            if (!server.WaitServed(served + count)) {
                Fail("the server served " + std::to_string(server.Served() - served) + " of the " +
                     what + " scan's requests");
            }
            if (round > 0) {
                byWindow.wall.push_back(wall * perUrl);
                byWindow.cpu.push_back(cpu * perUrl);
            }
            served = server.Served();
            t0 = WallSeconds();
            c0 = ProcessCpuSeconds();
            for (const Target& t : list) {
                const Fetched f = PlainFetch(t.address, t.path, nullptr);
                if (!f.ok || f.bytes != pageSize) {
                    Fail("plain fetch of " + t.Url() + ": " + f.error);
                    break;
                }
            }
            wall = WallSeconds() - t0;
            cpu = ProcessCpuSeconds() - c0;
            server.WaitServed(served + count);
            if (round > 0) {
                byPlain.wall.push_back(wall * perUrl);
                byPlain.cpu.push_back(cpu * perUrl);
            }
        }
    };

    // Big pages: every chunk is searched, the find comes with the last one.
    Series bigWindow{"window (findbuttClick)", {}, {}};
    Series bigPlain{"plain blocking loop, 255-byte reads", {}, {}};
    if (bigUrls > 0 && runWindow && runPlain && !failed) {
        std::vector<Target> big;
        for (int i = 0; i < bigUrls; ++i) {
            big.push_back({kAddresses[static_cast<std::size_t>(i) % kAddresses.size()],
                           "/big/" + std::to_string(i)});
        }
        inTurn(big, accented ? QString::fromUtf8(kAccentedNeedle) : QString::fromLatin1(kNeedle),
               w->Ptick->Picture(), setup.bigPage.size(), "big", bigWindow, bigPlain);
    }

    // The list by host name: the window, and the plain loop that looks each line up.
    Series namedWindow{"window (findbuttClick)", {}, {}};
    Series namedPlain{"plain loop, gethostbyname every line", {}, {}};
    if (namedUrls > 0 && runWindow && runPlain && !failed) {
        std::vector<Target> named;
        for (int i = 0; i < namedUrls; ++i) {
            named.push_back({kNames[static_cast<std::size_t>(i) % kNames.size()],
                             "/page/" + std::to_string(i)});
        }
        inTurn(named, QString::fromLatin1(kNeedle), w->pCross->Picture(), setup.page.size(),
               "named", namedWindow, namedPlain);
    }

    // The same long list scanned again and again: what a scan leaves behind must not grow.
    const int repeats = Option(argc, argv, "repeat", 0);
    const int repeatLines = Option(argc, argv, "repeat-lines", 100000);
    std::vector<long> residentAfter;
    std::vector<long> heapAfter;  // what malloc has handed out and not had back
    if (repeats > 0 && runWindow && !failed) {
        std::vector<std::string> lines;
        for (int i = 0; i < repeatLines; ++i) {
            lines.push_back("http://" +
                            kAddresses[static_cast<std::size_t>(i) % kAddresses.size()] + "/page/" +
                            std::to_string(i));
        }
        w->FileBox->Assign(lines);
        w->SearchText->setText(QString::fromLatin1(kNeedle));
        for (int scan = 0; scan < repeats && !failed; ++scan) {
            w->findbuttClick(w->findbutt);
            app.processEvents();
            if (w->ListBox1->Count() != repeatLines) {
                Fail("the repeated scan listed " + std::to_string(w->ListBox1->Count()) + " lines");
            }
            residentAfter.push_back(StatusKiB("VmRSS"));
            // Blocks of the heap and blocks of their own mapping alike: malloc gives large
            // ones a mapping until one is freed, and takes them from the heap after that.
            const struct mallinfo2 heap = ::mallinfo2();
            heapAfter.push_back(static_cast<long>((heap.uordblks + heap.hblkhd) / 1024));
        }
    }

    // The waiting check: connected, request sent, and the server says nothing until the
    // socket component's time-out ends the session. No question box: errors are quiet.
    double silentWall = 0;
    double silentCpu = 0;
    bool found = false;
    if (runSilent) {
        w->Sockets1->Timeout = static_cast<std::int16_t>(silentSeconds);
        UrlRec->QuietErrors = true;
        const double s0 = WallSeconds();
        const double sc0 = ProcessCpuSeconds();
        found = CheckUrl("http://" + kSilentAddress + "/silent");
        silentWall = WallSeconds() - s0;
        silentCpu = ProcessCpuSeconds() - sc0;
        if (found) {
            Fail("the silent check reported a find");
        }
        if (silentWall < silentSeconds - 0.05) {
            Fail("the silent check ended after " + std::to_string(silentWall) + " s");
        }
    }

    TraceThreadNames();
    std::printf("bench_scan: %s; accessibility %s\n", MachineLine().c_str(),
                QAccessible::isActive() ? "on" : "off");
    std::printf("scan of %d URLs on %zu loopback addresses, %zu-byte page; median of %d rounds%s\n",
                urls, kAddresses.size(), setup.page.size(), rounds,
                hidden ? "; the window hidden" : "");
    const double yardstick = Median(plain.wall);
    PrintSeries(window, yardstick);
    PrintSeries(plain, yardstick);
    if (Runs(argc, argv, "curl") && curl.empty()) {
        std::printf("  curl: not installed, skipped\n");
    }
    PrintSeries(curlOne, yardstick);
    PrintSeries(curlEach, yardstick);
    if (!bigWindow.wall.empty()) {
        std::printf(
            "scan of %d URLs of %d KiB, the search text%s at the very end; median of %d "
            "rounds\n",
            bigUrls, bigKiB, accented ? " (accented, in its Latin-1 form)" : "", rounds);
        PrintSeries(bigWindow, Median(bigPlain.wall));
        PrintSeries(bigPlain, Median(bigPlain.wall));
    }
    if (!namedWindow.wall.empty()) {
        std::printf(
            "scan of %d URLs by host name (%zu names in a hosts file), %zu-byte page; "
            "median of %d rounds\n",
            namedUrls, kNames.size(), setup.page.size(), rounds);
        PrintSeries(namedWindow, Median(namedPlain.wall));
        PrintSeries(namedPlain, Median(namedPlain.wall));
    }
    if (!residentAfter.empty()) {
        std::printf("%zu scans of the same %d-line list, resident memory after each, KiB:",
                    residentAfter.size(), repeatLines);
        for (const long kib : residentAfter) {
            std::printf(" %ld", kib);
        }
        std::printf("\n  in use by malloc (its heap and its own mappings), KiB:");
        for (const long kib : heapAfter) {
            std::printf(" %ld", kib);
        }
        std::printf("\n");
    }
    if (!window.wall.empty() && !plain.wall.empty()) {
        const std::string where = QAccessible::isActive() ? ", the bus on" : "";
        PrintGoal("scan of " + std::to_string(urls) + " tiny pages by address, wall time" + where,
                  Median(window.wall) / yardstick, 1.05);
        PrintGoal(
            "scan of " + std::to_string(urls) + " tiny pages by address, processor time" + where,
            Median(window.cpu) / Median(plain.cpu), 1.15);
    }
    if (!namedWindow.wall.empty()) {
        const std::string where = QAccessible::isActive() ? ", the bus on" : "";
        PrintGoal("scan of " + std::to_string(namedUrls) + " pages by host name, wall time" + where,
                  Median(namedWindow.wall) / Median(namedPlain.wall), 1.1);
        PrintGoal(
            "scan of " + std::to_string(namedUrls) + " pages by host name, processor time" + where,
            Median(namedWindow.cpu) / Median(namedPlain.cpu), 1.1);
    }
    if (!bigWindow.wall.empty()) {
        const std::string where = QAccessible::isActive() ? ", the bus on" : "";
        PrintGoal("scan of " + std::to_string(bigUrls) + " pages of " + std::to_string(bigKiB) +
                      " KiB, wall time" + where,
                  Median(bigWindow.wall) / Median(bigPlain.wall), 0.65);
        std::printf("  (processor time %.2f times the plain loop's)\n",
                    Median(bigWindow.cpu) / Median(bigPlain.cpu));
    }
    if (residentAfter.size() >= 12) {
        // What malloc holds in use must not grow from one scan to the next. The resident
        // size steps up over the first scans: malloc gives a large block a mapping of its
        // own until one such block is freed, and from then on takes blocks of that size
        // from its heap, whose pages stay; after that it must stay where it is.
        const long used = heapAfter.back() - heapAfter.front();
        const long lastTen = residentAfter.back() - residentAfter[residentAfter.size() - 11];
        std::printf("goal: %-58s at most 1024 KiB: %+ld KiB  %s\n",
                    ("memory in use, after scan " + std::to_string(residentAfter.size()) +
                     " against after the first")
                        .c_str(),
                    used, used <= 1024 ? "met" : "missed");
        std::printf("goal: %-58s at most 1024 KiB: %+ld KiB  %s\n",
                    "resident memory over the last ten scans", lastTen,
                    lastTen <= 1024 ? "met" : "missed");
    }
    if (runSilent) {
        std::printf(
            "waiting check (silent server, Timeout %d s): wall %.3f s, cpu %.4f s = "
            "%.3f%% of one core; CheckUrl returned %s\n",
            silentSeconds, silentWall, silentCpu, 100.0 * silentCpu / silentWall,
            found ? "true" : "false");
    }
    if (!paints.counts.empty()) {
        std::printf("paint events per URL of the window's scans:\n");
        const double scanned = static_cast<double>(urls) * (rounds + 1);
        for (const auto& [name, count] : paints.counts) {
            std::printf("  %6.2f  %s\n", static_cast<double>(count) / scanned,
                        name.toStdString().c_str());
        }
    }
    for (const QString& box : boxes.Closed()) {
        Fail("an unexpected box was closed: " + box.toStdString());
    }
    delete w;
    app.processEvents();
    return failed ? 1 : 0;
}
