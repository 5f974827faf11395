// Mouse input for widget tests: a left click (press and release) at a point of a widget.
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

inline void SendLeftClick(QWidget *Widget, QPointF At)
{
    QMouseEvent Press(QEvent::MouseButtonPress, At, Widget->mapToGlobal(At), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(Widget, &Press);
    QMouseEvent Release(QEvent::MouseButtonRelease, At, Widget->mapToGlobal(At), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(Widget, &Release);
}
