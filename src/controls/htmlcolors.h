// Colour values of the mini-HTML renderer: 0x00BBGGRR plain colours, 0x80000000 + index system colours,
// the "cl" colour names, "#RRGGBB" texts and the conversion to QColor.
#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

using TColor = std::uint32_t;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clHighlight = 0x8000000D;
constexpr TColor clHighlightText = 0x8000000E;

// Colour of a lower-case "cl" name; 0 (black) for a name that is not known.
TColor HTMLColorByName(const QString &Name);

// "#RRGGBB" (either letter case) to a colour; a missing or short digit pair reads as 0.
TColor HTMLHexColor(const QString &Value);

// Six upper-case hexadecimal digits, red, green and blue; system colours are resolved first.
QString HTMLColorToHex(TColor Color);

// A colour value of a tag: "#..." as hexadecimal, anything else lower-cased and looked up by name.
TColor HTMLColorValue(const QString &Value);

bool IsSystemColor(TColor Color);

// The colour as Qt sees it; system colours come from the application palette. clNone and clDefault give an
// invalid QColor.
QColor HTMLColorToQColor(TColor Color);

// The nearest plain colour value of a QColor.
TColor QColorToHTMLColor(const QColor &Color);
