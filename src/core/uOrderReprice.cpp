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

#include <QSet>

#include <algorithm>
#include <charconv>
#include <unordered_map>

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
            // The catalog prices the base product; a line with a chosen option was priced by that option.
            const TMoney NewPrice = Line.OptionsId > 0 ? Out.Price
                                    : Cart             ? RoundMoney(MoneyFromDouble(Found.Price), MoneyDecimals)
                                                       : MoneyFromDouble(Found.Price);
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
                       "select op._id, op.fproduct_id, op.FQTY, op.FPRICE, op.FAMOUNT, op.fattrlist, op.fstate, "
                       "op.foptions_id from customer_order_product op where op.forder_id=? order by op._id",
                       {OrderId}))
        return Lines;
    for (; !Query->Eof(); Query->Next())
        Lines.push_back({Query->AsInteger(0), Query->AsInteger(1), Query->AsFloat(2), Query->AsFloat(3),
                         Query->AsFloat(4), Query->AsString(5), Query->AsFloat(6), Query->AsInteger(7)});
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
    ids.reserve(Lines.size());
    for (const TOrderLine &line : Lines)
        ids.push_back(line.ProductId);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

struct TCatalogPriceLookup::TState {
    std::vector<int> Preload;     // ascending, each once
    std::vector<TLinePrice> Rows; // the values of Preload's products, in its order; kept to reuse their memory
    std::vector<bool> Found;      // Preload's products the catalog holds
    size_t Next = 0;              // the entry of Preload after the one last found
    std::unordered_map<int, std::optional<TLinePrice>> Others; // products asked for on their own, found or not
    std::unique_ptr<TNativeQuerySqlite3> Query;
    // What the statement was made for: the program's price and stock columns and the attribute definitions.
    QString PriceField, StockField;
    std::shared_ptr<TAttrSetupList> Attributes;
    bool Loaded = false;

    // Makes the statement for the program's price and stock columns and the attributes, unless it was made for them.
    void Prepare()
    {
        std::shared_ptr<TAttrSetupList> attributes = AttrSetupList();
        if (Query && PriceField == AppConst->PriceField() && StockField == AppConst->StockField() &&
            Attributes == attributes)
            return;
        PriceField = AppConst->PriceField();
        StockField = AppConst->StockField();
        Attributes = std::move(attributes);
        const QStringList columns = ProductColumns();
        const QString price = FindProductColumn(PriceField, columns);
        const QString stock = CheckedStockColumn(StockField, columns);
        // The manufacturer's name is read only for an attribute that shows it.
        const bool manufacturer = !FindProductColumn(QStringLiteral("fidmanufacturer"), columns).isEmpty() &&
                                  Attributes && Attributes->FindByFieldName(QStringLiteral("fmanufacturer"));
        // The stock is read under a name the price calculator does not serve, so the row's own value comes. The ids
        // drive the statement: each product is found by its row id, none is read that was not asked for.
        const QString sql =
            QStringLiteral("select  p.*, 1.0 as FPRICECALC, %1 as  FBASEPRICE, 0.0 as FQTY, 0.0 as FAMOUNT, %2 as "
                           "FSTATECUR, %3 as fmanufacturer  from json_each(?) ids cross join products p %4 where "
                           "p._id=ids.value")
                .arg(price.isEmpty() ? QStringLiteral("0.0") : "p." + ProductColumnSQL(price),
                     stock.isEmpty() ? QStringLiteral("0.0") : "p." + ProductColumnSQL(stock),
                     manufacturer ? QStringLiteral("m.fname") : QStringLiteral("''"),
                     manufacturer ? QStringLiteral("left join manufacturer m on  (m._id=p.fidmanufacturer)")
                                  : QString());
        if (!Query)
            Query = NewCatalogQuery();
        PrepareStatement(*Query, sql);
    }

    // Reads the products Ids, each one found into Slot(id): the values to fill (their texts' memory is reused), or
    // null to pass the row over.
    template <class SlotFn> void Read(const std::vector<int> &Ids, SlotFn Slot)
    {
        // The ids as a JSON array of numbers, written in place.
        constexpr qsizetype idWidth = 12; // a comma and the longest int
        QString list(qsizetype(Ids.size()) * idWidth + 2, Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(list.data());
        *out++ = u'[';
        for (const int id : Ids) {
            if (out - reinterpret_cast<const char16_t *>(list.constData()) > 1)
                *out++ = u',';
            char digits[idWidth];
            const char *end = std::to_chars(digits, digits + sizeof digits, id).ptr;
            out = std::copy(static_cast<const char *>(digits), end, out);
        }
        *out++ = u']';
        list.truncate(out - reinterpret_cast<const char16_t *>(list.constData()));
        Query->BindString(0, list);
        Query->Open();
        if (Query->Eof())
            return;
        const int idIndex = Query->FieldIndex(QStringLiteral("_id"));
        const int priceIndex = Query->FieldIndex(QStringLiteral("FPRICECALC"));
        const int stockIndex = Query->FieldIndex(QStringLiteral("FSTATECUR"));
        static const TAttrSetupList none;
        const TAttrListColumns attrList(Attributes ? *Attributes : none, *Query);
        for (; !Query->Eof(); Query->Next()) {
            TLinePrice *price = Slot(Query->AsInteger(idIndex));
            if (!price)
                continue;
            price->Price = Query->AsFloat(priceIndex);
            price->State = Query->AsFloat(stockIndex);
            attrList.Text(price->AttrList ? *price->AttrList : price->AttrList.emplace());
        }
    }

    // The entry of Preload for Id; -1 when Preload lacks it. The rows come, and the lines mostly ask, in the order
    // of the ids: the entry after the last one found is tried first.
    qsizetype PreloadIndex(int Id)
    {
        if (Next < Preload.size() && Preload[Next] == Id)
            return qsizetype(Next++);
        const auto at = std::lower_bound(Preload.begin(), Preload.end(), Id);
        if (at == Preload.end() || *at != Id)
            return -1;
        Next = size_t(at - Preload.begin()) + 1;
        return qsizetype(Next - 1);
    }

    void Load()
    {
        Loaded = true;
        Prepare();
        // A new calculator takes the customer's prices as they are now.
        Query->SetCalcRow(std::make_unique<TCalcPrice>());
        if (Preload.empty())
            return;
        Rows.resize(Preload.size());
        Found.assign(Preload.size(), false);
        Next = 0;
        Read(Preload, [this](int Id) -> TLinePrice * {
            const qsizetype index = PreloadIndex(Id);
            if (index < 0)
                return nullptr;
            Found[size_t(index)] = true;
            return &Rows[size_t(index)];
        });
        Next = 0;
    }

    const TLinePrice *Find(int Id)
    {
        if (!Loaded)
            Load();
        const qsizetype index = PreloadIndex(Id);
        if (index >= 0)
            return Found[size_t(index)] ? &Rows[size_t(index)] : nullptr;
        auto other = Others.find(Id);
        if (other == Others.end()) {
            other = Others.emplace(Id, std::nullopt).first;
            Read({Id}, [&other](int) { return &other->second.emplace(); });
        }
        return other->second ? &*other->second : nullptr;
    }
};

TCatalogPriceLookup::TCatalogPriceLookup(std::vector<int> ProductIds) : FState(std::make_shared<TState>())
{
    Reset(std::move(ProductIds));
}

TCatalogPriceLookup::~TCatalogPriceLookup() = default;

void TCatalogPriceLookup::Reset(std::vector<int> ProductIds)
{
    TState &S = *FState;
    if (!std::is_sorted(ProductIds.begin(), ProductIds.end()))
        std::sort(ProductIds.begin(), ProductIds.end());
    ProductIds.erase(std::unique(ProductIds.begin(), ProductIds.end()), ProductIds.end());
    S.Preload = std::move(ProductIds);
    S.Found.clear();
    S.Others.clear();
    S.Loaded = false;
}

bool TCatalogPriceLookup::operator()(int ProductId, TLinePrice &Out)
{
    const TLinePrice *found = FState->Find(ProductId);
    if (!found)
        return false;
    Out = *found;
    return true;
}
