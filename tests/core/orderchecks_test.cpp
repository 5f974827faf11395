// Tests of the checks before an order is sent: the required fields in their order, addresses and contracts that must
// still exist, and the bonus rule.
#include "core/uConst.h"
#include "core/uOrderChecks.h"
#include "core/uOrdersData.h"
#include "support/localdb_fixture.h"

namespace
{

// Tests the checks an order header passes before it is sent, against rows in a local database. The
// fixture stores customer 5 with one address and one contract, and customer 6 with neither;
// Complete() returns a header that fits customer 5. FirstMissingField weighs the header against
// those rows and the requirements, so changing a uid alone makes a field count as missing. The
// bonus test works on amounts and needs no database.
class OrderChecksTest : public TLocalDbTest
{
protected:
    void SetUp() override
    {
        TLocalDbTest::SetUp();
        // Creates the tables, so it has to run before the inserts below.
        AppConst->LoadLocalConst();
        RawExec(OrdersDBFile, {"INSERT INTO customer (_id, fname) VALUES (5, 'К'), (6, 'Без адресов')"});
        SaveAddress(5, "{A-1}", "Москва, Тверская 1");
        AddContract(5, "{C-1}", "Д-15");
    }
    static TOrderHeaderInput Complete()
    {
        TOrderHeaderInput H;
        H.CustomerId = 5;
        H.Shipping = "Курьер";
        H.Address = "Москва, Тверская 1";
        H.AddressUid = "{A-1}";
        H.Payment = "Наличные";
        H.Contract = "Д-15";
        H.ContractUid = "{C-1}";
        H.ShippingDate = "20.12.2026";
        return H;
    }
};

TEST_F(OrderChecksTest, TheFirstMissingRequiredFieldIsNamedInItsOrder)
{
    const TOrderRequirements All{1, 1, 1, 1, 1};
    EXPECT_EQ(FirstMissingField(Complete(), All), TOrderField::None);
    EXPECT_EQ(FirstMissingField(TOrderHeaderInput{5}, TOrderRequirements{}), TOrderField::None);

    struct Case {
        const char *Name;
        std::function<void(TOrderHeaderInput &)> Change;
        TOrderField Expected;
    };
    // A blank text counts as empty, and a uid without a stored row counts as missing although its
    // text is still filled in. With address and payment both empty, the address is named because
    // it comes first.
    const Case Cases[] = {
        {"no shipping", [](auto &H) { H.Shipping = "  "; }, TOrderField::Shipping},
        {"no address and no payment", [](auto &H) { H.Address.clear(), H.Payment.clear(); }, TOrderField::Address},
        {"address gone", [](auto &H) { H.AddressUid = "{A-9}"; }, TOrderField::Address},
        {"no payment", [](auto &H) { H.Payment.clear(); }, TOrderField::Payment},
        {"contract gone", [](auto &H) { H.ContractUid = "{C-9}"; }, TOrderField::Contract},
        {"no date", [](auto &H) { H.ShippingDate = " "; }, TOrderField::ShippingDate},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        TOrderHeaderInput H = Complete();
        C.Change(H);
        EXPECT_EQ(FirstMissingField(H, All), C.Expected);
        EXPECT_FALSE(MissingFieldText(C.Expected).isEmpty());
    }
    EXPECT_EQ(MissingFieldText(TOrderField::Address), "Выберите адрес доставки");
    EXPECT_TRUE(MissingFieldIsCleared(TOrderField::Contract));
    EXPECT_FALSE(MissingFieldIsCleared(TOrderField::Shipping));
}

TEST_F(OrderChecksTest, ServerListsAndContractsAreRequiredOnlyWhenTheCustomerHasSome)
{
    TOrderHeaderInput H;
    H.CustomerId = 6;
    // The 2 for the address and the 1 for the contract apply only if the customer has some stored.
    // Customer 6 has none, so nothing is missing; an address requirement of 1 binds this customer
    // too.
    EXPECT_EQ(FirstMissingField(H, TOrderRequirements{0, 2, 0, 1, 0}), TOrderField::None);
    EXPECT_EQ(FirstMissingField(H, TOrderRequirements{0, 1, 0, 0, 0}), TOrderField::Address);
    H.CustomerId = 5;
    EXPECT_EQ(FirstMissingField(H, TOrderRequirements{0, 2, 0, 0, 0}), TOrderField::Address);
    EXPECT_EQ(FirstMissingField(H, TOrderRequirements{0, 0, 0, 1, 0}), TOrderField::Contract);
}

TEST(OrderBonuses, BonusesPayTheWholeOrderOrNothing)
{
    const TMoney Amount = MoneyFromDouble(250);
    // The balance is held between zero and the order's amount: 300 against 250 gives 250, and -5
    // gives 0.
    EXPECT_EQ(SpendableBonuses(MoneyFromDouble(100), Amount), MoneyFromDouble(100));
    EXPECT_EQ(SpendableBonuses(MoneyFromDouble(300), Amount), Amount);
    EXPECT_EQ(SpendableBonuses(MoneyFromDouble(-5), Amount), 0);
    EXPECT_TRUE(BonusDebitRefused(MoneyFromDouble(100), Amount));
    // One cent short of the amount is already refused, while a debit of zero passes because no
    // bonuses are used.
    EXPECT_TRUE(BonusDebitRefused(MoneyFromDouble(249.99), Amount));
    EXPECT_FALSE(BonusDebitRefused(Amount, Amount));
    EXPECT_FALSE(BonusDebitRefused(0, Amount));
}

} // namespace
