#pragma once
// Clocks, the process's memory figures, and the median of a few rounds.
#include <string>
#include <vector>

namespace bench {

double WallSeconds();        // steady clock
double ProcessCpuSeconds();  // CLOCK_PROCESS_CPUTIME_ID: every thread of this process
double ThreadCpuSeconds();   // CLOCK_THREAD_CPUTIME_ID: the calling thread

// A "VmXXX:" field of /proc/self/status in KiB, or -1.
long StatusKiB(const std::string& field);
// Lets VmHWM start again from the present resident size (Linux clear_refs); false when
// the kernel does not allow it.
bool ResetPeakMemory();

// A mark in a system-call trace: an access() of a path that names `what`, which a tracer
// (scripts/bench runs strace) finds between the calls of the stretch it brackets.
void TraceMark(const char* what);
// A mark for every thread of the process, "thread-<id>-<name>", so that a tracer can tell
// whose calls a trace line holds.
void TraceThreadNames();

double Median(std::vector<double> values);
double Min(const std::vector<double>& values);

// The machine, for the figures: processor count and model.
std::string MachineLine();

}  // namespace bench
