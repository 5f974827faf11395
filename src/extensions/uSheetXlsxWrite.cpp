// Saving a worksheet as .xlsx through libxlsxwriter, by way of a temporary file in the target folder.
#include "extensions/uSheetXlsxWrite.h"

#include "platform/uExceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <xlsxwriter.h>

namespace
{

// The longest text a cell of an .xlsx file holds.
constexpr qsizetype MaxCellText = 32767;

[[noreturn]] void RaiseSaveFailed(const QString &FileName, const QString &Reason)
{
    throw EFileError(QStringLiteral("Не удалось сохранить файл %1: %2").arg(SheetFileTitle(FileName), Reason));
}

// Fails with the reason when a cell cannot go into an .xlsx sheet.
void CheckCell(const QString &FileName, int Row, int Col, const QString &Text)
{
    // Indexes are zero-based, so SheetMaxRow and SheetMaxCol are themselves still valid; the
    // message adds 1 to turn them into counts.
    if (Row > SheetMaxRow || Col > SheetMaxCol)
        throw EFormatError(QStringLiteral("Файл %1 не сохранён: ячейка %2 лежит за пределами листа (не больше "
                                          "%3 строк и %4 столбцов).")
                               .arg(SheetFileTitle(FileName), SheetCellName(Row, Col))
                               .arg(SheetMaxRow + 1)
                               .arg(SheetMaxCol + 1));
    // The length is in UTF-16 units, so a character outside the basic plane counts as two.
    if (Text.size() > MaxCellText)
        throw EFormatError(QStringLiteral("Файл %1 не сохранён: текст ячейки %2 длиннее %3 знаков.")
                               .arg(SheetFileTitle(FileName), SheetCellName(Row, Col))
                               .arg(MaxCellText));
}

// The workbook written to TempName; the libxlsxwriter error, or LXW_NO_ERROR.
lxw_error WriteWorkbook(const TSheet &Sheet, const QByteArray &TempName, QByteArray TempFolder)
{
    lxw_workbook_options Options = {};
    // The option takes a pointer to mutable characters. TempFolder is passed by value to provide
    // such a buffer, and it lives until the workbook is closed.
    Options.tmpdir = TempFolder.data();
    lxw_workbook *Book = workbook_new_opt(TempName.constData(), &Options);
    if (!Book)
        return LXW_ERROR_CREATING_XLSX_FILE;
    QByteArray Name = Sheet.Name().toUtf8();
    // A sheet name that is empty or that the library rejects is replaced, so it does not make the
    // save fail.
    if (Name.isEmpty() || workbook_validate_sheet_name(Book, Name.constData()) != LXW_NO_ERROR)
        Name = "Export";
    lxw_worksheet *Page = workbook_add_worksheet(Book, Name.constData());
    lxw_format *Font = workbook_add_format(Book);
    format_set_font_name(Font, "Calibri");
    format_set_font_size(Font, 9);

    // Keeps the first error; the cells after it are passed over.
    lxw_error Error = LXW_NO_ERROR;
    Sheet.ForEachCell([&](int Row, int Col, const QString &Text) {
        if (Error == LXW_NO_ERROR)
            Error = worksheet_write_string(Page, lxw_row_t(Row), lxw_col_t(Col), Text.toUtf8().constData(), Font);
    });
    // Closing assembles the file and frees the workbook, so it must run even after a cell has
    // failed. The cell's error then takes precedence over the one from closing.
    const lxw_error Closed = workbook_close(Book);
    return Error != LXW_NO_ERROR ? Error : Closed;
}

} // namespace

void WriteXlsxSheet(const TSheet &Sheet, const QString &FileName)
{
    const QFileInfo Target(FileName);
    if (!Target.absoluteDir().exists())
        RaiseSaveFailed(FileName, QStringLiteral("папка «%1» не существует").arg(Target.absolutePath()));
    if (Target.isDir())
        RaiseSaveFailed(FileName, QStringLiteral("это папка"));
    // The whole sheet is checked before the temporary file is created, so a sheet that does not
    // fit touches nothing on disk.
    Sheet.ForEachCell([&](int Row, int Col, const QString &Text) { CheckCell(FileName, Row, Col, Text); });

    // The temporary file lies in the target folder, so that putting it in place is one rename.
    QTemporaryFile Temp(
        Target.absoluteDir().filePath(QLatin1Char('.') + Target.fileName() + QStringLiteral(".XXXXXX")));
    // After the rename the temporary name no longer belongs to this object, so its destructor must
    // not delete by it. Removal after a failure falls to the catch block below.
    Temp.setAutoRemove(false);
    if (!Temp.open())
        RaiseSaveFailed(FileName, Temp.errorString());
    const QString TempName = Temp.fileName();
    // Opening served to create the file under a unique name; libxlsxwriter opens it again by its
    // path.
    Temp.close();

    try {
        const lxw_error Error =
            WriteWorkbook(Sheet, QFile::encodeName(TempName), QFile::encodeName(Target.absolutePath()));
        if (Error != LXW_NO_ERROR)
            RaiseSaveFailed(FileName, QString::fromUtf8(lxw_strerror(Error)));
        std::error_code Code;
        // An existing target is replaced by the rename. The overload with an error code does not
        // throw on a failed rename, so the failure can be reported with the file's title.
        std::filesystem::rename(QFile::encodeName(TempName).toStdString(), QFile::encodeName(FileName).toStdString(),
                                Code);
        if (Code)
            RaiseSaveFailed(FileName, QString::fromStdString(Code.message()));
    } catch (...) {
        // Any exception from the block above, from writing or from renaming, removes the temporary
        // file and then goes on to the caller.
        QFile::remove(TempName);
        throw;
    }
}
