#include "client/game/FileTransfer.h"

#include "client/session/FixedFields.h"

#include <algorithm>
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
        file_ = std::fopen(path_.c_str(), "wb");
        if (!file_) {
            path_.clear();
            return TResult::Failed;
        }
    } else if (!file_) {
        return TResult::Ignored;
    }
    const size_t n = std::min<size_t>(chunk.DataLength, chunk.Data.size());
    if (n && std::fwrite(chunk.Data.data(), 1, n, file_) != n) {
        Close();
        return TResult::Failed;
    }
    if (chunk.ChunkNumber >= chunk.ChunkCount) {
        Close();
        return TResult::Completed;
    }
    return TResult::Written;
}

void TFileReceiver::Close()
{
    if (file_) std::fclose(file_);
    file_ = nullptr;
}
