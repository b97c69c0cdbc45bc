#include "client/game/ClickRules.h"

namespace {

constexpr uint8_t kLive = 12, kBrowse = 9, kReview = 2;

}  // namespace

TClickAction BoardClickAction(const TClickContext& c)
{
    const bool left = c.Button == mbLeft, right = c.Button == mbRight;
    if (c.Mode == kLive && !c.Caster && !c.MarkMode && left) return TClickAction::None;
    if (c.Commentator && c.MarkMode) return TClickAction::ToggleMark;
    // Only a caster who is also a commentator is ever in review mode (the shared review):
    // there its clicks are review steps, never a move of the live game from a variation.
    if (c.Caster && c.Mode != kReview) {
        if (left && c.Legal) return TClickAction::CasterMove;
        if (right) return TClickAction::CasterBack;
        return TClickAction::None;
    }
    if (c.Mode == kLive) {
        if (right && (c.Commentator || !c.LocalReview || !c.ServerReview))
            return TClickAction::EnterBrowse;
        return TClickAction::None;
    }
    if (c.Mode == kBrowse) {
        if (left) return TClickAction::BrowseForward;
        if (right) return TClickAction::BrowseBack;
        return TClickAction::None;
    }
    if (c.Mode == kReview) {
        if (c.Commentator) {
            if (left) return TClickAction::ReviewStepAdd;
            if (right && c.MoveCount > 0) return TClickAction::ReviewStepBack;
            return TClickAction::None;
        }
        if (c.LocalReview) {
            if (left) return TClickAction::LocalPlay;
            if (right) return TClickAction::LocalUndo;
        }
    }
    return TClickAction::None;
}
