/*
 * Asks the system resolver for an IPv4 address and reports only whether the lookup succeeded.
 */
#include "HostNames.h"

#include <netdb.h>
#include <sys/socket.h>

bool MachineResolves(const char* name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0) {
        return false;
    }
    ::freeaddrinfo(found);
    return true;
}
