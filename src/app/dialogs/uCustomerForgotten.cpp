// The password recovery window (see uCustomerForgotten.h).
#include "app/dialogs/uCustomerForgotten.h"

#include "controls/uActionButton.h"
#include "controls/uEditBtnEx.h"
#include "controls/udialoghtml.h"
#include "controls/usHtmlLabel.h"
#include "core/uCustomerAccount.h"
#include "core/uresourcestring.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Takes an e-mail address and asks the server for a new password. Send checks the address and
// starts the request, whose callback shows the answer and closes the window when the request was
// taken. The base class keeps the running request, and UpdateActions blocks a second one while it
// is busy. ShowCustomerForgotten fills in the address before showing the window and returns the
// flag that the callback set.
TfCustomerForgotten::TfCustomerForgotten(QWidget *Parent) : TfAccountDialog(Parent)
{
    setObjectName(QStringLiteral("fCustomerForgotten"));
    setWindowTitle(QStringLiteral("Получение нового пароля доступа"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(16, 12, 16, 12);
    Layout->addWidget(NewTitle(QStringLiteral("Получение нового пароля доступа")));
    auto *Fields = new QGridLayout;
    Fields->setColumnStretch(1, 1);
    eLogin = NewEntry("eLogin", PictureEmail);
    Fields->addWidget(NewCaption("lLogin", QStringLiteral("Логин (email):")), 0, 0, Qt::AlignVCenter);
    Fields->addWidget(eLogin, 0, 1);
    Layout->addLayout(Fields);

    aForgotten = NewAction(this, "aForgotten", QStringLiteral("Отправить запрос"));
    aClose = NewAction(this, "aClose", QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape));
    connect(aForgotten, &QAction::triggered, this, &TfCustomerForgotten::Send);
    connect(aClose, &QAction::triggered, this, &QDialog::reject);
    auto *Buttons = new QHBoxLayout;
    velWWW = NewProxyLink();
    Buttons->addWidget(velWWW);
    Buttons->addStretch(1);
    Buttons->addWidget(NewActionButton(this, aForgotten, "bForgotten"));
    QPushButton *bClose = NewActionButton(this, aClose, "bClose");
    // Closing, not sending, is the default button.
    bClose->setDefault(true);
    Buttons->addWidget(bClose);
    Layout->addSpacing(8);
    Layout->addLayout(Buttons);
    setFixedSize(500, sizeHint().height());
    // Sets the first state of the send action; it comes last because UpdateActions uses both
    // eLogin and aForgotten without a test for null.
    UpdateActions();
}

void TfCustomerForgotten::showEvent(QShowEvent *Event)
{
    FSent = false;
    TfAccountDialog::showEvent(Event);
}

void TfCustomerForgotten::UpdateActions()
{
    // The text is tested untrimmed, so spaces alone enable the action; Send trims them and leaves
    // the verdict to IsAccountEmail.
    aForgotten->setEnabled(!Busy() && !eLogin->Text().isEmpty());
}

void TfCustomerForgotten::Send()
{
    if (!aForgotten->isEnabled())
        return;
    const QString Email = eLogin->Text().trimmed();
    if (!IsAccountEmail(Email)) {
        MsgError(smsgerroremail);
        return;
    }
    SetRequest(StartCustomerForgotten(Email, [this](const TAccountResult &Result) {
        // Ends the busy state before any message, whatever the outcome. A result that is neither
        // Failed nor Done shows nothing and leaves the window open.
        RequestDone();
        if (Result.Kind == TAccountResult::Failed) {
            MsgError(Result.Text.toHtmlEscaped());
        } else if (Result.Kind == TAccountResult::Done) {
            MsgInformation(Result.Text.toHtmlEscaped());
            // Set before accept(), so the flag is ready when exec() returns; after a failure the
            // window stays open for another try.
            FSent = true;
            accept();
        }
    }));
}

bool ShowCustomerForgotten(const QString &Email)
{
    TfCustomerForgotten Window;
    Window.eLogin->SetText(Email);
    Window.exec();
    return Window.Sent();
}
