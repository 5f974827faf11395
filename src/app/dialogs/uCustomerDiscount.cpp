// The customer discount window (see uCustomerDiscount.h).
#include "app/dialogs/uCustomerDiscount.h"

#include "controls/uActionButton.h"
#include "controls/uEditBtnEx.h"
#include "core/uCustomer.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Lets the user edit the current customer's discount percent in a spin box that starts with the
// stored value. Ok() writes the value back to the customer and sets the flag that
// ShowCustomerDiscount returns; cancelling leaves the customer untouched. The window works on
// GetCustomer() directly, both when it is built and when it is confirmed, so a current customer
// must exist throughout.
TfCustomerDiscount::TfCustomerDiscount(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("fCustomerDiscount"));
    setWindowTitle(QStringLiteral("Настройка скидки/наценки"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *Layout = new QVBoxLayout(this);
    auto *Row = new QHBoxLayout;
    auto *Caption = new QLabel(QStringLiteral("Процент скидки/наценки"), this);
    Caption->setObjectName(QStringLiteral("lDiscountValue"));
    seDiscountValue = new TVelFloatSpinEdit(this);
    seDiscountValue->setObjectName(QStringLiteral("seDiscountValue"));
    // Percent with two decimals: -5.25 is a discount of 5.25 %, 10 a markup of 10 %.
    seDiscountValue->setRange(-100, 100);
    seDiscountValue->setSingleStep(1);
    seDiscountValue->setDecimals(2);
    // Set after the range and the decimals, so the stored value meets the final limits, negative
    // ones included.
    seDiscountValue->setValue(GetCustomer()->Discount());
    Row->addWidget(Caption);
    Row->addWidget(seDiscountValue);
    Layout->addLayout(Row);
    aOK = NewAction(this, "aOK", QStringLiteral("ОК"));
    aCancel = NewAction(this, "aCancel", QStringLiteral("Отмена"), QKeySequence(Qt::Key_Escape));
    connect(aOK, &QAction::triggered, this, &TfCustomerDiscount::Ok);
    connect(aCancel, &QAction::triggered, this, &QDialog::reject);
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    QPushButton *bOK = NewActionButton(this, aOK, "bOK");
    bOK->setDefault(true);
    Buttons->addWidget(bOK);
    Buttons->addWidget(NewActionButton(this, aCancel, "bCancel"));
    Layout->addLayout(Buttons);
    setFixedSize(360, 100);
}

void TfCustomerDiscount::Ok()
{
    // Set in this method alone, so closing the window in another way reports false.
    FAccepted = true;
    GetCustomer()->SetDiscount(seDiscountValue->value());
    accept();
}

bool ShowCustomerDiscount()
{
    TfCustomerDiscount Window;
    Window.exec();
    return Window.Accepted();
}
