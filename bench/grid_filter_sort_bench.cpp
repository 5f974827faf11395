// A two-word quick filter and a sort by one text column over the 100 000 products of a demo catalog in a grid set
// up as the product list, against a plain loop testing the same words against pre-lowered row texts and against
// std::stable_sort of the same pre-lowered keys.
#include "GridBench.h"
#include "WidgetBenchmarkMain.h"
#include "controls/uVTGridModel.h"
#include "core/uNativeSQL.h"
#include "core/uVTGridMatch.h"

#include <algorithm>

namespace
{

constexpr int Products = 100000;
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

// The texts the quick filter reads, lower-cased once: the text columns of the view (shown or hidden), tags masked.
std::vector<QString> LoweredRowTexts(TVTGrid &Grid)
{
    std::vector<QString> texts;
    for (int node = 0; node < Grid.GetRecordCount(); ++node) {
        QString text;
        for (int c = 0; c < Grid.ColumnCount(); ++c) {
            TVTGridColumn &column = *Grid.GridColumnByIndex(c);
            const int index = column.ResolveDataIndex();
            if ((column.Visible() || column.Hidden()) && index >= 0 &&
                Grid.GetField(index).DataType == NativeFieldType::Text)
                text += MaskGridTags(Grid.GetCellText(node, c)) + u' ';
        }
        texts.push_back(text.toLower());
    }
    return texts;
}

void BM_PlainWordLoop(benchmark::State &State)
{
    const std::vector<QString> texts = LoweredRowTexts(*LoadedGrid().Grid);
    std::vector<char> shown(texts.size());
    int turn = 0, count = 0;
    for (auto _ : State) {
        const QStringList words = Filters[turn++ % 2].split(u' ');
        count = 0;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            bool pass = true;
            for (const QString &word : words)
                pass = pass && texts[i].contains(word);
            shown[i] = pass;
            count += pass;
        }
        benchmark::DoNotOptimize(shown.data());
    }
    State.counters["shown"] = count;
}
BENCHMARK(BM_PlainWordLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GridQuickFilter(benchmark::State &State)
{
    TVTGrid &grid = *LoadedGrid().Grid;
    grid.SetQuickFilter(Filters[1], false); // the row texts are kept from the first filtering on
    int turn = 0, count = 0;
    for (auto _ : State)
        count = grid.SetQuickFilter(Filters[turn++ % 2], false);
    grid.ClearFilters();
    State.counters["shown"] = count;
}
BENCHMARK(BM_GridQuickFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first filtering after a load, which also makes the row texts.
void BM_GridQuickFilterFirst(benchmark::State &State)
{
    TVTGrid &grid = *LoadedGrid().Grid;
    int turn = 0;
    for (auto _ : State) {
        State.PauseTiming();
        grid.ClearFilters();
        grid.SetFloatFormat(grid.FloatFormat()); // forgets the kept row texts
        State.ResumeTiming();
        grid.SetQuickFilter(Filters[turn++ % 2], false);
    }
    grid.ClearFilters();
}
BENCHMARK(BM_GridQuickFilterFirst)->Unit(benchmark::kMillisecond)->UseRealTime();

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

void BM_StdStableSortKeys(benchmark::State &State)
{
    TVTGrid &grid = *LoadedGrid().Grid;
    RestoreLoadOrder(grid);
    const int name = grid.FieldIndexByName("fname");
    std::vector<QString> loaded;
    for (int node = 0; node < grid.GetRecordCount(); ++node)
        loaded.push_back(grid.NodeData(node)->AsDisplayText(name).toLower());
    for (auto _ : State) {
        State.PauseTiming();
        std::vector<QString> keys = loaded;
        State.ResumeTiming();
        std::stable_sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_StdStableSortKeys)->Unit(benchmark::kMillisecond)->UseRealTime();

// A sort by the name column from the load order, its keys kept from an earlier sort by that column.
void BM_GridSortByText(benchmark::State &State)
{
    TVTGrid &grid = *LoadedGrid().Grid;
    const int name = ColumnOf(grid, "fname");
    grid.HeaderClick(name, Qt::NoModifier);
    for (auto _ : State) {
        State.PauseTiming();
        RestoreLoadOrder(grid);
        grid.GridColumnByIndex(name)->SetSortState(0, 0);
        State.ResumeTiming();
        grid.HeaderClick(name, Qt::NoModifier);
    }
}
BENCHMARK(BM_GridSortByText)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first sort by the name column after a load, which also makes the keys.
void BM_GridSortByTextFirst(benchmark::State &State)
{
    TVTGrid &grid = *LoadedGrid().Grid;
    const int name = ColumnOf(grid, "fname");
    for (auto _ : State) {
        State.PauseTiming();
        RestoreLoadOrder(grid);
        grid.GridColumnByIndex(name)->SetSortState(0, 0);
        grid.SetFloatFormat(grid.FloatFormat()); // forgets the kept keys
        State.ResumeTiming();
        grid.HeaderClick(name, Qt::NoModifier);
    }
}
BENCHMARK(BM_GridSortByTextFirst)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
