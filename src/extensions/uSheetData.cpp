// Sparse cell storage of one worksheet and the shared failure texts of the spreadsheet readers.
#include "extensions/uSheetData.h"

#include "core/uResourceStrings.h"
#include "platform/uExceptions.h"

#include <QFile>
#include <QFileInfo>

namespace
{

// Implements the cell map behind TSheet, the bounded reading of whole files and the shared
// failures. A cell's key holds its row in the high 32 bits and its column in the low ones, so map
// order is row by row, which SetCell, ClearCovered and UpdateLastRow all depend on. Both methods
// that change the map also keep the last used row in step with it. The Raise functions build a
// message from the file's title and throw, so control does not return to ReadSheetFile or other
// callers.
const TResourceString scelltoolong("usheetdata.scelltoolong",
                                   "Файл %1 слишком велик: в нём есть ячейка с текстом длиннее %2 знаков.");
const TResourceString sNotFound("usheetdata.snotfound", "Файл %1 не найден.");
const TResourceString sOpenFailed("usheetdata.sopenfailed", "Не удалось открыть файл %1: %2");
const TResourceString sDamaged(
    "usheetdata.sdamaged",
    "Файл %1 повреждён или записан не полностью (%2). Откройте его в программе электронных таблиц и сохраните заново.");
const TResourceString
    sPassword("usheetdata.spassword",
              "Файл %1 защищён паролем. Снимите пароль в программе электронных таблиц, сохраните файл и повторите.");
const TResourceString sTooManyCells("usheetdata.stoomanycells",
                                    "Файл %1 слишком велик: в нём больше %2 заполненных ячеек.");
const TResourceString sMegabytes("usheetdata.smegabytes", "%1 МБ");
const TResourceString sKilobytes("usheetdata.skilobytes", "%1 КБ");
const TResourceString sTooLarge("usheetdata.stoolarge", "Файл %1 слишком велик: его данные занимают больше %2.");

} // namespace

QString TSheet::Cell(int Row, int Col) const
{
    // Negative numbers would become huge unsigned halves of a key, so they are answered before the
    // look-up.
    if (Row < 0 || Col < 0)
        return QString();
    const auto It = FCells.find(Key(Row, Col));
    return It == FCells.end() ? QString() : It->second;
}

void TSheet::SetCell(int Row, int Col, const QString &Text)
{
    Q_ASSERT(Row >= 0 && Col >= 0);
    const quint64 K = Key(Row, Col);
    if (Text.isEmpty()) {
        // Removing a cell can lower the last row just when it stood in that row; erase gives 0
        // when there was no such cell.
        if (FCells.erase(K) && Row == FLastRow)
            UpdateLastRow();
        return;
    }
    // Readers fill a sheet row by row, so the new cell usually belongs at the end.
    if (FCells.empty() || FCells.rbegin()->first < K)
        FCells.emplace_hint(FCells.end(), K, Text);
    else
        FCells.insert_or_assign(K, Text);
    FLastRow = qMax(FLastRow, Row);
}

qint64 TSheet::ClearCovered(int Row1, int Col1, int Row2, int Col2)
{
    // Visits only rows that hold cells: each step finds the next cell at or after the range's left edge.
    qint64 Steps = 0;
    // The 64-bit counter can step past Row2 even when that is the largest int.
    for (qint64 Row = Row1; Row <= Row2; ++Row) {
        ++Steps;
        // In the first row the search starts one column later, which spares the top-left cell.
        auto It = FCells.lower_bound(Key(int(Row), Row == Row1 ? Col1 + 1 : Col1));
        if (It == FCells.end())
            break;
        // Jumps to the next row that holds a cell, less one for the loop's own step. If a range of
        // rows 0 to 1000 covers the sheet's only cells, in rows 3 and 900, this takes 5 look-ups.
        if (KeyRow(It->first) > Row) {
            Row = KeyRow(It->first) - 1;
            continue;
        }
        // Cells right of Col2 have greater keys and stay.
        const quint64 Last = Key(int(Row), Col2);
        while (It != FCells.end() && It->first <= Last)
            It = FCells.erase(It);
    }
    // The erased cells may have included the last one of the sheet.
    UpdateLastRow();
    return Steps;
}

void TSheet::UpdateLastRow()
{
    // An empty sheet gives 0, as does one with cells in row 0 alone; CellCount tells them apart.
    FLastRow = FCells.empty() ? 0 : KeyRow(FCells.rbegin()->first);
}

QString SheetCellName(int Row, int Col)
{
    QString Letters;
    // Letters count from A as 1 with no zero digit, hence the C - 1. Column 27 starts as 28, gives
    // B, goes on with 1, gives A and ends as AB.
    for (int C = Col + 1; C > 0; C = (C - 1) / 26)
        Letters.prepend(QChar('A' + (C - 1) % 26));
    return Letters + QString::number(Row + 1);
}

QString SheetFileTitle(const QString &FileName)
{
    return QStringLiteral("«%1»").arg(QFileInfo(FileName).fileName());
}

QByteArray ReadSheetFile(const QString &FileName, const TSheetLimits &Limits)
{
    QFile File(FileName);
    if (!File.exists())
        RaiseSheetNotFound(FileName);
    if (!File.open(QIODevice::ReadOnly))
        RaiseSheetOpenFailed(FileName, File.errorString());
    // Refuses an oversized file before any memory is reserved for it.
    if (File.size() > Limits.MaxFileBytes)
        RaiseSheetTooLarge(FileName, Limits.MaxFileBytes);
    // Read in pieces up to the limit (a file may grow while it is read, and a single read of the limit's size would
    // reserve that much memory).
    QByteArray Bytes;
    Bytes.reserve(File.size());
    while (!File.atEnd()) {
        const QByteArray Piece = File.read(1 << 20);
        if (Piece.isEmpty())
            break;
        Bytes += Piece;
        // Testing after each piece keeps the excess over the limit to at most one piece of 1 MiB.
        if (Bytes.size() > Limits.MaxFileBytes)
            RaiseSheetTooLarge(FileName, Limits.MaxFileBytes);
    }
    return Bytes;
}

void RaiseSheetNotFound(const QString &FileName)
{
    throw EFileError(sNotFound.Text().arg(SheetFileTitle(FileName)));
}

void RaiseSheetOpenFailed(const QString &FileName, const QString &Reason)
{
    // One arg call fills both places, so a %2 within the file name is not taken for a placeholder.
    throw EFileError(sOpenFailed.Text().arg(SheetFileTitle(FileName), Reason));
}

void RaiseSheetDamaged(const QString &FileName, const QString &Detail)
{
    throw EFormatError(sDamaged.Text().arg(SheetFileTitle(FileName), Detail));
}

void RaiseSheetPasswordProtected(const QString &FileName)
{
    throw EFormatError(sPassword.Text().arg(SheetFileTitle(FileName)));
}

void RaiseSheetTooManyCells(const QString &FileName, const TSheetLimits &Limits)
{
    throw EFormatError(sTooManyCells.Text().arg(SheetFileTitle(FileName)).arg(Limits.MaxCells));
}

void RaiseSheetTooLarge(const QString &FileName, qint64 Bytes)
{
    // Sizes are rounded down to whole units, with 1 as the least: 256 << 20 shows as 256 МБ, and
    // 500 bytes as 1 КБ.
    const QString Size =
        Bytes >= (1 << 20) ? sMegabytes.Text().arg(Bytes >> 20) : sKilobytes.Text().arg(qMax<qint64>(1, Bytes >> 10));
    throw EFormatError(sTooLarge.Text().arg(SheetFileTitle(FileName), Size));
}

void RaiseSheetCellTooLong(const QString &FileName, const TSheetLimits &Limits)
{
    throw EFormatError(scelltoolong.Text().arg(SheetFileTitle(FileName)).arg(Limits.MaxCellChars));
}
