// The one exception handler hook: the installed handler, its default (stderr) and the hand-over to the main thread.
#include "platform/uExceptionHandler.h"

#include "platform/uExceptions.h"

#include <cstdio>
#include <mutex>

namespace
{

std::mutex HandlerMutex;
TExceptionHandler Handler;
// The sender class of the exception being handled; the handler runs on the main thread only.
QString CurrentSenderClass;

void WriteToStderr(const QString &text) noexcept
{
    try {
        const QByteArray bytes = text.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    } catch (...) {
        std::fputs("Unhandled error\n", stderr);
    }
}

// Runs the installed handler (or the default) on the calling thread.
void RunHandler(std::exception_ptr error, const QString &senderClass) noexcept
{
    struct TSenderScope {
        QString Saved;
        explicit TSenderScope(const QString &Name) : Saved(CurrentSenderClass) { CurrentSenderClass = Name; }
        ~TSenderScope() { CurrentSenderClass = Saved; }
    };
    try {
        TSenderScope scope(senderClass);
        TExceptionHandler handler;
        {
            std::lock_guard lock(HandlerMutex);
            handler = Handler;
        }
        if (handler)
            handler(error);
        else
            WriteToStderr(ExceptionMessage(error));
    } catch (...) {
        WriteToStderr(ExceptionMessage(error));
        WriteToStderr(ExceptionMessage(std::current_exception()));
    }
}

// Runs the handler on the main thread: at once there, queued from other threads.
void Dispatch(std::exception_ptr error, const QString &senderClass) noexcept
{
    try {
        if (IsMainThread())
            RunHandler(error, senderClass);
        else if (!QueueToMainThread({}, [error, senderClass] { RunHandler(error, senderClass); }))
            WriteToStderr(ExceptionMessage(error)); // the handler may touch widgets: never off the main thread
    } catch (...) {
        WriteToStderr(ExceptionMessage(error));
    }
}

} // namespace

void SetExceptionHandler(TExceptionHandler handler)
{
    std::lock_guard lock(HandlerMutex);
    Handler = std::move(handler);
}

void HandleException(std::exception_ptr error) noexcept
{
    Dispatch(error, QString());
}

void HandleException(std::exception_ptr error, const QObject *sender) noexcept
{
    QString senderClass;
    try {
        if (sender)
            senderClass = QString::fromLatin1(sender->metaObject()->className());
    } catch (...) {
        senderClass.clear();
    }
    Dispatch(error, senderClass);
}

QString ExceptionSenderClass()
{
    return IsMainThread() ? CurrentSenderClass : QString();
}

QString ExceptionMessage(std::exception_ptr error)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Неизвестная ошибка");
    }
}
