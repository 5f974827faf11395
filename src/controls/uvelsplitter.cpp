// The splitter's handle painting.
#include "controls/uvelsplitter.h"

#include "controls/htmlcolors.h"

#include <QPainter>

TVelSplitterHandle::TVelSplitterHandle(Qt::Orientation Orientation, QSplitter *Parent)
    : QSplitterHandle(Orientation, Parent)
{
}

void TVelSplitterHandle::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    Painter.fillRect(rect(), palette().color(QPalette::Base));
    Painter.setPen(HTMLColorToQColor(LineColor));
    // Panes side by side are split by a vertical line, panes one above the other by a horizontal one.
    if (orientation() == Qt::Horizontal)
        Painter.drawLine(width() / 2, 0, width() / 2, height() - 1);
    else
        Painter.drawLine(0, height() / 2, width() - 1, height() / 2);
}

TVelSplitter::TVelSplitter(Qt::Orientation Orientation, QWidget *Parent) : QSplitter(Orientation, Parent)
{
    setHandleWidth(DefaultHandleWidth);
}

QSplitterHandle *TVelSplitter::createHandle()
{
    return new TVelSplitterHandle(orientation(), this);
}
