#pragma once
// What a click on the shown game's board does, by mode, role and button: the first rule
// that applies is taken. Kept apart from the window so that the rules read as one table.

#include <cstdint>

#include "platform/ui/Messages.h"

enum class TClickAction {
    None,
    ToggleMark,      // a commentator in mark mode: place or remove a label, send the marks
    CasterMove,      // the caster's legal left click outside a review: send the move
                     // (leaving browse first)
    CasterBack,      // the caster's right click: one move back, without browsing
    EnterBrowse,     // live, right: as the back-1 navigation button
    BrowseForward,   // browsing, left
    BrowseBack,      // browsing, right
    ReviewStepAdd,   // a commentator in review, left: ask the server for the move
    ReviewStepBack,  // a commentator in review, right: ask the server to take one back
    LocalPlay,       // a viewer's own review, left
    LocalUndo        // a viewer's own review, right
};

struct TClickContext {
    uint8_t Mode = 12;  // 12 live, 9 browse, 2 review
    bool Caster = false;
    bool Commentator = false;
    bool MarkMode = false;  // the commentary panel's mark mode
    bool LocalReview = false;
    bool ServerReview = false;
    bool Legal = false;  // the point is legal for the side to move
    int32_t MoveCount = 0;
    TMouseButton Button = mbLeft;
};

TClickAction BoardClickAction(const TClickContext& c);
