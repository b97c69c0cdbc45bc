// Moves from the socket to the painted board: 300 live moves of one game, as bytes in
// chunks of a socket read, through the session's gate and dispatcher, the main window's
// queue decision, the game window's board and the shared painter of the shown view.
// The counter full_repaints must stay 0: a move redraws its points, never the board.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "board/GoBoard.h"
#include "client/app/SessionVariables.h"
#include "client/game/GameControls.h"
#include "client/game/GameForm.h"
#include "client/session/Session.h"
#include "client/tests/GameTestHost.h"
#include "platform/backend/Headless.h"
#include "platform/loop/EventLoop.h"

namespace {

constexpr int kMoves = 300;

class MemorySocket final : public ISessionSocket {
public:
    explicit MemorySocket(const std::vector<uint8_t>& data) : Data(data) { }
    void Rewind() { Pos = 0; }
    bool IsActive() const override { return true; }
    int ReceiveLength() override { return int(Data.size() - Pos); }
    int ReceiveBuf(void* buffer, int count) override
    {
        const size_t n = std::min(Data.size() - Pos, size_t(count));
        std::memcpy(buffer, Data.data() + Pos, n);
        Pos += n;
        return int(n);
    }
    int SendBuf(const void*, int count) override { return count; }
    void Close() override { }

private:
    const std::vector<uint8_t>& Data;
    size_t Pos = 0;
};

// 300 legal moves of random play at a fixed seed, as 55015 messages.
std::vector<uint8_t> MoveStream()
{
    TGoBoardState state;
    InitBoardState(19, state);
    TGoBoard board(GoModeNormal, state, TBoardNumbering{});
    std::mt19937 rng(2026);
    std::vector<uint8_t> bytes;
    while (board.MoveCount() < kMoves) {
        const int x = int(rng() % 19) + 1, y = int(rng() % 19) + 1;
        if (!board.IsLegal(x, y)) continue;
        board.PlayMove(x, y);
        uint8_t scratch[kEncodeScratch];
        const TMovePacket p =
            MakeMovePacket(0, uint16_t(board.MoveCount()), uint8_t(x), uint8_t(y), 10000);
        const size_t n = Encode(p, std::span<uint8_t>(scratch));
        bytes.insert(bytes.end(), scratch, scratch + n);
    }
    return bytes;
}

void BM_ThreeHundredMovesToThePaintedBoard(benchmark::State& st)
{
    ResetApplicationForTests();
    UseHeadlessBackend().Reset();
    LiveGVar().Clear();
    LiveGVar().NameA = "viewer";
    auto* holder = new TForm(Application());
    TGameTestHost host(holder);
    auto* form = new TGameForm(Application(), &host);
    const int cell = int(st.range(0));
    const int side = 19 * cell + 18;
    holder->SetBounds(0, 0, side + 260, side);
    holder->Show();
    host.shownSlot = 0;
    form->ManualDock(holder, nullptr, alClient);
    form->Show();

    TGameOpenPacket open;
    open.Slot = 0;
    open.BlackTime = open.WhiteTime = 10800;
    host.slots[0].Open = true;

    const std::vector<uint8_t> stream = MoveStream();
    MemorySocket socket(stream);
    TSession session(&socket);
    session.SetConnected(true);
    session.OnMoveReceived = [&](const TMovePacket& p) {
        TGameSlot& s = host.slots[p.Slot];
        if (s.QueueInUse || !form->IsLiveIdle())
            s.QueueMove(p);
        else
            form->ApplyServerMove(p);
    };
    int repaints = 0;
    for (auto _ : st) {
        st.PauseTiming();
        form->ResetView();
        form->StartGame(0, open);
        form->RefreshShown();
        Application()->ProcessMessages();
        socket.Rewind();
        const int before = host.box->PaintCount();
        st.ResumeTiming();
        // A read turn takes a bounded number of messages; the loop would come back while
        // bytes wait.
        while (session.IsConnected() &&
            (socket.ReceiveLength() > 0 || session.PendingChunkBytes() > 0))
            session.SocketRead();
        Application()->ProcessMessages();  // the paint pass presents what was drawn
        st.PauseTiming();
        repaints += host.box->PaintCount() - before;
        if (form->Board().MoveCount() != kMoves) {
            st.SkipWithError("not every move was played");
            break;
        }
        st.ResumeTiming();
    }
    st.counters["full_repaints"] = repaints;
    st.counters["moves"] = kMoves;
    ResetApplicationForTests();
}
BENCHMARK(BM_ThreeHundredMovesToThePaintedBoard)
    ->Arg(25)
    ->Arg(40)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond);

}  // namespace
