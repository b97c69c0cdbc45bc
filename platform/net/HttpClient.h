#pragma once
// The synchronous HTTP GET the client uses for the server list and game records. It
// blocks its caller, bounded by a connect and a total timeout, and gives up at once when
// a request to end the program arrives meanwhile (StopRequest.h). Every failure (no
// answer, a status other than 2xx, a body cut short or too large, a stop) gives an empty
// body, which is how the callers recognise a failed fetch.

#include <cstdint>
#include <string>

// Used when KESTRUN_WEB_HOST is unset or empty: a name that can never resolve, so that
// fetches fail at once, as they do from an unreachable host.
inline constexpr const char* kDefaultWebHost = "http://web.kestrun.invalid";

// Timeouts and limits of one HTTP GET.
struct HttpOptions {
    uint32_t ConnectTimeoutMs = 10000;
    uint32_t TotalTimeoutMs = 30000;
    // Bodies beyond this many bytes are refused (a failure), so that a wrong or hostile
    // answer cannot exhaust memory or disk.
    uint64_t MaxBodyBytes = 16u << 20;
};

// The outcome of one HTTP GET: status, body or the error.
struct HttpResult {
    long Status = 0;    // the HTTP status; 0 when no answer came
    std::string Body;   // empty unless the fetch succeeded with a 2xx status
    std::string Error;  // why the fetch failed; empty on success
    bool Stopped = false;  // given up for a request to end the program: nothing to report
    bool Ok() const { return Error.empty(); }
};

// GET url into memory.
HttpResult HttpGet(const std::string& url, const HttpOptions& options = {});

// GET url into the file at path, followed by `trailer` (the client appends a line end).
// The body is written to a temporary file beside path (mode 0600) and renamed over it
// only once complete, so that path holds either a whole body or what it held before.
// On failure path is left as it was and the temporary file is removed: a caller that
// must not read an older copy deletes path first or tests Ok(), not the file's presence.
HttpResult HttpGetToFile(const std::string& url, const std::string& path,
    const std::string& trailer = {}, const HttpOptions& options = {});

// The base URL of the service's web host: KESTRUN_WEB_HOST without trailing slashes,
// or kDefaultWebHost.
std::string WebHostBase();

// WebHostBase() joined with path ("/live/progress.txt"); a missing leading slash is added.
std::string WebHostUrl(const std::string& path);
