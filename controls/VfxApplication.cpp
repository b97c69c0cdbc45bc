/*
 * Implements the application singleton and TVfxTimer. The application is created on first use. It
 * names a mutex after the executable's file name to detect a second instance, owns the timer pool
 * and the settings component, and relays theme switches to visible forms. TVfxTimer is backed
 * either by a private TTimer or by a pool entry from AddTimer. Both paths end in TickHandler, and
 * its setters forward to whichever backing object exists.
 */
#include "controls/VfxApplication.h"

#include <algorithm>

#include "controls/VfxXPStyles.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StrUtils.h"
#include "platform/sys/NamedMutex.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Forms.h"

namespace {

constexpr uint16_t kGlobalStep = 50;
constexpr uint32_t kGlobalMaxInterval = 65500;

TVfxApplication*& Instance()
{
    static TVfxApplication* app = nullptr;
    return app;
}

uint16_t GlobalInterval(uint32_t ms)
{
    // Rounds up to the next multiple of 50, then caps at 65500: 1 becomes 50, 120 becomes 150, 0
    // stays 0, and 70000 becomes 65500.
    const uint32_t rounded = (ms + kGlobalStep - 1) / kGlobalStep * kGlobalStep;
    return static_cast<uint16_t>(std::min(rounded, kGlobalMaxInterval));
}

void SendThemeChangedToWindowed(TWinControl* control)
{
    // Only windowed children are visited. A child without a handle gets no message, but its own
    // children are still walked.
    for (int i = 0; i < control->ControlCount(); ++i) {
        if (auto* child = dynamic_cast<TWinControl*>(control->Controls(i))) {
            if (child->HandleAllocated()) child->Perform(WM_THEMECHANGED, 0, 0);
            SendThemeChangedToWindowed(child);
        }
    }
}

}  // namespace

TVfxApplication::TVfxApplication() : TComponent(nullptr)
{
    SetLogFile("");
    std::string exe = ExecutablePath();
    const size_t slash = exe.rfind('/');
    // Only the file name after the last slash names the mutex, upper-cased, so runs of the same
    // program share it whatever their folder. An empty name leaves mutex_ null and secondInstance_
    // false.
    if (slash != std::string::npos) exe = exe.substr(slash + 1);
    if (!exe.empty()) {
        mutex_ = std::make_unique<TNamedMutex>(UpperCase(exe));
        // Counts as a second instance only when the mutex is valid and already existed before this
        // call.
        secondInstance_ = mutex_->Valid() && mutex_->AlreadyExisted();
    }
    pool_ = new TVfxTimerPool(this, 50);
    iniCtrl_ = new TVfxIniCtrl(this);
    // The theme loader runs with the program's start; its answer is the theme probe.
    VfxInitXPStyles();
    SetThemeProbe(VfxThemeProbe());
}

// Undoes the VfxInitXPStyles call made in the constructor.
TVfxApplication::~TVfxApplication() { VfxDoneXPStyles(); }

// False whenever no probe is installed.
bool TVfxApplication::ThemesActive() const { return themeProbe_ && themeProbe_(); }

void TVfxApplication::SetUseXP(bool value)
{
    // Switching off is always taken, but switching on only while themes are active. An unchanged
    // value returns at once.
    if (value == useXP_ || (value && !ThemesActive())) return;
    useXP_ = value;
    // Without a probe the new value is stored but no form is told.
    if (!themeProbe_) return;
    BroadcastThemeChange();
}

void TVfxApplication::BroadcastThemeChange()
{
    for (int i = 0; i < Screen()->FormCount(); ++i) {
        TCustomForm* form = Screen()->Forms(i);
        // Hidden forms are skipped. Each visible form broadcasts CM_VFXTHEMECHANGED to its
        // controls, sends WM_THEMECHANGED to every windowed descendant that has a handle, and
        // finally receives WM_THEMECHANGED itself.
        if (!form->Visible()) continue;
        TMessage message{CM_VFXTHEMECHANGED, 0, 0, 0};
        form->Broadcast(message);
        SendThemeChangedToWindowed(form);
        form->Perform(WM_THEMECHANGED, 0, 0);
    }
}

bool TVfxApplication::UpdateThemeState()
{
    // Unlike SetUseXP, this overwrites the flag with the probe's answer and notifies nobody.
    useXP_ = ThemesActive();
    return useXP_;
}

void TVfxApplication::SetLogFile(const std::string& name)
{
    std::string file = name;
    // For a blank name, the executable path loses its extension and gains ".LOG": "dir/app.bin"
    // becomes "dir/app.LOG". A dot that appears only in a folder name, as in "a.b/app", is
    // ignored, giving "a.b/app.LOG".
    if (VfxIsBlank(file)) {
        file = ExecutablePath();
        const size_t slash = file.rfind('/'), dot = file.rfind('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            file.resize(dot);
        file += ".LOG";
    } else {
        const size_t slash = file.rfind('/'), dot = file.rfind('.');
        // A name with its own extension, such as "x.txt", is kept as given, while "logs.d/x"
        // becomes "logs.d/x.LOG".
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) file += ".LOG";
    }
    // For any prefix except ppFixed, the folder part is dropped and the bare file name is placed
    // after VfxGetPathPrefix's folder.
    if (LogPrefix != ppFixed) {
        const size_t slash = file.rfind('/');
        file = VfxGetPathPrefix(LogPrefix, true) +
            (slash == std::string::npos ? file : file.substr(slash + 1));
    }
    logFile_ = file;
}

uint16_t TVfxApplication::AddTimer(uint16_t interval, TNotifyEvent handler)
{
    // Slots run from 1 to 250, so identifiers run from base+1 to base+250 and slots_[0] is never
    // used. The handler is moved only once a free slot is found.
    for (int s = 1; s <= kVfxGlobalTimerSlots; ++s) {
        if (slots_[static_cast<size_t>(s)]) continue;
        const uint16_t id = static_cast<uint16_t>(kVfxGlobalTimerBase + s);
        pool_->AddItem(id, interval, std::move(handler));
        slots_[static_cast<size_t>(s)] = true;
        return id;
    }
    return 0;
}

void TVfxApplication::RemoveTimer(uint16_t identifier)
{
    // Identifiers outside the slot range are ignored, so the 0 returned by a failed AddTimer does
    // no harm here.
    if (identifier <= kVfxGlobalTimerBase ||
        identifier > kVfxGlobalTimerBase + kVfxGlobalTimerSlots)
        return;
    pool_->RemoveItem(identifier);
    // Subtracting the base gives the slot back: base+3 frees slot 3.
    slots_[identifier - kVfxGlobalTimerBase] = false;
}

TVfxTimerItem* TVfxApplication::TimerItem(uint16_t identifier) const
{
    return pool_->ItemByIdentifier(identifier);
}

int TVfxApplication::TimersInUse() const
{
    return static_cast<int>(std::count(slots_.begin(), slots_.end(), true));
}

TVfxApplication& VfxApplication()
{
    // Built on the first call. After VfxResetApplicationForTests deletes it, the next call builds
    // a fresh one.
    if (!Instance()) Instance() = new TVfxApplication();
    return *Instance();
}

void VfxResetApplicationForTests()
{
    delete Instance();
    Instance() = nullptr;
}

TVfxTimer::TVfxTimer(uint32_t interval, TNotifyEvent handler, bool enabled, bool global)
    : OnTimer(std::move(handler)), global_(global), enabled_(enabled),
      interval_(static_cast<uint16_t>(std::min<uint32_t>(interval, 0xFFFF)))
{
    Build();
}

TVfxTimer::~TVfxTimer() { Release(); }

void TVfxTimer::Release()
{
    // The pool item is disabled and its handler, which captures this, is cleared before the slot
    // is freed.
    if (identifier_) {
        if (TVfxTimerItem* item = VfxApplication().TimerItem(identifier_)) {
            item->SetEnabled(false);
            item->OnTimer = nullptr;
        }
        VfxApplication().RemoveTimer(identifier_);
        identifier_ = 0;
    }
    if (timer_) {
        timer_->SetEnabled(false);
        FreeAndNil(timer_);
    }
}

void TVfxTimer::Build()
{
    // Starting with Release means a rebuild never leaves an earlier pool entry or TTimer behind.
    Release();
    if (global_) {
        // The stored interval becomes the rounded one, so Interval() reports 150 after a request
        // for 120.
        interval_ = GlobalInterval(interval_);
        identifier_ = VfxApplication().AddTimer(interval_, [this](TObject* s) { TickHandler(s); });
        // When all 250 slots are taken, AddTimer returns 0 and construction fails with
        // EOutOfResources.
        if (!identifier_) throw EOutOfResources("Not enough timers available");
        VfxApplication().TimerItem(identifier_)->SetEnabled(enabled_);
        return;
    }
    timer_ = new TTimer(nullptr);
    timer_->SetEnabled(enabled_);
    timer_->SetInterval(interval_);
    timer_->SetOnTimer([this](TObject* s) { TickHandler(s); });
}

void TVfxTimer::SetEnabled(bool value)
{
    if (value == enabled_) return;
    enabled_ = value;
    if (timer_) timer_->SetEnabled(value);
    // After Build only one of timer_ and identifier_ is set, so exactly one backing object gets
    // the change.
    if (identifier_) VfxApplication().TimerItem(identifier_)->SetEnabled(value);
}

void TVfxTimer::SetInterval(uint32_t value)
{
    // Uses the same rounding as Build for global timers. A request that rounds to the stored
    // value, such as 101 when 150 is stored, changes nothing.
    const uint16_t v =
        global_ ? GlobalInterval(value) : static_cast<uint16_t>(std::min<uint32_t>(value, 0xFFFF));
    if (v == interval_) return;
    interval_ = v;
    if (timer_) timer_->SetInterval(v);
    if (identifier_) VfxApplication().TimerItem(identifier_)->SetInterval(v);
}

void TVfxTimer::TickHandler(TObject* /*sender*/) { FireEvent(OnTimer, this); }
