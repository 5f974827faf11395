// Pictures of frames for a person to look at: with CATALOG_SCREENSHOTS naming a folder, a test writes what a widget
// shows there as Name.png; without it nothing is written.
#pragma once

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <QtGlobal>

inline void SaveScreenshot(QWidget &Widget, const QString &Name)
{
    const QString folder = qEnvironmentVariable("CATALOG_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    Widget.grab().save(QDir(folder).filePath(Name + QStringLiteral(".png")));
}

// As SaveScreenshot, with a popup window (a window of its own) drawn over the widget where it stands on the screen.
inline void SaveScreenshotWithPopup(QWidget &Widget, QWidget &Popup, const QString &Name)
{
    const QString folder = qEnvironmentVariable("CATALOG_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QPixmap picture = Widget.grab();
    QPainter painter(&picture);
    painter.drawPixmap(Popup.mapToGlobal(QPoint(0, 0)) - Widget.mapToGlobal(QPoint(0, 0)), Popup.grab());
    painter.end();
    picture.save(QDir(folder).filePath(Name + QStringLiteral(".png")));
}
