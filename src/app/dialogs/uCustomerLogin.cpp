// The login window (see uCustomerLogin.h).
#include "app/dialogs/uCustomerLogin.h"

#include "app/dialogs/uCustomerForgotten.h"
#include "app/dialogs/uCustomerRegister.h"
#include "app/dialogs/uDialogImages.h"
#include "controls/uActionButton.h"
#include "controls/uEditBtnEx.h"
#include "controls/udialoghtml.h"
#include "controls/usHtmlLabel.h"
#include "core/uAppEnv.h"
#include "core/uCustomerAccount.h"
#include "core/uresourcestring.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace
{

const TResourceString smsgloggedin("ucustomerlogin.smsgloggedin", "Успешная авторизация");

} // namespace

// Builds the two fields, the buttons and the links. Login and Register are the two ways to
// succeed: both set FLoggedIn and accept the dialog, and ShowCustomerLogin returns that flag.
TfCustomerLogin::TfCustomerLogin(QWidget *Parent) : TfAccountDialog(Parent)
{
    setObjectName(QStringLiteral("fCustomerLogin"));
    setWindowTitle(QStringLiteral("Авторизация"));
    // A window of its own in the task bar, with a fixed size.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(16, 12, 16, 12);
    Layout->addWidget(NewTitle(QStringLiteral("Авторизация")));
    auto *Fields = new QGridLayout;
    Fields->setHorizontalSpacing(48);
    Fields->addWidget(NewCaption("lLogin", QStringLiteral("Логин (email):")), 0, 0);
    Fields->addWidget(NewCaption("lPass", QStringLiteral("Пароль:")), 0, 1);
    eLogin = NewEntry("eLogin", PictureEmail);
    ePass = NewEntry("ePass", PicturePassword);
    ePass->Edit()->setEchoMode(QLineEdit::Password);
    Fields->addWidget(eLogin, 1, 0);
    Fields->addWidget(ePass, 1, 1);
    Layout->addLayout(Fields);

    aLogin = NewAction(this, "aLogin", QStringLiteral("Войти"));
    aRegister = NewAction(this, "aRegister", QStringLiteral("Регистрация"));
    aClose = NewAction(this, "aClose", QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape));
    connect(aLogin, &QAction::triggered, this, &TfCustomerLogin::Login);
    connect(aRegister, &QAction::triggered, this, &TfCustomerLogin::Register);
    connect(aClose, &QAction::triggered, this, &QDialog::reject);
    // The buttons are placed by hand: "Войти" moves to the middle when registration is off.
    auto *Buttons = new QWidget(this);
    Buttons->setObjectName(QStringLiteral("pButtons"));
    // Room for a button with 8 pixels above and below: 28 + 16 = 44. PlaceButtons uses the same 8
    // as its top offset.
    Buttons->setFixedHeight(ButtonHeight + 16);
    bLogin = NewActionButton(Buttons, aLogin, "bLogin");
    bRegister = NewActionButton(Buttons, aRegister, "bRegister");
    bLogin->setDefault(true);
    bLogin->setAutoDefault(true);
    Layout->addWidget(Buttons);

    auto *Links = new QHBoxLayout;
    velRestorePass = NewLink("velRestorePass", ToolbarImage::Key, QStringLiteral("Восстановить пароль."));
    // The address just typed is the one whose password is wanted.
    connect(velRestorePass, &TsHtmlLabel::LinkClicked, this,
            [this] { ShowCustomerForgotten(eLogin->Text().trimmed()); });
    velWWW = NewProxyLink();
    Links->addWidget(velRestorePass);
    Links->addStretch(1);
    Links->addWidget(velWWW);
    Layout->addLayout(Links);
    setFixedSize(540, 220);
    // Called once all actions and fields exist, as UpdateActions uses them without a test for
    // null.
    UpdateActions();
}

void TfCustomerLogin::showEvent(QShowEvent *Event)
{
    FLoggedIn = false;
    // Read at each showing, so the setting as it stands then decides whether registration is
    // offered.
    const bool RegistrationOn = AppConst->RegistrationOff() == 0;
    aRegister->setVisible(RegistrationOn);
    aRegister->setEnabled(RegistrationOn);
    TfAccountDialog::showEvent(Event);
    if (const QScreen *Screen = screen())
        move(Screen->availableGeometry().center() - rect().center());
    // Placed after the action's visibility is set and the base class has handled the showing, as
    // the positions depend on both that visibility and the fields' geometry.
    PlaceButtons();
}

// The button panel has no layout of its own, so the buttons must be placed again whenever the
// window's size changes.
void TfCustomerLogin::resizeEvent(QResizeEvent *Event)
{
    TfAccountDialog::resizeEvent(Event);
    PlaceButtons();
}

// The fields' positions are in window coordinates and the buttons' in those of their panel, hence
// the subtraction of the panel's x. Example: with the panel at 16 and fields 230 wide, 48 apart,
// LoginRight is 245 - 16 = 229 and PassLeft is 294 - 16 = 278.
void TfCustomerLogin::PlaceButtons()
{
    QWidget *Buttons = bLogin->parentWidget();
    const int LoginRight = eLogin->geometry().right() - Buttons->x();
    const int PassLeft = ePass->geometry().left() - Buttons->x();
    if (aRegister->isVisible()) {
        // "Войти" ends under the e-mail field, "Регистрация" starts under the password field.
        bLogin->setGeometry(LoginRight - ButtonWidth + 1, 8, ButtonWidth, ButtonHeight);
        bRegister->setGeometry(PassLeft, 8, ButtonWidth, ButtonHeight);
    } else {
        // Centred between the e-mail field's right edge and the password field's left edge.
        const int Middle = (LoginRight + PassLeft) / 2;
        // In the example Middle is (229 + 278) / 2 = 253, and the button starts at 253 - 55 = 198.
        bLogin->setGeometry(Middle - ButtonWidth / 2, 8, ButtonWidth, ButtonHeight);
    }
}

void TfCustomerLogin::UpdateActions()
{
    aLogin->setEnabled(!Busy() && !eLogin->Text().isEmpty() && !ePass->Text().isEmpty());
    // The setting is tested here as well; otherwise the end of a request would enable the
    // registration that showEvent had disabled.
    aRegister->setEnabled(!Busy() && AppConst->RegistrationOff() == 0);
    // The fields are locked during a request, so they keep showing the data that was sent.
    eLogin->setEnabled(!Busy());
    ePass->setEnabled(!Busy());
}

void TfCustomerLogin::Login()
{
    if (!aLogin->isEnabled())
        return;
    const QString Email = eLogin->Text().trimmed();
    if (!IsAccountEmail(Email)) {
        MsgError(smsgerroremail);
        return;
    }
    // The address goes out trimmed but the password exactly as typed, since spaces may belong to
    // it.
    SetRequest(StartCustomerLogin(Email, ePass->Text(), [this](const TAccountResult &Result) {
        // Ends the busy state first, so that after a failure the fields can be edited again and
        // the window stays open for another try.
        RequestDone();
        if (Result.Kind == TAccountResult::Failed) {
            MsgError(Result.Text.toHtmlEscaped());
        } else if (Result.Kind == TAccountResult::Done) {
            FLoggedIn = true;
            MsgInformation(smsgloggedin);
            accept();
        }
    }));
}

void TfCustomerLogin::Register()
{
    if (!aRegister->isEnabled())
        return;
    // The registration window runs modally on top of this one. Success there counts as a login and
    // closes this window too; otherwise the user is back here with the fields as they were.
    if (ShowCustomerRegister()) {
        FLoggedIn = true;
        accept();
    }
}

bool ShowCustomerLogin()
{
    TfCustomerLogin Window;
    Window.exec();
    // The flag is returned instead of the result of exec(); it stays false when the window is just
    // closed.
    return Window.LoggedIn();
}
