// Worker threads: a small thread class with terminate flag, start delay and self-freeing, blocking and queued calls
// into the main thread, locked thread lists, and main-thread waits that keep running those calls so they never
// deadlock.
#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Decides on the main thread whether a call into it still has a target. An empty guard always lets the call run; a
// guard on a QObject drops the call once that object is destroyed; a guard on a token (any std::shared_ptr, e.g. one
// from NewAliveToken() kept by the owner) drops it once the token's last shared_ptr is gone. Build guards on the main
// thread (for instance when the worker is created) and destroy targets/tokens on the main thread only.
class TSyncGuard
{
public:
    TSyncGuard() = default;
    TSyncGuard(QObject *target) : FHasTarget(true), FTarget(target) {}
    template <class T> TSyncGuard(const std::shared_ptr<T> &token) : FHasToken(true), FToken(token) {}

    // True when the call may run (call on the main thread).
    bool Alive() const;

private:
    bool FHasTarget = false;
    QPointer<QObject> FTarget;
    bool FHasToken = false;
    std::weak_ptr<const void> FToken;
};

// A token for TSyncGuard: the owner keeps the returned pointer and resets it (or is destroyed) to drop pending calls.
inline std::shared_ptr<int> NewAliveToken()
{
    return std::make_shared<int>(0);
}

// True on the main thread: the application object's thread, or the process's first thread when there is none.
bool IsMainThread();

// Runs fn on the main thread and blocks until it has run; runs it at once when already on the main thread. Returns
// false when the call was dropped: its guard is dead, or there is no application object (none at the call or it was
// destroyed while the call waited), so no main thread would ever run it. An exception thrown by fn is rethrown here.
bool SyncToMainThread(const TSyncGuard &guard, std::function<void()> fn);

// Hands fn to the main thread without waiting (runs it at once when already on the main thread). Exceptions from fn go
// to the application's exception handler. Returns false when dropped at once (dead guard or no application object).
bool QueueToMainThread(const TSyncGuard &guard, std::function<void()> fn);

// For the application object: closing drops the pending calls (waiting workers get false) and refuses new ones until
// opened again. The application object (TGuardedApplication) opens them when it is created and closes them when it is
// destroyed.
void SetMainThreadCallsOpen(bool open);

// Main thread: runs the calls from workers pending at its start (queued ones too), oldest first. Returns true when it
// ran at least one. Does nothing on other threads. The application's event loop calls it by itself, so a running loop
// needs no polling.
bool CheckSynchronize();

// Waits while predicate() is true, checking it at least every stepMs, for at most maxSteps steps (maxSteps < 0: no
// limit). On the main thread it keeps running pending calls from workers and posted Qt events (no user input), so
// waiting for workers blocked in a synchronous call cannot deadlock. Returns true when predicate() became false.
bool WaitWhile(const std::function<bool()> &predicate, int stepMs, int maxSteps = -1);

// Tells every running self-freeing thread to stop and waits up to timeoutMs for their work to end (on the main thread
// running their pending calls meanwhile), then runs the deletions they handed to the main thread. True when none was
// left running. The application object does this before it goes, so no worker outlives it.
bool StopSelfFreeingThreads(int timeoutMs);

// Lowers the calling worker thread's scheduling priority below the program's other threads, so that when both want
// the same processor the main thread, and with it the user's input, is served first; the worker still gets every
// processor the main thread leaves. Nothing happens on the main thread. The lowering cannot be undone, and threads the
// worker starts inherit it: only for a thread that starts none (Qt's shared thread pool included, which QImage's
// scaling and conversions start threads of).
void LowerCurrentThreadPriority();

// Base of every worker thread. Derive, override Execute(), build the object, then Start() it: a thread never starts
// itself in its constructor, where a class derived from it would still be half-built when Execute() runs. A thread
// class that should start as it is made gets a static factory that builds it and hands it to Started().
// Execute() checks Terminated() regularly.
// A derived class whose Execute() uses the derived object's members must call Terminate() and WaitFor() in its own
// destructor (the base destructor does it as well, but by then the derived part is gone).
// To stop self-freeing threads later (e.g. at shut-down), list them in a TThreadList: add in the constructor, remove in
// the destructor (it runs on the main thread), and from the main thread Terminate() the listed ones under the list's
// lock, then WaitWhile the list is not empty.
class TThread
{
public:
    TThread() = default;
    TThread(const TThread &) = delete;
    TThread &operator=(const TThread &) = delete;
    // Asks a running thread to stop and waits for it (running pending calls when on the main thread).
    virtual ~TThread();

    // Starts the thread once; later calls do nothing.
    void Start();
    // Asks the thread to stop: sets Terminated(), cuts the start delay and Sleep() short, calls TerminatedSet().
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    // True once Execute() (and OnTerminate) returned.
    bool Finished() const { return FFinished.load(); }
    // Blocks until the thread has finished (at once when it never started). On the main thread it runs pending calls
    // from workers meanwhile. Never call it for a self-freeing thread.
    void WaitFor();

    // Milliseconds the thread waits before Execute(); a Terminate() cuts the wait short (Execute() still runs and
    // sees Terminated()). Set before Start().
    void SetStartDelay(int ms) { FStartDelay = ms; }
    int StartDelay() const { return FStartDelay; }

    // A self-freeing thread is deleted on the main thread after Execute() and OnTerminate returned (on its own thread
    // when there is no application object). Do not keep pointers to it beyond that. Set before Start().
    void SetFreeOnTerminate(bool value) { FFreeOnTerminate = value; }
    bool FreeOnTerminate() const { return FFreeOnTerminate; }

    // Runs on the main thread after Execute() returned, before the thread counts as finished (not at all when there
    // is no application object). Set before Start().
    std::function<void(TThread &)> OnTerminate;

    // The exception that escaped Execute(), if any. For a self-freeing thread it goes to the application's exception
    // handler instead, since nobody else could see it.
    std::exception_ptr FatalException() const { return FFatalException; }

protected:
    // For the static factory of a derived thread: starts Thread, now that it is completely built, and hands it back
    // (a self-freeing thread belongs to itself from here on). A thread that cannot start is freed.
    template <class T> static T *Started(std::unique_ptr<T> Thread)
    {
        Thread->Start();
        return Thread.release();
    }

    virtual void Execute() = 0;
    // Called by Terminate() on the thread that calls it; override to abort blocking work (keep it thread-safe).
    virtual void TerminatedSet() {}

    // Runs fn on the main thread and waits for it; see SyncToMainThread. False when the call was dropped.
    bool Synchronize(std::function<void()> fn) { return SyncToMainThread({}, std::move(fn)); }
    bool Synchronize(const TSyncGuard &guard, std::function<void()> fn)
    {
        return SyncToMainThread(guard, std::move(fn));
    }
    // Hands fn to the main thread without waiting; see QueueToMainThread.
    bool Queue(std::function<void()> fn) { return QueueToMainThread({}, std::move(fn)); }
    bool Queue(const TSyncGuard &guard, std::function<void()> fn) { return QueueToMainThread(guard, std::move(fn)); }
    // Sleeps ms milliseconds or until Terminate(); returns !Terminated().
    bool Sleep(int ms);

private:
    void Run();

    std::thread FThread;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FStarted{false};
    int FStartDelay = 0;
    bool FFreeOnTerminate = false;
    std::exception_ptr FFatalException;
    std::mutex FWakeMutex;
    std::condition_variable FWake;
};

// A thread whose work is a lambda; the lambda gets the thread to call Terminated(), Sleep(), Synchronize(), Queue().
class TAnonymousThread : public TThread
{
public:
    explicit TAnonymousThread(std::function<void(TAnonymousThread &)> body) : FBody(std::move(body)) {}
    ~TAnonymousThread() override;

    using TThread::Queue;
    using TThread::Sleep;
    using TThread::Synchronize;

protected:
    void Execute() override { FBody(*this); }

private:
    std::function<void(TAnonymousThread &)> FBody;
};

// Runs body on a new self-freeing thread after an optional start delay. Fire and forget: to stop or await the work
// later, create a TAnonymousThread yourself instead.
void RunInThread(std::function<void(TAnonymousThread &)> body, int startDelayMs = 0);

// A list shared between threads; every access takes its (recursive) lock. Add ignores items already in the list.
template <class T> class TThreadList
{
public:
    // Scoped access: holds the lock while it lives; use it like a pointer to the std::vector.
    class TLocked
    {
    public:
        explicit TLocked(TThreadList &list) : FLock(list.FMutex), FItems(list.FItems) {}
        std::vector<T> &operator*() const { return FItems; }
        std::vector<T> *operator->() const { return &FItems; }

    private:
        std::unique_lock<std::recursive_mutex> FLock;
        std::vector<T> &FItems;
    };

    TLocked Lock() { return TLocked(*this); }
    // Explicit pairs for code that locks and unlocks in different places.
    std::vector<T> &LockList()
    {
        FMutex.lock();
        return FItems;
    }
    void UnlockList() { FMutex.unlock(); }

    // Adds item unless it is already listed; returns true when added.
    bool Add(const T &item)
    {
        std::lock_guard lock(FMutex);
        if (IndexOfLocked(item) >= 0)
            return false;
        FItems.push_back(item);
        return true;
    }
    // Removes item; returns true when it was listed.
    bool Remove(const T &item)
    {
        std::lock_guard lock(FMutex);
        const int index = IndexOfLocked(item);
        if (index < 0)
            return false;
        FItems.erase(FItems.begin() + index);
        return true;
    }
    bool Contains(const T &item) const
    {
        std::lock_guard lock(FMutex);
        return IndexOfLocked(item) >= 0;
    }
    int Count() const
    {
        std::lock_guard lock(FMutex);
        return static_cast<int>(FItems.size());
    }
    void Clear()
    {
        std::lock_guard lock(FMutex);
        FItems.clear();
    }
    // A copy of the items taken under the lock.
    std::vector<T> Snapshot() const
    {
        std::lock_guard lock(FMutex);
        return FItems;
    }

private:
    int IndexOfLocked(const T &item) const
    {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i] == item)
                return static_cast<int>(i);
        return -1;
    }

    mutable std::recursive_mutex FMutex;
    std::vector<T> FItems;
};
