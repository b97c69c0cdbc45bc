#pragma once
// TepLabelButton: a light button of a caption and a glyph at fixed two-pixel margins,
// with the caption optionally outlined while hot.

#include "controls/EffectControl.h"

class TepLabelButton : public TButtonGControl {
public:
    explicit TepLabelButton(TComponent* owner);
    bool EfCaption() const { return efCaption_; }
    void SetEfCaption(bool v);

protected:
    void PaintContent() override;

private:
    bool efCaption_ = false;
};
