// The registration window (see uCustomerRegister.h).
#include "app/dialogs/uCustomerRegister.h"

#include "controls/uActionButton.h"
#include "controls/uEditBtnEx.h"
#include "controls/udialoghtml.h"
#include "controls/usHtmlLabel.h"
#include "core/uCustomerAccount.h"
#include "core/uServerExchange.h"
#include "core/uresourcestring.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Collects contact details, an email and a password, and asks the server for a customer account.
// Register checks the email and, on a device without an id, registers the device first;
// SendRegistration then follows from that request's callback. Both requests go through SetRequest
// and RequestDone, and UpdateActions keeps the OK action off while one is running or an entry is
// empty. Success sets FRegistered, which ShowCustomerRegister returns once the window closes.
const TResourceString smsgregistercomplite("ucustomerregister.smsgregistercomplite", "Успешная регистрация.");

} // namespace

TfCustomerRegister::TfCustomerRegister(QWidget *Parent) : TfAccountDialog(Parent)
{
    setObjectName(QStringLiteral("fCustomerRegister"));
    setWindowTitle(QStringLiteral("Регистрация"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(16, 12, 16, 12);
    Layout->addWidget(NewTitle(QStringLiteral("Регистрация")));
    auto *Fields = new QGridLayout;
    Fields->setColumnStretch(1, 1);
    // Email and password are placed at Row and Row + 1, so they follow the contact rows, however
    // many were added.
    int Row = AddContactRows(Fields, 0, true);
    eLogin = NewEntry("eLogin", PictureEmail, QStringLiteral("ivanov@example.ru"));
    ePass = NewEntry("ePass", PicturePassword);
    ePass->Edit()->setEchoMode(QLineEdit::Password);
    Fields->addWidget(NewCaption("lLogin", QStringLiteral("Email:")), Row, 0, Qt::AlignVCenter);
    Fields->addWidget(eLogin, Row, 1);
    Fields->addWidget(NewCaption("lPass", QStringLiteral("Пароль:")), Row + 1, 0, Qt::AlignVCenter);
    Fields->addWidget(ePass, Row + 1, 1);
    Layout->addLayout(Fields);

    aRegister = NewAction(this, "aRegister", QStringLiteral("ОК"));
    aClose = NewAction(this, "aClose", QStringLiteral("Отмена"), QKeySequence(Qt::Key_Escape));
    connect(aRegister, &QAction::triggered, this, &TfCustomerRegister::Register);
    connect(aClose, &QAction::triggered, this, &QDialog::reject);
    auto *Buttons = new QHBoxLayout;
    velWWW = NewProxyLink();
    Buttons->addWidget(velWWW);
    Buttons->addStretch(1);
    QPushButton *bRegister = NewActionButton(this, aRegister, "bRegister");
    bRegister->setDefault(true);
    Buttons->addWidget(bRegister);
    Buttons->addWidget(NewActionButton(this, aClose, "bClose"));
    Layout->addSpacing(8);
    Layout->addLayout(Buttons);
    // Measured after all the rows are in the layout, because their number decides the height.
    setFixedSize(460, sizeHint().height());
    // Comes last: it reads eLogin and ePass and sets aRegister, so all three must exist by now.
    UpdateActions();
}

// Searches the rows that were built, by name. Callers must be ready for null, as SendRegistration
// is.
TEditButtonEx *TfCustomerRegister::ContactEntry(const QString &Name) const
{
    for (const auto &[Row, Entry] : FContacts)
        if (QString::fromLatin1(Row->Name) == Name)
            return Entry;
    return nullptr;
}

void TfCustomerRegister::UpdateActions()
{
    // Every contact row shown is required. Only emptiness is tested here; the form of the email is
    // checked when the user presses OK.
    bool Filled = !eLogin->Text().isEmpty() && !ePass->Text().isEmpty();
    for (const auto &Contact : FContacts)
        Filled = Filled && !Contact.second->Text().isEmpty();
    aRegister->setEnabled(!Busy() && Filled);
}

void TfCustomerRegister::Register()
{
    // Register can't start a second request while one is running, since UpdateActions has the
    // action disabled then.
    if (!aRegister->isEnabled())
        return;
    if (!IsAccountEmail(eLogin->Text().trimmed())) {
        MsgError(smsgerroremail);
        return;
    }
    if (AppConst->DeviceId() != 0) {
        SendRegistration();
        return;
    }
    // A device without an id registers itself first.
    SetRequest(StartDeviceRegister(ServerTimeout::Default, [this](const TSessionResult &Result) {
        // Must come before SendRegistration, which hands a new request to SetRequest; in the other
        // order RequestDone would act on the new request instead of the finished one.
        RequestDone();
        if (Result.Kind == TSessionResult::Failed)
            MsgError(Result.ErrorText.toHtmlEscaped());
        else if (Result.Kind == TSessionResult::Opened)
            SendRegistration();
    }));
}

void TfCustomerRegister::SendRegistration()
{
    TRegisterFields Fields;
    // Ties each row name to the field it fills. A name whose row isn't shown is skipped, and its
    // field keeps its initial value.
    const std::pair<const char *, QString *> Targets[] = {{"eCompany", &Fields.Company},
                                                          {"eInn", &Fields.Inn},
                                                          {"eName", &Fields.Name},
                                                          {"eCity", &Fields.City},
                                                          {"ePhone", &Fields.Phone}};
    for (const auto &[Name, Target] : Targets)
        if (TEditButtonEx *Entry = ContactEntry(QString::fromLatin1(Name)))
            *Target = Entry->Text();
    // Trimmed as in the check in Register, so the address sent is the one that was checked. The
    // password goes exactly as typed, since spaces may belong to it.
    Fields.Email = eLogin->Text().trimmed();
    Fields.Password = ePass->Text();
    SetRequest(StartCustomerRegister(Fields, [this](const TAccountResult &Result) {
        RequestDone();
        // A failure leaves the window open with its entries, so the user can correct them and try
        // again. The text is escaped so that its special characters show as they are.
        if (Result.Kind == TAccountResult::Failed) {
            MsgError(Result.Text.toHtmlEscaped());
        } else if (Result.Kind == TAccountResult::Done) {
            // Set before accept, because ShowCustomerRegister returns this flag and not the dialog
            // code.
            FRegistered = true;
            MsgInformation(smsgregistercomplite);
            accept();
        }
    }));
}

bool ShowCustomerRegister()
{
    TfCustomerRegister Window;
    Window.exec();
    return Window.Registered();
}
