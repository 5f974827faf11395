// What kind of spreadsheet file a file is, told from its first bytes rather than from its name.
#pragma once

#include <QByteArray>
#include <QString>

enum class TSheetFileKind {
    Ole,     // OLE compound file: an .xls workbook, or an encrypted .xlsx
    Zip,     // zip package: an .xlsx workbook (or another zip-based document)
    Text,    // plain text, read as CSV
    Utf16,   // UTF-16 text (Excel's "Unicode text"), which the CSV reader does not take
    Markup,  // an HTML or XML document, as web systems save tables under the name .xls
    Unknown, // some other binary file
};

// Head holds the file's first bytes (up to HeadBytes). An empty file is text.
TSheetFileKind DetectSheetFileKind(const QByteArray &Head);
constexpr qint64 SheetHeadBytes = 4096;

// The formats the program writes, chosen by the file's extension (compared in lower case).
enum class TSheetSaveFormat { Xlsx, Csv, None };
TSheetSaveFormat SheetSaveFormat(const QString &FileName);
