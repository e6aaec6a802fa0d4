/*
 * Puts a handler on each of a component's five events and keeps what they report. A handler first
 * records its event through Add, then does the scripted send or read, and last runs the test's own
 * hook. Errors raised by that send or read therefore stand after the event that caused them. The
 * handlers hold a pointer to the recorder, so it must exist whenever the component raises an
 * event.
 */
#include "SocketsRecorder.h"

SocketsRecorder::SocketsRecorder(TSockets& s) : sockets_(s) {
    s.OnSessionConnected = [this](QObject* sender, std::uint16_t socket) {
        Add("connected", sender, socket);
        if (!sendOnConnect.empty()) {
            sockets_.SetText(sendOnConnect);
        }
        if (afterConnected) {
            afterConnected();
        }
    };
    s.OnDataAvailable = [this](QObject* sender, std::uint16_t socket) {
        Add("data", sender, socket);
        if (readOnData) {
            chunks.push_back(sockets_.GetText());
        }
        if (afterData) {
            afterData();
        }
    };
    s.OnSessionClosed = [this](QObject* sender, std::uint16_t socket) {
        Add("closed", sender, socket);
        if (afterClosed) {
            afterClosed();
        }
    };
    s.OnSessionAvailable = [this](QObject* sender, std::uint16_t socket) {
        Add("available", sender, socket);
    };
    s.OnErrorOccurred = [this](QObject* sender, std::int16_t error, std::string msg) {
        // An error names no socket; 0 keeps the lists the same length.
        Add("error", sender, 0);
        errors.emplace_back(error, std::move(msg));
        if (afterError) {
            afterError();
        }
    };
}

void SocketsRecorder::Add(const char* event, QObject* sender, std::uint16_t socket) {
    events.emplace_back(event);
    sockets.push_back(socket);
    senders.push_back(sender);
}

std::size_t SocketsRecorder::Count(const std::string& event) const {
    std::size_t n = 0;
    for (const std::string& e : events) {
        n += e == event ? 1 : 0;
    }
    return n;
}

std::string SocketsRecorder::Received() const {
    std::string all;
    for (const std::string& c : chunks) {
        all += c;
    }
    return all;
}
