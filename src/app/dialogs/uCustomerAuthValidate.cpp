// The account activation check (see uCustomerAuthValidate.h).
#include "app/dialogs/uCustomerAuthValidate.h"

#include "app/dialogs/uDialogImages.h"
#include "controls/uActionButton.h"
#include "controls/usHtmlLabel.h"
#include "core/uCustomer.h"
#include "core/uFreshenAccount.h"
#include "core/uResourceStrings.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

const TResourceString sError("ucustomerauthvalidate.serror", "Ошибка: ");
const TResourceString sWaiting("ucustomerauthvalidate.swaiting", "Аккаунт ожидает активации! Попробуйте позже.");
const TResourceString sActivated("ucustomerauthvalidate.sactivated", "Аккаунт активирован!");
// %1 takes the number of the waiting picture when the constructor sets the caption.
const TResourceString sChecking("ucustomerauthvalidate.schecking",
                                "<p align=\"left\"><IMG src=\"idx:%1\" align=\"middle\"></img><font size=\"14px\"> "
                                "Проверка активации аккаунта ...</font></p>");

} // namespace

// Builds the window in its waiting state: the checking line is shown, the close action is disabled
// and a one-shot timer is running. After StartDelay (1000 ms) the timer calls StartCheck, whose
// answer goes through ShowState and then enables closing.
TfCustomerAuthValidate::TfCustomerAuthValidate(QWidget *Parent) : QDialog(Parent), FStartTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("fCustomerAuthValidate"));
    setWindowTitle(QStringLiteral("Проверка активации аккаунта"));
    // No border icons; a window of its own in the task bar.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(16, 16, 16, 12);
    LabelState = new TsHtmlLabel(this);
    LabelState->setObjectName(QStringLiteral("LabelState"));
    LabelState->SetImages(ToolbarImages32());
    LabelState->SetAutoSize(false);
    LabelState->SetCaption(sChecking.Text().arg(ToolbarImage::Waiting));
    LabelState->setMinimumHeight(40);
    Layout->addWidget(LabelState, 1);
    aClose = NewAction(this, "aClose", QStringLiteral("Закрыть"));
    aClose->setEnabled(false);
    connect(aClose, &QAction::triggered, this, [this] { done(QDialog::Rejected); });
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Buttons->addWidget(NewActionButton(this, aClose, "bClose"));
    Layout->addLayout(Buttons);
    setFixedSize(460, 130);
    FStartTimer->setSingleShot(true);
    FStartTimer->setInterval(StartDelay);
    connect(FStartTimer, &QTimer::timeout, this, &TfCustomerAuthValidate::StartCheck);
    FStartTimer->start();
}

TfCustomerAuthValidate::~TfCustomerAuthValidate()
{
    // The request's callback captures this window, so the request is cancelled before the members
    // go, also when the window is destroyed without passing through done().
    FRequest.Cancel();
}

void TfCustomerAuthValidate::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    if (const QScreen *Screen = screen())
        move(Screen->availableGeometry().center() - rect().center());
    // Calls done() directly because reject() does nothing while aClose is disabled. The zero timer
    // puts the call off until exec() runs its event loop; ending the dialog inside the show event
    // would come too early to stop that loop.
    if (!IsCustomerLoggedIn()) {
        // Nobody to check.
        FStartTimer->stop();
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
    }
}

// Text goes in as markup, so plain text must be escaped by the caller, as StartCheck does with the
// error text. It is the last argument filled in, so a "%1" inside it stays as it is.
void TfCustomerAuthValidate::ShowState(bool Error, const QString &Text)
{
    LabelState->SetCaption(
        QStringLiteral(
            "<p align=\"left\"><IMG src=\"idx:%1\" align=\"middle\"></img><font size=\"13px\"%2>  %3</font></p>")
            .arg(Error ? ToolbarImage::Error : ToolbarImage::Success)
            .arg(Error ? QStringLiteral(" color=\"clred\"") : QStringLiteral(" color=\"clblue\""))
            .arg(Text));
}

void TfCustomerAuthValidate::StartCheck()
{
    if (!IsCustomerLoggedIn())
        return;
    FRequest = StartCustomerCheck([this](const TCustomerCheck &Check) {
        // The request has ended, so its reference is dropped and a later done() has nothing to
        // cancel.
        FRequest = TRequestThreadRef();
        FAnswered = true;
        // An error text wins over Received; the lock flag is read from the current customer, not
        // from Check.
        if (!Check.ErrorText.isEmpty())
            ShowState(true, sError.Text() + Check.ErrorText.toHtmlEscaped());
        else if (Check.Received && GetCustomer()->RightLocked() != 0)
            ShowState(true, sWaiting.Text());
        else if (Check.Received)
            ShowState(false, sActivated.Text());
        // Enabled for every outcome, a failed check too, or the window could not be closed.
        aClose->setEnabled(true);
    });
}

// Escape and the title bar's close both arrive here, so this test holds the window open until the
// answer is in.
void TfCustomerAuthValidate::reject()
{
    if (aClose->isEnabled())
        done(QDialog::Rejected);
}

// Each way of closing ends here. Stopping the timer keeps a check from starting after the window
// has closed, and cancelling keeps a running one from reporting to it.
void TfCustomerAuthValidate::done(int Result)
{
    FStartTimer->stop();
    FRequest.Cancel();
    FRequest = TRequestThreadRef();
    QDialog::done(Result);
}

bool ShowCustomerAuthValidate()
{
    {
        TfCustomerAuthValidate Window;
        Window.exec();
    }
    // The dialog's own result is not used: done() gets Rejected in every case, so the customer's
    // lock flag is what tells success.
    return GetCustomer()->RightLocked() == 0;
}
