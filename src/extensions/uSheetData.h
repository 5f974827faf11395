// One worksheet held in memory as cell texts (sparse rows and columns), the bounds every spreadsheet reader keeps,
// and the texts of the failures the readers and writers share.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <map>
#include <optional>

// How much a reader takes from one file before it refuses it as too large: bytes of the file itself (CSV, .xls),
// unpacked bytes of an .xlsx archive's parts, and cells holding a value.
// Unpacked bytes also count the memory of the texts made of them; a cell's text is at most MaxCellChars long.
struct TSheetLimits {
    qint64 MaxFileBytes = qint64(256) << 20;
    qint64 MaxUnpackedBytes = qint64(512) << 20;
    qint64 MaxCells = 2000000;
    qint64 MaxCellChars = qint64(1) << 20;
};

// The largest sheet a spreadsheet program shows (and libxlsxwriter writes): rows and columns count from 0.
constexpr int SheetMaxRow = 1048575;
constexpr int SheetMaxCol = 16383;

// A sheet's cells by row and column (from 0). Only cells with a non-empty text are kept; the last used row is that
// of the lowest such cell (0 for a sheet without cells).
class TSheet
{
public:
    explicit TSheet(QString Name = QString()) : FName(std::move(Name)) {}

    const QString &Name() const { return FName; }
    int LastRow() const { return FLastRow; }
    qint64 CellCount() const { return qint64(FCells.size()); }

    // The cell's text; empty for a cell that does not exist.
    QString Cell(int Row, int Col) const;
    // Stores Text in the cell; an empty Text removes the cell. Row and Col must not be negative.
    void SetCell(int Row, int Col, const QString &Text);
    // Removes every cell of the rectangle except its top-left one (what a merged range shows); gives the number of
    // look-ups it took, so that a reader can bound the work a file asks for.
    qint64 ClearCovered(int Row1, int Col1, int Row2, int Col2);

    // Calls Visit(Row, Col, Text) for every cell, row by row, columns in order.
    template <typename F> void ForEachCell(F Visit) const
    {
        for (const auto &[Key, Text] : FCells)
            Visit(KeyRow(Key), KeyCol(Key), Text);
    }

private:
    static quint64 Key(int Row, int Col) { return (quint64(quint32(Row)) << 32) | quint32(Col); }
    static int KeyRow(quint64 Key) { return int(Key >> 32); }
    static int KeyCol(quint64 Key) { return int(Key & 0xFFFFFFFFu); }
    void UpdateLastRow();

    QString FName;
    std::map<quint64, QString> FCells; // row-major order, so readers that go row by row append at the end
    int FLastRow = 0;
};

// What a workbook reader gives: the first worksheet (none when the workbook has none) and notes on cells that could
// not be read as the file shows them (Russian texts for the user).
struct TSheetRead {
    std::optional<TSheet> Sheet;
    QStringList Notes;
};

// A cell's name as spreadsheet programs show it: row 4, column 1 → "B5".
QString SheetCellName(int Row, int Col);

// The file's name as messages show it: «name.xlsx».
QString SheetFileTitle(const QString &FileName);

// The whole file (CSV, .xls) within the limit on file bytes; raises the failures below when it is missing, cannot
// be read or is too large.
QByteArray ReadSheetFile(const QString &FileName, const TSheetLimits &Limits);

// Failures every reader reports alike (EFileError or EFormatError with a Russian message).
[[noreturn]] void RaiseSheetNotFound(const QString &FileName);
[[noreturn]] void RaiseSheetOpenFailed(const QString &FileName, const QString &Reason);
[[noreturn]] void RaiseSheetDamaged(const QString &FileName, const QString &Detail);
[[noreturn]] void RaiseSheetPasswordProtected(const QString &FileName);
[[noreturn]] void RaiseSheetTooManyCells(const QString &FileName, const TSheetLimits &Limits);
[[noreturn]] void RaiseSheetTooLarge(const QString &FileName, qint64 Bytes);
[[noreturn]] void RaiseSheetCellTooLong(const QString &FileName, const TSheetLimits &Limits);
