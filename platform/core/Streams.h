#pragma once
// Byte streams of the class library. Positions and sizes are 64-bit; a stream's position
// may lie past its end (reading there returns 0 bytes, writing a memory stream there
// grows it and fills the gap with zero bytes).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// File open modes and share flags; share flags are accepted and have no effect because
// POSIX has no mandatory sharing modes.
inline constexpr uint16_t fmCreate = 0xFF00;
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;

// A byte stream with a position and a size: the base of memory and file streams.
class TStream {
public:
    virtual ~TStream() = default;
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Reads up to count bytes into buffer; returns the number read (0 at the end).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes up to count bytes; returns the number written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Moves the position; returns the new position. A position before 0 raises
    // EStreamError and leaves the position unchanged.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size();
    // Resizes the stream; streams that cannot raise EStreamError.
    virtual void SetSize(int64_t newSize);

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, soBeginning); }

    // Exactly count bytes or EReadError / EWriteError.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    // Copies count bytes from source at its position; count 0 copies all of source from
    // its start. Returns the number copied; a short source raises EReadError.
    int64_t CopyFrom(TStream& source, int64_t count);

    // Everything from the position to the end, as bytes; a read that fails on the way
    // raises EReadError, never passes for the end.
    std::string ReadRemaining();
    // The errno of the last Read when it failed (it then answered 0), else 0: how a
    // failed read is told from the end.
    virtual int ReadFailure() const { return 0; }
    void WriteString(const std::string& bytes)
    {
        WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
};

// A stream over memory it does not own: reading and seeking work, Write returns 0.
class TCustomMemoryStream : public TStream {
public:
    TCustomMemoryStream() = default;
    TCustomMemoryStream(const void* data, int64_t size) { SetPointer(data, size); }

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return size_; }

    const void* Memory() const { return data_; }
    void SaveToStream(TStream& stream);
    void SaveToFile(const std::string& fileName);

protected:
    void SetPointer(const void* data, int64_t size);

    const uint8_t* data_ = nullptr;
    int64_t size_ = 0;
    int64_t position_ = 0;
};

// A read-only stream over a caller's buffer, which must outlive the stream.
class TReadOnlyMemoryStream : public TCustomMemoryStream {
public:
    TReadOnlyMemoryStream(const void* data, int64_t size) : TCustomMemoryStream(data, size) { }
};

// A growable stream in memory it owns.
class TMemoryStream : public TCustomMemoryStream {
public:
    TMemoryStream() = default;

    int64_t Write(const void* buffer, int64_t count) override;
    void SetSize(int64_t newSize) override;

    // The bytes; valid until the next write or resize.
    uint8_t* Memory() { return buffer_.data(); }
    const uint8_t* Memory() const { return buffer_.data(); }
    void Clear();
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::string& fileName);
    std::string DataString() const { return std::string(buffer_.begin(), buffer_.end()); }

private:
    void Sync() { SetPointer(buffer_.data(), static_cast<int64_t>(buffer_.size())); }

    std::vector<uint8_t> buffer_;
};

// A stream over an owned byte string, handy for text.
class TStringStream : public TMemoryStream {
public:
    explicit TStringStream(const std::string& data = {});
};

// A file. Opening failures raise EFCreateError (fmCreate) or EFOpenError with the file
// name and the system's reason.
class TFileStream : public TStream {
public:
    TFileStream(const std::string& fileName, uint16_t mode);
    ~TFileStream() override;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;
    int ReadFailure() const override { return readFailure_; }

    const std::string& FileName() const { return fileName_; }
    int Handle() const { return fd_; }

private:
    std::string fileName_;
    int fd_ = -1;
    int readFailure_ = 0;
};
