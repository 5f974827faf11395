// The program's handler of unhandled errors (see uerror.h).
#include "app/dialogs/uerror.h"

#include "controls/udialoghtml.h"
#include "core/uAppEnv.h"
#include "core/uResourceStrings.h"
#include "platform/uExceptionHandler.h"

#include <QCoreApplication>
#include <QFile>

namespace
{

const TResourceString sClass("uerror.sclass", "<b>Класс: ");

qint64 NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

QString TAppExceptionHandler::ErrorText(const QString &SenderClass, const QString &Message)
{
    // The message box shows mini-HTML, where a line break is only a blank: the message's lines become BR tags.
    QString Lines = Message;
    Lines.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    Lines.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    Lines.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    if (Lines.endsWith(QLatin1String("<br>")))
        Lines.chop(4);
    if (SenderClass.isEmpty())
        return Lines;
    return sClass.Text() + SenderClass + QStringLiteral("</b><br>") + Lines;
}

void TAppExceptionHandler::AppendToLog(const QString &FileName, const QString &Text, const QDateTime &Time)
{
    if (FileName.isEmpty() || Text.isEmpty())
        return;
    QFile File(FileName);
    // Error texts may name customers and addresses: a new log is the user's alone from its first byte.
    if (!File.open(QIODevice::WriteOnly | QIODevice::Append, QFile::ReadOwner | QFile::WriteOwner))
        return;
    const QString Line =
        Time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QStringLiteral("   ") + Text + QStringLiteral("\r\n");
    File.write(Line.toUtf8());
}

void TAppExceptionHandler::Handle(const QString &SenderClass, const QString &Message) noexcept
{
    try {
        const QString Text = ErrorText(SenderClass, Message);
        const qint64 Now = NowMs();
        const auto Seen = FLastSeen.constFind(Text);
        const bool Repeat = (FInShow && Text == FShowing) || FWaiting.contains(Text) ||
                            (Seen != FLastSeen.constEnd() && Now - *Seen < RepeatQuietMs);
        if (FLastSeen.size() > 100)
            FLastSeen.removeIf([Now](const auto &Entry) { return Now - Entry.value() >= RepeatQuietMs; });
        FLastSeen[Text] = Now;
        AppendToLog(FLogFile, Text, QDateTime::currentDateTime());
        if (Repeat)
            return;
        if (FWaiting.size() >= MaxWaitingMessages)
            return;
        FWaiting << Text;
        if (FShowScheduled || FInShow || !QCoreApplication::instance())
            return;
        FShowScheduled = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, Alive = std::weak_ptr<int>(FAlive)] {
                if (Alive.expired())
                    return;
                FShowScheduled = false;
                ShowWaiting();
            },
            Qt::QueuedConnection);
    } catch (...) {
        // The handler of last resort has nobody to report to.
    }
}

void TAppExceptionHandler::ShowWaiting()
{
    if (FInShow)
        return;
    FInShow = true;
    while (!FWaiting.isEmpty()) {
        FShowing = FWaiting.takeFirst();
        try {
            if (OnShow)
                OnShow(FShowing);
            else
                MsgError(FShowing);
        } catch (...) {
            // A message box that cannot be shown leaves the error in the log.
        }
        // A repaint right after the box closes that fails the same way is the same error.
        FLastSeen[FShowing] = NowMs();
        FShowing.clear();
    }
    FInShow = false;
}

TAppExceptionHandler &AppExceptionHandler()
{
    static TAppExceptionHandler Handler;
    return Handler;
}

void InstallExceptionHandler()
{
    if (AppEnvReady())
        AppExceptionHandler().SetErrorLogFile(ErrorLogFile);
    SetExceptionHandler([](std::exception_ptr Error) {
        AppExceptionHandler().Handle(ExceptionSenderClass(), ExceptionMessage(Error));
    });
}
