// The receiving side's table: for a state and what happens to it, the state that follows,
// whether the kernel is read on its readiness, and what is posted to the selection.
#include <gtest/gtest.h>

#include "platform/winsock/StreamState.h"
#include "platform/winsock/WinSockTypes.h"

using namespace winsock;

namespace {

constexpr long kAll = FD_READ | FD_CONNECT | FD_CLOSE;
constexpr long kNone = 0;

const char* Event(StreamEvent e) {
    switch (e) {
        case StreamEvent::Connected:
            return "Connected";
        case StreamEvent::Filled:
            return "Filled";
        case StreamEvent::FilledEnd:
            return "FilledEnd";
        case StreamEvent::FilledError:
            return "FilledError";
        case StreamEvent::TookSome:
            return "TookSome";
        case StreamEvent::TookLast:
            return "TookLast";
        case StreamEvent::ToldError:
            return "ToldError";
        case StreamEvent::Reselected:
            return "Reselected";
    }
    return "?";
}

struct Row {
    Stream state;
    StreamEvent event;
    long selected;
    Stream next;
    bool reads;
    long posts;
};

using S = Stream;
using E = StreamEvent;

const Row kRows[] = {
    // Connecting, then reading the kernel until it brings something.
    {S::Unconnected, E::Connected, kAll, S::Idle, true, 0},
    {S::Unconnected, E::Filled, kAll, S::Unconnected, false, 0},
    {S::Unconnected, E::Reselected, kAll, S::Unconnected, false, 0},
    // Data read ahead: one FD_READ, again after each recv that leaves some.
    {S::Idle, E::Filled, kAll, S::DataTold, false, FD_READ},
    {S::Idle, E::Filled, FD_CLOSE, S::Data, false, 0},
    {S::DataTold, E::TookSome, kAll, S::DataTold, false, FD_READ},
    {S::DataTold, E::TookLast, kAll, S::Idle, true, 0},
    {S::DataTold, E::Filled, kAll, S::DataTold, false, 0},
    {S::DataTold, E::Reselected, kAll, S::DataTold, false, FD_READ},
    {S::DataTold, E::Reselected, kNone, S::Data, false, 0},
    {S::Data, E::Reselected, kAll, S::DataTold, false, FD_READ},
    // The peer's close: FD_CLOSE once, and again only for a new selection.
    {S::Idle, E::FilledEnd, kAll, S::EndTold, false, FD_CLOSE},
    {S::Idle, E::FilledEnd, FD_READ, S::Ended, false, 0},
    {S::Ended, E::Reselected, kAll, S::EndTold, false, FD_CLOSE},
    {S::EndTold, E::TookSome, kAll, S::EndTold, false, 0},
    {S::EndTold, E::Reselected, kAll, S::EndTold, false, FD_CLOSE},
    // An error: FD_READ so that a recv tells it, then FD_CLOSE; without FD_READ selected
    // the close tells it at once.
    {S::Idle, E::FilledError, kAll, S::FailedTold, false, FD_READ},
    {S::FailedTold, E::ToldError, kAll, S::FailedClosed, false, FD_CLOSE},
    {S::Failed, E::ToldError, FD_READ, S::FailedSeen, false, 0},
    {S::FailedSeen, E::Reselected, kAll, S::FailedClosed, false, FD_CLOSE},
    {S::Idle, E::FilledError, FD_CLOSE, S::FailedClosed, false, FD_CLOSE},
    {S::Idle, E::FilledError, kNone, S::Failed, false, 0},
    {S::FailedTold, E::Reselected, kAll, S::FailedTold, false, FD_READ},
    {S::FailedClosed, E::ToldError, kAll, S::FailedClosed, false, 0},
    {S::FailedClosed, E::Reselected, kAll, S::FailedClosed, false, FD_CLOSE},
};

}  // namespace

TEST(StreamState, EveryRowOfTheTable) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(std::string(Name(r.state)) + " + " + Event(r.event) + " under events " +
                     std::to_string(r.selected));
        const StreamStep step = Step(r.state, r.event, r.selected);
        EXPECT_STREQ(Name(step.next), Name(r.next));
        EXPECT_EQ(step.reads, r.reads);
        EXPECT_EQ(step.posts, r.posts);
    }
}

// A reply of two chunks read ahead in one block and then the peer's close, as a data
// handler that makes one recv per FD_READ meets it.
TEST(StreamState, AReplyGivesOneReadPerRecvThenOneClose) {
    Stream s = Stream::Unconnected;
    std::string posted;
    auto step = [&](StreamEvent e) {
        const StreamStep st = Step(s, e, kAll);
        s = st.next;
        posted += st.posts == FD_READ ? "R" : st.posts == FD_CLOSE ? "C" : ".";
    };
    step(E::Connected);
    step(E::Filled);
    step(E::TookSome);
    step(E::TookLast);
    step(E::FilledEnd);
    step(E::Reselected);  // a new selection after the end announces the close again
    EXPECT_EQ(posted, ".RR.CC");
    EXPECT_TRUE(HasEnded(s));
}
