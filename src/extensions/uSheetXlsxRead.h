// Reader of the first worksheet of an .xlsx workbook (Office Open XML) on libzip and QXmlStreamReader: shared and
// inline strings, numbers, booleans, dates by their number format, formulas by their stored result, merged ranges
// (only the top-left cell keeps its text) and sparse rows and columns.
#pragma once

#include "extensions/uSheetData.h"

// Raises EFileError when the file cannot be opened, EFormatError for a damaged, password-protected or oversized
// package and for zip packages of other kinds (OpenDocument, binary workbooks, text documents).
TSheetRead ReadXlsxSheet(const QString &FileName, const TSheetLimits &Limits);
