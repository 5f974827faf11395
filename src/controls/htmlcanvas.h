// The drawing surface of the mini-HTML renderer: font state, text metrics and the few drawing operations the
// layout needs, so that layout can run on a painter or on a fixed-metrics surface alike.
#pragma once

#include "controls/htmlcolors.h"

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

class QPainter;

// The font as the renderer changes it; Size is in points, Rotation in degrees (counter-clockwise).
struct THTMLFont {
    QString Name;
    int Size = 8;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    TColor Color = clBlack;
    int Rotation = 0;

    bool operator==(const THTMLFont &) const = default;
};

// Placeholder controls of the CONTROL tag.
enum class THTMLFrameControl { CheckBox, RadioButton, PushButton, ComboButton };

class THTMLCanvas
{
public:
    virtual ~THTMLCanvas() = default;

    virtual const THTMLFont &Font() const = 0;
    virtual void SetFont(const THTMLFont &Font) = 0;

    // Height of a line of text in the current font (the same for any characters).
    virtual int TextHeight() = 0;
    // Width of display text (prefix rule and tabs already applied) in the current font.
    virtual int TextWidth(const QString &Display) = 0;
    // Draws display text single-line and bottom-aligned in Rect, clipped to it, in Color; with Ellipsis a text
    // wider than Rect ends in an ellipsis. Underline is the index of a prefix-underlined character or -1.
    virtual void DrawText(const QRect &Rect, const QString &Display, int Underline, TColor Color, bool Ellipsis) = 0;

    virtual void FillRect(const QRect &Rect, TColor Color) = 0;
    virtual void DrawLine(QPoint From, QPoint To, TColor Color) = 0;
    virtual void DrawPolyline(const QVector<QPoint> &Points, TColor Color) = 0;
    virtual void DrawFrame(const QRect &Rect, TColor Color) = 0;
    virtual void DrawFocusRect(const QRect &Rect) = 0;
    virtual void DrawImage(QPoint At, const QImage &Image) = 0;
    virtual void DrawPixmap(QPoint At, const QPixmap &Pixmap) = 0;
    // Repeats Image from Rect's top-left corner over Rect, clipped to it.
    virtual void DrawTiled(const QRect &Rect, const QImage &Image) = 0;
    virtual void DrawFrameControl(THTMLFrameControl Kind, const QRect &Rect, bool On) = 0;

    // The background colour of the surface when drawing starts (BLINK hides text in it).
    virtual TColor BackgroundColor() const = 0;
    virtual int DpiX() const { return 96; }
    virtual int DpiY() const { return 96; }
    // The painter drawn on, when the surface is one; painted texts are reported through it.
    virtual const QPainter *Painter() const { return nullptr; }
};
