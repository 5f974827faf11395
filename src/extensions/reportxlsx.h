// Spreadsheet export of prepared reports: the report body as the rows of one sheet (each table row one sheet row,
// each paragraph outside tables one row in the first column) with its pictures as PNG, written through libxlsxwriter.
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

// Writes the body of Report into FileName as an .xlsx workbook of one sheet named after the report. Raises EFileError
// «Не удалось сохранить файл …» when the file cannot be written (the old file then stays as it was) and EFormatError
// when the report does not fit a sheet.
void WriteReportXlsx(TPreparedReport &Report, const QString &FileName);
