// Evaluating one typical product-cell template (a field reference, an "If" and a "Calc" block with ROUND) for each of
// the 100 000 loaded rows of the product list, against reading those rows with the raw SQLite step loop.
#include "GridBench.h"
#include "WidgetBenchmarkMain.h"
#include "extensions/uIFF.h"

namespace
{

constexpr int Products = 100000;

const char *CellTemplate = "<b>[@FNAME]</b>[If Greater][@FQTY][Store:0][Begin] <font color=\"clgreen\">(в корзине)"
                           "</font>[End] [Calc][@FAMOUNT][Begin]RESULT = ROUND(@FBASEPRICE * 1.2, 2, rsMid)[ExpEnd] р.";

void BM_RawStepLoop(benchmark::State &State)
{
    RunRawStepLoop(State, Products);
}
BENCHMARK(BM_RawStepLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CellTemplate(benchmark::State &State)
{
    const QString &file = BenchCatalog(Products);
    SetTemplateDefaults(QString(), QStringLiteral("р."), QStringLiteral(".jpg"), QString());
    TBenchGrid bench(file);
    bench.Load();
    TVTGrid &grid = *bench.Grid;
    TVTGridColumn *column = grid.GridColumnByIndex(0);
    const QString script = QString::fromUtf8(CellTemplate);
    qsizetype length = 0;
    for (auto _ : State) {
        for (int node = 0; node < grid.GetRecordCount(); ++node) {
            TVTGridDataClass *row = grid.NodeData(node);
            const QString text = EvaluateTemplate(nullptr, script, &grid, false, QString(), row, column);
            length += text.size();
        }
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
