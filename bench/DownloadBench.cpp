// The download of one large page through the real window, beside a plain blocking loop
// with 255-byte reads and curl, against the same loopback server in the same run: the
// speed of each, the program's peak memory for a small and a large page, and the file's
// exact size and checksum.
//
//   scripts/netns build/bench/bench/bench_download [--mib=64] [--small-mib=8] [--rounds=3]
//                 [--clients=window,plain,curl] [--content=text|binary]
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/Fwebscan.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Picture.h"
#include "support/Curl.h"
#include "support/Dialogs.h"
#include "support/LoopbackServer.h"
#include "support/Measure.h"
#include "support/Options.h"
#include "support/Pattern.h"
#include "support/PlainClient.h"
#include "support/TempFolder.h"

namespace {

using namespace bench;

// Used for the server's setup, for the URLs and for the plain fetch, so all clients ask the same
// server.
const std::string kAddress = "127.0.0.1";

// Set by Fail and never cleared: the download rounds stop at their next test, the report is still
// printed, and the process ends with 1.
bool failed = false;

void Fail(const std::string& what) {
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    failed = true;
}

// The path itself carries the wanted size, so one server can serve both pages: 64 MiB is asked for
// as /bytes/67108864.
std::string PathFor(std::uint64_t bytes) {
    return "/bytes/" + std::to_string(bytes);
}

// The file must hold the page exactly: its size and its checksum.
void Verify(const char* who, const std::string& file, const Checksum& expected) {
    // Size and checksum both have to match. The message gives the two sizes, and when they are
    // equal it adds that the bytes differ, so a cut file can be told from a damaged one.
    const Checksum got = FileChecksum(file);
    if (got.Bytes() != expected.Bytes() || got.Value() != expected.Value()) {
        Fail(std::string(who) + ": the file holds " + std::to_string(got.Bytes()) + " bytes of " +
             std::to_string(expected.Bytes()) +
             (got.Bytes() == expected.Bytes() ? ", with other bytes" : ""));
    }
    // Removed whatever the outcome, so the next round's download under the same name cannot pass
    // on bytes left by this one.
    std::remove(file.c_str());
}

// The times start as the dialog is accepted, but the memory figures start before the click, so the
// dialog's own memory is part of the peak.
struct Download {
    double seconds = 0;
    double cpu = 0;
    long rssBefore = -1;  // KiB resident before Download File
    long peak = -1;       // KiB resident at most during it (dialog included); -1: unknown
};

// Downloads through the window: the page is the one result line, focused, and the file
// is typed into the open dialog. The clock starts as the dialog is accepted.
Download WindowDownload(TFhtmlscanner* w, std::uint64_t bytes, const std::string& file) {
    w->ListBox1->Clear();
    w->ListBox1->Add("http://" + kAddress + PathFor(bytes), w->Ptick->Picture());
    w->ListBox1->SetItemIndex(0);
    // Zero also serves as the mark that the dialog never took the answer; it is tested after the
    // click.
    double t0 = 0;
    double c0 = 0;
    // The callback writes to t0 and c0 by reference, so it has to run before this function
    // returns.
    AnswerFileDialog(file, [&]() {
        t0 = WallSeconds();
        c0 = ProcessCpuSeconds();
    });
    Download d;
    // VmHWM is the highest resident size since the last reset. If the reset is refused, it would
    // still hold the peak of earlier work, so the result keeps -1 for unknown. The reset comes
    // right before the resident size is read, so both belong to this download.
    const bool peakReset = ResetPeakMemory();
    d.rssBefore = StatusKiB("VmRSS");
    w->Downloadfile1Click(w->Downloadfile1);
    d.seconds = WallSeconds() - t0;
    d.cpu = ProcessCpuSeconds() - c0;
    if (peakReset) {
        d.peak = StatusKiB("VmHWM");
    }
    if (t0 == 0) {
        Fail("the download's file dialog was not answered");
    }
    return d;
}

// Megabytes of 10^6 bytes: 64 MiB are 67,108,864 bytes, and in 0.5 s that makes 134.2 MB/s. A time
// of zero gives 0 instead of a division by zero.
double MBps(std::uint64_t bytes, double seconds) {
    return seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0;
}

// The ratio is speed over speed, so above 1 means faster than the yardstick. The median and the
// least time are turned into speeds here, the least time giving the best speed. Without a
// yardstick the ratio prints as 0.00.
void PrintSpeeds(const char* name, const std::vector<double>& seconds, std::uint64_t bytes,
                 double yardstick, const std::string& more) {
    if (seconds.empty()) {
        return;
    }
    const double median = MBps(bytes, Median(seconds));
    std::printf("  %-36s %7.1f MB/s  (best %7.1f)  ratio %.2f%s\n", name, median,
                MBps(bytes, Min(seconds)), yardstick > 0 ? median / yardstick : 0.0, more.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::uint64_t large = static_cast<std::uint64_t>(Option(argc, argv, "mib", 64)) << 20;
    const std::uint64_t small = static_cast<std::uint64_t>(Option(argc, argv, "small-mib", 8))
                                << 20;
    const int rounds = Option(argc, argv, "rounds", 3);
    const std::string content = TextOption(argc, argv, "content", "text");
    const PatternKind kind = content == "binary" ? PatternKind::Binary : PatternKind::Text;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    // The server process is forked before the application object starts any thread; the
    // page lives there, so it counts in none of this process's figures.
    ServerSetup setup;
    setup.pageAddresses = {kAddress};
    setup.maxPatternBytes = static_cast<std::size_t>(std::max(large, small));
    setup.patternKind = kind;
    LoopbackServer server(setup);

    TApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TempFolder folder;
    const Checksum expectLarge = PatternChecksum(kind, large);
    const Checksum expectSmall = PatternChecksum(kind, small);
    const std::string url = "http://" + kAddress + PathFor(large);
    const bool runWindow = Runs(argc, argv, "window");
    const bool runPlain = Runs(argc, argv, "plain");
    const std::string curl = Runs(argc, argv, "curl") ? FindCurl() : std::string();

    auto* w = new TFhtmlscanner();
    w->show();
    app.processEvents();
    BoxWatch boxes;
    const long hwmReady = StatusKiB("VmHWM");

    long hwmSmall = -1;
    Download smallDownload;
    if (runWindow) {
        const std::string file = folder.Path("small.htm");
        smallDownload = WindowDownload(w, small, file);
        Verify("window, small page", file, expectSmall);
        hwmSmall = StatusKiB("VmHWM");
    }

    std::vector<double> window;
    std::vector<double> windowCpu;
    Download lastLarge;
    std::vector<double> plain;
    std::vector<double> curlTimes;
    long curlRss = 0;
    for (int round = 0; round < rounds && !failed; ++round) {
        if (runWindow) {
            const std::string file = folder.Path("window.htm");
            const Download d = WindowDownload(w, large, file);
            lastLarge = d;
            window.push_back(d.seconds);
            windowCpu.push_back(d.cpu);
            Verify("window", file, expectLarge);
        }
        if (runPlain) {
            const std::string file = folder.Path("plain.htm");
            const double t0 = WallSeconds();
            std::FILE* out = std::fopen(file.c_str(), "wb");
            const Fetched f =
                out != nullptr ? PlainFetch(kAddress, PathFor(large), out) : Fetched{};
            if (out != nullptr && std::fclose(out) != 0) {
                Fail("plain loop: the file did not close");
            }
            plain.push_back(WallSeconds() - t0);
            if (!f.ok) {
                Fail("plain loop: " + f.error);
            }
            Verify("plain loop", file, expectLarge);
        }
        if (!curl.empty()) {
            const std::string file = folder.Path("curl.htm");
            const CurlRun run =
                RunCurl(curl, {"-s", "-S", "--http0.9", "--max-time", "120", "-o", file, url});
            if (!run.ran || run.exitCode != 0) {
                Fail("curl ended with " + std::to_string(run.exitCode));
            }
            curlTimes.push_back(run.seconds);
            curlRss = std::max(curlRss, run.maxRssKiB);
            Verify("curl", file, expectLarge);
        }
    }
    const long hwmLarge = std::max(StatusKiB("VmHWM"), lastLarge.peak);

    std::printf("bench_download: %s\n", MachineLine().c_str());
    std::printf(
        "download of a %llu MiB %s from the loopback server into a file under /tmp; "
        "median of %d rounds (MB = 10^6 bytes)\n",
        static_cast<unsigned long long>(large >> 20),
        kind == PatternKind::Text ? "page of ASCII text" : "file of binary bytes", rounds);
    const double yardstick = plain.empty() ? 0 : MBps(large, Median(plain));
    char more[160];
    std::snprintf(more, sizeof more, "  cpu %.0f ms",
                  windowCpu.empty() ? 0.0 : Median(windowCpu) * 1e3);
    PrintSpeeds("window (Downloadfile1Click)", window, large, yardstick, more);
    PrintSpeeds("plain blocking loop, 255-byte reads", plain, large, yardstick, "");
    if (Runs(argc, argv, "curl") && curl.empty()) {
        std::printf("  curl: not installed, skipped\n");
    }
    std::snprintf(more, sizeof more, "  curl's peak memory %ld KiB", curlRss);
    PrintSpeeds("curl", curlTimes, large, yardstick, more);
    if (runWindow) {
        std::printf("  window, %llu MiB page: %.1f MB/s (one run, the first download)\n",
                    static_cast<unsigned long long>(small >> 20),
                    MBps(small, smallDownload.seconds));
        std::printf(
            "peak memory of the program (VmHWM): %ld KiB with the window up, %ld KiB after "
            "the %llu MiB page, %ld KiB after the %llu MiB pages: %+ld KiB\n",
            hwmReady, hwmSmall, static_cast<unsigned long long>(small >> 20), hwmLarge,
            static_cast<unsigned long long>(large >> 20), hwmLarge - hwmSmall);
        if (smallDownload.peak >= 0 && lastLarge.peak >= 0) {
            std::printf(
                "peak during one Download File above the resident size before it (the "
                "dialog included): %+ld KiB for %llu MiB, %+ld KiB for %llu MiB\n",
                smallDownload.peak - smallDownload.rssBefore,
                static_cast<unsigned long long>(small >> 20), lastLarge.peak - lastLarge.rssBefore,
                static_cast<unsigned long long>(large >> 20));
        }
    }
    if (!window.empty() && yardstick > 0) {
        const double ratio = MBps(large, Median(window)) / yardstick;
        std::printf(
            "goal: download of %llu MiB, at least 2.00 times the per-chunk write loop: %.2f  "
            "%s\n",
            static_cast<unsigned long long>(large >> 20), ratio, ratio >= 2.0 ? "met" : "missed");
        // Flat: the larger page leaves the peak where the smaller one put it (a page's worth
        // of growth would be 65536 KiB).
        const long growth = hwmLarge - hwmSmall;
        std::printf(
            "goal: flat memory, the %llu MiB page's peak within 1024 KiB of the %llu "
            "MiB page's: %+ld KiB  %s\n",
            static_cast<unsigned long long>(large >> 20),
            static_cast<unsigned long long>(small >> 20), growth,
            growth <= 1024 ? "met" : "missed");
    }
    std::printf("every file checked: exact size and checksum\n");
    for (const QString& box : boxes.Closed()) {
        Fail("an unexpected box was closed: " + box.toStdString());
    }
    if (server.BytesSent() == 0) {
        Fail("the server sent nothing");
    }
    delete w;
    app.processEvents();
    return failed ? 1 : 0;
}
