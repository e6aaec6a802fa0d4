#include "platform/winsock/WinSockApi.h"

#include "platform/winsock/SystemWinSock.h"

namespace winsock {

namespace {

// Everything runs on the GUI thread, so the installed Api needs no lock.
Api* installed = nullptr;

}  // namespace

Api& SystemApi() {
    return SystemWinSock::Instance();
}

Api& CurrentApi() {
    return installed != nullptr ? *installed : SystemApi();
}

Api* InstallApi(Api* api) {
    Api* previous = installed;
    installed = api;
    return previous;
}

}  // namespace winsock
