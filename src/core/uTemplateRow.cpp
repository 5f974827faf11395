// The record interface of product text templates: field presence and the default text form of a field's value.
#include "core/uTemplateRow.h"

#include "core/uFloatText.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

bool TTemplateRow::HasField(const QString &Name) const
{
    TTemplateFieldKind kind;
    return FindField(Name, kind);
}

QString TTemplateRow::FieldText(const QString &Name) const
{
    return HasField(Name) ? TemplateValueText(FieldValue(Name)) : QString();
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
        return Value.toString();
    }
}
