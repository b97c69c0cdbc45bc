/*
 * Keeps the registry of named visual states in a function-local static list, seeded with eight
 * patterns. Picking a state returns the first pattern whose non-zero bytes all equal the control's
 * flags. Registering a state inserts it just before the last entry, so "Normal", which is all 2s,
 * always stays at the end.
 */
#include "controls/VfxStateList.h"

#include <vector>

namespace {

std::vector<TVfxRegisteredState>& States()
{
    // Order decides ties. Example: focused and hot with everything else false gives
    // {1,1,2,2,2,2,2}. "Disabled" and "Error" reject it, and "Focused" is the first pattern to
    // accept it.
    static std::vector<TVfxRegisteredState> states = {
        {{0, 0, 0, 0, 0, 0, 1}, "Disabled"},
        {{0, 0, 0, 0, 0, 1, 2}, "Error"},
        {{1, 0, 0, 0, 0, 2, 2}, "Focused"},
        {{2, 0, 0, 0, 1, 2, 2}, "ReadOnly"},
        {{2, 1, 0, 0, 2, 2, 2}, "Hot"},
        {{2, 2, 1, 0, 2, 2, 2}, "Pressed"},
        {{2, 2, 2, 1, 2, 2, 2}, "Modified"},
        {{2, 2, 2, 2, 2, 2, 2}, "Normal"},
    };
    return states;
}

// Never 0, so a set made from flags cannot act as a wildcard.
uint8_t Flag(bool v) { return v ? 1 : 2; }

}  // namespace

void VfxCFCMakeStateSet(bool disabled, bool error, bool focused, bool readOnly, bool hot,
    bool pressed, bool modified, TVfxStateSet& out)
{
    // The parameters come in a different order from the stored dimensions: disabled is the first
    // parameter but the last byte.
    out = {Flag(focused), Flag(hot), Flag(pressed), Flag(modified), Flag(readOnly), Flag(error),
        Flag(disabled)};
}

bool VfxCFCStateMatches(const TVfxStateSet& a, const TVfxStateSet& b) { return a == b; }

bool VfxCFCPatternAccepts(const TVfxStateSet& pattern, const TVfxStateSet& state)
{
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != 0 && pattern[i] != state[i]) return false;
    return true;
}

void VfxCFCRegisterState(const TVfxStateSet& set, const std::string& name)
{
    // "Normal" stays the last resort: new states go in front of it.
    States().insert(States().end() - 1, {set, name});
}

int VfxCFCRegisteredStateCount() { return static_cast<int>(States().size()); }

const TVfxRegisteredState& VfxCFCRegisteredState(int index)
{
    return States().at(static_cast<size_t>(index));
}

const TVfxRegisteredState& VfxCFCPickState(const TVfxStateSet& flags)
{
    for (const auto& s : States())
        if (VfxCFCPatternAccepts(s.Set, flags)) return s;
    return States().back();
}
