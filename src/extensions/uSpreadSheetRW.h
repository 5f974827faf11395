// The program's one door to spreadsheet files: reads the first sheet of an .xlsx, .xls or CSV file as cell texts,
// or builds a one-sheet workbook from cell texts and saves it as .xlsx or CSV. Used by the cart import and by the
// plug-ins' spreadsheet objects.
#pragma once

#include "extensions/uSheetData.h"

#include <QString>
#include <QStringList>
#include <optional>

// A plain object owned by whoever creates it; one thread at a time. Cell texts: numbers with "." as decimal
// separator (whatever the system's settings), dates "dd.MM.yyyy", booleans "TRUE"/"FALSE", CSV cells exactly as
// written.
class TSpreadSheetRW
{
public:
    // An adapter for reading: no current sheet until a file is opened.
    static TSpreadSheetRW CreateReader();
    // An adapter for writing: a new workbook whose one sheet, "Export", is the current sheet.
    static TSpreadSheetRW CreateWriter();

    // Forgets the current sheet and reads FileName; its first sheet becomes the current sheet (none when the
    // workbook has none). The kind of file is told from its content: an OLE file is read as .xls, a zip package as
    // .xlsx, plain text as CSV (";" separated, UTF-8 or Windows-1251). Raises EFileError when the file cannot be
    // read and EFormatError (with a Russian message for the user) for damaged, password-protected, oversized or
    // unsupported files; the current sheet then stays empty.
    void Open(const QString &FileName);
    // Writes the current sheet to FileName: ".xlsx" through libxlsxwriter (Calibri 9, text cells), ".csv" as UTF-8
    // with a byte order mark; another extension raises EFormatError. The file is replaced only once the new one is
    // complete. Without a current sheet an empty sheet is written.
    void SaveToFile(const QString &FileName) const;

    // The current sheet's last used row index plus 1 (1 for a sheet without cells); 0 without a current sheet.
    int RowCount() const;
    // The cell's text (row and column from 0); empty when it does not exist or there is no current sheet.
    QString GetCellText(int Row, int Col) const;
    // Writes Text into the cell as a text cell (an empty Text empties the cell); nothing happens without a current
    // sheet. Raises EListError for a cell outside the largest sheet (1048576 rows, 16384 columns).
    void SetCellText(int Row, int Col, const QString &Text);

    // Notes of the last Open on cells that could not be read as the file shows them (formulas whose result the
    // file does not store); empty when everything was read.
    const QStringList &ReadNotes() const { return FNotes; }
    // The bounds Open keeps (file size, unpacked bytes, cells).
    void SetLimits(const TSheetLimits &Limits) { FLimits = Limits; }

private:
    TSpreadSheetRW() = default;

    std::optional<TSheet> FSheet;
    QStringList FNotes;
    TSheetLimits FLimits;
};
