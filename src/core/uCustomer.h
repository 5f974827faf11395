// The customer for whom prices are computed and orders are sent: the logged-in customer, or the customer a dealer
// has picked, with the dealer's customer list, delivery addresses, contracts and the one way server answers store a
// customer.
#pragma once

#include "core/uCustomerPricing.h"
#include "core/uOrdersData.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

class TCustomerList;

// One customer row of the local database. The process-wide instance (GetCustomer) is the current customer and is
// changed on the main thread only; its prices are read on any thread through PriceSnapshot.
class TCustomer
{
public:
    // With AutoLoad (the process-wide instance): the discount of the installation, the dealer's customers and the
    // current customer are loaded.
    explicit TCustomer(bool AutoLoad = false);
    ~TCustomer();
    TCustomer(const TCustomer &) = delete;
    TCustomer &operator=(const TCustomer &) = delete;

    // Bonus balance; the setter keeps two decimals (halves away from zero).
    TMoney Bonuses() const { return FBonuses; }
    void SetBonuses(TMoney Value);
    // Catalog variant, -1 none; the setter also sets the program's category variant (in memory).
    int CategoryVariantId() const { return FCategoryVariantId; }
    void SetCategoryVariantId(int Value);
    // Set by every setter that changes a value, cleared after loading.
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    const QString &City() const { return FCity; }
    void SetCity(const QString &Value) { Assign(FCity, Value); }
    // The user's own percent for this installation, added to prices (negative: a discount); the setter stores it as
    // the installation's setting.
    double Discount() const { return FDiscount; }
    void SetDiscount(double Value);
    int Id() const { return FId; }
    void SetId(int Value) { Assign(FId, Value); }
    // The customer's pricing rules as text; the setter parses them.
    const QString &PricingText() const { return FPricingText; }
    void SetPricingText(const QString &Value);
    int DealerId() const { return FDealerId; }
    void SetDealerId(int Value) { Assign(FDealerId, Value); }
    const QString &Email() const { return FEmail; }
    void SetEmail(const QString &Value) { Assign(FEmail, Value); }
    const QString &Inn() const { return FInn; }
    void SetInn(const QString &Value) { Assign(FInn, Value); }
    int RightLocked() const { return FRightLocked; }
    void SetRightLocked(int Value) { Assign(FRightLocked, Value); }
    const QString &Name() const { return FName; }
    void SetName(const QString &Value) { Assign(FName, Value); }
    const QString &Number() const { return FNumber; }
    void SetNumber(const QString &Value) { Assign(FNumber, Value); }
    const QString &Company() const { return FCompany; }
    void SetCompany(const QString &Value) { Assign(FCompany, Value); }
    const QString &Phone() const { return FPhone; }
    void SetPhone(const QString &Value) { Assign(FPhone, Value); }
    // Percent given by the server, added to prices like Discount.
    double DiscountValue() const { return FDiscountValue; }
    void SetDiscountValue(double Value);
    // Name of the product price column used for this customer, as the server gave it.
    const QString &PriceType() const { return FPriceType; }
    void SetPriceType(const QString &Value);
    // The customer's id on the server.
    int SyncId() const { return FSyncId; }
    void SetSyncId(int Value) { Assign(FSyncId, Value); }
    const TCustomerPricing &Pricing() const { return *FPricing; }
    // The stock columns the customer sees.
    const QStringList &StateTypes() const { return FStateTypes; }
    void SetStateTypes(const QStringList &Value) { Assign(FStateTypes, Value); }
    // The dealer's customers; only the process-wide instance has the list.
    TCustomerList *DealerCustomers() const { return FDealerCustomers.get(); }
    const QString &LastMessage() const { return FLastMessage; }
    void SetLastMessage(const QString &Value) { Assign(FLastMessage, Value); }

    // Company when not empty, else the person's name.
    QString DisplayName() const;
    // PriceType when it is a column of the catalog's products, else "FPRICE": the form that may reach a statement.
    QString PriceColumn() const;
    // The customer's price of a product (see TPriceSnapshot::CalcPrice).
    TMoney CalcPrice(const QString &ProductId, const QString &PriceInfo, double Price) const;
    // What the prices depend on now; the snapshot never changes, a change of the customer makes a new one. Safe on
    // any thread.
    std::shared_ptr<const TPriceSnapshot> PriceSnapshot() const;

    // Makes Id the current customer of the installation (stored); does not load the row.
    void SelectCustomer(int Id);
    // Reads the row Id into the fields; nothing changes when there is no such row. A customer with exactly one stock
    // column makes it the program's stock column, when it is a column of the catalog's products.
    void LoadFromDB(int Id);
    // Writes the fields back to the row Id.
    void SaveToDB();
    // Stores a customer that came from the server (found by e-mail, else by number; updated or inserted) and makes
    // it current.
    void SetLoginData(const TCustomerRecord &Record);
    // No current customer; the row 0 is loaded when there is one.
    void Logout();

    // Fills DealerCustomers with the customers of the dealer, by name.
    void LoadDealerCustomers(int DealerId);
    // Makes the listed customer Id current; an id not in the list changes nothing.
    void SelectDealerCustomer(int Id);
    // Takes the dealer's customer list from the server: customers not yet in DealerCustomers are stored, customers
    // of DealerCustomers that the list no longer holds leave the dealer. A list that is not an array changes nothing.
    void SyncDealerCustomers(int DealerId, const nlohmann::ordered_json &CustomersList);
    // Delivery addresses of the current customer from a server list ([uid, text] each): replaced when addresses are
    // required (setting 2), else merged by uid.
    void LoadAddresses(const nlohmann::ordered_json &AddressList);
    // Contracts of the current customer from a server list ([unused, uid, number] each), always replaced.
    void LoadContracts(const nlohmann::ordered_json &ContractList);

private:
    template <class T> void Assign(T &Field, const T &Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        FModified = true;
    }
    // Makes a new price snapshot from the current fields.
    void PublishPrices();
    TCustomerRecord Record() const;

    TMoney FBonuses = 0;
    int FCategoryVariantId = -1;
    bool FModified = false;
    QString FCity;
    double FDiscount = 0;
    int FId = 0;
    QString FPricingText;
    int FDealerId = 0;
    QString FEmail;
    QString FInn;
    int FRightLocked = 0;
    QString FName;
    QString FNumber;
    QString FCompany;
    QString FPhone;
    double FDiscountValue = 0;
    QString FPriceType = QStringLiteral("FPRICE");
    int FSyncId = 0;
    std::shared_ptr<const TCustomerPricing> FPricing;
    QStringList FStateTypes;
    std::unique_ptr<TCustomerList> FDealerCustomers;
    QString FLastMessage;

    mutable std::mutex FSnapshotLock;
    std::shared_ptr<const TPriceSnapshot> FSnapshot;
};

// Customers owned by the list.
class TCustomerList
{
public:
    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    TCustomer *Items(int Index) const { return FItems[std::size_t(Index)].get(); }
    void Add(std::unique_ptr<TCustomer> Customer) { FItems.push_back(std::move(Customer)); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TCustomer>> FItems;
};

// The process-wide current customer, created (and loaded) at the first call. Main thread.
TCustomer *GetCustomer();
// Frees the process-wide customer; the next GetCustomer makes a new one.
void FreeCustomer();
// The current customer's price snapshot, on any thread. A worker asks the main thread to create the customer when
// there is none yet; when the main thread cannot be reached it gets the prices of no customer (no rules, no
// discounts, "FPRICE").
std::shared_ptr<const TPriceSnapshot> CurrentPriceSnapshot();

// Kind of installation: 1 customer installation (a fixed customer id), 2 dealer installation (a fixed dealer id), 0
// open installation.
int CustomerMode();
// True when a customer is logged in (the current customer id is not 0).
bool IsCustomerLoggedIn();

// Reads the customer record of a server answer: "customer_id" and the object "customer" with its members (missing
// members are empty). False with Error set when the answer holds no usable customer: no "customer" object, a member
// of the wrong kind (an object or array where text or a number belongs), or neither e-mail nor number.
bool ReadCustomerRecord(const nlohmann::ordered_json &Answer, TCustomerRecord &Record, QString &Error);
// Stores the customer of a login or account-check answer through SetLoginData of the process-wide customer, then
// its "address_list" and "contract_list" when present. False with Error set when nothing was stored; the current
// customer then stays as it was.
bool StoreCustomerAnswer(const nlohmann::ordered_json &Answer, QString &Error);
