// Dates typed by the user: reading a text as a date in a date format (strictly, then leniently with month and day
// names and any separators), the input mask of a date entry, and the date written for display.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The date conventions a date entry follows: the short date format ("dd.MM.yyyy" style letters), its separator and
// the month and day names (both forms of a name, the one used in dates first).
struct TDateFormat {
    QString ShortDateFormat;
    QChar DateSeparator;
    QStringList LongMonthNames;  // 12 names per form, January first
    QStringList ShortMonthNames; // 12 names per form
    QStringList LongDayNames;    // Monday first
    QStringList ShortDayNames;

    // The program's dates: "dd.MM.yyyy" with the Russian month and day names.
    static const TDateFormat &Program();
    // Whether the upper-cased short date format holds Letters ("YYYY", "MMMM", "DDD" ...).
    bool FormatHolds(const char *Letters) const;
    // The order of day, month and year: the first of the letters D, M, Y in the format ('D', 'M' or 'Y').
    QChar DateOrder() const;
};

// Reads Text as a date. A text that is empty or holds a blank (an unfilled mask position) gives Fallback. Otherwise
// the text is read strictly (numbers between separators in the format's order; without a year the current one);
// when that fails, leniently: a text of more than 4 characters has its month names replaced by the month's number
// and its day names removed, and a text that then starts and ends with a digit is taken as three runs of digits in
// the format's order. Two-digit years fall into the century of Today (more than 50 above today's two digits means
// the century before). A text that gives no valid calendar date gives Fallback.
QDate ReadDateText(const QString &Text, const TDateFormat &Format, QDate Today, QDate Fallback);

// The entry mask of a date entry, in the entry control's notation: "!99/99/9999;1;" plus the blank character for
// four-digit years in day or month order, "!9999/99/99;1;" plus the blank for year order, "!99/99/99;1;" plus the
// blank for two-digit years. YearMode 0 follows the format ("YYYY" means four digits), 1 four digits, 2 two digits.
QString DateEditMask(const TDateFormat &Format, int YearMode, QChar Blank = QLatin1Char(' '));
// The same mask in the notation of a Qt line edit: "/" becomes the date separator and each "9" (a digit that may be
// left blank) Qt's "0"; the blank character follows the ";".
QString DateEditMaskToInputMask(const QString &Mask, QChar DateSeparator);

// The date as "dd.MM.yyyy"; empty for the null date.
QString DateToDisplayText(QDate Date);
