// Reading .xls worksheets: the OLE container, then the records of the workbook stream, each length checked.
#include "extensions/uSheetXls.h"

#include "core/uResourceStrings.h"
#include "extensions/uSheetBiff.h"
#include "extensions/uSheetOle.h"
#include "platform/uExceptions.h"

namespace
{

// Turns the first worksheet of an OLE workbook into a TSheetRead. The container is checked first,
// then the kind of document it holds; the workbook stream is then scanned as a whole, and the
// sheet is filled only after the scan's failure flags have been tested. Failed checks leave by an
// exception, so a returned result without a sheet means that the scan found none.
const TResourceString sNotWorkbook("usheetxls.snotworkbook",
                                   "Файл %1 — документ OLE, но не книга Excel. Выберите файл .xlsx, .xls или .csv.");

} // namespace

TSheetRead ReadXlsSheet(const QString &FileName, const TSheetLimits &Limits)
{
    TOleFile Ole(ReadSheetFile(FileName, Limits));
    if (!Ole.IsValid())
        RaiseSheetDamaged(FileName, Ole.Error());
    // An encrypted .xlsx is an OLE file holding the encryption header and the encrypted package.
    if (Ole.HasStream(QStringLiteral("EncryptedPackage")) || Ole.HasStream(QStringLiteral("EncryptionInfo")))
        RaiseSheetPasswordProtected(FileName);
    // Excel 97 and later name the stream "Workbook", Excel 95 names it "Book"; a file holding both
    // is read from "Workbook".
    const QString Name =
        Ole.HasStream(QStringLiteral("Workbook")) ? QStringLiteral("Workbook") : QStringLiteral("Book");
    if (!Ole.HasStream(Name))
        throw EFormatError(sNotWorkbook.Text().arg(SheetFileTitle(FileName)));
    const QByteArray Workbook = Ole.Stream(Name);
    // Extracting the stream can itself turn the container invalid, so validity is asked again
    // before the bytes are scanned.
    if (!Ole.IsValid())
        RaiseSheetDamaged(FileName, Ole.Error());

    const TBiffScan Scan = ScanBiffWorkbook(Workbook, Limits.MaxCells);
    // The order decides which message the user gets: encryption and the cell limit come before the
    // general scan error.
    if (Scan.Encrypted)
        RaiseSheetPasswordProtected(FileName);
    if (Scan.TooManyCells)
        RaiseSheetTooManyCells(FileName, Limits);
    if (!Scan.Error.isEmpty())
        RaiseSheetDamaged(FileName, Scan.Error);
    TSheetRead Result;
    if (!Scan.HasSheet)
        return Result;
    TSheet &Sheet = Result.Sheet.emplace(Scan.SheetName);
    for (const auto &[Row, Col, Text] : Scan.Cells)
        Sheet.SetCell(Row, Col, Text);
    return Result;
}
