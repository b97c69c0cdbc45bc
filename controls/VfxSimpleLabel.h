#pragma once
// The simple label of the family: its caption drawn with a caption-effects object, and
// optionally a link that opens a web or mail address or a program on a click. The
// notification window shows its text in one.

#include <functional>
#include <memory>
#include <string>

#include "controls/VfxLabel.h"
#include "platform/sys/Shell.h"

enum TVfxJumpMode { jmInternet, jmApplication, jmNone, jmCustom };

class TVfxSimpleLabel : public TVfxBaseLabel {
public:
    explicit TVfxSimpleLabel(TComponent* owner);
    ~TVfxSimpleLabel() override;

    TVfx3DCaption& Font3D() { return *font3D_; }
    void SetFont3D(TVfx3DCaption& value) { font3D_->Assign(&value); }
    const std::string& Jump() const { return jump_; }
    void SetJump(const std::string& value) { jump_ = value; }
    TVfxJumpMode JumpMode() const { return jumpMode_; }
    void SetJumpMode(TVfxJumpMode value);
    TColor ActiveColor() const { return activeColor_; }
    void SetActiveColor(TColor value) { activeColor_ = value; }
    TColor InActiveColor() const { return inActiveColor_; }
    void SetInActiveColor(TColor value);
    bool JumpUnderline() const { return jumpUnderline_; }
    void SetJumpUnderline(bool value);
    int ClickCount() const { return clickCount_; }
    // The target a click opens in jmInternet: Jump, else the caption ("mailto:" before a
    // caption with "@").
    std::string JumpTarget() const;

    // How a target is opened; the desktop's opener by default (tests replace it).
    std::function<TShellResult(const std::string&)> Opener = ShellOpen;

    void AdjustSize() override;
    void Click() override;
    void Loaded() override;
    // Reads the legacy "UseAsJump" (never written): a stored True makes a jmInternet link.
    void DefineProperties(TFiler& filer) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool IsJump() const { return jumpMode_ != jmNone; }

    std::unique_ptr<TVfx3DCaption> font3D_;
    std::string jump_;
    TColor activeColor_ = 0x800080;
    TColor inActiveColor_ = 0xFF0000;
    bool jumpUnderline_ = true;
    TVfxJumpMode jumpMode_ = jmNone;
    int clickCount_ = 0;
    bool useAsJump_ = false;
};
