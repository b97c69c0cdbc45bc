/*
 * Loads theme entry points through one process-wide, counted state. The first VfxInitXPStyles
 * opens a library through the replaceable opener and looks up each name of VfxThemeEntryNames into
 * a table with the same order; the last VfxDoneXPStyles clears that table and frees the library.
 * VfxThemeEntry finds a name's slot by linear search, and the typed wrappers cast the slot to a
 * function pointer and call it only when it is set.
 */
#include "controls/VfxXPStyles.h"

#include <cstring>

namespace {

// Linux has no system theme library; saying so is the honest answer.
std::unique_ptr<IVfxThemeLibrary> OpenPlatformThemeLibrary() { return nullptr; }

struct TLoaderState {
    int initCount = 0;
    std::unique_ptr<IVfxThemeLibrary> library;
    // Slot i holds the entry for names[i]; all stay nullptr until a library opens.
    std::array<void*, kVfxThemeEntryCount> entries{};
    TVfxThemeLibraryOpener opener;
};

TLoaderState& State()
{
    static TLoaderState state;
    return state;
}

int EntryIndex(const char* name)
{
    const auto& names = VfxThemeEntryNames();
    // A null name fails the loop test at once and gives -1.
    for (int i = 0; name && i < kVfxThemeEntryCount; ++i)
        if (std::strcmp(names[static_cast<size_t>(i)], name) == 0) return i;
    return -1;
}

}  // namespace

const std::array<const char*, kVfxThemeEntryCount>& VfxThemeEntryNames()
{
    static const std::array<const char*, kVfxThemeEntryCount> names = {"DrawThemeEdge",
        "DrawThemeBackground", "DrawThemeParentBackground", "DrawThemeText", "DrawThemeIcon",
        "OpenThemeData", "CloseThemeData", "IsThemeBackgroundPartiallyTransparent",
        "GetThemeBackgroundContentRect", "SetWindowTheme", "SetThemeAppProperties",
        "IsThemePartDefined", "GetThemeColor", "GetThemeMetric", "GetThemeString", "GetThemeBool",
        "GetThemeInt", "GetThemeEnumValue", "GetThemePosition", "GetThemeFont", "GetThemeRect",
        "GetThemeFilename", "GetThemeSysColor", "GetThemeSysColorBrush", "GetThemeSysBool",
        "IsThemeActive", "IsAppThemed", "GetWindowTheme", "EnableThemeDialogTexture",
        "IsThemeDialogTextureEnabled", "EnableTheming", "GetCurrentThemeName", "GetThemePartSize"};
    return names;
}

void VfxInitXPStyles()
{
    TLoaderState& s = State();
    // The count rises even when no library opens, so every call still needs its matching
    // VfxDoneXPStyles.
    if (s.initCount++ > 0) return;
    s.library = s.opener ? s.opener() : OpenPlatformThemeLibrary();
    if (!s.library) return;
    const auto& names = VfxThemeEntryNames();
    for (size_t i = 0; i < names.size(); ++i) s.entries[i] = s.library->Lookup(names[i]);
}

void VfxDoneXPStyles()
{
    TLoaderState& s = State();
    // A VfxDoneXPStyles without a VfxInitXPStyles is ignored rather than driving the count below
    // 0.
    if (s.initCount == 0 || --s.initCount > 0) return;
    // The entries are cleared before the library goes, so none outlives it.
    s.entries.fill(nullptr);
    s.library.reset();
}

bool VfxThemeLibraryLoaded() { return State().library != nullptr; }

void* VfxThemeEntry(const char* name)
{
    const int i = EntryIndex(name);
    return i < 0 ? nullptr : State().entries[static_cast<size_t>(i)];
}

std::function<bool()> VfxThemeProbe()
{
    if (!VfxThemeLibraryLoaded()) return {};
    return [] {
        auto* isThemeActive = reinterpret_cast<bool (*)()>(VfxThemeEntry("IsThemeActive"));
        // The probe checks for the library again on each call, so it answers false once the
        // library is released.
        return VfxThemeLibraryLoaded() && isThemeActive && isThemeActive();
    };
}

// An open library stays as it is; the opener is used only at the next first VfxInitXPStyles.
void VfxSetThemeLibraryOpener(TVfxThemeLibraryOpener opener) { State().opener = std::move(opener); }

namespace {

// A missing entry casts to a null function pointer, which each wrapper tests before calling.
template <class F> F Entry(const char* name) { return reinterpret_cast<F>(VfxThemeEntry(name)); }

}  // namespace

HTHEME VfxOpenThemeData(uintptr_t window, const char* classList)
{
    auto open = Entry<HTHEME (*)(uintptr_t, const char*)>("OpenThemeData");
    return open ? open(window, classList) : 0;
}

void VfxCloseThemeData(HTHEME theme)
{
    auto close = Entry<void (*)(HTHEME)>("CloseThemeData");
    // A theme of 0 is not passed to the library.
    if (close && theme) close(theme);
}

bool VfxDrawThemeBackground(HTHEME theme, TCanvas* canvas, int part, int state, const TRect& rect)
{
    auto draw = Entry<bool (*)(HTHEME, TCanvas*, int, int, const TRect&)>("DrawThemeBackground");
    // Short-circuits, so the entry is called only with a non-zero theme.
    return draw && theme && draw(theme, canvas, part, state, rect);
}

bool VfxDrawThemeParentBackground(uintptr_t window, TCanvas* canvas, const TRect* rect)
{
    auto draw = Entry<bool (*)(uintptr_t, TCanvas*, const TRect*)>("DrawThemeParentBackground");
    return draw && draw(window, canvas, rect);
}
