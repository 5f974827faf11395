// Spreadsheet export of prepared reports: the report body as the rows of one sheet (each table row one sheet row,
// each paragraph outside tables one row in the first column) with its pictures as PNG, written through libxlsxwriter.
// Texts that show numbers are written as numbers with the number format they show.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

class QTextDocument;
class TPreparedReport;

// One cell of the exported sheet: its text and the pictures shown in it (with the size they are shown at, in
// pixels of the report's layout).
struct TReportSheetCell {
    int Row = 0;
    int Col = 0;
    QString Text;
    struct TPicture {
        QImage Image;
        QSizeF Shown;
    };
    std::vector<TPicture> Pictures;
};

// The cells of a report document in sheet order; blank paragraphs give no row, a cell spanning others is written
// once at its top left.
std::vector<TReportSheetCell> ReportSheetCells(QTextDocument &Document);

// A cell text that shows a number ("2 726.98", "-0.5", "12 шт.", "15%", "1 299.00 р."): its value and the
// spreadsheet number format that shows it the same way ("#,##0.00", "0\" шт.\"", "0%" …). Texts that only look like
// numbers stay texts: leading zeros ("0123"), more than 12 digits without grouping (bar codes), more than 15
// significant digits, dates and anything with other characters. False for a text.
bool ReadShownNumber(const QString &Text, double &Value, QString &Format);

// Writes Cells into FileName as an .xlsx workbook of one sheet named Title (the same rules and failures as below).
void WriteSheetCells(const std::vector<TReportSheetCell> &Cells, const QString &Title, const QString &FileName);

// Writes the body of Report into FileName as an .xlsx workbook of one sheet named after the report. Raises EFileError
// «Не удалось сохранить файл …» when the file cannot be written (the old file then stays as it was) and EFormatError
// when the report does not fit a sheet.
void WriteReportXlsx(TPreparedReport &Report, const QString &FileName);
