// Tests of the price calculator of product queries: customer prices, order line amounts, attribute columns of the
// grid's view, queries that lack columns, and loads on two threads while the customer's rules are replaced.
#include "core/uCalcPrice.h"
#include "core/uConst.h"
#include "core/uCustomer.h"
#include "core/uVTGridViewport.h"
#include "support/localdb_fixture.h"

#include <atomic>
#include <thread>

namespace
{

class CalcPriceTest : public TLocalDbTest
{
protected:
    void SetUp() override
    {
        TLocalDbTest::SetUp();
        // The customer and the constants are shared by the whole process, so what an earlier test
        // left in them is dropped before LoadLocalConst and the values set below.
        FreeCustomer();
        *AppConst = TAppConst();
        AppConst->LoadLocalConst();
        RawExec(CatalogDBFile,
                {"CREATE TABLE products (_id INTEGER PRIMARY KEY, fnumber TEXT, fprice REAL, fprice2 REAL, "
                 "fpricing TEXT, fatt_str1 TEXT)",
                 "CREATE TABLE products_descr (product_id INTEGER, fattrlist TEXT)",
                 "INSERT INTO products VALUES (4711, 'A-100', 1000, 800, '<G>OPT=800 RRP=1200</G><PN>A-100</PN>"
                 "<GN>7,12,30</GN><BN>Acme</BN><CN></CN><MIN>750</MIN>', 'Шерсть')",
                 "INSERT INTO products VALUES (4712, 'A-200', 200, 150, '', 'Хлопок')",
                 "INSERT INTO products_descr VALUES (4711, '3~tШерсть~n6~tКрасный~n7~t1,5~n99~tлишнее~nплохо')",
                 "INSERT INTO products_descr VALUES (4712, '6~tЗелёный~n6~tСиний')"});
        // The rules of the worked example: own discount 5 %, server discount -10 %.
        TCustomer *customer = GetCustomer();
        // The two discounts work out together as a factor of 0.95, which the expected prices below
        // rest on.
        customer->SetDiscount(5);
        customer->SetDiscountValue(-10);
        customer->SetPricingText(ExampleRules());
        ViewportList.Clear();
    }
    void TearDown() override
    {
        // The view list outlives the fixture, so a view left in it could be found by id in a later
        // test.
        ViewportList.Clear();
        FreeCustomer();
    }

    static QString ExampleRules()
    {
        // One rule per line, with nine fields parted by tabs. Empty fields must keep their tabs,
        // or the later fields would move to other places. The last rule names B-200, a number that
        // no product here has.
        return "OPT\t-10\t0\t\t\t\t\t\t0/100000\nRRP\t0\t-50\t12\t\t\tAcme\t\t1000/2000\n"
               "\t0\t999\tB-200\t\t\t\t\t0/100000";
    }

    // A view with columns of a field and attribute id each (attribute columns carry the attribute's field name).
    static void AddView(int Id, const QList<QPair<QString, int>> &Columns)
    {
        // The view owns its columns and the list then owns the view, so neither may be used here
        // after it has been moved.
        auto view = std::make_unique<TVTGridViewport>();
        view->ID = Id;
        for (const auto &[field, attr] : Columns) {
            auto column = std::make_unique<TVTGridViewportColumn>();
            column->FieldName = field;
            column->AttrSetupID = attr;
            column->Title = "Колонка " + field;
            column->ColumnType = 2;
            view->AddColumn(std::move(column));
        }
        ViewportList.Add(std::move(view));
    }

    // The rows of Sql with a calculator: each row's columns read as the grid reads them, by their names.
    static std::unique_ptr<TNativeQuerySqlite3> Open(const QString &Sql, std::unique_ptr<TCalcPrice> Calc)
    {
        // The calculator is handed over before Open because Open already stands on the first row,
        // and tests read its computed columns straight away.
        auto query = std::make_unique<TNativeQuerySqlite3>(CatalogDBFile);
        query->SetCalcRow(std::move(Calc));
        query->SetSQL(Sql);
        query->Open();
        return query;
    }
    static std::unique_ptr<TCalcPrice> Calc(int ViewId = 0, bool WithView = false)
    {
        // Without a view the id is not set at all, which is not the same as setting it to 0.
        auto calc = std::make_unique<TCalcPrice>();
        if (WithView)
            calc->SetViewId(ViewId);
        return calc;
    }
};

// The computed columns must be part of the result for the calculator to fill them. FPRICECALC is
// selected as 1.0, so a row the calculator skipped would show 1. The text has to end with the
// order column, because one test appends " desc" to it.
const QString ProductSql = "select p.*, 1.0 as FPRICECALC, p.fprice as  FBASEPRICE, 0.0 as FQTY, 0.0 as FAMOUNT, "
                           "pd.fattrlist from products p inner join products_descr pd on (pd.product_id=p._id) "
                           "order by p._id";

TEST_F(CalcPriceTest, ProductRowsGetTheCustomersPrice)
{
    auto query = Open(ProductSql, Calc());
    ASSERT_FALSE(query->Eof());
    // The price of product 4711 comes from its <G> text and not from fprice: RRP is 1200, the RRP
    // rule takes off 50, and 1150 times 0.95 is 1092.50.
    EXPECT_DOUBLE_EQ(query->FieldByNameAsFloat("FPRICECALC"), 1092.50);
    EXPECT_TRUE(query->CalcRow()->IsCalcColumn(query->FieldIndex("FPRICECALC")));
    EXPECT_FALSE(query->CalcRow()->IsCalcColumn(query->FieldIndex("FBASEPRICE")));
    query->Next();
    ASSERT_FALSE(query->Eof());
    EXPECT_DOUBLE_EQ(query->FieldByNameAsFloat("FPRICECALC"), 190.00) << "no <G>: discounts only";
    query->Next();
    EXPECT_TRUE(query->Eof());

    // Another price column for the customer.
    GetCustomer()->SetPriceType("FPRICE2");
    // The second product is read again because it has no <G>, so its price comes straight from the
    // chosen column: 150 times 0.95 is 142.50.
    auto second = Open(ProductSql, Calc());
    ASSERT_FALSE(second->Eof());
    second->Next();
    ASSERT_FALSE(second->Eof());
    EXPECT_DOUBLE_EQ(second->FieldByNameAsFloat("FPRICECALC"), 142.50);

    // A customer whose answer named no price column buys at the catalog's own price column.
    GetCustomer()->SetPriceType("");
    auto third = Open(ProductSql, Calc());
    ASSERT_FALSE(third->Eof());
    third->Next();
    ASSERT_FALSE(third->Eof());
    EXPECT_DOUBLE_EQ(third->FieldByNameAsFloat("FPRICECALC"), 190.00);
}

// A price type of blanks, from a server answer or from a stored customer row, prices like none: at the catalog's own
// price column, never at 0.
TEST_F(CalcPriceTest, APriceTypeOfBlanksBuysAtTheCatalogsOwnPrices)
{
    // Reads product 4712, whose price follows the customer's price column. Without a second row it
    // gives -1, which no check can mistake for a price, not even for a price of 0.
    const auto SecondPrice = [] {
        auto query = Open(ProductSql, Calc());
        if (!query->Eof())
            query->Next();
        return query->Eof() ? -1.0 : query->FieldByNameAsFloat("FPRICECALC");
    };
    for (const char *Blank : {"", " ", "  ", "\t", " \t "}) {
        SCOPED_TRACE(testing::Message() << '"' << Blank << '"');
        // Own discount 5 %, server discount -10 %: 200 at the catalog's price, 150 at the second price column.
        const nlohmann::ordered_json Answer = {
            {"customer_id", "17"},
            {"customer", {{"email", "a@example.com"}, {"price_type", Blank}, {"discount_value", "-10"}}}};
        QString Error;
        // Sets the price type through a server answer. The answer carries only the -10 % discount,
        // so a result of 190 also needs the customer's own 5 % from SetUp to survive it.
        ASSERT_TRUE(StoreCustomerAnswer(Answer, Error)) << Error.toStdString();
        EXPECT_DOUBLE_EQ(SecondPrice(), 190.00);
        // Goes over to the second price column for a moment. Without this step the last check
        // could pass on what the answer had left behind, even if LoadFromDB did nothing with a
        // stored blank.
        RawExec(OrdersDBFile, {"UPDATE customer SET fprice_type='FPRICE2' WHERE _id<>0"});
        GetCustomer()->LoadFromDB(AppConst->CurrentCustomerId());
        ASSERT_DOUBLE_EQ(SecondPrice(), 142.50);
        // Writes the blank straight into the row, past the code that handles answers, so that
        // reading a stored customer is tested by itself.
        RawExec(OrdersDBFile, {QString("UPDATE customer SET fprice_type='%1' WHERE _id<>0").arg(Blank)});
        GetCustomer()->LoadFromDB(AppConst->CurrentCustomerId());
        EXPECT_DOUBLE_EQ(SecondPrice(), 190.00);
    }
}

// Prices whose discount does not come out in whole cents show in the price column rounded to the cent, halves to
// even.
TEST_F(CalcPriceTest, DiscountedPricesAreRoundedToTheCent)
{
    TCustomer *customer = GetCustomer();
    // With no discount of the customer's own, the factor is just 0.93.
    customer->SetDiscount(0);
    customer->SetDiscountValue(-7);
    const struct {
        double Price;
        double Expected;
    } cases[] = {
        {19.99, 18.59}, // 18.5907
        {19.95, 18.55}, // 18.5535
        {0.05, 0.05},   // 0.0465
        {12.5, 11.62},  // 11.625: the half goes to the even cent
        {12.51, 11.63}, // 11.6343
    };
    for (const auto &c : cases) {
        // Seventeen significant digits carry a double through the SQL text unchanged; fewer could
        // shift a price that sits on a rounding edge.
        RawExec(CatalogDBFile, {QString("UPDATE products SET fprice=%1 WHERE _id=4712").arg(c.Price, 0, 'g', 17)});
        // Descending order puts product 4712, the one just updated, on the first row.
        auto query = Open(ProductSql + " desc", Calc());
        ASSERT_FALSE(query->Eof());
        EXPECT_DOUBLE_EQ(query->FieldByNameAsFloat("FPRICECALC"), c.Expected) << c.Price;
    }
}

TEST_F(CalcPriceTest, MissingColumnsGiveZero)
{
    // The first query has a column whose name only begins with FPRICECALC, which must not count as
    // a match. The other two do select FPRICECALC as 1.0, so reading 0 shows that the calculator
    // overwrote it when it found no price column.
    const struct {
        const char *Name;
        const char *Sql;
        const char *PriceType;
    } cases[] = {
        {"no FPRICECALC", "select _id, fprice, fpricing, 0.0 as FPRICECALC2 from products", "FPRICE"},
        {"price column missing", "select _id, fpricing, 1.0 as FPRICECALC from products", "FPRICE"},
        {"unknown price column", "select _id, fprice, fpricing, 1.0 as FPRICECALC from products", "fprice9"},
    };
    for (const auto &c : cases) {
        GetCustomer()->SetPriceType(c.PriceType);
        auto query = Open(c.Sql, Calc());
        ASSERT_FALSE(query->Eof()) << c.Name;
        // The query hands back its calculator by the base type. The cast holds because Open was
        // given a TCalcPrice.
        const auto *calc = static_cast<TCalcPrice *>(query->CalcRow());
        EXPECT_EQ(calc->PriceCalc(), 0) << c.Name;
        EXPECT_EQ(query->FieldByNameAsFloat("FPRICECALC"), 0) << c.Name;
    }
    // Without _ID and FPRICING the plain price gets the discounts.
    GetCustomer()->SetPriceType("FPRICE");
    // Product 4711 comes first, but without its <G> text it gets 1000 times 0.95, which is 950 and
    // not 1092.50.
    auto query = Open("select fprice, 1.0 as FPRICECALC from products order by _id", Calc());
    ASSERT_FALSE(query->Eof());
    EXPECT_DOUBLE_EQ(query->FieldByNameAsFloat("FPRICECALC"), 950.00);
}

TEST_F(CalcPriceTest, OrderLinesGetTheirAmounts)
{
    // The base is price times quantity, the discount is base less amount, and the percentage is
    // amount * 100 / base - 100: 10 * 3 = 30 against 27 gives 3 and -10. The base is rounded to
    // the cent, so 33.333 * 3 = 99.999 counts as 100. With a base of 0 the percentage is 0, as
    // there is nothing to divide by. An amount above the base gives a negative discount.
    const struct {
        double BasePrice, Qty, Amount;
        double Base, Disc, Percent;
    } cases[] = {
        {10, 3, 27, 30, 3, -10},
        {0, 3, 5, 0, -5, 0},
        {33.333, 3, 99.99, 100, 100 - 99.99, 99.99 * 100 / 100 - 100},
        {19.99, 2, 41.98, 39.98, -2, 41.98 * 100 / 39.98 - 100},
    };
    for (const auto &c : cases) {
        auto query = Open(QString("select %1 as FBASEPRICE, %2 as FQTY, %3 as FAMOUNT, 0.0 as FAMOUNTBASECALC, 0.0 as "
                                  "FAMOUNTDISCCALC, 0.0 as FAMOUNTDISPCALC")
                              .arg(c.BasePrice, 0, 'g', 17)
                              .arg(c.Qty)
                              .arg(c.Amount, 0, 'g', 17),
                          Calc());
        ASSERT_FALSE(query->Eof());
        EXPECT_NEAR(query->FieldByNameAsFloat("FAMOUNTBASECALC"), c.Base, 1e-9) << c.BasePrice;
        EXPECT_NEAR(query->FieldByNameAsFloat("FAMOUNTDISCCALC"), c.Disc, 1e-9) << c.BasePrice;
        EXPECT_NEAR(query->FieldByNameAsFloat("FAMOUNTDISPCALC"), c.Percent, 1e-9) << c.BasePrice;
    }
    // Without FAMOUNT only the base amount is computed.
    auto query = Open("select 10 as FBASEPRICE, 3 as FQTY, 0.0 as FAMOUNTBASECALC, 0.0 as FAMOUNTDISCCALC", Calc());
    ASSERT_FALSE(query->Eof());
    EXPECT_DOUBLE_EQ(query->FieldByNameAsFloat("FAMOUNTBASECALC"), 30);
    EXPECT_DOUBLE_EQ(query->FieldByNameAsFloat("FAMOUNTDISCCALC"), 0);
}

TEST_F(CalcPriceTest, TheViewsAttributeColumnsAreFilledFromTheAttributeList)
{
    // Of these five columns the query already has fnumber and fatt_str1, so three are to be added.
    // Attribute 8 has a column but is not in any list, while 99 in the first product's list has no
    // column and is passed over, as is the entry without a marker.
    AddView(1, {{"fnumber", 0}, {"fattr_color", 6}, {"fatt_str1", 3}, {"fattr_weight", 7}, {"fattr_size", 8}});
    auto query = Open(ProductSql, Calc(1, true));
    ASSERT_FALSE(query->Eof());
    const int color = query->FieldIndex("fattr_color");
    const int weight = query->FieldIndex("fattr_weight");
    const int size = query->FieldIndex("fattr_size");
    ASSERT_GE(color, 0);
    ASSERT_GE(weight, 0);
    ASSERT_GE(size, 0);
    // The added columns follow the query's own in the order of the view, so the last of them ends
    // the row.
    EXPECT_EQ(query->FieldCount(), size + 1);
    EXPECT_EQ(query->FieldDefs().Items(color)->FieldType, NativeFieldType::Text);
    EXPECT_EQ(query->FieldIndex("fatt_str1"), 5) << "a column the query has is not added again";
    EXPECT_EQ(query->AsString(color), "Красный");
    EXPECT_EQ(query->AsString(weight), "1,5");
    // The list holds the text "1,5", and reading it as a number has to accept the comma.
    EXPECT_DOUBLE_EQ(query->AsFloat(weight), 1.5);
    EXPECT_EQ(query->AsString(size), "") << "an attribute missing from the list is empty";
    EXPECT_EQ(query->AsFloat(size), 0);
    EXPECT_EQ(query->AsString(query->FieldIndex("fatt_str1")), "Шерсть");
    query->Next();
    ASSERT_FALSE(query->Eof());
    // The second product lists attribute 6 twice, and the later value wins.
    EXPECT_EQ(query->AsString(color), "Синий");
    // This product has no attribute 7, so a value kept from the row before would show here as
    // "1,5".
    EXPECT_EQ(query->AsString(weight), "") << "each row starts empty";

    // No view, an unknown view or no attribute list: no columns are added.
    const struct {
        const char *Name;
        QString Sql;
        int ViewId;
        bool WithView;
    } none[] = {
        {"no view", ProductSql, 0, false},
        {"unknown view", ProductSql, 5, true},
        {"no fattrlist", "select p.*, 1.0 as FPRICECALC from products p", 1, true},
    };
    for (const auto &c : none) {
        auto plain = Open(c.Sql, Calc(c.ViewId, c.WithView));
        ASSERT_FALSE(plain->Eof()) << c.Name;
        EXPECT_EQ(plain->FieldIndex("fattr_color"), -1) << c.Name;
    }
}

TEST_F(CalcPriceTest, AReusedQueryResolvesItsColumnsAgain)
{
    auto query = Open("select fprice, 1.0 as FPRICECALC from products where _id=4712", Calc());
    ASSERT_FALSE(query->Eof());
    EXPECT_DOUBLE_EQ(query->FieldByNameAsFloat("FPRICECALC"), 190);
    query->Close();
    // The same query and calculator now meet other columns: 2 * 4 gives 8, and there is no FPRICE
    // to price from.
    query->SetSQL("select 2.0 as FBASEPRICE, 4.0 as FQTY, 0.0 as FAMOUNTBASECALC, 0.0 as FPRICECALC");
    query->Open();
    ASSERT_FALSE(query->Eof());
    EXPECT_DOUBLE_EQ(query->FieldByNameAsFloat("FAMOUNTBASECALC"), 8);
    EXPECT_EQ(query->FieldByNameAsFloat("FPRICECALC"), 0) << "this result has no price column";
    // As many columns as before, in another order.
    query->Close();
    // FAMOUNTBASECALC and FBASEPRICE change places while the number of columns stays at four, so
    // noticing a changed count is not enough. Positions kept from the last result would not give 3
    // * 5 = 15.
    query->SetSQL("select 0.0 as FAMOUNTBASECALC, 3.0 as FQTY, 5.0 as FBASEPRICE, 0.0 as FPRICECALC");
    query->Open();
    ASSERT_FALSE(query->Eof());
    EXPECT_DOUBLE_EQ(query->FieldByNameAsFloat("FAMOUNTBASECALC"), 15);
}

TEST_F(CalcPriceTest, LoadsKeepTheirPricesWhileTheRulesAreReplaced)
{
    // Many products of one group: the rules give 1100 or (personal price) 900 for each of them.
    QStringList statements = {"BEGIN", "DELETE FROM products", "DELETE FROM products_descr"};
    // All rows go in within one transaction, which spares a commit to disk for each of the 800
    // inserts.
    for (int id = 1; id <= 400; ++id)
        statements << QString("INSERT INTO products VALUES (%1, 'N', 1000, 0, '<G>k=1</G><PN>5</PN>', '')").arg(id)
                   << QString("INSERT INTO products_descr VALUES (%1, '')").arg(id);
    RawExec(CatalogDBFile, statements << "COMMIT");
    // The second rule set names a price of 900 for each product id under its flag line, while the
    // fixed one gives 1100 through a single rule.
    QStringList personal = {"flags:pricemode"};
    for (int id = 1; id <= 400; ++id)
        personal << QString("%1/900").arg(id);
    const QString fixed = "\t0\t1100\t5\t\t\t\t\t0/100000";
    TCustomer *customer = GetCustomer();
    // Without discounts the prices come out as exactly 1100 or 900, so they can be compared as set
    // members.
    customer->SetDiscount(0);
    customer->SetDiscountValue(0);
    customer->SetPricingText(fixed);

    // The loaders only count; the checks run in the test's own thread. The counters and the stop
    // flag are shared between threads and therefore atomic.
    std::atomic<int> loads{0}, mixed{0}, wrong{0};
    std::atomic<bool> stop{false};
    const auto loader = [&] {
        while (!stop) {
            auto query = Open(ProductSql, Calc());
            // Collects the different prices seen in one load. One entry means that all rows were
            // priced by the same rules; two mean that the rules changed halfway.
            QSet<double> prices;
            int rows = 0;
            for (; !query->Eof(); query->Next(), ++rows)
                prices.insert(query->FieldByNameAsFloat("FPRICECALC"));
            if (rows != 400)
                ++wrong;
            // A load without rows leaves the set empty and is counted here too, besides being
            // counted as wrong.
            if (prices.size() != 1)
                ++mixed;
            else if (!prices.contains(1100) && !prices.contains(900))
                ++wrong;
            ++loads;
        }
    };
    std::thread first(loader), second(loader);
    // Swaps the two rule sets without a pause until both threads together have finished 20 loads,
    // starting with the personal prices.
    for (int i = 0; loads < 20; ++i) {
        customer->SetPricingText(i % 2 ? fixed : personal.join('\n'));
    }
    // The loaders use this function's local variables by reference, so they have to be stopped and
    // joined before the counters are checked and the function returns.
    stop = true;
    first.join();
    second.join();
    EXPECT_EQ(mixed, 0) << "a load saw two rule sets";
    EXPECT_EQ(wrong, 0);
}

} // namespace
