/*
 * Reads the system clocks and Linux's /proc files for a benchmark's figures, leaves marks in a
 * system-call trace, and reduces several rounds to one number. The code keeps no state between
 * calls, so a duration is the difference between two readings of the same clock. For the peak
 * memory of a stretch, call ResetPeakMemory before it and read VmHWM with StatusKiB after it.
 */
#include "support/Measure.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

namespace {

double Seconds(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

double WallSeconds() {
    return Seconds(CLOCK_MONOTONIC);
}

double ProcessCpuSeconds() {
    return Seconds(CLOCK_PROCESS_CPUTIME_ID);
}

double ThreadCpuSeconds() {
    return Seconds(CLOCK_THREAD_CPUTIME_ID);
}

long StatusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The field is given without its colon, which is added so that a longer name cannot match.
    // From "VmHWM:    5120 kB", stol skips the blanks, stops at the unit and returns 5120.
    const std::string key = field + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::stol(line.substr(key.size()));
        }
    }
    return -1;
}

bool ResetPeakMemory() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    // The stream buffers the digit, so a refusal by the kernel shows only once it is flushed.
    refs.flush();
    return static_cast<bool>(refs);
}

void TraceMark(const char* what) {
    const std::string path = std::string("/tarvolin-bench-mark/") + what;
    (void)::access(path.c_str(), F_OK);
}

void TraceThreadNames() {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        // A slash would read as one more path level and a space as a break in the name, so "a/b c"
        // becomes "a_b_c".
        std::replace_if(
            name.begin(), name.end(), [](char c) { return c == ' ' || c == '/'; }, '_');
        TraceMark(("thread-" + task.path().filename().string() + "-" + name).c_str());
    }
}

// Takes a copy, so the sort leaves the caller's order alone. For 4, 1, 3, 2 the sorted middle pair
// is 2 and 3, giving 2.5.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double Min(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

std::string MachineLine() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    std::string model = "unknown processor";
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0) {
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos) {
                model = line.substr(colon + 2);
            }
            break;
        }
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the processors this process may run on, so pinning it lowers the figure; 0 means the
    // query failed.
    const int count = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
    return std::to_string(count) + " processors, " + model;
}

}  // namespace bench
