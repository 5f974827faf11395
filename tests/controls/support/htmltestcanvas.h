// A fixed-metrics drawing surface for layout tests: every character is CharWidth pixels wide (one more when bold),
// a line is font size + 6 pixels high; drawing calls are recorded.
#pragma once

#include "controls/htmlcanvas.h"

#include <QVector>

// Lets layout code run without real fonts, so that expected positions can be worked out by hand.
// Each list keeps its calls in drawing order, but nothing records the order between lists.
class THTMLTestCanvas : public THTMLCanvas
{
public:
    struct TTextCall {
        QRect Rect;
        QString Text;
        int Underline;
        TColor Color;
        bool Ellipsis;
        THTMLFont Font;
    };
    struct TFillCall {
        QRect Rect;
        TColor Color;
    };

    THTMLTestCanvas()
    {
        FFont.Name = "Test";
        FFont.Size = 8;
    }

    // Tests may change it, but only text measured afterwards uses the new width.
    int CharWidth = 7;
    QVector<TTextCall> Texts;
    QVector<TFillCall> Fills;
    QVector<QVector<QPoint>> Polylines;
    QVector<QPair<QPoint, QPoint>> Lines;
    // Positions from both DrawImage and DrawPixmap, without the picture itself.
    QVector<QPoint> Pixmaps;
    QVector<QRect> FocusRects;
    // Holds plain frames and frame controls alike.
    QVector<QRect> Frames;

    const THTMLFont &Font() const override { return FFont; }
    void SetFont(const THTMLFont &Font) override { FFont = Font; }
    int TextHeight() override { return FFont.Size + 6; }
    // Counts UTF-16 units: "abc" is 21 pixels wide, or 24 in bold, and a character outside the
    // basic plane counts twice.
    int TextWidth(const QString &Display) override { return int(Display.size()) * (CharWidth + (FFont.Bold ? 1 : 0)); }
    void DrawText(const QRect &Rect, const QString &Display, int Underline, TColor Color, bool Ellipsis) override
    {
        // The font is copied into the record because a later SetFont replaces FFont.
        Texts.append({Rect, Display, Underline, Color, Ellipsis, FFont});
    }
    void FillRect(const QRect &Rect, TColor Color) override { Fills.append({Rect, Color}); }
    void DrawLine(QPoint From, QPoint To, TColor) override { Lines.append({From, To}); }
    void DrawPolyline(const QVector<QPoint> &Points, TColor) override { Polylines.append(Points); }
    void DrawFrame(const QRect &Rect, TColor) override { Frames.append(Rect); }
    void DrawFocusRect(const QRect &Rect) override { FocusRects.append(Rect); }
    void DrawImage(QPoint At, const QImage &) override { Pixmaps.append(At); }
    void DrawPixmap(QPoint At, const QPixmap &) override { Pixmaps.append(At); }
    void DrawTiled(const QRect &, const QImage &) override {}
    void DrawFrameControl(THTMLFrameControl, const QRect &Rect, bool) override { Frames.append(Rect); }
    TColor BackgroundColor() const override { return clWhite; }

    // The recorded text call showing Text; nullptr when none.
    const TTextCall *Find(const QString &Text) const
    {
        // Matches the whole text and returns the earliest call. The pointer leads into Texts, so a
        // further DrawText may invalidate it.
        for (const TTextCall &Call : Texts)
            if (Call.Text == Text)
                return &Call;
        return nullptr;
    }

private:
    THTMLFont FFont;
};
