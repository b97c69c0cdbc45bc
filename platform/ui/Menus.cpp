/*
 * Holds a menu tree of TMenuItem objects linked by parent_. A deleted item frees its sub-items and
 * unlinks itself from its parent. TPopupMenu::Popup opens the first level through ShowLevel, which
 * shows a borderless modal form holding a TMenuView. Choosing a sub-menu calls ShowLevel again
 * from inside that view, so nested ShowModal calls mirror the open levels. All levels share one
 * TMenuSession, which records the chosen item and whether everything must close. closeAll is
 * checked as each nested level returns, and the chosen item's Click runs only after every level
 * has closed. The alive_ flag and session_ let a menu freed while open abandon its views without
 * being touched again.
 */
#include "platform/ui/Menus.h"

#include <algorithm>
#include <cctype>

#include "platform/core/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UiInternal.h"

// ============ TMenuItem ============

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) { }

TMenuItem::~TMenuItem()
{
    // Each child's destructor calls parent_->Remove, which shrinks items_, so back() is a
    // different child on each pass.
    Destroying();
    while (!items_.empty()) delete items_.back();
    if (parent_) parent_->Remove(this);
}

TBitmap& TMenuItem::Bitmap()
{
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
    return *bitmap_;
}

void TMenuItem::SetChecked(bool v)
{
    checked_ = v;
    // Checking a radio item unchecks the others of its group under the same parent.
    if (v && radioItem_ && parent_) {
        for (TMenuItem* other : parent_->items_)
            if (other != this && other->radioItem_ && other->groupIndex_ == groupIndex_)
                other->checked_ = false;
    }
}

TMenuItem* TMenuItem::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[index];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item) return;
    // An item can have only one parent. The walk up from this through its ancestors rejects
    // inserting an item into itself or into one of its descendants.
    if (item->parent_) throw EInvalidOperation("Menu inserted twice");
    for (TMenuItem* p = this; p; p = p->parent_)
        if (p == item) throw EInvalidOperation("Menu inserted into itself");
    // An out-of-range index is clamped, so Insert(99, x) on three items appends.
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(items_.begin(), items_.end(), item);
    // An item not in the list is ignored. A removed item is only unlinked, not freed.
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
}

// Items checks the bounds; the destructor unlinks the item.
void TMenuItem::Delete(int index) { delete Items(index); }

void TMenuItem::Clear()
{
    while (!items_.empty()) delete items_.back();
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Each "&" is dropped and the character after it kept as written: "&File" becomes "File" and
// "A&&B" becomes "A&B". A lone "&" at the end is kept.
static std::string StripAmpersands(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

TMenuItem* TMenuItem::Find(const std::string& caption) const
{
    std::string want = StripAmpersands(caption);
    for (TMenuItem* i : items_)
        if (SameText(StripAmpersands(i->caption_), want)) return i;
    return nullptr;
}

void TMenuItem::Click()
{
    if (!enabled_) return;
    // A radio item checks itself, unchecking the rest of its group before the handler runs.
    if (radioItem_) SetChecked(true);
    if (OnClick) {
        TNotifyEvent handler = OnClick;  // the handler may free this item
        handler(this);
    }
}

// ============ the menu window ============

class TMenuView;

// One opening of a menu: its open levels, and the choice once made.
struct TMenuSession {
    // The leaf item picked; it stays null when the menu was cancelled or abandoned.
    TMenuItem* chosen = nullptr;
    // Set when every level must close. Each outer level checks it when its sub-menu returns.
    bool closeAll = false;
    std::vector<TMenuView*> views;  // open levels, outermost first
};
using MenuSession = TMenuSession;

namespace {

// Declared ahead because TMenuView::Choose opens sub-levels through it.
void ShowLevel(TMenuItem* parent, TPoint at, int avoidLeft, MenuSession& s);

}  // namespace

class TMenuView : public TCustomControl {
public:
    TMenuView(TComponent* owner, TMenuItem* parent, MenuSession& s)
        : TCustomControl(owner), parent_(parent), s_(s)
    {
        s_.views.push_back(this);
        controlStyle_ = csOpaque;  // no mouse capture of its own: the menu holds it while open
        SetTabStop(true);
        SetColor(clMenu);
        // Only items visible at opening are listed, and indexes below refer to this list.
        for (int i = 0; i < parent->Count(); ++i)
            if (parent->Items(i)->Visible()) items_.push_back(parent->Items(i));
    }

    ~TMenuView() override
    {
        // Views unregister themselves, so the session lists only levels that still exist.
        s_.views.erase(std::remove(s_.views.begin(), s_.views.end(), this), s_.views.end());
    }

    // The menu is being freed: forget its items and close.
    void Abandon()
    {
        // Items are dropped before closing, so no freed item is painted or chosen afterwards.
        items_.clear();
        hot_ = -1;
        CloseLevel();
    }

    TSize Measure()
    {
        // A canvas without a window, used only to measure text.
        TCanvas c(nullptr);
        c.Font().Assign(Font());
        int w = 0, h = 0;
        leftArea_ = 16;
        for (TMenuItem* i : items_)
            if (i->HasBitmap()) leftArea_ = std::max(leftArea_, i->Bitmap().Width());
        for (TMenuItem* i : items_) {
            h += i->IsLine() ? kMenuLineHeight : kMenuItemHeight;
            TRect r{0, 0, 0, 0};
            c.DrawText(i->Caption(), r, DT_CALCRECT | DT_SINGLELINE);
            w = std::max(w, r.Width());
        }
        return TSize{w + leftArea_ + 8 + 24 + 2, h + 2};
    }

    TRect ItemRect(int index) const
    {
        int y = 1;
        // Heights are summed from the top border. Index 2 after an item and a separator starts at
        // 1 + 19 + 8 = 28.
        for (int i = 0; i < index; ++i)
            y += items_[i]->IsLine() ? kMenuLineHeight : kMenuItemHeight;
        return TRect{
            1, y, Width() - 1, y + (items_[index]->IsLine() ? kMenuLineHeight : kMenuItemHeight)};
    }

    int ItemAt(TPoint p) const
    {
        if (!PtInRect(ClientRect(), p)) return -1;
        for (int i = 0; i < static_cast<int>(items_.size()); ++i)
            if (ItemRect(i).Contains(p)) return i;
        return -1;
    }

    bool Selectable(int i) const
    {
        // Separators are never selectable. Disabled items are, and Choose rejects them.
        return i >= 0 && i < static_cast<int>(items_.size()) && !items_[i]->IsLine();
    }

protected:
    void Paint() override
    {
        TCanvas* c = Canvas();
        TRect r = ClientRect();
        c->Brush().SetColor(clMenu);
        c->FillRect(r);
        TRect e = r;
        c->DrawEdge(e, EDGE_RAISED, BF_RECT);
        c->Font().Assign(Font());
        for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
            TMenuItem* it = items_[i];
            TRect ir = ItemRect(i);
            if (it->IsLine()) {
                // A separator is an etched line across the middle of its 8-pixel slot.
                int y = ir.Top + kMenuLineHeight / 2 - 1;
                TRect line{ir.Left + 1, y, ir.Right - 1, y + 2};
                c->DrawEdge(line, EDGE_ETCHED, BF_TOP);
                continue;
            }
            // The hot item is highlighted even when disabled, but its text stays gray.
            bool hot = i == hot_ && it->Enabled();
            bool hotDisabled = i == hot_ && !it->Enabled();
            c->Brush().SetColor(hot || hotDisabled ? clHighlight : clMenu);
            c->FillRect(ir);
            TColor text = !it->Enabled() ? clGrayText : hot ? clHighlightText : clMenuText;
            if (it->HasBitmap()) {
                TBitmap& b = it->Bitmap();
                c->BitBltBitmap(ir.Left + 2, ir.Top + (ir.Height() - b.Height()) / 2, b.Width(),
                    b.Height(), b, 0, 0, SRCCOPY);
            }
            if (it->Checked()) {
                c->Pen().SetColor(text);
                c->Brush().SetColor(text);
                // The check mark, or a dot for a radio item, is centred in the left area drawn
                // over any bitmap.
                int cx = ir.Left + 2 + leftArea_ / 2, cy = (ir.Top + ir.Bottom) / 2;
                if (it->RadioItem()) {
                    c->Ellipse(cx - 3, cy - 3, cx + 3, cy + 3);
                } else {
                    for (int k = 0; k < 3; ++k) {
                        c->MoveTo(cx - 3, cy - 1 + k);
                        c->LineTo(cx - 1, cy + 1 + k);
                        c->LineTo(cx + 4, cy - 4 + k);
                    }
                }
            }
            c->Font().SetColor(text);
            c->Font().SetStyle(it->Default() ? TFontStyles{fsBold} : TFontStyles{});
            c->Brush().SetStyle(bsClear);
            // Text is clipped 20 pixels short of the right edge to leave room for the sub-menu
            // arrow.
            TRect tr{ir.Left + leftArea_ + 8, ir.Top, ir.Right - 20, ir.Bottom};
            c->DrawText(it->Caption(), tr, DT_SINGLELINE | DT_VCENTER);
            c->Brush().SetStyle(bsSolid);
            if (it->Count() > 0) {
                int ax = ir.Right - 10, ay = (ir.Top + ir.Bottom) / 2;
                c->Pen().SetColor(text);
                c->Brush().SetColor(text);
                std::vector<TPoint> tri{{ax - 2, ay - 4}, {ax - 2, ay + 4}, {ax + 2, ay}};
                c->Polygon(tri);
            }
        }
    }

    void Dispatch(TMessage& m) override
    {
        switch (m.Msg) {
        case WM_GETDLGCODE:
            // All keys are wanted, so arrows, Tab and letters reach this view rather than dialog
            // navigation.
            m.Result = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
            return;
        case WM_MOUSEMOVE: {
            int i = ItemAt(LParamToPoint(m.LParam));
            // Moving over a gap inside the window clears the hot item. Leaving the window keeps
            // it.
            if (i != hot_ && (i >= 0 || PtInRect(ClientRect(), LParamToPoint(m.LParam)))) SetHot(i);
            return;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // The view holds the mouse capture, so a press outside arrives here and closes the
            // whole menu.
            if (!PtInRect(ClientRect(), LParamToPoint(m.LParam))) {
                s_.closeAll = true;
                CloseLevel();
            }
            return;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            // Acting on release lets a press on the opener, a drag and a release pick an item.
            int i = ItemAt(LParamToPoint(m.LParam));
            if (Selectable(i)) Choose(i);
            return;
        }
        case WM_KEYDOWN:
            switch (m.WParam) {
            case VK_UP:
                Step(-1);
                return;
            case VK_DOWN:
                Step(1);
                return;
            case VK_RETURN:
                if (Selectable(hot_)) Choose(hot_);
                return;
            case VK_RIGHT:
                // Right only opens a sub-menu; on a leaf item it does nothing.
                if (Selectable(hot_) && items_[hot_]->Count() > 0) Choose(hot_);
                return;
            case VK_LEFT:
            // Left and Escape close only this level. The outer level stays open because closeAll
            // is not set.
            case VK_ESCAPE:
                CloseLevel();
                return;
            case VK_MENU:
                s_.closeAll = true;
                CloseLevel();
                return;
            default:
                return;
            }
        case WM_CHAR: {
            char16_t ch = static_cast<char16_t>(m.WParam);
            for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
                char16_t a = AcceleratorOf(items_[i]->Caption());
                // Only ASCII input is compared, after lower-casing, with each caption's
                // accelerator. The first match is chosen at once.
                if (a && ch < 0x80 &&
                    static_cast<char16_t>(std::tolower(static_cast<int>(ch))) == a) {
                    SetHot(i);
                    Choose(i);
                    return;
                }
            }
            return;
        }
        case WM_CAPTURECHANGED:
            // Losing the capture, as when a sub-level takes it, must not close this level.
            return;
        default:
            TCustomControl::Dispatch(m);
        }
    }

private:
    void SetHot(int i)
    {
        if (i == hot_) return;
        hot_ = i;
        Invalidate();
    }
    void Step(int dir)
    {
        int n = static_cast<int>(items_.size());
        if (n == 0) return;
        int i = hot_;
        for (int k = 0; k < n; ++k) {
            // With no hot item, Down starts at 0 and Up at n - 1: (0 - 1 + n) % n. The walk wraps
            // and skips separators. After n tries without a selectable item nothing changes.
            i = ((i < 0 ? (dir > 0 ? -1 : 0) : i) + dir + n) % n;
            if (Selectable(i)) {
                SetHot(i);
                return;
            }
        }
    }
    void CloseLevel()
    {
        // Setting the modal result ends this level's ShowModal call in ShowLevel.
        if (auto* f = GetParentForm(this)) f->SetModalResult(mrCancel);
    }
    void Choose(int i)
    {
        TMenuItem* it = items_[i];
        if (!it->Enabled()) return;
        if (it->Count() > 0) {
            TRect ir = ItemRect(i);
            // The sub-level opens beside this one's right edge, aligned with the item. This
            // level's left screen edge is passed so a sub-level short of room opens to the left.
            TPoint at = ClientToScreen(TPoint{Width() - 3, ir.Top - 1});
            // Blocks until the sub-level closes. If it closed everything, this level closes too,
            // and so on outward.
            ShowLevel(it, at, ClientToScreen(TPoint{0, 0}).X, s_);
            // Back from the sub-menu: the mouse belongs to this level again.
            SetCaptureControl(this);
            if (auto* f = GetParentForm(this); f && f->Window())
                CurrentBackend().SetCapture(f->Window());
            if (s_.closeAll) CloseLevel();
            return;
        }
        // A leaf item is recorded and all levels close; its Click runs later in Popup.
        s_.chosen = it;
        s_.closeAll = true;
        CloseLevel();
    }

    TMenuItem* parent_;
    MenuSession& s_;
    std::vector<TMenuItem*> items_;
    int hot_ = -1;
    int leftArea_ = 16;
};

namespace {

void ShowLevel(TMenuItem* parent, TPoint at, int avoidLeft, MenuSession& s)
{
    auto* form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetFormStyle(fsStayOnTop);
    // Every level uses the same font name and 12-pixel height as Popup's measuring view, so
    // measured and shown sizes agree.
    form->Font().SetName("굴림체");
    form->Font().SetHeight(-12);
    auto* view = new TMenuView(form, parent, s);
    view->SetParent(form);
    TSize size = view->Measure();
    // Kept on the screen: a menu that would leave it opens to the other side.
    TRect work = CurrentBackend().WorkArea();
    int x = at.X, y = at.Y;
    // Example: at.X 900, width 110, work.Right 1000 overflows. With avoidLeft 700 the level goes
    // to 590, and with -1 to 890. The top-left clamp after this wins over both.
    if (x + size.cx > work.Right) x = avoidLeft >= 0 ? avoidLeft - size.cx : work.Right - size.cx;
    if (y + size.cy > work.Bottom) y = work.Bottom - size.cy;
    x = std::max(x, static_cast<int>(work.Left));
    y = std::max(y, static_cast<int>(work.Top));
    form->SetBounds(x, y, size.cx, size.cy);
    view->SetBounds(0, 0, size.cx, size.cy);
    form->SetActiveControl(view);
    // The capture is taken once the form is shown and has a window.
    form->OnShow = [view, form](TObject*) {
        SetCaptureControl(view);
        if (form->Window()) CurrentBackend().SetCapture(form->Window());
    };
    form->ShowModal();
    // The capture control is cleared only if this view still holds it.
    if (GetCaptureControl() == view) SetCaptureControl(nullptr);
    CurrentBackend().ReleaseCapture();
    delete form;
}

bool Contains(TMenuItem* root, TMenuItem* item)
{
    // The root itself counts, and the search goes through every level.
    if (root == item) return true;
    for (int i = 0; i < root->Count(); ++i)
        if (Contains(root->Items(i), item)) return true;
    return false;
}

}  // namespace

// ============ TPopupMenu ============

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(this)) { }

TPopupMenu::~TPopupMenu()
{
    *alive_ = false;
    // An open menu closes every level without a choice; Abandon keeps freed items out of the
    // views.
    if (session_) {
        session_->chosen = nullptr;
        session_->closeAll = true;
        for (TMenuView* v : session_->views) v->Abandon();
    }
    Destroying();
    SetPopupComponent(nullptr);
}

void TPopupMenu::SetPopupComponent(TComponent* c)
{
    // The free notification moves to the new component, so popupComponent_ is cleared when that
    // component is freed.
    if (popupComponent_) popupComponent_->RemoveFreeNotification(this);
    popupComponent_ = c;
    if (c) c->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == popupComponent_) popupComponent_ = nullptr;
    // The root item is owned through this component. Once it is freed, Popup does nothing.
    if (operation == opRemove && component == items_) items_ = nullptr;
}

void TPopupMenu::Popup(int x, int y)
{
    // A menu already open, or one without a root, does not open again.
    if (open_ || !items_) return;
    // OnPopup runs before the visibility check, so a handler can change the items. A menu with
    // nothing visible does not open, and OnClose does not run.
    if (OnPopup) OnPopup(this);
    bool any = false;
    for (int i = 0; i < items_->Count(); ++i) any = any || items_->Items(i)->Visible();
    if (!any) return;
    open_ = true;
    MenuSession s;
    // A menu of the right-aligned or centred kind is placed by its measured width.
    TPoint at{x, y};
    // A throwaway view with the same font measures the width. At 110 pixels, paRight moves the
    // point left by 110 and paCenter by 55. It unregisters from s when it leaves scope.
    if (alignment_ != paLeft) {
        TMenuView view(nullptr, items_, s);
        view.Font().SetName("굴림체");
        view.Font().SetHeight(-12);
        int w = view.Measure().cx;
        at.X -= alignment_ == paRight ? w : w / 2;
    }
    // The local copy keeps the flag readable after this menu is freed.
    std::shared_ptr<bool> alive = alive_;
    session_ = &s;
    try {
        ShowLevel(items_, at, -1, s);
    } catch (...) {
        // State is restored only if the menu still exists, and the exception goes on.
        if (*alive) {
            open_ = false;
            session_ = nullptr;
        }
        throw;
    }
    if (!*alive) return;
    session_ = nullptr;  // freed while open: nothing of it may be touched
    open_ = false;
    // OnClose runs before the chosen item's click.
    if (OnClose) OnClose(this);
    // The chosen item is clicked only if it is still in this menu's tree; handlers may have
    // removed or freed it.
    if (s.chosen && items_ && Contains(items_, s.chosen)) s.chosen->Click();
}

bool ui_detail::PopupContextMenu(TComponent* component, TControl* control, TPoint screen)
{
    auto* menu = dynamic_cast<TPopupMenu*>(component);
    // Only a TPopupMenu with AutoPopup is shown; the control becomes its PopupComponent first.
    if (!menu || !menu->AutoPopup()) return false;
    menu->SetPopupComponent(control);
    menu->Popup(screen.X, screen.Y);
    return true;
}

bool ShowContextMenu(TControl* control, TPoint screen)
{
    // The control answers WM_CONTEXTMENU; a nonzero result means a menu was shown.
    return control && control->Perform(WM_CONTEXTMENU, 0, PointToLParam(screen)) != 0;
}
