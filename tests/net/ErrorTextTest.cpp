/*
 * Checks the lookup from error code to text over the whole 16-bit range, with two tests that share
 * one table. The first walks the table and asks both net::ErrorText and TSockets::ErrorText. The
 * second asks net::ErrorText about all 65,536 codes and compares the codes that get a text with
 * those the table gives one. A code newly given a text therefore needs a row here, or the second
 * test fails.
 */
#include "net/ErrorText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "net/Sockets.h"

namespace {

// The code is an int, like the sweep's counter and the sets; the tests narrow it to 16 bits at the
// call.
struct Case {
    int code;
    const char* text;
};

// The rows with the fallback text sit at the edges of the gaps: 10072 and 10090 lie just inside
// the gap from 10071 to 10091, and 11000 and 11005 just outside 11001 to 11004. -10061 is a listed
// code with its sign turned, and 32767 and -32768 are the ends of the range.
constexpr Case kTable[] = {
    {10004, "Interrupted system call"},
    {10009, "Bad file number"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open files"},
    {10035, "Operation would block"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on non-socket"},
    {10039, "Destination address required"},
    {10040, "Message too long"},
    {10041, "Protocol wrong type for socket"},
    {10042, "Protocol not available"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10045, "Operation not supported on socket"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported by protocol family"},
    {10048, "Address already in use"},
    {10049, "Can't assign requested address"},
    {10050, "Network is down"},
    {10051, "Network is unreachable"},
    {10052, "Network dropped connection on reset"},
    {10053, "Software caused connection abort"},
    {10054, "Connection reset by peer"},
    {10055, "No buffer space available"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Can't send after socket shutdown"},
    {10059, "Too many references: can't splice"},
    {10060, "Connection timed out"},
    {10061, "Connection refused"},
    {10062, "Too many levels of symbolic links"},
    {10063, "File name too long"},
    {10064, "Host is down"},
    {10065, "No route to host"},
    {10066, "Directory not empty"},
    {10067, "Too many processes"},
    {10068, "Too many users"},
    {10069, "Disc quota exceeded"},
    {10070, "Stale NFS file handle"},
    {10071, "Too many levels of remote in path"},
    {10091, "Network sub-system is unusable"},
    {10092, "WinSock DLL cannot support this application"},
    {10093, "WinSock not initialized"},
    {11001, "Host not found"},
    {11002, "Non-authoritative host not found"},
    {11003, "Non-recoverable error"},
    {11004, "No Data"},
    // Codes that are not in the table.
    {0, "Not a WinSock error"},
    {666, "Not a WinSock error"},
    {10000, "Not a WinSock error"},
    {10001, "Not a WinSock error"},
    {10072, "Not a WinSock error"},
    {10090, "Not a WinSock error"},
    {10094, "Not a WinSock error"},
    {11000, "Not a WinSock error"},
    {11005, "Not a WinSock error"},
    {-10061, "Not a WinSock error"},
    {-1, "Not a WinSock error"},
    {32767, "Not a WinSock error"},
    {-32768, "Not a WinSock error"},
};

TEST(SocketsErrorText, EveryCodeHasItsTextAndAnyOtherCodeIsNotAWinSockError) {
    for (const Case& c : kTable) {
        // The codes in the table fit 16 bits, so the cast keeps their value; a row above 32767
        // would wrap and test another code.
        const auto code = static_cast<std::int16_t>(c.code);
        EXPECT_EQ(net::ErrorText(code), c.text) << c.code;
        EXPECT_EQ(TSockets::ErrorText(code), c.text) << c.code;
    }
}

// The codes with a text are exactly the table's: no code between or around its entries
// has one.
TEST(SocketsErrorText, NoCodeBesideTheTablesEntriesHasAText) {
    std::set<int> inTable;
    for (const Case& c : kTable) {
        // The std::string makes this compare characters; two const char pointers would compare
        // addresses.
        if (std::string(c.text) != "Not a WinSock error") {
            inTable.insert(c.code);
        }
    }
    std::set<int> withText;
    // The counter must be wider than the code: a 16-bit one could not pass 32767, and the loop
    // would not end.
    for (int code = -32768; code <= 32767; ++code) {
        if (net::ErrorText(static_cast<std::int16_t>(code)) != "Not a WinSock error") {
            withText.insert(code);
        }
    }
    EXPECT_EQ(withText, inTable);
}

}  // namespace
