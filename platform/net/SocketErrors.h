#pragma once
// Error codes of Windows Sockets, which the client's handlers compare against, and
// their mapping from the POSIX errno values and getaddrinfo results that our sockets
// really see. ESocketError is what a socket raises when its OnError handler leaves the
// error code set.

#include <string>

#include "platform/core/Exceptions.h"

KESTRUN_DECLARE_EXCEPTION(ESocketError, Exception);

constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEPFNOSUPPORT = 10046;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETOOMANYREFS = 10059;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAELOOP = 10062;
constexpr int WSAENAMETOOLONG = 10063;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

// The Windows Sockets code for an errno value; 0 for 0. A value with no counterpart
// maps to WSAEINVAL, so that a caller always gets a nonzero code for a failure.
int WinSockErrorFromErrno(int err);

// The Windows Sockets code for a getaddrinfo result (EAI_*); EAI_SYSTEM uses `err`.
int WinSockErrorFromLookup(int gaiResult, int err);

// A short English description such as "Connection refused"; "Unknown error" otherwise.
std::string WinSockErrorText(int code);

// True for a host that no name server is asked about: a name under the reserved top-level
// name "invalid", which must never resolve, and a string of digits and dots that is not an
// IPv4 address (a host name's last label is never all digits). Such a host fails at once
// as not found, instead of waiting for a name server, or for none where none answers.
bool IsNeverAHostName(const std::string& host);
