// The mini-HTML renderer's drawing surface on a QPainter (or, without a painter, for measuring only).
#pragma once

#include "controls/htmlcanvas.h"
#include "controls/htmlfontcache.h"

#include <QFont>
#include <QPen>

class QPainter;
class QPaintDevice;

class THTMLQtCanvas : public THTMLCanvas
{
public:
    // Draws on Painter; its font is the base font, its pen colour the base font colour. Background is the colour
    // of the surface under the text (used to hide BLINK text); clNone when unknown.
    explicit THTMLQtCanvas(QPainter &Painter, TColor Background = clNone);
    // Measures only (drawing calls do nothing) with Font on Device (the screen when none).
    explicit THTMLQtCanvas(const QFont &Font, const QPaintDevice *Device = nullptr, TColor FontColor = clBlack);
    // Gives the painter back its font and pen.
    ~THTMLQtCanvas() override;

    const THTMLFont &Font() const override { return FFont; }
    void SetFont(const THTMLFont &Font) override;
    int TextHeight() override { return FEntry->Height(); }
    int TextWidth(const QString &Display) override { return FEntry->Width(Display); }
    void DrawText(const QRect &Rect, const QString &Display, int Underline, TColor Color, bool Ellipsis) override;
    void FillRect(const QRect &Rect, TColor Color) override;
    void DrawLine(QPoint From, QPoint To, TColor Color) override;
    void DrawPolyline(const QVector<QPoint> &Points, TColor Color) override;
    void DrawFrame(const QRect &Rect, TColor Color) override;
    void DrawFocusRect(const QRect &Rect) override;
    void DrawImage(QPoint At, const QImage &Image) override;
    void DrawPixmap(QPoint At, const QPixmap &Pixmap) override;
    void DrawTiled(const QRect &Rect, const QImage &Image) override;
    void DrawFrameControl(THTMLFrameControl Kind, const QRect &Rect, bool On) override;
    TColor BackgroundColor() const override { return FBackground; }
    int DpiX() const override { return FDpiX; }
    int DpiY() const override { return FDpiY; }
    const QPainter *Painter() const override { return FPainter; }

private:
    void InitBase(const QFont &Font, TColor Color);
    bool SetPen(TColor Color);

    QPainter *FPainter = nullptr;
    QFont FPainterFont;
    QPen FPainterPen;
    const QPaintDevice *FDevice = nullptr;
    QFont FBaseFont;
    THTMLFont FFont;
    std::shared_ptr<THTMLFontEntry> FEntry;
    THTMLFontEntry::TPrepared FPrepared; // glyph buffers reused from run to run
    // The pen colour last set through SetPen; drawing that sets the pen otherwise clears FPenSet.
    TColor FPenColor = clNone;
    bool FPenSet = false;
    TColor FBackground = clNone;
    int FDpiX = 96;
    int FDpiY = 96;
};
