// Re-pricing of cart and order lines: read all lines, look their products up, write the changed lines in one
// transaction through one compiled statement.
#include "core/uOrderReprice.h"

#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "core/uProductListSQL.h"

namespace
{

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
                Out.AttrList = *Found.AttrList;
            Out.Changed = Cart || NewPrice != Out.Price;
            Out.Price = NewPrice;
            Out.Amount = MoneyMul(Out.Qty, NewPrice);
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
                       "select op._id, op.fproduct_id, op.FQTY, op.FPRICE, op.FAMOUNT, op.fattrlist from "
                       "customer_order_product op where op.forder_id=? order by op._id",
                       {OrderId}))
        return Lines;
    for (; !Query->Eof(); Query->Next())
        Lines.push_back({Query->AsInteger(0), Query->AsInteger(1), Query->AsFloat(2), Query->AsFloat(3),
                         Query->AsFloat(4), Query->AsString(5)});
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

struct TCatalogPriceLookup::TState {
    std::unique_ptr<TNativeQuerySqlite3> Query;
    bool Opened = false;
    bool HasPrice = false;
    bool HasStock = false;
};

TCatalogPriceLookup::TCatalogPriceLookup() : FState(std::make_shared<TState>()) {}

TCatalogPriceLookup::~TCatalogPriceLookup() = default;

bool TCatalogPriceLookup::operator()(int ProductId, TLinePrice &Out)
{
    TState &S = *FState;
    if (!S.Opened) {
        S.Opened = true;
        const QStringList Columns = ProductColumns();
        const QString Price = FindProductColumn(AppConst->PriceField(), Columns);
        const QString Stock = CheckedStockColumn(AppConst->StockField(), Columns);
        S.HasPrice = !Price.isEmpty();
        S.HasStock = !Stock.isEmpty();
        S.Query = NewCatalogQuery();
        PrepareStatement(*S.Query, QStringLiteral("select %1, %2 from products p where p._id=? limit 1")
                                       .arg(S.HasPrice ? "p." + ProductColumnSQL(Price) : "0.0",
                                            S.HasStock ? "p." + ProductColumnSQL(Stock) : "0.0"));
    }
    S.Query->BindInteger(0, ProductId);
    S.Query->Open();
    if (S.Query->Eof())
        return false;
    Out.Price = S.Query->AsFloat(0);
    Out.State = S.Query->AsFloat(1);
    return true;
}
