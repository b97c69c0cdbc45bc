/*
 * Tests the translation of socket failures into Windows Sockets error codes and texts, and the
 * check for host names that are never looked up.
 */
#include "platform/net/SocketErrors.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

TEST(SocketErrors, ErrnoMapsToTheWindowsSocketsCodes)
{
    struct Case {
        int err;
        int code;
    };
    // Several errno values share one code, such as EPIPE and ECONNABORTED. An errno with no
    // counterpart maps to WSAEINVAL, so a failure never reads as 0, which means success.
    const std::vector<Case> cases = {
        {0, 0},
        {ECONNABORTED, 10053},
        {EPIPE, 10053},
        {ECONNRESET, 10054},
        {ETIMEDOUT, 10060},
        {ECONNREFUSED, 10061},
        {EAGAIN, 10035},
        {EINPROGRESS, 10036},
        {ENOTCONN, 10057},
        {ENETUNREACH, 10051},
        {EHOSTUNREACH, 10065},
        {EADDRNOTAVAIL, 10049},
        {EMFILE, 10024},
        {ENOMEM, 10055},
        {ENOENT, WSAEINVAL},  // no counterpart: still a failure
        {99999, WSAEINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        EXPECT_EQ(WinSockErrorFromErrno(c.err), c.code);
    }
}

TEST(SocketErrors, LookupResultsMapToHostErrors)
{
    struct Case {
        int gai;
        int err;
        int code;
    };
    // For EAI_SYSTEM the errno passed along decides the code; with errno zero the result is
    // WSANO_RECOVERY.
    const std::vector<Case> cases = {
        {0, 0, 0},
        {EAI_NONAME, 0, WSAHOST_NOT_FOUND},
        {EAI_AGAIN, 0, WSATRY_AGAIN},
        {EAI_FAIL, 0, WSANO_RECOVERY},
        {EAI_MEMORY, 0, WSAENOBUFS},
        {EAI_SYSTEM, ECONNREFUSED, WSAECONNREFUSED},
        {EAI_SYSTEM, 0, WSANO_RECOVERY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gai);
        EXPECT_EQ(WinSockErrorFromLookup(c.gai, c.err), c.code);
    }
}

TEST(SocketErrors, TextsNameTheCodes)
{
    EXPECT_EQ(WinSockErrorText(10061), "Connection refused");
    EXPECT_EQ(WinSockErrorText(10060), "Connection timed out");
    EXPECT_EQ(WinSockErrorText(11001), "Host not found");
    // A code without a known text gives "Unknown error".
    EXPECT_EQ(WinSockErrorText(1), "Unknown error");
}

TEST(SocketErrors, HostsNoNameServerIsAskedAbout)
{
    struct Case {
        std::string host;
        bool never;
    };
    // Names under "invalid" match in any case and with a trailing dot. A string of only digits and
    // dots counts as never-a-name unless it forms an address, so short forms such as 127.1 and a
    // single number are still looked up.
    const std::vector<Case> cases = {
        {"invalid", true},
        {"web.kestrun.invalid", true},
        {"WEB.Example.INVALID", true},
        {"a.invalid.", true},
        {"invalid.example.org", false},
        {"notinvalid", false},
        {"127.0.0.1", false},
        {"localhost", false},
        {"", false},
        {".invalid", true},
        // Digits and dots are an address or nothing: never a name to look up.
        {"999.1.2.3.4", true},
        {"1.2.3.4.5", true},
        {"256.0.0.1", true},
        {"127.0.0.1.", true},
        {"1..2", true},
        {"127.1", false},
        {"2130706433", false},
        {"10.0.0.255", false},
        {"::1", false},
        {"1.2.3.example", false},
        {".", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(IsNeverAHostName(c.host), c.never);
    }
}

}  // namespace
