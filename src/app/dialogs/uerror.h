// The program's handler of unhandled errors: every error that reaches the event loop unhandled (from an event
// handler, a paint, a queued call or a thread) is appended to the error log and shown in the error message box.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TAppExceptionHandler
{
public:
    // A repeat of the text whose message waits or is shown, or of a text handled less than this long ago, is logged
    // but not shown again (an error raised at every repaint or timer tick makes no dialog storm).
    static constexpr int RepeatQuietMs = 2000;
    // At most this many different messages wait to be shown; further errors are only logged.
    static constexpr int MaxWaitingMessages = 5;

    // The log file; empty (the start) logs nothing.
    void SetErrorLogFile(const QString &FileName) { FLogFile = FileName; }
    const QString &ErrorLogFile() const { return FLogFile; }

    // Handles one error: the text is Message, or "<b>Класс: " + SenderClass + "</b><br>" + Message when a sender class
    // is known; it is always appended to the log (not when empty) and shown by MsgError once the current event is done
    // (never inside a paint or another handler, and one message box after the other). Never throws.
    void Handle(const QString &SenderClass, const QString &Message) noexcept;

    // The text of an error as it is logged and shown.
    static QString ErrorText(const QString &SenderClass, const QString &Message);
    // Appends "<date and time>   <Text>" and CR LF to FileName as UTF-8 (the file is created when missing, never
    // truncated); nothing for an empty name or text. Failures are ignored.
    static void AppendToLog(const QString &FileName, const QString &Text, const QDateTime &Time);

    // Shows one message; MsgError unless replaced (tests).
    std::function<void(const QString &Text)> OnShow;
    // Messages waiting to be shown.
    const QStringList &Waiting() const { return FWaiting; }

private:
    void ShowWaiting();

    QString FLogFile;
    QStringList FWaiting;
    QString FShowing;
    bool FShowScheduled = false;
    bool FInShow = false;
    QHash<QString, qint64> FLastSeen; // text -> when it was last handled (ms since the epoch)
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

// The program's one handler.
TAppExceptionHandler &AppExceptionHandler();
// Makes the handler the application's handler of unhandled errors, with the log file ErrorLogFile of the environment
// (when the environment is ready).
void InstallExceptionHandler();
