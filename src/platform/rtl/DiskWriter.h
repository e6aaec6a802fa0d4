#pragma once
// The disk's own thread. A write, a flush or a rename may take as long as the disk takes (a
// network file system, a failing stick, a pipe whose reader is slow); the thread that
// hands them over goes on handling its window's messages meanwhile. Jobs run one at a time,
// in the order they were handed over.
//
// The disk is waited for as the network is: with a TWait, which whoever ends the work ends.
// A job that someone waits for tells its end by a function delivered to the waiting thread
// (DeliverFromDisk), which ends that wait; a Stop or the session's end ends a wait of theirs
// that the disk's wait goes with (TWait::EndWith). Nothing is asked again after each job.
//
// How that thread waits is installed by the window's layer: a wait that handles messages
// until it is ended, and a way to run a function on that thread. Without the hooks the
// waiting thread sleeps, and runs what the disk's thread delivers, until its wait is ended.
#include <functional>

#include "platform/ui/Wait.h"

namespace rtl {

struct DiskWaitHooks {
    // Handles messages until `wait` is ended; may return earlier when the program is
    // ending.
    std::function<void(TWait& wait)> wait;
    // Runs the function on the waiting thread, soon; called on the disk's thread.
    std::function<void(std::function<void()>)> deliver;
};

// Puts `hooks` in place; empty ones put the plain sleep back.
void InstallDiskWait(DiskWaitHooks hooks);

// Hands a job to the disk's thread.
void HandToDisk(std::function<void()> job);
// Runs `then` on the waiting thread, as the installed hooks deliver it; without them, in
// the next wait of the waiting thread. For the disk's thread, to tell what a job came to.
void DeliverFromDisk(std::function<void()> then);
// Waits, as installed, until `wait` is ended: by what the disk's thread delivers, or by
// the program (a Stop) through the wait it goes with.
void WaitForDisk(TWait& wait);
// Waits until every job handed over has run: the disk's thread ends the wait once it has
// nothing left to do.
void WaitUntilDiskIdle();
// True when every job handed over has run.
bool DiskIdle();

}  // namespace rtl
