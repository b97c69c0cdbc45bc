#pragma once
// The state of the memo's view: scroll positions, caret, pointer and drag state. Kept
// apart from the text model; the control's painting, scrolling, keyboard and mouse
// files work on it.

#include <cstdint>
#include <memory>

class TBitmap;
class TCanvas;
class TTimer;
class TPopupMenu;

constexpr int32_t kNoRememberedX = INT32_MIN;
// Pixels per scroll-bar position keep the bar's range below this.
constexpr int64_t kScrollRangeLimit = 32760;
// Auto-scroll intervals by speed level 1..7; level 0 pauses like level 1 and levels
// above 7 like level 7, so a held button never spins the loop.
int AutoScrollIntervalMs(int level);
// Characters per text output so that extents stay within 16-bit coordinates.
int32_t ChunkLimit(int32_t maxCharWidth);
// Pixels per vertical scroll-bar position for a text of `lines` lines.
int32_t VerticalScrollUnit(int64_t lines, int32_t lineHeight);
// The wheel factor kept so that one notch (120) scrolls at most `pageLines` lines.
int32_t BoundedWheelFactor(int32_t factor, int32_t pageLines);

enum TAutoScrollDirection : uint8_t { asNone, asUp, asDown, asLeft, asRight };

struct TMemoViewState {
    int32_t vPos = 0, hPos = 0;
    int32_t layoutWidth = -1;  // the client width the text was last wrapped for
    int32_t barWidest = -1;    // the widest line the horizontal bar was last set for
    int32_t caretX = 0, caretY = 0;
    int32_t wheelRemainder = 0;
    int32_t lastCaretOffset = -1;
    int32_t lastCaretStyle = -1;
    bool caretShown = false;
    int32_t caretWidth = 0;  // of the caret last made
    int32_t rememberedX = kNoRememberedX;
    // pointer. Every offset kept here follows each edit of the text (FollowEdit), so none
    // outlives the text it was taken from.
    int32_t hover = 0, mouseDownOffset = 0;
    // The start of the display line under the pointer in the line-selection margin (-1: the
    // pointer is not there); kept as an offset so that it moves with the text.
    int32_t marginAnchor = -1;
    bool overSelection = false, buttonDown = false, doubleClicked = false;
    bool dragging = false, dragOutside = false, dragCopy = false;
    int32_t dragAnchor = 0;              // the selection end that stays while extending by mouse
    int32_t wordStart = 0, wordEnd = 0;  // the word under the press after a double click
    TAutoScrollDirection autoDir = asNone;
    int autoLevel = 0;
    std::unique_ptr<TTimer> autoTimer;
    int lastX = 0, lastY = 0;
    bool keyUpSeen = false;
    // A scroll into view asked during an update, done at its end.
    bool scrollPending = false;
    TPopupMenu* defaultMenu = nullptr;  // owned by the memo as a component
    // The bitmap each display line is drawn into, and its canvas.
    std::unique_ptr<TBitmap> lineBitmap;
    std::unique_ptr<TCanvas> lineCanvas;
    TMemoViewState();
    ~TMemoViewState();
};
