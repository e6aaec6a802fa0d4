// How a session ends: the first end wins and ends the check's wait; a later end, or a
// handler moving the session on, changes nothing; a stop ends the wait, and the stop's own
// wait, not the session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/UrlRec.h"

namespace {

struct Case {
    std::string name;
    std::vector<TSessionEnd> ends;  // in the order they come
    TSessionEnd how;                // what the session says at the end
};

TEST(SessionEnd, TheFirstEndWinsAndEndsTheWait) {
    const Case cases[] = {
        {"the server's close", {TSessionEnd::Ordinary}, TSessionEnd::Ordinary},
        {"an error", {TSessionEnd::Failed}, TSessionEnd::Failed},
        {"an error after the close",
         {TSessionEnd::Ordinary, TSessionEnd::Failed},
         TSessionEnd::Ordinary},
        {"a refused chunk, then the error of its close",
         {TSessionEnd::WriteRefused, TSessionEnd::Failed},
         TSessionEnd::WriteRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUrlrec rec;
        rec.StartSession();
        rec.MoveSessionTo(kSessionRequestSent);
        EXPECT_FALSE(rec.CheckWait.Ended());
        for (std::size_t i = 0; i < c.ends.size(); ++i) {
            EXPECT_EQ(rec.EndSession(c.ends[i]), i == 0);
        }
        EXPECT_TRUE(rec.SessionEnded());
        EXPECT_EQ(rec.SessionEnd(), c.how);
        EXPECT_TRUE(rec.CheckWait.Ended());
        EXPECT_FALSE(rec.StopWait.Ended()) << "only a stop ends the stop's wait";
        // Data or a connect that comes after the end does not bring the session back.
        rec.MoveSessionTo(kSessionReceiving);
        EXPECT_EQ(rec.SessionState(), kSessionFinished);
        // The next session starts afresh.
        rec.StartSession();
        EXPECT_EQ(rec.SessionState(), kSessionConnecting);
        EXPECT_EQ(rec.SessionEnd(), TSessionEnd::Ordinary);
        EXPECT_FALSE(rec.CheckWait.Ended());
    }
}

TEST(SessionEnd, AStopEndsTheWaitButNotTheSession) {
    TUrlrec rec;
    rec.StartSession();
    rec.MoveSessionTo(kSessionReceiving);
    rec.RequestStop();
    EXPECT_TRUE(rec.StopRequested());
    EXPECT_TRUE(rec.CheckWait.Ended());
    EXPECT_TRUE(rec.StopWait.Ended()) << "what goes on after the check ends with the stop";
    EXPECT_EQ(rec.SessionState(), kSessionReceiving);
    // The session's own end still comes after the stop, and says how it ended.
    EXPECT_TRUE(rec.EndSession(TSessionEnd::Failed));
    EXPECT_EQ(rec.SessionEnd(), TSessionEnd::Failed);
    // The next scan or check clears the stop, and its wait with it.
    rec.ClearStop();
    EXPECT_FALSE(rec.StopRequested());
    EXPECT_FALSE(rec.StopWait.Ended());
}

}  // namespace
