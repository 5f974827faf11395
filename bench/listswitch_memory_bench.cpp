// Memory of the catalog program while the user switches the product list between the general list and a category:
// the real program start (main window, category tree, product lists, details frames), then ten rounds of clicking the
// general list and a category in the tree. The heap in use (all arenas, as the allocator counts it) and the resident
// size as the system shows it (no trimming of the heap asked for) are read after the general list of the first and of
// the tenth round has loaded and the window has settled; the tenth may hold at most 1.2 times the first
// (within_limit 1). The category's heap is compared the same way, and the peak resident size of the ten rounds is
// reported beside them.
#include "ProgramDataFolder.h"
#include "WidgetBenchmarkMain.h"
#include "app/frames/uCategoryTreeModel.h"
#include "app/frames/uFrameProducts.h"
#include "app/frames/uframecategory.h"
#include "app/main/uCatalogFrames.h"
#include "app/main/uMain.h"
#include "app/main/uStartUp.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridDataThread.h"
#include "core/uCategoryThread.h"
#include "core/uCategoryTree.h"
#include "core/uCustomer.h"
#include "core/ucategorydata.h"
#include "platform/uThread.h"

#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <malloc.h>
#include <map>
#include <memory>

namespace
{

constexpr int Rounds = 10;

// Bytes the allocator has handed out and not got back (every arena and the mapped blocks).
double HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

// A figure of /proc/self/status in bytes (VmRSS, VmHWM).
double ProcStatus(const char *Name)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(Name) + ':';
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() * 1024;
    return 0;
}

// The user's click on a node of the category tree.
void ClickNode(TfFrameCategory &Tree, TCategoryNode *Node)
{
    const QModelIndex index = Tree.Model()->IndexOf(Node);
    Tree.vstCategory->scrollTo(index);
    const QRect rect = Tree.vstCategory->visualRect(index);
    QWidget *viewport = Tree.vstCategory->viewport();
    const QPointF local(rect.center());
    const QPointF global(viewport->mapToGlobal(rect.center()));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);
}

// Waits until the list has loaded and the window has settled: the details follow the focused product, the related
// lists and the product count are done.
bool WaitSettled(TfMain &Main, TfFrameProducts &List, int CategoryId)
{
    return WaitWhile(
        [&] {
            return List.CategoryId() != CategoryId || List.Grid()->Loading() || !List.Grid()->DataLoaded() ||
                   Main.Timer->isActive() || TVTGridDataThread::RunningCount() > 0 || CategoryThreadRunning();
        },
        5, 60000 / 5);
}

// The category the user opens: the one with the most products of its own and its sub-categories.
TCategoryNode *LargestCategory(TfFrameCategory &Tree)
{
    TCategoryNode *best = nullptr;
    for (TCategoryNode *node = Tree.Tree().First(); node; node = Tree.Tree().Next(node))
        if (node->Row() && node->Row()->ID() > 0 &&
            (!best || node->Row()->ProductCount() > best->Row()->ProductCount()))
            best = node;
    return best;
}

void BM_ListSwitchMemory(benchmark::State &State)
{
    const QString &folder = ProgramDataFolder(int(State.range(0)));
    double heapFirst = 0, heapLast = 0, rssFirst = 0, rssLast = 0, categoryFirst = 0, categoryLast = 0;
    int rows = 0, categoryRows = 0;
    InstallCatalogFrames();
    for (auto _ : State) {
        // The peak resident size counts from here (the run's other catalog size came before).
        if (QFile clear(QStringLiteral("/proc/self/clear_refs")); clear.open(QIODevice::WriteOnly))
            clear.write("5");
        const TProgramStart start = StartCatalogProgram({QStringLiteral("catalog")}, folder);
        QCoreApplication::processEvents();
        auto *tree = fMain ? qobject_cast<TfFrameCategory *>(fMain->FrameCategory.data()) : nullptr;
        auto *list = fMain ? qobject_cast<TfFrameProducts *>(fMain->FrameProducts.data()) : nullptr;
        if (!start.RunLoop || !tree || !list) {
            State.SkipWithError("the main window did not open with its tree and product list");
            FreeCatalogProgram();
            break;
        }
        WaitWhile([] { return CategoryThreadRunning(); }, 5, 60000 / 5);
        TCategoryNode *general = tree->FindNodeById(ciGeneralList);
        TCategoryNode *category = LargestCategory(*tree);
        if (!general || !category) {
            State.SkipWithError("the tree has no general list or no category");
            FreeCatalogProgram();
            break;
        }
        const int categoryId = category->Row()->ID();
        for (int round = 1; round <= Rounds; ++round) {
            ClickNode(*tree, general);
            if (!WaitSettled(*fMain, *list, ciGeneralList)) {
                State.SkipWithError("the general list did not load");
                break;
            }
            rows = list->Grid()->GetRecordCount();
            if (round == 1 || round == Rounds) {
                (round == 1 ? heapFirst : heapLast) = HeapInUse();
                (round == 1 ? rssFirst : rssLast) = ProcStatus("VmRSS");
            }
            ClickNode(*tree, category);
            if (!WaitSettled(*fMain, *list, categoryId)) {
                State.SkipWithError("the category did not load");
                break;
            }
            categoryRows = list->Grid()->GetRecordCount();
            if (round == 1 || round == Rounds)
                (round == 1 ? categoryFirst : categoryLast) = HeapInUse();
        }
        FreeCatalogProgram();
        FreeCustomer();
    }
    constexpr double MB = 1024.0 * 1024.0;
    State.counters["rows_general"] = rows;
    State.counters["rows_category"] = categoryRows;
    State.counters["heap_first_MB"] = heapFirst / MB;
    State.counters["heap_tenth_MB"] = heapLast / MB;
    State.counters["heap_ratio"] = heapFirst > 0 ? heapLast / heapFirst : 0;
    State.counters["heap_category_ratio"] = categoryFirst > 0 ? categoryLast / categoryFirst : 0;
    State.counters["rss_first_MB"] = rssFirst / MB;
    State.counters["rss_tenth_MB"] = rssLast / MB;
    State.counters["rss_ratio"] = rssFirst > 0 ? rssLast / rssFirst : 0;
    State.counters["rss_peak_MB"] = ProcStatus("VmHWM") / MB;
    State.counters["within_limit"] = heapFirst > 0 && heapLast <= 1.2 * heapFirst && rssLast <= 1.2 * rssFirst;
}
BENCHMARK(BM_ListSwitchMemory)->Arg(1500)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
