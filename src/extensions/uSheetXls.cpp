// Reading .xls worksheets: the OLE container and the workbook records checked first, then the cells through freexl.
#include "extensions/uSheetXls.h"

#include "core/uFloatText.h"
#include "extensions/uSheetBiff.h"
#include "extensions/uSheetCellText.h"
#include "extensions/uSheetOle.h"
#include "platform/uExceptions.h"
#include "platform/uOwnedHandle.h"

#include <QFile>
#include <freexl.h>

namespace
{

// freexl allocates a cell table for every sheet's declared range when it opens a workbook; ranges beyond this many
// cells per cell of the limit are refused before that.
constexpr qint64 DeclaredCellsPerCell = 4;

// A freexl workbook handle, closed on every path (freexl wants it closed after a failed open too).
using TFreeXlBook = TOwnedHandle<const void, &freexl_close>;

[[noreturn]] void RaiseNotWorkbook(const QString &FileName)
{
    throw EFormatError(QStringLiteral("Файл %1 — документ OLE, но не книга Excel. Выберите файл .xlsx, .xls или .csv.")
                           .arg(SheetFileTitle(FileName)));
}

// The workbook stream after the container and the records were checked: refuses encrypted and damaged files and
// sheets that declare more cells than the limits allow.
TBiffScan CheckWorkbook(const QString &FileName, const TSheetLimits &Limits)
{
    TOleFile Ole(ReadSheetFile(FileName, Limits));
    if (!Ole.IsValid())
        RaiseSheetDamaged(FileName, Ole.Error());
    // An encrypted .xlsx is an OLE file holding the encryption header and the encrypted package.
    if (Ole.HasStream(QStringLiteral("EncryptedPackage")) || Ole.HasStream(QStringLiteral("EncryptionInfo")))
        RaiseSheetPasswordProtected(FileName);
    const QString Name =
        Ole.HasStream(QStringLiteral("Workbook")) ? QStringLiteral("Workbook") : QStringLiteral("Book");
    if (!Ole.HasStream(Name))
        RaiseNotWorkbook(FileName);
    const QByteArray Workbook = Ole.Stream(Name);
    if (!Ole.IsValid())
        RaiseSheetDamaged(FileName, Ole.Error());
    TBiffScan Scan = ScanBiffWorkbook(Workbook);
    if (Scan.Encrypted)
        RaiseSheetPasswordProtected(FileName);
    if (!Scan.Error.isEmpty())
        RaiseSheetDamaged(FileName, Scan.Error);
    if (Scan.DeclaredCells > DeclaredCellsPerCell * Limits.MaxCells)
        RaiseSheetTooManyCells(FileName, Limits);
    return Scan;
}

QString CellText(const FreeXL_CellValue &Value)
{
    switch (Value.type) {
    case FREEXL_CELL_INT:
        return QString::number(Value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return FloatToStrDot(Value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(Value.value.text_value);
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return SheetIsoDateText(QString::fromUtf8(Value.value.text_value));
    default:
        return QString();
    }
}

void StoreCell(TSheet &Sheet, int Row, int Col, const QString &Text, const QString &FileName,
               const TSheetLimits &Limits)
{
    if (!Text.isEmpty() && Sheet.CellCount() >= Limits.MaxCells && Sheet.Cell(Row, Col).isEmpty())
        RaiseSheetTooManyCells(FileName, Limits);
    Sheet.SetCell(Row, Col, Text);
}

} // namespace

TSheetRead ReadXlsSheet(const QString &FileName, const TSheetLimits &Limits)
{
    const TBiffScan Scan = CheckWorkbook(FileName, Limits);

    const void *Handle = nullptr;
    int Code = freexl_open(QFile::encodeName(FileName).constData(), &Handle);
    const TFreeXlBook Book(Handle);
    if (Code == FREEXL_INSUFFICIENT_MEMORY)
        RaiseSheetTooManyCells(FileName, Limits);
    if (Code != FREEXL_OK)
        RaiseSheetDamaged(FileName, QStringLiteral("ошибка чтения XLS %1").arg(Code));
    unsigned int Sheets = 0;
    if (freexl_get_info(Book, FREEXL_BIFF_SHEET_COUNT, &Sheets) != FREEXL_OK || Sheets == 0)
        return {};

    const char *Name = nullptr;
    unsigned int Rows = 0;
    unsigned short Cols = 0;
    if (freexl_select_active_worksheet(Book, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(Book, &Rows, &Cols) != FREEXL_OK)
        RaiseSheetDamaged(FileName, QStringLiteral("нет первого листа"));
    freexl_get_worksheet_name(Book, 0, &Name);

    TSheetRead Result;
    TSheet &Sheet = Result.Sheet.emplace(QString::fromUtf8(Name ? Name : ""));
    for (unsigned int Row = 0; Row < Rows; ++Row) {
        for (unsigned short Col = 0; Col < Cols; ++Col) {
            FreeXL_CellValue Value;
            Code = freexl_get_cell_value(Book, Row, Col, &Value);
            if (Code != FREEXL_OK)
                RaiseSheetDamaged(FileName, QStringLiteral("ошибка чтения XLS %1").arg(Code));
            StoreCell(Sheet, int(Row), int(Col), CellText(Value), FileName, Limits);
        }
    }
    // Formula results, booleans and error values, which freexl passes over.
    for (const auto &[Row, Col, Text] : Scan.Cells)
        StoreCell(Sheet, Row, Col, Text, FileName, Limits);
    return Result;
}
