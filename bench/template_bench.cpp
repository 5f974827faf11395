// Producing one typical product-cell template (a field reference, an "If" and a "Calc" block with ROUND) through the
// product list's own cell path for each of its 100 000 loaded rows, against reading those rows with the raw SQLite
// step loop and building the same cell texts by hand.
#include "GridBench.h"
#include "WidgetBenchmarkMain.h"
#include "core/uFloatText.h"
#include "extensions/SCR_VM.h"
#include "extensions/uIFF.h"
#include "extensions/uVTGridTemplates.h"

#include <vector>

namespace
{

constexpr int Products = 100000;

const char *CellTemplate = "<b>[@FNAME]</b>[If Greater][@FQTY][Store:0][Begin] <font color=\"clgreen\">(в корзине)"
                           "</font>[End] [Calc][@FAMOUNT][Begin]RESULT = ROUND(@FBASEPRICE * 1.2, 2, rsMid)[ExpEnd] р.";

// The product list's rows read with the raw step loop: the name, quantity, amount and base price columns that the
// template reads, by sqlite3_column_*, and the cell texts built by hand from them (the price with a fifth added,
// rounded to cents halves to even, in the general number form). Calls Row for each text.
template <typename TRowText> void ReadCellTextsRaw(const QString &CatalogFile, const QString &Sql, TRowText Row)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(CatalogFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = Sql.toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
    auto column = [stmt](const char *name) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            if (sqlite3_stricmp(sqlite3_column_name(stmt, c), name) == 0)
                return c;
        return -1;
    };
    const int nameColumn = column("FNAME"), qtyColumn = column("FQTY"), amountColumn = column("FAMOUNT"),
              priceColumn = column("FBASEPRICE");
    const QString open = QStringLiteral("<b>"), close = QStringLiteral("</b>"),
                  inCart = QStringLiteral(" <font color=\"clgreen\">(в корзине)</font>"),
                  currency = QStringLiteral(" р.");
    double amounts = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(stmt, nameColumn));
        const int nameBytes = sqlite3_column_bytes(stmt, nameColumn);
        const double qty = sqlite3_column_double(stmt, qtyColumn);
        amounts += sqlite3_column_double(stmt, amountColumn);
        const double price = RoundValue(2, 1, sqlite3_column_double(stmt, priceColumn) * 1.2);
        QString text;
        text.reserve(96);
        text += open;
        text += QString::fromUtf8(name, nameBytes);
        text += close;
        if (qty > 0)
            text += inCart;
        text += u' ';
        text += FloatToStrDot(price);
        text += currency;
        Row(text);
    }
    benchmark::DoNotOptimize(amounts);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void BM_RawStepLoopHandBuilt(benchmark::State &State)
{
    const QString &file = BenchCatalog(Products);
    const QString sql = ProductListSQL(file);
    qsizetype length = 0;
    auto add = [&length](const QString &text) { length += text.size(); };
    ReadCellTextsRaw(file, sql, add);
    for (auto _ : State)
        ReadCellTextsRaw(file, sql, add);
    benchmark::DoNotOptimize(length);
    State.SetItemsProcessed(State.iterations() * Products);
}
BENCHMARK(BM_RawStepLoopHandBuilt)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CellTemplate(benchmark::State &State)
{
    const QString &file = BenchCatalog(Products);
    SetTemplateDefaults(QString(), QStringLiteral("р."), QStringLiteral(".jpg"), QString());
    InstallGridCellTemplates();
    TBenchGrid bench(file);
    bench.Load();
    TVTGrid &grid = *bench.Grid;
    // The name column of the product list carries the template, as a catalog's HTML column does.
    int nameColumn = -1;
    for (int c = 0; c < grid.ColumnCount() && nameColumn < 0; ++c)
        if (grid.GridColumnByIndex(c)->FieldName().compare(QStringLiteral("fname"), Qt::CaseInsensitive) == 0)
            nameColumn = c;
    if (nameColumn < 0 || grid.GetRecordCount() != Products) {
        State.SkipWithError("the product list has no name column or not every product");
        return;
    }
    TVTGridColumn *column = grid.GridColumnByIndex(nameColumn);
    column->SetIsHTML(true);
    column->SetScript(QString::fromUtf8(CellTemplate));

    // The texts must be those that the hand-built baseline makes, row for row.
    std::vector<QString> expected;
    expected.reserve(Products);
    ReadCellTextsRaw(file, ProductListSQL(file), [&expected](const QString &text) { expected.push_back(text); });
    for (int node = 0; node < grid.GetRecordCount(); ++node)
        if (grid.GetCellText(node, nameColumn) != expected[std::size_t(node)]) {
            State.SkipWithError(("row " + std::to_string(node) + " differs from the hand-built text: " +
                                 grid.GetCellText(node, nameColumn).toStdString() + " | " +
                                 expected[std::size_t(node)].toStdString())
                                    .c_str());
            return;
        }

    qsizetype length = 0;
    for (auto _ : State) {
        for (int node = 0; node < grid.GetRecordCount(); ++node)
            length += grid.GetCellText(node, nameColumn).size();
    }
    benchmark::DoNotOptimize(length);
    State.counters["rows"] = grid.GetRecordCount();
    State.SetItemsProcessed(State.iterations() * grid.GetRecordCount());
}
BENCHMARK(BM_CellTemplate)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
