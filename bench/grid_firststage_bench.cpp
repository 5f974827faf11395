// How soon a load reaches the grid, on a 1 500-product and a 100 000-product demo catalog: the start stage (the
// grid emptied, the loading panel shown) and the first row built by the loader (the statement opened and its first
// row read). Neither may grow with the catalog.
#include "GridBench.h"
#include "WidgetBenchmarkMain.h"

#include <condition_variable>
#include <mutex>

namespace
{

// Waits until the grid has handled the start stage of the load begun after Before loads had ended. A short load may
// start and end within one turn of the wait, so that the grid is seen loading never: its end counts as well.
void WaitForStartStage(TBenchGrid &Grid, int Before)
{
    WaitWhile([&] { return !Grid.Grid->Loading() && Grid.Loads == Before; }, 1);
}

// Time from RefreshData until the grid has handled the start stage.
void BM_GridFirstStage(benchmark::State &State)
{
    const QString &file = BenchCatalog(int(State.range(0)));
    TBenchGrid grid(file);
    grid.Load();
    for (auto _ : State) {
        const int before = grid.Loads;
        grid.Grid->RefreshData();
        WaitForStartStage(grid, before);
        State.PauseTiming();
        grid.Grid->CloseData();
        WaitForGridLoads();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_GridFirstStage)->Arg(1500)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Time from RefreshData until the loader has built the first row object.
void BM_GridFirstRow(benchmark::State &State)
{
    const QString &file = BenchCatalog(int(State.range(0)));
    TBenchGrid grid(file);
    grid.Load();
    std::mutex lock;
    std::condition_variable built;
    bool first = false;
    grid.Grid->RowFactory = [&](std::shared_ptr<TVTGridDataDefs> defs) {
        {
            std::lock_guard guard(lock);
            if (!first) {
                first = true;
                built.notify_all();
            }
        }
        return std::make_unique<TVTGridDataClass>(std::move(defs));
    };
    for (auto _ : State) {
        {
            std::lock_guard guard(lock);
            first = false;
        }
        const int before = grid.Loads;
        grid.Grid->RefreshData();
        WaitForStartStage(grid, before);
        {
            std::unique_lock guard(lock);
            built.wait(guard, [&] { return first; });
        }
        State.PauseTiming();
        grid.Grid->CloseData();
        WaitForGridLoads();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_GridFirstRow)->Arg(1500)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
