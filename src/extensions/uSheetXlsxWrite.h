// Writer of one worksheet as an .xlsx workbook through libxlsxwriter: every cell a text cell in Calibri 9.
#pragma once

#include "extensions/uSheetData.h"

// Writes the workbook to a temporary file beside FileName and puts it in FileName's place only when it is
// complete, so a failed save leaves an existing file as it was. Raises EFileError when the file cannot be written
// and EFormatError for a sheet an .xlsx file cannot hold (too many rows or columns, a cell text too long).
void WriteXlsxSheet(const TSheet &Sheet, const QString &FileName);
