#include "client/game/FileTransfer.h"

#include "client/session/FixedFields.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

bool IsBareFileName(std::string_view name)
{
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

TFileReceiver::TResult TFileReceiver::Receive(const TFileChunkPacket& chunk)
{
    if (chunk.ChunkCount == 0) return TResult::Ignored;
    if (chunk.ChunkNumber == 1) {
        Close();
        const std::string name = FixedToStr(chunk.FileName);
        if (!IsBareFileName(name) || folder_.empty()) return TResult::Refused;
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        path_ = (std::filesystem::path(folder_) / name).string();
        // Hidden, and named for this process, so that neither the photo loader nor
        // another client ever takes it for a photo.
        tempPath_ =
            (std::filesystem::path(folder_) / ("." + name + ".part-" + std::to_string(::getpid())))
                .string();
        file_ = std::fopen(tempPath_.c_str(), "wb");
        if (!file_) {
            path_.clear();
            tempPath_.clear();
            return TResult::Failed;
        }
        count_ = chunk.ChunkCount;
        received_ = 0;
        bytes_ = 0;
    } else if (!file_) {
        return TResult::Ignored;
    } else if (chunk.ChunkNumber != received_ + 1) {
        // A repeated, skipped or stray chunk: the file would no longer be the one sent.
        Close();
        return TResult::Refused;
    }
    const size_t n = std::min<size_t>(chunk.DataLength, chunk.Data.size());
    if (bytes_ + n > size_t{count_} * kMaxFileChunkData ||
        (n && std::fwrite(chunk.Data.data(), 1, n, file_) != n)) {
        Close();
        return TResult::Failed;
    }
    bytes_ += n;
    ++received_;
    if (received_ < count_) return TResult::Written;
    // The last chunk: whole, so it may replace what was there.
    const bool flushed = std::fflush(file_) == 0;
    std::fclose(file_);
    file_ = nullptr;
    if (!flushed || std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        std::remove(tempPath_.c_str());
        tempPath_.clear();
        return TResult::Failed;
    }
    tempPath_.clear();
    return TResult::Completed;
}

void TFileReceiver::Close()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
        std::remove(tempPath_.c_str());
    }
    tempPath_.clear();
    count_ = received_ = 0;
    bytes_ = 0;
}
