// A query's current row as a template record (see uQueryTemplateRow.h).
#include "core/uQueryTemplateRow.h"

#include "core/uNativeSQL.h"

bool TQueryTemplateRow::FindField(const QString &Name, TTemplateFieldKind &Kind) const
{
    const int Index = FQuery.FieldIndex(Name);
    if (Index < 0)
        return false;
    switch (FQuery.FieldType(Index)) {
    case NativeFieldType::Integer:
        Kind = TTemplateFieldKind::Integer;
        break;
    case NativeFieldType::Float:
        Kind = TTemplateFieldKind::Float;
        break;
    default:
        // Dates of catalog rows are texts; templates read them as they stand.
        Kind = TTemplateFieldKind::Text;
        break;
    }
    return true;
}

QVariant TQueryTemplateRow::FieldValue(const QString &Name) const
{
    const int Index = FQuery.FieldIndex(Name);
    if (Index < 0)
        return {};
    switch (FQuery.FieldType(Index)) {
    case NativeFieldType::Integer:
        return FQuery.AsInteger(Index);
    case NativeFieldType::Float:
        return FQuery.AsFloat(Index);
    default:
        return FQuery.AsString(Index);
    }
}
