// The password recovery window: asks the server to send a new password to the customer's e-mail.
#pragma once

#include "app/dialogs/uAccountDialog.h"

class TfCustomerForgotten : public TfAccountDialog
{
    Q_OBJECT

public:
    explicit TfCustomerForgotten(QWidget *Parent = nullptr);

    bool Sent() const { return FSent; }

    TEditButtonEx *eLogin;
    QAction *aForgotten;
    QAction *aClose;
    TsHtmlLabel *velWWW;

protected:
    void showEvent(QShowEvent *Event) override;
    void UpdateActions() override;

private:
    void Send();

    bool FSent = false;
};

// Shows the recovery window modally, its e-mail field holding Email (the address the login window holds); true when
// the server took the request.
bool ShowCustomerForgotten(const QString &Email = QString());
