// Data of the program's grid: field definitions with a name index, the typed values of one row and the row object,
// which also serves product text templates as a record.
#pragma once

#include "core/uTemplateRow.h"
#include "core/uVTGridValues.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// One field of a grid's rows. DataType is a NativeFieldType (0 text, 1 integer, 2 float, 3 date/time), DateKind a
// NativeDateKind for date/time fields; IsID marks the field that supplies the row id; Index is the entry's position.
struct TVTGridData_FieldDef {
    QString Name;
    int DataType = 0;
    quint8 DateKind = 0;
    bool IsID = false;
    int Index = -1;
};

// The field definitions of a grid's rows, with a case-insensitive name index, and the float format of the displayed
// texts. Rows share their grid's definitions; a grid that starts a new result makes a new object, so rows kept
// elsewhere keep the definitions they were read with.
class TVTGridDataDefs
{
public:
    TVTGridDataDefs();
    // A copy keeps the layout (below); there is no move, which would leave two objects of one layout with different
    // definitions.
    TVTGridDataDefs(const TVTGridDataDefs &Other);
    TVTGridDataDefs &operator=(const TVTGridDataDefs &) = delete;

    int Count() const { return int(FItems.size()); }
    // The definition at Index; Index must lie inside 0..Count-1.
    const TVTGridData_FieldDef &Item(int Index) const { return FItems[std::size_t(Index)]; }
    // Appends a definition; its Index is its position. Of two definitions with one name the later is found by name.
    const TVTGridData_FieldDef &Add(const QString &Name, int DataType, quint8 DateKind, bool IsID);
    void Clear();
    // Position of the definition with that name (any letter case); -1 when there is none.
    int IndexByName(const QString &Name) const;
    // Names the definitions: it changes with every Add and Clear, and a copy keeps it while it has the same
    // definitions, so two objects with one layout find each name at one position. Never 0.
    quint64 Layout() const { return FLayout; }

    // Pattern of the displayed float texts: "0" and as many "0" after "." as decimals are shown (default "0.00").
    const QString &FloatFormat() const { return FFloatFormat; }
    void SetFloatFormat(const QString &Value);
    int FloatDecimals() const { return FFloatDecimals; }

    // Grows whenever a value of a row using these definitions changes, so texts computed from the rows (filter
    // texts, sort keys) can tell they are stale.
    quint32 RowChanges() const { return FRowChanges; }
    void NoteRowChange() { ++FRowChanges; }
    // Called before a row using these definitions changes a value (on the thread that owns the rows): the grid
    // showing the rows lets a worker reading them stop first. Not copied with the definitions.
    void SetBeforeRowChange(std::function<void()> Hook) { FBeforeRowChange = std::move(Hook); }
    void BeforeRowChange() const
    {
        if (FBeforeRowChange)
            FBeforeRowChange();
    }

private:
    std::vector<TVTGridData_FieldDef> FItems;
    QHash<QString, int> FNames;
    quint64 FLayout = 0;
    QString FFloatFormat = QStringLiteral("0.00");
    int FFloatDecimals = 2;
    quint32 FRowChanges = 0;
    std::function<void()> FBeforeRowChange;
};

// Builds a field's definitions from a result column: the first column named "_id" or "fid" (any letter case) becomes
// the id field of type integer, every other one keeps its type and, for date/time, its date kind.
void AddResultFieldDef(TVTGridDataDefs &Defs, const QString &Name, int DataType, quint8 DateKind);

// The stored value kinds of a row.
struct TVTGridData_String {
    QString Value;
};
struct TVTGridData_Integer {
    qint32 Value = 0;
};
struct TVTGridData_Double {
    double Value = 0;
};
// A date/time as days since 30.12.1899 (the fraction is the time of day) and its NativeDateKind.
struct TVTGridData_DateTime {
    double Value = 0;
    quint8 Kind = 0;
};
using TVTGridData_Field =
    std::variant<TVTGridData_String, TVTGridData_Integer, TVTGridData_Double, TVTGridData_DateTime>;

// The text of a stored value: the text; decimal digits; the shortest float text with "." as decimal separator; a
// date/time by its kind as "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy" or "HH:mm:ss" (empty for any other kind).
QString FieldValueText(const TVTGridData_Field &Value);
// Days since 30.12.1899 as a date and time, and back.
QDateTime GridDaysToDateTime(double Days);
double GridDateTimeToDays(const QDateTime &Value);

// One row of a grid: a row id, a modified flag and one typed value per field definition, held in one compact block
// (texts that many rows repeat are shared). Rows are filled on a grid's loading thread and used on the main thread
// once the grid has taken them; a worker of the grid may read them meanwhile, but only the thread that owns them
// changes them. Descendants (the category rows) add fields of their own.
class TVTGridDataClass : public TTemplateRow
{
public:
    explicit TVTGridDataClass(std::shared_ptr<TVTGridDataDefs> Defs = {});
    ~TVTGridDataClass() override = default;
    TVTGridDataClass(const TVTGridDataClass &) = delete;
    TVTGridDataClass &operator=(const TVTGridDataClass &) = delete;

    // Appends one value (each one makes the block anew: for rows built value by value, not for loads).
    void AddString(const QString &Text);
    void AddInteger(qint32 Value);
    void AddDouble(double Value);
    void AddDateTime(quint8 Kind, double Value);
    // For a loader: Restart gives the row Defs, id 0 and no modified flag, and SetValues its whole block of values.
    void Restart(std::shared_ptr<TVTGridDataDefs> Defs);
    void SetValues(TGridRowValues Values) { FValues = std::move(Values); }
    const TGridRowValues &Values() const { return FValues; }

    int ValueCount() const { return FValues.Count(); }
    // A copy of the value at Index; none when Index lies outside the values.
    std::optional<TVTGridData_Field> GetField(int Index) const;
    // The kind of the value at Index; -1 when there is none.
    int ValueKind(int Index) const { return FValues.Has(Index) ? int(FValues.Kind(Index)) : -1; }
    // A text value without a copy (empty for other kinds or when absent); valid until the row changes.
    QStringView TextView(int Index) const { return FValues.Has(Index) ? FValues.Text(Index) : QStringView(); }
    // The value's text; empty when there is no value at Index.
    QString AsString(int Index) const;
    // As AsString, but a float value in the float format of the definitions: the text that cells show and that the
    // grid searches, filters, sorts and exports.
    QString AsDisplayText(int Index) const;
    // An integer value; 0 for any other kind or when absent.
    qint32 AsInteger(int Index) const;
    // An integer, float or date/time value as a float; 0 for a text value or when absent.
    double AsFloat(int Index) const;

    // Store by the kind of the stored value and set the modified flag; Index -1 or an index without a value changes
    // nothing. SetAsString converts: integer by decimal conversion (0 on failure), float with "," or "." as decimal
    // separator (0 on failure), date/time from "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy", "HH:mm:ss" or
    // "HH:mm" (any other text raises EConvertError and changes nothing).
    void SetAsString(int Index, const QString &Text);
    // Changes only an integer value.
    void SetAsInteger(int Index, qint32 Value);
    // Changes only a float or date/time value.
    void SetAsFloat(int Index, double Value);

    bool Modified() const { return FModified; }
    void SetModified(bool Flag) { FModified = Flag; }
    qint32 ID() const { return FID; }
    void SetID(qint32 Value) { FID = Value; }

    const std::shared_ptr<TVTGridDataDefs> &Defs() const { return FDefs; }
    void SetDefs(std::shared_ptr<TVTGridDataDefs> Defs) { FDefs = std::move(Defs); }

    // The row as a template record: fields by the names of its definitions.
    bool FindField(const QString &Name, TTemplateFieldKind &Kind) const override;
    QVariant FieldValue(const QString &Name) const override;
    void SetFieldText(const QString &Name, const QString &Text) override;
    QString FieldText(const QString &Name) const override;
    // The layout is that of the definitions; positions are those of the values.
    quint64 FieldLayout() const override { return FDefs ? FDefs->Layout() : 0; }
    int FieldPosition(const QString &Name) const override { return FDefs ? FDefs->IndexByName(Name) : -1; }
    QString FieldTextAt(int Position) const override { return AsString(Position); }
    void SetFieldTextAt(int Position, const QString &Text) override { SetAsString(Position, Text); }

private:
    // Replaces the value at Index (or appends one for Index = ValueCount()) through Set, which fills a builder.
    void Rebuild(int Index, const std::function<void(TGridRowBuilder &, int)> &Set);
    void BeforeChange() const;
    void Changed();

    std::shared_ptr<TVTGridDataDefs> FDefs;
    TGridRowValues FValues;
    qint32 FID = 0;
    bool FModified = false;
};
