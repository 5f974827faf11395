// The first two-word quick filter and the first sort by one text column after a fresh load of the 100 000 products
// of a demo catalog in a grid set up as the product list (the grid reloads before every timed step, so nothing kept
// from an earlier filter or sort helps it), against a plain loop that lowers the same texts and tests the words, and
// against extracting the lowered keys and std::stable_sort; also a repeated filter and sort on a loaded grid.
#include "GridBench.h"
#include "WidgetBenchmarkMain.h"
#include "controls/uVTGridModel.h"
#include "core/uNativeSQL.h"
#include "core/uVTGridMatch.h"

#include <algorithm>
#include <chrono>

namespace
{

constexpr int Products = 100000;
// The first-step benchmarks reload the grid before each step: a fixed count keeps the run short.
constexpr int FirstSteps = 8;
const QString Filters[] = {QStringLiteral("ручка синяя"), QStringLiteral("тетрадь клетка")};

TBenchGrid &LoadedGrid()
{
    static TBenchGrid grid(BenchCatalog(Products));
    static const bool loaded = [] {
        grid.Load();
        return true;
    }();
    Q_UNUSED(loaded);
    return grid;
}

// Times one step in manual time.
template <class Fn> void TimeStep(benchmark::State &State, Fn Step)
{
    const auto start = std::chrono::steady_clock::now();
    Step();
    State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// The texts the quick filter reads, as they come from the rows: per row the cell texts of the view's text columns
// (shown or hidden), each followed by a blank.
std::vector<QString> RowTexts(TVTGrid &Grid)
{
    std::vector<QString> texts;
    texts.reserve(std::size_t(Grid.GetRecordCount()));
    for (int node = 0; node < Grid.GetRecordCount(); ++node) {
        QString text;
        for (int c = 0; c < Grid.ColumnCount(); ++c) {
            TVTGridColumn &column = *Grid.GridColumnByIndex(c);
            const int index = column.ResolveDataIndex();
            if ((column.Visible() || column.Hidden()) && index >= 0 &&
                Grid.GetField(index).DataType == NativeFieldType::Text)
                text += Grid.GetCellText(node, c) + u' ';
        }
        texts.push_back(text);
    }
    return texts;
}

// Lowers every row text and tests the words: the least a first filter has to do.
void BM_PlainLowerWordLoop(benchmark::State &State)
{
    const std::vector<QString> texts = RowTexts(*LoadedGrid().Grid);
    std::vector<char> shown(texts.size());
    int turn = 0, count = 0;
    for (auto _ : State)
        TimeStep(State, [&] {
            const QStringList words = Filters[turn++ % 2].split(u' ');
            count = 0;
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const QString lower = texts[i].toLower();
                bool pass = true;
                for (const QString &word : words)
                    pass = pass && lower.contains(word);
                shown[i] = pass;
                count += pass;
            }
            benchmark::DoNotOptimize(shown.data());
        });
    State.counters["shown"] = count;
}
BENCHMARK(BM_PlainLowerWordLoop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(FirstSteps);

// The first quick filter after a load.
void BM_GridQuickFilterFirst(benchmark::State &State)
{
    TBenchGrid &bench = LoadedGrid();
    int turn = 0, count = 0;
    for (auto _ : State) {
        bench.Load();
        TimeStep(State, [&] { count = bench.Grid->SetQuickFilter(Filters[turn++ % 2], false); });
    }
    bench.Grid->ClearFilters();
    State.counters["shown"] = count;
}
BENCHMARK(BM_GridQuickFilterFirst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(FirstSteps);

// A quick filter on a grid that has filtered before.
void BM_GridQuickFilterAgain(benchmark::State &State)
{
    TVTGrid &grid = *LoadedGrid().Grid;
    grid.SetQuickFilter(Filters[1], false);
    int turn = 0, count = 0;
    for (auto _ : State)
        count = grid.SetQuickFilter(Filters[turn++ % 2], false);
    grid.ClearFilters();
    State.counters["shown"] = count;
}
BENCHMARK(BM_GridQuickFilterAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

int ColumnOf(TVTGrid &Grid, const QString &Field)
{
    return Grid.GridColumnIndexByField(Field);
}

// Puts the rows back in the order they were loaded in (article order, which is id order in the demo catalog).
void RestoreLoadOrder(TVTGrid &Grid)
{
    std::vector<int> order(std::size_t(Grid.GetRecordCount()));
    for (int node = 0; node < Grid.GetRecordCount(); ++node)
        order[std::size_t(Grid.NodeData(node)->ID() - 1)] = node;
    Grid.GridModel()->Reorder(order);
}

// Extracts the lowered names of the rows in load order and sorts them with std::stable_sort.
void BM_StdStableSortKeys(benchmark::State &State)
{
    TVTGrid &grid = *LoadedGrid().Grid;
    RestoreLoadOrder(grid);
    const int name = grid.FieldIndexByName("fname");
    std::vector<const TVTGridDataClass *> rows;
    for (int node = 0; node < grid.GetRecordCount(); ++node)
        rows.push_back(grid.NodeData(node));
    for (auto _ : State)
        TimeStep(State, [&] {
            std::vector<QString> keys;
            keys.reserve(rows.size());
            for (const TVTGridDataClass *row : rows)
                keys.push_back(row->AsDisplayText(name).toLower());
            std::stable_sort(keys.begin(), keys.end());
            benchmark::DoNotOptimize(keys.data());
        });
}
BENCHMARK(BM_StdStableSortKeys)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(FirstSteps);

// The first sort by the name column after a load (the product list's view sorts by article).
void BM_GridSortByTextFirst(benchmark::State &State)
{
    TBenchGrid &bench = LoadedGrid();
    for (auto _ : State) {
        bench.Load();
        const int name = ColumnOf(*bench.Grid, "fname");
        TimeStep(State, [&] { bench.Grid->HeaderClick(name, Qt::NoModifier); });
        // The next load starts without a sort by name again.
        bench.Grid->GridColumnByIndex(name)->SetSortState(0, 0);
    }
}
BENCHMARK(BM_GridSortByTextFirst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(FirstSteps);

// A sort by the name column from the load order on a grid that has sorted by it before.
void BM_GridSortByTextAgain(benchmark::State &State)
{
    TVTGrid &grid = *LoadedGrid().Grid;
    const int name = ColumnOf(grid, "fname");
    RestoreLoadOrder(grid);
    grid.HeaderClick(name, Qt::NoModifier); // makes and keeps the keys
    for (auto _ : State) {
        State.PauseTiming();
        RestoreLoadOrder(grid);
        grid.GridColumnByIndex(name)->SetSortState(0, 0);
        State.ResumeTiming();
        grid.HeaderClick(name, Qt::NoModifier);
    }
    grid.GridColumnByIndex(name)->SetSortState(0, 0);
}
BENCHMARK(BM_GridSortByTextAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
