#pragma once
// Files the server sends in chunks (55030) into the photo folder "PImage" of the live
// folder. Names from the network are taken only as bare names inside that folder.
//
// Invariant: a file is open exactly while IsOpen(); its path lies inside the folder.

#include <cstdio>
#include <string>
#include <string_view>

#include "client/session/Packets.h"

// A name with no separator, no "..", no control character, not empty.
bool IsBareFileName(std::string_view name);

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
    // Chunk 1 closes a file still open and creates (overwrites) the named one; every
    // chunk appends its data; the last one closes the file. A chunk total of 0, or a
    // later chunk without an open file, is ignored; a name that is not bare is refused.
    TResult Receive(const TFileChunkPacket& chunk);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    const std::string& OpenPath() const { return path_; }

private:
    std::string folder_;
    std::string path_;
    std::FILE* file_ = nullptr;
};
