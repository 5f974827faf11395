// Reading a large product table: the SQLite C API directly (baseline) against TNativeQuerySqlite3 with typed
// field access by index. Both read every column of 100 000 rows of 20 columns.
#include "core/uNativeSQLLite3.h"
#include "core/uSqliteHandle.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace
{

// The fill loop and both items-per-second figures use this count, so a change keeps table and
// rates in step, and one item is one row.
constexpr int RowCount = 100000;
// _id is an integer primary key and so the row's own key in SQLite. The rows come in stored order
// with no sort step, which keeps sorting out of both timings.
constexpr const char *SelectSQL = "select * from products order by _id";

// Column layout: _id, then integer, real and text columns in turn.
int ColumnKind(int Column)
{
    // Kinds run 1 integer, 2 real, 3 text: column 1 gives 1, column 3 gives 3, column 4 gives 1
    // again. Over 20 columns that makes 8 integer, 6 real and 6 text columns. The table's
    // creation, the fill and both readers rely on this one rule.
    return Column == 0 ? 1 : 1 + (Column - 1) % 3;
}

struct TBenchDatabase {
    // Must stay declared before File, whose initializer asks this folder for its path.
    QTemporaryDir Dir;
    QString File;

    TBenchDatabase() : File(Dir.filePath(QStringLiteral("catalog.sqlite3")))
    {
        sqlite3 *opened = nullptr;
        sqlite3_open(File.toUtf8().constData(), &opened);
        const TSqliteConnection db(opened);
        std::string create = "create table products (_id integer primary key";
        std::string insert = "insert into products values (?";
        for (int c = 1; c < 20; ++c) {
            // The empty first entry is padding, because ColumnKind starts at 1.
            static const char *types[] = {"", "integer", "real", "text"};
            create += ", f" + std::to_string(c) + " " + types[ColumnKind(c)];
            insert += ", ?";
        }
        sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr);
        // One transaction around all inserts; otherwise SQLite would commit each of the 100 000
        // rows separately.
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt *compiled = nullptr;
        sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &compiled, nullptr);
        TSqliteStatement stmt(compiled);
        for (int row = 1; row <= RowCount; ++row) {
            sqlite3_bind_int(stmt, 1, row);
            for (int c = 1; c < 20; ++c) {
                switch (ColumnKind(c)) {
                case 1:
                    // Parameters count from 1, so column c is bound to c + 1. The largest product,
                    // 100000 * 19, still fits an int; row 123 of column 4 stores 492.
                    sqlite3_bind_int(stmt, c + 1, row * c % 1000);
                    break;
                case 2:
                    sqlite3_bind_double(stmt, c + 1, row * 0.25 + c);
                    break;
                default:
                    // Text columns 3, 9 and 15 get Cyrillic text, 6, 12 and 18 plain ASCII, so
                    // both short and multi-byte UTF-8 are read. Row 1 of column 3 ends in 34 (31 +
                    // 3).
                    const std::string text =
                        (c % 2 ? "Товар каталога № " : "Product article ") + std::to_string(row * 31 + c);
                    // SQLite has to copy the text, since this local string is gone before the step
                    // runs.
                    sqlite3_bind_text(stmt, c + 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(stmt);
            // A statement must be reset before its parameters can be bound again for the next row.
            sqlite3_reset(stmt);
        }
        stmt.reset();
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    }
};

TBenchDatabase &Database()
{
    // Built by the first caller and shared by later ones, so the fill runs once per process.
    static TBenchDatabase database;
    return database;
}

void BM_RawSqliteRead(benchmark::State &state)
{
    // Fetched ahead of the timed loop, which keeps the table's creation out of this measurement.
    const QByteArray file = Database().File.toUtf8();
    for (auto _ : state) {
        // The same connection flags as the query's, so that only the query layer's own cost shows.
        sqlite3 *opened = nullptr;
        sqlite3_open_v2(file.constData(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        const TSqliteConnection db(opened);
        sqlite3_stmt *compiled = nullptr;
        sqlite3_prepare_v2(db, SelectSQL, -1, &compiled, nullptr);
        const TSqliteStatement stmt(compiled);
        qint64 ints = 0, bytes = 0;
        double reals = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < 20; ++c)
                switch (ColumnKind(c)) {
                case 1:
                    ints += sqlite3_column_int(stmt, c);
                    break;
                case 2:
                    reals += sqlite3_column_double(stmt, c);
                    break;
                default:
                    // The text is asked for before its size, so the byte count is that of the
                    // UTF-8 form.
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                    bytes += sqlite3_column_bytes(stmt, c);
                }
        benchmark::DoNotOptimize(ints + bytes + reals);
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}

void BM_NativeQueryRead(benchmark::State &state)
{
    for (auto _ : state) {
        // A new query for each iteration, so opening and preparing are timed here as in the raw
        // loop.
        TNativeQuerySqlite3 q(Database().File);
        q.SetSQL(QString::fromLatin1(SelectSQL));
        q.Open();
        qint64 ints = 0, chars = 0;
        double reals = 0;
        // Declared outside the loops so that one string serves every text field.
        QString text;
        while (!q.Eof()) {
            for (int c = 0; c < 20; ++c)
                switch (ColumnKind(c)) {
                case 1:
                    ints += q.AsInteger(c);
                    break;
                case 2:
                    reals += q.AsFloat(c);
                    break;
                default:
                    q.AsString(c, text);
                    // Counts UTF-16 units where the raw loop counts UTF-8 bytes, so the two sums
                    // differ for Cyrillic text.
                    chars += text.size();
                }
            q.Next();
        }
        q.Close();
        benchmark::DoNotOptimize(ints + chars + reals);
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}

} // namespace

BENCHMARK(BM_RawSqliteRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeQueryRead)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
