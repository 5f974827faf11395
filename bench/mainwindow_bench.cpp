// What a user waits for in the real main window, with every content frame, on demo catalogs of 1 500, 100 000 and
// 1 000 000 products (the largest built once into the benchmarks' cache folder, see ProgramDataFolder.h): the start-up,
// a click on "Общий список товаров" (also with a saved sort by name), a click on the largest category with its
// sub-categories, a click on the header "Наименование", the quick filter and a key typed into the grid. Clicks, keys
// and the Enter are the window system's events. Each reports what the user waits for and the longest turn of the main
// thread meanwhile ("longest_turn_ms", how long a click or key would have waited; the aim: at most 100 ms on every
// size). Loads wait a designed 200 ms before they read: their first rows are timed from the end of that wait
// ("first_rows_ms"), and so is the whole list ("all_rows_ms"), which is compared with SQLite alone reading the list's
// own statement in the same run ("sqlite_ms", aim: all_rows_ms at most 1.5 times it). Aims between sizes: first rows at
// most 1.5 times the 1 500 figure, start-up at most 1.2 times, a type-ahead key and a later quick-filter step at most 2
// times.
#include "GridBench.h"
#include "ProgramDataFolder.h"
#include "WidgetBenchmarkMain.h"
#include "app/frames/uCategoryTreeModel.h"
#include "app/frames/uFrameProducts.h"
#include "app/frames/uframecategory.h"
#include "app/main/uCatalogFrames.h"
#include "app/main/uMain.h"
#include "app/main/uStartUp.h"
#include "controls/uEditBtnEx.h"
#include "controls/uVTGrid.h"
#include "core/uAppEnv.h"
#include "core/uCategoryThread.h"
#include "core/uCategoryTree.h"
#include "core/uConst.h"
#include "core/uCustomer.h"
#include "core/ucategorydata.h"

#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeView>
#include <chrono>

namespace
{

// The rows a user sees on a first screen of the list.
constexpr int FirstScreenRows = 40;
// The main window's size: room for the first screen of rows in the product list.
const QSize WindowSize(1400, 1100);
constexpr double DesignedDelayMs = 200;

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point From)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - From).count();
}

// The longest time the main thread did not come back to its event loop while the watch ran: a timer that runs every
// millisecond notes the gaps between its runs beyond that millisecond.
class TTurnWatch
{
public:
    TTurnWatch()
    {
        FTick.setTimerType(Qt::PreciseTimer);
        FTick.setInterval(1);
        QObject::connect(&FTick, &QTimer::timeout, [this] {
            const TClock::time_point now = TClock::now();
            const double gap = std::chrono::duration<double, std::milli>(now - FLast).count() - 1.0;
            if (gap > 90)
                qDebug() << "PROBE GAP" << gap << "ending at"
                         << std::chrono::duration<double, std::milli>(now.time_since_epoch()).count();
            FLongest = std::max(FLongest, gap);
            FLast = now;
        });
    }
    void Start()
    {
        FLongest = 0;
        FLast = TClock::now();
        FTick.start();
    }
    // Stops the watch; a turn still running counts up to now.
    double Stop()
    {
        FLongest = std::max(FLongest, MsSince(FLast) - 1.0);
        FTick.stop();
        return FLongest;
    }

private:
    QTimer FTick;
    TClock::time_point FLast;
    double FLongest = 0;
};

// Runs the event loop until Done holds (false after a minute and a half).
bool Await(const std::function<bool()> &Done)
{
    QElapsedTimer clock;
    clock.start();
    while (!Done()) {
        if (clock.elapsed() > 90000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
    }
    return true;
}

// Notes when the product grid's viewport paints at least a first screen of loaded rows (or all of a shorter list
// that has finished loading), and when.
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
    bool Wait()
    {
        return Await([this] { return FPainted || !FGrid; }) && FPainted;
    }
    TClock::time_point When() const { return FWhen; }

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint && !FPainted && FGrid && FGrid->DataLoaded() && FGrid->isVisible() &&
            !FGrid->RowJobRunning()) {
            const int rows = FGrid->GetRecordCount();
            if (rows >= FirstScreenRows || (rows > 0 && !FGrid->Loading())) {
                FPainted = true;
                FWhen = TClock::now();
            }
        }
        return false;
    }

private:
    QPointer<TVTGrid> FGrid;
    bool FPainted = false;
    TClock::time_point FWhen;
};

// Notes the first paint of a window.
class TWindowPainted : public QObject
{
public:
    bool Painted = false;
    TClock::time_point When;

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint && !Painted) {
            Painted = true;
            When = TClock::now();
        }
        return false;
    }
};

TfFrameCategory *TreeFrame()
{
    return fMain ? qobject_cast<TfFrameCategory *>(fMain->FrameCategory.data()) : nullptr;
}

TfFrameProducts *ListFrame()
{
    return fMain ? qobject_cast<TfFrameProducts *>(fMain->FrameProducts.data()) : nullptr;
}

// The settings of the product list's name column: sorted by it (ascending) or by the view's own order.
void SaveNameSort(bool ByName)
{
    const QString prefix = QStringLiteral("tables/products/view1/column/");
    ConfigWriteInteger(prefix + QStringLiteral("fname/sortorder"), ByName ? 1 : 0);
    ConfigWriteInteger(prefix + QStringLiteral("fname/sortdirection"), 0);
    ConfigWriteInteger(prefix + QStringLiteral("fnumber/sortorder"), ByName ? 0 : 1);
}

// The data folder of Products products, or a skip with the reason.
bool Folder(benchmark::State &State, QString &Path)
{
    QString why;
    Path = ProgramDataFolder(int(State.range(0)), why);
    if (Path.isEmpty())
        State.SkipWithError(("no catalog: " + why).toStdString().c_str());
    return !Path.isEmpty();
}

// Starts the program as its entry does (without the splash's fixed wait), with the window at WindowSize, showing the
// general list or nothing, sorted by name or not.
bool StartProgram(const QString &Folder, bool ShowGeneralList, bool SortByName = false)
{
    InitAppEnv(Folder);
    ConfigWriteInteger(QStringLiteral("windows/fMain/SelectedCategory"), ShowGeneralList ? ciGeneralList : -1);
    SaveNameSort(SortByName);
    TfMain::SplashPasses = 0;
    const TProgramStart Start = StartCatalogProgram({QStringLiteral("catalog")}, Folder);
    TfMain::SplashPasses = TfMain::DefaultSplashPasses;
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

bool Loaded(TVTGrid *Grid)
{
    return !Grid->Loading() && Grid->DataLoaded() && !Grid->RowJobRunning();
}

// A left click at At of Widget, as the window system delivers it.
void Click(QWidget *Widget, QPoint At)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(At), QPointF(Widget->mapToGlobal(At)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Widget, &event);
    }
}

void ClickNode(TfFrameCategory *Tree, TCategoryNode *Node)
{
    QTreeView *view = Tree->vstCategory;
    const QModelIndex index = Tree->Model()->IndexOf(Node);
    view->scrollTo(index);
    Click(view->viewport(), view->visualRect(index).center());
}

// A key typed into Widget: posted, so that the event loop delivers it as the window system's.
void PostKey(QWidget *Widget, int Key, const QString &Text)
{
    QCoreApplication::postEvent(Widget, new QKeyEvent(QEvent::KeyPress, Key, Qt::NoModifier, Text));
    QCoreApplication::postEvent(Widget, new QKeyEvent(QEvent::KeyRelease, Key, Qt::NoModifier, Text));
}

// The category with the most products, its sub-categories' included, and one with few, which the list shows in
// between so that each click is a change.
std::pair<TCategoryNode *, TCategoryNode *> LargestAndQuietCategory(TfFrameCategory *Tree)
{
    TCategoryNode *largest = nullptr, *quiet = nullptr;
    for (TCategoryNode *node = Tree->Tree().First(); node; node = Tree->Tree().Next(node)) {
        if (node->Row()->ID() <= 0 || node->Row()->ProductCount() <= 0)
            continue;
        if (!largest || node->Row()->ProductCount() > largest->Row()->ProductCount())
            largest = node;
        if (!quiet || node->Row()->ProductCount() < quiet->Row()->ProductCount())
            quiet = node;
    }
    return {largest, quiet};
}

// The running program with its counts done and a small category shown.
struct TRunningProgram {
    TfFrameCategory *Tree = nullptr;
    TVTGrid *Grid = nullptr;
    TCategoryNode *Largest = nullptr, *Quiet = nullptr;

    bool Start(benchmark::State &State, bool SortByName = false)
    {
        QString folder;
        if (!Folder(State, folder))
            return false;
        if (!StartProgram(folder, false, SortByName)) {
            State.SkipWithError("the main window did not open with its frames");
            return false;
        }
        Tree = TreeFrame();
        Grid = ListFrame()->Grid();
        Await([] { return !CategoryThreadRunning() && CountedCatalogProducts() > 0; });
        std::tie(Largest, Quiet) = LargestAndQuietCategory(Tree);
        if (!Largest || !Quiet) {
            State.SkipWithError("the tree has no categories with products");
            return false;
        }
        return ShowQuiet();
    }
    bool ShowQuiet()
    {
        Tree->FocusNode(Quiet);
        return Await([this] { return ListFrame()->CategoryId() == Quiet->Row()->ID() && Loaded(Grid); });
    }
    bool ShowGeneralList()
    {
        ClickNode(Tree, Tree->FindNodeById(ciGeneralList));
        return Await([this] { return ListFrame()->CategoryId() == ciGeneralList && Loaded(Grid); });
    }
    ~TRunningProgram() { StopProgram(); }
};

// The resident size of the process in MB.
double ResidentMB()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// SQLite alone reading the product list's statement into plain typed vectors (the floor of a whole load).
double SqliteReadMs()
{
    const TProductListStatement statement = ListFrame()->CurrentStatement();
    const TClock::time_point start = TClock::now();
    const std::vector<TPlainRow> rows = ReadPlainRows(CatalogDBFile, statement.SQL);
    benchmark::DoNotOptimize(rows.data());
    return MsSince(start);
}

// The demo catalog sizes every case runs on, timed in real milliseconds.
void CatalogSizes(benchmark::internal::Benchmark *Case)
{
    Case->Arg(1500)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// From the program's start to the main window painted (the splash's fixed wait of a little over a second left
// out), then to the general list's first rows; the longest turn from the window's first paint until the first rows
// and the counts are done.
void BM_StartUp(benchmark::State &State)
{
    QString folder;
    if (!Folder(State, folder))
        return;
    double window = 0, firstRows = 0, longest = 0, build = 0;
    for (auto _ : State) {
        TWindowPainted painted;
        const TClock::time_point start = TClock::now();
        if (!StartProgram(folder, true)) {
            State.SkipWithError("the main window did not open with its frames");
            break;
        }
        build += MsSince(start);
        fMain->installEventFilter(&painted);
        TTurnWatch watch;
        watch.Start();
        TRowsPainted rows(ListFrame()->Grid());
        Await([&] { return painted.Painted; });
        window += std::chrono::duration<double, std::milli>(painted.When - start).count();
        const bool shown = rows.Wait();
        firstRows += std::chrono::duration<double, std::milli>(rows.When() - start).count();
        Await([] { return !CategoryThreadRunning(); });
        longest = std::max(longest, watch.Stop());
        State.PauseTiming();
        fMain->removeEventFilter(&painted);
        if (!shown || ListFrame()->CategoryId() != ciGeneralList)
            State.SkipWithError("the general list did not show");
        Await([] { return Loaded(ListFrame()->Grid()); });
        StopProgram();
        State.ResumeTiming();
    }
    const double n = double(State.iterations());
    State.counters["window_ms"] = window / n;
    State.counters["build_ms"] = build / n;
    State.counters["first_rows_ms"] = firstRows / n;
    State.counters["longest_turn_ms"] = longest;
    State.counters["splash_wait_ms"] = TfMain::DefaultSplashPasses * 100;
}
BENCHMARK(BM_StartUp)->Apply(CatalogSizes)->Iterations(3);

// A click in the tree (on the general list or the largest category) until its first screen of rows is painted, then
// until every row is loaded; between the clicks (not measured) the list shows a small category.
void ClickToRows(benchmark::State &State, bool GeneralList, bool SortByName)
{
    TRunningProgram program;
    if (!program.Start(State, SortByName))
        return;
    TCategoryNode *target = GeneralList ? program.Tree->FindNodeById(ciGeneralList) : program.Largest;
    TRowsPainted painted(program.Grid);
    double firstRows = 0, allRows = 0, longest = 0, resident = 0;
    for (auto _ : State) {
        State.PauseTiming();
        program.ShowQuiet();
        painted.Reset();
        State.ResumeTiming();
        TTurnWatch watch;
        watch.Start();
        const TClock::time_point start = TClock::now();
        ClickNode(program.Tree, target);
        if (!painted.Wait() || !Await([&] { return Loaded(program.Grid); })) {
            State.SkipWithError("the chosen list did not show");
            break;
        }
        allRows += MsSince(start) - DesignedDelayMs;
        longest = std::max(longest, watch.Stop());
        firstRows += std::chrono::duration<double, std::milli>(painted.When() - start).count() - DesignedDelayMs;
        State.PauseTiming();
        if (ListFrame()->CategoryId() != target->Row()->ID())
            State.SkipWithError("the click did not choose the list");
        resident = ResidentMB();
        State.ResumeTiming();
    }
    const double n = double(State.iterations());
    const double sqlite = SqliteReadMs();
    State.counters["rows"] = program.Grid->GetRecordCount();
    State.counters["first_rows_ms"] = firstRows / n;
    State.counters["all_rows_ms"] = allRows / n;
    State.counters["sqlite_ms"] = sqlite;
    State.counters["all_to_sqlite"] = allRows / n / sqlite;
    State.counters["longest_turn_ms"] = longest;
    State.counters["resident_MB"] = resident;
}

void BM_GeneralList(benchmark::State &State)
{
    ClickToRows(State, true, false);
}
BENCHMARK(BM_GeneralList)->Apply(CatalogSizes)->Iterations(3);

// The general list with a sort by name saved: its first screen shows the list's real first rows by name.
void BM_GeneralListSortedByName(benchmark::State &State)
{
    ClickToRows(State, true, true);
}
BENCHMARK(BM_GeneralListSortedByName)->Apply(CatalogSizes)->Iterations(3);

void BM_LargestCategory(benchmark::State &State)
{
    ClickToRows(State, false, false);
}
BENCHMARK(BM_LargestCategory)->Apply(CatalogSizes)->Iterations(3);

// A click on the header "Наименование" of the loaded general list until the sorted rows are painted; each click
// turns the order (the first sorts the article order by name).
void BM_SortByName(benchmark::State &State)
{
    TRunningProgram program;
    if (!program.Start(State) || !program.ShowGeneralList())
        return;
    TVTGrid *grid = program.Grid;
    const int column = grid->GridColumnIndexByField(QStringLiteral("fname"));
    QHeaderView *header = grid->header();
    TRowsPainted painted(grid);
    double longest = 0;
    for (auto _ : State) {
        painted.Reset();
        TTurnWatch watch;
        watch.Start();
        Click(header->viewport(),
              QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
        if (!Await([&] { return !grid->RowJobRunning(); }) || !painted.Wait()) {
            State.SkipWithError("the sorted list did not show");
            break;
        }
        longest = std::max(longest, watch.Stop());
    }
    State.counters["rows"] = grid->GetRecordCount();
    State.counters["longest_turn_ms"] = longest;
    SaveNameSort(false);
}
BENCHMARK(BM_SortByName)->Apply(CatalogSizes)->Iterations(4);

// Words typed into "Поиск/Фильтр" and Enter on the loaded general list until the filtered rows are painted: the
// first filter after the load, then a later step that narrows it.
void BM_QuickFilter(benchmark::State &State)
{
    TRunningProgram program;
    if (!program.Start(State) || !program.ShowGeneralList())
        return;
    TVTGrid *grid = program.Grid;
    QLineEdit *edit = ListFrame()->SearchEdit->Edit();
    TRowsPainted painted(grid);
    double first = 0, later = 0, longest = 0;
    int shown = 0;
    auto step = [&](const QString &Text) {
        edit->setText(Text);
        painted.Reset();
        TTurnWatch watch;
        watch.Start();
        const TClock::time_point start = TClock::now();
        PostKey(edit, Qt::Key_Return, QStringLiteral("\r"));
        Await([&] { return !grid->FilterPending() && grid->QuickFilterText() == Text; });
        painted.Wait();
        longest = std::max(longest, watch.Stop());
        return MsSince(start);
    };
    for (auto _ : State) {
        first += step(QStringLiteral("ручка"));
        later += step(QStringLiteral("ручка синяя"));
        shown = grid->VisibleCount();
        State.PauseTiming();
        edit->clear();
        ListFrame()->ClearSearch();
        Await([&] { return !grid->FilterPending(); });
        State.ResumeTiming();
    }
    const double n = double(State.iterations());
    State.counters["first_ms"] = first / n;
    State.counters["later_step_ms"] = later / n;
    State.counters["shown"] = shown;
    State.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_QuickFilter)->Apply(CatalogSizes)->Iterations(3);

// Keys typed into the loaded general list, sorted by name, in the name column (type-ahead), each until the found row
// is painted.
void BM_TypeAhead(benchmark::State &State)
{
    TRunningProgram program;
    if (!program.Start(State, true) || !program.ShowGeneralList())
        return;
    TVTGrid *grid = program.Grid;
    const int column = grid->GridColumnIndexByField(QStringLiteral("fname"));
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, column));
    const QString word = QStringLiteral("тетрадь");
    TRowsPainted painted(grid);
    double perKey = 0, longest = 0;
    int keys = 0;
    for (auto _ : State) {
        for (const QChar ch : word) {
            painted.Reset();
            TTurnWatch watch;
            watch.Start();
            const TClock::time_point start = TClock::now();
            const qsizetype typed = grid->SearchText().size() + 1;
            PostKey(grid, 0, QString(ch));
            Await([&] { return grid->SearchText().size() == typed; });
            painted.Wait();
            perKey += MsSince(start);
            longest = std::max(longest, watch.Stop());
            ++keys;
        }
        State.PauseTiming();
        grid->SetSearchClearInterval(1);
        Await([&] { return grid->SearchText().isEmpty(); });
        grid->SetSearchClearInterval(5000);
        grid->FocusNode(0, false);
        State.ResumeTiming();
    }
    State.counters["per_key_ms"] = perKey / keys;
    State.counters["longest_turn_ms"] = longest;
    SaveNameSort(false);
}
BENCHMARK(BM_TypeAhead)->Apply(CatalogSizes)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    InstallCatalogFrames();
    return RunWidgetBenchmarks(argc, argv);
}
