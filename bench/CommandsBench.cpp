// The commands that take every line of a long result list, through the real window: Copy
// of a whole selection, Keep True, Keep Selected, Save and Open, each beside what the same
// bytes cost without the window (the text built and put on the clipboard, a file written
// and read with one system call). Then the memo as it was, which set its whole text again
// for every line, on a much shorter selection; and Copy of a selection of many stretches.
// Prints the goals for Copy with met or missed.
//
//   build/bench/bench/bench_commands [--lines=100000] [--old-lines=2000]
//                 [--scattered-lines=20000] [--rounds=3]
#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QStringList>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Fwebscan.h"
#include "platform/rtl/Bytes.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Picture.h"
#include "platform/ui/SpeedButton.h"
#include "results/ResultFile.h"
#include "support/Dialogs.h"
#include "support/Measure.h"
#include "support/Options.h"
#include "support/TempFolder.h"

namespace {

using namespace bench;

// Shared by Fail and main: once it is set, the round loops stop at their next test and the process
// ends with 1. The round under way still runs to its end, so one round can print several failures.
bool failed = false;

void Fail(const std::string& what) {
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    failed = true;
}

std::vector<std::string> ResultLines(int count) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        lines.push_back("http://www.example" + std::to_string(i % 97) + ".com/pages/" +
                        std::to_string(i) + ".html, the page number " + std::to_string(i));
    }
    return lines;
}

// A scan's result list: every other line ticked, every line selected.
void FillResults(TFhtmlscanner* w, const std::vector<std::string>& lines) {
    w->ListBox1->Clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Even indexes get the tick: of 5 lines, 0, 2 and 4 are ticked, which is the (5 + 1) / 2 =
        // 3 that main expects from Keep True.
        w->ListBox1->Add(lines[i], i % 2 == 0 ? w->Ptick->Picture() : w->pCross->Picture());
    }
    w->LookBusyFinished(w);
    w->ListBox1->ShowPending();
    // The selection is made last, because selectAll covers just the rows that are there when it is
    // called.
    w->ListBox1->selectAll();
}

// One row of the report. The name is a bare pointer, so it has to outlive the series, as the
// string literals in main do.
struct Series {
    const char* name;
    std::vector<double> seconds;
};

// Prints median, least and greatest time in ms. With a yardstick it adds median over median: 30 ms
// beside 20 ms gives ratio 1.5. A series without figures prints nothing, and an empty yardstick
// only drops the ratio.
void Print(const Series& s, const Series* yardstick = nullptr) {
    if (s.seconds.empty()) {
        return;
    }
    const double median = Median(s.seconds);
    double worst = 0;
    for (double v : s.seconds) {
        worst = std::max(worst, v);
    }
    std::printf("  %-46s %9.1f ms  (%.1f to %.1f)", s.name, median * 1e3, Min(s.seconds) * 1e3,
                worst * 1e3);
    if (yardstick != nullptr && !yardstick->seconds.empty()) {
        std::printf("  ratio %.1f", median / Median(yardstick->seconds));
    }
    std::printf("\n");
}

// True only if a single write took all the bytes and the close succeeded too. A short write counts
// as a failure and is not continued, since the yardstick is one system call.
bool WriteAll(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // The close stands on the left of && so that it runs, and gives the descriptor back, even
    // after a failed write.
    return ::close(fd) == 0 && ok;
}

// A file that does not open gives an empty string, and a read error ends the loop with the bytes
// read so far. Neither is reported here; the callers compare the result with the bytes or the size
// they expect.
std::string ReadAll(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return bytes;
    }
    char block[1 << 16];
    ssize_t n = 0;
    while ((n = ::read(fd, block, sizeof block)) > 0) {
        bytes.append(block, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = Option(argc, argv, "lines", 100000);
    const int oldCount = Option(argc, argv, "old-lines", 2000);
    const int rounds = Option(argc, argv, "rounds", 3);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Qt chooses its platform while the application object is built, so this has to come before
    // it. A value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TempFolder folder;
    BoxWatch boxes;

    auto* w = new TFhtmlscanner();
    w->show();
    // Handles the events of the first showing now, so that they are not charged to the first timed
    // command.
    app.processEvents();
    const std::vector<std::string> lines = ResultLines(count);
    // The one reference for several checks: Save must write exactly these bytes, Open reads them
    // from list.url, and decoded they are the text Copy must put on the clipboard.
    const std::string fileBytes = ResultFileBytes(lines);
    const QString clipboardText = rtl::Decode(fileBytes);
    const std::string savePath = folder.Path("results.url");
    const std::string listPath = folder.Write("list.url", fileBytes);

    std::printf("the result commands on a list of %d lines (%.1f MiB), %d rounds after a warm-up\n",
                count, static_cast<double>(fileBytes.size()) / (1 << 20), rounds);
    std::printf("machine: %s\n", MachineLine().c_str());
    Series copy{"Copy (Result > Copy), all lines selected", {}};
    Series copyPlain{"the same text built and put on the clipboard", {}};
    Series keepTrue{"Keep True", {}};
    Series keepSelected{"Keep Selected, all lines selected", {}};
    Series save{"Save, from the dialog's OK", {}};
    Series open{"Open, from the dialog's OK", {}};
    Series writePlain{"the same bytes written with one write()", {}};
    Series readPlain{"the same file read in 64 KiB blocks", {}};

    // Round 0 is the warm-up: three rounds make four passes and three figures in each series. The
    // checks hold in the warm-up too, and a failure there ends the measuring.
    for (int round = 0; round <= rounds && !failed; ++round) {
        const bool counted = round > 0;
        FillResults(w, lines);
        double t0 = WallSeconds();
        w->Copy1->trigger();
        double t = WallSeconds() - t0;
        // The check comes after the time is taken, so reading the clipboard back costs the
        // measured command nothing.
        if (QApplication::clipboard()->text() != clipboardText) {
            Fail("Copy put other text on the clipboard");
        }
        if (counted) {
            copy.seconds.push_back(t);
        }
        // The plain copy starts from an empty clipboard. The clearing falls between the two timed
        // spans and counts in neither.
        QApplication::clipboard()->clear();
        t0 = WallSeconds();
        {
            // The yardstick for Copy: the same lines joined with CR LF, decoded and set. The inner
            // block ends before the clock is read, so freeing the text counts as well.
            std::string text;
            text.reserve(fileBytes.size());
            for (const std::string& l : lines) {
                text += l;
                text += "\r\n";
            }
            QApplication::clipboard()->setText(rtl::Decode(text));
        }
        t = WallSeconds() - t0;
        if (counted) {
            copyPlain.seconds.push_back(t);
        }

        double accepted = 0;
        // The answer is arranged before the click that opens the dialog. Its callback notes the
        // moment of acceptance, so showing the dialog and entering the path stay out of the time.
        AnswerFileDialog(savePath, [&accepted]() { accepted = WallSeconds(); });
        w->SaveItemClick(w->SaveItem);
        t = WallSeconds() - accepted;
        if (ReadAll(savePath) != fileBytes) {
            Fail("Save wrote other bytes");
        }
        if (counted) {
            save.seconds.push_back(t);
        }
        t0 = WallSeconds();
        if (!WriteAll(folder.Path("plain.url"), fileBytes)) {
            Fail("the plain write failed");
        }
        t = WallSeconds() - t0;
        if (counted) {
            writePlain.seconds.push_back(t);
        }

        t0 = WallSeconds();
        w->SaveTrue1->trigger();
        t = WallSeconds() - t0;
        if (w->FileBox->Count() != (count + 1) / 2) {
            Fail("Keep True kept " + std::to_string(w->FileBox->Count()) + " lines");
        }
        if (counted) {
            keepTrue.seconds.push_back(t);
        }

        // Fills and selects the list anew, so Keep Selected starts from the full selection
        // whatever the commands before it left behind.
        FillResults(w, lines);
        t0 = WallSeconds();
        w->SaveSelected1->trigger();
        t = WallSeconds() - t0;
        if (w->FileBox->Count() != count) {
            Fail("Keep Selected kept " + std::to_string(w->FileBox->Count()) + " lines");
        }
        if (counted) {
            keepSelected.seconds.push_back(t);
        }

        AnswerFileDialog(listPath, [&accepted]() { accepted = WallSeconds(); });
        w->OpenItemClick(w->OpenBtn);
        t = WallSeconds() - accepted;
        if (w->FileBox->Lines() != lines) {
            Fail("Open loaded other lines");
        }
        if (counted) {
            open.seconds.push_back(t);
        }
        t0 = WallSeconds();
        // Only the size is compared here, as this check lies inside the timed span and comparing
        // the bytes would add to the reading's time.
        if (ReadAll(listPath).size() != fileBytes.size()) {
            Fail("the plain read failed");
        }
        t = WallSeconds() - t0;
        if (counted) {
            readPlain.seconds.push_back(t);
        }
    }
    Print(copy, &copyPlain);
    Print(copyPlain);
    Print(keepTrue);
    Print(keepSelected);
    Print(save, &writePlain);
    Print(writePlain);
    Print(open, &readPlain);
    Print(readPlain);

    // The memo as it was: its whole text set again for every line added.
    Series old{"the memo as it was, whole text per line", {}};
    const std::vector<std::string> oldLines = ResultLines(oldCount);
    for (int round = 0; round < rounds && !failed; ++round) {
        QPlainTextEdit memo;
        memo.hide();
        std::vector<std::string> held;
        const double t0 = WallSeconds();
        // The work grows with the square of the count: line n decodes and joins all n lines held
        // so far. For 2000 lines that is 2000 * 2001 / 2 = 2,001,000 decodings, which is why this
        // part has a much smaller count of its own.
        for (const std::string& l : oldLines) {
            held.push_back(l);
            QStringList shown;
            for (const std::string& h : held) {
                shown << rtl::Decode(h);
            }
            memo.setPlainText(shown.join('\n'));
        }
        old.seconds.push_back(WallSeconds() - t0);
    }
    std::printf("and the memo as Copy filled it before, on %d lines:\n", oldCount);
    Print(old);
    Series now{"the memo now, all lines at once", {}};
    // Each round gets a new memo, built before the clock starts and destroyed after it is read, so
    // only Assign is timed. There is no warm-up round here.
    for (int round = 0; round < rounds && !failed; ++round) {
        TMemo memo(nullptr);
        const double t0 = WallSeconds();
        memo.Assign(oldLines);
        now.seconds.push_back(WallSeconds() - t0);
    }
    Print(now);

    // A selection of many stretches: every other line, as Ctrl+click leaves it.
    const int scatteredCount = Option(argc, argv, "scattered-lines", 20000);
    if (scatteredCount > 0 && !failed) {
        const std::vector<std::string> some = ResultLines(scatteredCount);
        Series scattered{"Copy, every other line selected", {}};
        for (int round = 0; round < rounds && !failed; ++round) {
            FillResults(w, some);
            // FillResults left every line selected, and the Select flag further down only adds to
            // a selection. Without this call the whole list would stay one stretch.
            w->ListBox1->clearSelection();
            QItemSelection every;
            // Each chosen row is a range of its own: rows 0, 2 and 4 never touch. They are
            // gathered first and handed over in one call, so the selection model announces one
            // change instead of one for each row.
            for (int i = 0; i < scatteredCount; i += 2) {
                const QModelIndex at = w->ListBox1->model()->index(i, 0);
                every.select(at, at);
            }
            w->ListBox1->selectionModel()->select(every, QItemSelectionModel::Select);
            const double t0 = WallSeconds();
            w->Copy1->trigger();
            scattered.seconds.push_back(WallSeconds() - t0);
        }
        std::printf("and a selection of %d stretches in %d lines:\n", scatteredCount / 2,
                    scatteredCount);
        Print(scattered);
        if (!scattered.seconds.empty()) {
            // The goal is judged on the unrounded median: 0.9996 s prints as 1.000 and is still
            // met. A missed goal does not change the exit code; only Fail does.
            const double median = Median(scattered.seconds);
            std::printf(
                "goal: %-58s under 1 s: %.3f s  %s\n",
                ("Copy of every other of " + std::to_string(scatteredCount) + " lines").c_str(),
                median, median < 1.0 ? "met" : "missed");
        }
    }

    // Empty when the warm-up already failed, and then there is no median to judge.
    if (!copy.seconds.empty()) {
        const double median = Median(copy.seconds);
        std::printf("goal: %-58s under 1 s: %.3f s  %s\n",
                    ("Copy of " + std::to_string(count) + " lines").c_str(), median,
                    median < 1.0 ? "met" : "missed");
    }
    // Asked last, so that a box from any of the parts above makes the run fail, even if all its
    // figures were taken.
    for (const QString& box : boxes.Closed()) {
        Fail("a box showed: " + box.toStdString());
    }
    // The window has to go while the application object still exists, as Qt allows no widget to
    // outlive it.
    delete w;
    return failed ? 1 : 0;
}
