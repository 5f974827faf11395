// Benchmarks of browsing the 100 000-product demo catalog, each against a hand-written baseline in the same run:
// counting the products of every category against one GROUP BY query.
#include "DemoCatalog.h"
#include "controls/uApplication.h"
#include "core/uAppEnv.h"
#include "core/uCategoryThread.h"
#include "core/uCategoryTree.h"
#include "core/uConst.h"
#include "core/uSqliteHandle.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace
{

constexpr int CatalogProducts = 100000;

// The catalog is built once for the whole run; the program's constants are read from it.
const QString &CatalogFile()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        InitAppEnv(dir.path());
        TDemoCatalogOptions options;
        options.Products = CatalogProducts;
        options.WritePictures = false;
        options.WritePackage = false;
        options.WriteClient = false;
        options.SearchSetting = 2;
        const QString catalog = BuildDemoCatalog(DataDir, options).CatalogFile;
        AppConst->LoadLocalConst();
        AppConst->LoadCatalogConst();
        AppConst->SetCalcCategoryTree(1);
        return catalog;
    }();
    return file;
}

TSqliteConnection OpenRaw()
{
    sqlite3 *opened = nullptr;
    sqlite3_open_v2(CatalogFile().toUtf8().constData(), &opened, SQLITE_OPEN_READWRITE, nullptr);
    return TSqliteConnection(opened);
}

// Every category's count, stored in the tree and added to its parents, from start to the end of the thread.
void BM_CategoryCount(benchmark::State &State)
{
    CatalogFile();
    TCategoryTree tree;
    FillCategoryTree(tree, TCategoryTreeOptions::FromAppConst(false), -1);
    for (auto _ : State) {
        StartCategoryThread(tree);
        WaitWhile([] { return CategoryThreadRunning(); }, 1);
    }
    State.counters["categories"] = [&] {
        int n = 0;
        for (TCategoryNode *node = tree.First(); node; node = tree.Next(node))
            ++n;
        return n;
    }();
}

void BM_CategoryCountGroupByBaseline(benchmark::State &State)
{
    CatalogFile();
    for (auto _ : State) {
        const TSqliteConnection db = OpenRaw();
        sqlite3_stmt *compiled = nullptr;
        sqlite3_prepare_v2(db,
                           "select p2c.category_id, count(p._id) from products p join product_to_category p2c on "
                           "p._id = p2c.product_id group by p2c.category_id",
                           -1, &compiled, nullptr);
        const TSqliteStatement stmt(compiled);
        int total = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            total += sqlite3_column_int(stmt, 1);
        benchmark::DoNotOptimize(total);
    }
}

BENCHMARK(BM_CategoryCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CategoryCountGroupByBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    TCatalogApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
