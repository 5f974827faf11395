// The program's application object: catches every exception that reaches the event loop and hands it to one
// replaceable handler (the error handler installs its own; the default writes the message to stderr).
#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

class TCatalogApplication : public QApplication
{
    Q_OBJECT

public:
    // Receives every exception caught at the event loop or in queued main-thread calls; runs on the main thread.
    using TExceptionHandler = std::function<void(std::exception_ptr error)>;

    TCatalogApplication(int &argc, char **argv);
    // Drops the calls of workers still waiting for the main thread, so none of them waits for ever.
    ~TCatalogApplication() override;

    // Delivers the event; an exception thrown while handling it goes to HandleException and the event counts as
    // not handled. Never lets an exception escape.
    bool notify(QObject *receiver, QEvent *event) override;

    // Replaces the handler; an empty function restores the default (message to stderr).
    static void SetExceptionHandler(TExceptionHandler handler);
    // Hands error to the handler on the main thread (from another thread it is queued there; when no application
    // object is left to run it, the message goes to stderr instead). A handler that throws itself falls back to
    // stderr. Never throws.
    static void HandleException(std::exception_ptr error) noexcept;
    // The text of an exception: Message() of our Exception, what() of a std::exception, a fixed text otherwise.
    static QString ExceptionMessage(std::exception_ptr error);
};
