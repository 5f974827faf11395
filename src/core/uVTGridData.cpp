// Grid rows and field definitions: the name index, the id-field rule, value texts and the conversions of the
// typed setters.
#include "core/uVTGridData.h"

#include "core/uFloatText.h"
#include "core/uNativeSQL.h"
#include "core/uResourceStrings.h"
#include "core/uTextParse.h"
#include "platform/uExceptions.h"

#include <atomic>
#include <cmath>

namespace
{

// A row keeps its values in FValues and reaches the field definitions through the shared FDefs,
// which turn names into indexes. Setters for numbers and dates write in place, while a new text or
// an added value rebuilds the row. BeforeChange must run before FValues is altered, and the
// setters call Changed afterwards. Dates are held as days counted from 30 December 1899, with the
// time of day as the fraction.
const TResourceString sNotDateTime("uvtgriddata.snotdatetime", "«%1» не является датой и временем");

const QDate &BaseDate()
{
    static const QDate base(1899, 12, 30);
    return base;
}

QString FixedText(double Value, int Decimals)
{
    if (!std::isfinite(Value))
        return FloatToStrDot(Value);
    // For example, -0.004 with two decimals becomes "-0.00": three of its five characters are
    // zeros and the other two are the sign and the point, so the sign is dropped. Without decimals
    // there is no point, and "-0" is compared with one character less.
    QString text = QString::number(Value, 'f', Decimals);
    // A value that rounds to zero shows no sign.
    if (text.startsWith(u'-') && text.count(u'0') == text.size() - (Decimals > 0 ? 2 : 1))
        text.remove(0, 1);
    return text;
}

double ParseDateTime(const QString &Text)
{
    static const char *const formats[] = {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy",
                                          "d.M.yyyy H:mm:ss",    "d.M.yyyy H:mm",    "d.M.yyyy"};
    const QString text = Text.trimmed();
    // A format has to match the whole text, so the formats are alternatives, and "1.2.2024 6:00"
    // is first accepted by "d.M.yyyy H:mm".
    for (const char *format : formats) {
        const QDateTime value = QDateTime::fromString(text, QLatin1String(format));
        if (value.isValid())
            return GridDateTimeToDays(value);
    }
    for (const char *format : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
        const QTime time = QTime::fromString(text, QLatin1String(format));
        // A time without a date becomes the bare fraction of a day, so "06:00" gives 0.25.
        if (time.isValid())
            return time.msecsSinceStartOfDay() / 86400000.0;
    }
    throw EConvertError(sNotDateTime.Text().arg(Text));
}

// Numbers start at 1 because TTemplateRow reserves 0 for records without a layout. The counter is
// atomic and shared by the whole process, so two definitions built on different threads do not get
// the same number.
quint64 NewLayout()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

} // namespace

TVTGridDataDefs::TVTGridDataDefs() : FLayout(NewLayout()) {}

// The copy keeps the layout number because its fields sit at the same positions, so positions
// remembered for one serve the other. The next Add or Clear on either side gives that side a
// number of its own.
TVTGridDataDefs::TVTGridDataDefs(const TVTGridDataDefs &Other)
    : FItems(Other.FItems), FNames(Other.FNames), FLayout(Other.FLayout), FFloatFormat(Other.FFloatFormat),
      FFloatDecimals(Other.FFloatDecimals), FRowChanges(Other.FRowChanges)
{
}

const TVTGridData_FieldDef &TVTGridDataDefs::Add(const QString &Name, int DataType, quint8 DateKind, bool IsID)
{
    const int index = Count();
    FItems.push_back({Name, DataType, DateKind, IsID, index});
    // Names are stored case-folded, and IndexByName must fold the same way to find them. When a
    // name is added twice, look-ups lead to the later field.
    FNames.insert(Name.toCaseFolded(), index);
    // A changed set of fields needs a new number, or a TTemplateField would go on using a position
    // found in the old set.
    FLayout = NewLayout();
    return FItems.back();
}

void TVTGridDataDefs::Clear()
{
    FItems.clear();
    FNames.clear();
    FLayout = NewLayout();
}

int TVTGridDataDefs::IndexByName(const QString &Name) const
{
    return FNames.value(Name.toCaseFolded(), -1);
}

// Only the run of "0" and "#" right after the first point counts: "#,##0.00" gives 2, "0.0# %"
// gives 2 and "0" gives 0.
void TVTGridDataDefs::SetFloatFormat(const QString &Value)
{
    FFloatFormat = Value;
    const qsizetype point = Value.indexOf(u'.');
    int decimals = 0;
    if (point >= 0)
        for (qsizetype i = point + 1; i < Value.size() && (Value[i] == u'0' || Value[i] == u'#'); ++i)
            ++decimals;
    FFloatDecimals = decimals;
}

void AddResultFieldDef(TVTGridDataDefs &Defs, const QString &Name, int DataType, quint8 DateKind)
{
    bool hasID = false;
    for (int i = 0; i < Defs.Count() && !hasID; ++i)
        hasID = Defs.Item(i).IsID;
    // The first field called "_id" or "fid" becomes the id field and is made an integer whatever
    // DataType says. If both occur, the second is added as an ordinary field with its own type.
    if (!hasID && (Name.compare(u"_id", Qt::CaseInsensitive) == 0 || Name.compare(u"fid", Qt::CaseInsensitive) == 0))
        Defs.Add(Name, NativeFieldType::Integer, 0, true);
    else
        Defs.Add(Name, DataType, DataType == NativeFieldType::DateTime ? DateKind : 0, false);
}

QDateTime GridDaysToDateTime(double Days)
{
    // The limit of 3e6 days, about 8200 years either way, also keeps the conversion to qint64
    // below in range.
    if (!std::isfinite(Days) || std::fabs(Days) > 3e6)
        return QDateTime();
    const double day = std::trunc(Days);
    // The sign belongs to the day alone and the fraction always counts forward: -1.25 is day -1
    // plus 6 hours, 29 December 1899 06:00. Rounding to milliseconds is needed because most times
    // have no exact binary fraction, and cutting off could show the second before.
    const qint64 ms = std::llround(std::fabs(Days - day) * 86400000.0);
    return QDateTime(BaseDate().addDays(qint64(day)), QTime(0, 0)).addMSecs(ms);
}

double GridDateTimeToDays(const QDateTime &Value)
{
    const double day = double(BaseDate().daysTo(Value.date()));
    const double fraction = Value.time().msecsSinceStartOfDay() / 86400000.0;
    // This mirrors GridDaysToDateTime: before the base date the fraction is subtracted, so 29
    // December 1899 06:00 gives -1 - 0.25 = -1.25.
    return day < 0 ? day - fraction : day + fraction;
}

QString FieldValueText(const TVTGridData_Field &Value)
{
    struct TText {
        QString operator()(const TVTGridData_String &v) const { return v.Value; }
        QString operator()(const TVTGridData_Integer &v) const { return QString::number(v.Value); }
        QString operator()(const TVTGridData_Double &v) const { return FloatToStrDot(v.Value); }
        QString operator()(const TVTGridData_DateTime &v) const
        {
            // Days out of range give an invalid date here, and its text is empty in each of the
            // three forms.
            const QDateTime value = GridDaysToDateTime(v.Value);
            switch (v.Kind) {
            case NativeDateKind::DateTime:
                return value.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
            case NativeDateKind::Date:
                return value.date().toString(QStringLiteral("dd.MM.yyyy"));
            case NativeDateKind::Time:
                return value.time().toString(QStringLiteral("HH:mm:ss"));
            default:
                return QString();
            }
        }
    };
    return std::visit(TText(), Value);
}

TVTGridDataClass::TVTGridDataClass(std::shared_ptr<TVTGridDataDefs> Defs) : FDefs(std::move(Defs)) {}

void TVTGridDataClass::Restart(std::shared_ptr<TVTGridDataDefs> Defs)
{
    FDefs = std::move(Defs);
    FID = 0;
    FModified = false;
}

void TVTGridDataClass::BeforeChange() const
{
    if (FDefs)
        FDefs->BeforeRowChange();
}

// The whole row is copied into a builder, extended to hold Index if necessary, altered by Set and
// then put in place of the old values. With Index equal to ValueCount() this appends a value.
// Every call copies the row again, so adding many values one by one costs more with each.
void TVTGridDataClass::Rebuild(int Index, const std::function<void(TGridRowBuilder &, int)> &Set)
{
    BeforeChange();
    TGridRowBuilder builder;
    FValues.CopyTo(builder);
    builder.Grow(Index + 1);
    Set(builder, Index);
    FValues = builder.Finish();
}

// Like the other Add methods, this announces the change through BeforeChange but does not call
// Changed, so filling a row does not mark it as modified.
void TVTGridDataClass::AddString(const QString &Text)
{
    Rebuild(ValueCount(), [&](TGridRowBuilder &b, int i) { b.SetText(i, Text); });
}

void TVTGridDataClass::AddInteger(qint32 Value)
{
    Rebuild(ValueCount(), [&](TGridRowBuilder &b, int i) { b.SetInteger(i, Value); });
}

void TVTGridDataClass::AddDouble(double Value)
{
    Rebuild(ValueCount(), [&](TGridRowBuilder &b, int i) { b.SetFloat(i, Value); });
}

void TVTGridDataClass::AddDateTime(quint8 Kind, double Value)
{
    Rebuild(ValueCount(), [&](TGridRowBuilder &b, int i) { b.SetDateTime(i, Kind, Value); });
}

std::optional<TVTGridData_Field> TVTGridDataClass::GetField(int Index) const
{
    // Has is asked first because callers that look up by name pass -1 for an unknown one.
    if (!FValues.Has(Index))
        return std::nullopt;
    switch (FValues.Kind(Index)) {
    case TGridValueKind::Text:
        return TVTGridData_String{FValues.TextString(Index)};
    case TGridValueKind::Integer:
        return TVTGridData_Integer{FValues.Integer(Index)};
    case TGridValueKind::Float:
        return TVTGridData_Double{FValues.Number(Index)};
    case TGridValueKind::DateTime:
        return TVTGridData_DateTime{FValues.Number(Index), FValues.DateKind(Index)};
    }
    return std::nullopt;
}

void TVTGridDataClass::Changed()
{
    FModified = true;
    if (FDefs)
        FDefs->NoteRowChange();
}

QString TVTGridDataClass::AsString(int Index) const
{
    if (!FValues.Has(Index))
        return QString();
    if (FValues.Kind(Index) == TGridValueKind::Text)
        return FValues.TextString(Index);
    return FieldValueText(*GetField(Index));
}

QString TVTGridDataClass::AsDisplayText(int Index) const
{
    // Only floats differ from AsString: with two decimals 1234.5 is shown as "1234.50". A row
    // without definitions uses two decimals.
    if (FValues.Has(Index) && FValues.Kind(Index) == TGridValueKind::Float)
        return FixedText(FValues.Number(Index), FDefs ? FDefs->FloatDecimals() : 2);
    return AsString(Index);
}

qint32 TVTGridDataClass::AsInteger(int Index) const
{
    // Values of other kinds are not converted: a float field holding 5 gives 0 here.
    return FValues.Has(Index) && FValues.Kind(Index) == TGridValueKind::Integer ? FValues.Integer(Index) : 0;
}

double TVTGridDataClass::AsFloat(int Index) const
{
    return FValues.Has(Index) ? FValues.Number(Index) : 0;
}

void TVTGridDataClass::SetAsString(int Index, const QString &Text)
{
    if (!FValues.Has(Index))
        return;
    switch (FValues.Kind(Index)) {
    case TGridValueKind::Text:
        // A text goes through Rebuild, unlike the numbers below, which are overwritten where they
        // lie.
        Rebuild(Index, [&](TGridRowBuilder &b, int i) { b.SetText(i, Text); });
        break;
    case TGridValueKind::Integer: {
        bool ok = false;
        const int number = Text.trimmed().toInt(&ok);
        BeforeChange();
        // Text that is not a whole number, such as "12.5" or "12abc", stores 0, and the row still
        // counts as modified.
        FValues.SetInteger(Index, ok ? number : 0);
        break;
    }
    case TGridValueKind::Float: {
        // Either separator is accepted, so "1,5" and "1.5" both store 1.5; unreadable text stores
        // 0.
        const double number = StrToFloatAnySeparator(Text);
        BeforeChange();
        FValues.SetNumber(Index, number);
        break;
    }
    case TGridValueKind::DateTime: {
        // Parsing comes before BeforeChange because it throws on unreadable text; the row then
        // keeps its old value and no change is announced.
        const double days = ParseDateTime(Text);
        BeforeChange();
        FValues.SetNumber(Index, days);
        break;
    }
    }
    Changed();
}

void TVTGridDataClass::SetAsInteger(int Index, qint32 Value)
{
    if (!FValues.Has(Index) || FValues.Kind(Index) != TGridValueKind::Integer)
        return;
    BeforeChange();
    FValues.SetInteger(Index, Value);
    Changed();
}

void TVTGridDataClass::SetAsFloat(int Index, double Value)
{
    // Date fields are accepted as well, with Value taken as days. An integer field is left alone,
    // and the row is not marked as modified.
    if (!FValues.Has(Index) ||
        (FValues.Kind(Index) != TGridValueKind::Float && FValues.Kind(Index) != TGridValueKind::DateTime))
        return;
    BeforeChange();
    FValues.SetNumber(Index, Value);
    Changed();
}

bool TVTGridDataClass::FindField(const QString &Name, TTemplateFieldKind &Kind) const
{
    const int index = FDefs ? FDefs->IndexByName(Name) : -1;
    if (index < 0)
        return false;
    // The cast relies on DataType using the numbers of TTemplateFieldKind, from 0 for text to 3
    // for date and time.
    Kind = TTemplateFieldKind(FDefs->Item(index).DataType);
    return true;
}

QVariant TVTGridDataClass::FieldValue(const QString &Name) const
{
    const std::optional<TVTGridData_Field> value = GetField(FDefs ? FDefs->IndexByName(Name) : -1);
    if (!value)
        return QVariant();
    struct TValue {
        QVariant operator()(const TVTGridData_String &v) const { return v.Value; }
        QVariant operator()(const TVTGridData_Integer &v) const { return v.Value; }
        QVariant operator()(const TVTGridData_Double &v) const { return v.Value; }
        QVariant operator()(const TVTGridData_DateTime &v) const
        {
            const QDateTime value = GridDaysToDateTime(v.Value);
            // Returning a bare QDate or QTime lets TemplateValueText choose the form without the
            // missing half.
            if (v.Kind == NativeDateKind::Date)
                return value.date();
            if (v.Kind == NativeDateKind::Time)
                return value.time();
            return value;
        }
    };
    return std::visit(TValue(), *value);
}

void TVTGridDataClass::SetFieldText(const QString &Name, const QString &Text)
{
    SetAsString(FDefs ? FDefs->IndexByName(Name) : -1, Text);
}

QString TVTGridDataClass::FieldText(const QString &Name) const
{
    // This goes straight to the stored value instead of through a QVariant as the base version
    // does.
    return AsString(FDefs ? FDefs->IndexByName(Name) : -1);
}
