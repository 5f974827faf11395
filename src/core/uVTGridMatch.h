// Text rules of the grid's filters, incremental search and totals: the special characters, tag masking, the word
// lists of the quick filter, the column filters and the search, word matching, the numeric column filter and the
// fixed-point totals.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The 31 special characters: the blank and the ASCII punctuation except the apostrophe and the caret (codes 32-38,
// 40-47, 58-64, 91-93, 95, 96, 123-126).
bool IsGridSpecialChar(QChar Ch);
// The separators of search words: the special characters without the blank.
bool IsGridWordSeparator(QChar Ch);
// The text without its special characters.
QString RemoveGridSpecialChars(const QString &Text);

// Appends Text lower-cased as QString::toLower does, and tag-masked as MaskGridTags does when Mask is set, to Out in
// one pass without a text of its own. False, with Out unchanged, for a text this pass does not take (one holding a
// surrogate or a letter whose lower case is longer); the caller then uses QString::toLower.
bool AppendGridLowerText(QString &Out, QStringView Text, bool Mask);
// Compares the lower-cased texts as QString::toLower gives them, without making them: below 0, 0 or above 0.
int CompareGridLowerTexts(QStringView A, QStringView B);

// Every complete tag (from "<" to the next ">") replaced by as many "^" as it has characters, so positions stay and
// markup never matches; an unclosed "<" and what follows stay as they are.
QString MaskGridTags(const QString &Text);
// The text with every complete tag removed.
QString RemoveGridTags(const QString &Text);

// Quick-filter words: the trimmed text split at blanks, or at every special character in split mode; lower-cased,
// empty words dropped.
QStringList GridQuickFilterWords(const QString &Text, bool SplitMode);
// Column filter words: a blank or "*" ends the current word; one met while the current word is empty starts the
// next word; lower-cased.
QStringList GridColumnFilterWords(const QString &Text);
// Search words: the text lower-cased and split at the word separators, empty words dropped.
QStringList GridSearchWords(const QString &Text);

// True when every word occurs in Text.
bool GridTextHasAllWords(QStringView Text, const QStringList &Words);
// True when the words occur in Text in their order, each one after the end of the previous one.
bool GridTextHasWordsInOrder(QStringView Text, const QStringList &Words);

// Reads a number written with "," or "." as decimal separator (a text holding both is no number), with an optional
// sign and exponent; blanks and control characters around it are ignored. False when the text is no number.
bool GridTextToNumber(QStringView Text, double &Value);
// The numeric column filter: 0 equal, 1 not equal, 2 greater, 3 less, 4 greater or equal, 5 less or equal; any
// other operator lets the value pass.
bool GridNumberPasses(double Cell, double Filter, int Operator);

// A column total: each value brought to Decimals places, summed in fixed point with four decimals.
class TGridTotal
{
public:
    void Clear() { FUnits = 0; }
    void Add(double Value, int Decimals);
    double Value() const { return double(FUnits) / 10000.0; }

private:
    qint64 FUnits = 0;
};
