#pragma once
// TRecordRequestEndpoint: the running client's side of the record-request channel
// (RecordRequest.h). It listens on a Unix-domain socket with mode 0600, takes one short
// line per connection, answers it, and hands each valid record number to its handler on
// the loop thread, later, as a posted message would arrive. Bad input (anything but
// digits, an overlong line, a silent or foreign peer) is answered "ERR" or dropped and
// never reaches the handler.
//
// One endpoint per path: a lock file beside the socket ("<path>.lock") is held while
// listening, so that two starting clients never take each other's socket file. A socket
// file left by a client that died is replaced; one where something still listens is not.
//
// Invariants (CheckConsistency): listening exactly when the listening descriptor, its
// watch and the lock are held; at most kMaxConnections connections, each watched and
// timed.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/net/RecordRequest.h"

enum class EndpointOpenResult {
    Listening,
    InstanceRunning,  // another client already listens at the path
    Failed,           // the path cannot be used; see Error()
};

// The local socket through which another program asks the client to open a record.
class TRecordRequestEndpoint {
public:
    static constexpr size_t kMaxConnections = 8;
    // A connection that has not sent its line by then is dropped.
    static constexpr uint32_t kConnectionTimeoutMs = 5000;

    using THandler = std::function<void(int32_t number)>;

    explicit TRecordRequestEndpoint(THandler onRequest);
    ~TRecordRequestEndpoint();  // Close()
    TRecordRequestEndpoint(const TRecordRequestEndpoint&) = delete;
    TRecordRequestEndpoint& operator=(const TRecordRequestEndpoint&) = delete;

    EndpointOpenResult Open(const std::string& path);
    // At RecordRequestSocketPath(); without a private folder, Error() says why.
    EndpointOpenResult Open();
    // Stops listening, drops open connections and removes the socket file if it is still
    // the one this endpoint made. Requests already accepted are still delivered.
    void Close();

    bool Listening() const { return listenFd_ >= 0; }
    const std::string& Path() const { return path_; }
    const std::string& Error() const { return error_; }
    std::string CheckConsistency() const;

private:
    struct Connection {
        int fd = -1;
        int watchId = 0;
        int timerId = 0;
        std::string line;
    };

    EndpointOpenResult Fail(const std::string& why);
    void OnAcceptReady();
    void OnConnectionReady(int fd);
    void Answer(int fd, const std::string& text);
    void Finish(int fd, const char* reply);
    void DropConnection(int fd);

    THandler onRequest_;
    std::string path_;
    std::string error_;
    int listenFd_ = -1;
    int listenWatch_ = 0;
    int lockFd_ = -1;
    dev_t socketDev_ = 0;
    ino_t socketIno_ = 0;
    std::map<int, Connection> connections_;  // by descriptor
    std::shared_ptr<char> life_;             // expires with the object; posted work checks it
};
