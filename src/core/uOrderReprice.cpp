// Re-pricing of cart and order lines: read all lines, look their products up, write the changed lines in one
// transaction through one compiled statement.
#include "core/uOrderReprice.h"

#include "core/uAppEnv.h"
#include "core/uAttrSetup.h"
#include "core/uCalcPrice.h"
#include "core/uConst.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "core/uProductListSQL.h"

#include <QHash>
#include <QSet>

namespace
{

const QLatin1String AttrEntrySeparator("~n");

// The product's fresh attribute text, followed by the entries of the line's own text for attributes the product's
// text does not hold.
QString MergeAttrText(const QString &Fresh, const QString &Own)
{
    if (Own.isEmpty() || Own == Fresh)
        return Fresh;
    QSet<QString> freshIds;
    QString idText, value;
    for (const QString &entry : Fresh.split(AttrEntrySeparator, Qt::SkipEmptyParts))
        if (SplitAttrPair(entry, idText, value))
            freshIds.insert(idText);
    QString result = Fresh;
    for (const QString &entry : Own.split(AttrEntrySeparator, Qt::SkipEmptyParts)) {
        if (!SplitAttrPair(entry, idText, value) || freshIds.contains(idText))
            continue;
        if (!result.isEmpty())
            result += AttrEntrySeparator;
        result += entry;
    }
    return result;
}

// Computes the lines and writes those that changed.
TRepriceResult Reprice(const std::vector<TOrderLine> &Stored, const TPriceLookup &Lookup, bool Cart,
                       TNativeQuery *Writer)
{
    TRepriceResult Result;
    Result.Lines.reserve(Stored.size());
    for (const TOrderLine &Line : Stored) {
        TRepricedLine Out;
        Out.LineId = Line.LineId;
        Out.ProductId = Line.ProductId;
        Out.Qty = MoneyFromDouble(Line.Qty);
        Out.Price = MoneyFromDouble(Line.Price);
        Out.Amount = MoneyFromDouble(Line.Amount);
        Out.AttrList = Line.AttrList;
        Result.OldTotal += Out.Amount;
        TLinePrice Found;
        if (Lookup && Lookup(Line.ProductId, Found)) {
            Out.Found = true;
            const TMoney NewPrice =
                Cart ? RoundMoney(MoneyFromDouble(Found.Price), MoneyDecimals) : MoneyFromDouble(Found.Price);
            Out.State = Found.State;
            if (Found.AttrList)
                Out.AttrList = MergeAttrText(*Found.AttrList, Line.AttrList);
            const TMoney NewAmount = MoneyMul(Out.Qty, NewPrice);
            // A cart line is written when a value it gets differs from the one it holds.
            Out.Changed = Cart ? MoneyToDouble(NewPrice) != Line.Price || MoneyToDouble(NewAmount) != Line.Amount ||
                                     MoneyToDouble(Out.Qty) != Line.Qty || Out.State != Line.State ||
                                     Out.AttrList != Line.AttrList
                               : NewPrice != Out.Price;
            Out.Price = NewPrice;
            Out.Amount = NewAmount;
            Result.NewTotal += Out.Amount;
        } else if (Cart) {
            Result.NewTotal += Out.Amount;
        }
        Result.Changed = Result.Changed || Out.Changed;
        Result.Lines.push_back(std::move(Out));
    }
    Result.OldTotal = RoundMoney(Result.OldTotal, MoneyDecimals);
    Result.NewTotal = RoundMoney(Result.NewTotal, MoneyDecimals);
    if (!Result.Changed)
        return Result;

    std::unique_ptr<TNativeQuery> Own;
    if (!Writer) {
        Own = NewOrdersQuery();
        Writer = Own.get();
    }
    TNativeQuery *Query = Writer;
    InTransaction(*Query, [&] {
        PrepareStatement(*Query, Cart ? QStringLiteral("UPDATE customer_order_product SET  fqty=?,fprice=?,famount=?, "
                                                       "fstate=?, fattrlist=?  where _id=?")
                                      : QStringLiteral("UPDATE customer_order_product SET fprice=?, famount=? "
                                                       "where _id=?"));
        for (const TRepricedLine &Line : Result.Lines) {
            if (!Line.Changed)
                continue;
            int Index = 0;
            if (Cart)
                Query->BindFloat(Index++, MoneyToDouble(Line.Qty));
            Query->BindFloat(Index++, MoneyToDouble(Line.Price));
            Query->BindFloat(Index++, MoneyToDouble(Line.Amount));
            if (Cart) {
                Query->BindFloat(Index++, Line.State);
                Query->BindString(Index++, Line.AttrList);
            }
            Query->BindInteger(Index, Line.LineId);
            Query->ExecSQL();
        }
    });
    return Result;
}

} // namespace

std::vector<TOrderLine> ReadOrderLines(int OrderId)
{
    std::vector<TOrderLine> Lines;
    auto Query = NewOrdersQuery();
    if (!OpenStatement(*Query,
                       "select op._id, op.fproduct_id, op.FQTY, op.FPRICE, op.FAMOUNT, op.fattrlist, op.fstate from "
                       "customer_order_product op where op.forder_id=? order by op._id",
                       {OrderId}))
        return Lines;
    for (; !Query->Eof(); Query->Next())
        Lines.push_back({Query->AsInteger(0), Query->AsInteger(1), Query->AsFloat(2), Query->AsFloat(3),
                         Query->AsFloat(4), Query->AsString(5), Query->AsFloat(6)});
    return Lines;
}

TRepriceResult RepriceCartLines(int OrderId, const TPriceLookup &Lookup)
{
    return Reprice(ReadOrderLines(OrderId), Lookup, true, nullptr);
}

TRepriceResult RepriceCartLines(const std::vector<TOrderLine> &Lines, const TPriceLookup &Lookup, TNativeQuery *Writer)
{
    return Reprice(Lines, Lookup, true, Writer);
}

TRepriceResult RepriceOrderLines(int OrderId, const TPriceLookup &Lookup)
{
    TRepriceResult Result = Reprice(ReadOrderLines(OrderId), Lookup, false, nullptr);
    if (Result.Changed)
        UpdateOrderTotals(OrderId);
    return Result;
}

std::vector<int> LineProductIds(const std::vector<TOrderLine> &Lines)
{
    std::vector<int> ids;
    QSet<int> seen;
    for (const TOrderLine &line : Lines)
        if (!seen.contains(line.ProductId)) {
            seen.insert(line.ProductId);
            ids.push_back(line.ProductId);
        }
    return ids;
}

struct TCatalogPriceLookup::TState {
    std::vector<int> Preload;
    std::unique_ptr<TNativeQuerySqlite3> Query;
    QString PriceField, StockField; // the program's columns the statement was made for
    QHash<int, TLinePrice> Found;
    QSet<int> Asked; // the products read, found or not
    bool Loaded = false;

    // Makes the statement for the program's price and stock columns, unless it was made for them already.
    void Prepare()
    {
        if (Query && PriceField == AppConst->PriceField() && StockField == AppConst->StockField())
            return;
        PriceField = AppConst->PriceField();
        StockField = AppConst->StockField();
        const QStringList columns = ProductColumns();
        const QString price = FindProductColumn(PriceField, columns);
        const QString stock = CheckedStockColumn(StockField, columns);
        const bool manufacturer = !FindProductColumn(QStringLiteral("fidmanufacturer"), columns).isEmpty();
        // The stock is read under a name the price calculator does not serve, so the row's own value comes.
        const QString sql =
            QStringLiteral("select  p.*, 1.0 as FPRICECALC, %1 as  FBASEPRICE, 0.0 as FQTY, 0.0 as FAMOUNT, %2 as "
                           "FSTATECUR, %3 as fmanufacturer  from products p %4 where p._id in (select value from "
                           "json_each(?))")
                .arg(price.isEmpty() ? QStringLiteral("0.0") : "p." + ProductColumnSQL(price),
                     stock.isEmpty() ? QStringLiteral("0.0") : "p." + ProductColumnSQL(stock),
                     manufacturer ? QStringLiteral("m.fname") : QStringLiteral("''"),
                     manufacturer ? QStringLiteral("left join manufacturer m on  (m._id=p.fidmanufacturer)")
                                  : QString());
        if (!Query)
            Query = NewCatalogQuery();
        PrepareStatement(*Query, sql);
    }

    // Reads the products Ids into Found.
    void Read(const std::vector<int> &Ids)
    {
        // The ids as a JSON array of numbers.
        QString list;
        list.reserve(qsizetype(Ids.size()) * 8 + 2);
        list += u'[';
        Asked.reserve(Asked.size() + qsizetype(Ids.size()));
        Found.reserve(Found.size() + qsizetype(Ids.size()));
        for (const int id : Ids) {
            if (list.size() > 1)
                list += u',';
            list += QString::number(id);
            Asked.insert(id);
        }
        list += u']';
        Query->BindString(0, list);
        Query->Open();
        if (Query->Eof())
            return;
        const int idIndex = Query->FieldIndex(QStringLiteral("_id"));
        const int priceIndex = Query->FieldIndex(QStringLiteral("FPRICECALC"));
        const int stockIndex = Query->FieldIndex(QStringLiteral("FSTATECUR"));
        const std::shared_ptr<TAttrSetupList> attributes = AttrSetupList();
        static const TAttrSetupList none;
        const TAttrListColumns attrList(attributes ? *attributes : none, *Query);
        for (; !Query->Eof(); Query->Next()) {
            TLinePrice price;
            price.Price = Query->AsFloat(priceIndex);
            price.State = Query->AsFloat(stockIndex);
            price.AttrList = attrList.Text();
            Found.emplace(Query->AsInteger(idIndex), std::move(price));
        }
    }
};

TCatalogPriceLookup::TCatalogPriceLookup(std::vector<int> ProductIds) : FState(std::make_shared<TState>())
{
    FState->Preload = std::move(ProductIds);
}

TCatalogPriceLookup::~TCatalogPriceLookup() = default;

void TCatalogPriceLookup::Reset(std::vector<int> ProductIds)
{
    TState &S = *FState;
    S.Preload = std::move(ProductIds);
    S.Found.clear();
    S.Asked.clear();
    S.Loaded = false;
}

bool TCatalogPriceLookup::operator()(int ProductId, TLinePrice &Out)
{
    TState &S = *FState;
    if (!S.Loaded) {
        S.Loaded = true;
        S.Prepare();
        // A new calculator takes the customer's prices as they are now.
        S.Query->SetCalcRow(std::make_unique<TCalcPrice>());
        if (!S.Preload.empty())
            S.Read(S.Preload);
    }
    auto found = S.Found.constFind(ProductId);
    if (found == S.Found.constEnd() && !S.Asked.contains(ProductId)) {
        S.Read({ProductId});
        found = S.Found.constFind(ProductId);
    }
    if (found == S.Found.constEnd())
        return false;
    Out = *found;
    return true;
}
