// Cell values of spreadsheet files as the program's texts: numbers with "." as decimal separator, dates as
// "dd.MM.yyyy", times as "HH:mm:ss", codes kept with the leading zeros their number format shows.
#pragma once

#include <QString>
#include <QStringView>

// What a cell's number format makes of a number.
struct TNumberFormat {
    enum TKind { General, Date, Time, DateTime, ZeroPadded };
    TKind Kind = General;
    int Width = 0; // digits of a ZeroPadded format ("00000": 5), at most 255
};

// The kind of a number format, from its identifier (the built-in formats) or its format code (custom formats;
// Code is empty for a built-in one).
TNumberFormat NumberFormatOf(int FormatId, QStringView Code);

// A number as the cell shows it under Format; Date1904 chooses the 1904 date system. Dates out of the calendar's
// range are given as plain numbers.
QString SheetNumberText(double Value, const TNumberFormat &Format, bool Date1904);

// An ISO 8601 date or date and time ("2024-03-01", "2024-03-01T10:20:30", "10:20:30") as the program writes it;
// the text unchanged when it is no such date.
QString SheetIsoDateText(QStringView Iso);

// Text stored in spreadsheet XML with the "_xHHHH_" escapes of characters XML cannot carry, unescaped.
QString UnescapeSheetXmlText(const QString &Text);
