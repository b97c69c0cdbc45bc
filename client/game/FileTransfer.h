#pragma once
// Files the server sends in chunks (55030) into the photo folder "PImage" of the live
// folder. Names from the network are taken only as bare names inside that folder.
//
// A transfer is written to a temporary file beside its target and renamed into place on
// its last chunk, so a broken transfer never replaces a good photo. Chunk 1 announces the
// count for the whole transfer; the chunks must follow in order (any other number ends
// the transfer), so the file never exceeds the count times the chunk size.
//
// Invariant: a file is open exactly while IsOpen(); its path lies inside the folder.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "client/session/Packets.h"

// A name with no separator, no "..", no control character, not empty.
bool IsBareFileName(std::string_view name);

// The most bytes the client reads as a photo: far above any photo the transfer can
// bring (255 chunks of 2048 bytes), far below what would hurt to hold.
inline constexpr uintmax_t kMaxPhotoBytes = 4u << 20;

// Writes the chunks of a file sent by the server into the photo folder.
class TFileReceiver {
public:
    enum class TResult { Ignored, Written, Completed, Refused, Failed };

    TFileReceiver() = default;
    TFileReceiver(const TFileReceiver&) = delete;
    TFileReceiver& operator=(const TFileReceiver&) = delete;
    ~TFileReceiver() { Close(); }

    // The folder files are written into (created when missing).
    void SetFolder(std::string folder) { folder_ = std::move(folder); }
    // Chunk 1 ends a transfer still open and starts the named file; each next chunk in
    // order appends its data; the last one puts the file in place. A chunk total of 0,
    // or a later chunk without a transfer, is ignored; a name that is not bare is
    // refused; a chunk out of order ends the transfer (Refused).
    TResult Receive(const TFileChunkPacket& chunk);
    // Ends a transfer early (a new chunk 1, the session's start or end, the window's
    // end): its temporary file is deleted, the target left as it was.
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    // The file being written (the temporary one), "" when none.
    const std::string& OpenPath() const { return tempPath_; }
    const std::string& TargetPath() const { return path_; }

private:
    std::string folder_;
    std::string path_;      // where the file goes once whole
    std::string tempPath_;  // where it is written meanwhile
    std::FILE* file_ = nullptr;
    uint8_t count_ = 0;     // chunks announced by chunk 1
    uint8_t received_ = 0;  // chunks written so far
    size_t bytes_ = 0;      // bytes written so far
};
