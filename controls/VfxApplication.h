#pragma once
// The library-wide application object: the switches painted controls consult (themed
// drawing, the palette option), second-instance detection, the log file name, the
// settings component and the timer pool behind the global timers.
//
// Themes: the system's theme library does not exist here, so ThemesActive is false
// unless a theme loader installs its probe (SetThemeProbe); UseXP then stays off.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/VfxIniCtrl.h"
#include "controls/VfxTimerPool.h"
#include "controls/VfxUtils.h"

class TNamedMutex;

inline constexpr uint8_t kVfxDefaultOptions = 0x36;
inline constexpr uint8_t kVfxOptionNoPaletteOnLowColor = 0x01;
inline constexpr uint16_t kVfxGlobalTimerBase = 0xFD00;
inline constexpr int kVfxGlobalTimerSlots = 250;
// The message a form's controls get when the theme changes.
inline constexpr uint32_t CM_VFXTHEMECHANGED = 0xB0D6;

class TVfxApplication : public TComponent {
public:
    TVfxApplication();
    ~TVfxApplication() override;

    uint8_t Options = kVfxDefaultOptions;
    TVfxIniCtrl* IniCtrl() const { return iniCtrl_; }
    TVfxTimerPool* TimerPool() const { return pool_; }
    uint64_t PerformanceFrequency() const { return perfFrequency_; }
    bool SecondInstance() const { return secondInstance_; }

    bool ThemesActive() const;
    bool UseXP() const { return useXP_; }
    bool UseXPActive() const { return useXP_ && ThemesActive(); }
    // Nothing when unchanged or when switching on without active themes; otherwise
    // stores it and tells every visible form and its windowed controls.
    void SetUseXP(bool value);
    bool UpdateThemeState();
    // The theme loader's answer to "is a theme active"; unset means no theme library.
    void SetThemeProbe(std::function<bool()> probe) { themeProbe_ = std::move(probe); }

    TVfxPathPrefix LogPrefix = ppProgram;
    const std::string& LogFile() const { return logFile_; }
    // Blank: the executable's path with ".LOG"; no extension: ".LOG" appended; the file
    // name goes into the prefix's folder unless the prefix is ppFixed.
    void SetLogFile(const std::string& name);

    // A pool item in the first free slot s (identifier $FD00 + s); 0 when all are used.
    uint16_t AddTimer(uint16_t interval, TNotifyEvent handler);
    void RemoveTimer(uint16_t identifier);  // only identifiers above $FD00
    TVfxTimerItem* TimerItem(uint16_t identifier) const;
    int TimersInUse() const;

private:
    void BroadcastThemeChange();

    TVfxIniCtrl* iniCtrl_;
    TVfxTimerPool* pool_;
    std::string logFile_;
    uint64_t perfFrequency_ = 1000000000;
    std::unique_ptr<TNamedMutex> mutex_;
    bool secondInstance_ = false;
    bool useXP_ = true;
    std::function<bool()> themeProbe_;
    std::array<bool, kVfxGlobalTimerSlots + 1> slots_{};  // 1..250
};

// The one application object, created on first use and kept to the end of the program.
TVfxApplication& VfxApplication();
// Frees the application object so the next use starts a fresh one (test fixtures).
void VfxResetApplicationForTests();

class TTimer;

// A timer that controls own: a private window timer, or (Global) an entry in the
// application's pool. Global intervals are rounded up to a multiple of 50 ms and kept
// to at most 65 500 ms (they live in 16 bits).
class TVfxTimer : public TObject {
public:
    TVfxTimer(uint32_t interval, TNotifyEvent handler, bool enabled, bool global);
    ~TVfxTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    uint16_t Interval() const { return interval_; }
    void SetInterval(uint32_t value);
    bool Global() const { return global_; }
    uint16_t PoolIdentifier() const { return identifier_; }

    TNotifyEvent OnTimer;

private:
    void Build();
    void Release();
    void TickHandler(TObject* sender);

    TTimer* timer_ = nullptr;
    uint16_t identifier_ = 0;
    bool global_;
    bool enabled_;
    uint16_t interval_;
};
