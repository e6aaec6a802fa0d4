#pragma once
// The disk's own thread. A write, a flush or a rename may take as long as the disk takes (a
// network file system, a failing stick, a pipe whose reader is slow); the thread that
// hands them over goes on handling its window's messages meanwhile. Jobs run one at a time,
// in the order they were handed over.
//
// How that thread waits is installed by the window's layer: a wait that handles messages
// until it is ended, and a way to run a function on that thread. Each finished job is told
// that way, and every wait whose condition then holds is ended; so is one whose condition
// comes true through the program (a Stop), which says so with RecheckDiskWaits. Without
// the hooks a wait sleeps until the disk's thread has finished a job.
#include <functional>

namespace rtl {

// A wait for the disk under way: its condition, and what ends it (set by the hook).
struct DiskWait {
    std::function<bool()> done;
    std::function<void()> end;
};

struct DiskWaitHooks {
    // Sets `wait.end`, then handles messages until it is called; may return earlier when
    // the program is ending.
    std::function<void(DiskWait& wait)> wait;
    // Runs the function on the waiting thread, soon; called on the disk's thread.
    std::function<void(std::function<void()>)> deliver;
};

// Puts `hooks` in place; empty ones put the plain sleep back.
void InstallDiskWait(DiskWaitHooks hooks);

// Hands a job to the disk's thread. After it has run, the waits are asked again.
void HandToDisk(std::function<void()> job);
// Runs `then` on the waiting thread, as the installed hooks deliver it; without them, at
// once on the calling thread. For the disk's thread, to tell what a job came to.
void DeliverFromDisk(std::function<void()> then);
// Waits until `done()` holds, as installed. `done` is asked on the waiting thread, when
// the wait starts, after each job and at RecheckDiskWaits.
void WaitForDisk(const std::function<bool()>& done);
// Ends every wait under way whose condition holds now; on the waiting thread.
void RecheckDiskWaits();
// True when every job handed over has run.
bool DiskIdle();

}  // namespace rtl
