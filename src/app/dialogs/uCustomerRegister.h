// The registration window: a new customer account on the server, with the contact rows the installation asks for.
#pragma once

#include "app/dialogs/uAccountDialog.h"

class TfCustomerRegister : public TfAccountDialog
{
    Q_OBJECT

public:
    explicit TfCustomerRegister(QWidget *Parent = nullptr);

    bool Registered() const { return FRegistered; }
    // The entry of a contact row ("eCompany", ...); null when the row is not shown.
    TEditButtonEx *ContactEntry(const QString &Name) const;

    TEditButtonEx *eLogin;
    TEditButtonEx *ePass;
    QAction *aRegister;
    QAction *aClose;
    TsHtmlLabel *velWWW;

protected:
    void UpdateActions() override;

private:
    void Register();
    void SendRegistration();

    bool FRegistered = false;
};

// Shows the registration window modally; true when the account was made and its customer is now current.
bool ShowCustomerRegister();
