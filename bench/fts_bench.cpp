// Benchmark of the full-text table over a 100 000-product demo catalog: building "products_fts5" against a
// hand-written CREATE + INSERT ... SELECT, and a two-word prefix search through the query layer against the same
// raw FTS5 query on the SQLite C API.
#include "CoreBenchmarkMain.h"
#include "DemoCatalog.h"
#include "core/uAppEnv.h"
#include "core/uCatalogHelpers.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uSqliteHandle.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace
{

constexpr int CatalogProducts = 100000;
// These are UTF-8 bytes, 13 for 7 characters, so the benchmarks decode them with QString::fromUtf8
// before building the match expression.
const char *const SearchText = "руч шар";

// The catalog is built once for the whole run.
const QString &CatalogFile()
{
    static QTemporaryDir dir;
    // The lambda runs on the first call only, and its InitAppEnv must stay ahead of the use of
    // DataDir. Benchmarks reach this function before their loops, so building the catalog is not
    // timed.
    static const QString file = [] {
        InitAppEnv(dir.path());
        return BuildDemoCatalog(DataDir, TDemoCatalogOptions::DatabaseOnly(CatalogProducts)).CatalogFile;
    }();
    return file;
}

// sqlite3_exec stops at the first failing statement; the process then aborts instead of letting a
// benchmark time a half-done build.
void RawExec(sqlite3 *Db, const char *Sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(Db, Sql, nullptr, nullptr, &message);
    const TSqliteText error(message);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "fts_bench: %s\n", error.get());
        std::abort();
    }
}

void DropFullTextTable()
{
    sqlite3 *opened = nullptr;
    sqlite3_open(CatalogFile().toUtf8().constData(), &opened);
    const TSqliteConnection db(opened);
    // Both tables go, so a build starts without either, whichever benchmark ran last; a second
    // CREATE of fts_baseline would otherwise fail and abort the run.
    RawExec(db, "DROP TABLE IF EXISTS products_fts5; DROP TABLE IF EXISTS fts_baseline");
}

void BM_BuildFullTextIndex(benchmark::State &State)
{
    CatalogFile();
    for (auto _ : State) {
        State.PauseTiming();
        DropFullTextTable();
        State.ResumeTiming();
        BuildFullTextIndex();
    }
}

void BM_BuildBaselineInsertSelect(benchmark::State &State)
{
    CatalogFile();
    for (auto _ : State) {
        State.PauseTiming();
        DropFullTextTable();
        State.ResumeTiming();
        sqlite3 *opened = nullptr;
        sqlite3_open(CatalogFile().toUtf8().constData(), &opened);
        const TSqliteConnection db(opened);
        // One transaction puts the table and its rows into a single commit. The rowid takes the
        // product's _id, so a match leads straight back to its product.
        RawExec(db, "BEGIN; CREATE VIRTUAL TABLE fts_baseline USING FTS5 (fnumber,fname,fatt_str1,fatt_str2,fatt_str3);"
                    "INSERT INTO fts_baseline (rowid,fnumber,fname,fatt_str1,fatt_str2,fatt_str3) SELECT _id,fnumber,"
                    "fname,fatt_str1,fatt_str2,fatt_str3 FROM products; COMMIT");
    }
}

// The baseline build drops products_fts5 and creates only fts_baseline, and a filtered run may
// skip the builds, so each search benchmark calls this before its loop.
void EnsureFullTextTable()
{
    CatalogFile();
    BuildFullTextIndex();
}

void BM_PrefixSearch(benchmark::State &State)
{
    EnsureFullTextTable();
    int rows = 0;
    for (auto _ : State) {
        auto query = NewCatalogQuery();
        PrepareStatement(*query, "select rowid from products_fts5 where products_fts5 match ?",
                         {FullTextSearchExpression(QString::fromUtf8(SearchText))});
        // Reset in each iteration, so the counter reports one search and not the sum: 40 matches
        // over 1 000 iterations still show 40.
        rows = 0;
        for (query->Open(); !query->Eof(); query->Next())
            rows += query->AsInteger(0) > 0;
        benchmark::DoNotOptimize(rows);
    }
    State.counters["rows"] = rows;
}

void BM_PrefixSearchBaseline(benchmark::State &State)
{
    EnsureFullTextTable();
    // Built once outside the loop, whereas BM_PrefixSearch builds its expression in every timed
    // iteration, so that cost counts only there.
    const QByteArray expression = FullTextSearchExpression(QString::fromUtf8(SearchText)).toUtf8();
    int rows = 0;
    for (auto _ : State) {
        sqlite3 *opened = nullptr;
        sqlite3_open_v2(CatalogFile().toUtf8().constData(), &opened, SQLITE_OPEN_READWRITE, nullptr);
        const TSqliteConnection db(opened);
        sqlite3_stmt *compiled = nullptr;
        sqlite3_prepare_v2(db, "select rowid from products_fts5 where products_fts5 match ?", -1, &compiled, nullptr);
        const TSqliteStatement stmt(compiled);
        sqlite3_bind_text(stmt, 1, expression.constData(), int(expression.size()), SQLITE_TRANSIENT);
        rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rows += sqlite3_column_int(stmt, 0) > 0;
        benchmark::DoNotOptimize(rows);
    }
    State.counters["rows"] = rows;
}

// A fixed count also bounds the untimed drops, which the library would not take into account if it
// chose the count from the timed work.
BENCHMARK(BM_BuildFullTextIndex)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BuildBaselineInsertSelect)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PrefixSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefixSearchBaseline)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return RunCoreBenchmarks(argc, argv);
}
