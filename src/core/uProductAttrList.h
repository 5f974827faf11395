// The attributes of one product as rows (attribute id, name, value, picture) for the attributes frame: read from the
// product's attribute list text in the catalog, completed from the row of the grid the product was chosen in, price
// attributes with the currency, numbered values by their names, suffixes appended.
#pragma once

#include "core/uNativeSQL.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

class TAttrSetupItem;
class TAttrSetupList;

// The grid row a product was chosen in, as the main thread saw it: whether it is a cart line and, when the grid had
// data and a focused row, the texts of that row's fields.
struct TProductAttrOwner {
    bool IsCart = false;
    bool HasRow = false;
    QHash<QString, QString> Fields; // by upper-cased field name
    // The customer's price and stock columns the row's price ("FPRICECALC", a cart line's "FPRICE") and stock
    // ("FSTATE") were read from; empty when unknown.
    QString PriceColumn;
    QString StockColumn;
    // The text of a field of the row; false without a row or without that field.
    bool FieldText(const QString &Name, QString &Text) const;
};

// Rows of the attributes: fields "_id" (integer), "title", "value" (texts) and "imageindex" (integer), one row per
// attribute id in the order of its first entry (a later entry with the same id gives the value). A price or stock
// completed from the owner's row shows under the attribute of the customer's own price or stock column. Parameter 0
// is the product id.
class TNativeQueryProductAttrlist : public TNativeQuery
{
public:
    TNativeQueryProductAttrlist(TProductAttrOwner Owner, int ProductId);

    using TNativeQuery::AsString;

    // Reads the product's attribute list text (and, for a cart line, the product row) and builds the rows.
    void Open() override;
    bool DoEof() override { return FRow >= int(FRows.size()); }
    bool LoadFieldDefs() override;
    void First() override { FRow = 0; }
    void Next() override { ++FRow; }
    int RecordCount() override { return int(FRows.size()); }
    void AsString(int Index, QString &Text) override;
    int AsInteger(int Index) override;
    double AsFloat(int Index) override;
    void BindInteger(int Index, int Value) override;
    void Close() override;

    int ProductId() const { return FProductId; }

private:
    struct TRow {
        int Id = 0;
        QString IdText;
        QString Value;
        TAttrSetupItem *Definition = nullptr;
    };
    // The value an entry shows; a price or stock taken from the owner's row is the customer's, so Definition then
    // becomes the attribute of the customer's own column (when one describes it).
    QString ShownValue(TAttrSetupItem *&Definition, QString Value, const QHash<QString, QString> &Product) const;
    // The attribute of the customer's column that a price or stock value taken from the owner's row comes from.
    TAttrSetupItem *CustomerColumnDefinition(TAttrSetupItem *Definition) const;

    TProductAttrOwner FOwner;
    int FProductId;
    std::shared_ptr<TAttrSetupList> FAttributes;
    std::vector<TRow> FRows;
    int FRow = 0;
};

// The value of attribute Id in an attribute list text «id~tvalue~nid~tvalue» (the last entry of that id); empty
// when there is none.
QString AttrListValue(const QString &Text, int Id);
// An attribute of price data (type 2) whose column is a price column.
bool IsPriceAttribute(const TAttrSetupItem &Definition);
