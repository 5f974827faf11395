// Account refresh: the current customer's data and a dealer's customer list asked from the server again
// ("customer_check", "dealer_check") and stored through the customer model.
#pragma once

#include "core/uHttpRequest.h"

#include <QString>
#include <functional>

// How an account refresh ended. Received: the server's customer was stored. ErrorText: why nothing was stored (the
// server's error, a malformed answer or a database error); the refresh itself shows nothing.
struct TCustomerCheck {
    bool Received = false;
    QString ErrorText;
};
struct TDealerCheck {
    bool Received = false;
    QString ErrorText;
};
using TCustomerCheckEvent = std::function<void(const TCustomerCheck &Check)>;
using TDealerCheckEvent = std::function<void(const TDealerCheck &Check)>;

// Asks the server for the current customer ("customer_check": "dev_id", "auth_mode", "email", "sync_id", "num") and
// stores the answer's customer with its addresses and contracts; then OnDone (may be empty) on the main thread.
// Nothing is sent, and OnDone is not called, when nobody is logged in: the result is then null. The request thread
// frees itself; an owner that may cancel it keeps a TRequestThreadRef.
THTTPRequestThread *StartCustomerCheck(TCustomerCheckEvent OnDone);
// Asks the server for the installation dealer's customers ("dealer_check": "dev_id", "auth_mode", "dealer_id") and
// hands them to SyncDealerCustomers of the current customer; then OnDone. Nothing is sent, and OnDone is not
// called, without a dealer id: the result is then null.
THTTPRequestThread *StartDealerCheck(TDealerCheckEvent OnDone);
