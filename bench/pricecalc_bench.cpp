// Loading the product list of a 100 000-product demo catalog through the query layer, every field of every row kept
// as a typed value: with the price calculator (the demo customer's rules and discount, the order line amounts and
// the product-list view's attribute columns) against the same load without it.
#include "CoreBenchmarkMain.h"
#include "DemoCatalog.h"
#include "DemoCustomers.h"
#include "core/uAppEnv.h"
#include "core/uAppEnvGridViews.h"
#include "core/uCalcPrice.h"
#include "core/uConst.h"
#include "core/uCustomer.h"
#include "core/uNativeSQLLite3.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <variant>

namespace
{

constexpr int CatalogProducts = 100000;
constexpr int ProductListView = 1;
// The product list's statement for the general list, sorted by name.
const char *const ProductSql =
    "select p.fstate, p.*,  1.0 as FPRICECALC, p.fprice as  FBASEPRICE, 0.0 as FQTY, 0.0 as FAMOUNT, m.fname as "
    "fmanufacturer, pd.fattrlist from products p inner join manufacturer m on  (m._id=p.fidmanufacturer) inner join "
    "products_descr pd on  (pd.product_id=p._id)  where (p._id<>0)    order by p.fname ";

using TValue = std::variant<qint64, double, QString>;

// Reads every row as a grid load does: each field by its type into the row's values, appended to Rows.
int LoadRows(TNativeQuery &Query, std::vector<std::vector<TValue>> &Rows)
{
    Query.SetSQL(ProductSql);
    Query.Open();
    for (; !Query.Eof(); Query.Next()) {
        std::vector<TValue> row;
        // Room for the calculator's columns in both loads, so that both allocate rows of one size.
        row.reserve(32);
        for (int i = 0; i < Query.FieldCount(); ++i)
            switch (Query.FieldType(i)) {
            case NativeFieldType::Integer:
                row.emplace_back(qint64(Query.AsInteger(i)));
                break;
            case NativeFieldType::Float:
                row.emplace_back(Query.AsFloat(i));
                break;
            default:
                row.emplace_back(Query.AsString(i));
            }
        Rows.push_back(std::move(row));
    }
    return int(Rows.size());
}

// The catalog, the local database, the views and the demo customer, made once for the run.
void Prepare()
{
    static QTemporaryDir dir;
    static const bool ready = [] {
        InitAppEnv(dir.path());
        BuildDemoCatalog(DataDir, TDemoCatalogOptions::DatabaseOnly(CatalogProducts));
        AppConst->LoadLocalConst();
        LoadGridViews();
        QString error;
        const nlohmann::ordered_json customers = DemoCustomers()["customers"];
        nlohmann::ordered_json answer = nlohmann::ordered_json::object();
        answer["customer_id"] = "77";
        answer["customer"] = customers[0]["customer"];
        if (!StoreCustomerAnswer(answer, error))
            qFatal("pricecalc_bench: %s", qPrintable(error));
        // One load first, so that both measurements find the catalog in the page cache.
        std::vector<std::vector<TValue>> rows;
        auto query = NewCatalogQuery();
        LoadRows(*query, rows);
        rows = {};
        return true;
    }();
    (void)ready;
}

// Loads the product list once per iteration, with or without the price calculator.
void MeasureLoads(benchmark::State &State, bool WithPrices)
{
    Prepare();
    std::vector<std::vector<TValue>> rows;
    for (auto _ : State) {
        // The previous load's rows are freed outside the measurement.
        State.PauseTiming();
        rows = {};
        State.ResumeTiming();
        auto query = NewCatalogQuery();
        if (WithPrices) {
            auto calc = std::make_unique<TCalcPrice>();
            calc->SetViewId(ProductListView);
            query->SetCalcRow(std::move(calc));
        }
        benchmark::DoNotOptimize(LoadRows(*query, rows));
    }
    State.counters["rows"] = double(rows.size());
    State.counters["fields"] = rows.empty() ? 0 : double(rows.front().size());
}

void BM_LoadProducts(benchmark::State &State)
{
    MeasureLoads(State, false);
}

void BM_LoadProductsWithPrices(benchmark::State &State)
{
    MeasureLoads(State, true);
}

BENCHMARK(BM_LoadProducts)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_LoadProductsWithPrices)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char **argv)
{
    // Freed rows stay with the process: otherwise each load pays for giving the heap back and taking it again, which
    // depends on the order of small frees more than on the work measured.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 256 << 20);
    return RunCoreBenchmarks(argc, argv);
}
