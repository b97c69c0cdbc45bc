/*
 * Behaviour of the lobby panel, reached through InfoForm() while one exists. The constructor
 * registers the form and builds its controls, and FormCreate then sets defaults. FormShow fills
 * the captions, banners and default photos once, and the game buttons call ShowGame, which reads
 * GameInfoTable and loads photos from the live folder's PImage. selected_ holds game + 1 so that 0
 * means none, which MakeSBtnClick and ReloadPhotos rely on. The splitter handlers keep the upper
 * left panel's share of the height.
 */
#include "client/info/InfoForm.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "client/app/SessionVariables.h"
#include "client/chat/ChatLine.h"
#include "client/chat/DisplayMemo.h"
#include "client/game/FileTransfer.h"
#include "client/game/GameSlot.h"
#include "client/info/InfoControls.h"
#include "controls/VfxScrollText.h"
#include "platform/core/Numeric.h"
#include "platform/core/TextCodec.h"
#include "platform/graphics/Picture.h"
#include "resources/pictures/Pictures.h"
#include "platform/net/HttpClient.h"

namespace {

TInfoForm* theInfoForm = nullptr;

std::string FieldText(std::span<const char> field) { return NetworkTextCp949(FixedView(field)); }

std::string OrNone(const std::string& s) { return s.empty() ? "None" : s; }

}  // namespace

TInfoForm* InfoForm() { return theInfoForm; }

std::string PhotoPath(const std::string& liveDir, const std::string& field)
{
    // A field naming "." or "..", or holding any slash or backslash, gives "", so a photo is never
    // looked for outside PImage: "a/b.jpg" gives "" while "p1.jpg" gives liveDir/PImage/p1.jpg.
    if (field.empty() || field == "." || field == ".." ||
        field.find_first_of("/\\") != std::string::npos)
        return {};
    return (std::filesystem::path(liveDir) / "PImage" / field).string();
}

TInfoForm::TInfoForm(TComponent* owner) : TForm(owner)
{
    theInfoForm = this;
    BuildLayout();
}

TInfoForm::~TInfoForm()
{
    // Only the registered form clears the pointer, so an older form's destruction does not drop a
    // newer one.
    if (theInfoForm == this) theInfoForm = nullptr;
}

void TInfoForm::FormCreate(TObject*)
{
    ratio_ = 0.8;
    selected_ = 0;
    firstShow_ = true;
    atMin_ = atMax_ = false;
    MakeSBtn->SetGlyph(ResourceBitmap("img24"));
    MakeSBtn->SetCaption("  View");
    for (int g = 0; g < kGames; ++g)
        GIBtn[static_cast<size_t>(g)]->SetCaption("View" + std::to_string(g + 1));
    for (TControl* c : std::initializer_list<TControl*>{
             this, MakeSBtn, GIBtn[0], GIBtn[1], GIBtn[2], GIBtn[3], Title, WName, BName, HName}) {
        c->Font().SetName("Arial");
    }
}

void TInfoForm::FormShow(TObject*)
{
    if (!firstShow_) return;
    firstShow_ = false;
    ShowBanner(kPageKind);
    ScrlText->Start(0);
    WName->SetCaption("White");
    BName->SetCaption("Black");
    Title->SetCaption("Game Information");
    LoadPhoto(WhitePhoto, "", "white.jpg");
    LoadPhoto(BlackPhoto, "", "black.jpg");
}

void TInfoForm::ShowBanner(int pageKind)
{
    if (pageKind != kPageKind) return;
    WebB->Navigate(WebHostUrl("/2008_amateur/ebody.htm"));
    WebA->Navigate(WebHostUrl("/2008_amateur/ebanner.htm"));
}

void TInfoForm::SetTickerLine(const std::string& line)
{
    ScrlText->Lines().Clear();
    ScrlText->Lines().Add(line);
    // A new notice comes in from the right edge.
    if (ScrlText->Scroll()) ScrlText->Start(0);
}

std::string TInfoForm::TickerLine() const
{
    return ScrlText->Lines().Count() ? ScrlText->Lines().Get(0) : std::string();
}

void TInfoForm::GIBtn1Click(TObject* sender)
{
    auto* button = dynamic_cast<TComponent*>(sender);
    if (!button) return;
    intptr_t g = button->Tag();
    // Tags 0 to 3 are set by the layout; a sender whose tag is out of range is ignored.
    if (g < 0 || g >= kGames) return;
    ShowGame(static_cast<int>(g));
}

void TInfoForm::SetGameSlot(int slot)
{
    // Slot 0 is enabled and shown at once; slots 1 to 3 only become selectable, and any other
    // number is ignored.
    if (slot == 0) {
        GIBtn[0]->SetEnabled(true);
        ShowGame(0);
    } else if (slot >= 1 && slot < kGames) {
        GIBtn[static_cast<size_t>(slot)]->SetEnabled(true);
    }
}

void TInfoForm::ShowGame(int game)
{
    selected_ = game + 1;
    for (int g = 0; g < kGames; ++g) GIBtn[static_cast<size_t>(g)]->SetDown(g == game);
    const TGameInfoPacket& info = GameInfoTable()[static_cast<size_t>(game)].Info;
    Title->SetCaption(FieldText(info.Title));
    BName->SetCaption(FieldText(info.BlackName));
    WName->SetCaption(FieldText(info.WhiteName));
    std::string commentator = OrNone(FieldText(info.Commentator));
    std::string caster = OrNone(FieldText(info.Caster));
    HName->SetCaption("comment: " + commentator + "  " + "cast: " + caster);

    Memo->Lines().Clear();
    AddMemoLine(Memo, NetworkTextCp949(info.MemoView(), true));
    // Scrolls back one page from the current position, stopped at the top: position 540 with 5
    // visible lines of 18 gives 450.
    Memo->ScrollToY(
        std::max(0, Memo->VerticalPosition() - Memo->VisibleLines() * Memo->DisplayLineHeight()));
    LoadPhotos(game);
}

void TInfoForm::LoadPhotos(int game)
{
    const TGameInfoPacket& info = GameInfoTable()[static_cast<size_t>(game)].Info;
    LoadPhoto(WhitePhoto, Cp949ToUtf8(FixedView(info.WhitePhoto)), "white.jpg");
    LoadPhoto(BlackPhoto, Cp949ToUtf8(FixedView(info.BlackPhoto)), "black.jpg");
}

void TInfoForm::LoadPhoto(TImage* image, const std::string& field, const char* fallback)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // The field's file is tried first, then the fallback; when neither loads, the image keeps its
    // previous picture.
    for (const std::string& path : {PhotoPath(LiveDir, field), PhotoPath(LiveDir, fallback)}) {
        // Without a live folder the path would be relative to the working folder, so nothing is
        // loaded.
        if (LiveDir.empty() || path.empty() || !fs::is_regular_file(path, ec)) continue;
        // Whatever lies in the folder, a photo is never read beyond a photo's size.
        const auto size = fs::file_size(path, ec);
        if (ec || size > kMaxPhotoBytes) continue;
        try {
            TPicture picture;
            picture.LoadFromFile(path);
            image->Picture().SetGraphic(std::make_unique<TBitmap>(picture.Bitmap()));
            return;
        } catch (const std::exception&) {
            // An unreadable photo is only a missing one: try the default.
        }
    }
}

// A selected_ of 0 (nothing chosen) loads game 1's photos.
void TInfoForm::ReloadPhotos() { LoadPhotos(selected_ > 0 ? selected_ - 1 : 0); }

void TInfoForm::MakeSBtnClick(TObject*)
{
    if (!LiveGVar().LoggedIn || selected_ < 1 || selected_ > kGames) return;
    if (OnShowGame) OnShowGame(selected_);
}

void TInfoForm::ResetSlots(int userEntries)
{
    selected_ = 0;
    fresh_.fill(true);
    // A negative count gives an empty list.
    entrySlots_.assign(static_cast<size_t>(std::max(0, userEntries)), -1);
}

void TInfoForm::LSplitterMoved(TObject*)
{
    atMin_ = atMax_ = false;
    const int base = LBaseP->Height();
    // A height below 65 snaps to 65. Otherwise, less than 40 left below snaps the height to base -
    // 40: base 400 and height 370 become 360.
    if (LeftTP->Height() <= kMinUpper - 1) {
        LeftTP->SetHeight(kMinUpper);
        atMin_ = true;
    } else if (base - LeftTP->Height() < kMinLower) {
        LeftTP->SetHeight(base - kMinLower);
        atMax_ = true;
    }
    // The ratio is taken over the height above the minimum: 300 of base 400 gives 300/335, about
    // 0.90. A base under 67 gives 1.0, so the divisor never falls to 1 or below.
    ratio_ =
        base < kMinUpper + 2 ? 1.0 : static_cast<double>(LeftTP->Height()) / (base - kMinUpper);
}

void TInfoForm::LBasePResize(TObject*)
{
    if (!LeftTP || !LBaseP) return;
    const int base = LBaseP->Height();
    // A snapped edge stays snapped on resize; otherwise the ratio is reapplied: ratio 300/335 on
    // base 500 gives Round(435 × 0.896) = 390.
    if (atMin_)
        LeftTP->SetHeight(kMinUpper);
    else if (atMax_)
        LeftTP->SetHeight(std::max(0, base - kMinLower));
    else
        LeftTP->SetHeight(std::max(0, static_cast<int>(Round((base - kMinUpper) * ratio_))));
}

std::string TInfoForm::CheckConsistency() const
{
    if (std::string problem = TForm::CheckConsistency(); !problem.empty()) return problem;
    if (selected_ < 0 || selected_ > kGames) return "the selected game is out of range";
    if (ratio_ < 0) return "a negative splitter ratio";
    return "";
}
