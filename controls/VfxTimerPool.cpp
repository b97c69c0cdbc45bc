/*
 * Multiplexes many timer items onto one window timer that ticks every MinInterval milliseconds.
 * Each tick, the pool fires every enabled item whose TicksPerCall divides the tick counter. Items
 * add themselves to the pool's list when constructed and remove themselves when destroyed, so
 * deleting an item is how it is dropped. Each item also carries a serial number, which lets a tick
 * skip any item that an earlier handler in the same tick has deleted. An item calls its own
 * OnTimer, or, when it has none, the pool's OnTimer with its identifier and call count.
 */
#include "controls/VfxTimerPool.h"

#include <algorithm>
#include <climits>

#include "platform/core/Exceptions.h"
#include "platform/ui/Forms.h"

TVfxTimerItem::TVfxTimerItem(TVfxTimerPool* pool, uint16_t identifier)
    : identifier_(identifier), pool_(pool)
{
    if (!pool) throw EInvalidOperation("TVfxTimerItem: Invalid Owner or List");
    // The default is about a second: a MinInterval of 10 gives 100 ticks. max keeps it at least 1.
    ticks_ = std::max(1, 1000 / pool->MinInterval());
    serial_ = pool->nextSerial_++;
    pool->items_.push_back(this);
}

TVfxTimerItem::~TVfxTimerItem()
{
    // The item unlinks itself through pool_, so the pool must still exist when an item is
    // destroyed.
    enabled_ = false;
    OnTimer = nullptr;
    auto& items = pool_->items_;
    items.erase(std::remove(items.begin(), items.end(), this), items.end());
}

void TVfxTimerItem::SetEnabled(bool value)
{
    // Enabling is refused while callLimit_ is 0. Any change of state resets the call count.
    if (value == enabled_ || (value && callLimit_ == 0)) return;
    enabled_ = value;
    callCount_ = 0;
}

void TVfxTimerItem::SetInterval(uint16_t value)
{
    const uint16_t min = pool_->MinInterval();
    // A value that is not a multiple of the minimum is ignored: with a minimum of 10, 25 is
    // dropped and 30 gives 3 ticks. 0 passes the test and becomes one tick.
    if (value == interval_ || value % min != 0) return;
    if (value == 0) value = min;
    ticks_ = value / min;
    interval_ = value;
    callCount_ = 0;
}

void TVfxTimerItem::Fire()
{
    if (!enabled_) return;
    // The count wraps from INT32_MAX to 0. On reaching callLimit_, the item disables itself before
    // its handler runs.
    callCount_ = callCount_ == INT32_MAX ? 0 : callCount_ + 1;
    if (callCount_ == callLimit_) enabled_ = false;
    if (OnTimer) {
        FireEvent(OnTimer, pool_);
    } else if (pool_->OnTimer) {
        FireEvent(pool_->OnTimer, pool_, identifier_, callCount_);
    }
}

TVfxTimerPool::TVfxTimerPool(TComponent* owner) : TVfxCustomComponent(owner) { }

TVfxTimerPool::TVfxTimerPool(TComponent* owner, uint16_t minInterval)
    : TVfxCustomComponent(owner), minInterval_(std::clamp<uint16_t>(minInterval, 1, 1000))
{ }

TVfxTimerPool::~TVfxTimerPool()
{
    Clear();
    if (window_) DeallocateHWnd(window_);
}

void TVfxTimerPool::SetMinInterval(uint16_t value)
{
    if (!(ComponentState() & (csLoading | csDesigning))) return;
    minInterval_ = std::clamp<uint16_t>(value, 1, 1000);
}

int TVfxTimerPool::AddItem(uint16_t identifier, uint16_t interval, TNotifyEvent handler)
{
    if (IndexOf(identifier) >= 0)
        throw Exception("Timer identifier " + std::to_string(identifier) + " is already in use");
    if (interval < minInterval_ || interval % minInterval_ != 0)
        throw Exception("Interval not compatible with MinInterval property!");
    auto* item = new TVfxTimerItem(this, identifier);
    item->SetInterval(interval);
    // Set here as well, so the ticks still match when SetInterval returned early because the
    // interval was unchanged.
    item->ticks_ = interval / minInterval_;
    item->OnTimer = std::move(handler);
    // The window timer only starts if at least one item is enabled.
    SetActive(true);
    return IndexOf(identifier);
}

void TVfxTimerPool::RemoveItem(uint16_t identifier)
{
    // suspended_ makes Tick do nothing while the item is being deleted.
    suspended_ = true;
    if (TVfxTimerItem* item = ItemByIdentifier(identifier)) {
        item->SetEnabled(false);
        item->OnTimer = nullptr;
        delete item;
    }
    suspended_ = false;
    if (items_.empty()) SetActive(false);
}

void TVfxTimerPool::Clear()
{
    SetActive(false);
    while (!items_.empty()) delete items_.back();
}

int TVfxTimerPool::EnabledCount() const
{
    return static_cast<int>(
        std::count_if(items_.begin(), items_.end(), [](auto* i) { return i->Enabled(); }));
}

int TVfxTimerPool::IndexOf(uint16_t identifier) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->Identifier() == identifier) return static_cast<int>(i);
    return -1;
}

TVfxTimerItem* TVfxTimerPool::ItemByIdentifier(uint16_t identifier) const
{
    const int i = IndexOf(identifier);
    return i < 0 ? nullptr : items_[static_cast<size_t>(i)];
}

void TVfxTimerPool::SetActive(bool active)
{
    if (ComponentState() & csDesigning) return;
    if (active && !window_) window_ = AllocateHWnd([this](TMessage& m) { WndProc(m); });
    // The timer is always killed and then restarted, so the tick counter goes back to 1 and every
    // item's phase restarts.
    running_ = false;
    if (window_) KillTimer(window_, 1);
    if (active && EnabledCount() > 0) {
        if (!SetTimer(window_, 1, minInterval_))
            throw EOutOfResources("Not enough timers available");
        tickCounter_ = 1;
        running_ = true;
    }
}

bool TVfxTimerPool::Alive(TVfxTimerItem* item, uint64_t serial) const
{
    return std::find(items_.begin(), items_.end(), item) != items_.end() && item->serial_ == serial;
}

void TVfxTimerPool::Tick()
{
    if (suspended_) return;
    // Due items are collected with their serials before any handler runs. A handler that adds or
    // deletes items therefore cannot disturb this loop, and Alive skips deleted items, including
    // any whose address has been reused.
    std::vector<std::pair<TVfxTimerItem*, uint64_t>> due;
    for (TVfxTimerItem* item : items_)
        if (item->Enabled() && tickCounter_ % item->TicksPerCall() == 0)
            due.emplace_back(item, item->serial_);
    tickCounter_ = tickCounter_ == INT32_MAX ? 0 : tickCounter_ + 1;
    for (auto [item, serial] : due) {
        if (!Alive(item, serial)) continue;
        try {
            item->Fire();
        } catch (...) {
            // An exception from one item goes to the application's handler, so the remaining due
            // items still fire.
            Application()->HandleException(this);
        }
    }
}

void TVfxTimerPool::WndProc(TMessage& message)
{
    if (message.Msg != WM_TIMER) return;
    // A WM_TIMER that arrives while a tick is still running is dropped. The guard clears busy_
    // even if Tick throws.
    if (busy_) return;
    busy_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clearBusy{busy_};
    Tick();
}

// Returns an empty string when everything is consistent, otherwise the first problem it finds.
std::string TVfxTimerPool::CheckConsistency() const
{
    for (size_t i = 0; i < items_.size(); ++i) {
        const TVfxTimerItem* item = items_[i];
        if (item->pool_ != this) return "an item belongs to another pool";
        if (item->ticks_ < 1) return "an item with no tick per call";
        if (IndexOf(item->Identifier()) != static_cast<int>(i)) return "an identifier held twice";
    }
    if (running_ && (window_ == 0 || !IsWindow(window_))) return "running without a window timer";
    return "";
}
