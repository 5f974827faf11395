// Benchmarks of browsing the 100 000-product demo catalog, each against a hand-written baseline in the same run:
// counting the products of every category against one GROUP BY query; a two-word search in the product list, from
// the text to the rows in its grid with the customer's prices, against the same full-text statement read raw; and
// showing a category of about 1 000 products against its statement read raw.
#include "DemoCatalog.h"
#include "app/frames/uFrameProducts.h"
#include "controls/uApplication.h"
#include "controls/uVTGrid.h"
#include "core/uAppEnv.h"
#include "core/uAppEnvGridViews.h"
#include "core/uCatalogHelpers.h"
#include "core/uCategoryThread.h"
#include "core/uCategoryTree.h"
#include "core/uConst.h"
#include "core/uProductListSQL.h"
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
        AppConst->SetCategoryVariantId(-1);
        AppConst->SetSearchMode(2);
        BuildFullTextIndex();
        LoadGridViews();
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

// The two searches the benchmarks alternate (each a change, so each reads).
const QString SearchTexts[] = {QStringLiteral("руч шар"), QStringLiteral("руч гел")};

// Reads a statement with its bound texts on the SQLite C API into plain values; returns the number of rows.
int ReadRaw(const TProductListStatement &Statement)
{
    const TSqliteConnection db = OpenRaw();
    sqlite3_stmt *compiled = nullptr;
    const QByteArray sql = Statement.SQL.toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &compiled, nullptr);
    const TSqliteStatement stmt(compiled);
    for (int i = 0; i < Statement.Params.size(); ++i) {
        const QByteArray text = Statement.Params[i].toUtf8();
        sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    int rows = 0;
    std::vector<QString> texts;
    std::vector<double> numbers;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                texts.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                                  sqlite3_column_bytes(stmt, c)));
            else
                numbers.push_back(sqlite3_column_double(stmt, c));
    }
    benchmark::DoNotOptimize(texts.data());
    return rows;
}

// The main product list as the main window has it, reading at once, with the category tree's rows.
struct TBrowse {
    TCategoryTree Tree;
    std::unique_ptr<TfFrameProducts> Frame;

    TBrowse()
    {
        CatalogFile();
        FillCategoryTree(Tree, TCategoryTreeOptions::FromAppConst(false), -1);
        Frame.reset(CreateFrameProducts(nullptr, nullptr));
        Frame->resize(1000, 700);
        Frame->SetDelayOpen(false);
        // The category tree's part: the search shows the search result node.
        Frame->SetOnFrameEvent([this](TfFrameBase *, int Code, QObject *) {
            if (Code == fmShowGeneralList)
                Show(ciGeneralList);
        });
    }

    void Show(int CategoryId)
    {
        TCategoryNode *node = Tree.FindNodeById(CategoryId);
        Frame->ShowCategory(CategoryId, -1, -1, node ? node->Row() : nullptr);
    }

    void WaitLoaded() const
    {
        WaitWhile([this] { return Frame->Grid()->Loading() || !Frame->Grid()->DataLoaded(); }, 1);
    }
};

// The two categories whose product counts come closest to 1 000.
std::pair<int, int> CategoriesOfAboutAThousand()
{
    const TSqliteConnection db = OpenRaw();
    sqlite3_stmt *compiled = nullptr;
    sqlite3_prepare_v2(db,
                       "select category_id from product_to_category group by category_id order by "
                       "abs(count(*) - 1000) limit 2",
                       -1, &compiled, nullptr);
    const TSqliteStatement stmt(compiled);
    sqlite3_step(stmt);
    const int first = sqlite3_column_int(stmt, 0);
    sqlite3_step(stmt);
    return {first, sqlite3_column_int(stmt, 0)};
}

void BM_SearchTwoWords(benchmark::State &State)
{
    TBrowse browse;
    int turn = 0;
    for (auto _ : State) {
        browse.Frame->ApplySearch(SearchTexts[turn++ % 2]);
        browse.WaitLoaded();
    }
    State.counters["rows"] = browse.Frame->Grid()->GetRecordCount();
}

void BM_SearchTwoWordsRawBaseline(benchmark::State &State)
{
    CatalogFile();
    TProductListSource source = TProductListSource::FromAppConst(TProductListKind::GeneralList);
    int turn = 0, rows = 0;
    for (auto _ : State) {
        source.SearchText = SearchTexts[turn++ % 2];
        rows = ReadRaw(ProductListSQL(source));
    }
    State.counters["rows"] = rows;
}

void BM_ShowCategory(benchmark::State &State)
{
    TBrowse browse;
    const auto [first, second] = CategoriesOfAboutAThousand();
    int turn = 0;
    for (auto _ : State) {
        browse.Show(turn++ % 2 ? second : first);
        browse.WaitLoaded();
    }
    State.counters["rows"] = browse.Frame->Grid()->GetRecordCount();
}

void BM_ShowCategoryRawBaseline(benchmark::State &State)
{
    CatalogFile();
    const auto [first, second] = CategoriesOfAboutAThousand();
    TProductListSource source = TProductListSource::FromAppConst(TProductListKind::Category);
    int turn = 0, rows = 0;
    for (auto _ : State) {
        source.CategoryId = turn++ % 2 ? second : first;
        rows = ReadRaw(ProductListSQL(source));
    }
    State.counters["rows"] = rows;
}

BENCHMARK(BM_CategoryCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CategoryCountGroupByBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoWordsRawBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowCategory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowCategoryRawBaseline)->Unit(benchmark::kMillisecond);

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
