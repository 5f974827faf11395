// The record interface that product text templates and the calculation language read: a grid row with its field
// definitions, or a query on its current row; and the grid and column a cell template is produced for.
#pragma once

#include <QString>
#include <QVariant>

// Field kinds that grids and queries share.
enum class TTemplateFieldKind { Text = 0, Integer = 1, Float = 2, DateTime = 3 };

// One record with named, typed fields: a grid row together with the grid's field definitions, or a query positioned
// on its current row. Field names are compared without regard to letter case.
class TTemplateRow
{
public:
    virtual ~TTemplateRow() = default;

    // The kind of the named field; false when the record has no such field.
    virtual bool FindField(const QString &Name, TTemplateFieldKind &Kind) const = 0;
    // The field's value (an invalid QVariant for a null value).
    virtual QVariant FieldValue(const QString &Name) const = 0;
    // Stores a calculation's result text into the field; a record that cannot change ignores it.
    virtual void SetFieldText(const QString &Name, const QString &Text) = 0;

    bool HasField(const QString &Name) const;
    // The field's value as text; by default numbers with "." as decimal separator, dates as "dd.MM.yyyy", date and
    // time as "dd.MM.yyyy HH:mm:ss", empty for a null value or an unknown field.
    virtual QString FieldText(const QString &Name) const;

    // Records that give the same layout (not 0) hold their fields at the same positions, so that a field found by
    // name once is read from the others by its position. 0: the record is read by names only.
    virtual quint64 FieldLayout() const { return 0; }
    // Position of the named field in the layout; -1 when the record has no such field.
    virtual int FieldPosition(const QString &) const { return -1; }
    // FieldText and SetFieldText of the field at a position of the layout.
    virtual QString FieldTextAt(int) const { return QString(); }
    virtual void SetFieldTextAt(int, const QString &) {}
};

// A field name that keeps the position it was found at in the last layout, so that the records of one layout (the
// rows of a grid) are read without a look-up by name. Used by one thread at a time.
class TTemplateField
{
public:
    TTemplateField() = default;
    explicit TTemplateField(const QString &Name) : FName(Name) {}

    const QString &Name() const { return FName; }
    // As Row.HasField(Name()).
    bool In(const TTemplateRow &Row) const;
    // As Row.FieldText(Name()) for a field the record has; empty when it has none.
    QString Text(const TTemplateRow &Row) const;
    // As Row.SetFieldText(Name(), Text) when the record has the field; nothing otherwise.
    void SetText(TTemplateRow &Row, const QString &Text) const;

private:
    static constexpr int ByName = -2;
    // The field's position in Row's layout, -1 when Row lacks it, ByName for a record without a layout.
    int Position(const TTemplateRow &Row) const;

    QString FName;
    mutable quint64 FLayout = 0;
    mutable int FPosition = -1;
};

// The grid that shows the row (for "CELLHEIGHT").
class TTemplateGrid
{
public:
    virtual ~TTemplateGrid() = default;
    virtual int DefaultRowHeight() const = 0;
};

// The grid column whose cell is being produced (for "CELLWIDTH").
class TTemplateColumn
{
public:
    virtual ~TTemplateColumn() = default;
    virtual int Width() const = 0;
};

// A value as templates write it: numbers with "." as decimal separator, booleans "True"/"False", dates as
// "dd.MM.yyyy", times as "HH:mm:ss", date and time as "dd.MM.yyyy HH:mm:ss", anything else as its text.
QString TemplateValueText(const QVariant &Value);
