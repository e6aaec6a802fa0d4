/*
 * Drives the receiving side of a stream from a table and a switch: After() moves a state on by an
 * event, then Settle() picks the notification owed under the selected events and returns the state
 * that records it as posted. Neither stores anything, so the caller must keep the state returned,
 * or the same notification would fall due again.
 */
#include "platform/winsock/StreamState.h"

#include <iterator>

#include "platform/winsock/WinSockTypes.h"

namespace winsock {

namespace {

struct Transition {
    Stream from;
    StreamEvent event;
    Stream to;
};

using S = Stream;
using E = StreamEvent;

// With FD_READ selected, Idle and Filled give Data, which Settle() posts and turns into DataTold;
// TookSome leads back to Data and a second post, TookLast to Idle and a new read.
constexpr Transition kTransitions[] = {
    {S::Unconnected, E::Connected, S::Idle},

    {S::Idle, E::Filled, S::Data},
    {S::Idle, E::FilledEnd, S::Ended},
    {S::Idle, E::FilledError, S::Failed},

    {S::Data, E::TookSome, S::Data},
    {S::Data, E::TookLast, S::Idle},
    {S::DataTold, E::TookSome, S::Data},  // any recv lets FD_READ come again
    {S::DataTold, E::TookLast, S::Idle},
    {S::DataTold, E::Reselected, S::Data},

    {S::Failed, E::ToldError, S::FailedSeen},
    {S::FailedTold, E::ToldError, S::FailedSeen},
    {S::FailedTold, E::Reselected, S::Failed},
    {S::FailedClosed, E::Reselected, S::FailedSeen},

    {S::EndTold, E::Reselected, S::Ended},
};

}  // namespace

Stream After(Stream state, StreamEvent event) {
    for (const Transition& t : kTransitions) {
        if (t.from == state && t.event == event) {
            return t.to;
        }
    }
    // A repeated event thus does no harm: ToldError in FailedSeen stays there.
    return state;
}

StreamStep Settle(Stream state, long events) {
    const bool read = (events & FD_READ) != 0;
    const bool close = (events & FD_CLOSE) != 0;
    switch (state) {
        case S::Idle:
            return {state, true, 0};
        case S::Data:
            // Unselected news stays owed: the state remains Data, so a later selection with
            // FD_READ still posts it.
            return read ? StreamStep{S::DataTold, false, FD_READ} : StreamStep{state, false, 0};
        case S::Failed:
            // Without FD_READ no recv is asked to tell the error: the close tells it.
            if (read) {
                return {S::FailedTold, false, FD_READ};
            }
            return close ? StreamStep{S::FailedClosed, false, FD_CLOSE}
                         : StreamStep{state, false, 0};
        case S::FailedSeen:
            return close ? StreamStep{S::FailedClosed, false, FD_CLOSE}
                         : StreamStep{state, false, 0};
        case S::Ended:
            return close ? StreamStep{S::EndTold, false, FD_CLOSE} : StreamStep{state, false, 0};
        default:
            return {state, false, 0};
    }
}

const char* Name(Stream s) {
    static const char* const kNames[] = {"Unconnected", "Idle",       "Data",       "DataTold",
                                         "Failed",      "FailedTold", "FailedSeen", "FailedClosed",
                                         "Ended",       "EndTold"};
    const auto i = static_cast<std::size_t>(s);
    // The names must stay in the order of the enum, which indexes them.
    return i < std::size(kNames) ? kNames[i] : "?";
}

}  // namespace winsock
