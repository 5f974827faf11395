// Shared set-up of the grid benchmarks: demo catalogs built once per run, the product list's statement over every
// product, a grid configured as the product list with its view, and waiting for its loads.
#pragma once

#include "DemoCatalog.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridDataThread.h"
#include "core/uAppEnv.h"
#include "core/uAppEnvGridViews.h"
#include "core/uNativeSQLLite3.h"
#include "platform/uThread.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>

// A demo catalog of Products products (pictures, package and client folder left out), built once per run. The first
// one built is the program's data folder, so its grid views are the registry's.
inline const QString &BenchCatalog(int Products)
{
    static std::map<int, std::pair<std::unique_ptr<QTemporaryDir>, QString>> catalogs;
    auto &entry = catalogs[Products];
    if (entry.second.isEmpty()) {
        entry.first = std::make_unique<QTemporaryDir>();
        const bool first = catalogs.size() == 1;
        if (first)
            InitAppEnv(entry.first->path());
        TDemoCatalogOptions options;
        options.Products = Products;
        options.WritePictures = false;
        options.WritePackage = false;
        options.WriteClient = false;
        entry.second = BuildDemoCatalog(entry.first->path(), options).CatalogFile;
        if (first)
            LoadGridViews();
    }
    return entry.second;
}

// The product list's statement of the general list: every product with its stock, prices, manufacturer and
// attribute list, in article order.
inline QString ProductListSQL(const QString &CatalogFile)
{
    TNativeQuerySqlite3 query(CatalogFile);
    query.SetSQL(QStringLiteral("select * from products where _id=0 limit 1"));
    query.Open();
    query.Eof();
    QString columns;
    for (int i = 0; i < query.FieldCount(); ++i)
        if (query.FieldName(i).toLower() != QStringLiteral("fstate"))
            columns += QStringLiteral("p.") + query.FieldName(i) + u',';
    return QStringLiteral("select p.fstate,") + columns +
           QStringLiteral(" 1.0 as FPRICECALC, p.FPRICE as  FBASEPRICE, 0.0 as FQTY, 0.0 as FAMOUNT, m.fname as "
                          "fmanufacturer, pd.fattrlist  from products p  inner join manufacturer m on  "
                          "(m._id=p.fidmanufacturer) inner join products_descr pd on  (pd.product_id=p._id)  where "
                          "(p._id<>0)    order by p.fnumber ");
}

// A grid set up as the product list: its view (catalog view 1, the price shown as FPRICECALC), sorting on, no
// delayed start, reading CatalogFile.
struct TBenchGrid {
    std::unique_ptr<TVTGrid> Grid = std::make_unique<TVTGrid>();
    int Loads = 0;

    explicit TBenchGrid(const QString &CatalogFile)
    {
        Grid->setObjectName(QStringLiteral("products"));
        Grid->resize(1000, 700);
        Grid->SetDelayOpen(false);
        Grid->SetSortSupport(true);
        Grid->SetIDViewPort(1);
        Grid->SetSQL(ProductListSQL(CatalogFile));
        Grid->OnViewportGetFieldName = [](const TVTGridViewport &, const TVTGridViewportColumn &, QString &name) {
            if (name.compare(QStringLiteral("fprice"), Qt::CaseInsensitive) == 0)
                name = QStringLiteral("FPRICECALC");
        };
        Grid->OnCreateNativeQuery = [CatalogFile](TVTGridDataThread &, std::unique_ptr<TNativeQuery> &query) {
            query = std::make_unique<TNativeQuerySqlite3>(CatalogFile, TSqliteOpenMode::ReadOnly);
        };
        Grid->OnAfterDataLoad = [this](TVTGrid &) { ++Loads; };
    }

    // Loads every row and waits for the load to complete.
    void Load()
    {
        const int before = Loads;
        Grid->RefreshData();
        WaitWhile([&] { return Loads == before; }, 1);
    }
};

// Waits until no grid load runs any more.
inline void WaitForGridLoads()
{
    WaitWhile([] { return TVTGridDataThread::RunningCount() > 0; }, 1);
}

// One row read by the plain baseline: the values in typed vectors.
struct TPlainRow {
    std::vector<qint32> Integers;
    std::vector<double> Floats;
    std::vector<QString> Texts;
};

// The raw SQLite step loop: reads Sql into plain typed vectors, each column by the type of its first value (as the
// grid types its fields).
inline std::vector<TPlainRow> ReadPlainRows(const QString &CatalogFile, const QString &Sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(CatalogFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = Sql.toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
    std::vector<TPlainRow> rows;
    std::vector<int> types;
    int integers = 0, floats = 0, texts = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const int count = sqlite3_column_count(stmt);
        if (types.empty()) {
            for (int c = 0; c < count; ++c) {
                types.push_back(sqlite3_column_type(stmt, c));
                integers += types.back() == SQLITE_INTEGER;
                floats += types.back() == SQLITE_FLOAT;
            }
            texts = count - integers - floats;
        }
        TPlainRow &row = rows.emplace_back();
        row.Integers.reserve(std::size_t(integers));
        row.Floats.reserve(std::size_t(floats));
        row.Texts.reserve(std::size_t(texts));
        for (int c = 0; c < count; ++c)
            switch (types[std::size_t(c)]) {
            case SQLITE_INTEGER:
                row.Integers.push_back(sqlite3_column_int(stmt, c));
                break;
            case SQLITE_FLOAT:
                row.Floats.push_back(sqlite3_column_double(stmt, c));
                break;
            default:
                row.Texts.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                                      sqlite3_column_bytes(stmt, c)));
            }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// The baseline of the grid benchmarks: reading the product list's rows of a catalog of Products products with the raw
// step loop. One untimed read first, so that it runs on a heap that has grown already, as the grid does.
inline void RunRawStepLoop(benchmark::State &State, int Products)
{
    const QString &file = BenchCatalog(Products);
    const QString sql = ProductListSQL(file);
    ReadPlainRows(file, sql);
    for (auto _ : State) {
        std::vector<TPlainRow> rows = ReadPlainRows(file, sql);
        benchmark::DoNotOptimize(rows.data());
    }
    State.SetItemsProcessed(State.iterations() * Products);
}
