#pragma once
// Tabbed pages: TPageControl shows one TTabSheet at a time under a row of tabs.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"

class TPageControl;

// One page of a page control, with its tab caption.
class TTabSheet : public TCustomControl {
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* pc);
    int PageIndex() const;
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool v);
    void SetText(const std::string& text) override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
};

using TTabChangingEvent = std::function<void(TObject* sender, bool& allowChange)>;

// Pages under a row of tabs, one shown at a time.
class TPageControl : public TCustomControl {
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const;  // EListError out of range
    TTabSheet* ActivePage() const { return active_; }
    void SetActivePage(TTabSheet* page);  // by code: no OnChanging / OnChange
    int ActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }
    void SetActivePageIndex(int index);
    // The tab under a client point, -1 when none.
    int IndexOfTabAt(TPoint p) const;
    TRect TabRect(int index) const;
    // Moves to the next (or previous) visible tab, as a user would.
    void SelectNextPage(bool goForward);
    TRect DisplayRect() const;
    std::vector<std::string> AutomationItems() const override;

    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;

    std::string CheckConsistency() const override;

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void AlignControls(TControl* control, TRect& rect) override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void ChangeByUser(TTabSheet* page);
    void PlaceSheets();
    int TabHeight() const;
    std::vector<TTabSheet*> pages_;
    TTabSheet* active_ = nullptr;
};
