// Tests of the worker thread class: calls into the main thread, start delay, termination, self-freeing threads,
// deadlock-free main-thread waits, guarded calls and the locked thread list.
#include "platform/uExceptions.h"
#include "platform/uThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>

namespace
{

using namespace std::chrono_literals;

// Upper bound for every wait in these tests: reached only when something is broken.
constexpr int StepMs = 10;
constexpr int MaxSteps = 1000;

bool WaitFinished(const TThread &thread)
{
    return WaitWhile([&] { return !thread.Finished(); }, StepMs, MaxSteps);
}

TEST(ThreadTest, SynchronizeRunsOnMainThreadAndBlocksTheWorker)
{
    std::atomic<bool> returned{false};
    bool ranOnMain = false;
    bool workerWasBlocked = false;
    bool reported = false;
    TAnonymousThread thread([&](TAnonymousThread &self) {
        reported = self.Synchronize([&] {
            ranOnMain = IsMainThread();
            workerWasBlocked = !returned.load();
        });
        returned = true;
    });
    thread.Start();
    ASSERT_TRUE(WaitFinished(thread));
    EXPECT_TRUE(reported);
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(workerWasBlocked);
    EXPECT_FALSE(thread.FatalException());
}

TEST(ThreadTest, SynchronizeOnMainThreadRunsAtOnce)
{
    bool ran = false;
    EXPECT_TRUE(SyncToMainThread({}, [&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST(ThreadTest, ExceptionInSynchronizedCallReachesTheWorker)
{
    QString caught;
    TAnonymousThread thread([&](TAnonymousThread &self) {
        try {
            self.Synchronize([] { throw EFileError("нет файла"); });
        } catch (const EFileError &e) {
            caught = e.Message();
        }
    });
    thread.Start();
    ASSERT_TRUE(WaitFinished(thread));
    EXPECT_EQ(caught, "нет файла");
}

TEST(ThreadTest, ExceptionEscapingExecuteIsKept)
{
    TAnonymousThread thread([](TAnonymousThread &) { throw EDatabaseError("сбой"); });
    thread.Start();
    thread.WaitFor();
    ASSERT_TRUE(thread.FatalException());
    EXPECT_THROW(std::rethrow_exception(thread.FatalException()), EDatabaseError);
}

TEST(ThreadTest, StartDelayPassesBeforeExecute)
{
    const auto started = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point executed;
    TAnonymousThread thread([&](TAnonymousThread &) { executed = std::chrono::steady_clock::now(); });
    thread.SetStartDelay(30);
    thread.Start();
    thread.WaitFor();
    EXPECT_GE(executed - started, 30ms);
}

// A delay or sleep of a minute must end as soon as the thread is told to stop (the bounded wait fails otherwise).
TEST(ThreadTest, TerminateCutsStartDelayAndSleepShort)
{
    struct Case {
        const char *name;
        int startDelayMs;
        int sleepMs;
    };
    for (const Case &c : {Case{"start delay", 60000, 0}, Case{"sleep", 0, 60000}}) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> executing{false};
        bool terminatedInExecute = false;
        bool sleepResult = true;
        TAnonymousThread thread([&](TAnonymousThread &self) {
            executing = true;
            terminatedInExecute = self.Terminated();
            if (c.sleepMs > 0)
                sleepResult = self.Sleep(c.sleepMs);
        });
        thread.SetStartDelay(c.startDelayMs);
        thread.Start();
        if (c.sleepMs > 0)
            ASSERT_TRUE(WaitWhile([&] { return !executing; }, StepMs, MaxSteps));
        thread.Terminate();
        ASSERT_TRUE(WaitFinished(thread));
        EXPECT_TRUE(thread.Terminated());
        if (c.startDelayMs > 0)
            EXPECT_TRUE(terminatedInExecute);
        if (c.sleepMs > 0)
            EXPECT_FALSE(sleepResult);
    }
}

TEST(ThreadTest, SleepWithoutTerminateReturnsTrue)
{
    bool result = false;
    TAnonymousThread thread([&](TAnonymousThread &self) { result = self.Sleep(1); });
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(result);
}

// Counts live instances and where they were destroyed; a double delete would show as a negative count (or a crash).
class TCountedThread : public TThread
{
public:
    static inline std::atomic<int> Alive{0};
    static inline std::atomic<int> DeletedOffMain{0};

    TCountedThread() { ++Alive; }
    ~TCountedThread() override
    {
        if (!IsMainThread())
            ++DeletedOffMain;
        --Alive;
    }

protected:
    void Execute() override
    {
        Synchronize([] {});
    }
};

TEST(ThreadTest, SelfFreeingThreadsDeleteThemselvesOnceOnTheMainThread)
{
    constexpr int Count = 20;
    bool onTerminateOnMain = true;
    int onTerminateCalls = 0;
    for (int i = 0; i < Count; ++i) {
        auto *thread = new TCountedThread;
        thread->SetFreeOnTerminate(true);
        thread->OnTerminate = [&](TThread &) {
            onTerminateOnMain = onTerminateOnMain && IsMainThread();
            ++onTerminateCalls;
        };
        thread->Start();
    }
    ASSERT_TRUE(WaitWhile([] { return TCountedThread::Alive > 0; }, StepMs, MaxSteps));
    EXPECT_EQ(TCountedThread::Alive, 0);
    EXPECT_EQ(TCountedThread::DeletedOffMain, 0);
    EXPECT_EQ(onTerminateCalls, Count);
    EXPECT_TRUE(onTerminateOnMain);
}

TEST(ThreadTest, RunInThreadRunsTheBodyAndFreesItself)
{
    auto token = NewAliveToken();
    std::weak_ptr<int> watch = token;
    std::atomic<bool> ran{false};
    // The body holds the only other reference to the token; it is released when the thread object is freed.
    RunInThread([&ran, token](TAnonymousThread &self) { ran = self.Synchronize([] {}); }, 1);
    token.reset();
    ASSERT_TRUE(WaitWhile([&] { return !watch.expired(); }, StepMs, MaxSteps));
    EXPECT_TRUE(ran);
}

// Shut-down: workers that would run for ever (sleeping, or calling into the main thread over and over) are told to
// stop, their work ends and their objects are freed before the wait returns.
TEST(ThreadTest, StopSelfFreeingThreadsEndsRunningWorkersAndFreesThem)
{
    constexpr int Workers = 6;
    auto token = NewAliveToken();
    std::weak_ptr<int> watch = token;
    std::atomic<int> started{0};
    std::atomic<int> ended{0};
    for (int i = 0; i < Workers; ++i)
        RunInThread([&started, &ended, token, i](TAnonymousThread &self) {
            ++started;
            while (!self.Terminated()) {
                if (i % 2)
                    self.Synchronize([] {});
                else
                    self.Sleep(1000);
            }
            ++ended;
        });
    token.reset();
    ASSERT_TRUE(WaitWhile([&] { return started < Workers; }, StepMs, MaxSteps));
    EXPECT_TRUE(StopSelfFreeingThreads(10000));
    EXPECT_EQ(ended, Workers);
    // Every thread object (and with it the body holding the token) is gone.
    EXPECT_TRUE(watch.expired());
    // Nothing left: a second stop returns at once.
    EXPECT_TRUE(StopSelfFreeingThreads(0));
}

// Workers hammer the main thread with synchronous calls while it waits for them in each of the ways offered.
TEST(ThreadTest, MainThreadWaitsForWorkersBlockedInSynchronizeDoNotDeadlock)
{
    constexpr int Workers = 8;
    constexpr int CallsEach = 50;
    enum class Wait { WaitFor, WaitWhile, Destructor };
    for (Wait wait : {Wait::WaitFor, Wait::WaitWhile, Wait::Destructor}) {
        SCOPED_TRACE(static_cast<int>(wait));
        int counter = 0; // touched on the main thread only
        std::vector<std::unique_ptr<TAnonymousThread>> threads;
        for (int i = 0; i < Workers; ++i) {
            threads.push_back(std::make_unique<TAnonymousThread>([&](TAnonymousThread &self) {
                for (int k = 0; k < CallsEach; ++k)
                    self.Synchronize([&] { ++counter; });
            }));
            threads.back()->Start();
        }
        switch (wait) {
        case Wait::WaitFor:
            for (auto &t : threads)
                t->WaitFor();
            break;
        case Wait::WaitWhile:
            ASSERT_TRUE(WaitWhile(
                [&] { return std::any_of(threads.begin(), threads.end(), [](auto &t) { return !t->Finished(); }); },
                StepMs, MaxSteps));
            break;
        case Wait::Destructor:
            break;
        }
        threads.clear();
        EXPECT_EQ(counter, Workers * CallsEach);
    }
}

// Without any polling, the application's event loop alone runs the calls of a worker.
TEST(ThreadTest, EventLoopRunsPendingCalls)
{
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] { loop.exit(1); });
    limit.start(10000);
    int calls = 0;
    TAnonymousThread thread([&](TAnonymousThread &self) {
        self.Synchronize([&] { ++calls; });
        self.Queue([&] { ++calls; });
        self.Synchronize([&] { loop.exit(0); });
    });
    thread.Start();
    EXPECT_EQ(loop.exec(), 0);
    thread.WaitFor();
    EXPECT_EQ(calls, 2);
}

// The worker first queues the target's destruction, so its synchronous call reaches the main thread after it.
TEST(ThreadTest, CallToDestroyedTargetIsDropped)
{
    enum class Target { Object, Token };
    for (Target kind : {Target::Object, Target::Token}) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto *object = new QObject;
        auto token = NewAliveToken();
        const TSyncGuard guard = kind == Target::Object ? TSyncGuard(object) : TSyncGuard(token);
        auto destroy = [&] {
            delete object;
            object = nullptr;
            token.reset();
        };
        bool ran = false;
        bool reported = true;
        TAnonymousThread thread([&](TAnonymousThread &self) {
            self.Queue(destroy);
            reported = self.Synchronize(guard, [&] { ran = true; });
        });
        thread.Start();
        thread.WaitFor();
        EXPECT_FALSE(reported);
        EXPECT_FALSE(ran);
        delete object;
    }
}

TEST(ThreadTest, CallToLiveTargetRuns)
{
    QObject object;
    auto token = NewAliveToken();
    int ran = 0;
    TAnonymousThread thread([&](TAnonymousThread &self) {
        self.Synchronize(TSyncGuard(&object), [&] { ++ran; });
        self.Synchronize(TSyncGuard(token), [&] { ++ran; });
    });
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(ran, 2);
}

// As the application object goes away it drops the calls still pending (the worker's wait ends with false) and
// refuses new ones; the outcome is the same whether the worker's calls were already queued or not.
TEST(ThreadTest, ClosingMainThreadCallsDropsPendingAndNewCalls)
{
    std::atomic<bool> posting{false};
    bool ran = false;
    bool synchronized = true;
    TAnonymousThread thread([&](TAnonymousThread &self) {
        posting = true;
        self.Queue([&] { ran = true; });
        synchronized = self.Synchronize([&] { ran = true; });
    });
    thread.Start();
    while (!posting)
        std::this_thread::yield();
    SetMainThreadCallsOpen(false);
    thread.WaitFor();
    CheckSynchronize();
    SetMainThreadCallsOpen(true);
    EXPECT_FALSE(synchronized);
    EXPECT_FALSE(ran);

    TAnonymousThread after([&](TAnonymousThread &self) { synchronized = self.Synchronize([&] { ran = true; }); });
    after.Start();
    after.WaitFor();
    EXPECT_TRUE(synchronized);
    EXPECT_TRUE(ran);
}

// Without an application object no main thread would ever run a worker's call: it is dropped instead of hanging, and
// a self-freeing thread frees itself on its own thread. Runs in a child process that takes the application down.
TEST(ThreadDeathTest, WorkersWithoutApplicationObjectDoNotHang)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto body = [] {
        QCoreApplication::instance()->~QCoreApplication();
        std::atomic<int> dropped{0};
        TAnonymousThread thread([&](TAnonymousThread &self) {
            dropped += !self.Synchronize([] {});
            dropped += !self.Queue([] {});
        });
        thread.Start();
        thread.WaitFor();
        TCountedThread::Alive = 0;
        auto *selfFreeing = new TCountedThread;
        selfFreeing->SetFreeOnTerminate(true);
        selfFreeing->Start();
        const bool freed = WaitWhile([] { return TCountedThread::Alive > 0; }, StepMs, MaxSteps);
        std::fprintf(stderr, "dropped=%d freed=%d\n", dropped.load(), freed ? 1 : 0);
        std::_Exit(0);
    };
    EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "dropped=2 freed=1");
}

// Each call of the worker waits until the worker has queued the next one, so the queue is never empty when a call
// ends: CheckSynchronize must still return after the one call that was pending when it began.
TEST(ThreadTest, CheckSynchronizeRunsOnlyTheCallsPendingAtItsStart)
{
    constexpr int Calls = 1000;
    std::atomic<int> queued{0};
    std::atomic<int> started{-1};
    std::atomic<bool> stop{false};
    int ran = 0;
    TAnonymousThread thread([&](TAnonymousThread &self) {
        for (int i = 0; i < Calls && !self.Terminated(); ++i) {
            self.Queue([&, i] {
                started = i;
                while (queued < i + 2 && i + 1 < Calls && !stop)
                    std::this_thread::yield();
                ++ran;
            });
            queued = i + 1;
            while (started < i && !self.Terminated())
                std::this_thread::yield();
        }
    });
    thread.Start();
    while (queued < 1)
        std::this_thread::yield();
    CheckSynchronize();
    EXPECT_EQ(ran, 1);
    stop = true;
    thread.Terminate();
    thread.WaitFor();
    CheckSynchronize();
}

// How many checks fit into the steps depends on the machine's load; that the wait gives up only after its steps, and
// looks at the predicate again after each step, does not.
TEST(ThreadTest, WaitWhileGivesUpAfterItsSteps)
{
    int checks = 0;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitWhile([&] { return ++checks > 0; }, 1, 3));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 3ms);
    EXPECT_GE(checks, 1);
    checks = 0;
    EXPECT_TRUE(WaitWhile([&] { return ++checks < 2; }, 1, MaxSteps * StepMs));
    EXPECT_EQ(checks, 2);
    EXPECT_TRUE(WaitWhile([] { return false; }, 1, 0));
}

TEST(ThreadListTest, ConcurrentAddAndRemoveKeepsEveryItemOnce)
{
    constexpr int Workers = 8;
    constexpr int Items = 1000;
    TThreadList<int> list;
    std::vector<std::unique_ptr<TAnonymousThread>> threads;
    for (int w = 0; w < Workers; ++w) {
        // Every worker adds the same items, then removes the odd ones: duplicates are ignored, removals happen once.
        threads.push_back(std::make_unique<TAnonymousThread>([&](TAnonymousThread &) {
            for (int i = 0; i < Items; ++i)
                list.Add(i);
            for (int i = 1; i < Items; i += 2)
                list.Remove(i);
        }));
        threads.back()->Start();
    }
    for (auto &t : threads)
        t->WaitFor();
    std::vector<int> items = list.Snapshot();
    std::sort(items.begin(), items.end());
    ASSERT_EQ(list.Count(), Items / 2);
    for (int i = 0; i < Items / 2; ++i)
        ASSERT_EQ(items[i], 2 * i);
}

TEST(ThreadListTest, LockedAccessAndNestedCalls)
{
    TThreadList<int> list;
    EXPECT_TRUE(list.Add(1));
    EXPECT_FALSE(list.Add(1));
    {
        auto locked = list.Lock();
        locked->push_back(2);
        EXPECT_TRUE(list.Add(3)); // the lock is recursive: the same thread may call in while holding it
        EXPECT_EQ(locked->size(), 3u);
    }
    std::vector<int> &items = list.LockList();
    items.erase(items.begin());
    list.UnlockList();
    EXPECT_EQ(list.Snapshot(), (std::vector<int>{2, 3}));
    EXPECT_TRUE(list.Remove(2));
    EXPECT_FALSE(list.Remove(2));
    EXPECT_FALSE(list.Contains(2));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// A list locked by the main thread keeps a worker's Add waiting until it is unlocked.
TEST(ThreadListTest, LockExcludesOtherThreads)
{
    TThreadList<int> list;
    std::atomic<bool> added{false};
    std::atomic<bool> addedWhileLocked{false};
    TAnonymousThread thread([&](TAnonymousThread &) {
        list.Add(1);
        added = true;
    });
    {
        auto locked = list.Lock();
        thread.Start();
        WaitWhile([&] { return !added; }, 1, 20);
        addedWhileLocked = added.load();
        EXPECT_TRUE(locked->empty());
    }
    thread.WaitFor();
    EXPECT_FALSE(addedWhileLocked);
    EXPECT_EQ(list.Count(), 1);
}

} // namespace
