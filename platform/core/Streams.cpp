/*
 * Implements a stream hierarchy in which TStream's buffered read, write, copy and size helpers
 * rest only on the virtual Read, Write and Seek. Memory streams track position_ and size_
 * themselves and resolve seeks through ResolveSeek. TMemoryStream owns buffer_ and calls Sync
 * after each resize of it. TFileStream maps open modes to POSIX flags and delegates to a file
 * descriptor that it closes when destroyed. Failures surface as EStreamError and its subclasses,
 * or as EOutOfMemory.
 */
#include "platform/core/Streams.h"

#include "platform/core/Exceptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

constexpr int64_t kCopyChunk = 64 * 1024;

int64_t ResolveSeek(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size)
{
    int64_t base = 0;
    switch (origin) {
    case soBeginning:
        base = 0;
        break;
    case soCurrent:
        base = position;
        break;
    case soEnd:
        base = size;
        break;
    default:
        throw EStreamError("Invalid seek origin");
    }
    // Rejects positions that would overflow int64 or fall before 0; positions past the end are
    // allowed.
    if ((offset > 0 && base > std::numeric_limits<int64_t>::max() - offset) || base + offset < 0)
        throw EStreamError("Seek position out of range");
    return base + offset;
}

}  // namespace

// ---- TStream

int64_t TStream::Size()
{
    // Needs a seekable stream: it saves the position, seeks to the end, and restores the position.
    const int64_t pos = Seek(0, soCurrent);
    const int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::SetSize(int64_t) { throw EStreamError("This stream cannot change its size"); }

void TStream::ReadBuffer(void* buffer, int64_t count)
{
    if (count < 0) throw EReadError(SReadError);
    auto* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        const int64_t n = Read(p, count);
        // Read returning 0 before count bytes arrive means short data, which is an error for a
        // buffer read.
        if (n <= 0) throw EReadError(SReadError);
        p += n;
        count -= n;
    }
}

void TStream::WriteBuffer(const void* buffer, int64_t count)
{
    if (count < 0) throw EWriteError(SWriteError);
    const auto* p = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        const int64_t n = Write(p, count);
        if (n <= 0) throw EWriteError(SWriteError);
        p += n;
        count -= n;
    }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count)
{
    if (count < 0) throw EReadError(SReadError);
    // A count of 0 means the whole source, copied from its start.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    const int64_t total = count;
    // The chunk is sized to min(count, 64 KiB), so a small copy allocates only what it needs.
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min(count, kCopyChunk)));
    while (count > 0) {
        const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(chunk.size()));
        source.ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.data(), n);
        count -= n;
    }
    return total;
}

std::string TStream::ReadRemaining()
{
    std::string out;
    char chunk[8192];
    for (;;) {
        const int64_t n = Read(chunk, sizeof chunk);
        if (n <= 0) {
            // A 0 from Read alone does not tell end of data from a failure; ReadFailure separates
            // the two.
            if (ReadFailure() != 0) throw EReadError(SReadError);
            break;
        }
        out.append(chunk, static_cast<size_t>(n));
    }
    return out;
}

// ---- TCustomMemoryStream

void TCustomMemoryStream::SetPointer(const void* data, int64_t size)
{
    data_ = static_cast<const uint8_t*>(data);
    // A null pointer forces size 0 whatever size is passed.
    size_ = data ? size : 0;
}

int64_t TCustomMemoryStream::Read(void* buffer, int64_t count)
{
    // Reading at or past the end returns 0 instead of throwing.
    if (count <= 0 || position_ >= size_) return 0;
    const int64_t n = std::min(count, size_ - position_);
    std::memcpy(buffer, data_ + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

// This base memory stream is read-only: returning 0 makes WriteBuffer raise EWriteError.
int64_t TCustomMemoryStream::Write(const void*, int64_t) { return 0; }

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    // A seek may land past the end; Read then returns 0.
    position_ = ResolveSeek(offset, origin, position_, size_);
    return position_;
}

void TCustomMemoryStream::SaveToStream(TStream& stream)
{
    if (size_ > 0) stream.WriteBuffer(data_, size_);
}

void TCustomMemoryStream::SaveToFile(const std::string& fileName)
{
    // Creates or truncates the file; the descriptor is closed when file leaves scope.
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

// ---- TMemoryStream

int64_t TMemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0) return 0;
    // Guards position_ + count against overflow.
    if (position_ > std::numeric_limits<int64_t>::max() - count) return 0;
    const int64_t end = position_ + count;
    if (end > size_) {
        try {
            // Growing from a position past the old end fills the gap with zeros, since vector
            // resize value-initializes new bytes.
            buffer_.resize(static_cast<size_t>(end));
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory("Out of memory");
        } catch (const std::length_error&) {
            throw EOutOfMemory("Out of memory");
        }
        Sync();
    }
    std::memcpy(buffer_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

void TMemoryStream::SetSize(int64_t newSize)
{
    if (newSize < 0) throw EStreamError("Invalid stream size");
    try {
        buffer_.resize(static_cast<size_t>(newSize));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory");
    } catch (const std::length_error&) {
        throw EOutOfMemory("Out of memory");
    }
    Sync();
    // Shrinking moves the position back to the new end.
    if (position_ > newSize) position_ = newSize;
}

void TMemoryStream::Clear()
{
    buffer_.clear();
    // Clears the data and also asks the vector to release its memory.
    buffer_.shrink_to_fit();
    Sync();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream)
{
    stream.SetPosition(0);
    // Reads the whole source from its start, whatever its current position.
    const int64_t count = stream.Size();
    SetSize(count);
    // Skipped for an empty source, where buffer_.data() may be null.
    if (count != 0) stream.ReadBuffer(buffer_.data(), count);
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

TStringStream::TStringStream(const std::string& data)
{
    if (!data.empty()) WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    // Rewinds so that reads start at the beginning of the given text.
    SetPosition(0);
}

// ---- TFileStream

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : fileName_(fileName)
{
    // fmCreate is tested in the high byte and the access mode in the low two bits. No other bits
    // of mode become open flags, so share modes such as fmShareDenyWrite change nothing.
    const bool create = (mode & 0xFF00) == fmCreate;
    int flags = O_CLOEXEC;
    if (create) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else {
        switch (mode & 0x0003) {
        case fmOpenRead:
            flags |= O_RDONLY;
            break;
        case fmOpenWrite:
            flags |= O_WRONLY;
            break;
        case fmOpenReadWrite:
            flags |= O_RDWR;
            break;
        default:
            throw EFOpenError("Cannot open file \"" + fileName + "\". Invalid open mode");
        }
    }
    do {
        // Retries while a signal interrupts the call; the 0666 mode applies only when creating,
        // reduced by the process umask.
        fd_ = ::open(fileName.c_str(), flags, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        // errno is read before the string building below, which could change it.
        const std::string reason = std::strerror(errno);
        if (create) throw EFCreateError("Cannot create file \"" + fileName + "\". " + reason);
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
    }
    struct stat st { };
    // Opening a directory read-only succeeds on POSIX, so this check turns it into an open error.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw EFOpenError("Cannot open file \"" + fileName + "\". Is a directory");
    }
}

TFileStream::~TFileStream()
{
    if (fd_ >= 0) ::close(fd_);
}

int64_t TFileStream::Read(void* buffer, int64_t count)
{
    // Reset on each call, so ReadFailure reflects only the latest read.
    readFailure_ = 0;
    if (count <= 0) return 0;
    for (;;) {
        const ssize_t n =
            ::read(fd_, buffer, static_cast<size_t>(std::min<int64_t>(count, 1 << 30)));
        if (n >= 0) return n;
        if (errno != EINTR) {
            readFailure_ = errno;
            return 0;
        }
    }
}

int64_t TFileStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0) return 0;
    for (;;) {
        const ssize_t n =
            ::write(fd_, buffer, static_cast<size_t>(std::min<int64_t>(count, 1 << 30)));
        // A partial write returns its byte count and WriteBuffer loops for the rest. An error
        // other than EINTR returns 0, which WriteBuffer turns into EWriteError.
        if (n >= 0) return n;
        if (errno != EINTR) return 0;
    }
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int whence = SEEK_SET;
    switch (origin) {
    case soBeginning:
        whence = SEEK_SET;
        break;
    case soCurrent:
        whence = SEEK_CUR;
        break;
    case soEnd:
        whence = SEEK_END;
        break;
    default:
        throw EStreamError("Invalid seek origin");
    }
    // lseek may move past the end of the file; bytes written there extend the file.
    const off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (pos < 0)
        throw EStreamError("Seek failed on \"" + fileName_ + "\": " + std::strerror(errno));
    return pos;
}

void TFileStream::SetSize(int64_t newSize)
{
    if (newSize < 0 || ::ftruncate(fd_, static_cast<off_t>(newSize)) != 0)
        throw EStreamError("Cannot set the size of \"" + fileName_ + "\"");
    // Truncating below the position moves the position back to the new end.
    if (Position() > newSize) SetPosition(newSize);
}
