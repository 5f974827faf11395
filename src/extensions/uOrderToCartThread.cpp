// The worker that fills a cart (see uOrderToCartThread.h).
#include "extensions/uOrderToCartThread.h"

#include "platform/uExceptions.h"

void TOrderToCartThread::Create(const TOrderToCartJob &Job, const TSyncGuard &Guard,
                                std::function<void(TOrderToCartThread &)> Handler, int PauseMs)
{
    std::unique_ptr<TOrderToCartThread> Thread(new TOrderToCartThread(Job, Guard, std::move(Handler), PauseMs));
    // Both settings are made before Started takes over the pointer; the local pointer is empty
    // afterwards.
    Thread->SetFreeOnTerminate(true);
    Thread->SetStartDelay(PauseMs);
    Started(std::move(Thread));
}

TOrderToCartThread::TOrderToCartThread(const TOrderToCartJob &Job, const TSyncGuard &Guard,
                                       std::function<void(TOrderToCartThread &)> Handler, int PauseMs)
    : FJob(Job), FGuard(Guard), FHandler(std::move(Handler)), FPauseMs(PauseMs)
{
}

TOrderToCartThread::~TOrderToCartThread()
{
    // Terminate comes first: the run sees it through Events.Stopped before its next row, so
    // WaitFor need not last for all remaining rows.
    Terminate();
    WaitFor();
}

bool TOrderToCartThread::Send(int Kind, const QString &Text)
{
    MessageKind = Kind;
    MessageText = Text;
    // Cleared for each message, so a handler that sets no answer cancels the question instead of
    // repeating the previous reply.
    Answer = 0;
    return Synchronize(FGuard, [this] { FHandler(*this); });
}

void TOrderToCartThread::Execute()
{
    TOrderToCartEvents Events;
    Events.Ask = [this](const QString &Question) {
        // With the window gone, 0 is neither Yes (6) nor No (7), so RunOrderToCart ends as
        // cancelled.
        if (!Send(mkQuestion, Question))
            return 0;
        return Answer;
    };
    Events.Report = [this](const QStringList &Lines) { Send(mkResult, Lines.join(QLatin1Char('\n'))); };
    Events.Stopped = [this] { return Stopped.load() || Terminated(); };
    QString Failure;
    try {
        int Added = 0;
        const bool Completed = RunOrderToCart(FJob, Events, &Added);
        AddedLines = Added;
        if (!Completed)
            Stopped = true;
    } catch (const Exception &E) {
        Failure = E.Message();
    } catch (const std::exception &E) {
        Failure = QString::fromLocal8Bit(E.what());
    }
    if (!Failure.isEmpty())
        Stopped = true;
    Sleep(FPauseMs);
    // Sent after the try block, so a completed, cancelled or failed run ends with this message;
    // empty text means no error.
    Send(mkFinished, Failure);
}
