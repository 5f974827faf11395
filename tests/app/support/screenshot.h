// Pictures of frames for a person to look at: with CATALOG_SCREENSHOTS naming a folder, a test writes what a widget
// shows there as Name.png; without it nothing is written.
#pragma once

#include <QDir>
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
