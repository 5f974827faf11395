// A plug-in reading 100 000 products with the customer's prices through the query service (the product query,
// fields asked by name through the binary interface with UTF-16 texts), against the same read through the
// program's own query layer, in the same run.
#include "CoreBenchmarkMain.h"
#include "DemoCatalog.h"
#include "core/uAppEnv.h"
#include "core/uCalcPrice.h"
#include "core/uConst.h"
#include "core/uNativeSQLLite3.h"
#include "core/uProductListSQL.h"
#include "extensions/PluginQueries.h"
#include "extensions/PluginText.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace PluginAPI;
using namespace PluginManager;

namespace
{

// Two benchmarks read the same four fields of each row, one through a query made directly and one
// through the plug-in interfaces, and add up the numbers and text lengths. Both call Catalog()
// before their timed loop, which builds one demo catalog and leaves the settings in AppConst that
// ProductSQL() needs. Each iteration makes, runs and drops its own query, so that cost is part of
// both results.
constexpr int CatalogProducts = 100000;

void Catalog()
{
    static QTemporaryDir dir;
    // The static initialiser runs once per process, so whichever benchmark comes first builds the
    // catalog and the other reuses it. The folder is static too and declared earlier, so it
    // outlasts both benchmarks.
    static const bool built = [] {
        InitAppEnv(dir.path());
        TDemoCatalogOptions options;
        options.Products = CatalogProducts;
        options.WritePictures = false;
        options.WritePackage = false;
        options.WriteClient = false;
        options.WriteUpdate = false;
        BuildDemoCatalog(DataDir, options);
        // The constants are loaded after the build, when the catalog database exists.
        AppConst->LoadLocalConst();
        AppConst->LoadCatalogConst();
        return true;
    }();
    (void)built;
}

QString ProductSQL()
{
    return PluginProductSQL(AppConst->PriceField(), AppConst->StockField(), AppConst->HideOutOfStock(),
                            ProductColumns());
}

// The program's own read: the product select with the price calculator, fields by name.
void BM_OwnQueryLayer(benchmark::State &State)
{
    Catalog();
    for (auto _ : State) {
        auto query = NewCatalogQuery();
        // The statement text is built again in each iteration, inside the measured time.
        query->SetSQL(ProductSQL());
        query->SetCalcRow(std::make_unique<TCalcPrice>());
        query->Open();
        double sum = 0;
        qint64 chars = 0;
        int rows = 0;
        for (; !query->Eof(); query->Next(), ++rows) {
            sum += query->FieldByNameAsFloat("FPRICECALC") + query->FieldByNameAsInteger("_id");
            chars += query->FieldByNameAsString("fnumber").size() + query->FieldByNameAsString("fname").size();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
        // Assigned rather than added up, so the counter shows the rows of one read, however many
        // iterations run.
        State.counters["rows"] = rows;
    }
}

// The same read as a plug-in makes it.
void BM_PluginQueryService(benchmark::State &State)
{
    Catalog();
    // Declared before the provider that is given its address, so it is destroyed after it.
    TPluginManager manager;
    auto provider = TComPtr<IDBQueryProvider>::Attach(
        static_cast<IDBQueryProvider *>(NewServiceProvider<TDBQueryProvider>(&manager, nullptr)));
    // The field names are made once, outside the timed loop.
    const TOleStr price(u"FPRICECALC"), id(u"_id"), number(u"fnumber"), name(u"fname");
    for (auto _ : State) {
        IDBQuery *query = nullptr;
        provider->CreateProductQuery(&query);
        query->Execute();
        double sum = 0;
        qint64 chars = 0;
        int rows = 0;
        // One text object receives both string fields of every row, so each length must be taken
        // before the next call replaces the text.
        TOleStr text;
        for (; !query->Eof(); query->Next(), ++rows) {
            sum += query->FieldAsFloat(price) + query->FieldAsInteger(id);
            query->FieldAsString(text.Place(), number);
            chars += text.Length();
            query->FieldAsString(text.Place(), name);
            chars += text.Length();
        }
        // The query came from the provider as a raw pointer, so it is handed back explicitly in
        // every iteration.
        provider->ReleaseQuery(&query);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
        State.counters["rows"] = rows;
    }
}

BENCHMARK(BM_OwnQueryLayer)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_PluginQueryService)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

int main(int argc, char **argv)
{
    return RunCoreBenchmarks(argc, argv);
}
