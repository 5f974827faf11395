// The program's application object and its one exception handler hook.
#include "platform/uApplication.h"

#include "platform/uExceptions.h"
#include "platform/uThread.h"

#include <cstdio>
#include <mutex>

namespace
{

// Exceptions thrown by event handlers are caught in notify and go through HandleException to
// RunHandler, which calls the installed handler on the main thread or writes the message to
// stderr. The handler is shared by all threads, so it is set and copied under one mutex. Errors
// from other threads are queued, and stderr takes over when queuing fails.
std::mutex HandlerMutex;
TCatalogApplication::TExceptionHandler Handler;

void WriteToStderr(const QString &text) noexcept
{
    // The conversion to UTF-8 allocates and may throw, so the fallback prints a fixed literal that
    // needs no memory.
    try {
        const QByteArray bytes = text.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    } catch (...) {
        std::fputs("Unhandled error\n", stderr);
    }
}

// Runs the installed handler (or the default) on the calling thread.
void RunHandler(std::exception_ptr error) noexcept
{
    try {
        TCatalogApplication::TExceptionHandler handler;
        {
            // The lock covers only the copy: a handler may call SetExceptionHandler without
            // deadlocking, and the running one stays alive if replaced.
            std::lock_guard lock(HandlerMutex);
            handler = Handler;
        }
        if (handler)
            handler(error);
        else
            WriteToStderr(TCatalogApplication::ExceptionMessage(error));
    } catch (...) {
        WriteToStderr(TCatalogApplication::ExceptionMessage(error));
        WriteToStderr(TCatalogApplication::ExceptionMessage(std::current_exception()));
    }
}

} // namespace

TCatalogApplication::TCatalogApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    SetMainThreadCallsOpen(true);
}

TCatalogApplication::~TCatalogApplication()
{
    SetMainThreadCallsOpen(false);
}

bool TCatalogApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
    }
    return false;
}

void TCatalogApplication::SetExceptionHandler(TExceptionHandler handler)
{
    std::lock_guard lock(HandlerMutex);
    Handler = std::move(handler);
}

void TCatalogApplication::HandleException(std::exception_ptr error) noexcept
{
    try {
        if (IsMainThread())
            RunHandler(error);
        else if (!QueueToMainThread({}, [error] { RunHandler(error); }))
            WriteToStderr(ExceptionMessage(error)); // the handler may touch widgets: never off the main thread
    } catch (...) {
        WriteToStderr(ExceptionMessage(error));
    }
}

QString TCatalogApplication::ExceptionMessage(std::exception_ptr error)
{
    // Rethrowing a null pointer is undefined behaviour, so it gives an empty text first.
    if (!error)
        return QString();
    try {
        // Rethrowing is how the stored type becomes visible; Exception must be caught before its
        // base std::exception.
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Неизвестная ошибка");
    }
}
