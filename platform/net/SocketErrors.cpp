/*
 * Translates the POSIX errno values and getaddrinfo results that the sockets meet into Windows
 * Sockets codes, and those codes into short English texts. Two tables drive it: kErrnoCodes pairs
 * each errno with a code and a text, and kLookupTexts adds texts for the four name-lookup codes
 * that no errno yields. WinSockErrorFromLookup hands EAI_SYSTEM on to WinSockErrorFromErrno.
 * WinSockErrorText searches the errno table first, then the lookup table. IsNeverAHostName stands
 * apart: it decides, without any name server, whether a host can be failed as not found at once.
 */
#include "platform/net/SocketErrors.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace {

// One row of the errno table: the POSIX value, its Windows Sockets code, and the text
// WinSockErrorText gives for that code. Several errno values share a code (EPERM and EACCES,
// ENFILE and EMFILE, EPIPE and ECONNABORTED, ENOMEM and ENOBUFS). Rows for one code carry the same
// text, so whichever row matches first reads the same.
struct ErrnoCode {
    int err;
    int code;
    const char* text;
};

// EAGAIN and EWOULDBLOCK share a value on Linux; listing both would only repeat it.
constexpr ErrnoCode kErrnoCodes[] = {
    {EINTR, WSAEINTR, "Interrupted function call"},
    {EBADF, WSAEBADF, "Bad file handle"},
    {EACCES, WSAEACCES, "Permission denied"},
    {EPERM, WSAEACCES, "Permission denied"},
    {EFAULT, WSAEFAULT, "Bad address"},
    {EINVAL, WSAEINVAL, "Invalid argument"},
    {EMFILE, WSAEMFILE, "Too many open files"},
    {ENFILE, WSAEMFILE, "Too many open files"},
    {EAGAIN, WSAEWOULDBLOCK, "Resource temporarily unavailable"},
    {EINPROGRESS, WSAEINPROGRESS, "Operation now in progress"},
    {EALREADY, WSAEALREADY, "Operation already in progress"},
    {ENOTSOCK, WSAENOTSOCK, "Socket operation on non-socket"},
    {EDESTADDRREQ, WSAEDESTADDRREQ, "Destination address required"},
    {EMSGSIZE, WSAEMSGSIZE, "Message too long"},
    {EPROTOTYPE, WSAEPROTOTYPE, "Protocol wrong type for socket"},
    {ENOPROTOOPT, WSAENOPROTOOPT, "Bad protocol option"},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT, "Protocol not supported"},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT, "Socket type not supported"},
    {EOPNOTSUPP, WSAEOPNOTSUPP, "Operation not supported"},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT, "Protocol family not supported"},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT, "Address family not supported by protocol family"},
    {EADDRINUSE, WSAEADDRINUSE, "Address already in use"},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL, "Cannot assign requested address"},
    {ENETDOWN, WSAENETDOWN, "Network is down"},
    {ENETUNREACH, WSAENETUNREACH, "Network is unreachable"},
    {ENETRESET, WSAENETRESET, "Network dropped connection on reset"},
    {ECONNABORTED, WSAECONNABORTED, "Software caused connection abort"},
    // Writing to a connection the peer has dropped: Windows reports the abort.
    {EPIPE, WSAECONNABORTED, "Software caused connection abort"},
    {ECONNRESET, WSAECONNRESET, "Connection reset by peer"},
    {ENOBUFS, WSAENOBUFS, "No buffer space available"},
    {ENOMEM, WSAENOBUFS, "No buffer space available"},
    {EISCONN, WSAEISCONN, "Socket is already connected"},
    {ENOTCONN, WSAENOTCONN, "Socket is not connected"},
    {ESHUTDOWN, WSAESHUTDOWN, "Cannot send after socket shutdown"},
    {ETOOMANYREFS, WSAETOOMANYREFS, "Too many references"},
    {ETIMEDOUT, WSAETIMEDOUT, "Connection timed out"},
    {ECONNREFUSED, WSAECONNREFUSED, "Connection refused"},
    {ELOOP, WSAELOOP, "Cannot translate name"},
    {ENAMETOOLONG, WSAENAMETOOLONG, "Name too long"},
    {EHOSTDOWN, WSAEHOSTDOWN, "Host is down"},
    {EHOSTUNREACH, WSAEHOSTUNREACH, "No route to host"},
};

struct LookupText {
    int code;
    const char* text;
};

// Texts for the lookup codes 11001 to 11004, which kErrnoCodes never produces, so WinSockErrorText
// needs them in a table of their own.
constexpr LookupText kLookupTexts[] = {
    {WSAHOST_NOT_FOUND, "Host not found"},
    {WSATRY_AGAIN, "Nonauthoritative host not found"},
    {WSANO_RECOVERY, "This is a nonrecoverable error"},
    {WSANO_DATA, "Valid name, no data record of requested type"},
};

}  // namespace

// A linear search of kErrnoCodes in which the first row with a matching errno wins. ECONNREFUSED
// gives 10061 and EPIPE gives 10053; an errno absent from the table, such as ENOENT, gives
// WSAEINVAL (10022).
int WinSockErrorFromErrno(int err)
{
    // Zero stays zero, so a call made after success reports no error rather than WSAEINVAL.
    if (err == 0) return 0;
    for (const auto& e : kErrnoCodes)
        if (e.err == err) return e.code;
    return WSAEINVAL;
}

int WinSockErrorFromLookup(int gaiResult, int err)
{
    switch (gaiResult) {
    case 0:
        return 0;
    // Every "no such name" result becomes WSAHOST_NOT_FOUND. EAI_NODATA and EAI_ADDRFAMILY are
    // guarded because a C library need not define them.
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
        return WSAHOST_NOT_FOUND;
    case EAI_AGAIN:
        return WSATRY_AGAIN;
    case EAI_SERVICE:
    case EAI_SOCKTYPE:
        return WSAEINVAL;
    case EAI_FAMILY:
        return WSAEAFNOSUPPORT;
    case EAI_MEMORY:
        return WSAENOBUFS;
    case EAI_SYSTEM:
        // EAI_SYSTEM leaves the real cause in errno, passed here as err. With err 0 there is
        // nothing to map, so the result is nonrecoverable rather than 0, which would read as
        // success.
        return err ? WinSockErrorFromErrno(err) : WSANO_RECOVERY;
    // Any other result, EAI_FAIL among them, is WSANO_RECOVERY.
    default:
        return WSANO_RECOVERY;
    }
}

// Searches by code, so a code shared by several errno rows returns the first row's text. 10061
// gives "Connection refused", 11001 gives "Host not found", and 0 or any unlisted code gives
// "Unknown error".
std::string WinSockErrorText(int code)
{
    for (const auto& e : kErrnoCodes)
        if (e.code == code) return e.text;
    for (const auto& e : kLookupTexts)
        if (e.code == code) return e.text;
    return "Unknown error";
}

bool IsNeverAHostName(const std::string& host)
{
    // Only digits and dots, with at least one digit: "1.2.3" qualifies. Neither "..." nor ""
    // qualifies; both go on to the name checks and come out false.
    const bool digitsAndDots = host.find_first_not_of("0123456789.") == std::string::npos &&
        host.find_first_of("0123456789") != std::string::npos;
    if (digitsAndDots) {
        in_addr address{};
        // inet_aton accepts shortened forms too, so "127.1" and "10.0.0" count as addresses and
        // return false. "999.1.2.3.4" is refused by inet_aton and returns true.
        return ::inet_aton(host.c_str(), &address) == 0;  // the forms the lookup takes as numbers
    }
    std::string h = host;
    while (!h.empty() && h.back() == '.') h.pop_back();  // a fully qualified form counts too
    // Names compare without regard to case, so "Example.INVALID." reduces to "example.invalid".
    std::transform(h.begin(), h.end(), h.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::string kSuffix = ".invalid";
    // The host must be exactly "invalid" or end in ".invalid". "broadcast.example.invalid" is
    // caught; "notinvalid" is not, because the suffix includes its dot.
    return h == "invalid" ||
        (h.size() >= kSuffix.size() &&
            h.compare(h.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0);
}
