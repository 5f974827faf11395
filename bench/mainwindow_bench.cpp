// What a user waits for in the real main window, with every content frame, on a 1 500-product and a 100 000-product
// demo catalog: the start-up to the category tree with its counts and the general list's first rows painted, a click
// on "Общий список товаров" to its first rows painted, and a click on a category to its rows painted. None of them
// may grow with the catalog: the large catalog may take at most 1.5 times the small one.
#include "ProgramDataFolder.h"
#include "WidgetBenchmarkMain.h"
#include "app/frames/uCategoryTreeModel.h"
#include "app/frames/uFrameProducts.h"
#include "app/frames/uframecategory.h"
#include "app/main/uCatalogFrames.h"
#include "app/main/uMain.h"
#include "app/main/uStartUp.h"
#include "controls/uVTGrid.h"
#include "core/uAppEnv.h"
#include "core/uCategoryThread.h"
#include "core/uCategoryTree.h"
#include "core/uConst.h"
#include "core/uCustomer.h"
#include "core/uHttpRequest.h"
#include "core/ucategorydata.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTreeView>
#include <map>
#include <memory>

namespace
{

// The rows a user sees on a first screen of the list.
constexpr int FirstScreenRows = 40;
// The main window's size: room for the first screen of rows in the product list.
const QSize WindowSize(1400, 1100);

// Notes when the product grid's viewport paints at least a first screen of loaded rows (or all of a shorter list
// that has finished loading).
class TRowsPainted : public QObject
{
public:
    explicit TRowsPainted(TVTGrid *Grid) : FGrid(Grid) { Grid->viewport()->installEventFilter(this); }
    ~TRowsPainted() override
    {
        if (FGrid)
            FGrid->viewport()->removeEventFilter(this);
    }
    void Reset() { FPainted = false; }
    bool Painted() const { return FPainted; }

    // Waits for the paint; false when the grid went away or the wait became absurdly long.
    bool Wait()
    {
        QElapsedTimer Clock;
        Clock.start();
        while (!FPainted && FGrid && Clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return FPainted;
    }

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint && FGrid && FGrid->DataLoaded() && FGrid->isVisible()) {
            const int Rows = FGrid->GetRecordCount();
            if (Rows >= FirstScreenRows || (Rows > 0 && !FGrid->Loading()))
                FPainted = true;
        }
        return false;
    }

private:
    QPointer<TVTGrid> FGrid;
    bool FPainted = false;
};

TfFrameCategory *TreeFrame()
{
    return fMain ? qobject_cast<TfFrameCategory *>(fMain->FrameCategory.data()) : nullptr;
}

TfFrameProducts *ListFrame()
{
    return fMain ? qobject_cast<TfFrameProducts *>(fMain->FrameProducts.data()) : nullptr;
}

// Starts the program as its entry does (without the splash's fixed wait), with the window at WindowSize.
bool StartProgram(const QString &Folder, bool ShowGeneralList)
{
    InitAppEnv(Folder);
    ConfigWriteInteger(QStringLiteral("windows/fMain/SelectedCategory"), ShowGeneralList ? ciGeneralList : -1);
    const TProgramStart Start = StartCatalogProgram({QStringLiteral("catalog")}, Folder);
    if (!Start.RunLoop || !fMain || !fMain->CatalogBuilt() || !TreeFrame() || !ListFrame())
        return false;
    fMain->resize(WindowSize);
    return true;
}

void StopProgram()
{
    StopCategoryThread(true);
    FreeCatalogProgram();
    FreeCustomer();
}

// A left click in the middle of the tree's row of Node, as the window system delivers it.
void ClickNode(TfFrameCategory *Tree, TCategoryNode *Node)
{
    QTreeView *View = Tree->vstCategory;
    const QModelIndex Index = Tree->Model()->IndexOf(Node);
    View->scrollTo(Index);
    const QPoint At = View->visualRect(Index).center();
    for (QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent Event(Type, QPointF(At), QPointF(View->viewport()->mapToGlobal(At)), Qt::LeftButton,
                          Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(View->viewport(), &Event);
    }
}

void WaitLoaded(TVTGrid *Grid)
{
    WaitWhile([Grid] { return Grid->Loading() || !Grid->DataLoaded(); }, 1);
}

// The category with the most products of its own (the same node in both catalogs: the demo's categories are fixed)
// and one with few products, which the list shows in between so that each click is a change.
std::pair<TCategoryNode *, TCategoryNode *> BusiestAndQuietCategory(TfFrameCategory *Tree)
{
    TCategoryNode *Busiest = nullptr, *Quiet = nullptr;
    for (TCategoryNode *Node = Tree->Tree().First(); Node; Node = Tree->Tree().Next(Node)) {
        if (Node->Row()->ID() <= 0 || Node->ChildCount() > 0)
            continue;
        if (!Busiest || Node->Row()->ProductCount() > Busiest->Row()->ProductCount())
            Busiest = Node;
        if (!Quiet || Node->Row()->ProductCount() < Quiet->Row()->ProductCount())
            Quiet = Node;
    }
    return {Busiest, Quiet};
}

// From the program's start to the category tree with its product counts and the general list's first rows
// painted; everything is freed again outside the measured time. The splash's fixed wait (a little over a second
// whatever the catalog) is left out.
void BM_StartUpToFirstRows(benchmark::State &State)
{
    const QString &Folder = ProgramDataFolder(int(State.range(0)));
    TfMain::SplashPasses = 0;
    for (auto _ : State) {
        if (!StartProgram(Folder, true)) {
            State.SkipWithError("the main window did not open with its frames");
            break;
        }
        TRowsPainted Painted(ListFrame()->Grid());
        const bool Shown = Painted.Wait();
        WaitWhile([] { return CategoryThreadRunning(); }, 1);
        QCoreApplication::processEvents();
        State.PauseTiming();
        if (!Shown || ListFrame()->CategoryId() != ciGeneralList)
            State.SkipWithError("the general list did not show");
        State.counters["rows"] = ListFrame()->Grid()->GetRecordCount();
        WaitLoaded(ListFrame()->Grid());
        StopProgram();
        State.ResumeTiming();
    }
    TfMain::SplashPasses = TfMain::DefaultSplashPasses;
}
BENCHMARK(BM_StartUpToFirstRows)->Arg(1500)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A click in the tree on the general list, or else on the category with the most products, until the list's first
// screen of rows is painted (all of them when fewer). Between the clicks (not measured) the list shows a small
// category and finishes loading the list it had.
void ClickToRowsPainted(benchmark::State &State, bool GeneralList)
{
    const QString &Folder = ProgramDataFolder(int(State.range(0)));
    TfMain::SplashPasses = 0;
    if (!StartProgram(Folder, false)) {
        State.SkipWithError("the main window did not open with its frames");
        return;
    }
    TfFrameCategory *Tree = TreeFrame();
    TVTGrid *Grid = ListFrame()->Grid();
    WaitWhile([] { return CategoryThreadRunning(); }, 1);
    const auto [Busiest, Quiet] = BusiestAndQuietCategory(Tree);
    TCategoryNode *Target = GeneralList ? Tree->FindNodeById(ciGeneralList) : Busiest;
    const int TargetId = GeneralList ? ciGeneralList : Busiest->Row()->ID();
    TRowsPainted Painted(Grid);
    double AllRows = 0;
    for (auto _ : State) {
        State.PauseTiming();
        Tree->FocusNode(Quiet);
        WaitLoaded(Grid);
        QCoreApplication::processEvents();
        Painted.Reset();
        State.ResumeTiming();
        QElapsedTimer Clock;
        Clock.start();
        ClickNode(Tree, Target);
        if (!Painted.Wait()) {
            State.SkipWithError("the chosen list did not show");
            break;
        }
        State.PauseTiming();
        if (ListFrame()->CategoryId() != TargetId)
            State.SkipWithError("the click did not choose the list");
        WaitLoaded(Grid);
        AllRows += double(Clock.elapsed());
        State.counters["rows"] = Grid->GetRecordCount();
        State.ResumeTiming();
    }
    // For comparison: the time from the click until every row was loaded.
    State.counters["all_rows_ms"] = benchmark::Counter(AllRows, benchmark::Counter::kAvgIterations);
    StopProgram();
    TfMain::SplashPasses = TfMain::DefaultSplashPasses;
}

// A click on "Общий список товаров" until its first screen of rows is painted.
void BM_GeneralListFirstRows(benchmark::State &State)
{
    ClickToRowsPainted(State, true);
}
BENCHMARK(BM_GeneralListFirstRows)->Arg(1500)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// A click on the category with the most products until its rows are painted.
void BM_CategoryFirstRows(benchmark::State &State)
{
    ClickToRowsPainted(State, false);
}
BENCHMARK(BM_CategoryFirstRows)->Arg(1500)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    InstallCatalogFrames();
    return RunWidgetBenchmarks(argc, argv);
}
