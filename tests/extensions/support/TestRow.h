// A template row held in memory for tests: named, typed fields with case-insensitive names.
#pragma once

#include "extensions/uIFF.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <map>
#include <utility>

// Names are upper-cased on the way in and on lookup, so "fprice" and "FPRICE" reach one entry. A
// field's kind is settled by Set alone; SetFieldText changes the value and leaves the kind as it
// was.
class TTestRow : public TTemplateRow
{
public:
    struct TField {
        TTemplateFieldKind Kind = TTemplateFieldKind::Text;
        QVariant Value;
    };

    TTestRow() = default;
    TTestRow(std::initializer_list<std::pair<QString, QVariant>> fields)
    {
        // A name given twice, even in another case, keeps the later value, since Set replaces the
        // whole entry.
        for (const auto &[name, value] : fields)
            Set(name, value);
    }

    // Adds or replaces a field; the kind follows the value's type.
    void Set(const QString &name, const QVariant &value)
    {
        TTemplateFieldKind kind = TTemplateFieldKind::Text;
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            kind = TTemplateFieldKind::Integer;
            break;
        case QMetaType::Double:
            kind = TTemplateFieldKind::Float;
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            kind = TTemplateFieldKind::DateTime;
            break;
        default:
            break;
        }
        FFields[name.toUpper()] = {kind, value};
    }

    bool FindField(const QString &Name, TTemplateFieldKind &Kind) const override
    {
        const auto it = FFields.find(Name.toUpper());
        if (it == FFields.end())
            return false;
        Kind = it->second.Kind;
        return true;
    }
    // A missing field gives an invalid QVariant, while FindField tells a missing field from an
    // empty one.
    QVariant FieldValue(const QString &Name) const override
    {
        const auto it = FFields.find(Name.toUpper());
        return it == FFields.end() ? QVariant() : it->second.Value;
    }
    // An Integer field written here then holds a string under the kind Integer, and a missing name
    // is created as a Text field.
    void SetFieldText(const QString &Name, const QString &Text) override { FFields[Name.toUpper()].Value = Text; }

private:
    std::map<QString, TField> FFields;
};
