/*
 * Implements the settings component's setters, the ini file's full path, and string scrambling
 * chosen by CryptMode. It also keeps a memory ini file that exists only while the effective target
 * is itMemIniFile. SetTarget resolves itAuto to itRegistry. On entering itMemIniFile it loads the
 * file's text from FullPath, and on leaving it writes the text back atomically; the destructor
 * writes it once more.
 */
#include "controls/VfxIniCtrl.h"

#include "controls/VfxScrambler.h"
#include "controls/VfxSysInfo.h"
#include "platform/core/StringList.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Paths.h"

namespace {

bool HasExtension(const std::string& name)
{
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    // A dot counts only when it comes after the last slash, so "cfg.d/app" has no extension and
    // gets ".INI", while "app.cfg" keeps its own.
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

std::string FileNamePart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TVfxIniCtrl::TVfxIniCtrl(TComponent* owner) : TVfxCustomComponent(owner) { }

TVfxIniCtrl::~TVfxIniCtrl()
{
    try {
        FlushMemIni();
    } catch (...) {
        // An unwritable folder must not turn destruction into a crash.
    }
}

void TVfxIniCtrl::SetAlphaCounter(bool value)
{
    if (value == alphaCounter_) return;
    alphaCounter_ = value;
    if (alphaCounter_ && maxEntries_ > 26) maxEntries_ = 26;
}

void TVfxIniCtrl::SetMaxEntries(uint8_t value)
{
    // While the alpha counter is on, a value above 26 is ignored rather than clamped, and
    // MaxEntries keeps its old value.
    if (value == maxEntries_ || (alphaCounter_ && value > 26)) return;
    maxEntries_ = value;
}

void TVfxIniCtrl::SetIniFile(const std::string& name)
{
    iniFile_ = name;
    if (!iniFile_.empty() && !HasExtension(iniFile_)) iniFile_ += ".INI";
    // An open memory ini file follows the new name, so the next flush writes to the new path; its
    // lines are not reloaded from there.
    if (effective_ == itMemIniFile && memIni_) memIniName_ = FullPath();
}

void TVfxIniCtrl::SetNetUser(bool value)
{
    if (value == netUser_) return;
    netUser_ = value;
    if (netUser_) User = GetUserName();
}

std::string TVfxIniCtrl::GetUserName() { return VfxSIUserName(); }

void TVfxIniCtrl::SetTarget(TVfxIniTarget value)
{
    if (value == target_) return;
    target_ = value;
    const TVfxIniTarget next = value == itAuto ? itRegistry : value;
    // Leaving itMemIniFile writes the lines out before they are dropped; switching between two
    // other targets touches no file.
    if (effective_ == itMemIniFile && next != itMemIniFile) {
        FlushMemIni();
        memIni_.reset();
    }
    if (next == itMemIniFile && !memIni_) {
        memIni_ = std::make_unique<TStringList>();
        memIniName_ = FullPath();
        std::string text;
        // When the read fails, the memory ini file starts with no lines.
        if (ReadFileToString(memIniName_, text)) memIni_->SetTextStr(text);
    }
    effective_ = next;
}

std::string TVfxIniCtrl::FullPath()
{
    // The derived name is stored in iniFile_, so IniFile() reports it afterwards.
    if (iniFile_.empty()) iniFile_ = ExecutablePath() + ".INI";
    if (IniPrefix == ppFixed) return iniFile_;
    return VfxGetPathPrefix(IniPrefix, true) + FileNamePart(iniFile_);
}

std::string TVfxIniCtrl::EncodeString(const std::string& value)
{
    switch (CryptMode) {
    case icmKey:
        return VfxEncryptString(value, EncKey);
    case icmTextKey:
        return VfxEncodeToText(VfxEncryptString(value, EncKey));
    case icmCustom: {
        // The handler gets a copy and edits it in place; what it leaves is the result.
        std::string v = value;
        FireEvent(OnEncodeString, this, v);
        return v;
    }
    }
    // Reached only by a CryptMode value outside the three cases, which passes the text through
    // unchanged.
    return value;
}

std::string TVfxIniCtrl::DecodeString(const std::string& value)
{
    switch (CryptMode) {
    case icmKey:
        return VfxDecryptString(value, EncKey);
    case icmTextKey:
        return VfxDecryptString(VfxDecodeFromText(value), EncKey);
    case icmCustom: {
        std::string v = value;
        FireEvent(OnDecodeString, this, v);
        return v;
    }
    }
    return value;
}

void TVfxIniCtrl::FlushMemIni()
{
    if (memIni_ && !memIniName_.empty()) WriteFileAtomically(memIniName_, memIni_->GetTextStr());
}
