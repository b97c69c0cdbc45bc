/*
 * A single-threaded event loop multiplexes watched descriptors, timers, posted callbacks and
 * prepare hooks over poll, with an eventfd for wake-ups from other threads. Each RunOnce drains
 * the cross-thread queue, runs hooks, waits no longer than the earliest timer, then dispatches
 * source events, posts, ready descriptors and due timers in that order. Watch, timer and hook
 * callbacks sit behind shared_ptrs and share one id counter. A replaceable clock allows virtual
 * time, which the loop advances itself when idle. Passes may nest, so per-depth scratch lists and
 * a wait generation keep outer passes off stale state.
 */
#include "platform/loop/EventLoop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <exception>
#include <stdexcept>

uint64_t SteadyClock::NowMs() const
{
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int LoopEventSource::Wait(pollfd* fds, size_t count, int timeoutMs)
{
    for (;;) {
        int n = ::poll(fds, static_cast<nfds_t>(count), timeoutMs);
        if (n >= 0 || errno != EINTR) return n;
        // A signal interrupted the wait; an early return is harmless since the loop
        // recomputes its timeout from the clock.
        return 0;
    }
}

EventLoop::EventLoop()
    : thread_(std::this_thread::get_id()), clock_(std::make_shared<SteadyClock>())
{
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) throw std::runtime_error("EventLoop: eventfd failed");
}

EventLoop::~EventLoop()
{
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

EventLoop& EventLoop::Main()
{
    // Built on the first call, so the first caller's thread becomes the main loop's thread.
    static EventLoop loop;
    return loop;
}

int EventLoop::WatchFd(int fd, unsigned events, std::function<void(unsigned)> onReady)
{
    int id = nextId_++;
    // Only the read, write and error bits are kept; RunOnce copies the shared_ptr before calling,
    // so a callback may remove its own watch.
    watches_[id] = Watch{fd, events & (kFdRead | kFdWrite | kFdError),
        std::make_shared<std::function<void(unsigned)>>(std::move(onReady))};
    return id;
}

void EventLoop::SetFdEvents(int watchId, unsigned events)
{
    auto it = watches_.find(watchId);
    if (it != watches_.end()) it->second.events = events & (kFdRead | kFdWrite | kFdError);
}

void EventLoop::UnwatchFd(int watchId) { watches_.erase(watchId); }

uint64_t EventLoop::Phased(uint64_t due, uint32_t interval, bool precise) const
{
    if (!sharedPhase_) return due;
    // Rounds the due time up to a multiple of q, which is the interval or the phase constant if
    // that is smaller, so timers wake the loop together: with an interval of 30 below that
    // constant, a due time of 1001 becomes 1020. A precise timer is only rounded when q divides
    // both its interval and the constant.
    const uint64_t q = std::min(interval, kTimerPhaseMs);
    if (precise && (interval % q != 0 || kTimerPhaseMs % q != 0)) return due;
    return (due + q - 1) / q * q;
}

int EventLoop::AddPreciseTimer(uint32_t intervalMs, std::function<void()> onTick)
{
    int id = nextId_++;
    const uint32_t interval = std::max(intervalMs, 1u);
    timers_[id] = Timer{interval, Phased(clock_->NowMs() + interval, interval, true), nextSeq_++,
        std::make_shared<std::function<void()>>(std::move(onTick)), true};
    return id;
}

int EventLoop::AddTimer(uint32_t intervalMs, std::function<void()> onTick)
{
    int id = nextId_++;
    uint32_t interval = std::max(intervalMs, kMinTimerIntervalMs);
    timers_[id] = Timer{interval, Phased(clock_->NowMs() + interval, interval), nextSeq_++,
        std::make_shared<std::function<void()>>(std::move(onTick))};
    return id;
}

void EventLoop::RemoveTimer(int timerId) { timers_.erase(timerId); }

bool EventLoop::HasTimer(int timerId) const { return timers_.count(timerId) != 0; }

void EventLoop::Post(std::function<void()> fn)
{
    // Off the loop thread the callback goes through the locked queue and a wake-up; on it,
    // straight into posts_ without a lock.
    if (!IsLoopThread()) {
        PostFromAnyThread(std::move(fn));
        return;
    }
    posts_.push_back(std::move(fn));
}

void EventLoop::PostFromAnyThread(std::function<void()> fn)
{
    {
        std::lock_guard<std::mutex> lock(foreignMutex_);
        foreignPosts_.push_back(std::move(fn));
    }
    uint64_t one = 1;
    // A full counter (EAGAIN) already means "wake up"; nothing else can fail here.
    ssize_t r = ::write(wakeFd_, &one, sizeof one);
    (void)r;
    source_.load()->Wake();
}

void EventLoop::Synchronize(const std::function<void()>& fn)
{
    if (IsLoopThread()) {
        fn();
        return;
    }
    struct Done {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::exception_ptr error;
    };
    auto state = std::make_shared<Done>();
    // fn is captured by reference, which holds because the caller blocks until the loop has run
    // it; the shared Done outlives whichever side finishes first, and any exception is rethrown in
    // the caller. The loop must be turning for the caller to return.
    PostFromAnyThread([state, &fn] {
        try {
            fn();
        } catch (...) {
            state->error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(state->m);
        state->done = true;
        state->cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(state->m);
    state->cv.wait(lock, [&] { return state->done; });
    if (state->error) std::rethrow_exception(state->error);
}

void EventLoop::DrainForeignPosts()
{
    std::vector<std::function<void()>> taken;
    {
        std::lock_guard<std::mutex> lock(foreignMutex_);
        // Swapping keeps the lock held only briefly; the taken callbacks run later from posts_,
        // never under the lock.
        taken.swap(foreignPosts_);
    }
    for (auto& fn : taken) posts_.push_back(std::move(fn));
}

void EventLoop::ClearWake()
{
    uint64_t value;
    // Reading an eventfd returns its counter and resets it to zero, so any number of wake-ups
    // clears at once.
    ssize_t r = ::read(wakeFd_, &value, sizeof value);
    (void)r;
}

int EventLoop::AddPrepareHook(std::function<void()> fn)
{
    int id = nextId_++;
    prepareHooks_[id] = std::make_shared<std::function<void()>>(std::move(fn));
    return id;
}

void EventLoop::RemovePrepareHook(int id) { prepareHooks_.erase(id); }

void EventLoop::SetEventSource(LoopEventSource* source)
{
    source_ = source ? source : &defaultSource_;
}

void EventLoop::SetClock(std::shared_ptr<LoopClock> clock)
{
    uint64_t before = clock_->NowMs();
    // Tests on a virtual clock count on exact due times.
    sharedPhase_ = !clock;
    clock_ = clock ? std::move(clock) : std::make_shared<SteadyClock>();
    // Timers keep their remaining time across the change of scale.
    uint64_t after = clock_->NowMs();
    // Example: a timer due at 1500 while the old clock reads 1000 has 500 left, so on a new clock
    // reading 0 it becomes due at 500; an overdue timer keeps 0 left.
    for (auto& [id, t] : timers_) {
        uint64_t remaining = t.due > before ? t.due - before : 0;
        t.due = after + remaining;
    }
}

int EventLoop::ComputeTimeout(int maxWaitMs) const
{
    // −1 means an unbounded wait, as with poll. Pending work makes the wait 0; otherwise it is cut
    // to the earliest timer, capped at INT_MAX. A negative result therefore means no timers and no
    // limit.
    int64_t timeout = maxWaitMs < 0 ? -1 : maxWaitMs;
    if (!posts_.empty() || source_.load()->HasPendingEvents()) return 0;
    if (!timers_.empty()) {
        uint64_t now = clock_->NowMs();
        uint64_t earliest = UINT64_MAX;
        for (const auto& [id, t] : timers_) earliest = std::min(earliest, t.due);
        int64_t untilTimer =
            earliest > now ? static_cast<int64_t>(std::min<uint64_t>(earliest - now, INT_MAX)) : 0;
        timeout = timeout < 0 ? untilTimer : std::min(timeout, untilTimer);
    }
    return static_cast<int>(timeout);
}

bool EventLoop::DispatchPosts()
{
    // Only what was queued before this pass runs now, so a post that re-posts itself
    // cannot starve descriptors and timers.
    size_t count = posts_.size();
    bool ran = false;
    for (size_t i = 0; i < count && !posts_.empty(); ++i) {
        std::function<void()> fn = std::move(posts_.front());
        posts_.pop_front();
        if (fn) Invoke(fn);
        ran = true;
    }
    return ran;
}

EventLoop::TurnLists& EventLoop::Lists()
{
    // A callback can start a nested RunOnce, so each depth has its own scratch lists and an inner
    // pass never clears vectors the outer one is iterating. Depth 0, outside RunOnce, uses depth
    // 1's lists.
    const size_t depth = static_cast<size_t>(std::max(depth_, 1));
    while (turnLists_.size() < depth) turnLists_.push_back(std::make_unique<TurnLists>());
    return *turnLists_[depth - 1];
}

bool EventLoop::DispatchTimers()
{
    uint64_t now = clock_->NowMs();
    std::vector<std::pair<std::pair<uint64_t, uint64_t>, int>>& due = Lists().due;
    due.clear();
    for (const auto& [id, t] : timers_)
        if (t.due <= now) due.push_back({{t.due, t.seq}, id});
    // Sorting by due time and then seq fires ties in arming order.
    std::sort(due.begin(), due.end());
    bool ran = false;
    for (const auto& entry : due) {
        auto it = timers_.find(entry.second);
        if (it == timers_.end() || it->second.due > now) continue;  // removed or re-armed meanwhile
        Timer& t = it->second;
        // Keep the cadence; a timer that fell behind fires once and starts afresh, as a
        // coalesced WM_TIMER does.
        uint64_t next = t.due + t.interval;
        // Example: due 100, interval 50, now 260: the next time, 150, has already passed, so the
        // timer moves to 310 and fires once rather than three times.
        if (next <= now) next = now + t.interval;
        t.due = Phased(next, t.interval, t.precise);
        t.seq = nextSeq_++;
        auto fn = t.fn;  // the callback may remove its own timer
        Invoke(*fn);
        ran = true;
        now = clock_->NowMs();
    }
    return ran;
}

bool EventLoop::RunOnce(int maxWaitMs)
{
    struct DepthGuard {
        int& d;
        explicit DepthGuard(int& depth) : d(depth) { ++d; }
        ~DepthGuard() { --d; }
    } guard(depth_);

    DrainForeignPosts();
    TurnLists& lists = Lists();
    {
        auto& hooks = lists.hooks;
        hooks.clear();
        // A snapshot of shared_ptrs lets a hook add or remove hooks while this loop runs.
        for (auto& [id, fn] : prepareHooks_) hooks.push_back(fn);
        for (auto& fn : hooks) Invoke(*fn);
        hooks.clear();
    }

    std::vector<pollfd>& fds = lists.fds;
    std::vector<int>& ids = lists.ids;
    fds.clear();
    ids.clear();
    // fds[0] is always the wake eventfd; fds[i] for i ≥ 1 belongs to the watch ids[i − 1].
    fds.push_back(pollfd{wakeFd_, POLLIN, 0});
    for (const auto& [id, w] : watches_) {
        short ev = 0;
        if (w.events & kFdRead) ev |= POLLIN;
        if (w.events & kFdWrite) ev |= POLLOUT;
        // A paused watch is left out entirely, or a hung-up descriptor would wake us for ever.
        fds.push_back(pollfd{w.events ? w.fd : -1, ev, 0});
        ids.push_back(id);
    }

    const bool virtualTime = clock_->AdvancesOnWait();
    int timeout = ComputeTimeout(maxWaitMs);
    int ready = source_.load()->Wait(fds.data(), fds.size(), virtualTime ? 0 : timeout);
    bool waitedReal = false;
    if (virtualTime && ready == 0 && timeout != 0 && fds.size() > 1 && posts_.empty() &&
        !source_.load()->HasPendingEvents()) {
        // Descriptors are answered by real peers in real time: give them a short real wait
        // before virtual time moves on.
        int grace = timeout < 0 ? kVirtualGraceMs : std::min(timeout, kVirtualGraceMs);
        for (auto& p : fds) p.revents = 0;
        ready = source_.load()->Wait(fds.data(), fds.size(), grace);
        waitedReal = true;
    }
    // A nested RunOnce inside a callback bumps this again, which the descriptor loop below checks.
    uint64_t generation = ++waitGeneration_;

    bool ran = false;
    if (ready > 0 && (fds[0].revents & POLLIN)) ClearWake();
    DrainForeignPosts();
    if (source_.load()->HasPendingEvents())
        Invoke([&] { ran |= source_.load()->DispatchEvents(); });
    ran |= DispatchPosts();

    if (ready > 0) {
        for (size_t i = 1; i < fds.size(); ++i) {
            short re = fds[i].revents;
            if (!re) continue;
            // A nested loop inside an earlier callback polled again; these results are stale.
            if (waitGeneration_ != generation) break;
            auto it = watches_.find(ids[i - 1]);
            if (it == watches_.end()) continue;
            Watch& w = it->second;
            unsigned got = 0;
            if (re & (POLLIN | POLLPRI)) got |= kFdRead;
            if (re & POLLOUT) got |= kFdWrite;
            if (re & (POLLERR | POLLNVAL)) got |= kFdError;
            // A hang-up reaches a reader as readable, so that it reads the end of stream; a watch
            // without read interest gets it as an error.
            if (re & POLLHUP) got |= (w.events & kFdRead) ? kFdRead : kFdError;
            // A descriptor closed behind our back would be reported on every pass: pause it.
            if (re & POLLNVAL) w.events = 0;
            auto fn = w.fn;
            Invoke([&] { (*fn)(got); });
            ran = true;
        }
    }

    if (!ran && virtualTime && timeout != 0) {
        // Nothing is ready: in virtual time, waiting means jumping ahead, to the earliest
        // timer or the end of the wait; while descriptors are watched, only at the pace of
        // the real grace wait unless a timer comes first.
        uint64_t now = clock_->NowMs();
        // A negative timeout here means no timers and no limit, so with nothing watched time stays
        // put.
        uint64_t target = timeout < 0 ? now : now + static_cast<uint64_t>(timeout);
        if (waitedReal) {
            uint64_t earliest = UINT64_MAX;
            for (const auto& [id, t] : timers_) earliest = std::min(earliest, t.due);
            // With watches present, the jump lands at least one grace step past now but never past
            // the wait's end; an unbounded wait moves exactly one grace step.
            target = std::min(std::max(now + kVirtualGraceMs, std::min(earliest, target)), target);
            if (timeout < 0) target = now + kVirtualGraceMs;
        }
        clock_->AdvanceTo(target);
    }
    ran |= DispatchTimers();
    return ran;
}

bool EventLoop::RunUntil(const std::function<bool()>& done, int timeoutMs)
{
    const uint64_t start = clock_->NowMs();
    while (!done()) {
        if (terminated_) return done();
        // The budget is recomputed from the clock on each pass, so the total stays within
        // timeoutMs; −1 means no limit, and false is returned once the time is spent.
        int remaining = -1;
        if (timeoutMs >= 0) {
            uint64_t elapsed = clock_->NowMs() - start;
            if (elapsed >= static_cast<uint64_t>(timeoutMs)) return false;
            remaining = static_cast<int>(static_cast<uint64_t>(timeoutMs) - elapsed);
        }
        uint64_t before = clock_->NowMs();
        bool ran = RunOnce(remaining);
        // Virtual time that cannot move (no timer, no limit, nothing watched): nothing
        // will ever happen, so report instead of hanging.
        if (!ran && clock_->AdvancesOnWait() && clock_->NowMs() == before && watches_.empty() &&
            posts_.empty() && !source_.load()->HasPendingEvents())
            return done();
    }
    return true;
}

void EventLoop::ProcessPending()
{
    // Zero-wait passes run until one does nothing, at most 64, so work that keeps re-posting
    // cannot hold the caller for ever.
    for (int pass = 0; pass < 64; ++pass)
        if (!RunOnce(0)) break;
}

// The calling thread becomes the loop thread; nextId_ and nextSeq_ are left as they are, so ids
// stay unique across resets.
void EventLoop::ResetForTests()
{
    watches_.clear();
    timers_.clear();
    prepareHooks_.clear();
    posts_.clear();
    {
        std::lock_guard<std::mutex> lock(foreignMutex_);
        foreignPosts_.clear();
    }
    terminated_ = false;
    exceptionHandler_ = nullptr;
    source_ = &defaultSource_;
    clock_ = std::make_shared<SteadyClock>();
    sharedPhase_ = true;
    thread_ = std::this_thread::get_id();
}

std::string EventLoop::CheckConsistency() const
{
    // Ids must lie between 1 and nextId_ − 1, and each entry needs a callback; an empty string
    // means every check passed.
    for (const auto& [id, w] : watches_)
        if (id <= 0 || id >= nextId_ || !w.fn) return "a watch with a bad id or no callback";
    for (const auto& [id, t] : timers_)
        if (id <= 0 || id >= nextId_ || !t.fn || t.interval < (t.precise ? 1 : kMinTimerIntervalMs))
            return "a timer with a bad id, no callback or too short an interval";
    if (wakeFd_ < 0) return "no wake-up descriptor";
    if (depth_ < 0) return "a negative depth";
    return "";
}
