// The handlers of the socket's session events.
#include "app/Fwebscan.h"

void TFhtmlscanner::Sockets1SessionConnected(QObject*, std::uint16_t) {}
void TFhtmlscanner::Sockets1DataAvailable(QObject*, std::uint16_t) {}
void TFhtmlscanner::Sockets1ErrorOccurred(QObject*, int, const std::string&) {}
void TFhtmlscanner::Sockets1SessionClosed(QObject*, std::uint16_t) {}
void TFhtmlscanner::Sockets1SessionAvailable(QObject*, std::uint16_t) {}
