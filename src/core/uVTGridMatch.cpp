// The grid's filter, search and total text rules.
#include "core/uVTGridMatch.h"

#include <charconv>
#include <cmath>
#include <string>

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
        result += QStringView(Text).mid(from, open - from);
        from = close + 1;
        open = Text.indexOf(u'<', from);
    }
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
    return SplitWords(Text, IsGridWordSeparator);
}

bool GridTextHasAllWords(QStringView Text, const QStringList &Words)
{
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
    const bool comma = text.contains(u',');
    if (comma && text.contains(u'.'))
        return false;
    std::string ascii;
    ascii.reserve(std::size_t(text.size()));
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            ascii += '-';
        ++i;
    }
    int digits = 0, points = 0;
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
        if (exponentDigits == 0)
            return false;
    }
    if (i != text.size())
        return false;
    double value = 0;
    const auto [ptr, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error != std::errc() || ptr != ascii.data() + ascii.size() || !std::isfinite(value))
        return false;
    Value = value;
    return true;
}

bool GridNumberPasses(double Cell, double Filter, int Operator)
{
    switch (Operator) {
    case 0:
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
    if (!std::isfinite(Value))
        return;
    // The value as its fixed-point text with Decimals places, read back: the value that the cell shows.
    char buffer[64];
    const int decimals = qBound(0, Decimals, 4);
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), Value, std::chars_format::fixed, decimals);
    double shown = 0;
    if (error != std::errc() || std::from_chars(buffer, end, shown).ec != std::errc())
        return;
    const double units = std::round(shown * 10000.0);
    if (std::fabs(units) < 9e18)
        FUnits += qint64(units);
}
