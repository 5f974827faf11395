// Painting one screen (40 rows) of the product list with its template and mini-HTML cells (the catalog's view with a
// picture template and a name template, and a price calculated by a template with ROUND) against painting the same
// 40 rows' field texts as plain text through QStyledItemDelegate in a QTreeView of the same size.
#include "GridBench.h"
#include "WidgetBenchmarkMain.h"
#include "extensions/uIFF.h"
#include "extensions/uVTGridTemplates.h"

#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTreeView>

namespace
{

constexpr int Products = 200;
constexpr int ScreenRows = 40;
// The catalog's view with template cells.
constexpr int TemplateView = 5;

const char *PriceTemplate = "[Calc][@FPRICECALC][Begin]RESULT = ROUND(@FBASEPRICE * 1.2, 2, rsMid)[ExpEnd] р.";

struct TPaintedGrid {
    TBenchGrid Bench{BenchCatalog(Products)};
    QImage Image;

    TPaintedGrid()
    {
        InstallGridCellTemplates();
        SetTemplateDefaults(QString(), QStringLiteral("р."), QStringLiteral(".jpg"), QString());
        TVTGrid &grid = *Bench.Grid;
        grid.SetIDViewPort(TemplateView);
        grid.SetSortSupport(false);
        Bench.Load();
        TVTGridColumn *price =
            grid.AddColumn(QStringLiteral("Цена с НДС"), QStringLiteral("FPRICECALC"), Qt::AlignRight, 110, false);
        price->SetIsHTML(true);
        price->SetScript(QString::fromUtf8(PriceTemplate));
        grid.resize(1000, grid.header()->height() + ScreenRows * grid.DefaultNodeHeight() + 4);
        grid.show();
        QCoreApplication::processEvents();
        Image = QImage(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }
};

// The same rows' field texts in a standard model, one item per cell, with the grid's column widths and row height.
struct TPlainView {
    QTreeView View;
    QStandardItemModel Model;
    QImage Image;

    explicit TPlainView(TVTGrid &Grid)
    {
        const int columns = Grid.ColumnCount();
        Model.setColumnCount(columns);
        for (int row = 0; row < ScreenRows && row < Grid.VisibleCount(); ++row) {
            QList<QStandardItem *> items;
            const TVTGridDataClass *data = Grid.NodeData(Grid.NodeOfRow(row));
            for (int c = 0; c < columns; ++c) {
                const int index = Grid.GridColumnByIndex(c)->ResolveDataIndex();
                auto *item = new QStandardItem(index >= 0 ? data->AsDisplayText(index) : QString());
                item->setData(QSize(Grid.GridColumnByIndex(c)->Width(), Grid.DefaultNodeHeight()), Qt::SizeHintRole);
                items << item;
            }
            Model.appendRow(items);
        }
        View.setModel(&Model);
        View.setRootIsDecorated(false);
        View.setUniformRowHeights(true);
        View.setFont(Grid.font());
        for (int c = 0; c < columns; ++c)
            View.setColumnWidth(c, Grid.header()->sectionSize(c));
        View.resize(Grid.size());
        View.show();
        QCoreApplication::processEvents();
        Image = QImage(View.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }
};

TPaintedGrid &PaintedGrid()
{
    // Kept to the end of the program: the widgets must not outlive the application object in static destruction.
    static TPaintedGrid *grid = new TPaintedGrid;
    return *grid;
}

void BM_PlainStyledDelegate(benchmark::State &State)
{
    TPlainView plain(*PaintedGrid().Bench.Grid);
    for (auto _ : State) {
        plain.View.viewport()->render(&plain.Image);
        benchmark::DoNotOptimize(plain.Image.constBits());
    }
    State.counters["rows"] = plain.Model.rowCount();
}
BENCHMARK(BM_PlainStyledDelegate)->Unit(benchmark::kMicrosecond);

void BM_GridTemplateCells(benchmark::State &State)
{
    TPaintedGrid &painted = PaintedGrid();
    QWidget *viewport = painted.Bench.Grid->viewport();
    for (auto _ : State) {
        viewport->render(&painted.Image);
        benchmark::DoNotOptimize(painted.Image.constBits());
    }
    if (!qEnvironmentVariableIsEmpty("GRID_PAINT_PNG"))
        painted.Bench.Grid->grab().save(qEnvironmentVariable("GRID_PAINT_PNG"));
    State.counters["rows"] = painted.Bench.Grid->VisibleCount();
    State.counters["columns"] = painted.Bench.Grid->ColumnCount();
}
BENCHMARK(BM_GridTemplateCells)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
