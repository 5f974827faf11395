// Reading typed dates strictly and leniently, the date entry masks and the display text of a date.
#include "core/uDateText.h"

#include <QLocale>
#include <algorithm>
#include <array>

namespace
{

// Both forms of each name (the one used inside dates, then the standalone one), longest first within a month so
// that "февраля" is replaced before "февр.".
QStringList Names(const QLocale &Locale, bool Months, QLocale::FormatType Type)
{
    // Each month or day fills two neighbouring places, and ReplaceNames works out the month number
    // from that position, so an empty name must keep its place in the list.
    QStringList names;
    const int count = Months ? 12 : 7;
    for (int i = 1; i <= count; ++i) {
        names << (Months ? Locale.monthName(i, Type) : Locale.dayName(i, Type));
        names << (Months ? Locale.standaloneMonthName(i, Type) : Locale.standaloneDayName(i, Type));
    }
    return names;
}

TDateFormat MakeProgramFormat()
{
    // The locale is named outright, so the program's month and day names do not depend on the
    // system's settings.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    TDateFormat format;
    format.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    format.DateSeparator = QLatin1Char('.');
    format.LongMonthNames = Names(russian, true, QLocale::LongFormat);
    format.ShortMonthNames = Names(russian, true, QLocale::ShortFormat);
    format.LongDayNames = Names(russian, false, QLocale::LongFormat);
    format.ShortDayNames = Names(russian, false, QLocale::ShortFormat);
    return format;
}

// A year of one or two digits put into the century of Today.
int CenturyYear(int Year, QDate Today)
{
    // With Today in 2024 the limit is 24 + 50 = 74: 74 becomes 2074 and 75 becomes 1975.
    const int now = Today.year();
    const int century = now - now % 100;
    return Year > now % 100 + 50 ? Year + century - 100 : Year + century;
}

// Day, month and year from three numbers in the format's order.
QDate DateFromParts(const std::array<int, 3> &Parts, const std::array<int, 3> &Digits, QChar Order, QDate Today,
                    bool CenturyForShortYears)
{
    int day = 0, month = 0, year = 0, yearDigits = 0;
    if (Order == QLatin1Char('Y')) {
        year = Parts[0], month = Parts[1], day = Parts[2], yearDigits = Digits[0];
    } else if (Order == QLatin1Char('M')) {
        month = Parts[0], day = Parts[1], year = Parts[2], yearDigits = Digits[2];
    } else {
        day = Parts[0], month = Parts[1], year = Parts[2], yearDigits = Digits[2];
    }
    // The typed length decides, not only the value: "24" is moved into a century, while "0024" has
    // four digits and stays the year 24.
    if (CenturyForShortYears && yearDigits <= 2 && year < 100)
        year = CenturyYear(year, Today);
    // Parts that form no calendar date, such as 31 February, give a null date, which callers take
    // as a failed reading.
    return QDate::isValid(year, month, day) ? QDate(year, month, day) : QDate();
}

// Up to 9 ASCII digits as a number; -1 for anything else.
int DigitsValue(QStringView Text)
{
    // Nine digits are at most 999999999, which fits an int, so the sum below cannot overflow.
    if (Text.isEmpty() || Text.size() > 9)
        return -1;
    int value = 0;
    for (const QChar ch : Text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return -1;
        value = value * 10 + (ch.unicode() - '0');
    }
    return value;
}

// The strict reading: two or three numbers between separators, in the format's order; two numbers are day and
// month (or month and day) of the current year.
QDate ReadStrict(const QString &Text, const TDateFormat &Format, QDate Today)
{
    // The format's separator is the only one accepted here; texts with others are left to
    // ReadLenient.
    const QStringList parts = Text.trimmed().split(Format.DateSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return QDate();
    std::array<int, 3> values{}, digits{};
    for (int i = 0; i < int(parts.size()); ++i) {
        values[std::size_t(i)] = DigitsValue(parts[i].trimmed());
        // Measured on the trimmed part, like the value, so that blanks do not make a short year
        // look long.
        digits[std::size_t(i)] = int(parts[i].trimmed().size());
        if (values[std::size_t(i)] < 0)
            return QDate();
    }
    const QChar order = Format.DateOrder();
    // The missing year is put where DateFromParts expects it for this order. Its digit count of 4
    // keeps it out of CenturyYear. In day order "5.3" becomes 5, 3 and the current year.
    if (parts.size() == 2) {
        if (order == QLatin1Char('Y'))
            values = {Today.year(), values[0], values[1]}, digits = {4, digits[0], digits[1]};
        else
            values[2] = Today.year(), digits[2] = 4;
    }
    return DateFromParts(values, digits, order, Today, true);
}

// Replaces (or with an empty replacement removes) every name of the list, without regard to letter case.
void ReplaceNames(QString &Text, const QStringList &Names, bool Months)
{
    // Longer names first, so that a short form never eats the start of a long one.
    std::vector<std::pair<QString, int>> sorted;
    // Two names per month stand side by side, so places 2 and 3 both give 2 / 2 + 1 = 2, February.
    // Empty names are left out because they are nothing to search for.
    for (int i = 0; i < int(Names.size()); ++i)
        if (!Names[i].isEmpty())
            sorted.emplace_back(Names[i], i / 2 + 1);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    // Only the name itself is replaced, so the separators around it must keep the numbers apart:
    // with "марта" in the list "5-марта-2024" becomes "5-3-2024", but "5марта2024" would become
    // the single run "532024".
    for (const auto &[name, number] : sorted)
        Text.replace(name, Months ? QString::number(number) : QString(), Qt::CaseInsensitive);
}

QDate ReadLenient(QString Text, const TDateFormat &Format, QDate Today)
{
    // Text is the function's own copy, so the replacements below do not reach the caller.
    if (Text.size() <= 4)
        return QDate();
    // The length of the names follows the format: "dd.MM.yyyy" holds neither "MMMM" nor "DDDD", so
    // the short lists are used for it.
    ReplaceNames(Text, Format.FormatHolds("MMMM") ? Format.LongMonthNames : Format.ShortMonthNames, true);
    ReplaceNames(Text, Format.FormatHolds("DDDD") ? Format.LongDayNames : Format.ShortDayNames, false);
    Text = Text.trimmed();
    // Anything left before the first or after the last number refuses the text; only what stands
    // between the numbers is ignored.
    if (Text.isEmpty() || !Text.front().isDigit() || !Text.back().isDigit())
        return QDate();
    std::array<int, 3> values{}, digits{};
    int count = 0;
    // The loop moves i itself, by one over a separator or to the end of a run of digits.
    for (qsizetype i = 0; i < Text.size();) {
        if (Text[i] < QLatin1Char('0') || Text[i] > QLatin1Char('9')) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < Text.size() && Text[end] >= QLatin1Char('0') && Text[end] <= QLatin1Char('9'))
            ++end;
        // A fourth run refuses the text instead of being dropped, and keeps the index within the
        // three-element arrays.
        if (count == 3)
            return QDate();
        const int value = DigitsValue(QStringView(Text).mid(i, end - i));
        if (value < 0)
            return QDate();
        values[std::size_t(count)] = value;
        digits[std::size_t(count)] = int(end - i);
        ++count;
        i = end;
    }
    if (count != 3)
        return QDate();
    return DateFromParts(values, digits, Format.DateOrder(), Today, !Format.FormatHolds("YYYY"));
}

} // namespace

const TDateFormat &TDateFormat::Program()
{
    // Built at the first call and shared from then on; callers get a reference to the same object.
    static const TDateFormat format = MakeProgramFormat();
    return format;
}

bool TDateFormat::FormatHolds(const char *Letters) const
{
    // Only the format is upper-cased, so Letters must be given in capitals.
    return ShortDateFormat.toUpper().contains(QLatin1String(Letters));
}

QChar TDateFormat::DateOrder() const
{
    for (const QChar ch : ShortDateFormat) {
        const QChar upper = ch.toUpper();
        if (upper == QLatin1Char('D') || upper == QLatin1Char('M') || upper == QLatin1Char('Y'))
            return upper;
    }
    // A format without any of the three letters counts as day first.
    return QLatin1Char('D');
}

QDate ReadDateText(const QString &Text, const TDateFormat &Format, QDate Today, QDate Fallback)
{
    // The blank is looked for in the untrimmed text, so one at either end also gives Fallback,
    // before any reading is tried.
    if (Text.trimmed().isEmpty() || Text.contains(QLatin1Char(' ')))
        return Fallback;
    // The strict reading goes first because it alone accepts a date without a year; the lenient
    // one needs three numbers.
    QDate date = ReadStrict(Text, Format, Today);
    if (!date.isValid())
        date = ReadLenient(Text, Format, Today);
    return date.isValid() ? date : Fallback;
}

QString DateEditMask(const TDateFormat &Format, int YearMode, QChar Blank)
{
    // A YearMode other than 0 or 1 gives the two-digit mask, whatever the format says.
    const bool fourDigits = YearMode == 1 || (YearMode == 0 && Format.FormatHolds("YYYY"));
    QString mask;
    // With two-digit years all three groups are equally wide, so one mask serves every order.
    if (!fourDigits)
        mask = QStringLiteral("!99/99/99;1;");
    else if (Format.DateOrder() == QLatin1Char('Y'))
        mask = QStringLiteral("!9999/99/99;1;");
    else
        mask = QStringLiteral("!99/99/9999;1;");
    return mask + Blank;
}

QString DateEditMaskToInputMask(const QString &Mask, QChar DateSeparator)
{
    // The blank character stands three places after the first ";": in "!99/99/9999;1;_" that is
    // place 11 and the "_" is at 14. A mask that ends earlier gets a space.
    const qsizetype end = Mask.indexOf(QLatin1Char(';'));
    const QChar blank = Mask.size() > end + 3 ? Mask[end + 3] : QLatin1Char(' ');
    QString out;
    for (const QChar ch : QStringView(Mask).left(end)) {
        if (ch == QLatin1Char('9'))
            out += QLatin1Char('0');
        else if (ch == QLatin1Char('/'))
            out += QLatin1Char('\\') + QString(DateSeparator);
        else if (ch != QLatin1Char('!'))
            out += ch;
    }
    return out + QLatin1Char(';') + blank;
}

QString DateToDisplayText(QDate Date)
{
    return Date.isValid() ? Date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}
