// The attribute rows of one product (see uProductAttrList.h).
#include "core/uProductAttrList.h"

#include "core/uAppEnv.h"
#include "core/uAttrSetup.h"
#include "core/uConst.h"
#include "core/uNativeSQLLite3.h"

#include <algorithm>

namespace
{

// Two plain characters, a tilde and the letter n, not a line break.
const QString EntrySeparator = QStringLiteral("~n");

// These are column indexes and must keep the order in which LoadFieldDefs adds the columns.
enum TField { fId, fTitle, fValue, fImageIndex };

} // namespace

bool TProductAttrOwner::FieldText(const QString &Name, QString &Text) const
{
    // On failure Text is left untouched; ShownValue relies on this to keep the value it already
    // has.
    if (!HasRow)
        return false;
    // The keys of Fields must be upper case for the lookup to ignore letter case.
    const auto it = Fields.constFind(Name.toUpper());
    if (it == Fields.constEnd())
        return false;
    Text = *it;
    return true;
}

bool IsPriceAttribute(const TAttrSetupItem &Definition)
{
    return Definition.DataType == 2 && Definition.FieldName.contains(QLatin1String("fprice"), Qt::CaseInsensitive);
}

QString AttrListValue(const QString &Text, int Id)
{
    QString result;
    QString idText, value;
    // When an id occurs more than once, the last entry wins. An empty id is skipped because
    // toInt() would turn it into 0 and match Id 0.
    for (const QString &entry : Text.split(EntrySeparator))
        if (SplitAttrPair(entry, idText, value) && !idText.isEmpty() && idText.toInt() == Id)
            result = value;
    return result;
}

TNativeQueryProductAttrlist::TNativeQueryProductAttrlist(TProductAttrOwner Owner, int ProductId)
    : FOwner(std::move(Owner)), FProductId(ProductId)
{
}

bool TNativeQueryProductAttrlist::LoadFieldDefs()
{
    // Clearing first keeps a repeated Open from adding the columns twice.
    FieldDefs().Clear();
    FieldDefs().Add(QStringLiteral("_id"), NativeFieldType::Integer);
    FieldDefs().Add(QStringLiteral("title"));
    FieldDefs().Add(QStringLiteral("value"));
    FieldDefs().Add(QStringLiteral("imageindex"), NativeFieldType::Integer);
    return true;
}

void TNativeQueryProductAttrlist::BindInteger(int Index, int Value)
{
    // The new product takes effect at the next Open; rows already loaded stay as they are.
    if (Index == 0)
        FProductId = Value;
}

void TNativeQueryProductAttrlist::Close()
{
    FRow = 0;
    FRows.clear();
}

TAttrSetupItem *TNativeQueryProductAttrlist::CustomerColumnDefinition(TAttrSetupItem *Definition) const
{
    // Rows carry the customer's price and stock under fixed names: the attribute of a price column or of "fstate"
    // would name the value after a column it was not read from.
    QString column;
    if (IsPriceAttribute(*Definition))
        column = FOwner.PriceColumn;
    else if (Definition->FieldName.compare(QLatin1String("fstate"), Qt::CaseInsensitive) == 0)
        column = FOwner.StockColumn;
    TAttrSetupItem *own = column.isEmpty() ? nullptr : FAttributes->FindByFieldName(column);
    // Without a column name, or without an attribute for that column, the row keeps its original
    // attribute.
    return own ? own : Definition;
}

QString TNativeQueryProductAttrlist::ShownValue(TAttrSetupItem *&Definition, QString Value,
                                                const QHash<QString, QString> &Product) const
{
    if (!Definition)
        return Value;
    const bool price = IsPriceAttribute(*Definition);
    bool fromRow = false;
    // A price from the row replaces even a filled list value; a cart falls back to FPRICECALC when
    // it has no FPRICE. Other attributes ask the row only when the list value is empty.
    if (price) // the customer's price: a cart line holds it, the product list computes it
        fromRow = (FOwner.IsCart && FOwner.FieldText(QStringLiteral("FPRICE"), Value)) ||
                  FOwner.FieldText(QStringLiteral("FPRICECALC"), Value);
    else if (Value.isEmpty())
        fromRow = FOwner.FieldText(Definition->FieldName, Value);
    // Definition is the caller's pointer, so Open sees the swap. It comes before the formatting
    // below, which then uses the values and suffix of the customer's column.
    if (fromRow)
        Definition = CustomerColumnDefinition(Definition);
    // A price ends here, without values text or suffix; an empty one is shown as "0" and the
    // currency symbol.
    if (price)
        return (Value.isEmpty() ? QStringLiteral("0") : Value) + QLatin1Char(' ') +
               AppConst->CurrencySymbol().trimmed();
    // Product is filled for carts only, with upper-case keys; this is the last source for a value
    // that is still empty.
    if (Value.isEmpty() && FOwner.IsCart)
        Value = Product.value(Definition->FieldName.toUpper());
    if (Value.isEmpty())
        return Value;
    // The values text is looked up with the bare value, so the suffix must be added afterwards.
    if (Definition->ValuesType == 3)
        Value = Definition->ValuesText(Value);
    if (!Definition->Suffix.isEmpty())
        Value += QLatin1Char(' ') + Definition->Suffix;
    return Value;
}

void TNativeQueryProductAttrlist::Open()
{
    Close();
    LoadFieldDefs();
    // The list must be set before the loop, because CustomerColumnDefinition searches it.
    FAttributes = AttrSetupList();
    std::unique_ptr<TNativeQuerySqlite3> query = NewCatalogQuery();
    query->SetSQL(FOwner.IsCart
                      ? QStringLiteral("select pd.fattrlist, p.* from products p inner join products_descr pd "
                                       "on  (pd.product_id=p._id) where p._id=? and pd.language_id=0 limit 1")
                      : QStringLiteral("select pd.fattrlist from products_descr pd  where pd.product_id=? "
                                       "and pd.language_id=0 limit 1"));
    query->BindInteger(0, FProductId);
    query->Open();
    QString text;
    QHash<QString, QString> product;
    if (!query->Eof()) {
        text = query->AsString(0);
        // Column 0 is the attribute text in both queries, so the product's own columns start at 1.
        for (int i = 1; FOwner.IsCart && i < query->FieldCount(); ++i)
            product.insert(query->FieldName(i).toUpper(), query->AsString(i));
    }
    query.reset();

    QString idText, value;
    for (const QString &entry : text.split(EntrySeparator, Qt::SkipEmptyParts)) {
        if (!SplitAttrPair(entry, idText, value) || idText.trimmed().isEmpty())
            continue;
        const int id = idText.trimmed().toInt();
        TAttrSetupItem *definition = FAttributes->FindById(id);
        const QString shown = ShownValue(definition, value, product);
        TRow row{id, idText, shown, definition};
        // If attribute 5 is shown as the customer's column with attribute 9, the row takes Id 9
        // and "9", so it meets an entry for 9 in the search below.
        if (definition && definition->Id != id) { // shown as the customer's column: one row for that attribute
            row.Id = definition->Id;
            row.IdText = QString::number(row.Id);
        }
        const QString &rowIdText = row.IdText;
        auto same = std::find_if(FRows.begin(), FRows.end(), [&](const TRow &r) { return r.IdText == rowIdText; });
        // A later entry replaces the earlier one in its place: ids 3, 9, 3 give two rows, 3 and 9,
        // the first with the last value.
        if (same != FRows.end())
            *same = std::move(row);
        else
            FRows.push_back(std::move(row));
    }
}

void TNativeQueryProductAttrlist::AsString(int Index, QString &Text)
{
    // Past the last row, or with no rows, there is nothing to index, so the text is emptied.
    if (DoEof()) {
        Text.clear();
        return;
    }
    const TRow &row = FRows[std::size_t(FRow)];
    switch (Index) {
    case fId:
        Text = QString::number(row.Id);
        break;
    case fTitle:
        // An id without a known attribute is still listed, with the id text as its title and -1 as
        // its image index.
        Text = row.Definition ? row.Definition->Name : row.IdText;
        break;
    case fValue:
        Text = row.Value;
        break;
    case fImageIndex:
        Text = QString::number(row.Definition ? row.Definition->ImageIndex : -1);
        break;
    default:
        Text.clear();
    }
}

int TNativeQueryProductAttrlist::AsInteger(int Index)
{
    if (DoEof())
        return 0;
    const TRow &row = FRows[std::size_t(FRow)];
    if (Index == fId)
        return row.Id;
    if (Index == fImageIndex)
        return row.Definition ? row.Definition->ImageIndex : -1;
    // The title and value columns are not converted to numbers; they read as 0.
    return 0;
}

double TNativeQueryProductAttrlist::AsFloat(int Index)
{
    Q_UNUSED(Index);
    return 0;
}
