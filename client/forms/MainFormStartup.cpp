#include "client/forms/MainFormStartup.h"

#include "client/app/Diagnostics.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "client/app/SessionVariables.h"
#include "client/app/Settings.h"
#include "client/chat/ChatForm.h"
#include "client/chat/ChatLine.h"
#include "client/chat/ChatSpans.h"
#include "client/chat/DisplayMemo.h"
#include "client/forms/LoginForm.h"
#include "client/forms/MainForm.h"
#include "client/game/CommentaryPanel.h"
#include "client/game/EvalPopup.h"
#include "client/game/GameForm.h"
#include "platform/core/TextCodec.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"

TClientOptions ParseClientOptions(const std::vector<std::string>& args)
{
    TClientOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            o.Headless = true;
        } else if (a == "--snapshot-dir") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                o.Error = "--snapshot-dir needs a folder";
                return o;
            }
            o.SnapshotDir = args[++i];
        } else if (a == "--auto-login") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                o.Error = "--auto-login needs a nickname";
                return o;
            }
            o.AutoLogin = args[++i];
        } else if (a == "--help" || a == "-h") {
            o.Help = true;
        } else if (a == "--") {
            o.RecordArgs.insert(
                o.RecordArgs.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            o.Error = "unknown option " + a;
            return o;
        } else {
            o.RecordArgs.push_back(a);
        }
    }
    return o;
}

std::string ClientUsage()
{
    return "usage: kestrun [--headless] [--snapshot-dir DIR] [--auto-login NICK] [record.sgf]\n"
           "  Without a record, logs in to a broadcast server from the server list of\n"
           "  KESTRUN_WEB_HOST. --headless runs without a display; --snapshot-dir writes a\n"
           "  PNG of each shown window there while running and on exit; --auto-login answers\n"
           "  the login dialog with NICK (for runs where nobody can type).\n";
}

void InitializeClientUnits()
{
    LiniUnit();
    InitializeSessionVariables();
    LiniInfo();
}

TMainForm* CreateClientForms(const std::vector<std::string>& recordArgs)
{
    Application()->Initialize();
    Application()->SetTitle("MorvaneLive");
    TMainForm* form = nullptr;
    Application()->CreateForm(form);
    form->SetCommandLine(recordArgs);
    form->Chat.CreateLobbyPanel();
    form->Games.CreateReferenceWindow();
    return form;
}

void SetAutoLogin(const std::string& nickname)
{
    if (nickname.empty()) {
        SetModalStartHook({});
        return;
    }
    SetModalStartHook([nickname](TCustomForm* form) {
        auto* login = dynamic_cast<TLoginForm*>(form);
        if (!login) return;
        login->edName->SetText(nickname);
        login->OkButtonClick(login->OkButton);
    });
}

namespace {

// A PNG of one shown top-level form; false (with the reason) when it cannot be written.
bool SnapshotForm(TCustomForm* form, const std::string& path, std::string* error)
{
    if (!form || !form->Showing() || !form->Surface() || form->Parent()) return false;
    form->Update();
    // A picture is encoded again only when its form shows something else than when it was
    // taken; hashing the pixels costs far less than encoding them.
    static std::map<std::string, size_t> taken;
    const TBitmap& surface = *form->Surface();
    const size_t hash = std::hash<std::string_view>{}(
                            std::string_view(reinterpret_cast<const char*>(surface.Bits()),
                                size_t(surface.Stride()) * size_t(surface.Height()))) ^
        (size_t(surface.Width()) << 20) ^ size_t(surface.Height());
    std::error_code ec;
    auto it = taken.find(path);
    if (it != taken.end() && it->second == hash && std::filesystem::exists(path, ec)) return true;
    try {
        SavePngFile(surface, path);
        taken[path] = hash;
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace

int WriteFormSnapshots(const std::string& dir, std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    int written = 0;
    for (int i = 0; i < Screen()->FormCount(); ++i) {
        TCustomForm* form = Screen()->Forms(i);
        if (!form) continue;
        const std::string name = form->Name().empty() ? form->ClassName() : form->Name();
        if (SnapshotForm(form, (fs::path(dir) / (name + ".png")).string(), error)) ++written;
    }
    return written;
}

namespace {

// The views of the tour in its order: the lobby, the four live games, the record opened
// from a file, the commentators' review and the first game's evaluation.
enum TTourView : int {
    kTourLobby = 0,
    kTourRecord = kFileSlot + 1,
    kTourReview,
    kTourEvaluation,
    kTourViews
};

std::string TourViewName(int view)
{
    switch (view) {
    case kTourLobby:
        return "lobby";
    case kTourRecord:
        return "record";
    case kTourReview:
        return "review";
    case kTourEvaluation:
        return "evaluation";
    default:
        return "game" + std::to_string(view);
    }
}

// Distinct speakers of other users' lines in a chat memo: such a line opens with the
// speaker's name span (one's own line and the notices do not).
int OtherSpeakers(const TSpanMemoU* memo)
{
    std::set<std::string> names;
    for (int i = 0; i < MemoParagraphCount(memo); ++i) {
        const std::string line = MemoParagraphUtf8(memo, i);
        if (line.rfind(ChatKeys::Name, 0) != 0) continue;
        const size_t stop = line.find(ChatKeys::Stop, ChatKeys::kKeyLength);
        if (stop != std::string::npos)
            names.insert(line.substr(ChatKeys::kKeyLength, stop - ChatKeys::kKeyLength));
    }
    return int(names.size());
}

// Whether a commentary memo shows a comment (a notice line with text).
bool ShowsComment(const TSpanMemoU* memo)
{
    for (int i = 0; i < MemoParagraphCount(memo); ++i) {
        const std::string line = MemoParagraphUtf8(memo, i);
        if (line.rfind(ChatKeys::Notice, 0) == 0 && !ChatDisplayText(Utf8ToUtf16(line)).empty())
            return true;
    }
    return false;
}

// The tour: each view is shown and its picture taken once it shows what it is there for
// (a game's commentary, the review's moves, the lobby's chat), or as it stands once it has
// waited WaitMs for that; views that show it are taken again in later laps.
class TViewTour {
public:
    TViewTour(TMainForm* form, std::string dir, TViewTourOptions options)
        : form_(form), dir_(std::move(dir)), options_(std::move(options))
    {
    }

    void Tick()
    {
        if (MainForm() != form_) return;
        if (!LiveGVar().LoggedIn && !RecordShown()) return;
        const uint64_t now = EventLoop::Main().NowMs();
        for (int v = 0; v < kTourViews; ++v) {
            if (!Available(v))
                since_[size_t(v)] = 0;
            else if (since_[size_t(v)] == 0)
                since_[size_t(v)] = now;
        }
        if (shownAt_ && now - shownAt_ < options_.StepMs) return;
        // First a view that shows its state and has no such picture yet, then one that has
        // waited long enough for a picture as it stands, then the next lap's picture.
        for (const TNeed need : {kNeedComplete, kNeedAsItStands, kNeedLap}) {
            for (int i = 1; i <= kTourViews; ++i) {
                const int v = (current_ + i) % kTourViews;
                if (Needs(v, now) != need) continue;
                Take(v, now);
                return;
            }
        }
    }

private:
    enum TNeed { kNeedNothing, kNeedComplete, kNeedAsItStands, kNeedLap };
    enum TTaken { kNotTaken, kTakenAsItStood, kTakenComplete };

    bool RecordShown() const
    {
        const TepSpeedButton* tab = form_->CtrlBtn[size_t(kTourRecord)];
        return tab && tab->Visible();
    }
    TGameForm* Game(int slot) const
    {
        return form_->Games.IsSlotOpen(slot)
            ? dynamic_cast<TGameForm*>(form_->Games.GameFormOfSlot(slot))
            : nullptr;
    }
    // The first live game whose commentators' review is open.
    TGameForm* ReviewedGame() const
    {
        for (int slot = 0; slot < kLiveSlotCount; ++slot)
            if (TGameForm* g = Game(slot); g && g->ServerReview && g->Mode == ModeReview) return g;
        return nullptr;
    }
    static int ReviewMoves(const TGameForm& g)
    {
        return g.Board().MoveCount() - g.Board().FirstNumberedMove();
    }

    bool Available(int v) const
    {
        if (v == kTourLobby) return true;
        if (v <= kLiveSlotCount) return Game(v - 1) != nullptr;
        if (v == kTourRecord) return RecordShown();
        if (v == kTourReview) return ReviewedGame() != nullptr;
        return taken_[size_t(kTourEvaluation)] == kNotTaken && Game(0) != nullptr;
    }

    // Whether the view, once shown, shows what it is there for. Before it is shown this
    // is read from the state the view will show; after, from what it shows.
    bool Complete(int v) const
    {
        if (v == kTourLobby) {
            const TChatForm* chat = form_->Chat.LobbyChat();
            return !LiveGVar().LoggedIn ||
                (chat && OtherSpeakers(chat->Memo) >= kLobbySpeakers);
        }
        if (v <= kLiveSlotCount) {
            const TGameForm* g = Game(v - 1);
            if (!g || !g->IsLiveIdle()) return false;
            if (g->IsShown()) return ShowsComment(form_->Games.Commentary->Memo);
            const TGameSlot& slot = form_->Games.Slots[size_t(v - 1)];
            for (int i = 0; i < slot.NoteCount(); ++i)
                if (slot.Note(i).Type == NoteComment &&
                    slot.Note(i).MoveNumber == g->ShownMoveNumber())
                    return true;
            return false;
        }
        if (v == kTourReview) {
            const TGameForm* g = ReviewedGame();
            return g && ReviewMoves(*g) > reviewMoves_;
        }
        if (v == kTourRecord) return true;
        // The first game's evaluation, of its live board, comes last, once the other views
        // have their pictures.
        if (const TGameForm* g = Game(0); !g || !g->IsLiveIdle()) return false;
        for (int other = kTourLobby; other <= kTourRecord; ++other)
            if (Available(other) && taken_[size_t(other)] != kTakenComplete) return false;
        return true;
    }

    TNeed Needs(int v, uint64_t now) const
    {
        if (!Available(v)) return kNeedNothing;
        const TTaken taken = taken_[size_t(v)];
        const bool complete = Complete(v);
        if (complete && (taken != kTakenComplete || v == kTourReview)) return kNeedComplete;
        if (taken == kNotTaken && now - since_[size_t(v)] >= options_.WaitMs)
            return kNeedAsItStands;
        if (complete && v != kTourEvaluation) return kNeedLap;
        return kNeedNothing;
    }

    void Take(int v, uint64_t now)
    {
        current_ = v;
        shownAt_ = now;
        const std::string name = TourViewName(v);
        TGameForm* reviewed = v == kTourReview ? ReviewedGame() : nullptr;
        if (reviewed)
            form_->SetTab(reviewed->Slot + 1);
        else if (v == kTourEvaluation)
            form_->SetTab(1);
        else
            form_->SetTab(v == kTourLobby ? 0 : v);
        if (v == kTourEvaluation)
            if (TGameForm* g = Game(0)) g->ToolButtonClick(0);
        // What the view shows once shown decides; a view that turned out not to show it
        // yet gets its picture as it stands only when its wait is over.
        const bool complete = Complete(v);
        if (!complete &&
            (taken_[size_t(v)] != kNotTaken || now - since_[size_t(v)] < options_.WaitMs))
            return;
        if (!Picture(form_, name)) return;
        if (v == kTourEvaluation) Picture(form_->Games.Evaluation, name + "-popup");
        taken_[size_t(v)] = complete ? kTakenComplete : kTakenAsItStood;
        if (reviewed) reviewMoves_ = complete ? ReviewMoves(*reviewed) : 0;
        if (!complete)
            ReportCause("view-" + name + ".png shows the view without " + Awaited(v) +
                " (waited " + std::to_string(options_.WaitMs / 1000) + " s)");
        if (options_.OnPicture) options_.OnPicture("view-" + name + ".png", complete);
    }

    static const char* Awaited(int v)
    {
        if (v == kTourLobby) return "other viewers' chat";
        if (v == kTourReview) return "review moves";
        if (v == kTourEvaluation) return "the other views' pictures first";
        return "commentary";
    }

    bool Picture(TCustomForm* shown, const std::string& name)
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::create_directories(dir_, ec);
        return SnapshotForm(shown, (fs::path(dir_) / ("view-" + name + ".png")).string(), nullptr);
    }

    // The lobby's picture waits for this many other people talking.
    static constexpr int kLobbySpeakers = 2;

    TMainForm* form_;
    std::string dir_;
    TViewTourOptions options_;
    std::array<TTaken, kTourViews> taken_{};
    std::array<uint64_t, kTourViews> since_{};
    int current_ = kTourViews - 1;  // the lobby comes first
    uint64_t shownAt_ = 0;
    int reviewMoves_ = 0;  // the review moves the review's last picture shows
};

}  // namespace

void StartViewTour(TMainForm* form, const std::string& dir, TViewTourOptions options)
{
    const uint32_t poll = std::clamp<uint32_t>(options.StepMs, 1, 100);
    auto tour = std::make_shared<TViewTour>(form, dir, std::move(options));
    EventLoop::Main().AddTimer(poll, [tour] { tour->Tick(); });
}
