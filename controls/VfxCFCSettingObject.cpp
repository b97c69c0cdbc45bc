/*
 * Keeps a name-to-factory registry of settings classes and two small settings objects with their
 * text descriptions. Registry is a function-local static, so it is filled with the built-in
 * classes on first use whatever the order of static initialisation. Register, create and lookup
 * all work on that one map. Each settings object's Assign copies its fields, then calls Change
 * once.
 */
#include "controls/VfxCFCSettingObject.h"

#include <cstdio>
#include <iterator>
#include <map>

#include "controls/Vfx3DCaption.h"
#include "controls/VfxBevel.h"
#include "controls/VfxEffectObject.h"
#include "controls/VfxFillObject.h"
#include "platform/graphics/Font.h"

namespace {

std::map<std::string, TVfxSettingFactory>& Registry()
{
    static std::map<std::string, TVfxSettingFactory> registry = [] {
        std::map<std::string, TVfxSettingFactory> r;
        r["TVfxBevel"] = [] { return std::make_unique<TVfxBevel>(); };
        r["TVfx3DCaption"] = [] { return std::make_unique<TVfx3DCaption>(); };
        r["TVfxFxCaption"] = [] { return std::make_unique<TVfxFxCaption>(); };
        // The name TFont creates the TVfxFontSetting wrapper, not a bare font.
        r["TFont"] = [] { return std::make_unique<TVfxFontSetting>(); };
        r["TVfxColorObject"] = [] { return std::make_unique<TVfxColorObject>(); };
        r["TVfxCtlSettings"] = [] { return std::make_unique<TVfxCtlSettings>(); };
        r["TVfxFillObject"] = [] { return std::make_unique<TVfxFillObject>(); };
        r["TVfxBitmapEffectObject"] = [] { return std::make_unique<TVfxBitmapEffectObject>(); };
        return r;
    }();
    return registry;
}

// The class library's colour names; other values as $00BBGGRR.
std::string ColorName(TColor color)
{
    static const std::map<uint32_t, const char*> kNames = {{0x000000, "clBlack"},
        {0x000080, "clMaroon"}, {0x008000, "clGreen"}, {0x008080, "clOlive"}, {0x800000, "clNavy"},
        {0x800080, "clPurple"}, {0x808000, "clTeal"}, {0x808080, "clGray"}, {0xC0C0C0, "clSilver"},
        {0x0000FF, "clRed"}, {0x00FF00, "clLime"}, {0x00FFFF, "clYellow"}, {0xFF0000, "clBlue"},
        {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"}, {0xFFFFFF, "clWhite"},
        {0x1FFFFFFF, "clNone"}, {0x20000000, "clDefault"}};
    static const char* const kSystem[] = {"clScrollBar", "clBackground", "clActiveCaption",
        "clInactiveCaption", "clMenu", "clWindow", "clWindowFrame", "clMenuText", "clWindowText",
        "clCaptionText", "clActiveBorder", "clInactiveBorder", "clAppWorkSpace", "clHighlight",
        "clHighlightText", "clBtnFace", "clBtnShadow", "clGrayText", "clBtnText",
        "clInactiveCaptionText", "clBtnHighlight", "cl3DDkShadow", "cl3DLight", "clInfoText",
        "clInfoBk", nullptr, "clHotLight", "clGradientActiveCaption", "clGradientInactiveCaption",
        "clMenuHighlight", "clMenuBar"};
    const uint32_t v = static_cast<uint32_t>(color);
    if (auto it = kNames.find(v); it != kNames.end()) return it->second;
    // System colours carry 0x80000000 plus an index into kSystem. Example: 0x8000000F is index 15,
    // clBtnFace. A null slot or an index past the table falls through to hex.
    if ((v & 0xFFFFFF00u) == 0x80000000u && (v & 0xFF) < std::size(kSystem) && kSystem[v & 0xFF])
        return kSystem[v & 0xFF];
    char text[12];
    // Example: 0x00123456 gives "$00123456". Twelve bytes hold the dollar sign, eight digits and
    // the terminator.
    std::snprintf(text, sizeof text, "$%08X", v);
    return text;
}

}  // namespace

void TVfxColorObject::Assign(TPersistent* source)
{
    if (auto* s = dynamic_cast<TVfxColorObject*>(source)) {
        color_ = s->color_;
        Change();
        return;
    }
    // Any other source goes to the base Assign.
    TVfxObject::Assign(source);
}

std::string TVfxColorObject::GetDescription() const { return ColorName(color_); }

void TVfxCtlSettings::Assign(TPersistent* source)
{
    if (auto* s = dynamic_cast<TVfxCtlSettings*>(source)) {
        flags_[0] = s->flags_[0];
        flags_[1] = s->flags_[1];
        Change();
        return;
    }
    TVfxObject::Assign(source);
}

std::string TVfxCtlSettings::GetDescription() const
{
    // Defaults give "Transp.: False, CtlXP: True".
    return std::string("Transp.: ") + (flags_[0] ? "True" : "False") +
        ", CtlXP: " + (flags_[1] ? "True" : "False");
}

void VfxRegisterSettingClass(const std::string& className, TVfxSettingFactory factory)
{
    // operator[] inserts new names and replaces existing ones.
    Registry()[className] = std::move(factory);
}

std::unique_ptr<TPersistent> VfxCreateSettingObject(const std::string& className)
{
    auto it = Registry().find(className);
    // Unknown names give nullptr instead of throwing.
    return it == Registry().end() ? nullptr : it->second();
}

bool VfxIsSettingClassRegistered(const std::string& className)
{
    return Registry().count(className) != 0;
}
