// Tests of the customer model: account kinds, customers stored from server records, loading and saving, dealer
// lists and their refresh, addresses and contracts, the stock column check and malformed customer answers.
#include "core/uCipher.h"
#include "core/uConst.h"
#include "core/uCustomer.h"
#include "support/localdb_fixture.h"

namespace
{

using Json = nlohmann::ordered_json;

// Each test starts with no customer object, default constants and a small catalog. Helpers build a
// server record, insert customer rows by raw SQL and read them back the same way, so that the
// database is checked apart from the object under test.
class CustomerTest : public TLocalDbTest
{
protected:
    void SetUp() override
    {
        TLocalDbTest::SetUp();
        // The current customer is shared by the whole program. It is dropped first, so that the
        // next GetCustomer builds one from this test's constants and database.
        FreeCustomer();
        *AppConst = TAppConst();
        AppConst->LoadLocalConst();
        // Stock and price columns are checked against this table: fstate2 and fprice2 count as
        // columns here, while a name such as nosuch does not.
        RawExec(CatalogDBFile, {"CREATE TABLE products (_id INTEGER PRIMARY KEY, fprice REAL, fprice2 REAL, "
                                "fstate INTEGER, fstate2 INTEGER)"});
    }
    void TearDown() override { FreeCustomer(); }

    // The defaults matter to the tests: the price column differs from the standard FPRICE, and the
    // stock column exists in the catalog. Members not set here keep the record's own defaults.
    static TCustomerRecord Record(const QString &Email, const QString &Number, const QString &SyncId = "1")
    {
        TCustomerRecord r;
        r.Email = Email;
        r.Number = Number;
        r.SyncId = SyncId;
        r.Name = "Клиент " + Number;
        r.PriceType = "fprice2";
        r.StateType = "fstate";
        return r;
    }
    // Values is the SQL text of the seven columns in the order of the statement, quotes included.
    // The tests delete no rows, so the highest id is that of the row just inserted.
    static int AddRow(const QString &Values)
    {
        RawExec(OrdersDBFile, {"INSERT INTO customer (fnumber, femail, fname, fsync_id, fdealer_id, fstate_type, "
                               "fpricing) VALUES (" +
                               Values + ")"});
        return RawValue(OrdersDBFile, "select max(_id) from customer").toInt();
    }
    // Columns may name several fields; their values come back in that order, joined by a vertical
    // bar.
    static QString Row(int Id, const QString &Columns)
    {
        return RawValue(OrdersDBFile, QString("select %1 from customer where _id=%2").arg(Columns).arg(Id));
    }
    static int CustomerCount() { return RawValue(OrdersDBFile, "select count(*) from customer").toInt(); }
};

TEST_F(CustomerTest, AccountKindFollowsTheFixedIds)
{
    // Mode 0 is no account, 1 a customer and 2 a dealer. With both ids set, the customer id
    // decides, so 5/7 gives 1.
    const struct {
        int Customer, Dealer, Mode;
    } cases[] = {{0, 0, 0}, {5, 0, 1}, {0, 7, 2}, {5, 7, 1}};
    for (const auto &c : cases) {
        AppConst->SetFixedCustomerId(c.Customer);
        AppConst->SetFixedDealerId(c.Dealer);
        EXPECT_EQ(CustomerMode(), c.Mode) << c.Customer << "/" << c.Dealer;
    }
}

// Three logins on one customer object: a row found by number, a row found by e-mail, and a new
// row. The row count tells updating from inserting.
TEST_F(CustomerTest, LoginDataFindsTheRowByEmailElseByNumber)
{
    const int byEmail = AddRow("'N-1', 'a@example.com', 'А', '11', 0, 'fstate', ''");
    const int byNumber = AddRow("'N-2', '', 'Б', '12', 0, 'fstate', ''");
    AppConst->SetFixedDealerId(7);
    TCustomer *customer = GetCustomer();
    const int rows = CustomerCount();

    // An empty e-mail: the number finds the row, which is updated; its server id stays.
    customer->SetLoginData(Record("", "N-2", "99"));
    EXPECT_EQ(CustomerCount(), rows);
    EXPECT_EQ(customer->Id(), byNumber);
    // The name comes from the record and the dealer from the installation's constant, but the
    // server id stays 12 although the record says 99.
    EXPECT_EQ(Row(byNumber, "fname, fsync_id, fdealer_id"), "Клиент N-2|12|7");
    EXPECT_EQ(AppConst->CurrentCustomerId(), byNumber);
    // Row 102 of the constants keeps the current customer's id, so that the next start finds it.
    EXPECT_EQ(RawValue(OrdersDBFile, "select fvalue from const where _id=102"), QString::number(byNumber));
    EXPECT_TRUE(customer->Modified());
    EXPECT_TRUE(IsCustomerLoggedIn());

    // A non-empty e-mail always decides, even when the number is another row's.
    customer->SetLoginData(Record("a@example.com", "N-2"));
    EXPECT_EQ(customer->Id(), byEmail);
    // The row found by e-mail takes over the number N-2, although another row has it already; no
    // row is merged or added.
    EXPECT_EQ(Row(byEmail, "fnumber"), "N-2");
    EXPECT_EQ(CustomerCount(), rows);

    // A new customer is inserted with the server's id.
    customer->SetLoginData(Record("new@example.com", "N-3", "77"));
    EXPECT_EQ(CustomerCount(), rows + 1);
    EXPECT_EQ(Row(customer->Id(), "femail, fsync_id, fdealer_id"), "new@example.com|77|7");
    EXPECT_EQ(customer->SyncId(), 77);
    EXPECT_EQ(customer->PriceType(), "fprice2");
}

TEST_F(CustomerTest, FieldsLoadSaveAndRoundTheBonuses)
{
    TCustomerRecord r = Record("b@example.com", "N-5", "abc");
    r.Bonuses = 12.346;
    r.Company = "";
    r.StateType = "fstate,fstate2, x";
    r.Pricing = "flags:pricemode\n1/5";
    r.DiscountValue = -2.5;
    r.CategoryVariantId = 3;
    TCustomer *customer = GetCustomer();
    customer->SetLoginData(r);
    // 12.346 is rounded to the hundredth, 12.35, which is 123500 in ten-thousandths.
    EXPECT_EQ(customer->Bonuses(), 123500);
    EXPECT_EQ(customer->SyncId(), 0) << "a server id that is no number reads as 0";
    // The list is split at the commas and not trimmed, so the last entry keeps its blank.
    EXPECT_EQ(customer->StateTypes(), QStringList({"fstate", "fstate2", " x"}));
    EXPECT_TRUE(customer->Pricing().PriceMode());
    // Logging in also sets the program's category variant, not just the customer's own field.
    EXPECT_EQ(AppConst->CategoryVariantId(), 3);
    // With an empty company the name is shown; once a company is set, it takes the name's place.
    EXPECT_EQ(customer->DisplayName(), "Клиент N-5");
    customer->SetCompany("ООО «Альфа»");
    EXPECT_EQ(customer->DisplayName(), "ООО «Альфа»");
    customer->SaveToDB();
    EXPECT_EQ(Row(customer->Id(), "fbonuses, fcompany, fstate_type, fdiscount_value, fcategory_variant_id"),
              "12.35|ООО «Альфа»|fstate,fstate2, x|-2.5|3");

    // Loading clears Modified; a setter marks it only when the value changes.
    customer->LoadFromDB(customer->Id());
    EXPECT_FALSE(customer->Modified());
    // Setting the value that is already there is no change. Without this rule a form that writes
    // back its fields would mark an untouched customer as modified.
    customer->SetCity(customer->City());
    EXPECT_FALSE(customer->Modified());
    customer->SetCity("Тула");
    EXPECT_TRUE(customer->Modified());

    TCustomer other;
    // The balance rounds as every amount does: halves to the even hundredth.
    const struct {
        // Two roundings follow each other: to ten-thousandths, then to the hundredth. 2.675 is
        // stored in binary a little below its decimal value, but the first step makes it 26750, an
        // exact half, which goes up to the even 2.68. In the same way 12.345 goes down to 12.34
        // and -0.135 to -0.14.
        double Value;
        TMoney Kept;
    } cases[] = {{-0.125, -1200}, {-0.135, -1400}, {12.345, 123400}, {12.355, 123600}, {2.675, 26800}, {0.004, 0}};
    for (const auto &c : cases) {
        other.SetBonuses(MoneyFromDouble(c.Value));
        EXPECT_EQ(other.Bonuses(), c.Kept) << c.Value;
    }
    other.LoadFromDB(12345);
    EXPECT_EQ(other.Id(), 0) << "a missing row changes nothing";
}

// The own discount belongs to the installation and is kept in row 104 of the constants, not in the
// customer's row. So it outlives the customer object.
TEST_F(CustomerTest, OwnDiscountIsTheInstallationsSetting)
{
    TCustomer *customer = GetCustomer();
    customer->SetDiscount(4.5);
    EXPECT_EQ(RawValue(OrdersDBFile, "select fvalue from const where _id=104"), "4.5");
    // A positive discount raises the price: 100 plus 4.5 % is 104.50. The server's discount has
    // the same sign rule.
    EXPECT_EQ(customer->CalcPrice("1", "", 100), 1045000);
    FreeCustomer();
    EXPECT_EQ(GetCustomer()->Discount(), 4.5);
}

TEST_F(CustomerTest, OnlyACatalogColumnBecomesTheStockColumn)
{
    // The first name of the comma-separated list is tested as a whole. From "fstate2 as x, 1" that
    // leaves "fstate2 as x", which is no column, so fstate stays even though the text starts with
    // a real name.
    const struct {
        const char *StateType;
        const char *StockField;
    } cases[] = {
        {"fstate2", "fstate2"},
        {"fstate,fstate2", "fstate"},
        {"nosuch", "fstate"},
        {"fstate2 as x, 1", "fstate"},
        {"fstate2;drop table products", "fstate"},
    };
    TCustomer *customer = GetCustomer();
    for (const auto &c : cases) {
        // Each round starts from fstate again, or the fstate2 of the first case would still be
        // there for the refused ones.
        AppConst->SetStockField("fstate");
        TCustomerRecord r = Record("s@example.com", "S-1");
        r.StateType = c.StateType;
        customer->SetLoginData(r);
        EXPECT_EQ(AppConst->StockField(), c.StockField) << c.StateType;
    }

    // A customer loaded only to be shown leaves the program's stock column and variant alone.
    const int other = AddRow("'S-2', 'o@example.com', 'Другой', '2', 0, 'fstate2', ''");
    // AddRow does not fill the variant, so it is set separately. A value other than 0 is needed to
    // see whether loading the row touches the program's setting.
    RawExec(OrdersDBFile, {QString("UPDATE customer SET fcategory_variant_id=9 WHERE _id=%1").arg(other)});
    AppConst->SetCategoryVariantId(0);
    // This object is not the one GetCustomer returns, and that difference decides whether loading
    // changes the program's settings.
    TCustomer shown;
    shown.LoadFromDB(other);
    EXPECT_EQ(AppConst->StockField(), "fstate");
    EXPECT_EQ(AppConst->CategoryVariantId(), 0);

    customer->SetPriceType("fprice2");
    EXPECT_EQ(customer->PriceColumn(), "fprice2");
    customer->SetPriceType("fprice2 desc");
    // A price type must be exactly a catalog column; with anything after the name the standard
    // column is used.
    EXPECT_EQ(customer->PriceColumn(), "FPRICE");
}

TEST_F(CustomerTest, LogoutLeavesNoCurrentCustomer)
{
    TCustomer *customer = GetCustomer();
    customer->SetLoginData(Record("c@example.com", "N-9"));
    ASSERT_TRUE(IsCustomerLoggedIn());
    customer->Logout();
    EXPECT_FALSE(IsCustomerLoggedIn());
    // The stored id is cleared as well, otherwise the next start would pick the same customer
    // again.
    EXPECT_EQ(RawValue(OrdersDBFile, "select fvalue from const where _id=102"), "0");
    EXPECT_EQ(customer->Id(), 0);
    EXPECT_TRUE(customer->Email().isEmpty()) << "the row 0 was loaded";
}

TEST_F(CustomerTest, StartUpPicksTheCurrentCustomerOfTheInstallation)
{
    // The row with the later name is added first, so that order by name and order by id give
    // different answers.
    const int yakovlev = AddRow("'D-1', 'y@example.com', 'Яковлев', '1', 7, 'fstate', ''");
    const int alekseev = AddRow("'D-2', 'a@example.com', 'Алексеев', '2', 7, 'fstate2', ''");
    AddRow("'D-3', 'z@example.com', 'Борисов', '3', 8, 'fstate', ''");

    // Dealer installation: the first of the dealer's customers by name.
    AppConst->SetFixedDealerId(7);
    TCustomer *customer = GetCustomer();
    // The third row belongs to dealer 8 and must not be in the list.
    ASSERT_EQ(customer->DealerCustomers()->Count(), 2);
    EXPECT_EQ(customer->DealerCustomers()->Items(0)->Id(), alekseev);
    EXPECT_EQ(customer->Id(), alekseev);
    // Picking a customer at start applies its stock column too, which is why this row alone has
    // fstate2.
    EXPECT_EQ(AppConst->StockField(), "fstate2");
    customer->SelectDealerCustomer(12345);
    EXPECT_EQ(customer->Id(), alekseev) << "an id outside the list changes nothing";
    customer->SelectDealerCustomer(yakovlev);
    EXPECT_EQ(customer->Id(), yakovlev);
    EXPECT_EQ(AppConst->CurrentCustomerId(), yakovlev);

    // With a current customer that one is loaded; a customer installation takes its fixed customer.
    FreeCustomer();
    // The stored current customer wins over the first one by name. FreeCustomer ends the old
    // object, so the pointer taken above is no longer used from here on.
    EXPECT_EQ(GetCustomer()->Id(), yakovlev);
    FreeCustomer();
    AppConst->SetFixedDealerId(0);
    // The current id is cleared first, so that the fixed customer id is what decides the next
    // start.
    AppConst->SetCurrentCustomerId(0);
    AppConst->SetFixedCustomerId(alekseev);
    EXPECT_EQ(GetCustomer()->Id(), alekseev);
    EXPECT_EQ(AppConst->CurrentCustomerId(), alekseev);
    EXPECT_EQ(GetCustomer()->DealerCustomers()->Count(), 0);
}

TEST_F(CustomerTest, DealerRefreshStoresNewCustomersAndReleasesDroppedOnes)
{
    // The three rows cover the cases of a refresh: listed and already the dealer's, the dealer's
    // but no longer listed, and listed but not yet the dealer's.
    const int kept = AddRow("'C-1', 'k@example.com', 'Оставшийся', '1', 7, 'fstate', 'правила'");
    const int dropped = AddRow("'C-2', 'd@example.com', 'Ушедший', '2', 7, 'fstate', ''");
    const int outsider = AddRow("'C-3', 'o@example.com', 'Чужой', '3', 0, 'fstate', 'свои правила'");
    AppConst->SetFixedDealerId(7);
    TCustomer *customer = GetCustomer();
    const int rows = CustomerCount();

    // Not a list: nothing changes.
    customer->SyncDealerCustomers(7, Json::object());
    EXPECT_EQ(Row(dropped, "fdealer_id"), "7");

    // A customer comes either as a list read by position or as an object read by name; the
    // positions follow the order of the names in the third entry. Numbers may come as text with a
    // decimal comma, such as "2,5". The text entry at the end is no customer and is skipped.
    const Json list = Json::array({
        Json::array({1, "C-1", "Новое имя", "k@example.com", "", "", "", "", "fprice", "fstate", "1", 0}),
        Json::array({3, "C-3", "Чужой", "o@example.com", "+7", "Тула", "ИП", "123", "fprice2", "fstate2", "2,5", "4"}),
        Json{{"id", 40},
             {"num", "C-4"},
             {"name", "Новый"},
             {"email", "n@example.com"},
             {"phone", ""},
             {"city", ""},
             {"company", ""},
             {"inn", ""},
             {"price", "fprice2"},
             {"stock", "fstate"},
             {"discount", 3},
             {"variant", 0}},
        "not a customer",
    });
    customer->SyncDealerCustomers(7, list);
    EXPECT_EQ(Row(kept, "fname, fpricing, fdealer_id"), "Оставшийся|правила|7") << "a listed customer is not stored";
    // A dropped customer keeps its row and loses only the dealer.
    EXPECT_EQ(Row(dropped, "fdealer_id"), "0");
    // The row that existed without a dealer is taken over, not doubled. Its old rules are emptied,
    // because they did not come from this dealer's list.
    EXPECT_EQ(Row(outsider, "fname, fpricing, fdealer_id, fsync_id, fdiscount_value, fcategory_variant_id"),
              "Чужой||7|3|2.5|4");
    // Of the four entries just C-4 adds a row: C-1 and C-3 have one already and the text has none.
    EXPECT_EQ(CustomerCount(), rows + 1);
    EXPECT_EQ(RawValue(OrdersDBFile, "select fname, fsync_id, fdealer_id, fprice_type, fdiscount_value from customer "
                                     "where fnumber='C-4'"),
              "Новый|40|7|fprice2|3.0");
}

TEST_F(CustomerTest, AddressesAreMergedOrReplacedContractsAlwaysReplaced)
{
    TCustomer *customer = GetCustomer();
    customer->SetLoginData(Record("e@example.com", "E-1"));
    const int id = customer->Id();
    const auto addresses = [id] {
        return RawRows(OrdersDBFile,
                       QString("select faddress_uid, faddress from customer_address where fcustomer_id=%1 order by "
                               "faddress_uid")
                           .arg(id));
    };
    customer->LoadAddresses(Json::array({Json::array({"u1", "Адрес 1"}), Json::array({"u2", "Адрес 2"})}));
    // The second list updates u2 and adds u3, and u1 stays although it is not mentioned. Both
    // forms of an entry, by position and by name, are read.
    customer->LoadAddresses(Json::array({Json::array({"u2", "Адрес 2а"}), Json{{"uid", "u3"}, {"text", "Адрес 3"}}}));
    EXPECT_EQ(addresses(), QStringList({"u1|Адрес 1", "u2|Адрес 2а", "u3|Адрес 3"}));

    // Addresses are required as the installation's shipping setting says when the catalog does not say.
    RawExec(OrdersDBFile, {"INSERT OR REPLACE INTO const (_id, fvalue) VALUES (4, '" + EncryptStoredText("2") + "')"});
    // The setting was written straight to the database in its stored, encrypted form, so the
    // constants have to be read again to see it.
    AppConst->LoadLocalConst();
    ASSERT_EQ(AppConst->AddressRequired(), 2);
    // With the setting at 2 the list replaces the stored addresses, so the three earlier ones go.
    customer->LoadAddresses(Json::array({Json::array({"u9", "Адрес 9"})}));
    EXPECT_EQ(addresses(), QStringList({"u9|Адрес 9"}));

    const auto contracts = [id] {
        return RawRows(OrdersDBFile, QString("select fcontract_uid, fcontract_number from customer_contract where "
                                             "fcustomer_id=%1 order by _id")
                                         .arg(id));
    };
    customer->LoadContracts(Json::array({Json::array({0, "c1", "Д-1"}), Json::array({0, "c2", "Д-2"})}));
    customer->LoadContracts(Json::array({Json::array({0, "c3", "Д-3"})}));
    EXPECT_EQ(contracts(), QStringList({"c3|Д-3"}));
    // A value that is no list must not be taken for an empty list, which would remove the stored
    // contract.
    customer->LoadContracts("no list");
    EXPECT_EQ(contracts(), QStringList({"c3|Д-3"}));
}

TEST(CustomerRecord, ServerRecordsAreReadOrRefused)
{
    // The server id stands beside the customer object, not inside it. Values come in mixed kinds:
    // "2,5" is read as 2.5 and "1" as 1, while the variant "x" is no number and gives 0 without
    // making the record invalid.
    const Json good = {{"customer_id", "77"},
                       {"customer",
                        {{"number", "C-0077"},
                         {"name", "Иванов"},
                         {"email", "ivan@example.ru"},
                         {"price_type", "FPRICE2"},
                         {"state_type", "fstate"},
                         {"discount_value", "2,5"},
                         {"bonuses_value", 120.5},
                         {"catalog_variant", "x"},
                         {"right_locked", "1"},
                         {"pricing", "flags:pricemode"}}}};
    TCustomerRecord r;
    QString error;
    ASSERT_TRUE(ReadCustomerRecord(good, r, error)) << error.toStdString();
    EXPECT_EQ(r.SyncId, "77");
    EXPECT_EQ(r.Number, "C-0077");
    EXPECT_DOUBLE_EQ(r.DiscountValue, 2.5);
    EXPECT_DOUBLE_EQ(r.Bonuses, 120.5);
    EXPECT_EQ(r.CategoryVariantId, 0);
    EXPECT_EQ(r.RightLocked, 1);
    EXPECT_TRUE(r.City.isEmpty()) << "missing members are empty";

    // Missing members are allowed, but a member of the wrong kind refuses the whole record, and so
    // does a customer with neither e-mail nor number. The two cases of a wrong kind carry an
    // identity, so that the kind alone is the reason.
    const struct {
        const char *Name;
        Json Answer;
    } refused[] = {
        {"no customer", Json{{"customer_id", 1}}},
        {"customer is text", Json{{"customer", "C-1"}}},
        {"pricing is an object", Json{{"customer", {{"email", "a@b.c"}, {"pricing", Json::object()}}}}},
        {"e-mail is a list", Json{{"customer", {{"number", "N"}, {"email", Json::array()}}}}},
        {"neither e-mail nor number", Json{{"customer", {{"name", "Без имени"}}}}},
        {"not an object", Json::array()},
    };
    for (const auto &c : refused) {
        // Emptied each round, or the text of an earlier refusal would hide a case that reports
        // none.
        error.clear();
        EXPECT_FALSE(ReadCustomerRecord(c.Answer, r, error)) << c.Name;
        EXPECT_FALSE(error.isEmpty()) << c.Name;
    }
}

TEST_F(CustomerTest, AMalformedAnswerLeavesTheCustomerAsItWas)
{
    TCustomer *customer = GetCustomer();
    TCustomerRecord r = Record("m@example.com", "M-1");
    r.Pricing = "flags:pricemode\n1/5";
    customer->SetLoginData(r);
    const int id = customer->Id();
    const int rows = CustomerCount();
    QString error;
    // The customer here has neither e-mail nor number, so the answer is refused before anything is
    // stored. Had its empty pricing been taken over, product 1 would cost 100 again instead of the
    // personal 5.
    EXPECT_FALSE(StoreCustomerAnswer(Json{{"customer_id", "5"}, {"customer", {{"pricing", ""}}}}, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(customer->Id(), id);
    EXPECT_EQ(CustomerCount(), rows);
    EXPECT_EQ(customer->CalcPrice("1", "", 100), 50000) << "the personal price still holds";
}

} // namespace
