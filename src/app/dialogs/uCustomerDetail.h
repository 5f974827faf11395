// The customer card: the local contact data of a customer, edited and saved to the local database only.
#pragma once

#include "app/dialogs/uAccountDialog.h"

#include <memory>

class TCustomer;

class TfCustomerDetail : public TfAccountDialog
{
    Q_OBJECT

public:
    explicit TfCustomerDetail(int CustomerId, QWidget *Parent = nullptr);
    ~TfCustomerDetail() override;

    bool Saved() const { return FSaved; }
    bool Changed() const { return FChanged; }
    TCustomer &Customer() const { return *FCustomer; }
    // The entry of a contact row ("eCompany", ...); null when the row is not shown.
    TEditButtonEx *ContactEntry(const QString &Name) const;

    TEditButtonEx *eLogin;
    QAction *aSave = nullptr;
    QAction *aClose;

protected:
    void UpdateActions() override;

private:
    void Save();

    std::unique_ptr<TCustomer> FCustomer;
    bool FSaved = false;
    bool FChanged = false;
    bool FLoading = true;
};

// Shows the card of a customer modally; true when it was saved. DisplayName is the customer's display name when
// the card closes (also when it was cancelled).
bool ShowCustomerDetail(int CustomerId, QString &DisplayName);
