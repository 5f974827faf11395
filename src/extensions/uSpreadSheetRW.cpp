// The spreadsheet adapter: picks the reader by the file's content and the writer by the file's extension.
#include "extensions/uSpreadSheetRW.h"

#include "core/uResourceStrings.h"
#include "extensions/uSheetCsv.h"
#include "extensions/uSheetFormat.h"
#include "extensions/uSheetXls.h"
#include "extensions/uSheetXlsxRead.h"
#include "extensions/uSheetXlsxWrite.h"
#include "platform/uExceptions.h"
#include "platform/uFileSave.h"

#include <QFile>
#include <QFileInfo>

namespace
{

// Passed as the reason text of the open error, in the place where the system's error string stands
// for other failures.
const TResourceString sIsFolder("uspreadsheetrw.sisfolder", "это папка");
const TResourceString sHtml("uspreadsheetrw.shtml",
                            "Файл %1 — страница HTML или документ XML, а не книга Excel. Откройте его в программе "
                            "электронных таблиц и сохраните как .xlsx, .xls или .csv.");
const TResourceString sUnknown("uspreadsheetrw.sunknown",
                               "Формат файла %1 не распознан. Выберите книгу Excel (.xlsx, .xls) или файл CSV.");
const TResourceString sSaveFailed("uspreadsheetrw.ssavefailed", "Не удалось сохранить файл %1: %2");

// Names the sheet of a new writer's workbook and also the stand-by empty sheet that SaveToFile
// writes without a current one.
const QString WriterSheetName = QStringLiteral("Export");

// Returns at most SheetHeadBytes from the start of the file, enough for DetectSheetFileKind; a
// shorter file gives fewer bytes. The handle closes on return, so the reader chosen afterwards
// opens the file again by its name.
QByteArray ReadHead(const QString &FileName)
{
    QFile File(FileName);
    if (!File.exists())
        RaiseSheetNotFound(FileName);
    // A folder passes the exists() test above, so it is told apart here and named as a folder
    // instead of showing the system's open error.
    if (QFileInfo(FileName).isDir() || !File.open(QIODevice::ReadOnly))
        RaiseSheetOpenFailed(FileName, QFileInfo(FileName).isDir() ? sIsFolder.Text() : File.errorString());
    return File.read(SheetHeadBytes);
}

TSheetRead ReadSheet(const QString &FileName, const TSheetLimits &Limits)
{
    const QString Title = SheetFileTitle(FileName);
    switch (DetectSheetFileKind(ReadHead(FileName))) {
    case TSheetFileKind::Ole:
        return ReadXlsSheet(FileName, Limits);
    case TSheetFileKind::Zip:
        return ReadXlsxSheet(FileName, Limits);
    case TSheetFileKind::Text:
    case TSheetFileKind::Utf16:
        // The CSV reader yields a sheet only, so the notes are left empty.
        return {ReadCsvSheet(FileName, Limits), {}};
    case TSheetFileKind::Markup:
        throw EFormatError(sHtml.Text().arg(Title));
    case TSheetFileKind::Unknown:
        // Leaves the switch for the error below, which therefore also ends any path that matches
        // no case.
        break;
    }
    throw EFormatError(sUnknown.Text().arg(Title));
}

} // namespace

TSpreadSheetRW TSpreadSheetRW::CreateReader()
{
    return TSpreadSheetRW();
}

TSpreadSheetRW TSpreadSheetRW::CreateWriter()
{
    TSpreadSheetRW Writer;
    Writer.FSheet.emplace(WriterSheetName);
    return Writer;
}

void TSpreadSheetRW::Open(const QString &FileName)
{
    // Both are cleared before the reading starts: if ReadSheet raises, the adapter has no sheet
    // and no notes, not those of the file opened before.
    FSheet.reset();
    FNotes.clear();
    TSheetRead Read = ReadSheet(FileName, FLimits);
    FSheet = std::move(Read.Sheet);
    FNotes = std::move(Read.Notes);
}

void TSpreadSheetRW::SaveToFile(const QString &FileName) const
{
    // Declared outside the choice below because Sheet may refer to it until the function ends.
    const TSheet Empty(WriterSheetName);
    const TSheet &Sheet = FSheet ? *FSheet : Empty;
    switch (SheetSaveFormat(FileName)) {
    case TSheetSaveFormat::Xlsx:
        WriteXlsxSheet(Sheet, FileName);
        return;
    case TSheetSaveFormat::Csv: {
        QString Error;
        // The failure comes back as a false result with its text in Error; it is turned into an
        // exception here, so that a caller cannot miss a save that did not happen.
        if (!WriteFileAtomically(FileName, CsvSheetBytes(Sheet), &Error))
            throw EFileError(sSaveFailed.Text().arg(SheetFileTitle(FileName), Error));
        return;
    }
    case TSheetSaveFormat::None:
        break;
    }
    throw EFormatError(QStringLiteral("Файл %1 не сохранён: программа записывает таблицы только в форматах .xlsx и "
                                      ".csv.")
                           .arg(SheetFileTitle(FileName)));
}

int TSpreadSheetRW::RowCount() const
{
    // LastRow is an index from 0, so a last row of 9 gives 10 rows.
    return FSheet ? FSheet->LastRow() + 1 : 0;
}

QString TSpreadSheetRW::GetCellText(int Row, int Col) const
{
    return FSheet ? FSheet->Cell(Row, Col) : QString();
}

void TSpreadSheetRW::SetCellText(int Row, int Col, const QString &Text)
{
    // Comes before the range check, so without a sheet even an impossible cell is ignored
    // silently.
    if (!FSheet)
        return;
    // SheetMaxRow and SheetMaxCol are the last valid indexes, not counts, so a cell exactly on
    // them is accepted.
    if (Row < 0 || Col < 0 || Row > SheetMaxRow || Col > SheetMaxCol)
        throw EListError(QStringLiteral("Ячейка (строка %1, столбец %2) вне листа: строки 0–%3, столбцы 0–%4.")
                             .arg(Row)
                             .arg(Col)
                             .arg(SheetMaxRow)
                             .arg(SheetMaxCol));
    FSheet->SetCell(Row, Col, Text);
}
