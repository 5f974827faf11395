// Small locale-independent text parsing shared by the readers of files, settings and server answers.
#pragma once

#include <QString>
#include <QStringView>

// The text without blanks and control characters (code points up to 32) at either end.
QString TrimControls(QStringView Text);

// Trimmed as above, the text is an optional sign, digits with at most one decimal separator and an optional
// exponent; the separator is "," when the text holds a comma, else ".". With "," a "." is not allowed. Anything
// else, the empty text and values out of range give 0. Safe on any thread (no locale involved).
double StrToFloatAnySeparator(const QString &Text);
