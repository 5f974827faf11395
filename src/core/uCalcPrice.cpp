// The price calculator of product queries (see uCalcPrice.h).
#include "core/uCalcPrice.h"

#include "core/uCustomer.h"
#include "core/uCustomerPricing.h"
#include "core/uTextParse.h"
#include "core/uVTGridViewport.h"

namespace
{

// Fills a query's computed columns row by row. When the query's field definitions have changed,
// CalcRow first has ResolveColumns look up the column indices, take a price snapshot and add the
// attribute columns; then it puts the row's price, line amounts and attribute texts into members.
// GetFloat and GetText read those members, so they answer for the row CalcRow last ran on.
// RowPriceInputs and CustomerPrice offer the same price computation to callers in two steps. A
// column the query lacks is held as index -1, and the work that depends on it is skipped.
const QLatin1String EntrySeparator("~n");
const QLatin1String PairSeparator("~t");

int IdOf(QStringView Text)
{
    // Text that is not a whole number gives -1, which keeps it apart from a real 0.
    bool ok = false;
    const int id = Text.toInt(&ok);
    return ok ? id : -1;
}

} // namespace

TCalcPrice::TCalcPrice() = default;
TCalcPrice::~TCalcPrice() = default;

void TCalcPrice::SetViewId(int ViewId)
{
    FHasView = true;
    FViewId = ViewId;
}

void TCalcPrice::ResolveColumns()
{
    TNativeQuery &query = *Query();
    FBasePriceColumn = query.FieldIndex("FBASEPRICE");
    FAmountBaseCalcColumn = query.FieldIndex("FAMOUNTBASECALC");
    FQtyColumn = query.FieldIndex("FQTY");
    FAmountColumn = query.FieldIndex("FAMOUNT");
    FAmountDiscCalcColumn = query.FieldIndex("FAMOUNTDISCCALC");
    FAmountDispCalcColumn = query.FieldIndex("FAMOUNTDISPCALC");
    // The customer's prices as they are now: a change of the customer during the load shows in the next load.
    FPrices = CurrentPriceSnapshot();
    // The customer's price type is itself the name of the price column, so the snapshot must be
    // taken before this lookup.
    FPriceColumn = query.FieldIndex(FPrices->PriceType());
    FPricingColumn = query.FieldIndex("FPRICING");
    FIdColumn = query.FieldIndex("_ID");
    if (FIdColumn < 0) // the catalog reports' products select names the product id "fid"
        FIdColumn = query.FieldIndex("FID");
    FPriceCalcColumn = query.FieldIndex("FPRICECALC");
    FAttrListColumn = query.FieldIndex("fattrlist");
    // Entries of an earlier result hold indices into its own columns and must not survive into
    // this one.
    FCalcAttrColumns.clear();
    FAttrColumnById.clear();
    FAttrColumnByIndex.clear();
    if (FAttrListColumn >= 0 && FHasView)
        AddAttrColumns();
    // Read last, after AddAttrColumns has added its definitions, so that these additions do not
    // count as a new result on the next row.
    FResolvedGeneration = query.FieldDefs().Generation();
}

void TCalcPrice::AddAttrColumns()
{
    const auto view = ViewportList.FindByID(FViewId);
    if (!view)
        return;
    TNativeQuery &query = *Query();
    for (int i = 0; i < view->ColumnCount(); ++i) {
        const TVTGridViewportColumn *column = view->GetColumn(i);
        const QString fieldName = column->GetFieldName();
        // A column the query already delivers keeps the query's own value.
        if (fieldName.isEmpty() || query.FieldIndex(fieldName) >= 0)
            continue;
        TNativeFieldDef *def = query.FieldDefs().Add(fieldName, NativeFieldType::Text);
        def->IsCalc = true;
        TCalcAttrColumn entry;
        entry.AttrId = column->AttrSetupID;
        entry.Name = column->Title;
        entry.FieldName = fieldName;
        entry.TypeCode = column->ColumnType;
        // The definition just added is the last one, hence count minus one.
        entry.Column = query.FieldCount() - 1;
        FAttrColumnByIndex.insert(entry.Column, int(FCalcAttrColumns.size()));
        // An attribute shown twice fills its first column.
        if (!FAttrColumnById.contains(entry.AttrId))
            FAttrColumnById.insert(entry.AttrId, int(FCalcAttrColumns.size()));
        FCalcAttrColumns.push_back(std::move(entry));
    }
}

void TCalcPrice::FillAttrColumns()
{
    // Emptied first, because an attribute missing from this row's list would otherwise show the
    // previous row's value; resize(0) keeps the memory.
    for (TCalcAttrColumn &column : FCalcAttrColumns)
        column.Text.resize(0);
    QString &list = FAttrListText;
    Query()->AsString(FAttrListColumn, list);
    qsizetype start = 0;
    // For "5~tRed~n7~t10" the first entry ends at 6 and the next starts at 8; "~t" at 1 splits off
    // id 5 and the value "Red" from 3. The last entry ends at the list's size, 13, which moves
    // start to 15 and ends the loop.
    while (start <= list.size()) {
        qsizetype end = list.indexOf(EntrySeparator, start);
        if (end < 0)
            end = list.size();
        const QStringView entry = QStringView(list).mid(start, end - start);
        const qsizetype at = entry.indexOf(PairSeparator);
        if (at >= 0) {
            // Ids the view does not show are skipped; when an id occurs twice in the list, the
            // later value replaces the earlier.
            const auto found = FAttrColumnById.constFind(IdOf(entry.left(at)));
            if (found != FAttrColumnById.constEnd()) {
                QString &text = FCalcAttrColumns[std::size_t(*found)].Text;
                text.resize(0);
                text.append(entry.mid(at + PairSeparator.size()));
            }
        }
        start = end + EntrySeparator.size();
    }
}

void TCalcPrice::CalcRow()
{
    TNativeQuery &query = *Query();
    // A null FPrices means that nothing was resolved yet; a different generation means that the
    // held indices belong to other field definitions.
    if (!FPrices || query.FieldDefs().Generation() != FResolvedGeneration)
        ResolveColumns();

    FPriceCalc = 0;
    if (FPriceColumn >= 0 && FPriceCalcColumn >= 0) {
        // Personal prices are found by the product id, rules by the price-info text: only the one used is read.
        const bool personal = FPrices->Pricing().PriceMode();
        FProductId.truncate(0); // keeps the memory for the next row, allocates none for an empty one
        FPriceInfo.truncate(0);
        if (personal && FIdColumn >= 0)
            query.AsString(FIdColumn, FProductId);
        if (!personal && FPricingColumn >= 0)
            query.AsString(FPricingColumn, FPriceInfo);
        FPriceCalc = CustomerPrice(*FPrices, FProductId, FPriceInfo, query.AsFloat(FPriceColumn));
    }

    FAmountBase = 0;
    FAmountDisc = 0;
    FDiscPercent = 0;
    if (FBasePriceColumn >= 0 && FAmountBaseCalcColumn >= 0 && FQtyColumn >= 0) {
        // A missing FAMOUNT is passed as 0, which would turn the whole base amount into a
        // discount; the discount and percent are therefore taken over only when that column
        // exists.
        const TLineDiscount line = LineDiscount(query.AsFloat(FBasePriceColumn), query.AsFloat(FQtyColumn),
                                                FAmountColumn >= 0 ? query.AsFloat(FAmountColumn) : 0);
        FAmountBase = line.AmountBase;
        if (FAmountColumn >= 0) {
            if (FAmountDiscCalcColumn >= 0)
                FAmountDisc = line.AmountDisc;
            if (FAmountDispCalcColumn >= 0)
                FDiscPercent = line.DiscPercent;
        }
    }

    if (FAttrListColumn >= 0 && !FCalcAttrColumns.empty())
        FillAttrColumns();
}

TLineDiscount LineDiscount(double BasePrice, double Quantity, double Amount)
{
    TLineDiscount line;
    line.AmountBase = RoundToDecimals(BasePrice * Quantity, TCalcPrice::MoneyDecimals);
    line.AmountDisc = line.AmountBase - Amount;
    // A base price of 12.50 × 4 gives 50; with an amount of 45 the discount is 5 and the percent
    // 45 * 100 / 50 - 100 = -10, so a reduction is negative and a surcharge positive. A zero base
    // amount skips the division.
    if (line.AmountBase != 0)
        line.DiscPercent = Amount * 100 / line.AmountBase - 100;
    return line;
}

bool TCalcPrice::RowPriceInputs(QString &ProductId, QString &PriceInfo, double &Price)
{
    TNativeQuery &query = *Query();
    // The same test as in CalcRow, so the inputs can be read before CalcRow has run for this
    // result.
    if (!FPrices || query.FieldDefs().Generation() != FResolvedGeneration)
        ResolveColumns();
    ProductId.truncate(0);
    PriceInfo.truncate(0);
    Price = 0;
    if (FPriceColumn < 0 || FPriceCalcColumn < 0)
        return false;
    // Unlike CalcRow, both texts are read whatever the price mode, so the caller gets the complete
    // inputs.
    if (FIdColumn >= 0)
        query.AsString(FIdColumn, ProductId);
    if (FPricingColumn >= 0)
        query.AsString(FPricingColumn, PriceInfo);
    Price = query.AsFloat(FPriceColumn);
    return true;
}

double TCalcPrice::CustomerPrice(const TPriceSnapshot &Prices, const QString &ProductId, const QString &PriceInfo,
                                 double Price)
{
    return RoundToDecimals(MoneyToDouble(Prices.CalcPrice(ProductId, PriceInfo, Price)), MoneyDecimals);
}

// The pointer leads into FCalcAttrColumns and is valid only until ResolveColumns rebuilds that
// vector.
const TCalcPrice::TCalcAttrColumn *TCalcPrice::AttrColumn(int Index) const
{
    const auto found = FAttrColumnByIndex.constFind(Index);
    return found == FAttrColumnByIndex.constEnd() ? nullptr : &FCalcAttrColumns[std::size_t(*found)];
}

double TCalcPrice::GetFloat(int Index)
{
    // Absent computed columns are held as -1, so a negative index would match one of them below.
    if (Index < 0)
        return 0;
    if (Index == FPriceCalcColumn)
        return FPriceCalc;
    if (Index == FAmountBaseCalcColumn)
        return FAmountBase;
    if (Index == FAmountDiscCalcColumn)
        return FAmountDisc;
    if (Index == FAmountDispCalcColumn)
        return FDiscPercent;
    const TCalcAttrColumn *column = AttrColumn(Index);
    return column ? StrToFloatAnySeparator(column->Text) : 0;
}

// Integer reads give 0 for each column, numeric attributes included; their numbers come from
// GetFloat.
int TCalcPrice::GetInteger(int)
{
    return 0;
}

void TCalcPrice::GetText(int Index, QString &Text)
{
    const TCalcAttrColumn *column = AttrColumn(Index);
    if (column)
        Text = column->Text;
    else
        Text.clear();
}

bool TCalcPrice::IsCalcColumn(int Index)
{
    // The lower bound matters when FPRICECALC is absent: its index is then -1 and would equal an
    // Index of -1.
    return Index >= 0 && Index == FPriceCalcColumn;
}

std::unique_ptr<TNativeQuery> WithCalcPrice(std::unique_ptr<TNativeQuery> Query, int ViewId)
{
    auto calc = std::make_unique<TCalcPrice>();
    // Set before the first row is computed, since ResolveColumns adds attribute columns only when
    // a view is known.
    calc->SetViewId(ViewId);
    Query->SetCalcRow(std::move(calc));
    return Query;
}
