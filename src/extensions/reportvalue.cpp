// Conversions of report expression values: numbers, dates, truth and printed text.
#include "extensions/reportvalue.h"

#include "core/uTemplateRow.h"
#include "core/uTextParse.h"
#include "platform/uExceptions.h"

#include <cmath>

namespace
{

// Day 0 for numbers used as dates. ReportValueToFloat and ReportValueToDateTime must count from
// the same day, or a date turned into a number and back would shift.
const QDate DelphiEpoch(1899, 12, 30);

// Does not return, so the conversions can end with it instead of a return value. A text of more
// than 60 characters is shortened to 57 plus three dots.
[[noreturn]] void NotA(const QVariant &Value, const QString &What)
{
    QString text = Value.toString();
    if (text.size() > 60)
        text = text.left(57) + QStringLiteral("...");
    throw EConvertError(QStringLiteral("Значение «%1» не является %2").arg(text, What));
}

bool ReadNumberText(const QString &Text, double &Number)
{
    const QString text = Text.trimmed();
    // Blank text counts as a successful 0, not as a failure, so empty fields can take part in
    // arithmetic.
    if (text.isEmpty()) {
        Number = 0;
        return true;
    }
    return TryTextToFloat(text, NumberSeparatorOf(text), Number);
}

} // namespace

// Bool is left out on purpose of the list: ReportValueToFloat turns it into 1 or 0 itself, while
// CompareReportValues orders it by its text.
bool IsReportNumber(const QVariant &Value)
{
    switch (Value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool IsReportInteger(const QVariant &Value)
{
    return IsReportNumber(Value) && Value.typeId() != QMetaType::Double && Value.typeId() != QMetaType::Float;
}

bool IsReportText(const QVariant &Value)
{
    return Value.typeId() == QMetaType::QString;
}

double ReportValueToFloat(const QVariant &Value)
{
    if (!Value.isValid() || Value.isNull())
        return 0;
    if (IsReportNumber(Value))
        return Value.toDouble();
    switch (Value.typeId()) {
    case QMetaType::Bool:
        return Value.toBool() ? 1 : 0;
    case QMetaType::QString: {
        double number = 0;
        // An unreadable text leaves the switch and reaches NotA below.
        if (ReadNumberText(Value.toString(), number))
            return number;
        break;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime moment = ReportValueToDateTime(Value);
        // Whole days plus the fraction of the day: 31.12.1899 12:00 gives 1 + 0.5 = 1.5. Before
        // the epoch the fraction still counts forwards, so 29.12.1899 06:00 gives -1 + 0.25 =
        // -0.75.
        return DelphiEpoch.daysTo(moment.date()) + moment.time().msecsSinceStartOfDay() / 86400000.0;
    }
    default:
        break;
    }
    NotA(Value, QStringLiteral("числом"));
}

qint64 ReportValueToInteger(const QVariant &Value)
{
    // Integers skip the detour through double, which would round values beyond 2^53.
    if (IsReportInteger(Value))
        return Value.toLongLong();
    const double number = std::trunc(ReportValueToFloat(Value));
    // Written as a negated range test so that NaN fails it too. The bounds lie just inside the
    // 64-bit range, which keeps the cast below defined.
    if (!(number > -9.2e18 && number < 9.2e18))
        NotA(Value, QStringLiteral("целым числом"));
    return static_cast<qint64>(number);
}

QDateTime ReportValueToDateTime(const QVariant &Value)
{
    switch (Value.typeId()) {
    case QMetaType::QDateTime:
        return Value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(Value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(DelphiEpoch, Value.toTime());
    case QMetaType::QString: {
        const QString text = Value.toString().trimmed();
        static const char *const formats[] = {"dd.MM.yyyy", "dd.MM.yyyy HH:mm",    "dd.MM.yyyy HH:mm:ss", "d.M.yyyy",
                                              "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss"};
        // The whole text must match one format; the first match wins. A format without a time
        // gives midnight.
        for (const char *format : formats) {
            const QDateTime moment = QDateTime::fromString(text, QString::fromLatin1(format));
            if (moment.isValid())
                return moment;
        }
        break;
    }
    default:
        if (IsReportNumber(Value)) {
            const double days = Value.toDouble();
            // Rejects NaN, infinities and day counts of about 8200 years or more, so the rounding
            // and addDays below get values they can hold.
            if (std::isfinite(days) && std::fabs(days) < 3.0e6) {
                // Floor, not truncation, matches the forward-counting fraction of
                // ReportValueToFloat: -0.75 becomes day -1 and 0.25 of a day, 06:00. A fraction
                // that rounds up to a full day is carried into the next date by addMSecs.
                const double whole = std::floor(days);
                const qint64 msecs = std::llround((days - whole) * 86400000.0);
                return QDateTime(DelphiEpoch.addDays(static_cast<qint64>(whole)), QTime(0, 0)).addMSecs(msecs);
            }
        }
        break;
    }
    NotA(Value, QStringLiteral("датой"));
}

bool ReportValueToBool(const QVariant &Value)
{
    if (!Value.isValid() || Value.isNull())
        return false;
    if (Value.typeId() == QMetaType::Bool)
        return Value.toBool();
    if (IsReportNumber(Value))
        return Value.toDouble() != 0;
    // Only emptiness counts for a text, so "0" and "False" are true.
    if (IsReportText(Value))
        return !Value.toString().isEmpty();
    return true;
}

QString ReportValueToText(const QVariant &Value)
{
    if (!Value.isValid() || Value.isNull())
        return QString();
    return TemplateValueText(Value);
}

QString LaidOutText(const QString &Text)
{
    if (Text.size() <= MaxLaidOutText)
        return Text;
    // The ellipsis is part of the limit: 4001 characters become 3999 plus "…", 4000 in all.
    return Text.left(MaxLaidOutText - 1) + QChar(0x2026);
}

QString QuotedInMessage(const QString &Text)
{
    if (Text.size() <= MaxQuotedText)
        return Text;
    return Text.left(MaxQuotedText - 1) + QChar(0x2026);
}

namespace
{

bool IsNullValue(const QVariant &Value)
{
    return !Value.isValid() || Value.isNull();
}

bool IsDateValue(const QVariant &Value)
{
    return Value.typeId() == QMetaType::QDate || Value.typeId() == QMetaType::QDateTime;
}

template <typename T> int Order(const T &A, const T &B)
{
    return A < B ? -1 : B < A ? 1 : 0;
}

} // namespace

int CompareReportValues(const QVariant &A, const QVariant &B)
{
    const bool numberA = IsReportNumber(A) || IsNullValue(A);
    const bool numberB = IsReportNumber(B) || IsNullValue(B);
    if (numberA && numberB) {
        // Two integers are compared as 64-bit values, since doubles could make large neighbours
        // look equal. A null joins in as 0.
        if ((IsReportInteger(A) || IsNullValue(A)) && (IsReportInteger(B) || IsNullValue(B)))
            return Order(ReportValueToInteger(A), ReportValueToInteger(B));
        return Order(ReportValueToFloat(A), ReportValueToFloat(B));
    }
    if (IsDateValue(A) && IsDateValue(B))
        return Order(ReportValueToDateTime(A), ReportValueToDateTime(B));
    // Mixed kinds end here as well: the number 10 beside the text "9" is compared as "10" with "9"
    // and comes first.
    return ReportValueToText(A).compare(ReportValueToText(B));
}

QString ReportValueToHtml(const QVariant &Value, bool InTag)
{
    // The cut comes before the escaping, so it cannot split a reference such as "&lt;". The
    // apostrophe is replaced last because toHtmlEscaped leaves it alone, and an earlier "&#39;"
    // would have its "&" escaped again.
    QString text = LaidOutText(ReportValueToText(Value)).toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
    // "\r\n" goes first so that the pair yields one <br>. The tags are added after the escaping,
    // which would otherwise turn them into visible text.
    if (!InTag)
        text.replace(QStringLiteral("\r\n"), QStringLiteral("<br>")).replace(u'\n', QStringLiteral("<br>"));
    return text;
}
