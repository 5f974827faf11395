// The customer card (see uCustomerDetail.h).
#include "app/dialogs/uCustomerDetail.h"

#include "controls/uActionButton.h"
#include "controls/uEditBtnEx.h"
#include "controls/usHtmlLabel.h"
#include "core/uCustomer.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// The customer's field behind each contact row.
struct TCustomerField {
    // Must equal the row name that ContactEntry looks for; a name without a row is skipped both
    // when loading and when saving.
    const char *Name;
    const QString &(TCustomer::*Get)() const;
    void (TCustomer::*Set)(const QString &);
};
// One table serves both directions: the constructor fills the entries through Get and Save writes
// them back through Set, so a new contact row needs one line here.
const TCustomerField CustomerFields[] = {
    {"eCompany", &TCustomer::Company, &TCustomer::SetCompany}, {"eInn", &TCustomer::Inn, &TCustomer::SetInn},
    {"eName", &TCustomer::Name, &TCustomer::SetName},          {"eCity", &TCustomer::City, &TCustomer::SetCity},
    {"ePhone", &TCustomer::Phone, &TCustomer::SetPhone},
};

} // namespace

// Loads the customer into an object of the window's own, builds the rows, then copies the fields
// into the entries. FLoading stays true meanwhile, so that filling the entries does not count as
// an edit.
TfCustomerDetail::TfCustomerDetail(int CustomerId, QWidget *Parent)
    : TfAccountDialog(Parent), FCustomer(std::make_unique<TCustomer>(false))
{
    setObjectName(QStringLiteral("fCustomerDetail"));
    setWindowTitle(QStringLiteral("Карточка клиента"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    FCustomer->LoadFromDB(CustomerId);

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(16, 12, 16, 12);
    Layout->addWidget(NewTitle(QStringLiteral("Карточка клиента")));
    auto *Fields = new QGridLayout;
    Fields->setColumnStretch(1, 1);
    const int Row = AddContactRows(Fields, 0, false);
    eLogin = NewEntry("eLogin", PictureEmail);
    Fields->addWidget(NewCaption("lLogin", QStringLiteral("Email:")), Row, 0, Qt::AlignVCenter);
    Fields->addWidget(eLogin, Row, 1);
    Layout->addLayout(Fields);
    // Runs after AddContactRows, since ContactEntry finds just the rows already made.
    for (const TCustomerField &Field : CustomerFields)
        if (TEditButtonEx *Entry = ContactEntry(QString::fromLatin1(Field.Name)))
            Entry->SetText(((*FCustomer).*Field.Get)());
    eLogin->SetText(FCustomer->Email());

    aSave = NewAction(this, "aSave", QStringLiteral("Сохранить"));
    aClose = NewAction(this, "aClose", QStringLiteral("Отмена"), QKeySequence(Qt::Key_Escape));
    connect(aSave, &QAction::triggered, this, &TfCustomerDetail::Save);
    connect(aClose, &QAction::triggered, this, &QDialog::reject);
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    QPushButton *bSave = NewActionButton(this, aSave, "bSave");
    bSave->setDefault(true);
    Buttons->addWidget(bSave);
    Buttons->addWidget(NewActionButton(this, aClose, "bClose"));
    Layout->addSpacing(8);
    Layout->addLayout(Buttons);
    // The height comes from the finished layout, so this follows the last widget added.
    setFixedSize(460, sizeHint().height());
    // From here on a change of a field marks the card changed and enables saving.
    FLoading = false;
    FChanged = false;
    aSave->setEnabled(false);
}

// Defined here, where TCustomer is a complete type: the header merely declares it, and unique_ptr
// needs the full type to delete it.
TfCustomerDetail::~TfCustomerDetail() = default;

TEditButtonEx *TfCustomerDetail::ContactEntry(const QString &Name) const
{
    for (const auto &[Row, Entry] : FContacts)
        if (QString::fromLatin1(Row->Name) == Name)
            return Entry;
    return nullptr;
}

// The mark is not taken back: typing a letter and deleting it again still leaves the card changed.
// aSave is tested because it is null until the constructor creates it, after the entries are
// filled.
void TfCustomerDetail::UpdateActions()
{
    // Called for every change of a field: any change after loading marks the card changed.
    if (!FLoading)
        FChanged = true;
    if (aSave)
        aSave->setEnabled(FChanged);
}

void TfCustomerDetail::Save()
{
    if (!FChanged)
        return;
    // The customer object takes the entries' texts only now, so a cancelled card leaves it as it
    // was loaded.
    for (const TCustomerField &Field : CustomerFields)
        if (TEditButtonEx *Entry = ContactEntry(QString::fromLatin1(Field.Name)))
            ((*FCustomer).*Field.Set)(Entry->Text());
    FCustomer->SaveToDB();
    FSaved = true;
    accept();
}

bool ShowCustomerDetail(int CustomerId, QString &DisplayName)
{
    TfCustomerDetail Window(CustomerId);
    Window.exec();
    // Read while the window still owns the customer: the edited name after a save, the loaded one
    // after a cancel.
    DisplayName = Window.Customer().DisplayName();
    return Window.Saved();
}
