// Heap taken by the 100 000 products of a demo catalog loaded into a grid set up as the product list (rows, nodes
// and the view's own bookkeeping) against the same values read into plain per-row typed vectors. The heap in use
// is read from the allocator before and after (all arenas); the counters give bytes per row and their ratio.
#include "GridBench.h"
#include "WidgetBenchmarkMain.h"

#include <malloc.h>

namespace
{

constexpr int Products = 100000;

double HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

double PlainBytes = 0;

void BM_PlainRowsMemory(benchmark::State &State)
{
    const QString &file = BenchCatalog(Products);
    const QString sql = ProductListSQL(file);
    for (auto _ : State) {
        const double before = HeapInUse();
        std::vector<TPlainRow> rows = ReadPlainRows(file, sql);
        PlainBytes = HeapInUse() - before;
        benchmark::DoNotOptimize(rows.data());
    }
    State.counters["bytes_per_row"] = PlainBytes / Products;
}
BENCHMARK(BM_PlainRowsMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GridRowsMemory(benchmark::State &State)
{
    TBenchGrid grid(BenchCatalog(Products));
    double bytes = 0;
    for (auto _ : State) {
        grid.Grid->CloseData();
        WaitForGridLoads();
        const double before = HeapInUse();
        grid.Load();
        bytes = HeapInUse() - before;
    }
    State.counters["bytes_per_row"] = bytes / Products;
    State.counters["ratio_to_plain"] = PlainBytes > 0 ? bytes / PlainBytes : 0;
}
BENCHMARK(BM_GridRowsMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
