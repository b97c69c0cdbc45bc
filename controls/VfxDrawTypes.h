/*
 * The enumerators' numeric order matters in the drawing code. TVfxBorderStyle indexes the edge
 * table row by row, TVfxThreeDOrientation indexes the extrusion tables, and the shadowed 3D styles
 * are tested as one range.
 */
#pragma once
// Enumerations and flag words of the library's drawing procedures.

#include <cstdint>

// Scoped: the platform's TBevelCut already names bvNone, bvLowered and bvRaised.
enum class TVfxBevelStyle {
    bvNone,
    bvLowered,
    bvRaised,
    bvFrameLowered,
    bvFrameRaised,
    bvNormal,
    bvShadow
};
// The order must match the rows of the edge-step table in VfxDrawBorder.cpp.
enum TVfxBorderStyle {
    lsNone,
    lsSingle,
    lsLowered,
    lsRaised,
    lsRaisedspb,
    lsLoweredspb,
    lsRaisedExt,
    lsLoweredExt,
    lsFrameInset,
    lsFrameOffset,
    lsWindowBorder,
    lsSingleRaised,
    lsSingleLowered,
    lsDoubleRaised,
    lsDoubleLowered
};
enum TVfxAlignment {
    agTopLeft,
    agTopCenter,
    agTopRight,
    agCenterLeft,
    agCenter,
    agCenterRight,
    agBottomLeft,
    agBottomCenter,
    agBottomRight
};
enum TVfxGradientStyle {
    gstHorizontal,
    gstVertical,
    gstSquare,
    gstElliptic,
    gstTopLeft,
    gstTopRight,
    gstBottomLeft,
    gstBottomRight,
    gstTopLeftDiagonal,
    gstTopRightDiagonal
};
// tdSunkenShadow through tdPColorRaised must stay consecutive, because they are tested as a range.
enum TVfxThreeDStyle {
    tdNone,
    tdSunken,
    tdRaised,
    tdSunkenShadow,
    tdRaisedShadow,
    tdPColorSunken,
    tdPColorRaised,
    tdShadow,
    tdOutline,
    tdExtrude,
    tdExtrudeEnh
};
// Used as an index 0 to 3 into the extrusion start and step tables.
enum TVfxThreeDOrientation { toBottomLeft, toBottomRight, toTopLeft, toTopRight };
enum TVfxDisabledStyle { dsAuto, dsStandard, ds3d, dsNone };

// Bitmap drawing flags.
enum : uint32_t {
    kVfxDrawClip = 0x0001,
    kVfxDrawOffscreen = 0x0004,
    kVfxDrawCenter = 0x0008,
    kVfxDrawStretch = 0x0010,
    kVfxDrawTile = 0x0020,
    kVfxDrawColorKey = 0x0040,
    kVfxDrawBrushCopy = 0x0080,
    kVfxDrawMasked = 0x0100,
    kVfxDrawKeepHeight = 0x0200,
    kVfxDrawKeepWidth = 0x0400,
    kVfxDrawPalette = 0x1000,
};

// Text options of the caption routines.
enum : uint32_t {
    kVfxTextEnabled = 0x02,
    kVfxTextRaisedWhenDisabled = 0x04,
    kVfxTextClip = 0x08,
};
