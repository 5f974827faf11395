// Re-pricing of cart and order lines: read all lines, look their products up, write the changed lines in one
// transaction through one compiled statement.
#include "core/uOrderReprice.h"

#include "core/uAppEnv.h"
#include "core/uAttrSetup.h"
#include "core/uCalcPrice.h"
#include "core/uConst.h"
#include "core/uCustomer.h"
#include "core/uCustomerPricing.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "core/uProductListSQL.h"
#include "core/uSqliteHandle.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <sqlite3.h>
#include <unordered_map>

namespace
{

// The most memory the look-up's connection keeps catalog pages in (KiB); pages are kept only as they are read.
constexpr int CatalogCacheKiB = 32 * 1024;

constexpr QStringView AttrEntrySeparator = u"~n";
constexpr QStringView AttrPairSeparator = u"~t";

// Calls Visit(Entry, Id) for every entry of an attribute list text that names an attribute (holds "~t"); empty entries
// and entries without "~t" are passed over.
template <class Fn> void ForEachAttrEntry(QStringView Text, Fn Visit)
{
    qsizetype start = 0;
    while (start < Text.size()) {
        qsizetype end = Text.indexOf(AttrEntrySeparator, start);
        if (end < 0)
            end = Text.size();
        const QStringView entry = Text.mid(start, end - start);
        const qsizetype at = entry.indexOf(AttrPairSeparator);
        if (at >= 0)
            Visit(entry, entry.left(at));
        start = end + AttrEntrySeparator.size();
    }
}

// The product's fresh attribute text, followed by the entries of the line's own text for attributes the product's
// text does not hold. Nothing is allocated when the fresh text holds every attribute of the line's own.
QString MergeAttrText(const QString &Fresh, const QString &Own)
{
    if (Own.isEmpty() || Own == Fresh)
        return Fresh;
    QVarLengthArray<QStringView, 32> freshIds;
    ForEachAttrEntry(Fresh, [&freshIds](QStringView, QStringView Id) { freshIds.push_back(Id); });
    QString result = Fresh;
    ForEachAttrEntry(Own, [&](QStringView Entry, QStringView Id) {
        if (std::find(freshIds.cbegin(), freshIds.cend(), Id) != freshIds.cend())
            return;
        if (!result.isEmpty())
            result += AttrEntrySeparator;
        result += Entry;
    });
    return result;
}

// Computes the lines and writes those that changed; an order's totals (TotalsOrderId above 0) are stored in the
// same transaction, so that a stop in between never leaves totals that disagree with the lines.
TRepriceResult Reprice(const std::vector<TOrderLine> &Stored, const TPriceLookup &Lookup, bool Cart,
                       TNativeQuery *Writer, int TotalsOrderId = 0)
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
        StoreOrderTotals(*Query, TotalsOrderId);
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
    return Reprice(ReadOrderLines(OrderId), Lookup, false, nullptr, OrderId);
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
    // What a product's customer price is computed from, kept to compute it again with other prices.
    struct TPriceInputs {
        QString ProductId, PriceInfo;
        double Price = 0;
        bool Priced = false;
    };

    std::vector<int> Preload;         // ascending, each once
    std::vector<TLinePrice> Rows;     // the values of Preload's products, in its order; kept to reuse their memory
    std::vector<TPriceInputs> Inputs; // the price inputs of Preload's products, in its order
    std::vector<bool> Found;          // Preload's products the catalog holds
    size_t Next = 0;                  // the entry of Preload after the one last found
    std::unordered_map<int, std::optional<TLinePrice>> Others; // products asked for on their own, found or not
    std::unique_ptr<TNativeQuerySqlite3> Query;
    TCalcPrice *Calc = nullptr;   // the query's price calculator
    TSqliteStatement DataVersion; // "PRAGMA data_version" on the query's connection
    // What the statement was made for: the program's price and stock columns and the attribute definitions.
    QString PriceField, StockField;
    std::shared_ptr<TAttrSetupList> Attributes;
    bool Loaded = false;
    // Rows and Inputs hold what the catalog gave for Preload when its data version was ReadVersion, through the
    // statement as it is and the customer's price column ReadPriceType.
    bool RowsValid = false;
    qint64 ReadVersion = -1;
    QString ReadPriceType;

    // Makes the statement for the program's price and stock columns and the attributes, unless it was made for them.
    void Prepare()
    {
        std::shared_ptr<TAttrSetupList> attributes = AttrSetupList();
        if (Query && PriceField == AppConst->PriceField() && StockField == AppConst->StockField() &&
            Attributes == attributes)
            return;
        RowsValid = false;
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
        if (!Query) {
            Query = NewCatalogQuery();
            // The lines' products lie all over the catalog, a page each: a cache that holds a large cart's pages
            // saves the system calls that read them again at the next look-up.
            ExecStatement(*Query, QStringLiteral("PRAGMA cache_size=%1").arg(-CatalogCacheKiB));
            sqlite3_stmt *compiled = nullptr;
            const int rc = sqlite3_prepare_v2(Query->Handle(), "PRAGMA data_version", -1, &compiled, nullptr);
            DataVersion = TSqliteStatement(compiled);
            if (rc != SQLITE_OK)
                DataVersion = TSqliteStatement();
        }
        PrepareStatement(*Query, sql);
    }

    // The catalog's data version: it changes whenever another connection changed the catalog; -1 when unknown.
    qint64 CatalogVersion()
    {
        if (!DataVersion)
            return -1;
        const qint64 version = sqlite3_step(DataVersion) == SQLITE_ROW ? sqlite3_column_int64(DataVersion, 0) : -1;
        sqlite3_reset(DataVersion);
        return version;
    }

    // Reads the products Ids, each one found into Slot(id): the values to fill (their texts' memory is reused), or
    // null to pass the row over; Inputs(id) likewise gives the price inputs to fill, or null.
    template <class SlotFn, class InputsFn> void Read(const std::vector<int> &Ids, SlotFn Slot, InputsFn InputsOf)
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
            const int id = Query->AsInteger(idIndex);
            TLinePrice *price = Slot(id);
            if (!price)
                continue;
            price->Price = Query->AsFloat(priceIndex);
            price->State = Query->AsFloat(stockIndex);
            attrList.Text(price->AttrList ? *price->AttrList : price->AttrList.emplace());
            if (TPriceInputs *inputs = InputsOf(id))
                inputs->Priced = Calc->RowPriceInputs(inputs->ProductId, inputs->PriceInfo, inputs->Price);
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
        auto calc = std::make_unique<TCalcPrice>();
        Calc = calc.get();
        Query->SetCalcRow(std::move(calc));
        const std::shared_ptr<const TPriceSnapshot> prices = CurrentPriceSnapshot();
        // The catalog read before and unchanged since: only the customer's prices are computed again.
        const qint64 version = CatalogVersion();
        if (RowsValid && version >= 0 && version == ReadVersion && prices->PriceType() == ReadPriceType) {
            for (size_t i = 0; i < Preload.size(); ++i)
                if (Found[i])
                    Rows[i].Price = Inputs[i].Priced ? TCalcPrice::CustomerPrice(*prices, Inputs[i].ProductId,
                                                                                 Inputs[i].PriceInfo, Inputs[i].Price)
                                                     : 0;
            return;
        }
        RowsValid = false;
        if (Preload.empty())
            return;
        Rows.resize(Preload.size());
        Inputs.resize(Preload.size());
        Found.assign(Preload.size(), false);
        Next = 0;
        qsizetype last = -1;
        Read(
            Preload,
            [this, &last](int Id) -> TLinePrice * {
                last = PreloadIndex(Id);
                if (last < 0)
                    return nullptr;
                Found[size_t(last)] = true;
                return &Rows[size_t(last)];
            },
            [this, &last](int) { return &Inputs[size_t(last)]; });
        Next = 0;
        // The prices read are those of the calculator's prices, the ones the next computing starts from.
        ReadVersion = version;
        ReadPriceType = Calc->PriceSnapshot() ? Calc->PriceSnapshot()->PriceType() : prices->PriceType();
        RowsValid = true;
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
            Read(
                {Id}, [&other](int) { return &other->second.emplace(); },
                [](int) -> TPriceInputs * { return nullptr; });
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
    // Other products: what was read is of no use.
    if (ProductIds != S.Preload) {
        S.RowsValid = false;
        S.Found.clear();
    }
    S.Preload = std::move(ProductIds);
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
