// Values of report expressions and their conversions. A value is a QVariant holding nothing (null), a bool, an
// integer (qint64), a floating-point number, a text, a date, a time or a date and time.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// True for integers and floating-point numbers (of any QVariant number type).
bool IsReportNumber(const QVariant &Value);
bool IsReportInteger(const QVariant &Value);
bool IsReportText(const QVariant &Value);

// The number of a value: null and an empty or blank text give 0, true 1, false 0; a text is read with "." or ","
// as decimal separator. Anything else raises EConvertError «Значение «…» не является числом».
double ReportValueToFloat(const QVariant &Value);
// The same, truncated towards zero; raises EConvertError outside the 64-bit range.
qint64 ReportValueToInteger(const QVariant &Value);
// Date and time: dates and times as they are, numbers as days since 30.12.1899 (fraction = time of day), texts
// "dd.MM.yyyy", "dd.MM.yyyy HH:mm", "dd.MM.yyyy HH:mm:ss", "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss". Anything else
// raises EConvertError «Значение «…» не является датой».
QDateTime ReportValueToDateTime(const QVariant &Value);
// Truth of a value: bools as they are, numbers when not 0, texts when not empty; null is false.
bool ReportValueToBool(const QVariant &Value);
// The text that a report prints: null empty, bools "True"/"False", integers in decimal, other numbers in the
// program's general number format ("." as separator), dates "dd.MM.yyyy", times "HH:mm:ss", date and time
// "dd.MM.yyyy HH:mm:ss".
QString ReportValueToText(const QVariant &Value);
// The printed text as HTML: escaped (quotes included, so it may stand in an attribute value); outside a tag line
// breaks become <br>. A text longer than MaxLaidOutText characters is cut there and ends with "…" (LaidOutText).
QString ReportValueToHtml(const QVariant &Value, bool InTag);

// The longest value a report lays out in one piece. Qt's text layout takes time that grows with the square of an
// unbroken line's length, so a longer product name or field value is cut, keeping the report quick to prepare.
constexpr qsizetype MaxLaidOutText = 4000;
// Text cut to MaxLaidOutText characters, the last of them "…", when it is longer.
QString LaidOutText(const QString &Text);

// Orders two values as the comparisons of expressions do: numbers as numbers, dates as dates, anything else as text
// (null counts as a number 0 beside a number). Negative, 0 or positive.
int CompareReportValues(const QVariant &A, const QVariant &B);

// An expression or value named in a message: at most MaxQuotedText characters, a longer one cut and ended with "…",
// so that a huge expression never makes a huge message.
constexpr qsizetype MaxQuotedText = 200;
QString QuotedInMessage(const QString &Text);
