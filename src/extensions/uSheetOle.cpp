// Reading streams out of OLE compound files: header, sector allocation tables, directory, regular and mini streams.
#include "extensions/uSheetOle.h"

#include <QtEndian>

namespace
{

// Opens a compound file held in memory and hands out its streams by name. The constructor's order
// is fixed, as each step needs the one before: header values, list of table sectors, the table
// itself, the directory and then the mini table. Chain follows sector numbers through a table and
// serves regular and mini streams alike. A failure at any point sets the error text and makes
// IsValid false, so it is worth checking after Stream as well as after construction.
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int HeaderSize = 512; // the header's bytes; it takes the file's whole first sector
constexpr int HeaderDifatEntries = 109;
constexpr int EntrySize = 128;
constexpr int StreamEntry = 2;
constexpr int RootEntry = 5;

} // namespace

quint32 TOleFile::Read32(qint64 Offset) const
{
    // Past the end the answer is NoStream, which as a sector number fails the range checks of the
    // callers.
    if (Offset < 0 || Offset + 4 > FBytes.size())
        return NoStream;
    return qFromLittleEndian<quint32>(FBytes.constData() + Offset);
}

TOleFile::TOleFile(const QByteArray &Bytes) : FBytes(Bytes)
{
    // The size test also covers the fixed header reads below.
    if (FBytes.size() < HeaderSize || !FBytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        Fail(QStringLiteral("нет заголовка OLE"));
        return;
    }
    const int SectorShift = qFromLittleEndian<quint16>(FBytes.constData() + 0x1E);
    const int MiniShift = qFromLittleEndian<quint16>(FBytes.constData() + 0x20);
    // Checked before shifting: 9 gives sectors of 512 bytes, 12 gives 4096, and 6 gives mini
    // sectors of 64.
    if ((SectorShift != 9 && SectorShift != 12) || MiniShift != 6) {
        Fail(QStringLiteral("неверный размер сектора OLE"));
        return;
    }
    FSectorSize = 1 << SectorShift;
    FMiniSectorSize = 1 << MiniShift;
    FMiniCutoff = Read32(0x38);
    const quint32 FatSectors = Read32(0x2C), FirstDir = Read32(0x30), FirstMiniFat = Read32(0x3C);
    quint32 DifatSector = Read32(0x44);
    // A partly filled last sector counts too: with 512-byte sectors, 1536 bytes give 2 and 1537
    // give 3.
    const qint64 SectorCount = (FBytes.size() - 1) / FSectorSize; // sectors after the header sector
    // Bounds the list built below by what the file can hold.
    if (FatSectors > SectorCount) {
        Fail(QStringLiteral("неверная таблица секторов OLE"));
        return;
    }

    // The sectors of the allocation table: 109 in the header, the rest in a chain of DIFAT sectors.
    std::vector<quint32> FatList;
    for (int I = 0; I < HeaderDifatEntries && FatList.size() < FatSectors; ++I)
        FatList.push_back(Read32(0x4C + 4 * I));
    // The last slot of a DIFAT sector links to the next one, so 512 bytes hold 127 entries and a
    // link.
    const int PerDifat = FSectorSize / 4 - 1;
    for (qint64 Guard = 0; FatList.size() < FatSectors; ++Guard) {
        if (DifatSector >= SectorCount || Guard > SectorCount) {
            Fail(QStringLiteral("неверная цепочка DIFAT"));
            return;
        }
        // One is added for the header, so sector 0 starts at byte 512 or 4096. The range check
        // above keeps the sum from wrapping.
        const qint64 Offset = qint64(DifatSector + 1) * FSectorSize;
        for (int I = 0; I < PerDifat && FatList.size() < FatSectors; ++I)
            FatList.push_back(Read32(Offset + 4 * I));
        DifatSector = Read32(Offset + 4 * PerDifat);
    }
    for (quint32 Sector : FatList) {
        if (Sector >= SectorCount) {
            Fail(QStringLiteral("неверный сектор таблицы OLE"));
            return;
        }
        const qint64 Offset = qint64(Sector + 1) * FSectorSize;
        // If the last sector is cut short, Read32 fills its missing entries with NoStream.
        for (int I = 0; I < FSectorSize / 4; ++I)
            FFat.push_back(Read32(Offset + 4 * I));
    }

    // An empty result may be a failure or an empty chain; IsValid tells which.
    const QByteArray Directory = Chain(FirstDir, FFat, FBytes, FSectorSize, true);
    if (!IsValid())
        return;
    for (qsizetype Offset = 0; Offset + EntrySize <= Directory.size(); Offset += EntrySize) {
        const char *Entry = Directory.constData() + Offset;
        // The length is in bytes, counts the closing zero and is capped at the 64-byte name field.
        // For "Workbook" it is 18, and 18 / 2 - 1 gives 8 characters.
        const int NameBytes = qMin<int>(qFromLittleEndian<quint16>(Entry + 0x40), 64);
        TEntry E;
        // A zero length would give -1, which makes fromUtf16 search for a terminator; qMax turns
        // it into an empty name.
        E.Name = QString::fromUtf16(reinterpret_cast<const char16_t *>(Entry), qMax(0, NameBytes / 2 - 1));
        E.Type = quint8(Entry[0x42]);
        E.Start = qFromLittleEndian<quint32>(Entry + 0x74);
        E.Size = qFromLittleEndian<quint32>(Entry + 0x78); // version 3 files leave the high half undefined
        if (E.Type == StreamEntry)
            FNames << E.Name;
        FEntries.push_back(E);
    }
    // The root must come first because Stream takes the start of the mini stream from the front
    // entry.
    if (FEntries.empty() || FEntries.front().Type != RootEntry) {
        Fail(QStringLiteral("нет корневого каталога OLE"));
        return;
    }
    if (FirstMiniFat != EndOfChain && FirstMiniFat != NoStream) {
        const QByteArray MiniFat = Chain(FirstMiniFat, FFat, FBytes, FSectorSize, true);
        for (qsizetype Offset = 0; Offset + 4 <= MiniFat.size(); Offset += 4)
            FMiniFat.push_back(qFromLittleEndian<quint32>(MiniFat.constData() + Offset));
    }
}

QByteArray TOleFile::Chain(quint32 Start, const std::vector<quint32> &Table, const QByteArray &Source, int SectorSize,
                           bool Regular)
{
    // Sector n of the file starts after the header sector; a sound chain visits each sector of Source at most once.
    QByteArray Data;
    // Mini sectors count from the start of the mini stream, which has no header to skip.
    const qint64 Base = Regular ? SectorSize : 0;
    const qint64 MaxSteps = Source.size() / SectorSize + 1;
    for (qint64 Sector = Start, Steps = 0; Sector != EndOfChain; Sector = Table[size_t(Sector)], ++Steps) {
        const qint64 Offset = Base + Sector * SectorSize;
        // These tests run before the loop step uses Sector as an index into Table. The step limit
        // ends a chain that loops: a Source of 2048 bytes in 512-byte sectors allows 5, and the
        // sixth fails.
        if (Sector >= qint64(Table.size()) || Steps > MaxSteps || Offset >= Source.size()) {
            Fail(QStringLiteral("неверная цепочка секторов OLE"));
            return QByteArray();
        }
        Data += Source.mid(Offset, SectorSize);
    }
    return Data;
}

bool TOleFile::HasStream(const QString &Name) const
{
    return FNames.contains(Name, Qt::CaseInsensitive);
}

QByteArray TOleFile::Stream(const QString &Name)
{
    // Names match without regard to case, as in HasStream, and the first match wins when a name
    // occurs at several depths.
    for (const TEntry &E : FEntries) {
        if (E.Type != StreamEntry || E.Name.compare(Name, Qt::CaseInsensitive) != 0)
            continue;
        // Streams from the cutoff size up lie in regular sectors, smaller ones in the mini stream.
        // Chain gives whole sectors, so the result is cut to size: 5000 bytes take 10 sectors of
        // 512, or 5120 bytes.
        if (E.Size >= FMiniCutoff)
            return Chain(E.Start, FFat, FBytes, FSectorSize, true).left(qsizetype(E.Size));
        // The mini stream is the root entry's own data. A flag marks it as read, so an empty or
        // failed result is not fetched again.
        if (!FMiniRead) {
            FMiniStream = Chain(FEntries.front().Start, FFat, FBytes, FSectorSize, true);
            FMiniRead = true;
        }
        return Chain(E.Start, FMiniFat, FMiniStream, FMiniSectorSize, false).left(qsizetype(E.Size));
    }
    return QByteArray();
}
