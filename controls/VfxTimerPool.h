#pragma once
// Any number of timed callbacks on one window timer of MinInterval ms. Each item fires
// every Interval ms (a multiple of MinInterval), up to an optional call limit.
//
// Handlers may add or remove items, their own included, while a tick runs: the tick
// walks the items present when it began, calls none that is gone, and skips none that
// stays. A handler that raises is reported to the application's exception handler and
// the tick goes on with the next item; the pool is never left busy.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/VfxCustomComponent.h"
#include "platform/ui/Messages.h"

class TVfxTimerPool;

using TVfxPoolTimerEvent =
    std::function<void(TVfxTimerPool* sender, uint16_t identifier, int32_t callCount)>;

class TVfxTimerItem : public TObject {
public:
    // Nil pool raises EInvalidOperation "TVfxTimerItem: Invalid Owner or List".
    TVfxTimerItem(TVfxTimerPool* pool, uint16_t identifier);
    ~TVfxTimerItem() override;

    int32_t CallLimit() const { return callLimit_; }  // -1: unlimited
    void SetCallLimit(int32_t limit) { callLimit_ = limit; }
    int32_t CallCount() const { return callCount_; }
    bool Enabled() const { return enabled_; }
    // Ignored when unchanged, and switching on while the call limit is 0; resets the count.
    void SetEnabled(bool value);
    uint16_t Identifier() const { return identifier_; }
    uint16_t Interval() const { return interval_; }
    // Ignored unless a multiple of MinInterval (0 means MinInterval); resets the count.
    void SetInterval(uint16_t value);
    int TicksPerCall() const { return ticks_; }

    TNotifyEvent OnTimer;  // called with the pool as sender

private:
    friend class TVfxTimerPool;
    void Fire();

    int32_t callLimit_ = -1;
    int32_t callCount_ = 0;
    bool enabled_ = true;
    uint16_t identifier_;
    uint16_t interval_ = 1000;
    int ticks_ = 1;
    TVfxTimerPool* pool_;
    uint64_t serial_ = 0;  // tells a live item from a new one at a freed item's address
};

class TVfxTimerPool : public TVfxCustomComponent {
public:
    explicit TVfxTimerPool(TComponent* owner);
    TVfxTimerPool(TComponent* owner, uint16_t minInterval);
    ~TVfxTimerPool() override;

    uint16_t MinInterval() const { return minInterval_; }
    // Only while loading or designing; kept within 1..1000 (intervals are divided by it).
    void SetMinInterval(uint16_t value);

    // Returns the new item's index. A used identifier raises Exception; an interval below
    // MinInterval or not a multiple of it raises Exception
    // "Interval not compatible with MinInterval property!". Starts the pool.
    int AddItem(uint16_t identifier, uint16_t interval, TNotifyEvent handler);
    void RemoveItem(uint16_t identifier);
    void Clear();  // stops, frees every item (last first)

    int Count() const { return static_cast<int>(items_.size()); }
    TVfxTimerItem* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
    int EnabledCount() const;
    int IndexOf(uint16_t identifier) const;
    TVfxTimerItem* ItemByIdentifier(uint16_t identifier) const;

    bool Running() const { return running_; }
    bool Busy() const { return busy_; }
    int32_t TickCounter() const { return tickCounter_; }
    HWND WindowHandle() const { return window_; }

    // Invariant check for tests (empty when it holds): unique identifiers, items of this pool with at least one
    // tick per call, a window timer exactly while running.
    std::string CheckConsistency() const;

    TVfxPoolTimerEvent OnTimer;

protected:
    void SetActive(bool active);
    void Tick();

private:
    friend class TVfxTimerItem;
    void WndProc(TMessage& message);
    bool Alive(TVfxTimerItem* item, uint64_t serial) const;

    bool running_ = false;
    bool busy_ = false;
    bool suspended_ = false;
    HWND window_ = 0;
    int32_t tickCounter_ = 0;
    uint16_t minInterval_ = 1000;
    uint64_t nextSerial_ = 1;
    std::vector<TVfxTimerItem*> items_;
};
