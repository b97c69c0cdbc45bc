// What one received chat line costs the whole client: from the session's message to the
// lobby memo's layout done, through the main window's own handlers on the headless
// backend (decoding, the chat line's formatting, the memo's insert, key matching, wrap
// and the chat's trimming). A typical lobby line, and the flood's worst case: 2048 bytes
// without a blank, cut over many display lines. The paint of the change is measured
// apart, since the loop paints once per turn whatever the number of lines.
#include "client/app/SessionVariables.h"
#include "client/chat/ChatForm.h"
#include "client/fuzz/ScratchMainWindow.h"
#include "client/forms/MainForm.h"
#include "client/session/Packets.h"
#include "client/session/Session.h"
#include "client/session/SessionSocket.h"
#include "memo/SpanMemo.h"
#include "platform/loop/EventLoop.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

class ConnectedSocket final : public ISessionSocket {
public:
    bool IsActive() const override { return true; }
    int ReceiveLength() override { return 0; }
    int ReceiveBuf(void*, int) override { return 0; }
    int SendBuf(const void*, int count) override { return count; }
    void Close() override { }
};

// The main window after start-up, logged in.
TMainForm* MainWindow()
{
    static ConnectedSocket socket;
    static TMainForm* form = [] {
        TMainForm* main = ScratchMainWindow();
        EventLoop::Main().ProcessPending();
        main->Session.SetSocket(&socket);
        main->Session.SetConnected(true);
        TLiveGVar& g = LiveGVar();
        g.LoggedIn = true;
        g.NameB = "viewer";
        return main;
    }();
    return form;
}

std::vector<uint8_t> LobbyLine(const std::string& text)
{
    TUserTag speaker{};
    speaker.UserNo = 77;
    speaker.Kind = kClientKind;
    speaker.Level = 5;
    StrToFixed10("baduk77", speaker.Name1);
    uint8_t scratch[kEncodeScratch];
    size_t n = Encode(
        MakeChatPacket(PacketCode::LobbyChat, 100, speaker, text), std::span<uint8_t>(scratch));
    return {scratch, scratch + n};
}

TSpanMemoU* LobbyMemo(TMainForm* form) { return form->Chat.LobbyChat()->Memo; }

// Lines dispatched one by one into a lobby memo already holding a full chat's lines.
void ReceiveLines(benchmark::State& state, const std::string& text, bool paint)
{
    TMainForm* form = MainWindow();
    const std::vector<uint8_t> message = LobbyLine(text);
    for (int i = 0; i < 130; ++i) form->Session.DispatchPacket(message);
    EventLoop::Main().ProcessPending();
    for (auto _ : state) {
        form->Session.DispatchPacket(message);
        if (paint) EventLoop::Main().ProcessPending();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["display_lines"] = LobbyMemo(form)->Lines().Count();
    state.counters["paragraphs"] = LobbyMemo(form)->ParagraphCount();
}

// A typical lobby line: goal under 20 us.
void BM_ReceivedLobbyLine(benchmark::State& state)
{
    ReceiveLines(state, "오늘 이세돌 9단 대국 정말 재미있네요 ^^ 다들 어떻게 보세요?", false);
}
BENCHMARK(BM_ReceivedLobbyLine)->Unit(benchmark::kMicrosecond);

void BM_ReceivedLobbyLineAndPainted(benchmark::State& state)
{
    ReceiveLines(state, "오늘 이세돌 9단 대국 정말 재미있네요 ^^ 다들 어떻게 보세요?", true);
}
BENCHMARK(BM_ReceivedLobbyLineAndPainted)->Unit(benchmark::kMicrosecond);

// The flood's line: 2048 bytes without a blank.
void BM_ReceivedUnbreakableLine(benchmark::State& state)
{
    ReceiveLines(state, std::string(2048, 'x'), false);
}
BENCHMARK(BM_ReceivedUnbreakableLine)->Unit(benchmark::kMicrosecond);

}  // namespace
