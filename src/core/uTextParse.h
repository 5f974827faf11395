// Small locale-independent text parsing shared by the readers of files, settings, server answers, templates and
// calculations: the one trimming rule and the one number reader.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Which characters trimming removes from either end of a text.
enum class TTrimSet {
    Controls,     // blanks and control characters (code points up to 32)
    UnicodeSpaces // those and every other Unicode space
};

// The text without the characters of Set at either end.
QString TrimControls(QStringView Text, TTrimSet Set = TTrimSet::Controls);

// The decimal separator a number text uses: "," when it holds a comma, else ".".
QChar NumberSeparatorOf(QStringView Text);

// Trimmed as TrimControls, the text is an optional sign, ASCII digits with at most one Separator and an optional
// exponent ("e" or "E", an optional sign, digits). True with Value set for such a number within the range of double;
// false (Value untouched) for anything else, the empty text included. Safe on any thread (no locale involved).
bool TryTextToFloat(QStringView Text, QChar Separator, double &Value);

// The number of the text read with the separator it uses (NumberSeparatorOf); with "," a "." is not allowed.
// Anything else, the empty text and values out of range give 0.
double StrToFloatAnySeparator(const QString &Text);

// True when the texts are equal with ASCII letters compared without regard to case (other characters as they are).
bool SameTextAscii(QStringView A, QStringView B);

// Entries of a delimited text: Delimiter separates entries; outside quotes blanks and control characters also end an
// entry and are skipped around it; an entry enclosed in Quote may hold Delimiter and blanks, a doubled Quote standing
// for one.
QStringList SplitDelimitedText(const QString &Text, QChar Delimiter, QChar Quote);
