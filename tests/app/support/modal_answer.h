// Answers the modal windows a test opens: the program's message dialogs are recorded and closed with a given
// answer; any other modal window is handed to a callback (which closes it), so a test never blocks on a dialog.
#pragma once

#include "controls/udialoghtml.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

class TModalAnswer : public QObject
{
public:
    explicit TModalAnswer(int Answer = mrOK) : FAnswer(Answer)
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Check(); });
        FTimer.start();
    }

    // Messages of the message dialogs answered so far (their mini-HTML).
    QStringList Messages;
    // Gets each other modal window once; it must close it (or leave it to close itself).
    std::function<void(QWidget *Window)> OnWindow;
    void SetAnswer(int Value) { FAnswer = Value; }

private:
    void Check()
    {
        QWidget *Modal = QApplication::activeModalWidget();
        if (!Modal)
            return;
        if (auto *Message = qobject_cast<TfDialogHtml *>(Modal)) {
            Messages.append(Message->Message());
            Message->done(FAnswer);
            return;
        }
        if (Modal != FHandled && OnWindow) {
            FHandled = Modal;
            OnWindow(Modal);
        }
    }

    int FAnswer;
    QTimer FTimer;
    QPointer<QWidget> FHandled;
};

// Runs the event loop until Done() holds or Ms milliseconds passed; true when it held.
inline bool WaitFor(const std::function<bool()> &Done, int Ms = 10000)
{
    QDeadlineTimer Deadline(Ms);
    while (!Done()) {
        if (Deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
