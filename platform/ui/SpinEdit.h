#pragma once
// The number edit with up and down buttons (TSpinEdit). The text holds digits and a
// sign only; Value reads it clamped to [MinValue, MaxValue] (no limits when both are 0).

#include "platform/ui/StdCtrls.h"

// A number edit with up and down buttons.
class TSpinEdit : public TCustomEdit {
public:
    explicit TSpinEdit(TComponent* owner);
    int MinValue() const { return min_; }
    void SetMinValue(int v);
    int MaxValue() const { return max_; }
    void SetMaxValue(int v);
    int Increment() const { return increment_; }
    void SetIncrement(int v) { increment_ = v; }
    int Value() const;
    void SetValue(int v);

protected:
    void Dispatch(TMessage& message) override;
    void Paint() override;
    TRect TextArea() const override;

private:
    int Clamp(int v) const;
    TRect Buttons() const;
    void Step(int direction);
    int min_ = 0;
    int max_ = 0;
    int increment_ = 1;
    int pressed_ = 0;  // +1 up, -1 down while held
};
