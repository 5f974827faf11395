// The framed panel's painting (tile, frame, caption) and its resize strip.
#include "controls/uvelborderpanel.h"

#include "controls/htmldrawing.h"
#include "controls/htmlqtcanvas.h"

#include <QMouseEvent>
#include <QPainter>

// Paints a panel with an optional tiled background, a coloured frame and a caption, in that order,
// and lets a strip along its bottom resize it. The panel creates the strip as its child, places it
// at each resize and shows it through SetSizeDrag. During a drag the strip works out the new size
// from the point and size noted at the press, resizes the panel and calls the panel's callbacks.
QImage VelBorderPanelTile()
{
    // A quiet diagonal hatching on the window colour.
    QImage Tile(8, 8, QImage::Format_RGB32);
    Tile.fill(QColor(0xFF, 0xFF, 0xFF));
    // The line runs from (0,7) up to (7,0), so it continues in the diagonally neighbouring tile
    // without a break.
    for (int I = 0; I < 8; ++I)
        Tile.setPixelColor(I, 7 - I, QColor(0xEE, 0xF2, 0xF8));
    return Tile;
}

TSizeDragPanel::TSizeDragPanel(TVelBorderPanel *Panel) : QWidget(Panel), FPanel(Panel)
{
    setObjectName(QStringLiteral("SizeDragPanel"));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setCursor(Qt::SizeFDiagCursor);
    // An explicit hide keeps the strip hidden when the panel is shown, until SetSizeDrag shows it.
    hide();
}

void TSizeDragPanel::mousePressEvent(QMouseEvent *Event)
{
    FStartPoint = Event->globalPosition().toPoint();
    FLastPoint = FStartPoint;
    FStartSize = FPanel->size();
    FDragging = true;
    Event->accept();
}

void TSizeDragPanel::mouseMoveEvent(QMouseEvent *Event)
{
    // Resizing and the callback may let further mouse events in; FInMove drops those instead of
    // nesting resizes.
    if (!FDragging || FInMove)
        return;
    const QPoint Point = Event->globalPosition().toPoint();
    if (Point == FLastPoint)
        return;
    FLastPoint = Point;
    FInMove = true;
    // Screen coordinates are used because the strip moves with the panel's edge. A 200 x 100 panel
    // pressed at (500,400) and dragged to (530,390) becomes 230 x 90.
    FPanel->resize(FStartSize.width() + Point.x() - FStartPoint.x(), FStartSize.height() + Point.y() - FStartPoint.y());
    if (FPanel->OnSizeDrag)
        FPanel->OnSizeDrag(FPanel);
    FInMove = false;
}

void TSizeDragPanel::mouseReleaseEvent(QMouseEvent *)
{
    if (!FDragging)
        return;
    // Cleared before the callback, which therefore sees Dragging() as false.
    FDragging = false;
    if (FPanel->OnAfterSizeDrag)
        FPanel->OnAfterSizeDrag(FPanel);
}

void TSizeDragPanel::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    Painter.setPen(palette().color(QPalette::Dark));
    const int W = width();
    const int H = height();
    // Three slanting grip lines in the right corner. At a height of 5 the longest ends at y = -3,
    // so its upper part is clipped.
    for (int D : {2, 5, 8})
        Painter.drawLine(W - D, H - 1, W - 1, H - D);
}

TVelBorderPanel::TVelBorderPanel(QWidget *Parent) : QWidget(Parent), FSizeDragPanel(new TSizeDragPanel(this))
{
    setAutoFillBackground(true);
    setContentsMargins(2, 2, 2, 2);
}

void TVelBorderPanel::SetCaption(const QString &Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    update();
}

void TVelBorderPanel::SetDrawPattern(bool Value)
{
    FDrawPattern = Value;
    // The tile is made at first use and kept when the pattern is switched off.
    if (Value && FTile.isNull())
        FTile = VelBorderPanelTile();
    update();
}

void TVelBorderPanel::SetSizeDrag(bool Value)
{
    FSizeDrag = Value;
    FSizeDragPanel->setVisible(Value);
    FSizeDragPanel->raise();
}

void TVelBorderPanel::resizeEvent(QResizeEvent *Event)
{
    // Placed even while hidden, so SetSizeDrag only has to show it.
    FSizeDragPanel->setGeometry(0, height() - TSizeDragPanel::StripHeight, width(), TSizeDragPanel::StripHeight);
    QWidget::resizeEvent(Event);
}

void TVelBorderPanel::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    const int W = width();
    const int H = height();
    if (FDrawPattern && !FTile.isNull()) {
        const int TW = FTile.width();
        const int TH = FTile.height();
        // The count includes a partly visible tile: at width 20, 20 / 8 is 2, and columns 0 to 2
        // cover 24 pixels.
        for (int I = 0; I <= W / TW; ++I)
            for (int J = 0; J <= H / TH; ++J)
                Painter.drawImage(I * TW, J * TH, FTile);
    }
    Painter.setPen(HTMLColorToQColor(FShowError ? ErrorFrameColor : FrameColor));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(0, 0, W - 1, H - 1);
    if (FCaption.isEmpty())
        return;
    // QFontInfo gives a point size even for a font set in pixels, where the font itself returns
    // -1.
    const int Size = qMax(1, QFontInfo(font()).pointSize());
    const QString Text = QStringLiteral("<p align=\"center\"><font size=\"") + QString::number(Size) +
                         QStringLiteral("\">") + FCaption + QStringLiteral("</font></p>");
    Painter.setFont(font());
    Painter.setPen(palette().color(foregroundRole()));
    THTMLQtCanvas Canvas(Painter, QColorToHTMLColor(palette().color(backgroundRole())));
    THTMLDrawParams Params;
    Params.Owner = this;
    THTMLDrawResult Result;
    DrawHTMLText(Canvas, Text, QRect(0, H / 2 - 10, W, H - (H / 2 - 10)), Params, Result);
}
