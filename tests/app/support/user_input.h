// Keyboard and mouse input for widget tests, sent to a widget as the window system would: keys with their text,
// typed words, left clicks and double clicks at a point.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace userinput
{

inline void Key(QWidget *Widget, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
                const QString &Text = QString())
{
    QKeyEvent Press(QEvent::KeyPress, Key, Modifiers, Text);
    QApplication::sendEvent(Widget, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Key, Modifiers, Text);
    QApplication::sendEvent(Widget, &Release);
    QCoreApplication::processEvents();
}

// Types Text one character at a time.
inline void Type(QWidget *Widget, const QString &Text)
{
    for (const QChar Char : Text) {
        const int Code = Char.isLetterOrNumber() || Char.isPunct() || Char.isSpace() ? Char.toUpper().unicode() : 0;
        QKeyEvent Press(QEvent::KeyPress, Code, Qt::NoModifier, QString(Char));
        QApplication::sendEvent(Widget, &Press);
        QKeyEvent Release(QEvent::KeyRelease, Code, Qt::NoModifier, QString(Char));
        QApplication::sendEvent(Widget, &Release);
    }
    QCoreApplication::processEvents();
}

inline void Mouse(QWidget *Widget, QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons)
{
    QMouseEvent Event(Type, QPointF(At), QPointF(Widget->mapToGlobal(At)), Qt::LeftButton, Buttons, Qt::NoModifier);
    QApplication::sendEvent(Widget, &Event);
}

// A left click; the widget's centre when no point is given.
inline void Click(QWidget *Widget, QPoint At = QPoint(-1, -1))
{
    if (At == QPoint(-1, -1))
        At = Widget->rect().center();
    Mouse(Widget, QEvent::MouseButtonPress, At, Qt::LeftButton);
    Mouse(Widget, QEvent::MouseButtonRelease, At, Qt::NoButton);
    QCoreApplication::processEvents();
}

// A left double click as the window system delivers it: press, release, double click, release.
inline void DoubleClick(QWidget *Widget, QPoint At)
{
    Mouse(Widget, QEvent::MouseButtonPress, At, Qt::LeftButton);
    Mouse(Widget, QEvent::MouseButtonRelease, At, Qt::NoButton);
    Mouse(Widget, QEvent::MouseButtonDblClick, At, Qt::LeftButton);
    Mouse(Widget, QEvent::MouseButtonRelease, At, Qt::NoButton);
    QCoreApplication::processEvents();
}

} // namespace userinput
