// Number formats of spreadsheet cells (dates, times, zero-padded codes) and the texts of cell values.
#include "extensions/uSheetCellText.h"

#include "core/uFloatText.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cctype>
#include <cmath>

namespace
{

// Turns the raw contents of spreadsheet cells into display text. NumberFormatOf sorts a format
// identifier or code into a TNumberFormat, and SheetNumberText applies that result to a cell's
// number, so one classification can serve many cells. SheetIsoDateText and UnescapeSheetXmlText
// work on text alone and need no format. Nothing is kept between calls, and input that fits no
// rule comes back as a plain number or as the unchanged text.
constexpr qsizetype MaxPaddedDigits = 255;

const QString DateFormat = QStringLiteral("dd.MM.yyyy");
const QString TimeFormat = QStringLiteral("HH:mm:ss");
const QString DateTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

// The first section of a format code (up to a ";" outside quotes) with quoted texts, escaped and padding characters
// and bracketed colours, conditions and locales removed; elapsed-time brackets ("[h]", "[mm]") keep their letters.
QString FormatTokens(QStringView Code)
{
    // [$-419]dd\.mm\.yyyy;@ gives ddmmyyyy: the bracket holds more than h, m and s and is dropped,
    // each backslash takes its point along, and the semicolon ends the scan.
    QString Tokens;
    for (qsizetype I = 0; I < Code.size(); ++I) {
        const QChar C = Code[I];
        if (C == QLatin1Char(';'))
            break;
        // Quoted words must go, or the d of "days" would pass for a date part. An unclosed quote
        // swallows the rest of the code.
        if (C == QLatin1Char('"')) {
            while (++I < Code.size() && Code[I] != QLatin1Char('"')) {
            }
        } else if (C == QLatin1Char('\\') || C == QLatin1Char('_') || C == QLatin1Char('*')) {
            ++I;
        } else if (C == QLatin1Char('[')) {
            const qsizetype Close = Code.indexOf(QLatin1Char(']'), I);
            // A length of -1 takes the rest of the code when the bracket is not closed.
            const QStringView Inner = Code.mid(I + 1, Close < 0 ? -1 : Close - I - 1);
            bool Elapsed = !Inner.isEmpty();
            for (QChar L : Inner)
                Elapsed = Elapsed && QStringLiteral("hHmMsS").contains(L);
            if (Elapsed)
                Tokens += Inner;
            I = Close < 0 ? Code.size() : Close;
        } else {
            Tokens += C;
        }
    }
    return Tokens;
}

TNumberFormat BuiltInFormat(int FormatId)
{
    // Without a code the identifier alone decides; a number in none of these ranges stays General.
    if ((FormatId >= 14 && FormatId <= 17) || (FormatId >= 27 && FormatId <= 31) ||
        (FormatId >= 34 && FormatId <= 36) || (FormatId >= 50 && FormatId <= 58))
        return {TNumberFormat::Date};
    if ((FormatId >= 18 && FormatId <= 21) || (FormatId >= 32 && FormatId <= 33) || (FormatId >= 45 && FormatId <= 47))
        return {TNumberFormat::Time};
    if (FormatId == 22)
        return {TNumberFormat::DateTime};
    return {};
}

// Day of a date number: days since 30.12.1899 in the 1900 system, whose day 60 is the 29.02.1900 that spreadsheet
// programs count although it never was; days since 01.01.1904 in the 1904 system.
QDate SerialDate(qint64 Days, bool Date1904)
{
    if (Date1904)
        return QDate(1904, 1, 1).addDays(Days);
    // With the first base, 1 is 01.01.1900 and 59 is 28.02.1900. From 60 on the base lies one day
    // earlier, which absorbs the extra leap day and makes 61 the 01.03.1900.
    return Days < 60 ? QDate(1899, 12, 31).addDays(Days) : QDate(1899, 12, 30).addDays(Days);
}

} // namespace

TNumberFormat NumberFormatOf(int FormatId, QStringView Code)
{
    if (Code.isEmpty())
        return BuiltInFormat(FormatId);
    // A code of zeros alone asks for padding: 00000 gives width 5. A single 0 pads nothing, and
    // 0.00 keeps its point among the tokens, so both end as General.
    const QString Tokens = FormatTokens(Code);
    // Spreadsheet programs keep format codes to 255 characters; a longer run of zeros pads no cell.
    if (Tokens.size() >= 2 && Tokens.size() <= MaxPaddedDigits && Tokens.count(QLatin1Char('0')) == Tokens.size())
        return {TNumberFormat::ZeroPadded, int(Tokens.size())};
    if (Tokens.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return {};
    const QString Lower = Tokens.toLower();
    const bool HasDate = Lower.contains(QLatin1Char('d')) || Lower.contains(QLatin1Char('y'));
    // The whole "am/pm" is looked for because its m would otherwise turn a code without h or s
    // into a date.
    const bool HasTime =
        Lower.contains(QLatin1Char('h')) || Lower.contains(QLatin1Char('s')) || Lower.contains(QLatin1String("am/pm"));
    if (HasDate && HasTime)
        return {TNumberFormat::DateTime};
    if (HasTime)
        return {TNumberFormat::Time};
    // An m may mean month or minute, so it is tried last: mm:ss is already a Time through its s,
    // while mmm gets here and counts as a Date.
    if (HasDate || Lower.contains(QLatin1Char('m')))
        return {TNumberFormat::Date};
    return {};
}

QString SheetNumberText(double Value, const TNumberFormat &Format, bool Date1904)
{
    switch (Format.Kind) {
    case TNumberFormat::General:
        break;
    case TNumberFormat::ZeroPadded:
        // Negative numbers and those from 1e15 on fall through to plain text. 42 at width 5
        // becomes 00042, and a number longer than the width keeps all its digits.
        if (Value >= 0 && Value < 1e15) {
            const qint64 Whole = qint64(std::llround(Value));
            return QString::number(Whole).rightJustified(Format.Width, QLatin1Char('0'));
        }
        break;
    case TNumberFormat::Date:
    case TNumberFormat::Time:
    // The range test below is negated so that NaN, which fails every comparison, also leaves for
    // the plain number.
    case TNumberFormat::DateTime: {
        // 2958466 is 01.01.10000, the first day no calendar of a spreadsheet program shows.
        if (!(Value >= 0 && Value < 2958466))
            break;
        qint64 Days = qint64(std::floor(Value));
        // The fraction is the part of the day gone by: 45352.5 leaves 0.5, or 43200 seconds, and
        // shows as 01.03.2024 12:00:00.
        qint64 Seconds = std::llround((Value - double(Days)) * 86400.0);
        // Rounding can reach a full day: 1.999999 gives 86400 seconds. Without the carry the clock
        // would wrap to 00:00:00 while the date stayed on the day before.
        if (Seconds >= 86400) {
            ++Days;
            Seconds -= 86400;
        }
        const QDate Day = SerialDate(Days, Date1904);
        const QTime Clock = QTime(0, 0).addSecs(int(Seconds));
        // A time drops the whole days, so 1.5 shows as 12:00:00.
        if (Format.Kind == TNumberFormat::Time)
            return Clock.toString(TimeFormat);
        if (Format.Kind == TNumberFormat::Date)
            return Day.toString(DateFormat);
        return QDateTime(Day, Clock).toString(DateTimeFormat);
    }
    }
    return FloatToStrDot(Value);
}

QString SheetIsoDateText(QStringView Iso)
{
    QStringView Text = Iso.trimmed();
    if (Text.endsWith(QLatin1Char('Z')))
        Text.chop(1);
    const qsizetype Split =
        Text.indexOf(QLatin1Char('T')) >= 0 ? Text.indexOf(QLatin1Char('T')) : Text.indexOf(QLatin1Char(' '));
    // With no separator a hyphen decides: 2024-03-01 is taken as a date and 10:20:30 as a time.
    const QStringView DatePart =
        Split < 0 ? (Text.contains(QLatin1Char('-')) ? Text : QStringView()) : Text.left(Split);
    QStringView TimePart = Split < 0 ? (DatePart.isEmpty() ? Text : QStringView()) : Text.mid(Split + 1);
    // Fractions of a second are cut, not rounded: 10:20:30.999 becomes 10:20:30.
    const qsizetype Fraction = TimePart.indexOf(QLatin1Char('.'));
    if (Fraction >= 0)
        TimePart = TimePart.left(Fraction);

    const QDate Day = QDate::fromString(DatePart.toString(), Qt::ISODate);
    const QTime Clock = QTime::fromString(TimePart.toString(), Qt::ISODate);
    // A part may be absent, but one that is present must parse; otherwise the caller gets the
    // input back with its spaces and Z.
    if (!DatePart.isEmpty() && !Day.isValid())
        return Iso.toString();
    if (!TimePart.isEmpty() && !Clock.isValid())
        return Iso.toString();
    if (DatePart.isEmpty())
        return TimePart.isEmpty() ? Iso.toString() : Clock.toString(TimeFormat);
    // Midnight counts as no time: 2024-03-01T00:00:00 gives 01.03.2024.
    if (TimePart.isEmpty() || Clock == QTime(0, 0))
        return Day.toString(DateFormat);
    return QDateTime(Day, Clock).toString(DateTimeFormat);
}

QString UnescapeSheetXmlText(const QString &Text)
{
    if (!Text.contains(QLatin1String("_x")))
        return Text;
    QString Result;
    Result.reserve(Text.size());
    for (qsizetype I = 0; I < Text.size(); ++I) {
        if (Text[I] == QLatin1Char('_') && I + 6 < Text.size() && Text[I + 1] == QLatin1Char('x') &&
            Text[I + 6] == QLatin1Char('_')) {
            const QStringView Hex = QStringView(Text).mid(I + 2, 4);
            // The test for codes below 128 comes first because isxdigit is undefined for values
            // beyond an unsigned char.
            bool Ok =
                std::all_of(Hex.begin(), Hex.end(), [](QChar C) { return C.unicode() < 128 && isxdigit(C.unicode()); });
            const ushort Code = Ok ? Hex.toUShort(&Ok, 16) : 0;
            if (Ok) {
                Result += QChar(Code);
                // Six here and one from the loop pass the whole escape, so its result is not
                // scanned again: _x005F_x000D_ gives the text _x000D_, not a carriage return.
                I += 6;
                continue;
            }
        }
        Result += Text[I];
    }
    return Result;
}
