// The record interface of product text templates: field presence, the default text form of a field's value and
// fields read by their position in a record layout.
#include "core/uTemplateRow.h"

#include "core/uFloatText.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

// A field's presence and text are derived here from the virtual FindField and FieldValue, so a
// record only has to supply those two. TTemplateField puts a remembered position on top: In, Text
// and SetText first ask Position, then go by name, by position, or do nothing when the field is
// absent. The remembered pair FLayout and FPosition is mutable, so even these const calls write to
// it.
bool TTemplateRow::HasField(const QString &Name) const
{
    TTemplateFieldKind kind;
    return FindField(Name, kind);
}

QString TTemplateRow::FieldText(const QString &Name) const
{
    return HasField(Name) ? TemplateValueText(FieldValue(Name)) : QString();
}

int TTemplateField::Position(const TTemplateRow &Row) const
{
    const quint64 layout = Row.FieldLayout();
    if (layout == 0)
        return ByName;
    // A miss is remembered too: FPosition stays -1 for the whole layout and the name is not
    // searched again. FLayout starts at 0, which no record with a layout returns, so the first
    // such record always causes a look-up.
    if (layout != FLayout) {
        FPosition = Row.FieldPosition(FName);
        FLayout = layout;
    }
    return FPosition;
}

bool TTemplateField::In(const TTemplateRow &Row) const
{
    const int position = Position(Row);
    return position == ByName ? Row.HasField(FName) : position >= 0;
}

QString TTemplateField::Text(const TTemplateRow &Row) const
{
    const int position = Position(Row);
    if (position == ByName)
        return Row.HasField(FName) ? Row.FieldText(FName) : QString();
    return position >= 0 ? Row.FieldTextAt(position) : QString();
}

void TTemplateField::SetText(TTemplateRow &Row, const QString &Text) const
{
    const int position = Position(Row);
    if (position == ByName) {
        if (Row.HasField(FName))
            Row.SetFieldText(FName, Text);
    } else if (position >= 0) {
        Row.SetFieldTextAt(position, Text);
    }
}

QString TemplateValueText(const QVariant &Value)
{
    switch (Value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStrDot(Value.toDouble());
    case QMetaType::Bool:
        return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime:
        return Value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case QMetaType::QDate:
        return Value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return Value.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        // An invalid QVariant, which stands for a null value, ends up here and gives an empty
        // text.
        return Value.toString();
    }
}
