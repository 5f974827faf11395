// Tests of the local order store: carts and lines, orders with states and history, the order upload document,
// customers, addresses, contracts, favourites, ticket posts and order files.
#include "core/uConst.h"
#include "core/uOrderUpload.h"
#include "core/uOrdersData.h"
#include "support/localdb_fixture.h"

#include <QRegularExpression>

namespace
{

// Exercises the local order store through its functions and checks the outcome with raw SQL on the
// same database. Lines are collected under a cart's negative order id, CreateOrderFromCart moves
// them to a new order with a positive id, and the order's header, totals, states and upload
// document build on those lines. Rows that come from the server also carry a server id, and
// functions differ in which of the two ids they take. Several tests install a trigger that aborts
// a write, to see that a failed change leaves nothing half done. SetUp creates the tables, so it
// must run before any of this.
class OrdersDataTest : public TLocalDbTest
{
protected:
    void SetUp() override
    {
        TLocalDbTest::SetUp();
        TAppConst c;
        c.LoadLocalConst(); // creates the local database at the newest schema version
    }

    // Price is passed for both price arguments, so a line's amount is simply Qty times Price. A
    // nonzero OptionsId also supplies an option text. OrderId may be a cart's negative id or a
    // real order's id.
    static void AddLine(int OrderId, int ProductId, const QString &Number, double Price, double Qty, int OptionsId = 0,
                        bool ForceNewLine = false)
    {
        AddProductToCart(ForceNewLine, ProductId, OrderId, Number, "", "Товар " + Number, "", "", "", OptionsId,
                         OptionsId ? "Опция" : "", 1, Price, Price, Qty, 5);
    }

    // Gives one text per line, as product|option|quantity, in the order the lines were added.
    // Quantities are stored as real numbers, so 1 reads back as "1.0".
    static QStringList Lines(int OrderId)
    {
        return RawRows(OrdersDBFile,
                       QString("select fproduct_id, foptions_id, fqty from customer_order_product where forder_id=%1 "
                               "order by _id")
                           .arg(OrderId));
    }

    // The result is text, to be compared with "0" and not with 0. Where goes into the statement as
    // it stands, so "1" counts the whole table.
    static QString Count(const QString &Table, const QString &Where)
    {
        return RawValue(OrdersDBFile, QString("select count(*) from %1 where %2").arg(Table, Where));
    }
};

TEST_F(OrdersDataTest, NewCartTakesTheNextNegativeOrderId)
{
    // With no cart left the numbering starts at -1.
    RawExec(OrdersDBFile, {"DELETE FROM customer_cart"});
    int cartId = 0;
    int orderId = 0;
    NewCart("Корзина", "FSTATE", 0, cartId, orderId);
    EXPECT_EQ(orderId, -1);
    // The carts now hold -3 and -1. The next id is one below the lowest, -4; the gap at -2 is not
    // filled.
    RawExec(OrdersDBFile,
            {"UPDATE customer_cart SET forder_id=-3", "INSERT INTO customer_cart (forder_id) VALUES (-1)"});
    NewCart("Ещё", "fstate2", 0, cartId, orderId);
    EXPECT_EQ(orderId, -4);
    EXPECT_EQ(RawValue(OrdersDBFile,
                       QString("select ftitle, fstate_type, forder_id from customer_cart where _id=%1").arg(cartId)),
              "Ещё|fstate2|-4");
}

// Worker threads read the local database while the user changes it: a write must not wait for a read to end.
TEST_F(OrdersDataTest, WritesDoNotWaitForALongRead)
{
    for (int product = 1; product <= 3; ++product)
        AddLine(-1, product, QString("A-%1").arg(product), 10, 1);
    // The reader has to stay open across the write below. Reading it to the end first would
    // release its snapshot and the test would no longer show anything.
    auto reader = NewOrdersQuery();
    reader->SetSQL("select fproduct_id from customer_order_product order by _id");
    reader->Open();
    ASSERT_FALSE(reader->Eof()); // the read has begun and holds its snapshot
    QStringList read{reader->AsString(0)};

    AddLine(-1, 7, "A-7", 10, 2);
    EXPECT_EQ(Lines(-1), QStringList({"1|0|1.0", "2|0|1.0", "3|0|1.0", "7|0|2.0"}));

    for (reader->Next(); !reader->Eof(); reader->Next())
        read << reader->AsString(0);
    // The line added meanwhile is missing here, although a new query already sees it: the open
    // read keeps the state it began with.
    EXPECT_EQ(read, QStringList({"1", "2", "3"}));
}

TEST_F(OrdersDataTest, CartLinesAreAddedReplacedAndDeleted)
{
    AddLine(-1, 10, "A-1", 10, 2);
    AddLine(-1, 10, "A-1", 10, 5); // same product and options: the quantity is replaced
    EXPECT_EQ(Lines(-1), QStringList({"10|0|5.0"}));
    AddLine(-1, 10, "A-1", 10, 1, 0, true); // forced second line
    AddLine(-1, 10, "A-1", 10, 3, 7);       // other options: own line
    EXPECT_EQ(Lines(-1), QStringList({"10|0|5.0", "10|0|1.0", "10|7|3.0"}));
    AddLine(-1, 10, "A-1", 10, 8); // the first of the duplicates is updated
    EXPECT_EQ(Lines(-1).first(), "10|0|8.0");

    double qty = -1;
    double amount = -1;
    // The three lines hold 8, 1 and 3 pieces at a price of 10, hence 12 and 120.
    EXPECT_TRUE(GetCartTotals(-1, qty, amount));
    EXPECT_DOUBLE_EQ(qty, 12);
    EXPECT_DOUBLE_EQ(amount, 120);
    // Deleting by product removes the lines with every option and the forced duplicate as well.
    DeleteProductFromOrder(10, -1);
    EXPECT_TRUE(Lines(-1).isEmpty());
    // An empty cart is a valid answer: the call still returns true, and both totals are set to 0.
    EXPECT_TRUE(GetCartTotals(-1, qty, amount));
    EXPECT_EQ(qty, 0);
    EXPECT_EQ(amount, 0);

    AddLine(-7, 11, "B", 1, 1); // lines of another cart stay
    int cartId = 0;
    int orderId = 0;
    NewCart("Временная", "FSTATE", 0, cartId, orderId);
    AddLine(orderId, 12, "C", 1, 1);
    DeleteCart(cartId, orderId);
    EXPECT_EQ(Count("customer_cart", QString("_id=%1").arg(cartId)), "0");
    EXPECT_TRUE(Lines(orderId).isEmpty());
    EXPECT_EQ(Lines(-7).size(), 1);
}

TEST_F(OrdersDataTest, OrderFromCartTakesTheLinesAndStartsItsHistory)
{
    AddLine(-1, 10, "A-1", 10, 2);
    AddLine(-1, 11, "A-2", 2.5, 4);
    const int orderId = CreateOrderFromCart(-1, 0, "fstate2");
    EXPECT_EQ(Lines(-1).size(), 0);
    EXPECT_EQ(Lines(orderId).size(), 2);
    // The cart itself survives with its id and is merely emptied, so it can be filled again.
    EXPECT_EQ(Count("customer_cart", "forder_id=-1"), "1");
    // The quantities 2 + 4 give 6 and the amounts 20 + 10 give 30. The number after the last bar
    // is empty because the order has not been sent yet.
    EXPECT_EQ(RawValue(OrdersDBFile,
                       QString("select fqty, famount, fstate_id, fstate_type, fnumber from customer_order where _id=%1")
                           .arg(orderId)),
              "6.0|30.0|0|fstate2|");
    // Rule: the order's date is stored as "dd.MM.yyyy", without a time; its history entries carry the time.
    const QString date = RawValue(OrdersDBFile, QString("select fdate from customer_order where _id=%1").arg(orderId));
    EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4}$").match(date).hasMatch()) << date.toStdString();
    const QStringList history =
        RawRows(OrdersDBFile,
                QString("select forder_state_id, fdate_added from customer_order_state_history where forder_id=%1")
                    .arg(orderId));
    ASSERT_EQ(history.size(), 1);
    // The first history entry has state 0, the same as the new order's own state.
    EXPECT_TRUE(QRegularExpression("^0\\|\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$").match(history[0]).hasMatch())
        << history[0].toStdString();
}

TEST_F(OrdersDataTest, OrderFromCartIsAllOrNothing)
{
    AddLine(-1, 10, "A-1", 10, 2);
    // The history insert is made to fail, so whatever CreateOrderFromCart wrote before it has to
    // be rolled back. Without one transaction around the steps, an order could remain without its
    // history, or the cart could lose its lines.
    RawExec(OrdersDBFile, {"CREATE TRIGGER refuse BEFORE INSERT ON customer_order_state_history BEGIN "
                           "SELECT RAISE(ABORT, 'refused'); END"});
    EXPECT_THROW(CreateOrderFromCart(-1, 0, "fstate"), EDatabaseError);
    EXPECT_EQ(Count("customer_order", "1"), "0");
    EXPECT_EQ(Lines(-1).size(), 1);
}

TEST_F(OrdersDataTest, DeletedOrderTakesItsRowsAlongAndItsIdIsNotReused)
{
    AddLine(-1, 10, "A-1", 10, 2);
    const int first = CreateOrderFromCart(-1, 0, "fstate");
    // Gives the order server id 555, by which AddOrderFile finds it. Without this the file would
    // be stored under order 0, and the last count below would be zero even if DeleteOrder left
    // files alone.
    MarkOrderSent(first, 555, "З-1");
    AddOrderFile(555, 9, "Счёт.pdf", 1000, "");
    DeleteOrder(first);
    EXPECT_EQ(Count("customer_order_product", QString("forder_id=%1").arg(first)), "0");
    EXPECT_EQ(Count("customer_order_state_history", QString("forder_id=%1").arg(first)), "0");
    EXPECT_EQ(Count("customer_order_files", QString("forder_id=%1").arg(first)), "0");

    AddLine(-1, 11, "B-1", 1, 1);
    const int second = CreateOrderFromCart(-1, 0, "fstate");
    // The deleted order was the newest, and SQLite hands out such an id again unless told
    // otherwise. A reused id would tie anything still referring to the old order to the new one.
    EXPECT_GT(second, first);
    EXPECT_EQ(Lines(second), QStringList({"11|0|1.0"}));
}

TEST_F(OrdersDataTest, OrderTotalsFollowItsLines)
{
    AddLine(-1, 10, "A-1", 10, 2);
    AddLine(-1, 11, "A-2", 2.5, 4);
    const int orderId = CreateOrderFromCart(-1, 0, "fstate");
    const int lineId = RawValue(OrdersDBFile, "select _id from customer_order_product where fproduct_id=10").toInt();
    // Both ids have to match, so a line id paired with the wrong order deletes nothing.
    DeleteOrderLine(lineId, orderId + 1); // the line belongs to another order
    EXPECT_EQ(Lines(orderId).size(), 2);
    DeleteOrderLine(lineId, orderId);
    EXPECT_EQ(Lines(orderId), QStringList({"11|0|4.0"}));
    // Returns the new amount, 4 × 2.5, and also stores it in the order row.
    EXPECT_DOUBLE_EQ(UpdateOrderTotals(orderId), 10);
    const QString totals = QString("select fqty, famount from customer_order where _id=%1").arg(orderId);
    EXPECT_EQ(RawValue(OrdersDBFile, totals), "4.0|10.0");
    double qty = -1;
    double amount = -1;
    // For an order that does not exist both values are set to 0; the starting -1 shows that they
    // were really written.
    GetOrderTotals(orderId + 1, qty, amount);
    EXPECT_EQ(qty, 0);
    EXPECT_EQ(amount, 0);

    SaveOrderHeader(orderId, 0, 0, "", "", "", "", "", "", "", "", 150.5);
    EXPECT_DOUBLE_EQ(GetOrderDebitBonuses(orderId), 150.5);
    EXPECT_EQ(GetOrderDebitBonuses(orderId + 1), 0);
    // The amount travels as text, and with a point as its decimal sign.
    EXPECT_EQ(BuildOrderJson(orderId)["header"][0]["debit_bonuses"], "150.5");

    ClearOrderProducts(orderId);
    EXPECT_TRUE(Lines(orderId).isEmpty());
    // The order row remains after its last line is gone, with totals of zero and not of the former
    // lines.
    EXPECT_EQ(UpdateOrderTotals(orderId), 0);
    EXPECT_EQ(RawValue(OrdersDBFile, totals), "0.0|0.0");
}

// Each change of an order's lines stores the order's totals with it; a failure while storing them leaves the lines as
// they were, so that the two never disagree, and the upload sends the totals of the lines.
TEST_F(OrdersDataTest, LineChangesAndTotalsAreWrittenTogether)
{
    AddLine(-1, 10, "A-1", 10, 2);
    AddLine(-1, 11, "A-2", 2.5, 4);
    const int orderId = CreateOrderFromCart(-1, 0, "fstate");
    UpdateOrderTotals(orderId);
    const QString totals = QString("select fqty, famount from customer_order where _id=%1").arg(orderId);
    // Looks the line up at the moment of the call. The deleting cases and the failure check below
    // run after earlier changes, so an id read in advance could be out of date.
    const auto LineOf = [&](int Product) {
        return RawValue(OrdersDBFile, QString("select _id from customer_order_product where fproduct_id=%1 and "
                                              "forder_id=%2")
                                          .arg(Product)
                                          .arg(orderId))
            .toInt();
    };
    // The cases run in sequence, each on the lines the one before it left, so their order matters.
    // From 6 pieces and 30, three pieces of product 10 instead of two give 7 and 40, one piece at
    // 0.01 gives 8 and 40.01, and dropping product 11 takes off 4 and 10.
    const struct {
        const char *Change;
        std::function<void()> Run;
        QString Totals;
    } Cases[] = {
        {"quantity changed", [&] { AddLine(orderId, 10, "A-1", 10, 3); }, "7.0|40.0"},
        {"line added", [&] { AddLine(orderId, 12, "A-3", 0.01, 1); }, "8.0|40.01"},
        {"line deleted", [&] { DeleteOrderLine(LineOf(11), orderId); }, "4.0|30.01"},
        {"product deleted", [&] { DeleteProductFromOrder(12, orderId); }, "3.0|30.0"},
        {"all lines deleted", [&] { ClearOrderProducts(orderId); }, "0.0|0.0"},
    };
    for (const auto &Case : Cases) {
        Case.Run();
        EXPECT_EQ(RawValue(OrdersDBFile, totals), Case.Totals) << Case.Change;
    }

    // Storing the totals fails: the line change is undone with them.
    AddLine(orderId, 10, "A-1", 10, 2);
    // Aborts the write of the totals but not that of the lines, so a line change that was not in
    // the same transaction would stay behind.
    RawExec(OrdersDBFile, {"CREATE TRIGGER stop_totals BEFORE UPDATE OF famount ON customer_order BEGIN SELECT "
                           "RAISE(ABORT, 'stopped'); END"});
    EXPECT_ANY_THROW(AddLine(orderId, 10, "A-1", 10, 5));
    EXPECT_ANY_THROW(DeleteOrderLine(LineOf(10), orderId));
    EXPECT_EQ(Lines(orderId), QStringList({"10|0|2.0"}));
    EXPECT_EQ(RawValue(OrdersDBFile, totals), "2.0|20.0");
    // Must go before the next statement, which sets famount itself and would be aborted too, as
    // would the correction made by the upload.
    RawExec(OrdersDBFile, {"DROP TRIGGER stop_totals"});

    // Totals left wrong by an older program are set right before the upload.
    RawExec(OrdersDBFile, {QString("UPDATE customer_order SET fqty=9, famount=999 where _id=%1").arg(orderId)});
    // BuildOrderUpload recomputes the totals from the lines before building the document, and the
    // corrected values are stored as well as sent: the line of 2 × 10 replaces 9 and 999.
    const nlohmann::ordered_json Upload = BuildOrderUpload(orderId);
    EXPECT_EQ(Upload["header"][0]["amount"], "20");
    EXPECT_EQ(Upload["header"][0]["qty"], "2");
    EXPECT_EQ(RawValue(OrdersDBFile, totals), "2.0|20.0");
}

TEST_F(OrdersDataTest, StatesFromTheServerAndByName)
{
    // An empty name maps to state 0 and must not create a state without a name.
    EXPECT_EQ(GetOrAddOrderState(""), 0);
    EXPECT_EQ(Count("customer_order_state", "fname=''"), "0");
    const int shipped = GetOrAddOrderState("Отгружен");
    // A known name returns the id it already has, so repeated messages from the server do not
    // multiply the states.
    EXPECT_EQ(GetOrAddOrderState("Отгружен"), shipped);
    EXPECT_EQ(GetOrAddOrderState("Отправлен"), 1); // seeded

    AddLine(-1, 10, "A-1", 10, 2);
    const int orderId = CreateOrderFromCart(-1, 0, "fstate");
    MarkOrderSent(orderId, 777, "З-7");
    EXPECT_EQ(FindOrderBySyncId(777), orderId);
    // Looking for 0 must not find some unsent order, or a server message without an id would
    // change it.
    EXPECT_EQ(FindOrderBySyncId(0), 0); // unsent orders have no server id
    // The order is named by its server id. With state id 0 the state is found by its name, and the
    // one created above is used; the sync state becomes 1 until ClearOrderSyncState, which takes
    // the local id, resets it.
    SetOrderState(777, 0, "Отгружен", "Со склада", "02.02.2026 10:00:00", true);
    EXPECT_EQ(
        RawValue(OrdersDBFile, QString("select fstate_id, fsync_state from customer_order where _id=%1").arg(orderId)),
        QString("%1|1").arg(shipped));
    EXPECT_EQ(RawValue(OrdersDBFile, "select fcomment, fdate_added from customer_order_state_history where "
                                     "fcomment<>'' order by _id desc"),
              "Со склада|02.02.2026 10:00:00");
    ClearOrderSyncState(orderId);
    EXPECT_EQ(RawValue(OrdersDBFile, QString("select fsync_state from customer_order where _id=%1").arg(orderId)), "0");
    // A message about an order not stored here is kept in the history under order 0 and is not
    // dropped.
    SetOrderState(999, 1, "", "", "", true); // unknown server order: history under order 0
    EXPECT_EQ(Count("customer_order_state_history", "forder_id=0"), "1");
}

// Rule: the upload's header and lines keep the server's key order, numbers travel as texts with "." and the
// order's date as "dd.MM.yyyy".
TEST_F(OrdersDataTest, UploadDocumentKeepsKeyOrderAndTypes)
{
    // Ends up as device_id in the header, so it has to be set before the document is built.
    AppConst->SetDeviceId(42);
    RawExec(OrdersDBFile, {"INSERT INTO dealer (_id, fnumber) VALUES (3, 'D-3')"});
    TCustomerRecord customer;
    customer.Number = "К-0001";
    customer.Name = "Иванов";
    customer.Email = "demo@example.com";
    customer.SyncId = "1001";
    customer.City = "Москва";
    customer.Phone = "+7 495 000-00-00";
    customer.Company = "ООО «Ромашка»";
    customer.Inn = "7700000001";
    customer.PriceType = "FPRICE";
    customer.StateType = "fstate";
    customer.DiscountValue = 5;
    customer.Bonuses = 100;
    // The document carries the dealer's number D-3 in place of this id, read from the dealer row
    // inserted above.
    customer.DealerId = 3;
    const int customerId = SaveCustomer(customer);
    AddLine(-1, 10, "A-2", 95.5, 2);
    // Of the two prices, 25 and 12.5, the line takes the second: 4 × 12.5 is 50. Together with 2 ×
    // 95.5 = 191 that makes the header's amount of 241. The quotes in the name check the escaping
    // in the document.
    AddProductToCart(false, 11, -1, "A-1", "", "Товар \"А\"", "", "6/12", "", 7, "Красный", 1, 25, 12.5, 4, 0);
    const int orderId = CreateOrderFromCart(-1, customerId, "fstate");
    SaveOrderHeader(orderId, 2, 1, "Безналичный расчёт", "Доставка", "г. Москва", "addr-1", "Договор 1", "c-1",
                    "20.12.2026", "Позвонить заранее", 0);

    nlohmann::ordered_json document = BuildOrderJson(orderId);
    ASSERT_EQ(document["header"].size(), 1u);
    const QString date = QString::fromStdString(document["header"][0]["fdate"].get<std::string>());
    EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4}$").match(date).hasMatch()) << date.toStdString();
    // The date is that of the test run, so its form is checked first and it is then replaced by a
    // fixed one to allow the comparison.
    document["header"][0]["fdate"] = "01.01.2026";
    // Product 11 stands before product 10 although it was added second, so the lines are not sent
    // in the order of adding.
    const char *golden = R"({"header":[{"fdate":"01.01.2026","fstate_id":0,"customer_addr":"г. Москва",
        "payment_id":2,"shipping_id":1,"payment_name":"Безналичный расчёт","shipping_name":"Доставка",
        "amount":"241","customer_addr_uid":"addr-1","state_type":"fstate","shipping_date":"20.12.2026",
        "customer_contract":"Договор 1","customer_contract_uid":"c-1","qty":"6","debit_bonuses":"0",
        "annotation":"Позвонить заранее","tech_info":"","customer_id":"1001","customer_name":"Иванов",
        "customer_email":"demo@example.com","customer_phone":"+7 495 000-00-00","customer_number":"К-0001",
        "customer_city":"Москва","customer_company":"ООО «Ромашка»","customer_inn":"7700000001",
        "customer_dealer_number":"D-3","customer_price_type":"FPRICE","customer_state_type":"fstate",
        "customer_discount_value":"5","customer_pricing":"","customer_right_locked":0,"customer_right_update":0,
        "customer_right_order":0,"customer_right_export":0,"state_name":"","appname":"WINDOWS","device_id":42}],
        "products":[
        {"product_id":11,"sku":"A-1","model":"","name":"Товар \"А\"","price":"12.5","amount":"50","qty":"4",
         "annotation":"","options":"Красный","options_id":7,"tax":0},
        {"product_id":10,"sku":"A-2","model":"","name":"Товар A-2","price":"95.5","amount":"191","qty":"2",
         "annotation":"","options":"","options_id":0,"tax":0}]})";
    // Parsing and dumping the expected text removes its line breaks and spacing. Both sides must
    // be ordered_json: the plain json type sorts its keys, and a changed key order would go
    // unnoticed.
    EXPECT_EQ(document.dump(), nlohmann::ordered_json::parse(golden).dump());
    EXPECT_EQ(document["header"][0].size(), 37u);

    // An order without lines and an order that does not exist.
    const int empty = CreateOrderFromCart(-5, customerId, "fstate");
    // Without lines the value must be an empty array; a default json value would be sent as null.
    EXPECT_EQ(BuildOrderJson(empty)["products"], nlohmann::ordered_json::array());
    EXPECT_EQ(BuildOrderJson(12345).dump(), R"({"header":[],"products":[]})");
    EXPECT_DOUBLE_EQ(GetOrderDebitBonuses(orderId), 0);
}

TEST_F(OrdersDataTest, CustomersAreFoundByEmailOrNumber)
{
    TCustomerRecord c;
    c.Number = "N-1";
    c.Email = "a@example.com";
    c.SyncId = "501";
    c.Name = "Первый";
    const int id = SaveCustomer(c);
    c.SyncId = "999";
    c.Name = "Первый (изменён)";
    c.Bonuses = 12.5;
    // The e-mail finds the stored customer, so saving updates that row and returns its id in place
    // of adding a second customer.
    EXPECT_EQ(SaveCustomer(c), id);
    TCustomerRecord read;
    ASSERT_TRUE(LoadCustomer(id, read));
    EXPECT_EQ(read.SyncId, "501"); // the server id is kept on update
    EXPECT_EQ(read.Name, "Первый (изменён)");
    EXPECT_DOUBLE_EQ(read.Bonuses, 12.5);

    TCustomerRecord byNumber;
    // Has no e-mail, so the number decides. The update writes the whole record, empty fields
    // included, which is why the e-mail can no longer be found afterwards.
    byNumber.Number = "N-1";
    byNumber.Name = "По номеру";
    EXPECT_EQ(SaveCustomer(byNumber), id);
    EXPECT_EQ(FindCustomerByNumber("N-1"), id);
    EXPECT_EQ(FindCustomerByEmail("nobody@example.com"), 0);

    // Changes one column each, unlike SaveCustomer, so the rest of the record is left alone.
    SetCustomerBonuses(id, 7);
    SetCustomerDealer(id, 4);
    ASSERT_TRUE(LoadCustomer(id, read));
    EXPECT_DOUBLE_EQ(read.Bonuses, 7);
    EXPECT_EQ(read.DealerId, 4);
    // Without e-mail and number a customer is known by its server id alone; the customer above, whose e-mail the
    // update by number emptied, is never taken for it.
    TCustomerRecord anonymous;
    anonymous.SyncId = "S-9";
    anonymous.Name = "Без почты";
    const int anonymousId = SaveCustomer(anonymous);
    EXPECT_NE(anonymousId, id);
    anonymous.Name = "Без почты (изменён)";
    EXPECT_EQ(SaveCustomer(anonymous), anonymousId);
    // Now there is no e-mail, number or server id to compare. Such a record becomes a customer of
    // its own; matching on empty values would overwrite a stranger, here the first customer with
    // the emptied e-mail.
    anonymous.SyncId.clear();
    const int keyless = SaveCustomer(anonymous);
    EXPECT_NE(keyless, id);
    EXPECT_NE(keyless, anonymousId);
    ASSERT_TRUE(LoadCustomer(id, read));
    EXPECT_EQ(read.Number, "N-1");
    ASSERT_TRUE(LoadCustomer(anonymousId, read));
    EXPECT_EQ(read.Name, "Без почты (изменён)");

    TCustomerRecord untouched;
    // Shows that a failed load returns false and leaves the caller's record as it was, unlike the
    // address and name look-ups, which clear their results.
    untouched.Name = "как было";
    EXPECT_FALSE(LoadCustomer(4242, untouched));
    EXPECT_EQ(untouched.Name, "как было");
}

// Every field of the customer card lands in its own column, on insert and on update: each field is given a value no
// other field has, and the columns are read by name.
TEST_F(OrdersDataTest, EachCustomerFieldIsWrittenToItsOwnColumn)
{
    // The order of these names fixes the order of the expected values below, so a new column goes
    // into both expectations at the same place.
    const QString Columns = "fnumber, fname, femail, fsync_id, fcity, fphone, fcompany, finn, fprice_type, "
                            "fstate_type, fpricing, flast_message, fdiscount_value, fbonuses, fright_locked, "
                            "fdealer_id, fcategory_variant_id";
    // Tag keeps the texts apart and Base the numbers: a base of 10 gives 10.25, 10.5, 11, 12 and
    // 13. Quarters and halves are exact in binary, so they read back as the same digits. Two
    // fields written to each other's columns would therefore show up.
    auto Record = [](const QString &Tag, double Base) {
        TCustomerRecord c;
        c.Number = "number" + Tag;
        c.Name = "name" + Tag;
        c.Email = "email" + Tag + "@example.com";
        c.SyncId = "sync" + Tag;
        c.City = "city" + Tag;
        c.Phone = "phone" + Tag;
        c.Company = "company" + Tag;
        c.Inn = "inn" + Tag;
        c.PriceType = "fprice" + Tag;
        c.StateType = "fstate" + Tag;
        c.Pricing = "pricing" + Tag;
        c.LastMessage = "message" + Tag;
        c.DiscountValue = Base + 0.25;
        c.Bonuses = Base + 0.5;
        c.RightLocked = int(Base) + 1;
        c.DealerId = int(Base) + 2;
        c.CategoryVariantId = int(Base) + 3;
        return c;
    };
    const int Id = SaveCustomer(Record("1", 10));
    EXPECT_EQ(RawValue(OrdersDBFile, QString("select %1 from customer where _id=%2").arg(Columns).arg(Id)),
              "number1|name1|email1@example.com|sync1|city1|phone1|company1|inn1|fprice1|fstate1|pricing1|message1|"
              "10.25|10.5|11|12|13");
    // The customer is addressed by local id, so even number and e-mail can change. Of the second
    // record just the server id, sync2, is not taken over.
    UpdateCustomer(Id, Record("2", 20));
    // the server's id stays as it was
    EXPECT_EQ(RawValue(OrdersDBFile, QString("select %1 from customer where _id=%2").arg(Columns).arg(Id)),
              "number2|name2|email2@example.com|sync1|city2|phone2|company2|inn2|fprice2|fstate2|pricing2|message2|"
              "20.25|20.5|21|22|23");
}

TEST_F(OrdersDataTest, AddressesContractsAndMethodNames)
{
    const int a = SaveAddress(1, "u-1", "Адрес 1");
    EXPECT_EQ(SaveAddress(1, "u-1", "Адрес 1"), a);
    // The uid identifies the address: the same uid with another text changes the stored row and
    // keeps its id.
    EXPECT_EQ(SaveAddress(1, "u-1", "Адрес 1, кв. 2"), a);
    QString uid;
    QString text;
    EXPECT_TRUE(GetAddressById(1, a, uid, text));
    EXPECT_EQ(text, "Адрес 1, кв. 2");
    // The customer must match as well as the id. On failure both results are emptied, so the text
    // found just before cannot be taken for this customer's address.
    EXPECT_FALSE(GetAddressById(2, a, uid, text)); // another customer's address
    EXPECT_TRUE(uid.isEmpty() && text.isEmpty());
    int id = 0;
    // Looks the address up by its uid alone, without a customer.
    EXPECT_TRUE(GetAddressByUid("u-1", id, text));
    EXPECT_EQ(id, a);
    GetAddressUid(a, uid);
    EXPECT_EQ(uid, "u-1");
    EXPECT_EQ(CountAddresses(1), 1);
    DeleteAddresses(1);
    EXPECT_EQ(CountAddresses(1), 0);

    const int k = AddContract(1, "c-uid", "Договор №5");
    QString number;
    EXPECT_TRUE(GetContractById(1, k, uid, number));
    EXPECT_EQ(number, "Договор №5");
    EXPECT_TRUE(GetContractByUid("c-uid", id, number));
    EXPECT_EQ(id, k);
    GetContractUid(k, uid);
    EXPECT_EQ(uid, "c-uid");
    EXPECT_EQ(CountContracts(1), 1);
    DeleteContracts(1);
    // The contract is gone, and id, which still held the one found before, is set to 0.
    EXPECT_FALSE(GetContractByUid("c-uid", id, number));
    EXPECT_EQ(id, 0);

    RawExec(OrdersDBFile, {"INSERT INTO shipping_method (_id, sm_name) VALUES (1, 'Самовывоз')",
                           "INSERT INTO payment_method (_id, pm_name) VALUES (2, 'Наличными')"});
    QString name;
    EXPECT_TRUE(GetShippingMethodName(1, name));
    EXPECT_EQ(name, "Самовывоз");
    EXPECT_TRUE(GetPaymentMethodName(2, name));
    EXPECT_EQ(name, "Наличными");
    // No such method is stored, and name must lose the payment method read just before.
    EXPECT_FALSE(GetPaymentMethodName(3, name));
    EXPECT_TRUE(name.isEmpty());
}

TEST_F(OrdersDataTest, FavouritesTicketsAndOrderFiles)
{
    AddFavorite(10);
    // Positions count from 1, so that 0 can mean that the product is not a favourite, as it does
    // after the deletion below.
    EXPECT_EQ(GetFavoritePosition(10), 1);
    EXPECT_EQ(CountFavorites(), 1);
    AddLine(-1, 20, "X", 1, 1);
    AddLine(-1, 21, "Y", 1, 1);
    // Adds the products of the cart's lines, 20 and 21, to the one already there, which makes
    // three.
    AddOrderToFavorites(-1);
    EXPECT_EQ(CountFavorites(), 3);
    DeleteFavorite(10);
    EXPECT_EQ(GetFavoritePosition(10), 0);

    const int ticket = AddTicketPost(300, 0, 5, "Менеджер", "T-1", "Тема", "Текст", "");
    EXPECT_EQ(FindTicketPostBySyncId(300), ticket);
    const QString dates =
        RawValue(OrdersDBFile, QString("select fdate_added, fmodify_added from ticket_post where _id=%1").arg(ticket));
    // A new post starts with equal dates for adding and changing, and neither is left empty.
    EXPECT_EQ(dates.section('|', 0, 0), dates.section('|', 1, 1));
    EXPECT_FALSE(dates.section('|', 0, 0).isEmpty());
    // Reply 301 answers the ticket with server id 300. It also updates that ticket's own row,
    // which takes the reply's status and date and is marked with sync state 1.
    AddTicketReply(301, 300, 2, 5, "Менеджер", "Ответ", "03.03.2026 12:00:00");
    EXPECT_EQ(RawValue(OrdersDBFile, QString("select fticket_status, fsync_state, fmodify_added from ticket_post where "
                                             "_id=%1")
                                         .arg(ticket)),
              "2|1|03.03.2026 12:00:00");
    // The reply is a row of its own, and its parent is the ticket's local id, not the server's
    // 300.
    EXPECT_EQ(RawValue(OrdersDBFile, "select fparent_id, ficket_io from ticket_post where fsync_id=301"),
              QString("%1|1").arg(ticket));
    // The reply is still stored, with parent 0, so its text is not lost.
    AddTicketReply(401, 400, 2, 5, "Менеджер", "Без вопроса", ""); // its ticket is not known here
    EXPECT_EQ(RawValue(OrdersDBFile, "select fparent_id from ticket_post where fsync_id=401"), "0");
    ClearTicketPostSyncState(ticket);
    EXPECT_EQ(RawValue(OrdersDBFile, QString("select fsync_state from ticket_post where _id=%1").arg(ticket)), "0");

    AddOrderFile(888, 17, "Накладная.pdf", 2048, "");
    const QString file = RawValue(OrdersDBFile, "select _id, forder_id, fsync_state from customer_order_files");
    // The leading local id is cut off, as it is needed separately below; what remains is the order
    // and the sync state.
    EXPECT_EQ(file.section('|', 1), "0|1"); // order not known here: order 0, not yet downloaded
    const int fileId = file.section('|', 0, 0).toInt();
    QString fileName;
    GetOrderFileName(fileId, fileName);
    EXPECT_EQ(fileName, "Накладная.pdf");
    ClearOrderFileSyncState(fileId);
    EXPECT_EQ(RawValue(OrdersDBFile, "select fsync_state from customer_order_files"), "0");
}

} // namespace
