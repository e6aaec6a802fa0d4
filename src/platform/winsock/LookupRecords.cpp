/*
 * Copies each look-up answer into members and points a C-style record at the copies. The returned
 * pointers therefore stay good after the answer is gone, but only until the next call of the same
 * kind or the end of this object.
 */
#include "platform/winsock/LookupRecords.h"

#include <cstring>

namespace winsock {

hostent* LookupRecords::SetHost(const posix::HostAnswer& answer) {
    hostName_ = answer.name;
    addresses_.clear();
    for (std::uint32_t a : answer.addresses) {
        std::array<char, 4> bytes;
        std::memcpy(bytes.data(), &a, 4);
        addresses_.push_back(bytes);
    }
    addressList_.clear();
    // A second loop, because growing addresses_ can move its elements and would leave earlier
    // pointers dangling.
    for (auto& a : addresses_) {
        addressList_.push_back(a.data());
    }
    addressList_.push_back(nullptr);
    host_.h_name = hostName_.data();
    host_.h_aliases = noAliases_;
    host_.h_addrtype = AF_INET;
    host_.h_length = 4;
    host_.h_addr_list = addressList_.data();
    return &host_;
}

servent* LookupRecords::SetService(const posix::ServiceAnswer& answer) {
    serviceName_ = answer.name;
    serviceProtocol_ = answer.protocol;
    service_.s_name = serviceName_.data();
    service_.s_aliases = noAliases_;
    // The port stays in network byte order; the cast only changes the type, keeping the 16 bits.
    service_.s_port = static_cast<short>(answer.portNet);
    service_.s_proto = serviceProtocol_.data();
    return &service_;
}

protoent* LookupRecords::SetProtocol(const std::string& name, int number) {
    protocolName_ = name;
    protocol_.p_name = protocolName_.data();
    protocol_.p_aliases = noAliases_;
    protocol_.p_proto = static_cast<short>(number);
    return &protocol_;
}

}  // namespace winsock
