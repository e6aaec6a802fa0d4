#pragma once
// Wires the five events of a TSockets to a record of what happened, in order. The data
// event reads one chunk, as the program's handler does, unless told not to.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "net/Sockets.h"

class SocketsRecorder {
  public:
    explicit SocketsRecorder(TSockets& sockets);

    // "connected", "data", "closed", "available", "error"; with the socket each named.
    std::vector<std::string> events;
    std::vector<std::uint16_t> sockets;
    std::vector<std::pair<int, std::string>> errors;
    std::vector<QObject*> senders;
    // What GetText gave in each data event.
    std::vector<std::string> chunks;

    bool readOnData = true;
    std::string sendOnConnect;  // written to Text on connect when not empty
    // Run after the recording, inside the event.
    std::function<void()> afterConnected, afterData, afterClosed, afterError;

    std::size_t Count(const std::string& event) const;
    std::string Received() const;

  private:
    void Add(const char* event, QObject* sender, std::uint16_t socket);
    TSockets& sockets_;
};
