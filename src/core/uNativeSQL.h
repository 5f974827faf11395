// The one row-set interface of the program: SQL text with named parameters, field definitions and computed columns.
// Databases, server answers and in-memory lists all hand out their rows through TNativeQuery.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

// Field types shared by queries and grids.
namespace NativeFieldType
{
constexpr int Text = 0;
constexpr int Integer = 1;
constexpr int Float = 2;
constexpr int DateTime = 3;
} // namespace NativeFieldType

// Date kinds of a date/time field.
namespace NativeDateKind
{
constexpr int DateTime = 0;
constexpr int Date = 1;
constexpr int Time = 2;
} // namespace NativeDateKind

// One result column. A name whose upper-cased form contains "CALC" marks the field as computed; renaming never
// clears the mark.
class TNativeFieldDef
{
public:
    const QString &Name() const { return FName; }
    void SetName(const QString &Value);

    int FieldType = NativeFieldType::Text;
    bool IsCalc = false;
    quint8 DateKind = NativeDateKind::DateTime;

private:
    QString FName;
};

// The field definitions of a result; owns its items.
class TNativeFieldList
{
public:
    int Count() const { return int(FItems.size()); }
    TNativeFieldDef *Items(int Index) const { return FItems[std::size_t(Index)].get(); }
    TNativeFieldDef *Add(const QString &Name, int FieldType = NativeFieldType::Text);
    void Clear()
    {
        FItems.clear();
        ++FGeneration;
    }
    // Changes at every Clear: definitions of a new result (a new statement, or a statement opened again after Close)
    // can be told from the previous ones even when they have as many fields.
    quint64 Generation() const { return FGeneration; }

private:
    std::vector<std::unique_ptr<TNativeFieldDef>> FItems;
    quint64 FGeneration = 0;
};

class TNativeQuery;

// Row calculator: computes the values of the computed columns after each fetched row.
class TNativeQueryCalcRow
{
public:
    TNativeQueryCalcRow() = default;
    explicit TNativeQueryCalcRow(int Tag) : FTag(Tag) {}
    virtual ~TNativeQueryCalcRow() = default;
    TNativeQueryCalcRow(const TNativeQueryCalcRow &) = delete;
    TNativeQueryCalcRow &operator=(const TNativeQueryCalcRow &) = delete;

    virtual void CalcRow() {}
    virtual double GetFloat(int Index);
    virtual int GetInteger(int Index);
    virtual void GetText(int Index, QString &Text);
    virtual bool IsCalcColumn(int Index);

    TNativeQuery *Query() const { return FQuery; }
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }

private:
    friend class TNativeQuery;
    TNativeQuery *FQuery = nullptr;
    int FTag = 0;
};

// The abstract row set. Readers: SetSQL, bind, Open (or ExecSQL), then `while (!q->Eof()) { read; q->Next(); }`,
// then Close. Eof asks the descendant whether a current row exists (fetching it where the descendant fetches on
// demand), loads the field definitions once per result and runs the row calculator once per fetched row.
//
// Descendants overriding AsString(int, QString &) add `using TNativeQuery::AsString;` to keep the by-value form.
class TNativeQuery
{
public:
    TNativeQuery() = default;
    virtual ~TNativeQuery();
    TNativeQuery(const TNativeQuery &) = delete;
    TNativeQuery &operator=(const TNativeQuery &) = delete;

    // Creates a query of class T inside the module's process-wide lock and stores Tag on it.
    template <class T, class... Args> static std::unique_ptr<T> CreateWithTag(int Tag, Args &&...args)
    {
        std::lock_guard<std::mutex> lock(CreateLock());
        auto query = std::make_unique<T>(std::forward<Args>(args)...);
        query->FTag = Tag;
        return query;
    }

    // Rewrites every ":name" to "?" and lists the upper-cased names in order of appearance, once per occurrence.
    virtual void ParseSQLParams(const QString &SQL, QStringList &Names, QString &NewSQL);
    virtual bool DoEof();
    virtual bool LoadFieldDefs();
    virtual void Prepare(const QString &SQL);
    virtual int FieldCount();
    virtual QString FieldName(int Index);
    virtual int FieldType(int Index);
    virtual int FieldDateKind(int Index);
    virtual void First() {}
    virtual void Next() {}
    virtual int RecordCount();
    virtual int TotalCount() { return 0; }
    virtual void AsString(int Index, QString &Text);
    virtual int AsInteger(int Index);
    virtual double AsFloat(int Index);
    virtual void BindString(int Index, const QString &Value);
    virtual void BindInteger(int Index, int Value);
    virtual void BindFloat(int Index, double Value);
    virtual void SetParamString(const QString &Name, const QString &Value);
    virtual void SetParamInteger(const QString &Name, int Value);
    virtual void SetParamFloat(const QString &Name, double Value);
    virtual qint64 LastInsertId() { return 0; }
    virtual void Close();
    virtual void Open();
    virtual void ExecSQL();

    bool Eof();
    void SetSQL(const QString &Text) { Prepare(Text); }
    const QStringList &ParamNames();
    bool IsCalcField(int Index) const
    {
        return FCalcRow && Index >= 0 && Index < FFieldDefs.Count() && FFieldDefs.Items(Index)->IsCalc;
    }
    int FieldIndex(const QString &Name);
    QString FieldByNameAsString(const QString &Name);
    int FieldByNameAsInteger(const QString &Name);
    double FieldByNameAsFloat(const QString &Name);
    QString AsString(int Index)
    {
        QString text;
        AsString(Index, text);
        return text;
    }
    // Attaches a row calculator (the query owns it from now on); null detaches and frees the current one.
    void SetCalcRow(std::unique_ptr<TNativeQueryCalcRow> Calc);
    TNativeQueryCalcRow *CalcRow() const { return FCalcRow.get(); }

    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    // Connection parameters as "name=value" texts; descendants read their settings here ("DBName", "DBMode").
    QStringList &Params() { return FParams; }
    QString ParamValue(const QString &Name) const;
    void SetParamValue(const QString &Name, const QString &Value);
    // The SQL text after parameter parsing (named parameters replaced by "?").
    const QString &SQL() const { return FSQL; }
    TNativeFieldList &FieldDefs() { return FFieldDefs; }
    // A date field named Name (without regard to case) of every result reports DateKind (NativeDateKind) whatever
    // its definition holds: a column that stores dates without a time shows as dates.
    void SetFieldDateKind(const QString &Name, int DateKind);

protected:
    // The index of Name among the parameter names, or raises "Неизвестный параметр запроса %s".
    int ParamIndex(const QString &Name);
    [[noreturn]] static void RaiseUnknownParam(const QString &Name);
    // Called by DoEof when it answers for the row that the calculator has already seen: Eof then does not run the
    // calculator again.
    void KeepCurrentRow() { FRowKept = true; }

private:
    static std::mutex &CreateLock();

    int FTag = 0;
    bool FParamsParsed = false;
    bool FRowKept = false;
    QStringList FParams;
    QStringList FParamNames;
    QString FSQL;
    TNativeFieldList FFieldDefs;
    std::unique_ptr<TNativeQueryCalcRow> FCalcRow;
    QHash<QString, int> FDateKinds; // by lower-cased field name
};

// The remaining rows of Query as a JSON array of objects named by the field names: integer fields as numbers,
// float fields as texts with "." as decimal separator, all others as texts.
nlohmann::ordered_json QueryToJSONArray(TNativeQuery &Query);
