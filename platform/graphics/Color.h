/*
 * Red goes in bits 0-7, green in bits 8-15 and blue in bits 16-23, and the top byte carries the
 * flags. SysColor makes a system colour by setting the sign bit over a COLOR_* index. Drawing code
 * turns any TColor into a plain RGB value through ColorToRGB, which looks system colours up in the
 * fixed table behind GetSysColor, and then ColorToRgbValue, which drops the flag byte. clNone and
 * clDefault have to be checked before that conversion, because masking turns them into ordinary
 * RGB values.
 */
#pragma once
// Colours as the class library holds them: $00BBGGRR for plain colours; the high bit set
// marks a system colour whose index is the low byte; $01 in the top byte a palette index,
// $02 a palette-relative RGB. clNone and clDefault are markers, not colours.

#include <cstdint>

using TColor = int32_t;
using COLORREF = uint32_t;

// Example: RGB(0x12, 0x34, 0x56) gives 0x00563412, so the red argument lands in the lowest byte.
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
        (static_cast<COLORREF>(b) << 16);
}
constexpr COLORREF PALETTERGB(uint8_t r, uint8_t g, uint8_t b)
{
    // Sets 0x02 in the top byte above a plain RGB value. For example, PALETTERGB(1, 2, 3) gives
    // 0x02030201.
    return 0x02000000u | RGB(r, g, b);
}
// Sets 0x01 in the top byte and puts the index in the low 16 bits. For example, PALETTEINDEX(7)
// gives 0x01000007.
constexpr COLORREF PALETTEINDEX(uint16_t i) { return 0x01000000u | i; }
// These read single bytes and ignore the flag byte, so GetRValue(PALETTERGB(1, 2, 3)) is still 1.
constexpr uint8_t GetRValue(COLORREF c) { return static_cast<uint8_t>(c); }
constexpr uint8_t GetGValue(COLORREF c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t GetBValue(COLORREF c) { return static_cast<uint8_t>(c >> 16); }

// System colour indexes (COLOR_*).
enum : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    // Index 25 has no enumerator. The classic table still has a slot there, so the indexes of the
    // table stay aligned.
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTACTIVECAPTION = 27,
    COLOR_GRADIENTINACTIVECAPTION = 28,
    COLOR_MENUHILIGHT = 29,
    COLOR_MENUBAR = 30,
    // These aliases share an index with their button counterparts, so both names always give the
    // same colour.
    COLOR_3DFACE = COLOR_BTNFACE,
    COLOR_3DSHADOW = COLOR_BTNSHADOW,
    COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT,
    COLOR_DESKTOP = COLOR_BACKGROUND,
};
// The classic table is declared with this size, so valid indexes are 0 to 30. GetSysColor returns
// 0 (black) for any index outside that range.
inline constexpr int kSystemColorCount = 31;

// The classic Windows scheme; the same on every machine so that pictures are stable.
COLORREF GetSysColor(int index);

// This value is the flag with index 0, so it is equal to clScrollBar and resolves to the scroll
// bar colour.
constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
constexpr TColor SysColor(int index)
{
    // Example: SysColor(5) is 0x80000005. As an int32_t that value is negative, and the negative
    // sign is the test ColorToRGB uses to recognise system colours.
    return static_cast<TColor>(0x80000000u | static_cast<uint32_t>(index));
}

constexpr TColor clScrollBar = SysColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = SysColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SysColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SysColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SysColor(COLOR_MENU);
constexpr TColor clWindow = SysColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = SysColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SysColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = SysColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SysColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SysColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SysColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SysColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SysColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SysColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SysColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SysColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SysColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SysColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SysColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SysColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SysColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SysColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = SysColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SysColor(COLOR_INFOBK);
constexpr TColor clHotLight = SysColor(COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = SysColor(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = SysColor(COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = SysColor(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = SysColor(COLOR_MENUBAR);

// Plain colours are stored with blue highest. That is why clRed is 0x0000FF and clBlue is
// 0xFF0000.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// clLtGray has the same value as clSilver, and clDkGray the same value as clGray.
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
// Both markers have a non-negative top byte, so ColorToRGB passes them through unchanged.
// ColorToRgbValue would then give 0xFFFFFF for clNone and 0 for clDefault.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// A system colour becomes its table value; every other value is returned unchanged.
TColor ColorToRGB(TColor color);

// The RGB value that drawing uses: ColorToRGB, then the flag byte dropped.
inline COLORREF ColorToRgbValue(TColor color)
{
    // Example: clBtnFace goes through ColorToRGB to GetSysColor(15), which gives 0x00C0C0C0.
    // PALETTERGB(1, 2, 3) passes through unchanged and is masked to 0x030201.
    return static_cast<COLORREF>(ColorToRGB(color)) & 0x00FFFFFFu;
}
