// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colour values as the program stores them: 0x00BBGGRR explicit colours,
// 0xFF0000nn system colours, and the default and none colours; their names,
// and how they are drawn.

#include <QColor>
#include <QIcon>
#include <QSize>
#include <array>
#include <cstdint>
#include <string_view>

namespace velmora::kit {

using TColor = std::int32_t;

constexpr TColor SystemColor(int index) {
  return static_cast<TColor>(0xFF000000u | unsigned(index));
}

// Explicit colours.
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
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;

// System colours, by their system index.
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);
constexpr TColor clHotLight = SystemColor(26);
constexpr TColor clGradientActiveCaption = SystemColor(27);
constexpr TColor clGradientInactiveCaption = SystemColor(28);
constexpr TColor clMenuHighlight = SystemColor(29);
constexpr TColor clMenuBar = SystemColor(30);

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// A named colour: its identifier in code and the name a list shows for it.
struct NamedColor {
  TColor value;
  std::string_view identifier;
  std::string_view name;
};

// The 16 standard colours, in the order the colour lists offer them.
inline constexpr std::array<NamedColor, 16> kStandardColors = {{
    {clBlack, "clBlack", "Black"},
    {clMaroon, "clMaroon", "Maroon"},
    {clGreen, "clGreen", "Green"},
    {clOlive, "clOlive", "Olive"},
    {clNavy, "clNavy", "Navy"},
    {clPurple, "clPurple", "Purple"},
    {clTeal, "clTeal", "Teal"},
    {clGray, "clGray", "Gray"},
    {clSilver, "clSilver", "Silver"},
    {clRed, "clRed", "Red"},
    {clLime, "clLime", "Lime"},
    {clYellow, "clYellow", "Yellow"},
    {clBlue, "clBlue", "Blue"},
    {clFuchsia, "clFuchsia", "Fuchsia"},
    {clAqua, "clAqua", "Aqua"},
    {clWhite, "clWhite", "White"},
}};

// The named colours after the standard ones, in the order the colour box lists them: the
// extended colours, then the system colours with the default colour among them. Where the name
// is empty, the box makes one of the identifier ("clHotLight" reads "Hot Light").
// clang-format off
inline constexpr std::array<NamedColor, 35> kMoreColors = {{
    {clMoneyGreen,              "clMoneyGreen",              "Money Green"},
    {clSkyBlue,                 "clSkyBlue",                 "Sky Blue"},
    {clCream,                   "clCream",                   "Cream"},
    {clMedGray,                 "clMedGray",                 "Medium Gray"},
    {clActiveBorder,            "clActiveBorder",            "Active Border"},
    {clActiveCaption,           "clActiveCaption",           "Active Caption"},
    {clAppWorkSpace,            "clAppWorkSpace",            "Application Workspace"},
    {clBackground,              "clBackground",              "Background"},
    {clBtnFace,                 "clBtnFace",                 "Button Face"},
    {clBtnHighlight,            "clBtnHighlight",            "Button Highlight"},
    {clBtnShadow,               "clBtnShadow",               "Button Shadow"},
    {clBtnText,                 "clBtnText",                 "Button Text"},
    {clCaptionText,             "clCaptionText",             "Caption Text"},
    {clDefault,                 "clDefault",                 "Default"},
    {clGradientActiveCaption,   "clGradientActiveCaption",   ""},
    {clGradientInactiveCaption, "clGradientInactiveCaption", ""},
    {clGrayText,                "clGrayText",                "Gray Text"},
    {clHighlight,               "clHighlight",               "Highlight Background"},
    {clHighlightText,           "clHighlightText",           "Highlight Text"},
    {clHotLight,                "clHotLight",                ""},
    {clInactiveBorder,          "clInactiveBorder",          "Inactive Border"},
    {clInactiveCaption,         "clInactiveCaption",         "Inactive Caption"},
    {clInactiveCaptionText,     "clInactiveCaptionText",     "Inactive Caption Text"},
    {clInfoBk,                  "clInfoBk",                  "Info Background"},
    {clInfoText,                "clInfoText",                "Info Text"},
    {clMenu,                    "clMenu",                    "Menu Background"},
    {clMenuBar,                 "clMenuBar",                 ""},
    {clMenuHighlight,           "clMenuHighlight",           ""},
    {clMenuText,                "clMenuText",                "Menu Text"},
    {clScrollBar,               "clScrollBar",               "Scroll Bar"},
    {cl3DDkShadow,              "cl3DDkShadow",              "3D Dark Shadow"},
    {cl3DLight,                 "cl3DLight",                 "3D Light"},
    {clWindow,                  "clWindow",                  "Window Background"},
    {clWindowFrame,             "clWindowFrame",             "Window Frame"},
    {clWindowText,              "clWindowText",              "Window Text"},
}};
// clang-format on

// Turns any colour value into something drawable. Negative values stand for
// the system colour of their lowest byte, taken from the desktop's palette
// where it has one and from fixed conventional values otherwise. The default
// colour draws as `fallback` (the colour the component would have by itself).
QColor ToQColor(TColor color, TColor fallback = clWindow);

// A colour's swatch in a list: the colour inside a thin frame that shows on light and dark rows
// alike.
QIcon ColorSwatch(TColor color, QSize size);

}  // namespace velmora::kit
