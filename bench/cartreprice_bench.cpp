// Re-pricing a cart of 1 000 lines against one hand-written UPDATE of the same lines with the same prices (the SQLite
// C API, one compiled statement in one transaction). The target reads the lines, looks each product up, computes
// the amounts on the money rule and writes every line; a second target takes the prices from the catalog.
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
            Catalog.SetSQL("create table products (_id integer primary key, fprice real, fstate integer)");
            Catalog.ExecSQL();
            Catalog.SetSQL("begin");
            Catalog.ExecSQL();
            for (int P = 1; P <= LineCount; ++P) {
                Catalog.SetSQL(QString("insert into products values (%1, %2, %3)").arg(P).arg(P * 0.37 + 1).arg(P % 9));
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

// The price of product P in round R: changes every round so every line is written.
double PriceOf(int Product, int Round)
{
    return Product * 0.37 + 1 + (Round % 2) * 0.5;
}

void BM_HandWrittenUpdate(benchmark::State &State)
{
    TBenchCart &C = Cart();
    sqlite3 *Opened = nullptr;
    sqlite3_open(OrdersDBFile.toUtf8().constData(), &Opened);
    const TSqliteConnection Db(Opened);
    sqlite3_busy_timeout(Db, 5000);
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
            sqlite3_bind_text(Stmt, 5, "", 0, SQLITE_STATIC);
            sqlite3_bind_int(Stmt, 6, C.LineIds[size_t(I)]);
            sqlite3_step(Stmt);
            sqlite3_reset(Stmt);
        }
        sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
    }
}
BENCHMARK(BM_HandWrittenUpdate)->Unit(benchmark::kMillisecond);

// The cart frame re-prices the lines its grid holds.
void BM_RepriceCart(benchmark::State &State)
{
    Cart();
    const std::vector<TOrderLine> Lines = ReadOrderLines(CartOrder);
    auto Writer = NewOrdersQuery(); // the frame's own query for its writes, as the baseline keeps its connection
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
    }
}
BENCHMARK(BM_RepriceCart)->Unit(benchmark::kMillisecond);

void BM_RepriceCartFromCatalog(benchmark::State &State)
{
    Cart();
    for (auto _ : State) {
        TCatalogPriceLookup Lookup;
        const TRepriceResult Result = RepriceCartLines(CartOrder, std::ref(Lookup));
        benchmark::DoNotOptimize(Result.NewTotal);
    }
}
BENCHMARK(BM_RepriceCartFromCatalog)->Unit(benchmark::kMillisecond);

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
