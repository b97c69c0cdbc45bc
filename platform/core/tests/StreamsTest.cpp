/*
 * Checks the memory, read-only memory and file streams through the shared stream interface. Read
 * returns how many bytes it got, while ReadBuffer and WriteBuffer raise when the full count cannot
 * be moved. A refused seek leaves the position unchanged.
 */
#include "platform/core/Streams.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sys/tests/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// Makes a scratch folder and removes it when the test body returns, whether or not its checks
// passed.
struct TempDir {
    fs::path path;
    TempDir() { path = MakeScratchFolder("kestrun-streams"); }
    ~TempDir() { RemoveScratchFolder(path); }
};

TEST(MemoryStream, WriteSeekReadAndGrowWithZeroGap)
{
    TMemoryStream s;
    s.WriteString("abc");
    EXPECT_EQ(s.Position(), 3);
    EXPECT_EQ(s.Size(), 3);
    // Writing at position 5 of a 3-byte stream grows it to 6 bytes and fills offsets 3 and 4 with
    // zeros.
    s.SetPosition(5);
    s.WriteString("Z");
    EXPECT_EQ(s.Size(), 6);
    EXPECT_EQ(s.DataString(), std::string("abc\0\0Z", 6));
    // Seek returns the new position, 6 - 2 = 4, which leaves 2 bytes to read.
    EXPECT_EQ(s.Seek(-2, soEnd), 4);
    char buf[8] = {};
    EXPECT_EQ(s.Read(buf, 8), 2);
    EXPECT_EQ(s.Read(buf, 8), 0);
    EXPECT_THROW(s.Seek(-1, soBeginning), EStreamError);
    EXPECT_EQ(s.Position(), 6);  // unchanged by the refused seek
    // Shrinking the size pulls the position back to the new end.
    s.SetSize(2);
    EXPECT_EQ(s.Position(), 2);
    EXPECT_EQ(s.DataString(), "ab");
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Position(), 0);
}

TEST(MemoryStream, ShortReadRaisesReadError)
{
    TStringStream s("abc");
    char buf[4];
    s.ReadBuffer(buf, 2);
    EXPECT_THROW(s.ReadBuffer(buf, 2), EReadError);
    // A negative count raises rather than reading nothing. A position past the end is allowed:
    // Read there returns 0, but ReadBuffer raises.
    EXPECT_THROW(s.ReadBuffer(buf, -1), EReadError);
    s.SetPosition(100);
    EXPECT_EQ(s.Read(buf, 1), 0);
    EXPECT_THROW(s.ReadBuffer(buf, 1), EReadError);
    s.ReadBuffer(buf, 0);  // nothing asked, nothing raised
}

TEST(ReadOnlyMemoryStream, ReadsCallersBufferAndRefusesWrites)
{
    const char data[] = "hello";
    TReadOnlyMemoryStream s(data, 5);
    EXPECT_EQ(s.Size(), 5);
    EXPECT_EQ(s.ReadRemaining(), "hello");
    s.SetPosition(0);
    // Write reports that 0 bytes were taken, while WriteBuffer raises EWriteError and SetSize
    // raises EStreamError.
    EXPECT_EQ(s.Write("x", 1), 0);
    EXPECT_THROW(s.WriteBuffer("x", 1), EWriteError);
    EXPECT_THROW(s.SetSize(1), EStreamError);
    EXPECT_EQ(std::string(static_cast<const char*>(s.Memory()), 5), "hello");
}

TEST(Stream, CopyFrom)
{
    TStringStream src("0123456789");
    TMemoryStream dst;
    src.SetPosition(7);
    // A count of 0 copies the whole source from offset 0, whatever its position. A positive count
    // copies from the current position, so asking for 5 bytes at position 8 of a 10-byte source
    // raises.
    EXPECT_EQ(dst.CopyFrom(src, 0), 10);  // 0: all of it from the start
    EXPECT_EQ(dst.DataString(), "0123456789");
    src.SetPosition(2);
    TMemoryStream part;
    EXPECT_EQ(part.CopyFrom(src, 3), 3);
    EXPECT_EQ(part.DataString(), "234");
    src.SetPosition(8);
    EXPECT_THROW(part.CopyFrom(src, 5), EReadError);
}

TEST(FileStream, CreateWriteReopenRead)
{
    TempDir dir;
    const std::string name = (dir.path / "a b.bin").string();
    {
        TFileStream f(name, fmCreate);
        f.WriteString("hello world");
        EXPECT_EQ(f.Size(), 11);
        // Truncating the file also moves the position back to 5.
        f.SetSize(5);
        EXPECT_EQ(f.Position(), 5);
    }
    {
        TFileStream f(name, fmOpenRead | fmShareDenyNone);
        EXPECT_EQ(f.Size(), 5);
        EXPECT_EQ(f.ReadRemaining(), "hello");
        EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);
    }
    {
        // The share flags combine with the access mode by bitwise or.
        TFileStream f(name, fmOpenReadWrite | fmShareExclusive);
        f.Seek(0, soEnd);
        f.WriteString("!");
    }
    TMemoryStream m;
    m.LoadFromFile(name);
    EXPECT_EQ(m.DataString(), "hello!");
    m.SaveToFile((dir.path / "copy").string());
    EXPECT_EQ(fs::file_size(dir.path / "copy"), 6u);
}

TEST(FileStream, OpeningFailuresRaiseTheirErrors)
{
    TempDir dir;
    EXPECT_THROW(TFileStream((dir.path / "missing").string(), fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream((dir.path / "no/such/dir/f").string(), fmCreate), EFCreateError);
    // Opening a folder as a file also fails with EFOpenError. The message names the file, and
    // what() carries the fixed error text.
    EXPECT_THROW(TFileStream(dir.path.string(), fmOpenRead), EFOpenError);
    try {
        TFileStream f((dir.path / "missing").string(), fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_NE(e.Message.find("missing"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Cannot open file"), std::string::npos);
    }
}

}  // namespace
