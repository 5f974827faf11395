// Re-pricing a cart of 1 000 lines against one hand-written UPDATE of the same lines with the same prices (the SQLite
// C API, one compiled statement in one transaction). The target is what the cart frame does with the lines its grid
// holds: the products' prices from the price calculator, their stock and attribute texts read from the catalog, the
// amounts on the money rule, the lines whose values differ written; the prices move every round, so every line is.
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrderReprice.h"
#include "core/uOrdersData.h"
#include "core/uSqliteHandle.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <vector>

namespace
{

constexpr int LineCount = 1000;
constexpr int CartOrder = -1;

// The catalog price of product P in round R: it moves every round, so that every line gets new values.
double PriceOf(int Product, int Round = 0)
{
    return Product * 0.37 + 1 + (Round % 2) * 0.5;
}

struct TBenchCart {
    QTemporaryDir Dir;
    std::vector<int> LineIds;
    // Held open for the whole run, as the running program holds the local database: the last connection to close
    // would fold the write-ahead log back into the file, which neither side is about.
    std::unique_ptr<TNativeQuerySqlite3> Holder;

    TBenchCart()
    {
        InitAppEnv(Dir.path());
        AppConst->LoadLocalConst();
        {
            TNativeQuerySqlite3 Catalog(CatalogDBFile);
            for (const char *Sql :
                 {"create table products (_id integer primary key, fnumber text, fname text, fidmanufacturer "
                  "integer, fprice real, fstate integer, fpricing text)",
                  "create table manufacturer (_id integer primary key, fname text)",
                  "insert into manufacturer values (1, 'Фабрика')",
                  "create table attrsetup (_id integer primary key, fname text, ffieldname text, ffieldtype "
                  "integer, fdatatype integer)",
                  "insert into attrsetup values (1, 'Название', 'fname', 0, -1), (2, 'Номер', 'fnumber', 0, -1)",
                  "begin"}) {
                Catalog.SetSQL(Sql);
                Catalog.ExecSQL();
            }
            for (int P = 1; P <= LineCount; ++P) {
                Catalog.SetSQL(QString("insert into products values (%1, 'N-%1', 'Товар %1', 1, %2, %3, '')")
                                   .arg(P)
                                   .arg(PriceOf(P))
                                   .arg(P % 9));
                Catalog.ExecSQL();
            }
            Catalog.SetSQL("commit");
            Catalog.ExecSQL();
        }
        auto Query = NewOrdersQuery();
        InTransaction(*Query, [&] {
            for (int P = 1; P <= LineCount; ++P)
                ExecStatement(
                    *Query,
                    "INSERT INTO customer_order_product (forder_id, fproduct_id, fnumber, fname, fqty, fprice, "
                    "famount, fstate) VALUES (?,?,?,?,?,?,?,0)",
                    {CartOrder, P, QString("N-%1").arg(P), QString("Товар %1").arg(P), P % 7 + 1, 1.0,
                     double(P % 7 + 1)});
        });
        OpenStatement(*Query, "select _id from customer_order_product order by _id");
        for (; !Query->Eof(); Query->Next())
            LineIds.push_back(Query->AsInteger(0));
        Query->Close();
        Holder = std::move(Query);
    }
};

TBenchCart &Cart()
{
    static TBenchCart Instance;
    return Instance;
}

void BM_HandWrittenUpdate(benchmark::State &State)
{
    TBenchCart &C = Cart();
    sqlite3 *Opened = nullptr;
    sqlite3_open(OrdersDBFile.toUtf8().constData(), &Opened);
    const TSqliteConnection Db(Opened);
    sqlite3_busy_timeout(Db, 5000);
    std::vector<QByteArray> AttrTexts;
    for (int Product = 1; Product <= LineCount; ++Product)
        AttrTexts.push_back(QString("1~tТовар %1~n2~tN-%1").arg(Product).toUtf8());
    int Round = 0;
    for (auto _ : State) {
        ++Round;
        sqlite3_exec(Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *Compiled = nullptr;
        sqlite3_prepare_v2(Db,
                           "UPDATE customer_order_product SET  fqty=?,fprice=?,famount=?, fstate=?, fattrlist=?  where "
                           "_id=?",
                           -1, &Compiled, nullptr);
        TSqliteStatement Stmt(Compiled);
        for (int I = 0; I < LineCount; ++I) {
            const int Product = I + 1;
            const double Qty = Product % 7 + 1;
            const double Price = PriceOf(Product, Round);
            sqlite3_bind_double(Stmt, 1, Qty);
            sqlite3_bind_double(Stmt, 2, Price);
            sqlite3_bind_double(Stmt, 3, Qty * Price);
            sqlite3_bind_double(Stmt, 4, Product % 9);
            const QByteArray &Attr = AttrTexts[size_t(I)];
            sqlite3_bind_text(Stmt, 5, Attr.constData(), int(Attr.size()), SQLITE_STATIC);
            sqlite3_bind_int(Stmt, 6, C.LineIds[size_t(I)]);
            sqlite3_step(Stmt);
            sqlite3_reset(Stmt);
        }
        sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
    }
}
BENCHMARK(BM_HandWrittenUpdate)->Unit(benchmark::kMillisecond);

// The cart frame re-prices the lines its grid holds after the catalog's prices moved: every line is written.
void BM_RepriceCart(benchmark::State &State)
{
    Cart();
    std::vector<TOrderLine> Lines = ReadOrderLines(CartOrder);
    // The frame keeps its catalog look-up and its write query, as the baseline keeps its connection.
    auto Writer = NewOrdersQuery();
    TCatalogPriceLookup Lookup;
    TNativeQuerySqlite3 Catalog(CatalogDBFile);
    Catalog.SetSQL("update products set fprice=_id*0.37+1+?");
    int Round = 0;
    for (auto _ : State) {
        State.PauseTiming();
        ++Round;
        Catalog.BindFloat(0, (Round % 2) * 0.5); // the prices of this round, as the baseline has them
        Catalog.ExecSQL();
        State.ResumeTiming();
        Lookup.Reset(LineProductIds(Lines));
        const TRepriceResult Result = RepriceCartLines(Lines, std::ref(Lookup), Writer.get());
        benchmark::DoNotOptimize(Result.NewTotal);
        State.PauseTiming();
        Lines = ReadOrderLines(CartOrder); // what the grid then holds
        State.ResumeTiming();
    }
}
BENCHMARK(BM_RepriceCart)->Unit(benchmark::kMillisecond);

// Re-pricing when no price moved, as at every load of the cart: the look-up alone, nothing is written.
void BM_RepriceCartUnchanged(benchmark::State &State)
{
    Cart();
    std::vector<TOrderLine> Lines = ReadOrderLines(CartOrder);
    auto Writer = NewOrdersQuery();
    TCatalogPriceLookup Lookup;
    Lookup.Reset(LineProductIds(Lines));
    RepriceCartLines(Lines, std::ref(Lookup), Writer.get());
    Lines = ReadOrderLines(CartOrder);
    for (auto _ : State) {
        Lookup.Reset(LineProductIds(Lines));
        const TRepriceResult Result = RepriceCartLines(Lines, std::ref(Lookup), Writer.get());
        benchmark::DoNotOptimize(Result.NewTotal);
    }
}
BENCHMARK(BM_RepriceCartUnchanged)->Unit(benchmark::kMillisecond);

// Only the catalog look-up of the lines' products through the price calculator.
void BM_CatalogLookup(benchmark::State &State)
{
    Cart();
    const std::vector<TOrderLine> Lines = ReadOrderLines(CartOrder);
    TCatalogPriceLookup Lookup;
    for (auto _ : State) {
        Lookup.Reset(LineProductIds(Lines));
        TLinePrice P;
        benchmark::DoNotOptimize(Lookup(1, P));
    }
}
BENCHMARK(BM_CatalogLookup)->Unit(benchmark::kMillisecond);

// The same lines with prices given that move every round (no catalog): the computing and writing alone. The lines
// are read again after each round, as the grid then holds them, so that every round writes every line.
void BM_RepriceCartGivenPrices(benchmark::State &State)
{
    Cart();
    std::vector<TOrderLine> Lines = ReadOrderLines(CartOrder);
    auto Writer = NewOrdersQuery();
    int Round = 0;
    for (auto _ : State) {
        ++Round;
        const TRepriceResult Result = RepriceCartLines(
            Lines,
            [Round](int Product, TLinePrice &Out) {
                Out.Price = PriceOf(Product, Round);
                Out.State = Product % 9;
                return true;
            },
            Writer.get());
        benchmark::DoNotOptimize(Result.NewTotal);
        State.PauseTiming();
        Lines = ReadOrderLines(CartOrder);
        State.ResumeTiming();
    }
}
BENCHMARK(BM_RepriceCartGivenPrices)->Unit(benchmark::kMillisecond);

// Reading the lines from the store (the order window's re-pricing does it first).
void BM_ReadLines(benchmark::State &State)
{
    Cart();
    for (auto _ : State)
        benchmark::DoNotOptimize(ReadOrderLines(CartOrder).size());
}
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
