// Customers and dealers of the exchange server and the account tasks answered from them ("customer_login",
// "customer_check", "dealer_check"), as make-demo-catalog writes them into customers.json or as tests give them.
#pragma once

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>

namespace exchange
{

struct TLoggedRequest;

// A customer: {"customer_id": 77, "password": "...", "dealer_id": 7, "customer": {the record's members, with
// "address_list" and "contract_list"}}. A dealer: {"dealer_id": 7, "number": "...", "name": "...",
// "right_change_price": 0, "right_locked": 0}; its customers are the customers with its "dealer_id".
class TCustomerStore
{
public:
    // Takes the "customers" and "dealers" arrays of a customers.json file; false (nothing taken) when the file is
    // missing or malformed.
    bool LoadFile(const std::string &FileName);
    void AddCustomer(nlohmann::ordered_json Customer);
    void AddDealer(nlohmann::ordered_json Dealer);
    // Replaces the record members of the customer with that server id (for tests: a changed account).
    void UpdateCustomer(long long CustomerId, const nlohmann::ordered_json &Members);
    void Clear();
    // The customer with that e-mail (any letter case), if any; the next free customer id.
    std::optional<nlohmann::ordered_json> FindByEmail(const std::string &Email) const;
    long long NextCustomerId() const;

    // The answer object of an account task; nothing when Entry's task is not one of them.
    std::optional<nlohmann::ordered_json> Answer(const TLoggedRequest &Entry) const;

private:
    nlohmann::ordered_json CustomerAnswer(const nlohmann::ordered_json &Customer) const;
    const nlohmann::ordered_json *FindCustomer(const TLoggedRequest &Entry) const;
    nlohmann::ordered_json DealerAnswer(const nlohmann::ordered_json &Dealer) const;

    mutable std::mutex FLock;
    nlohmann::ordered_json FCustomers = nlohmann::ordered_json::array();
    nlohmann::ordered_json FDealers = nlohmann::ordered_json::array();
};

} // namespace exchange
