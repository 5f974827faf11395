// Reader of the first worksheet of an .xls workbook (Excel 95–2003, BIFF records in an OLE compound file); formulas
// come as the results the file stores.
#pragma once

#include "extensions/uSheetData.h"

// Raises EFileError when the file cannot be opened and EFormatError for a damaged, password-protected or oversized
// workbook, for an encrypted .xlsx (which is an OLE file too) and for OLE files of other programs.
TSheetRead ReadXlsSheet(const QString &FileName, const TSheetLimits &Limits);
