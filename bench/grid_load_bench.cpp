// Loading every product of a 100 000-product demo catalog into a grid set up as the product list (its loader, its
// view applied, its sort, nodes handed to the view) against the raw SQLite step loop reading the same statement into
// plain typed vectors. Each first reads once untimed, so both run on a heap that has grown already (a first read
// into fresh memory costs both sides page faults that have nothing to do with the grid).
#include "GridBench.h"
#include "WidgetBenchmarkMain.h"

namespace
{

constexpr int Products = 100000;

void BM_RawStepLoop(benchmark::State &State)
{
    RunRawStepLoop(State, Products);
}
BENCHMARK(BM_RawStepLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GridLoad(benchmark::State &State)
{
    const QString &file = BenchCatalog(Products);
    TBenchGrid grid(file);
    grid.Load();
    for (auto _ : State)
        grid.Load();
    State.counters["rows"] = grid.Grid->GetRecordCount();
    State.SetItemsProcessed(State.iterations() * Products);
}
BENCHMARK(BM_GridLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
