// Attribute definitions of the catalog ("attrsetup") held once per process, the names of their values
// ("attrvalue"), and the attribute list text «id~tvalue~nid~tvalue» in which a product's chosen attribute values
// travel between the product list, the cart, the price calculator and the attributes frame.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class TNativeQuery;

// One attribute definition (a row of "attrsetup").
class TAttrSetupItem
{
public:
    int Id = 0;
    QString Name;
    QString FieldName; // the column of the product rows that holds the attribute
    int DataType = 0;
    int FieldType = 0;
    int ImageIndex = -1;
    int ValuesType = 0; // 2 plain list of values, 3 numbered values
    QString Suffix;
    QString Descr;

    // Loads the value names once: type 2 as lines, type 3 as "number=value" lines. True when they are loaded (also
    // an empty set once loaded) or when the load found a line. Safe on any thread.
    bool LoadValues();
    // The value names, loaded at the first call.
    QStringList Values();
    // The names of the ";"-separated value numbers, joined by "; " (a number without a name gives an empty text).
    QString ValuesText(const QString &Numbers);

private:
    std::mutex FValuesLock;
    std::optional<QStringList> FValues;
};

// The attribute definitions in the order of their ids; owns its items.
class TAttrSetupList
{
public:
    int Count() const { return int(FItems.size()); }
    TAttrSetupItem *GetItem(int Index) const { return FItems[std::size_t(Index)].get(); }
    void Add(std::unique_ptr<TAttrSetupItem> Item) { FItems.push_back(std::move(Item)); }
    TAttrSetupItem *FindById(int Id) const;
    // The definition of a column (ASCII letter case ignored); null when none.
    TAttrSetupItem *FindByFieldName(const QString &Name) const;

private:
    std::vector<std::unique_ptr<TAttrSetupItem>> FItems;
};

// The process-wide definitions, loaded from the catalog at the first call. The list never changes once loaded:
// FreeAttrSetupList only lets go of it, so a holder (a loading thread) keeps a valid list. Safe on any thread.
std::shared_ptr<TAttrSetupList> AttrSetupList();
// Drops the process-wide list (before a catalog is installed); the next AttrSetupList loads it again.
void FreeAttrSetupList();

// The 1-based character position of the first Marker in Text; 0 when absent.
int AttrMarkerPos(const QString &Marker, const QString &Text);
// Splits an entry at its first "~t" into the id text and the value text; false (both empty) without "~t".
bool SplitAttrPair(const QString &Entry, QString &IdText, QString &ValueText);

// A product row that an attribute list text is completed from: a grid's current row or a query's current row.
class TAttrRow
{
public:
    virtual ~TAttrRow() = default;
    // The text of the row's column Name; false when the row has no such column.
    virtual bool FieldText(const QString &Name, QString &Text) const = 0;
};

// The current row of a query.
class TQueryAttrRow : public TAttrRow
{
public:
    explicit TQueryAttrRow(TNativeQuery &Query) : FQuery(Query) {}
    bool FieldText(const QString &Name, QString &Text) const override;

private:
    TNativeQuery &FQuery;
};

// The attribute list text of a product: the entries of Text in order (an empty value is read from the row, and an
// entry whose value stays empty, or that has no "~t", is dropped), then every other attribute whose column the row
// has and fills. Row may be null.
QString BuildAttrListText(const QString &Text, const TAttrRow *Row);
QString BuildAttrListText(const QString &Text, TNativeQuery *Query);

// The attribute list texts of the rows of one query, built from the products' own columns (what BuildAttrListText
// gives for an empty text), the columns looked up once for all rows.
class TAttrListColumns
{
public:
    TAttrListColumns(const TAttrSetupList &Attributes, TNativeQuery &Query);
    // The text of the query's current row into Text, reusing its memory.
    void Text(QString &Text) const;

private:
    struct TEntry {
        QString Head; // "~n", the id and "~t"
        int Column;
        QString Value; // the current row's value, kept to reuse its memory
    };
    TNativeQuery &FQuery;
    mutable std::vector<TEntry> FEntries;
};
