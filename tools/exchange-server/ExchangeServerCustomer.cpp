// The exchange server's customers and dealers and its account tasks (see ExchangeServerCustomer.h).
#include "ExchangeServerCustomer.h"

#include "ExchangeServer.h"

#include <algorithm>
#include <fstream>

namespace exchange
{

namespace
{

using Json = nlohmann::ordered_json;

// Keeps customers and dealers as two JSON arrays and answers login, customer check and dealer
// check requests from them. Answer takes FLock once and holds it while FindCustomer and
// DealerAnswer walk the arrays, since those two take no lock themselves. Ids and texts are read
// through Number and MemberText, so a member matches whether the data holds it as a JSON number or
// as a string.
long long Number(const Json &Object, const char *Name)
{
    try {
        // Text that is missing, not numeric or out of range makes stoll throw and ends as 0, while
        // "12abc" still gives 12.
        return std::stoll(MemberText(Object, Name));
    } catch (const std::exception &) {
        return 0;
    }
}

// Folds ASCII letters only; other bytes, such as those of UTF-8 Cyrillic, stay as they are.
std::string Lower(std::string Value)
{
    for (char &C : Value)
        if (C >= 'A' && C <= 'Z')
            C = char(C - 'A' + 'a');
    return Value;
}

// The result refers into Customer, or to a shared empty object when there is no nested record, so
// it must not outlive Customer.
const Json &Record(const Json &Customer)
{
    static const Json Empty = Json::object();
    const auto Found = Customer.find("customer");
    return Found != Customer.end() && Found->is_object() ? *Found : Empty;
}

} // namespace

bool TCustomerStore::LoadFile(const std::string &FileName)
{
    std::ifstream In(FileName);
    if (!In)
        return false;
    const Json Data = Json::parse(In, nullptr, false);
    if (!Data.is_object())
        return false;
    // A missing list counts as empty, but one of the wrong type fails the load. Both lists are
    // checked before either is replaced, so a failed load keeps the old data.
    const Json Customers = Data.value("customers", Json::array());
    const Json Dealers = Data.value("dealers", Json::array());
    if (!Customers.is_array() || !Dealers.is_array())
        return false;
    std::lock_guard Lock(FLock);
    FCustomers = Customers;
    FDealers = Dealers;
    return true;
}

void TCustomerStore::AddCustomer(Json Customer)
{
    std::lock_guard Lock(FLock);
    FCustomers.push_back(std::move(Customer));
}

void TCustomerStore::AddDealer(Json Dealer)
{
    std::lock_guard Lock(FLock);
    FDealers.push_back(std::move(Dealer));
}

void TCustomerStore::UpdateCustomer(long long CustomerId, const Json &Members)
{
    std::lock_guard Lock(FLock);
    // Overwrites or adds just the given members and keeps the rest of the record. Every customer
    // with this id is changed; an unknown id changes nothing.
    for (Json &Customer : FCustomers)
        if (Number(Customer, "customer_id") == CustomerId && Customer.contains("customer"))
            for (const auto &[Name, Value] : Members.items())
                Customer["customer"][Name] = Value;
}

void TCustomerStore::Clear()
{
    std::lock_guard Lock(FLock);
    FCustomers = Json::array();
    FDealers = Json::array();
}

// Returns a copy, which stays valid after the lock is released. An empty Email equals the missing
// e-mail of a record, so callers rule it out first.
std::optional<Json> TCustomerStore::FindByEmail(const std::string &Email) const
{
    std::lock_guard Lock(FLock);
    for (const Json &Customer : FCustomers)
        if (Lower(MemberText(Record(Customer), "email")) == Lower(Email))
            return Customer;
    return std::nullopt;
}

// One more than the highest id: 3 and 7 give 8, and an empty list gives 1. The id is not reserved;
// it counts as taken only once AddCustomer has stored it.
long long TCustomerStore::NextCustomerId() const
{
    std::lock_guard Lock(FLock);
    long long Id = 0;
    for (const Json &Customer : FCustomers)
        Id = std::max(Id, Number(Customer, "customer_id"));
    return Id + 1;
}

// Built from the id and the nested record alone, which leaves out the password and dealer_id
// stored beside them.
Json TCustomerStore::CustomerAnswer(const Json &Customer) const
{
    return Json{{"customer_id", std::to_string(Number(Customer, "customer_id"))}, {"customer", Record(Customer)}};
}

// The pointer leads into FCustomers, so it is good only while the caller holds FLock.
const Json *TCustomerStore::FindCustomer(const TLoggedRequest &Entry) const
{
    // The server's id first, then the e-mail (any letter case), then the customer number.
    const long long SyncId = std::atoll(Entry.Field("sync_id").c_str());
    const std::string Email = Lower(Entry.Field("email"));
    const std::string Num = Entry.Field("num");
    // A sync_id that matches nobody does not end the search; the e-mail and then the number are
    // still tried. Missing or non-numeric text reads as 0 and skips this step.
    if (SyncId != 0)
        for (const Json &Customer : FCustomers)
            if (Number(Customer, "customer_id") == SyncId)
                return &Customer;
    if (!Email.empty())
        for (const Json &Customer : FCustomers)
            if (Lower(MemberText(Record(Customer), "email")) == Email)
                return &Customer;
    if (!Num.empty())
        for (const Json &Customer : FCustomers)
            if (MemberText(Record(Customer), "number") == Num)
                return &Customer;
    return nullptr;
}

Json TCustomerStore::DealerAnswer(const Json &Dealer) const
{
    const long long DealerId = Number(Dealer, "dealer_id");
    Json List = Json::array();
    for (const Json &Customer : FCustomers) {
        if (Number(Customer, "dealer_id") != DealerId)
            continue;
        const Json &R = Record(Customer);
        // The row has no member names, so the order of its twelve values is the format. The first
        // and last go out as numbers, the others as text.
        List.push_back(
            Json::array({Number(Customer, "customer_id"), MemberText(R, "number"), MemberText(R, "name"),
                         MemberText(R, "email"), MemberText(R, "phone"), MemberText(R, "city"),
                         MemberText(R, "company"), MemberText(R, "inn"), MemberText(R, "price_type"),
                         MemberText(R, "state_type"), MemberText(R, "discount_value"), Number(R, "catalog_variant")}));
    }
    return Json{{"dealer",
                 {{"dealer_id", DealerId},
                  {"number", MemberText(Dealer, "number")},
                  {"name", MemberText(Dealer, "name")},
                  {"right_change_price", Number(Dealer, "right_change_price")},
                  {"right_locked", Number(Dealer, "right_locked")},
                  {"customers_list", std::move(List)}}}};
}

std::optional<Json> TCustomerStore::Answer(const TLoggedRequest &Entry) const
{
    const std::string &Task = Entry.Task;
    std::lock_guard Lock(FLock);
    if (Task == "customer_login") {
        const std::string Email = Lower(Entry.Field("email"));
        // An empty e-mail never logs in, even if a record lacks one. The password must match
        // exactly, and a wrong one gets the same message as an unknown e-mail.
        for (const Json &Customer : FCustomers)
            if (!Email.empty() && Lower(MemberText(Record(Customer), "email")) == Email &&
                MemberText(Customer, "password") == Entry.Field("password"))
                return CustomerAnswer(Customer);
        return Json{{"error_msg", "Неверный логин или пароль"}};
    }
    if (Task == "customer_check") {
        if (const Json *Customer = FindCustomer(Entry))
            return CustomerAnswer(*Customer);
        return Json{{"error_msg", "Клиент не найден"}};
    }
    if (Task == "dealer_check") {
        const long long DealerId = std::atoll(Entry.Field("dealer_id").c_str());
        // Id 0 is refused because customers without a dealer carry it; DealerAnswer would list
        // them all as one dealer's.
        for (const Json &Dealer : FDealers)
            if (DealerId != 0 && Number(Dealer, "dealer_id") == DealerId)
                return DealerAnswer(Dealer);
        return Json{{"error_msg", "Дилер не найден"}};
    }
    return std::nullopt;
}

} // namespace exchange
