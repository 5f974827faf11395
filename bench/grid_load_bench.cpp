// Loading every product of a 100 000-product demo catalog into a grid set up as the product list (its loader, its
// view applied, its sort, nodes handed to the view) against the raw SQLite step loop reading the same statement into
// plain typed vectors, apart and in turn. Each first reads once untimed, so both run on a heap that has grown already
// (a first read into fresh memory costs both sides page faults that have nothing to do with the grid).
#include "GridBench.h"
#include "WidgetBenchmarkMain.h"

#include <chrono>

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

// Both in turn in every iteration, so that the ratio of the grid to the raw loop holds for one stretch of machine
// load: the grid's loads are the timed time, the counters give the raw loop's and the ratio.
void BM_GridLoadAgainstRaw(benchmark::State &State)
{
    const QString &file = BenchCatalog(Products);
    const QString sql = ProductListSQL(file);
    TBenchGrid grid(file);
    grid.Load();
    ReadPlainRows(file, sql);
    double gridSeconds = 0, rawSeconds = 0;
    for (auto _ : State) {
        auto start = std::chrono::steady_clock::now();
        {
            std::vector<TPlainRow> rows = ReadPlainRows(file, sql);
            benchmark::DoNotOptimize(rows.data());
        }
        rawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        grid.Load();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gridSeconds += seconds;
        State.SetIterationTime(seconds);
    }
    State.counters["raw_ms"] = rawSeconds * 1000 / double(State.iterations());
    State.counters["ratio"] = gridSeconds / rawSeconds;
}
BENCHMARK(BM_GridLoadAgainstRaw)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
