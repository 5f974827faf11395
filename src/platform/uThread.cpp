// Worker threads and calls into the main thread: one process-wide queue of pending calls, run by the event loop (a
// queued invocation on the application object per call) and by the main-thread waits.
#include "platform/uThread.h"

#include "platform/uExceptionHandler.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <set>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace
{

using Clock = std::chrono::steady_clock;

// How often a worker blocked in a synchronous call checks that an application object still exists.
constexpr std::chrono::milliseconds AppCheckInterval(50);

const std::thread::id ProcessMainThread = std::this_thread::get_id();

struct TPendingCall {
    enum class TState { Pending, Running, Done };
    std::function<void()> Fn;
    TSyncGuard Guard;
    bool Blocking = false;
    TState State = TState::Pending;
    bool Ran = false;
    std::exception_ptr Error;
    std::condition_variable DoneSignal;
};

// The pending calls and the signal that wakes a main-thread wait (a new call, or a thread that finished).
struct TCallQueue {
    std::mutex Mutex;
    std::condition_variable MainWake;
    std::deque<std::shared_ptr<TPendingCall>> Calls;
    unsigned long long Signals = 0;
    bool Closed = false; // the application object is going away: no call is posted any more
};

// Never destroyed: a worker still waiting for the main thread when the process ends must not find it freed.
TCallQueue &Queue()
{
    static TCallQueue *queue = new TCallQueue;
    return *queue;
}

// The self-freeing threads that are running: nobody else holds them, so shut-down finds them here. A thread leaves
// the set once its work is over, just before it is deleted.
struct TLiveThreads {
    std::mutex Mutex;
    std::set<TThread *> Threads;
};

TLiveThreads &LiveThreads()
{
    static TLiveThreads *live = new TLiveThreads;
    return *live;
}

void WakeMainThread()
{
    TCallQueue &q = Queue();
    {
        std::lock_guard lock(q.Mutex);
        ++q.Signals;
    }
    q.MainWake.notify_all();
}

// Enqueues a call from a worker and asks the main thread's event loop to run it. Null when there is no application.
std::shared_ptr<TPendingCall> PostCall(const TSyncGuard &guard, std::function<void()> fn, bool blocking)
{
    auto call = std::make_shared<TPendingCall>();
    call->Fn = std::move(fn);
    call->Guard = guard;
    call->Blocking = blocking;
    TCallQueue &q = Queue();
    {
        // Posting under the lock: an application object that closes the calls first cannot vanish meanwhile.
        std::lock_guard lock(q.Mutex);
        QCoreApplication *app = QCoreApplication::instance();
        if (!app || q.Closed)
            return nullptr;
        q.Calls.push_back(call);
        ++q.Signals;
        QMetaObject::invokeMethod(
            app, [] { CheckSynchronize(); }, Qt::QueuedConnection);
    }
    q.MainWake.notify_all();
    return call;
}

// Main-thread wait shared by WaitWhile and TThread::WaitFor.
bool WaitOnMainThread(const std::function<bool()> &predicate, int stepMs, int maxSteps, bool processEvents)
{
    const auto step = std::chrono::milliseconds(std::max(stepMs, 1));
    const bool limited = maxSteps >= 0;
    const auto deadline = Clock::now() + step * (limited ? maxSteps : 0);
    TCallQueue &q = Queue();
    for (;;) {
        CheckSynchronize();
        if (processEvents && QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!predicate())
            return true;
        const auto now = Clock::now();
        if (limited && now >= deadline)
            return false;
        const auto until = limited ? std::min(now + step, deadline) : now + step;
        std::unique_lock lock(q.Mutex);
        const auto seen = q.Signals;
        q.MainWake.wait_until(lock, until, [&] { return q.Signals != seen || !q.Calls.empty(); });
    }
}

} // namespace

bool TSyncGuard::Alive() const
{
    if (FHasTarget && FTarget.isNull())
        return false;
    if (FHasToken && FToken.expired())
        return false;
    return true;
}

bool IsMainThread()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == ProcessMainThread;
}

bool SyncToMainThread(const TSyncGuard &guard, std::function<void()> fn)
{
    if (IsMainThread()) {
        if (!guard.Alive())
            return false;
        fn();
        return true;
    }
    std::shared_ptr<TPendingCall> call = PostCall(guard, std::move(fn), true);
    if (!call)
        return false;
    TCallQueue &q = Queue();
    std::unique_lock lock(q.Mutex);
    while (call->State != TPendingCall::TState::Done) {
        if (call->State == TPendingCall::TState::Pending && !QCoreApplication::instance()) {
            std::erase(q.Calls, call);
            return false;
        }
        call->DoneSignal.wait_for(lock, AppCheckInterval);
    }
    if (call->Error)
        std::rethrow_exception(call->Error);
    return call->Ran;
}

bool QueueToMainThread(const TSyncGuard &guard, std::function<void()> fn)
{
    if (IsMainThread()) {
        if (!guard.Alive())
            return false;
        try {
            fn();
        } catch (...) {
            HandleException(std::current_exception());
        }
        return true;
    }
    return PostCall(guard, std::move(fn), false) != nullptr;
}

bool CheckSynchronize()
{
    if (!IsMainThread())
        return false;
    TCallQueue &q = Queue();
    // Only the calls pending now: workers that keep queueing cannot hold the main thread here for ever.
    size_t batch;
    {
        std::lock_guard lock(q.Mutex);
        batch = q.Calls.size();
    }
    bool any = false;
    for (; batch > 0; --batch) {
        std::shared_ptr<TPendingCall> call;
        {
            std::lock_guard lock(q.Mutex);
            if (q.Calls.empty())
                break;
            call = std::move(q.Calls.front());
            q.Calls.pop_front();
            call->State = TPendingCall::TState::Running;
        }
        any = true;
        bool ran = false;
        std::exception_ptr error;
        if (call->Guard.Alive()) {
            try {
                call->Fn();
                ran = true;
            } catch (...) {
                error = std::current_exception();
            }
        }
        // Release what the call captured here, on the main thread, before the worker resumes.
        call->Fn = nullptr;
        if (call->Blocking) {
            std::lock_guard lock(q.Mutex);
            call->Ran = ran;
            call->Error = error;
            call->State = TPendingCall::TState::Done;
            call->DoneSignal.notify_all();
        } else if (error) {
            HandleException(error);
        }
    }
    return any;
}

void SetMainThreadCallsOpen(bool open)
{
    TCallQueue &q = Queue();
    std::deque<std::shared_ptr<TPendingCall>> dropped;
    {
        std::lock_guard lock(q.Mutex);
        q.Closed = !open;
        if (open)
            return;
        dropped.swap(q.Calls);
        for (auto &call : dropped) {
            call->State = TPendingCall::TState::Done;
            call->DoneSignal.notify_all();
        }
    }
    // What the dropped calls captured is released here, outside the lock.
}

bool WaitWhile(const std::function<bool()> &predicate, int stepMs, int maxSteps)
{
    if (IsMainThread())
        return WaitOnMainThread(predicate, stepMs, maxSteps, true);
    const auto step = std::chrono::milliseconds(std::max(stepMs, 1));
    for (int i = 0; maxSteps < 0 || i < maxSteps; ++i) {
        if (!predicate())
            return true;
        std::this_thread::sleep_for(step);
    }
    return !predicate();
}

TThread::~TThread()
{
    if (!FThread.joinable())
        return;
    if (FThread.get_id() == std::this_thread::get_id()) {
        FThread.detach();
        return;
    }
    if (!Finished()) {
        Terminate();
        WaitFor();
    }
    FThread.join();
}

void TThread::Start()
{
    if (FStarted.exchange(true))
        return;
    if (FFreeOnTerminate) {
        std::lock_guard lock(LiveThreads().Mutex);
        LiveThreads().Threads.insert(this);
    }
    FThread = std::thread([this] { Run(); });
}

void TThread::Terminate()
{
    {
        std::lock_guard lock(FWakeMutex);
        FTerminated = true;
    }
    FWake.notify_all();
    TerminatedSet();
}

void TThread::WaitFor()
{
    if (!FStarted.load() || Finished())
        return;
    if (IsMainThread()) {
        WaitOnMainThread([this] { return !Finished(); }, 100, -1, false);
        return;
    }
    std::unique_lock lock(FWakeMutex);
    FWake.wait(lock, [this] { return Finished(); });
}

bool TThread::Sleep(int ms)
{
    std::unique_lock lock(FWakeMutex);
    FWake.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)), [this] { return Terminated(); });
    return !Terminated();
}

void TThread::Run()
{
    if (FStartDelay > 0)
        Sleep(FStartDelay);
    try {
        Execute();
    } catch (...) {
        FFatalException = std::current_exception();
    }
    if (OnTerminate) {
        try {
            Synchronize([this] { OnTerminate(*this); });
        } catch (...) {
            if (!FFatalException)
                FFatalException = std::current_exception();
        }
    }
    const bool selfFree = FFreeOnTerminate;
    if (selfFree && FFatalException)
        HandleException(FFatalException);
    {
        std::lock_guard lock(FWakeMutex);
        FFinished = true;
        FWake.notify_all();
    }
    if (!selfFree) {
        WakeMainThread();
        // From here on the object may be deleted by its owner (whose destructor joins this thread): touch no member.
        return;
    }
    const bool deleteQueued = QueueToMainThread({}, [this] { delete this; });
    {
        std::lock_guard lock(LiveThreads().Mutex);
        LiveThreads().Threads.erase(this);
    }
    WakeMainThread();
    if (!deleteQueued)
        delete this;
}

bool StopSelfFreeingThreads(int timeoutMs)
{
    TLiveThreads &live = LiveThreads();
    {
        // Under the lock: a listed thread cannot reach its deletion while it is told to stop.
        std::lock_guard lock(live.Mutex);
        for (TThread *thread : live.Threads)
            thread->Terminate();
    }
    const auto none = [&live] {
        std::lock_guard lock(live.Mutex);
        return !live.Threads.empty();
    };
    const bool stopped = WaitWhile(none, 10, std::max(timeoutMs, 0) / 10 + 1);
    // The deletions those threads handed to the main thread.
    CheckSynchronize();
    return stopped;
}

TAnonymousThread::~TAnonymousThread()
{
    Terminate();
    WaitFor();
}

void LowerCurrentThreadPriority()
{
    if (std::this_thread::get_id() == ProcessMainThread)
        return;
#ifdef Q_OS_LINUX
    // Linux gives ordinary threads no priorities but a nice value of their own; 10 more than the thread has (a
    // program started under nice keeps the distance) leaves such a thread about a tenth of a processor it shares
    // with the main thread.
    const id_t thread = static_cast<id_t>(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::min(current + 10, 19));
#else
    if (QThread *thread = QThread::currentThread())
        thread->setPriority(QThread::LowPriority);
#endif
}

void RunInThread(std::function<void(TAnonymousThread &)> body, int startDelayMs)
{
    auto thread = std::make_unique<TAnonymousThread>(std::move(body));
    thread->SetStartDelay(startDelayMs);
    thread->SetFreeOnTerminate(true);
    thread->Start();
    thread.release(); // it frees itself once it has ended
}
