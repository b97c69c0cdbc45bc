#pragma once
// The theme library loader. Themed drawing goes through a system theme library when one
// is present; the loader opens it once at program start, looks up its entry points by
// name and releases it at the end. Linux has no such library, so the default opener
// reports it absent: the loaded flag stays false, no entry is set, and the application
// object gets no theme probe (themes stay off). The opener is replaceable so that the
// lookup itself can be exercised.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

inline constexpr int kVfxThemeEntryCount = 33;

// An opened theme library: entry points by name (nullptr when it lacks one).
class IVfxThemeLibrary {
public:
    virtual ~IVfxThemeLibrary() = default;
    virtual void* Lookup(const char* name) = 0;
};

using TVfxThemeLibraryOpener = std::function<std::unique_ptr<IVfxThemeLibrary>()>;

// The entry points looked up, in lookup order.
const std::array<const char*, kVfxThemeEntryCount>& VfxThemeEntryNames();

// Counted: the first call opens the library, later ones only count.
void VfxInitXPStyles();
// The last matching call releases the library and clears every entry.
void VfxDoneXPStyles();
bool VfxThemeLibraryLoaded();
// The stored entry of that name, or nullptr (also for names not in the list).
void* VfxThemeEntry(const char* name);
// "Is a theme active" from the library's IsThemeActive; empty without the library.
std::function<bool()> VfxThemeProbe();
// Replaces the opener used by the next first VfxInitXPStyles (nullptr restores the
// platform's, which finds no library).
void VfxSetThemeLibraryOpener(TVfxThemeLibraryOpener opener);

// Typed calls of the entries the controls use; without the entry they do nothing and
// answer 0 or false.
using HTHEME = uintptr_t;
HTHEME VfxOpenThemeData(uintptr_t window, const char* classList);
void VfxCloseThemeData(HTHEME theme);
class TCanvas;
struct TRect;
bool VfxDrawThemeBackground(HTHEME theme, TCanvas* canvas, int part, int state, const TRect& rect);
bool VfxDrawThemeParentBackground(uintptr_t window, TCanvas* canvas, const TRect* rect);
