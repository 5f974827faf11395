// CSV files as worksheets: ";" between cells, '"' around cells that hold ";", '"' or line breaks. Read as UTF-8
// (with or without byte order mark) or Windows-1251 by the program's one CSV text rule; written as UTF-8 with a byte
// order mark and CR LF line ends, which spreadsheet programs open with the right letters.
#pragma once

#include "extensions/uSheetData.h"

#include <QByteArray>
#include <QString>

// Every cell is read as text, exactly as it stands between the delimiters (no trimming, no number recognition).
// Raises EFileError when the file cannot be read and EFormatError when it is over the limits or UTF-16 text.
TSheet ReadCsvSheet(const QString &FileName, const TSheetLimits &Limits);
// The same for text already decoded; FileName only names the file in messages.
TSheet ParseCsvSheet(const QString &Text, const QString &FileName, const TSheetLimits &Limits);

// The sheet's rows 0 to its last used row, each up to its last cell.
QByteArray CsvSheetBytes(const TSheet &Sheet);
