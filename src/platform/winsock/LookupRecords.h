#pragma once
// The storage behind the entries that getservbyname, gethostbyname and getprotobyname
// return: one of each kind, overwritten by the next look-up of that kind, as in WinSock.
#include <array>
#include <string>
#include <vector>

#include "platform/winsock/PosixSocket.h"
#include "platform/winsock/WinSockTypes.h"

namespace winsock {

class LookupRecords {
  public:
    hostent* SetHost(const posix::HostAnswer& answer);
    servent* SetService(const posix::ServiceAnswer& answer);
    protoent* SetProtocol(const std::string& name, int number);

  private:
    char* noAliases_[1] = {nullptr};

    std::string hostName_;
    std::vector<std::array<char, 4>> addresses_;
    std::vector<char*> addressList_;
    hostent host_{};

    std::string serviceName_;
    std::string serviceProtocol_;
    servent service_{};

    std::string protocolName_;
    protoent protocol_{};
};

}  // namespace winsock
