#pragma once
// Display and system facts the library consults, gathered once. The facts about the
// Windows family are all false here; the desktop-composition library does not exist,
// so composition stays off as it does on a system without it.

#include <string>

struct TVfxSystemFacts {
    bool Win9x = false, Win98 = false, WinMe = false, Win9xExtension = false;
    bool WinNT = false, Win2000 = false, WinXP = false, Server = false;
    bool MediaCenter = false, TabletPC = false, Suite2 = false, Suite3 = false;
    bool Version6 = false, CompositionEnabled = false;
};
const TVfxSystemFacts& VfxSystemFacts();

// Planes x bits per pixel of the display (our surfaces are 32-bit).
int VfxSIColorDepth();
// Version fields: 0 major, 1 minor (of the kernel), 3 build; the others 0.
int VfxSIVersionField(int index);
inline int VfxSIMajorVersion() { return VfxSIVersionField(0); }
inline int VfxSIMinorVersion() { return VfxSIVersionField(1); }
// The user's login name, "(Unknown)" when it cannot be found.
std::string VfxSIUserName();
