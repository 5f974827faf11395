// Streams of an OLE compound file (the container of .xls workbooks and of encrypted .xlsx packages), read from the
// file's bytes with every sector index and chain checked.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class TOleFile
{
public:
    // Reads the header, the sector tables and the directory; Error() tells what is wrong when it cannot.
    explicit TOleFile(const QByteArray &Bytes);

    bool IsValid() const { return FError.isEmpty(); }
    const QString &Error() const { return FError; }
    // The names of the file's streams (any depth).
    const QStringList &StreamNames() const { return FNames; }
    bool HasStream(const QString &Name) const;
    // The stream's bytes; empty when there is no such stream or its sectors are damaged (then Error() says so).
    QByteArray Stream(const QString &Name);

private:
    struct TEntry {
        QString Name;
        int Type = 0;
        quint32 Start = 0;
        quint64 Size = 0;
    };

    quint32 Read32(qint64 Offset) const;
    QByteArray Chain(quint32 Start, const std::vector<quint32> &Table, const QByteArray &Source, int SectorSize,
                     bool Regular);
    void Fail(const QString &Error) { FError = Error; }

    QByteArray FBytes;
    int FSectorSize = 512;
    int FMiniSectorSize = 64;
    quint32 FMiniCutoff = 4096;
    std::vector<quint32> FFat, FMiniFat;
    std::vector<TEntry> FEntries;
    QStringList FNames;
    QByteArray FMiniStream;
    bool FMiniRead = false;
    QString FError;
};
