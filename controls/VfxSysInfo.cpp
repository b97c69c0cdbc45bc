/*
 * Provides fixed system facts and a fixed colour depth of 32, kernel release numbers parsed from
 * uname, and the login name looked up in the user database.
 */
#include "controls/VfxSysInfo.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>

const TVfxSystemFacts& VfxSystemFacts()
{
    static const TVfxSystemFacts facts;
    return facts;
}

int VfxSIColorDepth() { return 32; }

int VfxSIVersionField(int index)
{
    utsname name{};
    if (uname(&name) != 0) return 0;
    int major = 0, minor = 0, build = 0;
    // Fields that are missing stay 0: a release of "6.1" gives 6, 1 and 0. Index 2 is not handled
    // and gives 0.
    std::sscanf(name.release, "%d.%d.%d", &major, &minor, &build);
    switch (index) {
    case 0:
        return major;
    case 1:
        return minor;
    case 3:
        return build;
    default:
        return 0;
    }
}

std::string VfxSIUserName()
{
    passwd pw{};
    passwd* result = nullptr;
    char buffer[1024];
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &result) == 0 && result && pw.pw_name &&
        *pw.pw_name)
        return std::string(pw.pw_name).substr(0, 63);
    return "(Unknown)";
}
