// Tests of re-pricing cart and order lines: what is written, what is kept, the totals on the money rule, and the
// catalog look-up with the configured price and stock columns.
#include "TestPrint.h"
#include "core/uAttrSetup.h"
#include "core/uCustomer.h"
#include "core/uOrderReprice.h"
#include "core/uOrdersData.h"
#include "support/tinycatalog.h"

#include <map>

namespace
{

class OrderRepriceTest : public TTinyCatalogTest
{
protected:
    void SetUp() override
    {
        TTinyCatalogTest::SetUp();
        FreeCustomer();
        FreeAttrSetupList();
    }
    void TearDown() override
    {
        FreeCustomer();
        FreeAttrSetupList();
    }
    static void AddLine(int OrderId, int Product, double Qty, double Price)
    {
        AddProductToCart(true, Product, OrderId, QString("N-%1").arg(Product), "", QString("Товар %1").arg(Product), "",
                         "", "attr", 0, "", 1, Price, Price, Qty, 0);
    }
    static QStringList Lines(int OrderId)
    {
        return RawRows(
            OrdersDBFile,
            QString("select fproduct_id, fqty, fprice, famount, fstate, fattrlist from customer_order_product "
                    "where forder_id=%1 order by _id")
                .arg(OrderId));
    }
    static TPriceLookup Prices(std::map<int, double> Table)
    {
        return [Table](int Product, TLinePrice &Out) {
            const auto Found = Table.find(Product);
            if (Found == Table.end())
                return false;
            Out.Price = Found->second;
            Out.State = Product * 10;
            return true;
        };
    }
};

TEST_F(OrderRepriceTest, CartLinesTakeTheRoundedPriceStockAndAmount)
{
    AddLine(-1, 1, 3, 10);
    AddLine(-1, 2, 0.5, 20);
    AddLine(-1, 99, 2, 7.5); // no longer in the catalog
    const TRepriceResult Result = RepriceCartLines(-1, Prices({{1, 19.995}, {2, 20.005}}));
    EXPECT_TRUE(Result.Changed);
    // 19.995 → 20.00 (halves to even), 20.005 → 20.00; 3 × 20 + 0.5 × 20 + the kept 15.
    EXPECT_EQ(Lines(-1), (QStringList{"1|3.0|20.0|60.0|10|attr", "2|0.5|20.0|10.0|20|attr", "99|2.0|7.5|15.0|0|attr"}));
    EXPECT_EQ(Result.OldTotal, MoneyFromDouble(55));
    EXPECT_EQ(Result.NewTotal, MoneyFromDouble(85));
    ASSERT_EQ(Result.Lines.size(), 3u);
    EXPECT_FALSE(Result.Lines[2].Found);
    EXPECT_FALSE(Result.Lines[2].Changed);
    EXPECT_FALSE(RepriceCartLines(-2, Prices({})).Changed); // an empty cart

    // Again with the same prices: nothing differs, nothing is written; then one price moves.
    const QStringList Before = Lines(-1);
    EXPECT_FALSE(RepriceCartLines(-1, Prices({{1, 19.995}, {2, 20.005}})).Changed);
    EXPECT_EQ(Lines(-1), Before);
    const TRepriceResult Moved = RepriceCartLines(-1, Prices({{1, 19.995}, {2, 21}}));
    EXPECT_TRUE(Moved.Changed);
    EXPECT_FALSE(Moved.Lines[0].Changed);
    EXPECT_TRUE(Moved.Lines[1].Changed);
    EXPECT_EQ(Lines(-1)[1], "2|0.5|21.0|10.5|20|attr");
}

TEST_F(OrderRepriceTest, OrderLinesChangeOnlyWherePricesMovedAndTheOrderTotalsFollow)
{
    RawExec(OrdersDBFile, {"INSERT INTO customer (_id, fname) VALUES (5, 'К')"});
    AddLine(-1, 1, 3, 10);
    AddLine(-1, 2, 1.5, 19.99);
    AddLine(-1, 99, 1, 5);
    const int Order = CreateOrderFromCart(-1, 5, "FSTATE");
    UpdateOrderTotals(Order);

    const TRepriceResult Same = RepriceOrderLines(Order, Prices({{1, 10}, {2, 19.99}}));
    EXPECT_FALSE(Same.Changed);

    const TRepriceResult Moved = RepriceOrderLines(Order, Prices({{1, 10}, {2, 21.3333}}));
    EXPECT_TRUE(Moved.Changed);
    // 1.5 × 21.3333 = 31.99995: halves to even on ten-thousandths gives 32.0000
    EXPECT_EQ(Lines(Order)[1], "2|1.5|21.3333|32.0|0|attr");
    EXPECT_EQ(Lines(Order)[0], "1|3.0|10.0|30.0|0|attr");
    EXPECT_FALSE(Moved.Lines[0].Changed);
    EXPECT_EQ(Moved.OldTotal, MoneyFromDouble(64.98)); // 30 + 29.985 + 5 = 64.985, halves to even
    // the product the catalog lost adds nothing to the new total
    EXPECT_EQ(Moved.NewTotal, MoneyFromDouble(62));
    // the order row follows its lines (all of them, the kept one too)
    EXPECT_EQ(RawValue(OrdersDBFile, QString("select famount from customer_order where _id=%1").arg(Order)), "67.0");
}

// A stop between the new line prices and the order's totals (a killed program, here a failing totals write) must
// leave neither: the lines and the totals change together or not at all.
TEST_F(OrderRepriceTest, NewLinePricesAndTheOrdersTotalsAreOneChange)
{
    RawExec(OrdersDBFile, {"INSERT INTO customer (_id, fname) VALUES (5, 'К')"});
    AddLine(-1, 1, 3, 10);
    AddLine(-1, 2, 2, 20);
    const int Order = CreateOrderFromCart(-1, 5, "FSTATE");
    const QStringList Before = Lines(Order);
    const QString Totals = QString("select fqty || '|' || famount from customer_order where _id=%1").arg(Order);
    ASSERT_EQ(RawValue(OrdersDBFile, Totals), "5.0|70.0");

    RawExec(OrdersDBFile, {"CREATE TRIGGER stop_totals BEFORE UPDATE OF famount ON customer_order "
                           "BEGIN SELECT RAISE(ABORT, 'stopped'); END"});
    EXPECT_ANY_THROW(RepriceOrderLines(Order, Prices({{1, 11}, {2, 25}})));
    EXPECT_EQ(Lines(Order), Before);
    EXPECT_EQ(RawValue(OrdersDBFile, Totals), "5.0|70.0");

    RawExec(OrdersDBFile, {"DROP TRIGGER stop_totals"});
    EXPECT_TRUE(RepriceOrderLines(Order, Prices({{1, 11}, {2, 25}})).Changed);
    EXPECT_EQ(RawValue(OrdersDBFile, Totals), "5.0|83.0");
}

TEST_F(OrderRepriceTest, ALineWithAChosenOptionKeepsTheOptionsPrice)
{
    // The option was priced 311.01 where the base product costs 241.96 (neither in whole units).
    RawExec(OrdersDBFile, {"INSERT INTO customer (_id, fname) VALUES (5, 'К')"});
    AddProductToCart(true, 1, -1, "A-1", "", "Ручка", "", "", "attr", 17, "Размер: XL", 1, 241.96, 311.01, 3, 0);
    AddLine(-1, 2, 2, 5);
    const TLinePrice Base{241.96, 4, std::nullopt};
    const auto Catalog = [&](int Product, TLinePrice &Out) {
        Out = Base;
        Out.Price = Product == 1 ? 241.96 : 6;
        return true;
    };
    const TRepriceResult Cart = RepriceCartLines(-1, Catalog);
    EXPECT_TRUE(Cart.Changed);
    // the option's line takes the fresh stock and keeps its price; the plain line takes the catalog's
    EXPECT_EQ(Lines(-1), (QStringList{"1|3.0|311.01|933.03|4|attr", "2|2.0|6.0|12.0|4|attr"}));
    EXPECT_EQ(Cart.NewTotal, MoneyFromDouble(945.03));

    const int Order = CreateOrderFromCart(-1, 5, "FSTATE");
    EXPECT_FALSE(RepriceOrderLines(Order, Catalog).Changed);
    EXPECT_EQ(Lines(Order)[0], "1|3.0|311.01|933.03|4|attr");
}

TEST_F(OrderRepriceTest, CatalogLookUpTakesTheCustomersPriceTheStockColumnAndTheAttributes)
{
    // The customer's prices: 12.5 % off every price of the customer's price column.
    TCustomer *Customer = GetCustomer();
    Customer->SetDiscountValue(-12.5);
    TCatalogPriceLookup Lookup({3, 1, 42});
    TLinePrice Price;
    ASSERT_TRUE(Lookup(3, Price));
    EXPECT_EQ(Price.Price, 26.25); // 30 less 12.5 %
    EXPECT_EQ(Price.State, 3);
    EXPECT_EQ(Price.AttrList, "1~tРучка гелевая синяя~n2~tA-3"); // from the product's attribute columns
    EXPECT_FALSE(Lookup(42, Price));
    ASSERT_TRUE(Lookup(7, Price)); // not named at construction: read on its own
    EXPECT_EQ(Price.Price, 61.25);

    // A customer with another price column; the program's stock column.
    Customer->SetDiscountValue(0);
    Customer->SetPriceType("fprice2");
    AppConst->SetStockField("FSTATE2");
    RawExec(CatalogDBFile, {"UPDATE products SET fprice2=33.5 WHERE _id=3"});
    TCatalogPriceLookup Other;
    ASSERT_TRUE(Other(3, Price));
    EXPECT_EQ(Price.Price, 33.5);
    EXPECT_EQ(Price.State, 0);
    ASSERT_TRUE(Other(2, Price));
    EXPECT_EQ(Price.State, 1);

    // a stock column name that is no column never reaches the statement: the program's "fstate" is read instead
    AppConst->SetStockField("fstate) from products; drop table products; --");
    TCatalogPriceLookup Unknown;
    ASSERT_TRUE(Unknown(1, Price));
    EXPECT_EQ(Price.State, 5);
    EXPECT_EQ(RawValue(CatalogDBFile, "select count(*) from products"), "7");
}

// A customer price that is not whole cents: the cart line stores the price rounded to the cent and its amount is the
// quantity times that rounded price.
TEST_F(OrderRepriceTest, CartLinesStoreTheCustomersPriceRoundedToTheCent)
{
    GetCustomer()->SetDiscountValue(-7);
    RawExec(CatalogDBFile,
            {"UPDATE products SET fprice=19.99 WHERE _id=3", "UPDATE products SET fprice=10.01 WHERE _id=1"});
    AddLine(-1, 3, 3, 10);
    AddLine(-1, 1, 0.5, 10);
    const TRepriceResult Result = RepriceCartLines(-1, TCatalogPriceLookup({3, 1}));
    EXPECT_TRUE(Result.Changed);
    const QStringList Stored = Lines(-1);
    ASSERT_EQ(Stored.size(), 2);
    // 19.99 less 7 % is 18.5907: the line holds 18.59, and 3 × 18.59 = 55.77
    EXPECT_TRUE(Stored[0].startsWith("3|3.0|18.59|55.77|")) << Stored[0].toStdString();
    // 10.01 less 7 % is 9.3093: 9.31, and 0.5 × 9.31 = 4.655
    EXPECT_TRUE(Stored[1].startsWith("1|0.5|9.31|4.655|")) << Stored[1].toStdString();
    // 55.77 + 4.655 = 60.425: the total takes the even cent
    EXPECT_EQ(Result.NewTotal, MoneyFromDouble(60.42));
}

// A line whose price and stock stayed while its attribute text changed is written all the same.
TEST_F(OrderRepriceTest, ALineWhoseOnlyChangeIsItsAttributeTextIsWritten)
{
    AddLine(-1, 1, 2, 10);
    const TPriceLookup Lookup = [](int, TLinePrice &Out) {
        Out.Price = 10;
        Out.State = 0;
        Out.AttrList = QStringLiteral("1~tНовое название");
        return true;
    };
    const TRepriceResult Result = RepriceCartLines(-1, Lookup);
    EXPECT_TRUE(Result.Changed);
    ASSERT_EQ(Result.Lines.size(), 1u);
    EXPECT_TRUE(Result.Lines[0].Changed);
    EXPECT_EQ(Lines(-1), QStringList({"1|2.0|10.0|20.0|0|1~tНовое название"}));
    EXPECT_EQ(Result.OldTotal, Result.NewTotal);
}

TEST_F(OrderRepriceTest, CartRepricedFromTheCatalogKeepsTheLinesOwnAttributesAndLostProducts)
{
    AddProductToCart(true, 1, -1, "A-1", "", "Ручка", "", "", "2~tстарый~n9~tЦвет: синий", 0, "", 1, 9, 9, 2, 0);
    AddLine(-1, 99, 2, 7.5); // the catalog lost it
    const std::vector<TOrderLine> Stored = ReadOrderLines(-1);
    TCatalogPriceLookup Lookup(LineProductIds(Stored));
    EXPECT_TRUE(RepriceCartLines(Stored, std::ref(Lookup)).Changed);
    // the product's attributes are fresh, the line's own option entry stays; the lost product's line is untouched
    EXPECT_EQ(Lines(-1), (QStringList{"1|2.0|10.0|20.0|5|1~tРучка шариковая синяя~n2~tA-1~n9~tЦвет: синий",
                                      "99|2.0|7.5|15.0|0|attr"}));
}

TEST_F(OrderRepriceTest, LookUpServesRepeatedAndUnorderedProductsAndFollowsTheAttributeDefinitions)
{
    // Lines out of product order, one product on two lines, one the catalog lost.
    for (const int Product : {7, 3, 99, 3, 1})
        AddLine(-1, Product, 2, 1);
    std::vector<TOrderLine> Stored = ReadOrderLines(-1);
    EXPECT_EQ(LineProductIds(Stored), (std::vector<int>{1, 3, 7, 99}));
    TCatalogPriceLookup Lookup;
    Lookup.Reset(LineProductIds(Stored));
    EXPECT_TRUE(RepriceCartLines(Stored, std::ref(Lookup)).Changed);
    EXPECT_EQ(Lines(-1), (QStringList{"7|2.0|70.0|140.0|1|1~tOrange NEAR средство~n2~tC-2",
                                      "3|2.0|30.0|60.0|3|1~tРучка гелевая синяя~n2~tA-3", "99|2.0|1.0|2.0|0|attr",
                                      "3|2.0|30.0|60.0|3|1~tРучка гелевая синяя~n2~tA-3",
                                      "1|2.0|10.0|20.0|5|1~tРучка шариковая синяя~n2~tA-1"}));

    // A new attribute showing the manufacturer: the kept look-up reads it after the definitions were reloaded.
    RawExec(CatalogDBFile, {"INSERT INTO attrsetup VALUES (3, 'Производитель', 'fmanufacturer', 0, -1)"});
    FreeAttrSetupList();
    Stored = ReadOrderLines(-1);
    Lookup.Reset(LineProductIds(Stored));
    TLinePrice Price;
    ASSERT_TRUE(Lookup(1, Price));
    EXPECT_EQ(Price.AttrList, "1~tРучка шариковая синяя~n2~tA-1~n3~tФабрика");
    ASSERT_TRUE(Lookup(5, Price)); // not among the lines: read on its own, with the same columns
    EXPECT_EQ(Price.AttrList, "1~tБумага d'Artagnan 3x2,5~n2~tB-2~n3~tФабрика");
    EXPECT_FALSE(Lookup(99, Price));
}

// The cart frame keeps its look-up from one re-pricing to the next: each Reset gives the values of then, whether the
// customer's prices, the catalog (changed by another connection) or the customer's price column changed meanwhile.
TEST_F(OrderRepriceTest, AKeptLookUpFollowsTheCustomersPricesTheCatalogAndThePriceColumn)
{
    RawExec(CatalogDBFile, {"UPDATE products SET fpricing='<G>opt=50</G>' WHERE _id=3"});
    TCustomer *Customer = GetCustomer();
    Customer->SetPricingText("opt\t-10\t0\t\t\t\t\t\t0/1000"); // the "opt" group price less 10 %
    Customer->SetDiscountValue(-10);
    TCatalogPriceLookup Lookup;
    const auto Check = [&Lookup](const char *Step, double Price1, double Price3) {
        SCOPED_TRACE(Step);
        Lookup.Reset({1, 3});
        TLinePrice Price;
        ASSERT_TRUE(Lookup(1, Price));
        EXPECT_EQ(Price.Price, Price1);
        ASSERT_TRUE(Lookup(3, Price));
        EXPECT_EQ(Price.Price, Price3);
    };
    Check("rule and discount", 9, 40.5); // 10 less 10 %; 50 less 10 % is 45, less 10 %
    Customer->SetDiscountValue(-20);
    Check("another discount", 8, 36);
    Customer->SetPricingText("flags:pricemode\n1/7,25");
    Check("personal prices", 7.25, 24); // product 3 has none: 30 less 20 %

    RawExec(CatalogDBFile,
            {"UPDATE products SET fprice=40, fprice2=33.5, fname='Ручка красная', fstate=9 WHERE _id=3"});
    Check("the catalog changed", 7.25, 32);
    TLinePrice Price;
    ASSERT_TRUE(Lookup(3, Price));
    EXPECT_EQ(Price.State, 9);
    EXPECT_EQ(Price.AttrList, "1~tРучка красная~n2~tA-3");

    Customer->SetPriceType("fprice2");
    Check("another price column", 7.25, 26.8); // 33.5 less 20 %

    // Other products: read, not taken from the previous ones.
    Lookup.Reset({3, 7});
    ASSERT_TRUE(Lookup(7, Price));
    EXPECT_EQ(Price.Price, 0); // product 7 has no fprice2
    EXPECT_EQ(Price.AttrList, "1~tOrange NEAR средство~n2~tC-2");
}

} // namespace
