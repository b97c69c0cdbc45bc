/*
 * HttpGet and HttpGetToFile both go through Fetch, which checks the URL's host, sets up one curl
 * easy handle limited to http and https, and runs it through Perform. Perform drives the handle on
 * a private multi handle so that its wait also wakes for a request to end the program. OnData
 * counts the bytes against MaxBodyBytes and hands them to the caller's sink. The flags it leaves,
 * together with curl's code and the status, pick the single Error text. HttpGet keeps the body in
 * memory only on success, while HttpGetToFile streams it into a temporary file that is renamed
 * over the target only when complete.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/loop/StopRequest.h"
#include "platform/net/SocketErrors.h"

namespace {

void InitCurlOnce()
{
    static std::once_flag once;
    // call_once keeps curl_global_init to a single call even when fetches start on several
    // threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The host part of url, or empty when curl cannot parse it.
std::string HostOf(const std::string& url)
{
    // The unique_ptr frees the parsed URL on every return path.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
    char* host = nullptr;
    if (curl_url_get(u.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host) return {};
    std::string h = host;
    // The host string is allocated by curl, so it is released with curl_free once copied.
    curl_free(host);
    return h;
}

// The user's proxy exceptions plus the loopback names, which never go through a proxy.
std::string NoProxyList()
{
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            list += ",";
            list += v;
            break;
        }
    }
    return list;
}

struct Transfer {
    std::function<bool(const char*, size_t)> sink;  // false stops the transfer
    uint64_t max = 0;
    uint64_t total = 0;
    bool tooLarge = false;
    bool sinkFailed = false;
};

// curl's write callback. Any return other than n makes curl abort the transfer with a write error.
// The limit is checked before the sink sees the chunk, so the sink never receives bytes past max:
// with max 10, total 8 and a chunk of 3, 11 > 10 sets tooLarge.
size_t OnData(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->total + n > t->max) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->total += n;
    if (!t->sink(data, n)) {
        t->sinkFailed = true;
        return 0;
    }
    return n;
}

// curl_easy_perform, except that the wait also wakes for a request to end the program (a
// signal, or a close of the main window among the backend's events), which stops the
// transfer at once (stopped set).
CURLcode Perform(CURL* c, bool& stopped)
{
    // A fresh multi handle per transfer exists only so that curl_multi_poll can watch the stop
    // descriptors too. The easy handle is removed from it on every path before returning.
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(
        curl_multi_init(), curl_multi_cleanup);
    if (!multi || curl_multi_add_handle(multi.get(), c) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    CURLcode rc = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            rc = CURLE_RECV_ERROR;
            break;
        }
        if (running == 0) {
            int left = 0;
            CURLMsg* done = curl_multi_info_read(multi.get(), &left);
            // A finished transfer without a CURLMSG_DONE message is reported as a receive error.
            rc = done && done->msg == CURLMSG_DONE ? done->data.result : CURLE_RECV_ERROR;
            break;
        }
        // Checked after each perform step and before each wait, so a stop pending from the start
        // ends the transfer after its first step.
        if (StopPending()) {
            stopped = true;
            break;
        }
        int fds[kStopWatchFds];
        curl_waitfd stop[kStopWatchFds];
        const int extra = StopWatchFds(fds);
        // Each stop descriptor is watched for readability. The one-second timeout makes the loop
        // run again even when nothing arrives.
        for (int i = 0; i < extra; ++i) stop[i] = curl_waitfd{fds[i], CURL_WAIT_POLLIN, 0};
        if (curl_multi_poll(multi.get(), extra ? stop : nullptr, unsigned(extra), 1000, nullptr) !=
            CURLM_OK) {
            rc = CURLE_RECV_ERROR;
            break;
        }
    }
    curl_multi_remove_handle(multi.get(), c);
    return rc;
}

// Runs the GET, handing the body to sink; fills Status and Error (never Body).
HttpResult Fetch(const std::string& url, const HttpOptions& options,
    std::function<bool(const char*, size_t)> sink)
{
    HttpResult result;
    std::string host = HostOf(url);
    if (host.empty()) {
        result.Error = "Malformed URL: " + url;
        return result;
    }
    // Hosts this check refuses fail before any curl handle or name lookup is made.
    if (IsNeverAHostName(host)) {
        result.Error = "Could not resolve host: " + host;
        return result;
    }
    InitCurlOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        result.Error = "Cannot start an HTTP transfer";
        return result;
    }
    Transfer t;
    t.sink = std::move(sink);
    t.max = options.MaxBodyBytes;
    // curl writes its message here during the transfer. It is zeroed so that an empty first byte
    // means curl left no text, and then curl_easy_strerror is used instead.
    char errorText[CURL_ERROR_SIZE] = {};
    const std::string noProxy = NoProxyList();
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // The redirect list matches the first request's, so a followed Location cannot switch to
    // another scheme.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // no alarm() for name lookups in our process
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.ConnectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.TotalTimeoutMs));
    // This refuses a body whose announced size is too large before it arrives. OnData catches
    // bodies that announce no size.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.MaxBodyBytes));
    curl_easy_setopt(c, CURLOPT_NOPROXY, noProxy.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    bool stopped = false;
    CURLcode rc = Perform(c, stopped);
    // The status is read even after a failure, so Status reports an answer that came; it stays 0
    // when none came.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.Status);
    // The order decides the message: stop, size, sink, curl error, then a non-2xx status, which
    // counts as a failure even though curl succeeded.
    if (stopped) {
        result.Stopped = true;
        result.Error = "Stopped: the program is ending";
    } else if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        result.Error = "Body larger than " + std::to_string(options.MaxBodyBytes) + " bytes";
    } else if (t.sinkFailed) {
        result.Error = "Cannot store the body";
    } else if (rc != CURLE_OK) {
        result.Error = errorText[0] ? errorText : curl_easy_strerror(rc);
    } else if (result.Status < 200 || result.Status > 299) {
        result.Error = "HTTP status " + std::to_string(result.Status);
    }
    return result;
}

}  // namespace

HttpResult HttpGet(const std::string& url, const HttpOptions& options)
{
    std::string body;
    HttpResult result = Fetch(url, options, [&](const char* data, size_t n) {
        body.append(data, n);
        return true;
    });
    // The collected body is discarded on failure, so Body stays empty unless Ok().
    if (result.Ok()) result.Body = std::move(body);
    return result;
}

HttpResult HttpGetToFile(const std::string& url, const std::string& path,
    const std::string& trailer, const HttpOptions& options)
{
    HttpResult result;
    std::string temp = path + ".XXXXXX";
    // mkostemp rewrites the XXXXXX in temp in place with a unique name beside path.
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        result.Error = "Cannot create a file beside " + path;
        return result;
    }
    // Loops over partial writes and retries EINTR. False ends the transfer through OnData as a
    // sink failure.
    auto writeAll = [fd](const char* data, size_t n) {
        while (n > 0) {
            ssize_t w = write(fd, data, n);
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            data += w;
            n -= static_cast<size_t>(w);
        }
        return true;
    };
    result = Fetch(url, options, writeAll);
    // The trailer and fsync follow only a successful fetch. Because fsync comes before the rename,
    // the replaced file's data is on disk.
    if (result.Ok() && (!writeAll(trailer.data(), trailer.size()) || fsync(fd) != 0))
        result.Error = "Cannot write " + path;
    // A close error counts only when nothing failed earlier, so the first error's text is kept.
    if (close(fd) != 0 && result.Ok()) result.Error = "Cannot write " + path;
    if (result.Ok() && std::rename(temp.c_str(), path.c_str()) != 0)
        result.Error = "Cannot replace " + path;
    // On any failure only the temporary file is removed, and path keeps what it held.
    if (!result.Ok()) unlink(temp.c_str());
    return result;
}

std::string WebHostBase()
{
    const char* v = std::getenv("KESTRUN_WEB_HOST");
    std::string base = v ? v : "";
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base.empty() ? kDefaultWebHost : base;
}

std::string WebHostUrl(const std::string& path)
{
    // "live/x" becomes base + "/live/x".
    if (path.empty() || path.front() != '/') return WebHostBase() + "/" + path;
    return WebHostBase() + path;
}
