// QPainter drawing and font measuring for the mini-HTML renderer.
#include "controls/htmlqtcanvas.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

// Draws text, lines, images and style controls through a QPainter, and can also be built from a
// font and device alone, in which case the drawing calls do nothing. Both constructors set up a
// base font and a font entry; SetFont swaps the entry, and DrawText takes its metrics and glyph
// drawing from it. Line and text colours go through SetPen, which remembers the last colour, so
// code that changes the painter's pen otherwise must restore it or clear FPenSet. The painter must
// outlive the canvas, because the destructor gives it back its font and pen.
THTMLQtCanvas::THTMLQtCanvas(QPainter &Painter, TColor Background)
    : FPainter(&Painter), FPainterFont(Painter.font()), FPainterPen(Painter.pen()), FDevice(Painter.device()),
      FBackground(Background)
{
    InitBase(Painter.font(), QColorToHTMLColor(Painter.pen().color()));
}

THTMLQtCanvas::THTMLQtCanvas(const QFont &Font, const QPaintDevice *Device, TColor FontColor) : FDevice(Device)
{
    InitBase(Font, FontColor);
}

THTMLQtCanvas::~THTMLQtCanvas()
{
    if (FPainter) {
        FPainter->setFont(FPainterFont);
        FPainter->setPen(FPainterPen);
    }
}

void THTMLQtCanvas::InitBase(const QFont &Font, TColor Color)
{
    // The resolution is read first because the point size and the font entry below depend on it.
    // Without a device the initial values of the fields stay in use.
    if (FDevice) {
        FDpiX = FDevice->logicalDpiX();
        FDpiY = FDevice->logicalDpiY();
    }
    FBaseFont = Font;
    THTMLFont F;
    F.Name = Font.family();
    F.Size = HTMLPointSize(Font, FDpiY);
    F.Bold = Font.bold();
    F.Italic = Font.italic();
    F.Underline = Font.underline();
    F.StrikeOut = Font.strikeOut();
    F.Color = Color;
    FFont = F;
    // The entry is built directly: with FFont already assigned, SetFont would see an unchanged
    // font and return without building one.
    FEntry = HTMLFontEntry(FBaseFont, FFont, FDevice, FDpiY);
}

void THTMLQtCanvas::SetFont(const THTMLFont &Font)
{
    // Colour and rotation are left out of the comparison because they do not go into the entry.
    // FFont is still assigned below, so a change of just these takes effect at the next drawing
    // call.
    const bool Same = Font.Name == FFont.Name && Font.Size == FFont.Size && Font.Bold == FFont.Bold &&
                      Font.Italic == FFont.Italic && Font.Underline == FFont.Underline &&
                      Font.StrikeOut == FFont.StrikeOut;
    FFont = Font;
    if (Same)
        return;
    FEntry = HTMLFontEntry(FBaseFont, FFont, FDevice, FDpiY);
}

// Returns false when nothing can be drawn, either without a painter or with a colour that gives no
// valid QColor; callers then skip their drawing. An invalid colour leaves the pen and the
// remembered colour as they were.
bool THTMLQtCanvas::SetPen(TColor Color)
{
    if (!FPainter)
        return false;
    if (Color == FPenColor && FPenSet)
        return true;
    const QColor C = HTMLColorToQColor(Color);
    if (!C.isValid())
        return false;
    // Width 0 makes a cosmetic pen, one device pixel wide at whatever scale the painter has.
    FPainter->setPen(QPen(C, 0));
    FPenColor = Color;
    FPenSet = true;
    return true;
}

void THTMLQtCanvas::DrawText(const QRect &Rect, const QString &Display, int Underline, TColor Color, bool Ellipsis)
{
    if (Rect.width() <= 0 || Rect.height() <= 0 || !SetPen(Color))
        return;
    QString Text = Display;
    THTMLFontEntry::TPrepared &Prepared = FPrepared;
    FEntry->Prepare(Text, Prepared);
    // Measured before the text is shortened, so an elided run is still clipped to its rectangle.
    const bool Clip = Prepared.Width > Rect.width() || FEntry->Height() > Rect.height();
    if (Ellipsis && Prepared.Width > Rect.width()) {
        Text = FEntry->Metrics().elidedText(Display, Qt::ElideRight, Rect.width());
        if (Text != Display) {
            // The index belongs to the full text and may point at the ellipsis or past the end
            // once the text is shortened, so the underline is given up.
            Underline = -1;
            FEntry->Prepare(Text, Prepared);
        }
    }
    const int X = Rect.x();
    // Text is aligned to the bottom of the rectangle: with y 10, height 20 and descent 4 the
    // baseline is at 26.
    const int Baseline = Rect.y() + Rect.height() - FEntry->Descent();
    // Rotated text turns around the left end of its baseline and is drawn without clipping or
    // underline. QPainter turns clockwise for positive angles, so the minus makes a positive
    // Rotation turn counter-clockwise.
    if (FFont.Rotation != 0) {
        FPainter->save();
        FPainter->translate(X, Baseline);
        FPainter->rotate(-FFont.Rotation);
        FEntry->Draw(*FPainter, 0, 0, Text, Prepared);
        FPainter->restore();
        return;
    }
    if (Clip) {
        FPainter->save();
        FPainter->setClipRect(Rect, Qt::IntersectClip);
    }
    FEntry->Draw(*FPainter, X, Baseline, Text, Prepared);
    if (Underline >= 0 && Underline < Text.size()) {
        // The underline starts after the measured width of the text before the marked character.
        // Both ends of a line are drawn, hence the -1 below: a width of 7 from 20 covers 20 to 26.
        const int UX = X + FEntry->Width(Text.left(Underline));
        const int UW = FEntry->Width(Text.mid(Underline, 1));
        const int UY = Baseline + FEntry->Metrics().underlinePos();
        FPainter->drawLine(UX, UY, UX + UW - 1, UY);
    }
    if (Clip)
        FPainter->restore();
}

void THTMLQtCanvas::FillRect(const QRect &Rect, TColor Color)
{
    const QColor C = HTMLColorToQColor(Color);
    if (FPainter && C.isValid())
        FPainter->fillRect(Rect, C);
}

void THTMLQtCanvas::DrawLine(QPoint From, QPoint To, TColor Color)
{
    if (SetPen(Color))
        FPainter->drawLine(From, To);
}

void THTMLQtCanvas::DrawPolyline(const QVector<QPoint> &Points, TColor Color)
{
    if (SetPen(Color))
        FPainter->drawPolyline(Points.constData(), int(Points.size()));
}

void THTMLQtCanvas::DrawFrame(const QRect &Rect, TColor Color)
{
    // The pen is set before save(), so restore() keeps it and it still matches the remembered
    // colour.
    if (!SetPen(Color))
        return;
    FPainter->save();
    FPainter->setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the given width and height; taking 1 off keeps
    // it inside Rect.
    FPainter->drawRect(Rect.adjusted(0, 0, -1, -1));
    FPainter->restore();
}

void THTMLQtCanvas::DrawFocusRect(const QRect &Rect)
{
    if (!FPainter)
        return;
    FPainter->save();
    // This pen bypasses SetPen, which is fine for the remembered colour because restore() brings
    // the former pen back. Black stands in when the font colour is not valid.
    FPainter->setPen(
        QPen(HTMLColorToQColor(FFont.Color).isValid() ? HTMLColorToQColor(FFont.Color) : Qt::black, 0, Qt::DotLine));
    FPainter->setBrush(Qt::NoBrush);
    FPainter->drawRect(Rect.adjusted(0, 0, -1, -1));
    FPainter->restore();
}

void THTMLQtCanvas::DrawImage(QPoint At, const QImage &Image)
{
    if (FPainter && !Image.isNull())
        FPainter->drawImage(At, Image);
}

void THTMLQtCanvas::DrawPixmap(QPoint At, const QPixmap &Pixmap)
{
    if (FPainter && !Pixmap.isNull())
        FPainter->drawPixmap(At, Pixmap);
}

void THTMLQtCanvas::DrawTiled(const QRect &Rect, const QImage &Image)
{
    if (!FPainter || Image.isNull() || Image.width() <= 0 || Image.height() <= 0)
        return;
    // One textured fill, however small the picture and large the rectangle.
    FPainter->save();
    // Ties the pattern to the rectangle, so the first tile starts at its top-left corner and not
    // at the painter's origin.
    FPainter->setBrushOrigin(Rect.topLeft());
    FPainter->fillRect(Rect, QBrush(Image));
    FPainter->restore();
}

void THTMLQtCanvas::DrawFrameControl(THTMLFrameControl Kind, const QRect &Rect, bool On)
{
    if (!FPainter)
        return;
    auto *App = qobject_cast<QApplication *>(QCoreApplication::instance());
    // Widget styles need a QApplication; with another kind of application object, or none, a plain
    // grey frame is drawn.
    if (!App) {
        DrawFrame(Rect, clGray);
        return;
    }
    // The style may leave another pen in the painter, so the remembered colour no longer counts
    // and the next SetPen sets it anew.
    FPenSet = false;
    QStyle *Style = QApplication::style();
    QStyleOptionButton Option;
    Option.rect = Rect;
    Option.state = QStyle::State_Enabled;
    switch (Kind) {
    case THTMLFrameControl::CheckBox:
        Option.state |= On ? QStyle::State_On : QStyle::State_Off;
        Style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &Option, FPainter);
        break;
    case THTMLFrameControl::RadioButton:
        Option.state |= On ? QStyle::State_On : QStyle::State_Off;
        Style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &Option, FPainter);
        break;
    case THTMLFrameControl::PushButton:
        Option.state |= On ? QStyle::State_Sunken : QStyle::State_Raised;
        Style->drawControl(QStyle::CE_PushButtonBevel, &Option, FPainter);
        break;
    // On has no effect for this kind. The arrow is drawn after the panel so that it lies on top.
    case THTMLFrameControl::ComboButton:
        Option.state |= QStyle::State_Raised;
        Style->drawPrimitive(QStyle::PE_PanelButtonBevel, &Option, FPainter);
        Style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &Option, FPainter);
        break;
    }
}
