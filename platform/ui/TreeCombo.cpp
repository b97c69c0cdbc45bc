/*
 * Implements the tree combo's drop-down. SetDroppedDown builds an ownerless borderless form, moves
 * the lazily made tree into it and runs it with ShowModal. CloseUp clears dropForm_, releases
 * mouse capture and ends that modal loop with mrCancel, after which SetDroppedDown detaches the
 * tree and deletes the form. Callbacks hold a copy of the shared alive_ flag, which the destructor
 * clears, so one that runs after the combo is gone returns without touching it.
 */
#include "platform/ui/TreeCombo.h"

#include "platform/ui/Backend.h"
#include "platform/loop/EventLoop.h"
#include "platform/ui/Forms.h"

TCustomTreeCombo::TCustomTreeCombo(TComponent* owner) : TCustomEdit(owner)
{
    SetBounds(Left(), Top(), 216, 21);
    SetReadOnly(true);
    SetTabStop(true);
}

// Clearing alive_ makes every lambda holding the flag return early from now on, and dropping the
// free notification stops a drop-down form from notifying this combo once it is gone.
TCustomTreeCombo::~TCustomTreeCombo()
{
    *alive_ = false;
    if (dropForm_) dropForm_->RemoveFreeNotification(this);
}

// Made and hooked on the first call; if the tree is freed, Notification clears tree_ and the next
// call makes a new one.
TCustomTreeView* TCustomTreeCombo::Tree()
{
    if (!tree_) {
        tree_ = CreateTree();
        tree_->SetVisible(false);
        HookTree();
    }
    return tree_;
}

void TCustomTreeCombo::HookTree()
{
    tree_->SetWantAllKeys(true);
    std::shared_ptr<bool> alive = alive_;
    // The selection follows the pointer over the open tree.
    tree_->OnMouseMove = [this, alive](TObject*, TShiftState, int x, int y) {
        if (!*alive || !DroppedDown()) return;
        mouseInside_ = PtInRect(tree_->ClientRect(), TPoint{x, y});
        if (mouseInside_ && (tree_->GetHitTestInfoAt(x, y) & htOnItem))
            tree_->SetSelected(tree_->GetNodeAt(x, y));
    };
    tree_->OnMouseDown = [this, alive](TObject*, TMouseButton button, TShiftState, int x, int y) {
        if (!*alive || !DroppedDown() || button != mbLeft) return;
        // With capture on the tree, a press outside the drop-down arrives here with coordinates
        // outside its client area and closes it.
        if (!PtInRect(tree_->ClientRect(), TPoint{x, y})) {
            CloseUp();
            return;
        }
        if (!(tree_->GetHitTestInfoAt(x, y) & htOnItem)) return;
        TTreeNode* node = tree_->GetNodeAt(x, y);
        tree_->SetSelected(node);
        CloseUp();
        // NodePicked is posted to the main loop rather than called here; the posted call checks
        // again that the combo lives and the node still belongs to tree_.
        EventLoop::Main().Post([this, alive, node] {
            if (*alive && tree_ && node && node->TreeView() == tree_) NodePicked(node);
        });
    };
    tree_->OnKeyDown = [this, alive](TObject*, uint16_t& key, TShiftState) {
        if (!*alive || !DroppedDown()) return;
        if (key == VK_ESCAPE || key == VK_F4) {
            key = 0;
            CloseUp();
        } else if (key == VK_RETURN) {
            key = 0;
            TTreeNode* node = tree_->Selected();
            CloseUp();
            if (node) NodePicked(node);
        }
    };
}

void TCustomTreeCombo::SetImageIndex(int i)
{
    imageIndex_ = i;
    Invalidate();
}

void TCustomTreeCombo::SetImageList(TImageList* images)
{
    images_ = images;
    Invalidate();
}

TRect TCustomTreeCombo::TextArea() const
{
    TRect r = TCustomEdit::TextArea();
    // A picture reserves 21 pixels on the left, and the 17-pixel button plus a 2-pixel gap, 19
    // pixels in all, comes off the right.
    if (images_ && images_->Image(imageIndex_)) r.Left += 21;
    r.Right -= kButtonWidth + 2;
    return r;
}

void TCustomTreeCombo::Paint()
{
    TCustomEdit::Paint();
    TCanvas* c = Canvas();
    const TRect client = ClientRect();
    if (images_ && images_->Image(imageIndex_))
        images_->Draw(*c, 3, client.Height() / 2 - images_->Height() / 2, imageIndex_);
    // The drop-down button with its arrow.
    TRect b{client.Right - kButtonWidth, client.Top, client.Right, client.Bottom};
    c->Brush().SetColor(clBtnFace);
    c->FillRect(b);
    TRect edge = b;
    c->DrawEdge(edge, DroppedDown() ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT);
    PaintButtonGlyph(*c, b);
}

void TCustomTreeCombo::PaintButtonGlyph(TCanvas& c, const TRect& b)
{
    c.Pen().SetColor(Enabled() ? clBtnText : clGrayText);
    // Four rows, each one pixel shorter at both ends than the one above, form a downward triangle
    // centred one pixel above the button's middle.
    const int cx = (b.Left + b.Right) / 2, cy = (b.Top + b.Bottom) / 2 - 1;
    for (int i = 0; i < 4; ++i) {
        c.MoveTo(cx - 3 + i, cy + i);
        c.LineTo(cx + 4 - i, cy + i);
    }
}

TRect TCustomTreeCombo::DropRect() const
{
    const TPoint origin = ClientToScreen(TPoint{0, 0});
    // Drops above when the screen top plus height plus tree height passes the screen: at y 700,
    // height 21, tree 240 on a 900-pixel screen, 961 > 900 gives top 460.
    const int top = origin.Y + Height() + treeHeight_ > Screen()->Height()
        ? origin.Y - treeHeight_
        : origin.Y + ClientHeight();
    return Bounds(origin.X, top, Width(), treeHeight_);
}

void TCustomTreeCombo::SetDroppedDown(bool v)
{
    if (v == DroppedDown()) return;
    if (!v) {
        CloseUp();
        return;
    }
    if (!Showing() || !Enabled()) return;
    TCustomTreeView* tree = Tree();
    auto* form = new TForm(nullptr);
    dropForm_ = form;
    form->FreeNotification(this);
    form->SetName("TreeComboDropDown");
    form->SetBorderStyle(bsNone);
    form->SetFormStyle(fsStayOnTop);
    form->SetBoundsRect(DropRect());
    tree->SetParent(form);
    tree->SetAlign(alClient);
    tree->SetVisible(true);
    tree->SetEnabled(true);
    form->SetActiveControl(tree);
    form->OnShow = [tree, form](TObject*) {
        // Presses anywhere come to the tree while it is open, so that one outside closes it.
        SetCaptureControl(tree);
        if (form->Window()) CurrentBackend().SetCapture(form->Window());
    };
    std::shared_ptr<bool> alive = alive_;
    // Deactivation posts CloseUp instead of closing at once; the f check stops a late call from
    // closing a different drop-down opened since.
    form->OnDeactivate = [this, alive](TObject*) {
        if (*alive && dropForm_)
            EventLoop::Main().Post([this, alive, f = dropForm_] {
                if (*alive && dropForm_ == f) CloseUp();
            });
    };
    Invalidate();
    form->ShowModal();
    // If the modal loop ended without CloseUp, it runs now so capture is released and dropForm_ is
    // cleared.
    if (*alive && dropForm_ == form) CloseUp();
    if (!*alive) return;
    // The tree stays with the combo, hidden, keeping its nodes.
    tree->SetVisible(false);
    // Detached before the form is deleted so the tree survives for the next drop.
    tree->SetParent(nullptr);
    delete form;
}

// Clearing dropForm_ first makes DroppedDown false, so a nested call returns at once; the form is
// deleted by SetDroppedDown, not here.
void TCustomTreeCombo::CloseUp()
{
    if (!dropForm_) return;
    TCustomForm* form = dropForm_;
    dropForm_ = nullptr;
    form->RemoveFreeNotification(this);
    if (GetCaptureControl() && form->ContainsControl(GetCaptureControl()))
        SetCaptureControl(nullptr);
    CurrentBackend().ReleaseCapture();
    if (form->IsModal()) form->SetModalResult(mrCancel);
    Invalidate();
}

void TCustomTreeCombo::Notification(TComponent* component, TOperation operation)
{
    TCustomEdit::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == dropForm_) dropForm_ = nullptr;
    if (component == tree_) tree_ = nullptr;
}

void TCustomTreeCombo::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_LBUTTONDOWN: {
        const TPoint p = LParamToPoint(m.LParam);
        // Presses in the rightmost kButtonWidth pixels toggle the drop-down and never reach the
        // edit; with client width 216 that is x from 199.
        if (p.X >= ClientWidth() - kButtonWidth) {
            if (CanFocus() && !Focused()) SetFocus();
            ToggleDropDown();
            return;
        }
        break;
    }
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU:
        m.Result = 1;  // no context menu on the combo
        return;
    default:
        break;
    }
    TCustomEdit::Dispatch(m);
}
