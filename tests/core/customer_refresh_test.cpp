// Tests of the account refresh against the exchange server on 127.0.0.1 with the demo customers: the customer
// check stores the server's customer with its rules, addresses and contracts; failing and malformed answers leave the
// current customer as it was; the dealer check brings the dealer's customers.
#include "DemoCustomers.h"
#include "ExchangeServer.h"
#include "core/uConst.h"
#include "core/uCustomer.h"
#include "core/uFreshenAccount.h"
#include "core/uServerExchange.h"
#include "support/localdb_fixture.h"

#include <optional>

namespace
{

using Json = nlohmann::ordered_json;
using exchange::TFault;

// Each test gets a new fixture, so the server starts with an empty log and no faults. The customer
// and AppConst are shared by the whole program, which is why SetUp resets both. A test logs in
// through LogIn, runs a check, and then compares the customer object, the local database and the
// server's log.
class CustomerRefreshTest : public TLocalDbTest
{
protected:
    void SetUp() override
    {
        TLocalDbTest::SetUp();
        FreeCustomer();
        *AppConst = TAppConst();
        // The constants were just reset to their defaults, so the ones stored in the test's
        // database are read again before the server's address and key are put on top.
        AppConst->LoadLocalConst();
        const Json demo = DemoCustomers();
        for (const Json &customer : demo["customers"])
            Server.Customers().AddCustomer(customer);
        for (const Json &dealer : demo["dealers"])
            Server.Customers().AddDealer(dealer);
        // The demo data goes in before the start, and the address is taken from the running
        // server.
        Server.Start();
        AppConst->SetServerAddress(QString::fromStdString(Server.BaseUrl()));
        AppConst->SetServerKey("demo-key");
    }
    void TearDown() override
    {
        StopRequestThreads();
        // WaitWhile goes on as long as its condition holds. The request threads must be gone
        // before the customer is freed, because an answer still on its way would otherwise meet a
        // customer that no longer exists.
        WaitWhile([] { return RequestThreadCount() > 0; }, 10, 500);
        FreeCustomer();
    }

    // Logs in as the customer with that e-mail and number as a login would have stored it (no rules yet).
    TCustomer *LogIn(const QString &Email, const QString &Number, const QString &SyncId)
    {
        TCustomerRecord r;
        r.Email = Email;
        r.Number = Number;
        r.SyncId = SyncId;
        GetCustomer()->SetLoginData(r);
        return GetCustomer();
    }

    // Runs one check and waits for its answer. The result is empty when no check was started or no
    // answer came in time, so callers assert it before they read it. The callback writes to a
    // local variable, which is why the function has to wait before it returns.
    std::optional<TCustomerCheck> RunCustomerCheck()
    {
        std::optional<TCustomerCheck> result;
        if (!StartCustomerCheck([&result](const TCustomerCheck &Check) { result = Check; }))
            return result;
        EXPECT_TRUE(WaitWhile([&result] { return !result; }, 10, 1000));
        return result;
    }

    // Reads the orders database directly, past the customer object, so a value kept only in memory
    // does not pass for a stored one. Columns of a row are joined by a vertical bar.
    static QStringList Rows(const QString &Sql) { return RawRows(OrdersDBFile, Sql); }

    exchange::TExchangeServer Server;
};

// Without a login and without a dealer id both starts return null, and the server's log proves
// that no request went out.
TEST_F(CustomerRefreshTest, NobodyLoggedInSendsNothing)
{
    EXPECT_EQ(StartCustomerCheck([](const TCustomerCheck &) { FAIL() << "no answer expected"; }), nullptr);
    EXPECT_EQ(StartDealerCheck([](const TDealerCheck &) { FAIL() << "no answer expected"; }), nullptr);
    EXPECT_TRUE(Server.Log().empty());
}

TEST_F(CustomerRefreshTest, CheckStoresTheServersCustomerWithRulesAddressesAndContracts)
{
    TCustomer *customer = LogIn("demo@example.com", "C-0077", "77");
    // The check must update the row of the current customer, so its id has to be the same
    // afterwards.
    const int id = customer->Id();
    const auto result = RunCustomerCheck();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->Received) << result->ErrorText.toStdString();

    ASSERT_EQ(Server.Log().size(), 1u);
    const auto request = Server.Log()[0];
    // The names are compared in the order they were sent, so a field added, dropped or moved fails
    // here.
    EXPECT_EQ(request.FieldNames(),
              (std::vector<std::string>{"task", "pass", "dev_id", "auth_mode", "email", "sync_id", "num"}));
    EXPECT_EQ(request.Field("email"), "demo@example.com");
    EXPECT_EQ(request.Field("sync_id"), "77");
    EXPECT_EQ(request.Field("num"), "C-0077");
    EXPECT_EQ(request.Field("auth_mode"), "1");

    EXPECT_EQ(customer->Id(), id);
    EXPECT_EQ(customer->Name(), "Иванов Иван Иванович");
    EXPECT_EQ(customer->DiscountValue(), -3);
    // Money is counted in ten-thousandths: 12505000 is 1250.50.
    EXPECT_EQ(customer->Bonuses(), 12505000);
    EXPECT_EQ(customer->Pricing().Rules().size(), 5u);
    EXPECT_EQ(Rows(QString("select faddress_uid from customer_address where fcustomer_id=%1 order by 1").arg(id)),
              QStringList({"a-77-1", "a-77-2"}));
    EXPECT_EQ(Rows(QString("select fcontract_number from customer_contract where fcustomer_id=%1").arg(id)),
              QStringList({"Д-2024/77"}));
    // The server's rules price a product of group 5 at its vip price less 5, then the server's 3 % discount.
    EXPECT_EQ(customer->CalcPrice("23", "<G>opt=95 vip=90</G><PN>2</PN><GN>5</GN><BN>Уют</BN><CN>B</CN>", 100),
              MoneyFromDouble(85 * 0.97));
}

TEST_F(CustomerRefreshTest, FailingAndMalformedAnswersLeaveTheCustomerAsItWas)
{
    TCustomer *customer = LogIn("demo@example.com", "C-0077", "77");
    // A good refresh comes first, so that there are rules and addresses which a bad answer could
    // destroy.
    ASSERT_TRUE(RunCustomerCheck().value_or(TCustomerCheck{}).Received);
    const int id = customer->Id();
    const TMoney price = customer->CalcPrice("13", "<G>opt=95 vip=90</G><PN>6</PN><GN>2,7</GN>", 100);
    const int addresses = RawValue(OrdersDBFile, "select count(*) from customer_address").toInt();

    struct Case {
        const char *Name;
        TFault Fault;
        QString Error;
    };
    // Both connection faults give the same general text, a body that is not JSON gives an empty
    // one, and the server's own error_msg is passed on word for word. The last two answers are
    // valid JSON but are refused while the customer is read, with a text that names the reason.
    const Case cases[] = {
        {"server error", TFault{0, false, 500, std::string("oops")}, ConnectionFailedText()},
        {"dropped connection", TFault{0, true}, ConnectionFailedText()},
        {"not JSON", TFault{0, false, 0, std::string("<html>")}, QString()},
        {"error answer", TFault{0, false, 0, std::string(R"({"error_msg":"Клиент заблокирован"})")},
         "Клиент заблокирован"},
        {"rules of the wrong kind",
         TFault{0, false, 0,
                std::string(R"({"customer_id":"77","customer":{"email":"demo@example.com","pricing":[1]}})")},
         "Неверное значение \"pricing\" в данных клиента"},
        {"customer without identity", TFault{0, false, 0, std::string(R"({"customer_id":"77","customer":{}})")},
         "В ответе сервера у клиента нет ни e-mail, ни номера"},
    };
    for (const Case &c : cases) {
        Server.SetFault("customer_check", c.Fault);
        const auto result = RunCustomerCheck();
        // A failed request must still call back. Without an answer there is nothing to compare, so
        // the test stops here.
        ASSERT_TRUE(result) << c.Name;
        EXPECT_FALSE(result->Received) << c.Name;
        EXPECT_EQ(result->ErrorText, c.Error) << c.Name;
        EXPECT_EQ(customer->Id(), id) << c.Name;
        EXPECT_EQ(customer->CalcPrice("13", "<G>opt=95 vip=90</G><PN>6</PN><GN>2,7</GN>", 100), price) << c.Name;
        EXPECT_EQ(RawValue(OrdersDBFile, "select count(*) from customer_address").toInt(), addresses) << c.Name;
    }
    // With a fault still set, the server would not get to look up the account below.
    Server.ClearFaults();

    // The server no longer knows the account: it says so, and nothing changes either.
    customer->SetEmail("gone@example.com");
    // E-mail, number and server id are all changed, so that none of the three leads the server to
    // the demo account.
    customer->SetNumber("X");
    customer->SetSyncId(5);
    const auto unknown = RunCustomerCheck();
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->ErrorText, "Клиент не найден");
    EXPECT_EQ(customer->Id(), id);
}

TEST_F(CustomerRefreshTest, DealerCheckBringsTheDealersCustomers)
{
    // The dealer id alone is enough for a dealer check; no customer has logged in here.
    AppConst->SetFixedDealerId(7);
    std::optional<TDealerCheck> result;
    ASSERT_TRUE(StartDealerCheck([&result](const TDealerCheck &Check) { result = Check; }));
    ASSERT_TRUE(WaitWhile([&result] { return !result; }, 10, 1000));
    EXPECT_TRUE(result->Received) << result->ErrorText.toStdString();
    EXPECT_EQ(Server.Log().back().FieldNames(),
              (std::vector<std::string>{"task", "pass", "dev_id", "auth_mode", "dealer_id"}));
    EXPECT_EQ(Server.Log().back().Field("dealer_id"), "7");
    EXPECT_EQ(Rows("select fnumber, fsync_id, fdealer_id, fprice_type from customer where fdealer_id<>0 order by 1"),
              QStringList({"C-0901|901|7|fprice2", "C-0902|902|7|fprice3", "C-0903|903|7|FPRICE"}));

    // Picking the customer with personal prices and refreshing it brings its prices.
    TCustomer *customer = GetCustomer();
    customer->LoadDealerCustomers(7);
    ASSERT_EQ(customer->DealerCustomers()->Count(), 3);
    int petrov = 0;
    // The local database gives out the row ids, so the customer is looked up by number.
    for (int i = 0; i < customer->DealerCustomers()->Count(); ++i)
        if (customer->DealerCustomers()->Items(i)->Number() == "C-0901")
            petrov = customer->DealerCustomers()->Items(i)->Id();
    customer->SelectDealerCustomer(petrov);
    ASSERT_TRUE(IsCustomerLoggedIn());
    const auto check = RunCustomerCheck();
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->Received) << check->ErrorText.toStdString();
    EXPECT_EQ(customer->Id(), petrov);
    // The customer has a personal price for product 1 and none for product 4, which keeps the
    // passed price of 500.
    EXPECT_EQ(customer->CalcPrice("1", "", 500), MoneyFromDouble(99.90));
    EXPECT_EQ(customer->CalcPrice("4", "", 500), MoneyFromDouble(500));

    // A dealer list that is no list changes nothing.
    Server.SetFault("dealer_check",
                    TFault{0, false, 0, std::string(R"({"dealer":{"dealer_id":7,"customers_list":5}})")});
    // The optional still holds the first answer. Without the reset the wait would end at once and
    // the old result would be checked.
    result.reset();
    ASSERT_TRUE(StartDealerCheck([&result](const TDealerCheck &Check) { result = Check; }));
    ASSERT_TRUE(WaitWhile([&result] { return !result; }, 10, 1000));
    EXPECT_FALSE(result->Received);
    EXPECT_FALSE(result->ErrorText.isEmpty());
    EXPECT_EQ(RawValue(OrdersDBFile, "select count(*) from customer where fdealer_id=7"), "3");
}

} // namespace
