// The customer model: fields and setters, loading and storing the customer row, dealer lists, addresses and
// contracts, and the customer record of server answers (see uCustomer.h).
#include "core/uCustomer.h"

#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uConstModes.h"
#include "core/uLocalQuery.h"
#include "core/uMoney.h"
#include "core/uNativeSQLLite3.h"
#include "core/uProductListSQL.h"
#include "core/uResourceStrings.h"
#include "core/uServerExchange.h"
#include "core/uTextParse.h"
#include "core/uVTGridViewport.h"
#include "platform/uExceptions.h"
#include "platform/uThread.h"

#include <QFile>
#include <limits>

namespace
{

const TResourceString sNoCustomer("ucustomer.snocustomer", "В ответе сервера нет данных клиента");
const TResourceString sBadValue("ucustomer.sbadvalue", "Неверное значение \"%1\" в данных клиента");
const TResourceString sNoContact("ucustomer.snocontact", "В ответе сервера у клиента нет ни e-mail, ни номера");

} // namespace

using Json = nlohmann::ordered_json;

namespace
{

std::mutex InstanceLock; // guards Instance for the readers of other threads
std::unique_ptr<TCustomer> Instance;
const TCustomer *CurrentInstance = nullptr; // the process-wide instance while it is being built and afterwards

// A stored list text "a,b,c": "," separates, blanks belong to the entries, the empty text is no entry.
QStringList SplitStrict(const QString &Text)
{
    return Text.isEmpty() ? QStringList() : Text.split(QLatin1Char(','));
}

// A JSON value as text: strings as they are, numbers and booleans written out, anything else empty.
QString ValueText(const Json &Value)
{
    if (Value.is_string())
        return QString::fromStdString(Value.get<std::string>());
    if (Value.is_number() || Value.is_boolean())
        return QString::fromStdString(Value.dump());
    return {};
}

// The values of a list element read by position, whether the element is an array or an object; empty for a single
// value.
QStringList PositionalTexts(const Json &Element)
{
    QStringList texts;
    if (Element.is_array() || Element.is_object())
        for (const Json &value : Element)
            texts << ValueText(value);
    return texts;
}

// True when Name is a plain identifier and a column of the installed catalog's products. Column names from the
// server (a customer's price and stock columns) pass this before they may reach a statement.
bool IsProductColumn(const QString &Name)
{
    return IsPlainFieldName(Name) && QFile::exists(CatalogDBFile) &&
           !FindProductColumn(Name, ProductColumns()).isEmpty();
}

QString At(const QStringList &Texts, int Index)
{
    return Index < Texts.size() ? Texts[Index] : QString();
}

// A whole number in a text; 0 when it is not one.
qint64 IntegerText(const QString &Text)
{
    bool ok = false;
    const qint64 value = Text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

int IntText(const QString &Text)
{
    const qint64 value = IntegerText(Text);
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max() ? int(value) : 0;
}

// The members of a server customer record that hold text or numbers.
const char *const CustomerMembers[] = {"number",       "name",           "email",         "city",
                                       "phone",        "company",        "inn",           "price_type",
                                       "state_type",   "discount_value", "bonuses_value", "catalog_variant",
                                       "right_locked", "pricing",        "last_message"};

} // namespace

// ---- the customer ------------------------------------------------------------------------------------------------

TCustomer::TCustomer(bool AutoLoad) : FPricing(std::make_shared<TCustomerPricing>())
{
    PublishPrices();
    if (!AutoLoad)
        return;
    // The process-wide instance copies its stock column and catalog variant into the program's settings; a customer
    // loaded only to be shown or listed must not.
    CurrentInstance = this;
    try {
        FDiscount = AppConst->OwnDiscount();
        PublishPrices();
        FDealerCustomers = std::make_unique<TCustomerList>();
        if (CustomerMode() == cmDealer)
            LoadDealerCustomers(AppConst->FixedDealerId());
        if (AppConst->CurrentCustomerId() != 0) {
            LoadFromDB(AppConst->CurrentCustomerId());
            FModified = true;
        } else if (CustomerMode() == cmCustomer) {
            SelectCustomer(AppConst->FixedCustomerId());
            LoadFromDB(AppConst->FixedCustomerId());
            FModified = true;
        } else if (CustomerMode() == cmDealer && !FDealerCustomers->IsEmpty()) {
            SelectDealerCustomer(FDealerCustomers->Items(0)->Id());
        }
    } catch (...) {
        CurrentInstance = nullptr;
        throw;
    }
}

TCustomer::~TCustomer()
{
    if (CurrentInstance == this)
        CurrentInstance = nullptr;
}

void TCustomer::SetBonuses(TMoney Value)
{
    // Two decimals by the money rule (halves to even).
    Assign(FBonuses, RoundMoney(Value, MoneyDecimals));
}

void TCustomer::SetCategoryVariantId(int Value)
{
    Assign(FCategoryVariantId, Value);
    if (CurrentInstance == this)
        AppConst->SetCategoryVariantId(Value);
}

void TCustomer::SetDiscount(double Value)
{
    if (Value == FDiscount)
        return;
    AppConst->SetOwnDiscount(Value);
    FDiscount = Value;
    FModified = true;
    PublishPrices();
}

void TCustomer::SetPricingText(const QString &Value)
{
    if (Value == FPricingText)
        return;
    // Loading threads may hold the old rules: the new ones are a new object, never a change of the old one.
    auto pricing = std::make_shared<TCustomerPricing>();
    pricing->SetText(Value);
    FPricingText = Value;
    FPricing = std::move(pricing);
    FModified = true;
    PublishPrices();
}

void TCustomer::SetDiscountValue(double Value)
{
    if (Value == FDiscountValue)
        return;
    Assign(FDiscountValue, Value);
    PublishPrices();
}

void TCustomer::SetPriceType(const QString &Value)
{
    if (Value == FPriceType)
        return;
    Assign(FPriceType, Value);
    PublishPrices();
}

void TCustomer::PublishPrices()
{
    // A server answer without a price type leaves it empty: the customer then buys at the catalog's own prices,
    // never at a price of 0 from a column with no name.
    const QString priceType = FPriceType.trimmed().isEmpty() ? QStringLiteral("FPRICE") : FPriceType;
    auto snapshot = std::make_shared<const TPriceSnapshot>(FPricing, FDiscount, FDiscountValue, priceType);
    std::lock_guard lock(FSnapshotLock);
    FSnapshot = std::move(snapshot);
}

std::shared_ptr<const TPriceSnapshot> TCustomer::PriceSnapshot() const
{
    std::lock_guard lock(FSnapshotLock);
    return FSnapshot;
}

QString TCustomer::DisplayName() const
{
    return FCompany.isEmpty() ? FName : FCompany;
}

QString TCustomer::PriceColumn() const
{
    return IsProductColumn(FPriceType) ? FPriceType : QStringLiteral("FPRICE");
}

TMoney TCustomer::CalcPrice(const QString &ProductId, const QString &PriceInfo, double Price) const
{
    return PriceSnapshot()->CalcPrice(ProductId, PriceInfo, Price);
}

TCustomerRecord TCustomer::Record() const
{
    TCustomerRecord r;
    r.Number = FNumber;
    r.Name = FName;
    r.Email = FEmail;
    r.SyncId = QString::number(FSyncId);
    r.City = FCity;
    r.Phone = FPhone;
    r.Company = FCompany;
    r.Inn = FInn;
    r.PriceType = FPriceType;
    r.StateType = FStateTypes.join(QLatin1Char(','));
    r.Pricing = FPricingText;
    r.LastMessage = FLastMessage;
    r.DiscountValue = FDiscountValue;
    r.Bonuses = MoneyToDouble(FBonuses);
    r.RightLocked = FRightLocked;
    r.DealerId = FDealerId;
    r.CategoryVariantId = FCategoryVariantId;
    return r;
}

void TCustomer::SelectCustomer(int Id)
{
    AppConst->SetLocalValue(TLocalConst::CurrentCustomerId, QString::number(Id));
    AppConst->SetCurrentCustomerId(Id);
}

void TCustomer::LoadFromDB(int Id)
{
    TCustomerRecord r;
    if (!LoadCustomer(Id, r))
        return;
    SetId(Id);
    SetNumber(r.Number);
    SetName(r.Name);
    SetEmail(r.Email);
    SetSyncId(IntText(r.SyncId));
    SetCity(r.City);
    SetPhone(r.Phone);
    SetCompany(r.Company);
    SetInn(r.Inn);
    SetPriceType(r.PriceType);
    SetStateTypes(SplitStrict(r.StateType));
    SetLastMessage(r.LastMessage);
    SetDiscountValue(r.DiscountValue);
    SetBonuses(MoneyFromDouble(r.Bonuses));
    SetRightLocked(r.RightLocked);
    SetDealerId(r.DealerId);
    SetPricingText(r.Pricing);
    SetCategoryVariantId(r.CategoryVariantId);
    FModified = false;
    // The stock column is spliced into catalog statements, so a name from the server counts only when it is one of
    // the catalog's product columns.
    if (CurrentInstance == this && FStateTypes.size() == 1 && IsProductColumn(FStateTypes.first()))
        AppConst->SetStockField(FStateTypes.first());
}

void TCustomer::SaveToDB()
{
    UpdateCustomer(FId, Record());
}

void TCustomer::SetLoginData(const TCustomerRecord &Record)
{
    TCustomerRecord stored = Record;
    stored.DealerId = AppConst->FixedDealerId();
    const int id = SaveCustomer(stored);
    SelectCustomer(id);
    LoadFromDB(id);
    FModified = true;
}

void TCustomer::Logout()
{
    SelectCustomer(0);
    LoadFromDB(0);
}

void TCustomer::LoadDealerCustomers(int DealerId)
{
    if (!FDealerCustomers)
        return;
    FDealerCustomers->Clear();
    auto query = NewOrdersQuery();
    PrepareStatement(*query, "SELECT  _id FROM customer where _id<>0 and fdealer_id=" + QString::number(DealerId) +
                                 " order by fname ");
    for (query->Open(); !query->Eof(); query->Next()) {
        auto customer = std::make_unique<TCustomer>(false);
        customer->LoadFromDB(query->AsInteger(0));
        FDealerCustomers->Add(std::move(customer));
    }
}

void TCustomer::SelectDealerCustomer(int Id)
{
    if (!FDealerCustomers)
        return;
    for (int i = 0; i < FDealerCustomers->Count(); ++i)
        if (FDealerCustomers->Items(i)->Id() == Id) {
            SelectCustomer(Id);
            LoadFromDB(Id);
            FModified = true;
        }
}

void TCustomer::SyncDealerCustomers(int DealerId, const Json &CustomersList)
{
    // Anything but a list would make every customer leave the dealer.
    if (!CustomersList.is_array())
        return;
    TCustomerList empty;
    TCustomerList &listed = FDealerCustomers ? *FDealerCustomers : empty;
    for (int i = 0; i < listed.Count(); ++i)
        listed.Items(i)->SetDealerId(0);
    for (const Json &element : CustomersList) {
        const QStringList texts = PositionalTexts(element);
        if (texts.isEmpty())
            continue;
        const QString number = At(texts, 1);
        bool known = false;
        for (int i = 0; i < listed.Count(); ++i)
            if (listed.Items(i)->Number() == number) {
                listed.Items(i)->SetDealerId(DealerId);
                known = true;
            }
        if (known)
            continue;
        TCustomerRecord r;
        r.SyncId = QString::number(IntegerText(At(texts, 0)));
        r.Number = number;
        r.Name = At(texts, 2);
        r.Email = At(texts, 3);
        r.Phone = At(texts, 4);
        r.City = At(texts, 5);
        r.Company = At(texts, 6);
        r.Inn = At(texts, 7);
        r.PriceType = At(texts, 8);
        r.StateType = At(texts, 9);
        r.DiscountValue = StrToFloatAnySeparator(At(texts, 10));
        r.CategoryVariantId = IntText(At(texts, 11));
        r.DealerId = DealerId;
        SaveCustomer(r);
    }
    for (int i = 0; i < listed.Count(); ++i)
        if (listed.Items(i)->DealerId() == 0)
            SetCustomerDealer(listed.Items(i)->Id(), 0);
}

void TCustomer::LoadAddresses(const Json &AddressList)
{
    if (!AddressList.is_array() || FId == 0)
        return;
    if (AppConst->AddressRequired() == 2)
        DeleteAddresses(FId);
    for (const Json &element : AddressList) {
        const QStringList texts = PositionalTexts(element);
        if (!texts.isEmpty())
            SaveAddress(FId, At(texts, 0), At(texts, 1));
    }
}

void TCustomer::LoadContracts(const Json &ContractList)
{
    if (!ContractList.is_array() || FId == 0)
        return;
    DeleteContracts(FId);
    for (const Json &element : ContractList) {
        const QStringList texts = PositionalTexts(element);
        if (!texts.isEmpty())
            AddContract(FId, At(texts, 1), At(texts, 2));
    }
}

// ---- the process-wide customer -----------------------------------------------------------------------------------

TCustomer *GetCustomer()
{
    if (!Instance) {
        auto customer = std::make_unique<TCustomer>(true);
        std::lock_guard lock(InstanceLock);
        Instance = std::move(customer);
    }
    return Instance.get();
}

void FreeCustomer()
{
    std::unique_ptr<TCustomer> gone;
    {
        std::lock_guard lock(InstanceLock);
        gone = std::move(Instance);
    }
}

std::shared_ptr<const TPriceSnapshot> CurrentPriceSnapshot()
{
    {
        std::lock_guard lock(InstanceLock);
        if (Instance)
            return Instance->PriceSnapshot();
    }
    if (IsMainThread())
        return GetCustomer()->PriceSnapshot();
    SyncToMainThread({}, [] { GetCustomer(); });
    std::lock_guard lock(InstanceLock);
    return Instance ? Instance->PriceSnapshot() : std::make_shared<const TPriceSnapshot>();
}

int CustomerMode()
{
    if (AppConst->FixedCustomerId() != 0)
        return 1;
    if (AppConst->FixedDealerId() != 0)
        return 2;
    return 0;
}

bool IsCustomerLoggedIn()
{
    return AppConst->CurrentCustomerId() != 0;
}

// ---- customer records of server answers --------------------------------------------------------------------------

bool ReadCustomerRecord(const Json &Answer, TCustomerRecord &Record, QString &Error)
{
    const auto customer = Answer.is_object() ? Answer.find("customer") : Answer.end();
    if (customer == Answer.end() || !customer->is_object()) {
        Error = sNoCustomer.Text();
        return false;
    }
    const Json &c = *customer;
    for (const char *member : CustomerMembers) {
        const auto value = c.find(member);
        if (value != c.end() && (value->is_object() || value->is_array())) {
            Error = sBadValue.Text().arg(QLatin1String(member));
            return false;
        }
    }
    TCustomerRecord r;
    r.SyncId = AnswerText(Answer, "customer_id");
    r.Number = AnswerText(c, "number");
    r.Name = AnswerText(c, "name");
    r.Email = AnswerText(c, "email");
    r.City = AnswerText(c, "city");
    r.Phone = AnswerText(c, "phone");
    r.Company = AnswerText(c, "company");
    r.Inn = AnswerText(c, "inn");
    r.PriceType = AnswerText(c, "price_type");
    r.StateType = AnswerText(c, "state_type");
    r.DiscountValue = StrToFloatAnySeparator(AnswerText(c, "discount_value"));
    r.Bonuses = StrToFloatAnySeparator(AnswerText(c, "bonuses_value"));
    r.CategoryVariantId = IntText(AnswerText(c, "catalog_variant"));
    r.RightLocked = IntText(AnswerText(c, "right_locked"));
    r.Pricing = AnswerText(c, "pricing");
    r.LastMessage = AnswerText(c, "last_message");
    // Without e-mail and number the record cannot be told from another customer's.
    if (r.Email.isEmpty() && r.Number.isEmpty()) {
        Error = sNoContact.Text();
        return false;
    }
    Record = r;
    return true;
}

bool StoreCustomerAnswer(const Json &Answer, QString &Error)
{
    TCustomerRecord record;
    if (!ReadCustomerRecord(Answer, record, Error))
        return false;
    try {
        TCustomer *customer = GetCustomer();
        customer->SetLoginData(record);
        const Json &c = Answer.at("customer");
        if (c.contains("address_list"))
            customer->LoadAddresses(c["address_list"]);
        if (c.contains("contract_list"))
            customer->LoadContracts(c["contract_list"]);
    } catch (const Exception &e) {
        Error = e.Message();
        return false;
    }
    return true;
}
