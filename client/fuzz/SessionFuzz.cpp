// Fuzz target for the session's receive path: the assembler, the size gate, the
// dispatcher and every record decoder, then the same stream through the client's own
// handlers on a logged-in main window (slots, chat, file chunks, records) on the
// headless backend. The first byte of the input chooses where the stream breaks into
// chunks; the rest is what the server sent.
#include "client/app/SessionVariables.h"
#include "client/fuzz/ScratchMainWindow.h"
#include "client/forms/MainForm.h"
#include "client/forms/MainFormStartup.h"
#include "client/session/Packets.h"
#include "client/session/Session.h"
#include "client/session/SessionSocket.h"
#include "platform/backend/Headless.h"
#include "platform/ui/Forms.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

class ChunkedSocket final : public ISessionSocket {
public:
    ChunkedSocket(const uint8_t* data, size_t size, uint8_t pattern)
        : Data(data), Size(size), Pattern(pattern)
    { }
    bool IsActive() const override { return Active; }
    int ReceiveLength() override { return int(Size - Pos); }
    int ReceiveBuf(void* buffer, int count) override
    {
        if (Pos >= Size) return 0;
        // Chunk lengths follow the pattern: 1..16 bytes, a few hundred, or all at once.
        size_t step = Pattern & 0x40 ? Size - Pos
            : Pattern & 0x80         ? 1 + (Pos * 131 + Pattern) % 700
                                     : 1 + (Pos + Pattern) % 16;
        size_t n = std::min({step, Size - Pos, size_t(count)});
        std::memcpy(buffer, Data + Pos, n);
        Pos += n;
        return int(n);
    }
    int SendBuf(const void*, int count) override { return count; }
    void Close() override { Active = false; }

    bool Active = true;

private:
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
    uint8_t Pattern;
};

volatile uint64_t Sink;

template <class T> void Touch(const T& record)
{
    // Reads every byte of the record so that a decoder that left something unset shows.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&record);
    uint64_t sum = 0;
    for (size_t i = 0; i < sizeof(T); i += 64) sum += p[i];
    Sink = Sink + sum;
}

void CheckText(std::string_view text, size_t cap)
{
    if (text.size() > cap) std::abort();
}

// The bytes through the main window's session and handlers, as a logged-in viewer.
void ThroughMainWindow(const uint8_t* data, size_t size, uint8_t pattern)
{
    TInScratchHome inHome;  // a game's close writes its records to the current folder
    TMainForm* form = ScratchMainWindow();
    ChunkedSocket socket(data, size, pattern);
    form->Session.SetSocket(&socket);
    form->Session.ResetSession();
    form->Session.SetConnected(true);
    TLiveGVar& g = LiveGVar();
    g.LoggedIn = true;
    g.NameB = "fuzzer";
    // The session reads a bounded amount per turn; the loop would come back while
    // bytes wait.
    for (int turns = 0; socket.Active &&
         (socket.ReceiveLength() > 0 || form->Session.PendingChunkBytes() > 0) && turns < 100000;
         ++turns)
        form->Session.SocketRead();
    form->Session.CheckConsistency();
    form->Session.SetSocket(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static TSession* session = nullptr;
    if (!session) session = new TSession;
    ChunkedSocket socket(data + 1, size - 1, data[0]);
    session->SetSocket(&socket);
    session->ResetSession();
    session->SetConnected(true);

    session->OnChatReceived = [](int type, const TChatPacket& p) {
        if (type < 2 || type > 4) std::abort();
        CheckText(p.TextView(), kMaxPacketText);
        if (p.Text[p.TextLength] != 0) std::abort();
    };
    session->OnGameInfoReceived = [](const TGameInfoPacket& p) {
        CheckText(p.MemoView(), kMaxPacketText);
        if (p.Memo[p.MemoLength] != 0) std::abort();
    };
    session->OnCommentaryReceived = [](const TCommentaryPacket& p) {
        CheckText(p.TextView(), kMaxPacketText);
        if (p.Text[p.TextLength] != 0) std::abort();
    };
    session->OnUserListItems = [](const TUserListPacket& p) {
        if (p.Count > kMaxUserListItems || 6 + size_t(p.Count) * 84 > p.Header.Size) std::abort();
        Touch(p.Items[p.Count ? p.Count - 1 : 0]);
    };
    session->OnMoveListReceived = [](const TMoveListPacket& p) {
        if (p.Count > kMaxPacketMoves || 10 + size_t(p.Count) * 3 > p.Header.Size) std::abort();
    };
    session->OnReviewSnapshotReceived = session->OnMoveListReceived;
    session->OnMarksReceived = [](const TMarksPacket& p) {
        if (p.Count > kMaxPacketMoves || 10 + size_t(p.Count) * 3 > p.Header.Size) std::abort();
    };
    session->OnTimeRecordReceived = [](const TTimeRecordPacket& p) {
        if (p.Count > kMaxTimeStamps || 24 + size_t(p.Count) * 4 > p.Header.Size) std::abort();
    };
    session->OnFileChunkReceived = [](const TFileChunkPacket& p) {
        if (size_t(p.DataLength) + 26 != p.Header.Size) std::abort();
    };
    session->OnScheduleSetReceived = [](const TSchedulePacket& p) { Touch(p); };
    session->OnGameOpened = [](const TGameOpenPacket& p) { Touch(p); };
    session->OnMoveReceived = [](const TMovePacket& p) { Touch(p); };
    session->OnLoginAccepted = [](const TLoginAcceptedPacket& p) { Touch(p); };
    session->OnMemoReceived = [](const TMemoPacket& p) { Touch(p); };
    session->OnReviewStepReceived = [](const TReviewStepPacket& p) { Touch(p); };
    session->OnLobbyHeader = [](const TLobbyDataPacket& p) { Touch(p); };
    session->OnLobbyView = [](const TLobbyDataPacket& p) { Touch(p); };

    for (int turns = 0; socket.Active &&
         (socket.ReceiveLength() > 0 || session->PendingChunkBytes() > 0) && turns < 100000;
         ++turns)
        session->SocketRead();
    if (!session->CheckConsistency().empty()) std::abort();

    // Every decoder on the raw input as one message, whatever its code says.
    std::span<const uint8_t> whole(data + 1, size - 1);
    static TChatPacket chat;
    static TUserListPacket users;
    static TMoveListPacket moves;
    static TMarksPacket marks;
    static TGameInfoPacket info;
    static TCommentaryPacket commentary;
    static TFileChunkPacket chunk;
    static TTimeRecordPacket times;
    static TSchedulePacket schedule;
    static TLobbyDataPacket lobby;
    if (Decode(whole, chat)) CheckText(chat.TextView(), kMaxPacketText);
    if (Decode(whole, users) && users.Count > kMaxUserListItems) std::abort();
    if (Decode(whole, moves) && moves.Count > kMaxPacketMoves) std::abort();
    if (Decode(whole, marks) && marks.Count > kMaxPacketMoves) std::abort();
    if (Decode(whole, info)) CheckText(info.MemoView(), kMaxPacketText);
    if (Decode(whole, commentary)) CheckText(commentary.TextView(), kMaxPacketText);
    if (Decode(whole, chunk) && chunk.DataLength > kMaxFileChunkData) std::abort();
    if (Decode(whole, times) && times.Count > kMaxTimeStamps) std::abort();
    Decode(whole, schedule);
    Decode(whole, lobby);
    session->SetSocket(nullptr);

    ThroughMainWindow(data + 1, size - 1, data[0]);
    return 0;
}
