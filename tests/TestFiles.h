// File helpers shared by the tests: read a whole file, write one (making its folder first).
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// The file's bytes, or empty when it cannot be read.
inline QByteArray ReadFile(const QString &FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// Writes Data as the whole file; returns false when the file cannot be written.
inline bool WriteFile(const QString &FileName, const QByteArray &Data)
{
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    QFile File(FileName);
    return File.open(QIODevice::WriteOnly) && File.write(Data) == Data.size();
}
