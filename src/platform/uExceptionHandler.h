// The one exception handler hook: every exception that nobody else could catch (at the event loop, in queued
// main-thread calls, in self-freeing threads) is handed to one replaceable handler on the main thread; and the
// application object template that feeds it from the event loop, over any Qt application class.
#pragma once

#include "platform/uThread.h"

#include <QCoreApplication>
#include <QString>
#include <exception>
#include <functional>

// Receives every exception caught at the event loop or in queued main-thread calls; runs on the main thread.
using TExceptionHandler = std::function<void(std::exception_ptr Error)>;

// Replaces the handler; an empty function restores the default (message to stderr).
void SetExceptionHandler(TExceptionHandler Handler);
// Hands Error to the handler on the main thread (from another thread it is queued there; when no application object
// is left to run it, the message goes to stderr instead). A handler that throws itself falls back to stderr. Never
// throws.
void HandleException(std::exception_ptr Error) noexcept;
// The same for an exception raised while Sender handled an event: while the handler runs, ExceptionSenderClass()
// gives the class name of Sender (read on the calling thread).
void HandleException(std::exception_ptr Error, const QObject *Sender) noexcept;
// Inside the handler: the class name of the object whose event raised the exception being handled; empty when none is
// known (queued calls, threads).
QString ExceptionSenderClass();
// The text of an exception: Message() of our Exception, what() of a std::exception, a fixed text otherwise.
QString ExceptionMessage(std::exception_ptr Error);

// An application object over TBase (QCoreApplication, QGuiApplication or QApplication): while it lives, workers may
// call into the main thread (SetMainThreadCallsOpen); an exception thrown while an event is handled goes to
// HandleException and the event counts as not handled, so nothing escapes the event loop.
template <class TBase> class TGuardedApplication : public TBase
{
public:
    TGuardedApplication(int &argc, char **argv) : TBase(argc, argv) { SetMainThreadCallsOpen(true); }
    // Stops the self-freeing workers still running (so none outlives the application and what it shuts down), then
    // drops the calls of workers still waiting for the main thread, so none of them waits for ever.
    ~TGuardedApplication() override
    {
        StopSelfFreeingThreads(10000);
        SetMainThreadCallsOpen(false);
    }

    bool notify(QObject *Receiver, QEvent *Event) override
    {
        try {
            return TBase::notify(Receiver, Event);
        } catch (...) {
            HandleException(std::current_exception(), Receiver);
        }
        return false;
    }
};
