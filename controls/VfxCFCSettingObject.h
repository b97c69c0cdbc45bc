#pragma once
// Two small settings objects of the face controller (a colour; transparency and themed
// drawing flags) and the registry of settings classes that face-controller entries hold,
// created by class name when streamed.

#include <functional>
#include <memory>
#include <string>

#include "controls/VfxObject.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

class TVfxColorObject : public TVfxObject {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor v) { SetAndChange(color_, v); }
    void Assign(TPersistent* source) override;
    std::string GetDescription() const override;  // the colour's name

private:
    TColor color_ = clBtnFace;
};

class TVfxCtlSettings : public TVfxObject {
public:
    // Indexed: 0 Transparent (default False), 1 CtlXP (default True).
    bool Get(int index) const { return flags_[index & 1]; }
    void Set(int index, bool v) { SetAndChange(flags_[index & 1], v); }
    bool Transparent() const { return flags_[0]; }
    bool CtlXP() const { return flags_[1]; }
    void Assign(TPersistent* source) override;
    std::string GetDescription() const override;

private:
    bool flags_[2] = {false, true};
};

// A font as a settings object (the platform's TFont is no TPersistent).
class TVfxFontSetting : public TPersistent {
public:
    TFont Font;
};

using TVfxSettingFactory = std::function<std::unique_ptr<TPersistent>()>;
// Registers a settings class by name (the last registration of a name wins).
void VfxRegisterSettingClass(const std::string& className, TVfxSettingFactory factory);
// A new instance of a registered class, or nullptr.
std::unique_ptr<TPersistent> VfxCreateSettingObject(const std::string& className);
bool VfxIsSettingClassRegistered(const std::string& className);
