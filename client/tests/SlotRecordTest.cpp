// The game slot records: queue, notes, commentator lines and status text with their
// bounds; the move-time record file; files received in chunks into the photo folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "client/game/FileTransfer.h"
#include "client/game/GameClock.h"
#include "client/game/GameSlot.h"
#include "client/game/MoveTimeRecord.h"
#include "client/session/FixedFields.h"
#include "platform/core/TextCodec.h"
#include "platform/sys/tests/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR LF and CP949 bytes as written. A file that cannot be opened reads as an
// empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(SlotRecord, StartGameDerivesTheCommentatorNames)
{
    TGameSlot s;
    TGameOpenPacket open;
    StrToFixed10("caster01", open.Caster.Name1);
    StrToFixed10("castAB7xyz", open.Caster.Name2);
    std::copy_n("status text", 11, open.Status.begin());
    // This note is added before StartGame so that the count of 0 below shows StartGame clears old
    // notes.
    s.AddNote("old", 3, NoteComment);
    s.StartGame(open);
    // The seventh character of Name2 ('7') is replaced by 'c' for name C and by 'd' for name D;
    // the other characters are kept.
    EXPECT_EQ(FixedToStr(s.CommentatorNameC), "castABcxyz");
    EXPECT_EQ(FixedToStr(s.CommentatorNameD), "castABdxyz");
    EXPECT_EQ(s.NoteCount(), 0);
    EXPECT_EQ(s.StatusTextUtf8(), "status text");
    EXPECT_EQ(s.CasterTag, open.Caster);
}

TEST(SlotRecord, QueueKeepsArrivalOrderAndItsBound)
{
    TGameSlot s;
    EXPECT_FALSE(s.QueueInUse);
    for (int i = 1; i <= TGameSlot::kQueueCapacity; ++i)
        ASSERT_TRUE(s.QueueMove(MakeMovePacket(0, uint16_t(i), 1, 1, 0)));
    EXPECT_TRUE(s.QueueInUse);
    // Move 999 arrives with the queue full: it is refused and counted, and the queue is left as it
    // was.
    EXPECT_FALSE(s.QueueMove(MakeMovePacket(0, 999, 1, 1, 0)));
    EXPECT_EQ(s.QueueCount(), TGameSlot::kQueueCapacity);
    EXPECT_EQ(s.RefusedMoves(), 1u);
    // QueuedMove(i) holds move i + 1, which shows the queue keeps arrival order.
    for (int i = 0; i < s.QueueCount(); ++i) EXPECT_EQ(s.QueuedMove(i).MoveNumber, i + 1);
    EXPECT_EQ(s.CheckConsistency(), "");
    // ClearQueue resets QueueInUse as well as the count, and CheckConsistency then still reports
    // nothing.
    s.ClearQueue();
    EXPECT_FALSE(s.QueueInUse);
    EXPECT_EQ(s.QueueCount(), 0);
    EXPECT_EQ(s.CheckConsistency(), "");
}

TEST(SlotRecord, NotesAndLinesStopAtTheirBounds)
{
    TGameSlot s;
    for (int i = 0; i < TGameSlot::kNoteCapacity; ++i)
        ASSERT_TRUE(s.AddNote("n", i % 7, NoteComment));
    EXPECT_FALSE(s.AddNote("one too many", 1, NoteDiagram));
    for (int i = 0; i < TGameSlot::kCommentatorLineCapacity; ++i)
        ASSERT_TRUE(s.AddCommentatorLine("l"));
    EXPECT_FALSE(s.AddCommentatorLine("one too many"));
    EXPECT_EQ(s.CheckConsistency(), "");
}

TEST(SlotRecord, DiagramsAreCountedPerMove)
{
    TGameSlot s;
    // A comment note at move 37 does not count as a diagram, and diagrams at move 12 do not count
    // toward move 37.
    s.AddNote("[37] comment", 37, NoteComment);
    s.AddNote("code-a", 37, NoteDiagram);
    s.AddNote("code-x", 12, NoteDiagram);
    s.AddNote("code-b", 37, NoteDiagram);
    EXPECT_EQ(s.DiagramCount(37), 2);
    EXPECT_EQ(s.DiagramCount(12), 1);
    EXPECT_EQ(s.DiagramCount(1), 0);
    // The diagram index is 1-based: Diagram(37, 2) is the second diagram at move 37 ("code-b"),
    // which skips move 12's diagram. Indexes 0 and 3 give nullptr.
    ASSERT_NE(s.Diagram(37, 2), nullptr);
    EXPECT_EQ(s.Diagram(37, 2)->Text, "code-b");
    EXPECT_EQ(s.Diagram(37, 3), nullptr);
    EXPECT_EQ(s.Diagram(37, 0), nullptr);
}

TEST(SlotRecord, StatusTextIsCutAtWholeCharacters)
{
    TGameSlot s;
    // Eleven two-byte CP949 syllables make 22 bytes; 10 syllables (20 bytes) survive.
    const std::string cp949 = Utf8ToCp949("가나다라마바사아자차카");  // 22 bytes
    s.SetStatusText(cp949);
    EXPECT_EQ(s.StatusTextUtf8(), "가나다라마바사아자차");
    s.SetStatusText("word");
    EXPECT_EQ(s.StatusTextUtf8(), "word");
    s.SetStatusText(Utf8ToCp949("abc가나다라마바사아자"));  // 3 + 18 = 21: the last one left out
    // Cutting at byte 20 would split '자' after "abc" plus 8 syllables (19 bytes), so the whole
    // syllable is dropped.
    EXPECT_EQ(s.StatusTextUtf8(), "abc가나다라마바사아");
}

TEST(GameClock, ClockTexts)
{
    struct Case {
        uint32_t seconds;
        const char* text;
    };
    // Hours are neither padded nor wrapped at 24: 65535 s is 18 h (64800 s), 12 min and 15 s.
    const Case cases[] = {{3725, "1:02:05"}, {0, "0:00:00"}, {36000, "10:00:00"}, {59, "0:00:59"},
        {600, "0:10:00"}, {65535, "18:12:15"}};
    for (const Case& c : cases) EXPECT_EQ(ClockText(c.seconds), c.text) << c.seconds;
}

TEST(GameClock, CounterKeepsTheRemainder)
{
    struct Case {
        uint64_t at;
        int count;
    };
    // From 0: late and early ticks; the remainder of each count is kept.
    const Case cases[] = {{999, 0}, {1200, 1}, {2100, 1}, {2200, 0}, {3999, 1}, {4000, 1},
        {16000, 10}, {16999, 0}, {17000, 1}, {16500, 0}};
    TClockCounter c;
    c.Restart(0);
    for (const Case& k : cases) EXPECT_EQ(c.Take(k.at), k.count) << k.at;
}

TEST(MoveTime, TheWorkedExample)
{
    TTimeRecordPacket r;
    r.StartStamp = 1000;
    r.LunchAfterMove = 2;
    r.LunchStart = 1200;
    r.LunchEnd = 4800;
    r.Count = 3;
    r.Stamps[0] = 1030;
    r.Stamps[1] = 1100;
    r.Stamps[2] = 4850;
    const std::string text = Cp949ToUtf8(MoveTimeText(r, Utf8ToCp949("제목"), "Lee", "Cho"));
    // The stamps are seconds. Move 1 takes 30 s, giving "1,0 : 30". Move 2 takes 70 s, giving "2,1
    // : 10". Move 3 takes 3750 s minus the 3600 s lunch, which is 150 s, giving "3,2 : 30". The
    // total of 250 s prints as "4 : 10".
    EXPECT_EQ(text,
        "제목\r\n흑 : Lee    백 : Cho\r\n1,0 : 30\r\n2,1 : 10\r\n3,2 : 30\r\n봉수 : "
        "2\r\n총사용시간 : 4 : 10\r\n");
}

TEST(MoveTime, WithoutLunchAndWithWrappedStamps)
{
    TTimeRecordPacket r;
    r.StartStamp = 4294000;
    r.LunchAfterMove = 0;
    r.Count = 2;
    r.Stamps[0] = 20;  // below the start: + 4294080 -> 100 s
    r.Stamps[1] = 95;  // 75 s
    const std::string text = MoveTimeText(r, "T", "B", "W");
    // The first stamp is 100 s after the start, giving "1,1 : 40", and the next is 75 s later,
    // giving "2,1 : 15". The sum of 175 s is 2 min 55 s, and no lunch is subtracted.
    EXPECT_NE(text.find("\r\n1,1 : 40\r\n2,1 : 15\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(Utf8ToCp949("총사용시간 : 2 : 55")), std::string::npos);
}

TEST(MoveTime, CountBoundedByTheStampsPresent)
{
    TTimeRecordPacket r;
    r.DeclaredCount = 60000;
    r.Count = 2;  // what the decoder found
    r.Stamps[0] = 10;
    r.Stamps[1] = 20;
    const std::string text = MoveTimeText(r, "", "", "");
    // The 60000 in DeclaredCount has no effect: only the Count stamps are listed, so there is no
    // line for move 3.
    EXPECT_EQ(text.find("\r\n3,"), std::string::npos);
}

TEST(MoveTime, FileNameDropsHyphensOfTheDateOnly)
{
    // The slot is printed one higher (0 becomes _1, 3 becomes _4). The hyphens in the folder name
    // survive, the date's parts are not zero-padded, and a trailing slash in the folder is not
    // doubled.
    EXPECT_EQ(MoveTimeFileName("/home/u/live-dir", "2026-12-12", 0),
        "/home/u/live-dir/20261212_1(착수시간).txt");
    EXPECT_EQ(MoveTimeFileName("/x/", "2026-1-2", 3), "/x/202612_4(착수시간).txt");
}

TEST(MoveTime, WritingRetriesThenFails)
{
    const TScratchFolder folder("kestrun-slot-mt");
    const fs::path d = folder.Path();
    const std::string good = (d / "a.txt").string();
    EXPECT_TRUE(WriteMoveTimeFile(good, "abc"));
    EXPECT_EQ(ReadAll(good), "abc");
    EXPECT_TRUE(WriteMoveTimeFile(good, "x"));  // overwritten
    EXPECT_EQ(ReadAll(good), "x");
    // The parent folder "missing" is never created, so the write fails even with the third
    // argument set to 3.
    EXPECT_FALSE(WriteMoveTimeFile((d / "missing" / "a.txt").string(), "abc", 3));
}

// Only the first `bytes` bytes of Data are filled; the tests use up to 2048. Number and count are
// cut to a byte, so 255 is the highest chunk total.
TFileChunkPacket Chunk(const char* name, int number, int count, size_t bytes, uint8_t fill)
{
    TFileChunkPacket c;
    StrToFixed16(name, c.FileName);
    c.ChunkNumber = uint8_t(number);
    c.ChunkCount = uint8_t(count);
    c.DataLength = uint16_t(bytes);
    std::fill_n(c.Data.begin(), bytes, fill);
    return c;
}

TEST(FileTransfer, BareNames)
{
    struct Case {
        const char* name;
        bool bare;
    };
    const Case cases[] = {{"black.jpg", true}, {"lee sedol.jpg", true}, {"", false}, {".", false},
        {"..", false}, {"../x.jpg", false}, {"a/b.jpg", false}, {"a\\b.jpg", false},
        {"x..jpg", false}, {"tab\tname", false}, {"사진.jpg", true}};
    for (const Case& c : cases) EXPECT_EQ(IsBareFileName(c.name), c.bare) << c.name;
}

TEST(FileTransfer, ThreeChunksMakeOneFile)
{
    const TScratchFolder folder("kestrun-slot-ft");
    const fs::path d = folder.Path();
    TFileReceiver r;
    r.SetFolder((d / "PImage").string());
    using R = TFileReceiver::TResult;
    EXPECT_EQ(r.Receive(Chunk("p.jpg", 1, 3, 2048, 'a')), R::Written);
    EXPECT_EQ(r.Receive(Chunk("p.jpg", 2, 3, 2048, 'b')), R::Written);
    // The chunks are appended in order. Only the last one, matching the count from chunk 1,
    // returns Completed and closes the file.
    EXPECT_EQ(r.Receive(Chunk("p.jpg", 3, 3, 2048, 'c')), R::Completed);
    EXPECT_FALSE(r.IsOpen());
    const std::string bytes = ReadAll((d / "PImage" / "p.jpg").string());
    ASSERT_EQ(bytes.size(), 6144u);
    EXPECT_EQ(bytes[0], 'a');
    EXPECT_EQ(bytes[2048], 'b');
    EXPECT_EQ(bytes[6143], 'c');
}

// A receiver writing into a fresh folder that holds a good photo of the given name.
struct TReceiverBesidePhoto {
    TScratchFolder Folder;
    // Members initialize in declaration order, so Folder exists before Dir reads its path.
    fs::path Dir;
    TFileReceiver Receiver;
    TReceiverBesidePhoto(const char* tag, const char* photo)
        : Folder(std::string("kestrun-slot-") + tag), Dir(Folder.Path())
    {
        Receiver.SetFolder(Dir.string());
        std::ofstream(Dir / photo) << "good photo";
    }
};

TEST(FileTransfer, NewFirstChunkEndsTheOldTransferAndLeavesItsTargetAlone)
{
    TReceiverBesidePhoto f("ft2", "a.jpg");
    const fs::path& d = f.Dir;
    TFileReceiver& r = f.Receiver;
    using R = TFileReceiver::TResult;
    r.Receive(Chunk("a.jpg", 1, 3, 10, 'a'));
    EXPECT_EQ(r.Receive(Chunk("b.jpg", 1, 2, 5, 'b')), R::Written);
    EXPECT_EQ(ReadAll((d / "a.jpg").string()), "good photo");
    EXPECT_EQ(r.Receive(Chunk("b.jpg", 2, 2, 5, 'c')), R::Completed);
    // Chunk 1 of b.jpg abandons the unfinished a.jpg, and the photo already in place keeps its
    // contents.
    EXPECT_EQ(ReadAll((d / "b.jpg").string()), "bbbbbccccc");
    // Nothing is left of the broken transfer.
    EXPECT_EQ(std::distance(fs::directory_iterator(d), {}), 2);
}

TEST(FileTransfer, ChunksOutOfOrderEndTheTransferAndNeverGrowTheFile)
{
    TReceiverBesidePhoto f("ft4", "p.jpg");
    const fs::path& d = f.Dir;
    TFileReceiver& r = f.Receiver;
    using R = TFileReceiver::TResult;
    struct Case {
        std::vector<std::pair<int, int>> chunks;  // number, count
        R last;
        bool replaced;  // the transfer completed: the photo is the new one
        const char* why;
    };
    const Case cases[] = {
        {{{1, 255}, {2, 255}, {2, 255}}, R::Refused, false, "chunk 2 repeated"},
        {{{1, 3}, {3, 3}}, R::Refused, false, "chunk 2 skipped"},
        {{{1, 3}, {2, 3}, {1, 3}}, R::Written, false, "a new chunk 1 starts again"},
        {{{1, 2}, {2, 9}, {3, 9}}, R::Ignored, true, "later counts do not stretch chunk 1's"},
    };
    for (const Case& c : cases) {
        R last = R::Ignored;
        for (auto [number, count] : c.chunks)
            last = r.Receive(Chunk("p.jpg", number, count, 2048, 'x'));
        EXPECT_EQ(last, c.last) << c.why;
        // Close ends any unfinished transfer. The checks that follow require the old photo to be
        // intact and the folder to hold just that one entry, with no partial file.
        r.Close();
        // The photo in place is never touched by a broken transfer; no part is left.
        EXPECT_EQ(
            ReadAll((d / "p.jpg").string()), c.replaced ? std::string(4096, 'x') : "good photo")
            << c.why;
        EXPECT_EQ(std::distance(fs::directory_iterator(d), {}), 1) << c.why;
        // The photo is rewritten for the next case, since the last case replaced it.
        std::ofstream(d / "p.jpg") << "good photo";
    }
    // Repeating chunk 2 without end never writes more than the announced chunks.
    r.Receive(Chunk("q.jpg", 1, 255, 2048, 'q'));
    // After the first repeat refuses the transfer and ends it, later copies of chunk 2 find
    // nothing open, so q.jpg is never created.
    for (int i = 0; i < 1000; ++i) r.Receive(Chunk("q.jpg", 2, 255, 2048, 'q'));
    r.Close();
    EXPECT_FALSE(fs::exists(d / "q.jpg"));
    EXPECT_EQ(std::distance(fs::directory_iterator(d), {}), 1);
}

TEST(FileTransfer, BadChunksChangeNothing)
{
    const TScratchFolder folder("kestrun-slot-ft3");
    const fs::path d = folder.Path();
    TFileReceiver r;
    r.SetFolder((d / "PImage").string());
    using R = TFileReceiver::TResult;
    struct Case {
        TFileChunkPacket chunk;
        R result;
        const char* why;
    };
    const Case cases[] = {
        {Chunk("a.jpg", 1, 0, 10, 'x'), R::Ignored, "chunk total 0"},
        {Chunk("a.jpg", 2, 3, 10, 'x'), R::Ignored, "a later chunk without an open file"},
        {Chunk("../evil", 1, 1, 10, 'x'), R::Refused, "a path out of the folder"},
        {Chunk("/etc/passwd", 1, 1, 10, 'x'), R::Refused, "an absolute path"},
        {Chunk("..", 1, 1, 10, 'x'), R::Refused, "the parent"},
    };
    for (const Case& c : cases) {
        // Bad counts and out-of-order chunks are Ignored, while names that escape the folder are
        // Refused; in every case the receiver stays closed.
        EXPECT_EQ(r.Receive(c.chunk), c.result) << c.why;
        EXPECT_FALSE(r.IsOpen()) << c.why;
    }
    EXPECT_FALSE(fs::exists(d / "evil"));
    // Neither the escaping name nor the valid but bad chunk leaves a file behind.
    EXPECT_FALSE(fs::exists(d / "PImage" / "a.jpg"));
}

}  // namespace
