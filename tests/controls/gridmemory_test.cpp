// Memory of a grid that reloads a large list again and again: it holds the rows of its last load only (a replaced or
// cancelled load's rows are freed too), and the program gets no more memory from the system for the later loads than
// for the first, also while other worker threads start and end between the loads as they do in the main window.
#include "support/gridtest.h"

#include <QFile>
#include <QThread>
#include <atomic>
#include <malloc.h>
#include <thread>
#include <vector>

namespace
{

// Fifty thousand products of about the size the product list reads.
const QString ManyRows =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 50000) "
    "SELECT x AS _id, printf('%08d', x) AS fnumber, 'Ручка шариковая синяя, артикул ' || x AS fname, "
    "x * 1.25 AS fprice, x % 7 AS fqty, 'Производитель ' || (x % 50) AS fmanufacturer FROM c";

// AddressSanitizer brings an allocator of its own, which leaves glibc's statistics (mallinfo2) empty.
#ifdef __SANITIZE_ADDRESS__
constexpr bool AllocatorStatistics = false;
#else
constexpr bool AllocatorStatistics = true;
#endif

// Bytes handed out by the allocator and not yet freed.
double InUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

// Bytes the allocator holds from the system, freed blocks kept for later among them.
double Held()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.arena) + double(info.hblkhd);
}

// The number of threads of the process.
int ThreadCount()
{
    QFile file("/proc/self/status");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return -1;
}

// Another worker thread of the program, started when a list has loaded and ending after its loading thread (in the
// main window: the related lists' loads and the details that follow the focused first row). It allocates, so the
// allocator gives it a heap while the loading thread still has its own.
class TOtherWorker
{
public:
    TOtherWorker()
        : FThread([this] {
              std::vector<char> work(4096, 'x');
              FStarted = true;
              while (!FStop)
                  QThread::msleep(1);
              work.assign(8192, 'y');
          })
    {
        while (!FStarted)
            std::this_thread::yield();
    }
    ~TOtherWorker()
    {
        FStop = true;
        FThread.join();
    }

private:
    std::atomic<bool> FStarted{false}, FStop{false};
    std::thread FThread;
};

enum class TReload { Refresh, ReplaceRunningLoad, CloseThenRefresh };

class GridMemory : public TGridTest, public ::testing::WithParamInterface<TReload>
{
protected:
    void SetUp() override
    {
        TGridTest::SetUp();
        Grid->OnAfterDataLoad = [this](TVTGrid &) {
            ++Loads;
            Other = std::make_unique<TOtherWorker>();
        };
    }

    // Reloads the list the way the case says and waits until its load and every loading thread have ended.
    bool Reload(int Threads)
    {
        const int before = Loads;
        switch (GetParam()) {
        case TReload::Refresh:
            Grid->RefreshData();
            break;
        case TReload::ReplaceRunningLoad:
            Grid->RefreshData();
            // The first load is reading its rows when the second replaces it.
            if (!WaitWhile([&] { return !Grid->Loading(); }, 1, 20000))
                return false;
            Grid->RefreshData();
            break;
        case TReload::CloseThenRefresh:
            Grid->CloseData();
            Grid->RefreshData();
            break;
        }
        return WaitWhile([&] { return Loads == before; }, 5, 20000) &&
               WaitWhile([] { return TVTGridDataThread::RunningCount() > 0; }, 5, 20000) &&
               WaitWhile([&] { return ThreadCount() > Threads; }, 5, 20000);
    }

    std::unique_ptr<TOtherWorker> Other;
};

TEST_P(GridMemory, ReloadsHoldTheRowsOfTheLastLoadOnlyAndGetNoMoreMemory)
{
    if (!AllocatorStatistics)
        GTEST_SKIP() << "the sanitizer's allocator keeps no statistics of glibc's allocator";
    const int threads = ThreadCount();
    ASSERT_GT(threads, 0);
    Grid->SetSQL(ManyRows);
    const double emptyInUse = InUse();
    double firstInUse = 0, firstHeld = 0;
    for (int round = 1; round <= 6; ++round) {
        ASSERT_TRUE(Reload(threads + 1)) << "round " << round;
        Other.reset();
        ASSERT_EQ(Grid->GetRecordCount(), 50000);
        if (round == 1) {
            firstInUse = InUse();
            firstHeld = Held();
        }
    }
    EXPECT_EQ(Grid->NodeData(49999)->ID(), 50000);
    const double list = firstInUse - emptyInUse;
    ASSERT_GT(list, 5e6);
    EXPECT_LT(InUse() - firstInUse, 0.1 * list) << "rows of earlier loads are still held";
    // How much a replaced load had read when it was replaced depends on the threads' timing, and so does the peak
    // the process reached: the memory taken from the system is compared only where one load runs at a time.
    if (GetParam() != TReload::ReplaceRunningLoad)
        EXPECT_LT(Held() - firstHeld, 0.5 * list) << "later loads took memory of their own from the system";
}

INSTANTIATE_TEST_SUITE_P(Reloads, GridMemory,
                         ::testing::Values(TReload::Refresh, TReload::ReplaceRunningLoad, TReload::CloseThenRefresh),
                         [](const ::testing::TestParamInfo<TReload> &Info) {
                             switch (Info.param) {
                             case TReload::Refresh:
                                 return std::string("Refresh");
                             case TReload::ReplaceRunningLoad:
                                 return std::string("ReplaceRunningLoad");
                             case TReload::CloseThenRefresh:
                                 break;
                             }
                             return std::string("CloseThenRefresh");
                         });

} // namespace
