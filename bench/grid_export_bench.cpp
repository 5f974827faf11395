// Exporting the 100 000 rows of the product list to a CSV file, against writing the same texts (taken from the grid
// beforehand) with a plain buffered loop: cells joined by ";", lines ended by CR LF, UTF-8 into a file.
#include "GridBench.h"
#include "WidgetBenchmarkMain.h"

#include <QFile>

namespace
{

constexpr int Products = 100000;

struct TExportGrid {
    TBenchGrid Bench{BenchCatalog(Products)};

    TExportGrid() { Bench.Load(); }
};

// The folder of the written files, removed at the end of the run.
QTemporaryDir &OutputDir()
{
    static QTemporaryDir dir;
    return dir;
}

TExportGrid &ExportGrid()
{
    // Kept to the end of the program: the widgets must not outlive the application object in static destruction.
    static TExportGrid *grid = new TExportGrid;
    return *grid;
}

void BM_PlainBufferedLoop(benchmark::State &State)
{
    TExportGrid &exported = ExportGrid();
    TVTGrid &grid = *exported.Bench.Grid;
    std::vector<QStringList> lines;
    lines.reserve(std::size_t(grid.GetRecordCount()) + 1);
    QStringList captions;
    for (int c = 0; c < grid.ColumnCount(); ++c)
        captions << grid.GridColumnByIndex(c)->Text();
    lines.push_back(captions);
    for (int node = 0; node < grid.GetRecordCount(); ++node) {
        QStringList cells;
        for (int c = 0; c < grid.ColumnCount(); ++c)
            cells << grid.GetCellText(node, c);
        lines.push_back(cells);
    }
    const QString file = OutputDir().filePath(QStringLiteral("plain.csv"));
    for (auto _ : State) {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        QByteArray buffer;
        for (const QStringList &cells : lines) {
            buffer += cells.join(u';').toUtf8();
            buffer += "\r\n";
            if (buffer.size() >= (1 << 20)) {
                out.write(buffer);
                buffer.clear();
            }
        }
        out.write(buffer);
        out.close();
    }
    State.counters["bytes"] = double(QFile(file).size());
    State.SetItemsProcessed(State.iterations() * grid.GetRecordCount());
}
BENCHMARK(BM_PlainBufferedLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GridExportToCSV(benchmark::State &State)
{
    TExportGrid &exported = ExportGrid();
    TVTGrid &grid = *exported.Bench.Grid;
    const QString file = OutputDir().filePath(QStringLiteral("grid.csv"));
    for (auto _ : State)
        grid.ExportToCSV(file);
    State.counters["bytes"] = double(QFile(file).size());
    State.counters["columns"] = grid.ColumnCount();
    State.SetItemsProcessed(State.iterations() * grid.GetRecordCount());
}
BENCHMARK(BM_GridExportToCSV)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
