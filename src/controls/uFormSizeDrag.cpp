// The popups' size grip: dragging and drawing.
#include "controls/uFormSizeDrag.h"

#include <QMouseEvent>
#include <QPainter>

TFormSizeDrag::TFormSizeDrag(QWidget *Parent, QWidget *Target) : QWidget(Parent), FTarget(Target)
{
    setObjectName(QStringLiteral("SizeDrag"));
    setFixedHeight(GripHeight);
    setCursor(Qt::SizeFDiagCursor);
}

QWidget *TFormSizeDrag::Target() const
{
    return FTarget ? FTarget : window();
}

void TFormSizeDrag::mousePressEvent(QMouseEvent *Event)
{
    // Screen coordinates are used because the grip moves with the popup's edge during the drag,
    // which would shift positions relative to the grip.
    FStartPoint = Event->globalPosition().toPoint();
    FLastPoint = FStartPoint;
    FStartSize = Target()->size();
    FDragging = true;
    Event->accept();
}

void TFormSizeDrag::mouseMoveEvent(QMouseEvent *Event)
{
    // FInMove turns away a move that arrives while the resize below is still running.
    if (!FDragging || FInMove)
        return;
    const QPoint point = Event->globalPosition().toPoint();
    if (point == FLastPoint)
        return;
    FLastPoint = point;
    FInMove = true;
    QWidget *target = Target();
    // Measured from the start of the drag, so limits reached on the way leave no lasting offset: a
    // 300 wide target pressed at x 500 and dragged to 540 becomes 340 wide.
    const QSize wanted(FStartSize.width() + point.x() - FStartPoint.x(),
                       FStartSize.height() + point.y() - FStartPoint.y());
    // The maximum is applied last, so it wins over the minimum.
    target->resize(wanted.expandedTo(target->minimumSize()).boundedTo(target->maximumSize()));
    FInMove = false;
}

void TFormSizeDrag::mouseReleaseEvent(QMouseEvent *)
{
    if (!FDragging)
        return;
    FDragging = false;
    if (OnDragEnd)
        OnDragEnd(*this);
}

void TFormSizeDrag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    const int w = width();
    const int h = height();
    // Each stroke rises from the bottom edge to the right edge, d - 1 pixels each way.
    for (const int d : {2, 5, 8})
        painter.drawLine(w - d, h - 1, w - 1, h - d);
}
