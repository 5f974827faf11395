// Reading and writing ";"-separated CSV worksheets with quoted cells.
#include "extensions/uSheetCsv.h"

#include "core/uCSV.h"
#include "core/uCsvWrite.h"
#include "core/uResourceStrings.h"
#include "platform/uExceptions.h"

namespace
{

// Converts between CSV bytes and a TSheet. Reading goes from ReadSheetFile through the byte order
// mark test and DecodeCsvText to ParseCsvSheet, one pass over the characters that also serves text
// decoded elsewhere. Limits are checked before a cell is stored, and a breach throws, so no
// partial sheet is returned. CsvSheetBytes goes the other way and relies on ForEachCell visiting
// cells in row and column order.
const TResourceString
    sUtf16("usheetcsv.sutf16",
           "Файл %1 записан в кодировке UTF-16. Сохраните его как CSV в кодировке UTF-8 или Windows-1251.");
const TResourceString
    sBeyondSheet("usheetcsv.sbeyondsheet",
                 "Файл %1 слишком велик: в нём больше строк или столбцов, чем вмещает лист (%2 строк, %3 столбцов).");

constexpr QChar Delimiter = QLatin1Char(';');
constexpr QChar Quote = QLatin1Char('"');

bool IsLineEnd(QChar C)
{
    return C == QLatin1Char('\n') || C == QLatin1Char('\r');
}

} // namespace

TSheet ReadCsvSheet(const QString &FileName, const TSheetLimits &Limits)
{
    const QByteArray Bytes = ReadSheetFile(FileName, Limits);
    // This must precede decoding, which would treat the bytes as an 8-bit text.
    if (Bytes.startsWith("\xFF\xFE") || Bytes.startsWith("\xFE\xFF"))
        throw EFormatError(sUtf16.Text().arg(SheetFileTitle(FileName)));
    return ParseCsvSheet(DecodeCsvText(Bytes), FileName, Limits);
}

TSheet ParseCsvSheet(const QString &Text, const QString &FileName, const TSheetLimits &Limits)
{
    TSheet Sheet(QStringLiteral("Лист1"));
    const qsizetype Size = Text.size();
    const QChar *Chars = Text.constData();
    int Row = 0, Col = 0;
    qsizetype I = 0;
    QString Cell;
    while (I < Size) {
        Cell.clear();
        // A quote opens a quoted cell just at the cell's start; in a"b it is ordinary text.
        if (Chars[I] == Quote) {
            // A quoted cell runs to the quote not followed by another; what follows it up to the delimiter is kept.
            for (++I; I < Size; ++I) {
                if (Chars[I] == Quote) {
                    // Of a doubled quote the first is skipped and the second stored, so "a""b"
                    // gives a"b.
                    if (I + 1 < Size && Chars[I + 1] == Quote)
                        ++I;
                    else {
                        ++I;
                        break;
                    }
                }
                Cell += Chars[I];
            }
        }
        // Takes an unquoted cell, or what follows a closing quote: "ab"cd gives abcd.
        const qsizetype Start = I;
        while (I < Size && Chars[I] != Delimiter && !IsLineEnd(Chars[I]))
            ++I;
        Cell += QStringView(Chars + Start, I - Start);
        // Empty cells are not stored, but the column still advances: 1;;3 fills columns 0 and 2.
        if (!Cell.isEmpty()) {
            // The bounds of the other readers: the rows and columns of a sheet, the text of one cell, the cells.
            if (Row > SheetMaxRow || Col > SheetMaxCol)
                throw EFormatError(
                    sBeyondSheet.Text().arg(SheetFileTitle(FileName)).arg(SheetMaxRow + 1).arg(SheetMaxCol + 1));
            if (Cell.size() > Limits.MaxCellChars)
                RaiseSheetCellTooLong(FileName, Limits);
            if (Sheet.CellCount() >= Limits.MaxCells)
                RaiseSheetTooManyCells(FileName, Limits);
            Sheet.SetCell(Row, Col, Cell);
        }
        if (I < Size && Chars[I] == Delimiter) {
            ++I;
            ++Col;
            continue;
        }
        // A line end: CR LF, LF or CR.
        if (I < Size && Chars[I] == QLatin1Char('\r'))
            ++I;
        // Two separate tests let CR LF end one row, while LF LF ends two.
        if (I < Size && Chars[I] == QLatin1Char('\n'))
            ++I;
        ++Row;
        Col = 0;
    }
    return Sheet;
}

QByteArray CsvSheetBytes(const TSheet &Sheet)
{
    QString Text;
    int Row = 0, Col = 0;
    Sheet.ForEachCell([&](int CellRow, int CellCol, const QString &Cell) {
        // Row and Col hold the position written so far. If the first cell is at row 2, column 1,
        // two line ends and one delimiter precede it.
        for (; Row < CellRow; ++Row, Col = 0)
            Text += QLatin1String("\r\n");
        for (; Col < CellCol; ++Col)
            Text += Delimiter;
        Text += CsvQuoteCell(Cell);
    });
    if (Sheet.CellCount() > 0)
        Text += QLatin1String("\r\n");
    // A sheet without cells gives the byte order mark alone.
    return QByteArray("\xEF\xBB\xBF") + Text.toUtf8();
}
