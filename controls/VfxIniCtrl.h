#pragma once
// A settings component that says where settings live (ini file, memory ini file or the
// settings store) and how values are scrambled. Nothing reads or writes settings through
// it in this system: the properties and the scrambling are its contract.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/VfxCustomComponent.h"
#include "controls/VfxUtils.h"

enum TVfxIniTarget { itIniFile, itRegistry, itAuto, itMemIniFile };
enum TVfxRegRootKey {
    rpClassesRoot,
    rpCurrentUser,
    rpLocalMachine,
    rpUsers,
    rpCurrentConfig,
    rpDynData
};
enum TVfxIniCryptMode { icmKey, icmTextKey, icmCustom };

using TVfxIniCryptEvent = std::function<void(TObject* sender, std::string& value)>;

class TStringList;

class TVfxIniCtrl : public TVfxCustomComponent {
public:
    explicit TVfxIniCtrl(TComponent* owner);
    ~TVfxIniCtrl() override;

    bool AlphaCounter() const { return alphaCounter_; }
    void SetAlphaCounter(bool value);  // caps MaxEntries at 26
    bool Common = true;
    const std::string& IniFile() const { return iniFile_; }
    void SetIniFile(const std::string& name);  // a name without extension gets ".INI"
    TVfxPathPrefix IniPrefix = ppWindows;
    uint8_t MaxEntries() const { return maxEntries_; }
    void SetMaxEntries(uint8_t value);
    bool NetUser() const { return netUser_; }
    void SetNetUser(bool value);
    std::string User;
    std::string RegPath;
    TVfxRegRootKey RegRoot = rpCurrentUser;
    TVfxIniTarget Target() const { return target_; }
    void SetTarget(TVfxIniTarget value);
    TVfxIniTarget EffectiveTarget() const { return effective_; }
    uint16_t EncKey = 27604;
    bool Encoded = false;
    TVfxIniCryptMode CryptMode = icmKey;
    TVfxIniCryptEvent OnEncodeString, OnDecodeString;

    // IniFile under the prefix's folder (IniFile itself with ppFixed); an empty IniFile
    // first becomes the executable's path with ".INI".
    std::string FullPath();
    virtual std::string EncodeString(const std::string& value);
    virtual std::string DecodeString(const std::string& value);
    // The memory ini file's lines while the target is itMemIniFile, else nullptr.
    TStringList* MemIniFile() const { return memIni_.get(); }
    const std::string& MemIniFileName() const { return memIniName_; }

protected:
    virtual std::string GetUserName();

private:
    void FlushMemIni();

    bool alphaCounter_ = false;
    std::string iniFile_;
    uint8_t maxEntries_ = 16;
    bool netUser_ = false;
    TVfxIniTarget target_ = itAuto;
    TVfxIniTarget effective_ = itRegistry;
    std::unique_ptr<TStringList> memIni_;
    std::string memIniName_;
};
