#pragma once
// The receiving side of one connected socket as one state, and what each state owes the
// socket's selection: whether the kernel is read when it says the socket is readable, and
// which notification goes out (FD_READ, FD_CLOSE, or none).
//
// WinSock's promises that shape the table: FD_READ goes out once per recv while data (or
// an error that a recv will tell) waits; FD_CLOSE goes out only after every byte has been
// read, and after the recv that told of an error; a new WSAAsyncSelect announces again
// what is still owed. The read-ahead is filled only when it is empty, so a state that has
// ended always has an empty read-ahead.
#include <cstdint>

namespace winsock {

enum class Stream : std::uint8_t {
    Unconnected,   // no connection (yet): nothing to read
    Idle,          // connected, nothing read ahead, the peer may send more
    Data,          // bytes read ahead; FD_READ owed
    DataTold,      // bytes read ahead; FD_READ posted, no recv since
    Failed,        // the kernel gave an error that no recv has told yet; FD_READ owed
    FailedTold,    // FD_READ posted for that error, no recv since
    FailedSeen,    // a recv told the error; FD_CLOSE owed
    FailedClosed,  // FD_CLOSE posted with the error: nothing more to say
    Ended,         // the peer closed and every byte was read; FD_CLOSE owed
    EndTold,       // FD_CLOSE posted: nothing more to say
};

enum class StreamEvent : std::uint8_t {
    Connected,    // the connection is made
    Filled,       // a read of the kernel brought bytes
    FilledEnd,    // a read of the kernel found the peer's close
    FilledError,  // a read of the kernel failed (or found the close of a reset connection)
    TookSome,     // a recv took bytes and left some
    TookLast,     // a recv took the last bytes read ahead
    ToldError,    // a recv returned the error
    Reselected,   // WSAAsyncSelect ran again
};

struct StreamStep {
    Stream next;
    bool reads;  // read the kernel now and whenever it says the socket is readable
    long posts;  // FD_READ, FD_CLOSE or 0
};

// The state after `event`; an event that a state does not expect leaves it as it is.
Stream After(Stream state, StreamEvent event);

// What `state` owes under the selected `events` (FD_ bits): the notification to post now
// and the state once it is posted.
StreamStep Settle(Stream state, long events);

// After() then Settle(): one row of the table.
inline StreamStep Step(Stream state, StreamEvent event, long events) {
    return Settle(After(state, event), events);
}

// Whether a recv in `state` ends with the stream's error, or with 0 for its end.
inline bool HasFailed(Stream s) {
    return s == Stream::Failed || s == Stream::FailedTold || s == Stream::FailedSeen ||
           s == Stream::FailedClosed;
}
inline bool HasEnded(Stream s) {
    return s == Stream::Ended || s == Stream::EndTold;
}
inline bool HoldsData(Stream s) {
    return s == Stream::Data || s == Stream::DataTold;
}

const char* Name(Stream s);

}  // namespace winsock
