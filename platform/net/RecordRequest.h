#pragma once
// The local channel that stands for window message 3026 (WM_USER+2002) sent from outside:
// another program (a second kestrun invocation) asks the running client to download and
// open a game record by its number. The running client listens on a Unix-domain socket
// that only its user can reach (TRecordRequestEndpoint, RecordRequestEndpoint.h); the
// asking side connects, writes the number as decimal digits and a line end, and reads
// "OK\n" when the request was taken or "ERR\n" when it was refused.
//
// This header holds what needs no event loop: the wire rules, the socket's place and the
// sender.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The message number the client posts to its main window for a request.
constexpr uint32_t WM_RECORD_REQUEST = 0x0400 + 2002;  // WM_USER + 2002 = 3026

// At most this many digits, so that every accepted number fits the message's parameter.
constexpr size_t kMaxRecordRequestDigits = 10;
// Longest request line (digits and line end); anything longer is refused unread.
constexpr size_t kMaxRecordRequestLine = kMaxRecordRequestDigits + 1;

// The record number in `text` (the line without its line end): 1 to 10 ASCII digits
// with a value of at most INT32_MAX. Anything else (signs, blanks, other characters,
// an empty text, a larger value) gives nothing.
std::optional<int32_t> ParseRecordRequest(std::string_view text);

// Where the running client listens: "kestrun.sock" in the user's private runtime folder
// (PrivateRuntimeFolder: $XDG_RUNTIME_DIR, else kestrun-<uid> in the temporary folder).
// Empty when there is none safe to use; whyNone (when given) then says why, naming the
// folder refused.
std::string RecordRequestSocketPath(std::string* whyNone = nullptr);

enum class RecordRequestResult {
    Accepted,    // a running client took the request
    Refused,     // a running client refused it (a malformed number)
    NoInstance,  // nobody listens at the path
    Failed,      // no usable answer (busy, timed out, or the path is unusable)
};

// Asks the client listening at `path` to open record `number`; waits at most waitMs for
// the answer.
RecordRequestResult SendRecordRequest(int32_t number, const std::string& path, int waitMs = 3000);
RecordRequestResult SendRecordRequest(int32_t number);  // at RecordRequestSocketPath()
