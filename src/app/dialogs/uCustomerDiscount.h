// The customer discount window: the user's own discount (negative) or markup percent added to every price.
#pragma once

#include <QDialog>

class QAction;
class TVelFloatSpinEdit;

class TfCustomerDiscount : public QDialog
{
    Q_OBJECT

public:
    explicit TfCustomerDiscount(QWidget *Parent = nullptr);

    bool Accepted() const { return FAccepted; }
    TVelFloatSpinEdit *seDiscountValue;
    QAction *aOK;
    QAction *aCancel;

private:
    void Ok();

    bool FAccepted = false;
};

// Shows the discount window modally; true when the value was taken with "ОК".
bool ShowCustomerDiscount();
