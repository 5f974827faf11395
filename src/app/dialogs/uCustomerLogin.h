// The login window: e-mail and password sent to the server; the answer's customer becomes the current customer.
#pragma once

#include "app/dialogs/uAccountDialog.h"

class QPushButton;

class TfCustomerLogin : public TfAccountDialog
{
    Q_OBJECT

public:
    // Gap between the two entry fields and the button size.
    static constexpr int ButtonWidth = 110;
    static constexpr int ButtonHeight = 28;

    explicit TfCustomerLogin(QWidget *Parent = nullptr);

    bool LoggedIn() const { return FLoggedIn; }

    TEditButtonEx *eLogin;
    TEditButtonEx *ePass;
    QAction *aLogin;
    QAction *aRegister;
    QAction *aClose;
    QPushButton *bLogin;
    QPushButton *bRegister;
    TsHtmlLabel *velRestorePass;
    TsHtmlLabel *velWWW;

protected:
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void UpdateActions() override;

private:
    void Login();
    void Register();
    void PlaceButtons();

    bool FLoggedIn = false;
};

// Shows the login window modally; true when a customer logged in (or registered from it).
bool ShowCustomerLogin();
