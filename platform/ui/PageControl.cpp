/*
 * Implements tabbed pages. The page control keeps the ordered list of its sheets and the active
 * one, and each sheet keeps a back pointer; InsertPage and RemovePage update both sides together.
 * Only the active sheet is visible, and every sheet is sized to the display rectangle below the
 * tab row whenever pages change or the control is resized or realigned. Tabs are laid out left to
 * right by measuring their captions in the control's font, afresh on each hit test and paint. A
 * user's change goes through ChangeByUser and fires OnChanging and OnChange; SetActivePage from
 * code fires neither.
 */
#include "platform/ui/PageControl.h"

#include "platform/ui/Forms.h"

#include <algorithm>

// ============ TTabSheet ============

TTabSheet::TTabSheet(TComponent* owner) : TCustomControl(owner)
{
    // A sheet stays hidden until its page control makes it the active page.
    controlStyle_ |= csAcceptsControls;
    SetColor(clBtnFace);
    SetVisible(false);
}

// Destroying() comes before RemovePage, so RemovePage sees IsDestroying and does not reparent a
// sheet that is going away.
TTabSheet::~TTabSheet()
{
    Destroying();
    if (pageControl_) pageControl_->RemovePage(this);
}

// pageControl_ is written only by InsertPage and RemovePage. Removing the sheet from its old
// control first keeps it in at most one list.
void TTabSheet::SetPageControl(TPageControl* pc)
{
    if (pc == pageControl_) return;
    if (pageControl_) pageControl_->RemovePage(this);
    if (pc) pc->InsertPage(this);
}

// The back pointer is set only while the sheet is listed, so the search finds it and the index
// stays in range.
int TTabSheet::PageIndex() const
{
    if (!pageControl_) return -1;
    auto& p = pageControl_->pages_;
    return static_cast<int>(std::find(p.begin(), p.end(), this) - p.begin());
}

void TTabSheet::SetTabVisible(bool v)
{
    tabVisible_ = v;
    if (pageControl_) pageControl_->Invalidate();
}

void TTabSheet::SetText(const std::string& text)
{
    TCustomControl::SetText(text);
    if (pageControl_) pageControl_->Invalidate();
}

// ============ TPageControl ============

TPageControl::TPageControl(TComponent* owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
    SetColor(clBtnFace);
    controlStyle_ = csAcceptsControls | csClickEvents | csCaptureMouse | csSetCaption;
}

// Sheets are only detached, not deleted. Their destructors then find no page control and skip
// RemovePage.
TPageControl::~TPageControl()
{
    Destroying();
    for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const
{
    if (index < 0 || index >= PageCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return pages_[index];
}

// The back pointer is written before SetActivePage, which ignores pages whose pageControl_ is not
// this control. The first inserted page becomes active.
void TPageControl::InsertPage(TTabSheet* page)
{
    pages_.push_back(page);
    page->pageControl_ = this;
    page->SetParent(this);
    if (!active_) SetActivePage(page);
    PlaceSheets();
    Invalidate();
}

// When the active page is removed, the page now at its index takes its place, or the last page if
// it was last; e.g. removing index 2 of 3 activates min(2, 1) = 1. No page is activated while the
// control itself is being destroyed.
void TPageControl::RemovePage(TTabSheet* page)
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    int index = static_cast<int>(it - pages_.begin());
    pages_.erase(it);
    page->pageControl_ = nullptr;
    if (active_ == page) {
        active_ = nullptr;
        if (!pages_.empty() && !IsDestroying())
            SetActivePage(pages_[std::min(index, PageCount() - 1)]);
    }
    // A destroying sheet, or one already moved to another parent, is left alone.
    if (!page->IsDestroying() && page->Parent() == this) page->SetParent(nullptr);
    Invalidate();
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    // A page of another control is ignored; nullptr leaves no page active.
    if (page && page->pageControl_ != this) return;
    if (page == active_) return;
    // The focus must not stay on a page that is hidden.
    TCustomForm* form = GetParentForm(this);
    bool hadFocus = form && active_ && form->FocusedControl() &&
        active_->ContainsControl(form->FocusedControl());
    if (active_) active_->SetVisible(false);
    active_ = page;
    if (active_) {
        // The sheets are placed before the page is shown, so it appears at the display rectangle.
        PlaceSheets();
        active_->SetVisible(true);
        active_->BringToFront();
    }
    // The hidden page held the focus, so it moves to the page control itself when that can take
    // it.
    if (hadFocus && form) {
        if (CanFocus()) SetFocus();
    }
    Invalidate();
}

void TPageControl::SetActivePageIndex(int index)
{
    // An out-of-range index leaves no page active.
    SetActivePage(index >= 0 && index < PageCount() ? pages_[index] : nullptr);
}

void TPageControl::ChangeByUser(TTabSheet* page)
{
    if (!page || page == active_) return;
    bool allow = true;
    // A handler may set allow to false to veto the change, and OnChange then does not fire.
    if (OnChanging) OnChanging(this, allow);
    if (!allow) return;
    SetActivePage(page);
    if (OnChange) OnChange(this);
}

void TPageControl::SelectNextPage(bool goForward)
{
    int n = PageCount();
    if (n == 0) return;
    // With no active page the search starts from index 0.
    int i = std::max(0, ActivePageIndex());
    for (int k = 1; k <= n; ++k) {
        // The double modulo keeps the index non-negative; e.g. n = 3, i = 0, backward, k = 1 gives
        // ((0 - 1) % 3 + 3) % 3 = 2. Pages whose tabs are hidden are skipped. If only the active
        // tab is visible, the search reaches it at k = n and ChangeByUser ignores it.
        int j = ((i + (goForward ? k : -k)) % n + n) % n;
        if (pages_[j]->TabVisible()) {
            ChangeByUser(pages_[j]);
            return;
        }
    }
}

// A canvas with no surface is used only to measure the font. The tab row is the text height plus
// 6, and never less than 18.
int TPageControl::TabHeight() const
{
    TCanvas c(nullptr);
    c.Font().Assign(Font());
    return std::max(18, c.GetTextMetrics().tmHeight + 6);
}

// Tabs start at x = 2, and each visible tab is its caption width plus 12; e.g. captions 30 and 40
// wide give tab 0 from 2 to 44 and tab 1 from 44 to 96. A hidden tab gets an empty rectangle.
TRect TPageControl::TabRect(int index) const
{
    if (index < 0 || index >= PageCount() || !pages_[index]->TabVisible()) return TRect{};
    TCanvas c(nullptr);
    c.Font().Assign(Font());
    int x = 2;
    for (int i = 0; i < index; ++i) {
        if (!pages_[i]->TabVisible()) continue;
        TRect r{0, 0, 0, 0};
        c.DrawText(pages_[i]->Caption(), r, DT_CALCRECT | DT_SINGLELINE);
        x += r.Width() + 12;
    }
    TRect r{0, 0, 0, 0};
    c.DrawText(pages_[index]->Caption(), r, DT_CALCRECT | DT_SINGLELINE);
    return TRect{x, 2, x + r.Width() + 12, TabHeight()};
}

int TPageControl::IndexOfTabAt(TPoint p) const
{
    for (int i = 0; i < PageCount(); ++i)
        if (TabRect(i).Contains(p)) return i;
    return -1;
}

// The client area below the tab row, shrunk by 4 on every side. It is clamped to zero width or
// height when the control is too small.
TRect TPageControl::DisplayRect() const
{
    TRect r = ClientRect();
    r.Top += TabHeight();
    r.Inflate(-4, -4);
    r.Top -= 0;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    if (r.Right < r.Left) r.Right = r.Left;
    return r;
}

void TPageControl::PlaceSheets()
{
    TRect d = DisplayRect();
    for (TTabSheet* p : pages_) p->SetBoundsRect(d);
}

// The sheets are sized before the inherited alignment runs.
void TPageControl::AlignControls(TControl* control, TRect& rect)
{
    PlaceSheets();
    TCustomControl::AlignControls(control, rect);
}

std::vector<std::string> TPageControl::AutomationItems() const
{
    std::vector<std::string> out;
    for (TTabSheet* p : pages_) out.push_back(p->Caption());
    return out;
}

// The active tab is drawn 2 pixels larger on each side, and its bottom reaches 1 pixel into the
// body so that it covers the body's top edge.
void TPageControl::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush().SetColor(Color());
    c->FillRect(r);
    TRect body{r.Left, TabHeight(), r.Right, r.Bottom};
    TRect e = body;
    c->DrawEdge(e, EDGE_RAISED, BF_RECT);
    c->Font().Assign(Font());
    for (int i = 0; i < PageCount(); ++i) {
        TRect t = TabRect(i);
        if (t.IsEmpty()) continue;
        bool on = pages_[i] == active_;
        if (on) t.Inflate(2, 2);
        t.Bottom = TabHeight() + (on ? 1 : 0);
        c->Brush().SetColor(Color());
        c->FillRect(t);
        TRect te = t;
        c->DrawEdge(te, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        c->Brush().SetStyle(bsClear);
        TRect tt = t;
        c->DrawText(pages_[i]->Caption(), tt, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        c->Brush().SetStyle(bsSolid);
        if (on && Focused()) {
            TRect f = t;
            f.Inflate(-3, -3);
            c->DrawFocusRect(f);
        }
    }
}

void TPageControl::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    // A click on a tab focuses the control and changes the page, then falls through to the
    // inherited dispatch.
    case WM_LBUTTONDOWN: {
        int i = IndexOfTabAt(LParamToPoint(m.LParam));
        if (i >= 0) {
            if (CanFocus()) SetFocus();
            ChangeByUser(pages_[i]);
        }
        break;
    }
    case WM_GETDLGCODE:
        m.Result = DLGC_WANTARROWS;
        return;
    case WM_KEYDOWN:
        // DoKeyDown returning true means the key was already handled. Left and Right arrows are
        // not passed to the inherited dispatch.
        if (DoKeyDown(m)) return;
        if (m.WParam == VK_RIGHT || m.WParam == VK_LEFT) SelectNextPage(m.WParam == VK_RIGHT);
        return;
    case CM_DIALOGKEY:
        // Ctrl+Tab and Ctrl+Shift+Tab turn the pages from anywhere on the form.
        if (m.WParam == VK_TAB && (CurrentModifierState() & ssCtrl) && Showing()) {
            SelectNextPage(!(CurrentModifierState() & ssShift));
            m.Result = 1;
            return;
        }
        break;
    // The inherited resize runs first, then the sheets are fitted to the new size.
    case WM_SIZE:
        TCustomControl::Dispatch(m);
        PlaceSheets();
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_FONTCHANGED:
        Invalidate();
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(m);
}

// Checks that every page points back here, is parented here, and is visible exactly when it is the
// active page.
std::string TPageControl::CheckConsistency() const
{
    if (std::string problem = TCustomControl::CheckConsistency(); !problem.empty()) return problem;
    if (active_ && std::find(pages_.begin(), pages_.end(), active_) == pages_.end())
        return "the active page is not a page";
    for (TTabSheet* p : pages_) {
        if (p->pageControl_ != this || p->Parent() != this) return "a page belongs elsewhere";
        if (p->Visible() != (p == active_)) return "a page other than the active one shows";
    }
    return "";
}
