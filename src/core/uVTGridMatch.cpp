// The grid's filter, search and total text rules.
#include "core/uVTGridMatch.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

// Classifies characters, lower-cases and masks text, splits filter input into words, and matches,
// parses and totals cell values. IsGridSpecialChar is the base test on which the word separators,
// the removal of special characters and the split mode of the quick filter build. The word
// builders return lower-cased words while the matchers compare exact characters, so a caller has
// to pass them text lower-cased the same way. AppendGridLowerText and CompareGridLowerTexts share
// one step that lower-cases a single unit. Only TGridTotal carries state from call to call.
bool IsGridSpecialChar(QChar Ch)
{
    const char16_t c = Ch.unicode();
    return (c >= 32 && c <= 38) || (c >= 40 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 93) || c == 95 ||
           c == 96 || (c >= 123 && c <= 126);
}

bool IsGridWordSeparator(QChar Ch)
{
    return Ch != u' ' && IsGridSpecialChar(Ch);
}

QString RemoveGridSpecialChars(const QString &Text)
{
    QString result;
    result.reserve(Text.size());
    for (const QChar ch : Text)
        if (!IsGridSpecialChar(ch))
            result.append(ch);
    return result;
}

namespace
{

// The lower case of one UTF-16 unit when QString::toLower maps it to exactly one unit of the same plane; 0 when the
// unit needs the whole text (a surrogate, or U+0130, whose lower case is two units).
inline char16_t GridLowerUnit(char16_t C)
{
    // ASCII takes the short way: "A" is 65 and becomes 97, "a". A NUL unit also gives 0 here, so
    // callers must test the input unit as well before they read 0 as a refusal.
    if (C < 0x80)
        return C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C;
    if (QChar::isSurrogate(C) || C == 0x130)
        return 0;
    return char16_t(QChar::toLower(char32_t(C)));
}

} // namespace

bool AppendGridLowerText(QString &Out, QStringView Text, bool Mask)
{
    const qsizetype start = Out.size();
    // Each unit maps to exactly one unit, so the final size is known and Out is resized once; the
    // raw pointer is taken after that and stays valid.
    Out.resize(start + Text.size());
    char16_t *out = reinterpret_cast<char16_t *>(Out.data()) + start;
    bool tags = false;
    for (const QChar ch : Text) {
        const char16_t c = ch.unicode();
        const char16_t lower = GridLowerUnit(c);
        // Cutting back to start drops the units written so far, so the caller finds Out as it was.
        if (lower == 0 && c != 0) {
            Out.truncate(start);
            return false;
        }
        tags = tags || c == u'<';
        *out++ = lower;
    }
    // Masking touches only the part just appended, so a "<" already in Out cannot pair with a ">"
    // from Text.
    if (Mask && tags) {
        char16_t *text = reinterpret_cast<char16_t *>(Out.data()) + start;
        const qsizetype size = Text.size();
        for (qsizetype open = 0; open < size; ++open) {
            if (text[open] != u'<')
                continue;
            qsizetype close = open + 1;
            while (close < size && text[close] != u'>')
                ++close;
            // With no ">" after this "<" there is none for a later "<" either, so the scan ends.
            if (close >= size)
                break;
            for (qsizetype i = open; i <= close; ++i)
                text[i] = u'^';
            open = close;
        }
    }
    return true;
}

int CompareGridLowerTexts(QStringView A, QStringView B)
{
    const qsizetype size = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t a = A[i].unicode(), b = B[i].unicode();
        // Equal units need no lower-casing; this also lets equal surrogates pass.
        if (a == b)
            continue;
        const char16_t la = GridLowerUnit(a), lb = GridLowerUnit(b);
        if ((la == 0 && a != 0) || (lb == 0 && b != 0)) {
            // The rest decides, from the start of a character split into two units.
            const qsizetype from = i > 0 && A[i - 1].isHighSurrogate() ? i - 1 : i;
            // What precedes the tails has compared equal, so the tails decide for the whole texts.
            // Looking at A alone is enough: a high surrogate gets past the loop only when B has
            // the same one there.
            return QtPrivate::compareStrings(A.mid(from).toString().toLower(), B.mid(from).toString().toLower());
        }
        if (la != lb)
            return la < lb ? -1 : 1;
    }
    // One text is the beginning of the other: the shorter comes first, "ab" before "abc".
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

QString MaskGridTags(const QString &Text)
{
    qsizetype open = Text.indexOf(u'<');
    if (open < 0)
        return Text;
    QString result = Text;
    while (open >= 0) {
        const qsizetype close = result.indexOf(u'>', open + 1);
        if (close < 0)
            break;
        // The length does not change, so positions found in the result hold for Text too: "a<b>c"
        // becomes "a^^^c".
        for (qsizetype i = open; i <= close; ++i)
            result[i] = u'^';
        open = result.indexOf(u'<', close + 1);
    }
    return result;
}

QString RemoveGridTags(const QString &Text)
{
    qsizetype open = Text.indexOf(u'<');
    if (open < 0)
        return Text;
    QString result;
    qsizetype from = 0;
    while (open >= 0) {
        const qsizetype close = Text.indexOf(u'>', open + 1);
        if (close < 0)
            break;
        // Copies what lies between the previous tag and this one. For "a<b>c" that is "a"; from
        // then moves to 4 and the last append adds "c".
        result += QStringView(Text).mid(from, open - from);
        from = close + 1;
        open = Text.indexOf(u'<', from);
    }
    // Also carries over an unclosed "<" and the text behind it.
    result += QStringView(Text).mid(from);
    return result;
}

namespace
{

// Lower-cased words of Text ended by separators; empty words are dropped. With SeparatorStartsWord a separator met
// while the current word is empty becomes the first character of the next word.
template <class Separator>
QStringList SplitWords(const QString &Text, Separator IsSeparator, bool SeparatorStartsWord = false)
{
    QStringList words;
    QString word;
    for (const QChar ch : Text) {
        // With SeparatorStartsWord and blank or "*" as separators, "a *b" gives "a" and "*b": the
        // blank ends "a" and is dropped, then "*" meets an empty word and is kept as its first
        // character.
        if (IsSeparator(ch) && !(SeparatorStartsWord && word.isEmpty())) {
            if (!word.isEmpty())
                words << word.toLower();
            word.clear();
        } else
            word.append(ch);
    }
    if (!word.isEmpty())
        words << word.toLower();
    return words;
}

} // namespace

QStringList GridQuickFilterWords(const QString &Text, bool SplitMode)
{
    const QString text = Text.trimmed();
    if (SplitMode)
        return SplitWords(text, IsGridSpecialChar);
    return SplitWords(text, [](QChar ch) { return ch == u' '; });
}

QStringList GridColumnFilterWords(const QString &Text)
{
    return SplitWords(
        Text.trimmed(), [](QChar ch) { return ch == u' ' || ch == u'*'; }, true);
}

QStringList GridSearchWords(const QString &Text)
{
    // The blank does not separate here and the text is not trimmed, so "red car,blue" gives "red
    // car" and "blue".
    return SplitWords(Text, IsGridWordSeparator);
}

bool GridTextHasAllWords(QStringView Text, const QStringList &Words)
{
    // Words may overlap in Text, and an empty list lets every text pass.
    for (const QString &word : Words)
        if (!Text.contains(word))
            return false;
    return true;
}

bool GridTextHasWordsInOrder(QStringView Text, const QStringList &Words)
{
    qsizetype from = 0;
    for (const QString &word : Words) {
        const qsizetype at = Text.indexOf(word, from);
        if (at < 0)
            return false;
        // The next search starts behind this match, so matches cannot overlap: "aba" fails for
        // "ab" and "ba", because "ba" is looked for from position 2.
        from = at + word.size();
    }
    return true;
}

bool GridTextToNumber(QStringView Text, double &Value)
{
    qsizetype begin = 0, end = Text.size();
    while (begin < end && Text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && Text[end - 1].unicode() <= 32)
        --end;
    const QStringView text = Text.mid(begin, end - begin);
    // Grouped numbers are refused rather than guessed at: "1,234.5" is no number.
    const bool comma = text.contains(u',');
    if (comma && text.contains(u'.'))
        return false;
    // std::from_chars takes neither a leading "+" nor a decimal comma, so the number is rebuilt in
    // its form: " -1,5e2 " becomes "-1.5e2" and gives -150.
    std::string ascii;
    ascii.reserve(std::size_t(text.size()));
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            ascii += '-';
        ++i;
    }
    int digits = 0, points = 0;
    // A second decimal separator ends the loop and is then caught as a leftover character, as in
    // "1.2.3".
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ascii += char(c);
            ++digits;
        } else if ((c == u',' || c == u'.') && points == 0) {
            ascii += '.';
            ++points;
        } else
            break;
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ascii += char(text[i++].unicode());
        int exponentDigits = 0;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++exponentDigits)
            ascii += char(text[i].unicode());
        // An "e" without digits behind it, as in "5e", makes the whole text no number.
        if (exponentDigits == 0)
            return false;
    }
    // Everything up to the end must have been used, so "12 kg" fails at the blank.
    if (i != text.size())
        return false;
    double value = 0;
    const auto [ptr, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // Refuses numbers beyond the range of a double, such as "1e999". Value is written only after
    // this test, so a failed call leaves it alone.
    if (error != std::errc() || ptr != ascii.data() + ascii.size() || !std::isfinite(value))
        return false;
    Value = value;
    return true;
}

bool GridNumberPasses(double Cell, double Filter, int Operator)
{
    switch (Operator) {
    case 0:
        // Compares the doubles exactly, with no tolerance.
        return Cell == Filter;
    case 1:
        return Cell != Filter;
    case 2:
        return Cell > Filter;
    case 3:
        return Cell < Filter;
    case 4:
        return Cell >= Filter;
    case 5:
        return Cell <= Filter;
    default:
        return true;
    }
}

void TGridTotal::Add(double Value, int Decimals)
{
    // One infinity or NaN would spoil the whole sum, so such a value is skipped.
    if (!std::isfinite(Value))
        return;
    // The value as its fixed-point text with Decimals places, read back: the value that the cell shows.
    char buffer[64];
    // FUnits counts ten-thousandths, so more than four places could not be kept.
    const int decimals = qBound(0, Decimals, 4);
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), Value, std::chars_format::fixed, decimals);
    double shown = 0;
    if (error != std::errc() || std::from_chars(buffer, end, shown).ec != std::errc())
        return;
    // Rounding takes off the binary error of the product: 2.348 with two places is shown as 2.35
    // and adds 23500 units.
    const double units = std::round(shown * 10000.0);
    // The limit lies below the largest qint64, about 9.22e18, so the cast stays in range.
    if (std::fabs(units) < 9e18)
        FUnits += qint64(units);
}
