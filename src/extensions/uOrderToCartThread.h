// The worker that fills a cart from a local order or a spreadsheet: it frees itself when done and talks to its
// window only through one message slot, inside synchronous calls into the main thread (questions, result lines,
// the end).
#pragma once

#include "extensions/uOrderToCartRun.h"
#include "platform/uThread.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class TOrderToCartThread : public TThread
{
public:
    // What the slot holds.
    enum TMessageKind { mkQuestion = 1, mkFinished = 3, mkResult = 5 };

    // Starts a self-freeing worker for Job; Handler runs on the main thread for each message while Guard lives
    // (build the guard on the main thread). PauseMs: the wait before the work and before the end message.
    static void Create(const TOrderToCartJob &Job, const TSyncGuard &Guard,
                       std::function<void(TOrderToCartThread &)> Handler, int PauseMs = 200);

    ~TOrderToCartThread() override;

    // The message slot, read by the handler: the kind, its text (a question; result lines separated by "\n"; for
    // the end, the error that ended the run or empty), and the answer the handler gives to a question (6 Yes, 7 No,
    // anything else Cancel).
    int MessageKind = 0;
    QString MessageText;
    int Answer = 0;
    // Set when the run was cancelled or stopped before its end (read at the end message).
    std::atomic<bool> Stopped{false};
    // The cart lines written (read at the end message).
    std::atomic<int> AddedLines{0};

protected:
    void Execute() override;

private:
    TOrderToCartThread(const TOrderToCartJob &Job, const TSyncGuard &Guard,
                       std::function<void(TOrderToCartThread &)> Handler, int PauseMs);
    // Puts a message into the slot and runs the handler; false when the window is gone.
    bool Send(int Kind, const QString &Text);

    TOrderToCartJob FJob;
    TSyncGuard FGuard;
    std::function<void(TOrderToCartThread &)> FHandler;
    int FPauseMs;
};
