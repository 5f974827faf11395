// Colour names, hexadecimal colour texts and the system colour mapping of the mini-HTML renderer.
#include "controls/htmlcolors.h"

#include <QGuiApplication>
#include <QHash>
#include <QPalette>

namespace
{

// Keys are lower-case and looked up exactly. Plain values hold red in the lowest byte, so clred is
// 0x0000FF; the 0x80000000 values carry an index that SystemColor resolves.
const QHash<QString, TColor> &ColorNames()
{
    static const QHash<QString, TColor> Names = {
        {"clred", 0x0000FF},
        {"clblack", 0x000000},
        {"clblue", 0xFF0000},
        {"clgreen", 0x008000},
        {"claqua", 0xFFFF00},
        {"clyellow", 0x00FFFF},
        {"clfuchsia", 0xFF00FF},
        {"clwhite", 0xFFFFFF},
        {"cllime", 0x00FF00},
        {"clsilver", 0xC0C0C0},
        {"clgray", 0x808080},
        {"clolive", 0x008080},
        {"clnavy", 0x800000},
        {"clpurple", 0x800080},
        {"clteal", 0x808000},
        {"clmaroon", 0x000080},
        {"clbackground", 0x80000001},
        {"clactivecaption", 0x80000002},
        {"clinactivecaption", 0x80000003},
        {"clmenu", 0x80000004},
        {"clwindow", 0x80000005},
        {"clwindowframe", 0x80000006},
        {"clmenutext", 0x80000007},
        {"clwindowtext", 0x80000008},
        {"clcaptiontext", 0x80000009},
        {"clactiveborder", 0x8000000A},
        {"clinactiveborder", 0x8000000B},
        {"clappworkspace", 0x8000000C},
        {"clhighlight", 0x8000000D},
        {"clhighlighttext", 0x8000000E},
        {"clbtnface", 0x8000000F},
        {"clbtnshadow", 0x80000010},
        {"clgraytext", 0x80000011},
        {"clbtntext", 0x80000012},
        {"clinactivecaptiontext", 0x80000013},
        {"clbtnhighlight", 0x80000014},
        {"cl3ddkshadow", 0x80000015},
        {"cl3dlight", 0x80000016},
        {"clinfotext", 0x80000017},
        {"clinfobk", 0x80000018},
    };
    return Names;
}

int HexDigit(QChar C)
{
    if (C >= '0' && C <= '9')
        return C.unicode() - '0';
    if (C >= 'A' && C <= 'F')
        return C.unicode() - 'A' + 10;
    if (C >= 'a' && C <= 'f')
        return C.unicode() - 'a' + 10;
    // Lets HexPair tell a character that is no digit from a real 0.
    return -1;
}

// Two hexadecimal digits from From on; anything else (a sign, a blank, a short pair) reads as 0.
int HexPair(const QString &Value, int From)
{
    if (Value.size() < From + 2)
        return 0;
    const int High = HexDigit(Value.at(From));
    const int Low = HexDigit(Value.at(From + 1));
    // One bad character voids the whole pair: "1G" gives 0, not 1 or 16.
    return High < 0 || Low < 0 ? 0 : High * 16 + Low;
}

// Index is the low byte of a system colour, so clHighlight (0x8000000D) arrives as 13. The palette
// is read on each call, so a changed palette shows at the next lookup.
QColor SystemColor(int Index)
{
    const QPalette P = QGuiApplication::palette();
    switch (Index) {
    case 1: // background
    case 4: // menu
        return P.color(QPalette::Window);
    case 2:  // active caption
    case 13: // highlight
        return P.color(QPalette::Highlight);
    case 3:
        return P.color(QPalette::Mid);
    case 5:
        return P.color(QPalette::Base);
    case 6:
    case 21:
        return P.color(QPalette::Shadow);
    case 7:
        return P.color(QPalette::WindowText);
    case 8:
        return P.color(QPalette::Text);
    case 9:
    case 14:
        return P.color(QPalette::HighlightedText);
    case 10:
    case 11:
    case 22:
        return P.color(QPalette::Midlight);
    case 12:
    case 16:
        return P.color(QPalette::Dark);
    case 15:
        return P.color(QPalette::Button);
    case 17:
        // Grey text is the ordinary text role as the palette shows it for disabled widgets; index
        // 19 does the same with the window text.
        return P.color(QPalette::Disabled, QPalette::Text);
    case 18:
        return P.color(QPalette::ButtonText);
    case 19:
        return P.color(QPalette::Disabled, QPalette::WindowText);
    case 20:
        return P.color(QPalette::Light);
    case 23:
        return P.color(QPalette::ToolTipText);
    case 24:
        return P.color(QPalette::ToolTipBase);
    default:
        // Catches index 0 and those above 24, which have no entry in the name table.
        return P.color(QPalette::Window);
    }
}

} // namespace

// Does not change the letter case itself, so callers lower-case the name first, as HTMLColorValue
// does.
TColor HTMLColorByName(const QString &Name)
{
    return ColorNames().value(Name, 0);
}

// Skips the first character without checking it. "#FF8000" gives 0x0080FF, and so does "#FF80",
// whose missing blue pair counts as 0.
TColor HTMLHexColor(const QString &Value)
{
    // Characters 2-3 are red, 4-5 green, 6-7 blue.
    return TColor(HexPair(Value, 1)) | TColor(HexPair(Value, 3)) << 8 | TColor(HexPair(Value, 5)) << 16;
}

// Turns the byte order round again: 0x0080FF becomes "FF8000". A system colour holds only an index
// in its low byte, so it needs its palette colour before the bytes mean anything.
QString HTMLColorToHex(TColor Color)
{
    const TColor Plain = IsSystemColor(Color) ? QColorToHTMLColor(HTMLColorToQColor(Color)) : Color;
    return QString::asprintf("%02X%02X%02X", Plain & 0xFF, (Plain >> 8) & 0xFF, (Plain >> 16) & 0xFF);
}

TColor HTMLColorValue(const QString &Value)
{
    if (Value.startsWith('#'))
        return HTMLHexColor(Value);
    return HTMLColorByName(Value.toLower());
}

bool IsSystemColor(TColor Color)
{
    // The top byte must be exactly 0x80, which keeps clNone (0x1F) and clDefault (0x20) out.
    return (Color & 0xFF000000) == 0x80000000;
}

QColor HTMLColorToQColor(TColor Color)
{
    // Has to come before the next test, which turns away every value with a top byte other than 0.
    if (IsSystemColor(Color))
        return SystemColor(int(Color & 0xFF));
    if (Color == clNone || Color == clDefault || (Color & 0xFF000000) != 0)
        return QColor();
    return QColor(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF));
}

// Alpha is dropped, and an invalid QColor gives 0, so clNone and clDefault come back as black
// after a round trip through HTMLColorToQColor. A system colour comes back as a plain one.
TColor QColorToHTMLColor(const QColor &Color)
{
    return TColor(Color.red()) | TColor(Color.green()) << 8 | TColor(Color.blue()) << 16;
}
