#pragma once
// The visual states of a control. A state set holds one byte per dimension, in the order
// Focused, Hot, Pressed, Modified, ReadOnly, Error, Disabled: 0 any, 1 must be true,
// 2 must be false. The registered states are tried in order; "Normal" comes last.

#include <array>
#include <cstdint>
#include <string>

using TVfxStateSet = std::array<uint8_t, 7>;
enum TVfxStateDimension {
    sdFocused,
    sdHot,
    sdPressed,
    sdModified,
    sdReadOnly,
    sdError,
    sdDisabled
};

struct TVfxRegisteredState {
    TVfxStateSet Set;
    std::string Name;
};

// Each flag as 1 (true) or 2 (false).
void VfxCFCMakeStateSet(bool disabled, bool error, bool focused, bool readOnly, bool hot,
    bool pressed, bool modified, TVfxStateSet& out);
bool VfxCFCStateMatches(const TVfxStateSet& a, const TVfxStateSet& b);  // byte for byte
// True when every dimension of the pattern accepts the flags of state (0 accepts all).
bool VfxCFCPatternAccepts(const TVfxStateSet& pattern, const TVfxStateSet& state);

void VfxCFCRegisterState(const TVfxStateSet& set, const std::string& name);
int VfxCFCRegisteredStateCount();
const TVfxRegisteredState& VfxCFCRegisteredState(int index);
// The first registered state that accepts the flags; the last one when none does.
const TVfxRegisteredState& VfxCFCPickState(const TVfxStateSet& flags);
