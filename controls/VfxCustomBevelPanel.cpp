/*
 * Frames a panel with the face controller's bevel when it supplies one, else with the panel's own.
 * That bevel sets the client rectangle used for aligning children and for the grip. It also
 * decides whether CreateParams asks for the native border (bmWindows mode) and how frames are
 * drawn on focus and mouse changes. Changes of the own bevel arrive through BackUpdate and either
 * repaint or re-create the window.
 */
#include "controls/VfxCustomBevelPanel.h"

#include <algorithm>

#include "controls/VfxApplication.h"

TVfxCustomBevelPanel::TVfxCustomBevelPanel(TComponent* owner)
    : TVfxCustomPanel(owner), bevel_(std::make_unique<TVfxBevel>())
{
    // Marks the bevel as owned by a windowed control, which makes CM_VFXBEVELCHANGED re-create the
    // window in Dispatch.
    bevel_->SetWindowedOwner(true);
    bevel_->OnChange = [this](TObject* sender) { BackUpdate(sender); };
}

TVfxCustomBevelPanel::~TVfxCustomBevelPanel()
{
    Destroying();
    // Detaching the handler keeps bevel changes during destruction from reaching BackUpdate.
    bevel_->OnChange = nullptr;
}

TVfxBevel& TVfxCustomBevelPanel::EffectiveBevel()
{
    TVfxBevel* face = GetFaceBevel();
    return face ? *face : *bevel_;
}

TRect TVfxCustomBevelPanel::GetGripArea()
{
    TRect r = EffectiveBevel().GetClientRect(ClientRect());
    // An inner rectangle ending at (200, 100) with scroll-bar size s gives the grip (200 - s, 100
    // - s, 200, 100).
    r.Left = r.Right - kScrollBarSize;
    r.Top = r.Bottom - kScrollBarSize;
    return r;
}

bool TVfxCustomBevelPanel::ShowDesignFrame()
{
    TVfxBevel& bevel = EffectiveBevel();
    return bevel.TotalWidth() == 0 && bevel.Mode() != bmWindows;
}

void TVfxCustomBevelPanel::ThemeChanged()
{
    if (!Showing() || (ComponentState() & (csLoading | csReading))) return;
    // Only non-windowed children are sent WM_THEMECHANGED here; the panel then re-creates its own
    // window.
    for (int i = 0; i < ControlCount(); ++i)
        if (!Controls(i)->IsWinControl()) Controls(i)->Perform(WM_THEMECHANGED);
    RecreateWnd();
}

void TVfxCustomBevelPanel::BackUpdate(TObject* sender)
{
    if (VfxComponentBusy(this)) return;
    if (sender != bevel_.get()) {
        TVfxCustomPanel::BackUpdate(sender);
    } else if (refreshOnly_) {
        Refresh();
    } else {
        RecreateWnd();
    }
}

void TVfxCustomBevelPanel::MouseEnter()
{
    MarkMouseAbove();
    if (!HasFocus() && DrawsFrames() && !IsFocused()) DrawFocusedFrame();
    TVfxCustomPanel::MouseEnter();
}

void TVfxCustomBevelPanel::DoEnter()
{
    if ((!HasFocus() && DrawsFrames()) || FaceController()) DrawFocusedFrame();
    TVfxCustomPanel::DoEnter();
}

void TVfxCustomBevelPanel::PaintEffectiveBevel()
{
    EffectiveBevel().PaintBevel(*Canvas(), ClientRect(), IsTransparent());
}

void TVfxCustomBevelPanel::DrawFocusedFrame()
{
    if (EffectiveBevel().Mode() == bmWindows)
        TVfxCustomPanel::DrawFocusedFrame();
    else
        PaintEffectiveBevel();
}

void TVfxCustomBevelPanel::DrawNormalFrame()
{
    if (GetFaceBevel()) {
        PaintEffectiveBevel();
        return;
    }
    if (HasFocus() || !DrawsFrames() || MouseAbove()) return;
    TVfxBevel& bevel = EffectiveBevel();
    if (bevel.Mode() == bmWindows) {
        TVfxCustomPanel::DrawNormalFrame();
        return;
    }
    // The bands the bevel covers go back to the background; the next Paint draws it again.
    const int t = bevel.TotalWidth(), s = bevel.TotalWidthWithShadow();
    const int w = Width(), h = Height();
    FillControl(TRect{0, 0, w, t});
    FillControl(TRect{0, t, t, h});
    FillControl(TRect{t, h - s - 1, w, h});
    FillControl(TRect{w - s, t, w, h - s});
}

void TVfxCustomBevelPanel::AlignControls(TControl* control, TRect& rect)
{
    rect = EffectiveBevel().GetClientRect(rect);
    TVfxCustomPanel::AlignControls(control, rect);
}

void TVfxCustomBevelPanel::CreateParams(TCreateParams& params)
{
    TVfxCustomPanel::CreateParams(params);
    if (EffectiveBevel().Mode() != bmWindows) return;
    // A bmWindows bevel uses the native border: a sunken client edge with Ctl3D, else a plain
    // border, and a themed panel drops both.
    if (Ctl3D())
        params.ExStyle |= WS_EX_CLIENTEDGE;
    else
        params.Style |= WS_BORDER;
    if (UseXPTheme()) {
        params.ExStyle &= ~WS_EX_CLIENTEDGE;
        params.Style &= ~WS_BORDER;
    }
}

void TVfxCustomBevelPanel::Paint()
{
    PaintBackground();
    const bool designing = ComponentState() & csDesigning;
    // At design time an unframed panel shows only the dashed outline, unless it is a size grip
    // only.
    if (designing && ShowDesignFrame() && !SizeGripOnly()) {
        DrawDashedFrame();
        return;
    }
    // The bevel is painted directly when focused, when frames are off, at design time or with a
    // face bevel; otherwise DrawNormalFrame decides.
    if (IsFocused() || !DrawsFrames() || designing || GetFaceBevel())
        PaintEffectiveBevel();
    else
        DrawNormalFrame();
    if (!SizeGripOnly()) return;
    const TRect grip = GetGripArea();
    if (UseXPTheme())
        VfxDrawThemeBackground(statusThemeHandle_, Canvas(), 3, 1, grip);
    else
        VfxDrawSizeGrip(*Canvas(), grip);
}

void TVfxCustomBevelPanel::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CM_CTL3DCHANGED:
        // CreateParams picks the border by Ctl3D, so the window is re-created when that border is
        // in use and not themed away.
        if (EffectiveBevel().Mode() == bmWindows && !UseXPTheme()) RecreateWnd();
        TVfxCustomPanel::Dispatch(m);
        return;
    case CM_VFXBEVELCHANGED:
        if (bevel_->WindowedOwner()) RecreateWnd();
        return;
    default:
        TVfxCustomPanel::Dispatch(m);
    }
}

void VfxDrawSizeGrip(TCanvas& canvas, const TRect& rect)
{
    // Three ridges, each a highlight line and two shadow lines, with a gap of face colour.
    const int size = std::min(rect.Width(), rect.Height());
    const TColor pattern[4] = {clBtnFace, clBtnHighlight, clBtnShadow, clBtnShadow};
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect(rect);
    // Diagonal d runs from (Right-1, Bottom-1-d) to (Right-2-d, Bottom). d = 4, 8 and 12 fall on
    // the face entry and are skipped, giving ridges at 1-3, 5-7 and 9-11; a grip smaller than 12
    // pixels loses the outer ones.
    for (int d = 1; d < size && d <= 12; ++d) {
        const TColor color = pattern[d % 4];
        if (color == clBtnFace) continue;
        canvas.Pen().SetStyle(psSolid);
        canvas.Pen().SetWidth(1);
        canvas.Pen().SetColor(color);
        canvas.MoveTo(rect.Right - 1, rect.Bottom - 1 - d);
        canvas.LineTo(rect.Right - 2 - d, rect.Bottom);
    }
}
