// Tests of the carts behind the cart frame's tabs: new carts and their order ids, tab order, renaming, the stock
// column a cart follows, the texts shown (escaped), the dealer's customer picker statements and line quantities.
#include "TestPrint.h"
#include "core/uAttrSetup.h"
#include "core/uCartTabs.h"
#include "core/uCustomer.h"
#include "core/uOrdersData.h"
#include "support/tinycatalog.h"

#include <limits>

namespace
{

// Checks carts kept in the local orders database, the texts shown for them and the statements of
// the dealer's customer picker. The fixture empties the cart table before each test, so order ids
// and tab positions start from a known state. It also frees the customer and the attribute setup
// list before and after each test, so neither carries over into the next. Cart tests change a cart
// through the functions under test and then load the carts again, which compares what was stored
// and not just the object in memory.
class CartTabsTest : public TTinyCatalogTest
{
protected:
    void SetUp() override
    {
        TTinyCatalogTest::SetUp();
        FreeCustomer();
        FreeAttrSetupList();
        // No carts yet (a new local database holds a first one).
        RawExec(OrdersDBFile, {"DELETE FROM customer_cart"});
    }
    void TearDown() override
    {
        FreeCustomer();
        FreeAttrSetupList();
    }
    static QStringList Carts()
    {
        QStringList rows;
        // Title and stock column go in through one arg call, so a title that itself holds %3 is
        // not filled in a second time. The rows keep the order in which LoadCartObjects returns
        // the carts.
        for (const auto &cart : LoadCartObjects())
            rows << QString("%1|%2|%3").arg(cart->OrderId).arg(cart->Title, cart->StateType);
        return rows;
    }
};

TEST_F(CartTabsTest, NewCartsCountDownFromMinusOneAndKeepTheirTabOrder)
{
    EXPECT_TRUE(LoadCartObjects().empty());
    // NewCartTitle takes the number of carts before this one, so 0 gives the title ending in 1.
    const auto first = CreateCartObject(NewCartTitle(0), "fstate", 7);
    EXPECT_EQ(first->OrderId, -1);
    EXPECT_EQ(first->Title, "Корзина 1");
    EXPECT_EQ(first->CustomerId, 7);
    const auto second = CreateCartObject(NewCartTitle(1), "fstate2", 7);
    const auto third = CreateCartObject(NewCartTitle(2), "fstate", 7);
    EXPECT_EQ(second->OrderId, -2);
    EXPECT_EQ(third->OrderId, -3);
    // A deleted cart in the middle frees no id that is still the smallest: the next cart goes below.
    DeleteCart(second->Id, second->OrderId);
    // The ids left are -1 and -3, so the next is one below the smallest, -4, and the gap at -2
    // stays unused. Two carts remain, so the title ends in 3 again: titles may repeat, and only
    // the ids tell these carts apart.
    EXPECT_EQ(CreateCartObject(NewCartTitle(2), "fstate", 7)->OrderId, -4);

    // Dragging the tabs stores the positions from 0 in tab order.
    const std::vector<std::unique_ptr<TCartObject>> loaded = LoadCartObjects();
    ASSERT_EQ(loaded.size(), 3u);
    // The carts were loaded as -1, -3, -4, so this puts the last one first and gives -4, -1, -3.
    // StoreCartOrder takes the Id of each cart, not its OrderId.
    StoreCartOrder({loaded[2]->Id, loaded[0]->Id, loaded[1]->Id});
    EXPECT_EQ(Carts(), (QStringList{"-4|Корзина 3|fstate", "-1|Корзина 1|fstate", "-3|Корзина 3|fstate"}));
    EXPECT_EQ(RawRows(OrdersDBFile, "select forder from customer_cart order by forder"), (QStringList{"0", "1", "2"}));
}

TEST_F(CartTabsTest, RenameStoresAnyTextAndTheCaptionShowsItAsText)
{
    auto cart = CreateCartObject(NewCartTitle(0), "fstate", 0);
    // The apostrophe would end an SQL literal if the title were pasted into a statement, and the
    // other signs would act as markup in the caption. The title is stored unchanged and escaped
    // only for display.
    const QString title = "Дача' <b>& \"сад\"";
    RenameCart(*cart, title);
    EXPECT_EQ(cart->Title, title);
    EXPECT_EQ(Carts(), QStringList{"-1|" + title + "|fstate"});
    EXPECT_EQ(CartTabCaption(title),
              "<IMG src=\"idx:23\" align=\"middle\"></img> Дача' &lt;b&gt;&amp; &quot;сад&quot;");
}

TEST_F(CartTabsTest, StockColumnIsTakenOnlyWhenItDiffersBeyondLetterCase)
{
    auto cart = CreateCartObject(NewCartTitle(0), "FSTATE", 0);
    // A difference in letter case alone returns false and leaves the cart's own spelling, while a
    // real change returns true and is written to the database as well.
    EXPECT_FALSE(UpdateCartStateType(*cart, "fstate"));
    EXPECT_EQ(cart->StateType, "FSTATE");
    EXPECT_TRUE(UpdateCartStateType(*cart, "fstate2"));
    EXPECT_EQ(cart->StateType, "fstate2");
    EXPECT_EQ(Carts(), QStringList{"-1|Корзина 1|fstate2"});
}

TEST_F(CartTabsTest, FooterCellsAlignAfterTheirColumn)
{
    // Only the horizontal part of the alignment counts: AlignVCenter added to AlignRight still
    // gives right.
    const struct {
        Qt::Alignment Alignment;
        const char *Expected;
    } cases[] = {
        {Qt::AlignLeft, "<p align=\"left\"><font size=\"9px\"><b>12,50</b></font></p>"},
        {Qt::AlignRight | Qt::AlignVCenter, "<p align=\"right\"><font size=\"9px\"><b>12,50</b></font></p>"},
        {Qt::AlignHCenter, "<p align=\"center\"><font size=\"9px\"><b>12,50</b></font></p>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CartFooterMarkup(c.Alignment, "12,50"), QString::fromUtf8(c.Expected));
    EXPECT_EQ(CartFooterMarkup(Qt::AlignRight, "<i>"),
              "<p align=\"right\"><font size=\"9px\"><b>&lt;i&gt;</b></font></p>");
}

TEST_F(CartTabsTest, DealerPanelShowsTheCustomerAsTextWithItsPriceColumnTitle)
{
    // The setup row spells the column FPRICE2 and the customer fprice2, so the title is found
    // whatever the letter case. The angle brackets in the title check that it is escaped like the
    // customer's own fields.
    RawExec(CatalogDBFile, {"INSERT INTO attrsetup VALUES (3, 'Оптовая <цена>', 'FPRICE2', 0, 2)"});
    TCustomer customer;
    customer.SetNumber("К-<1>");
    customer.SetDiscountValue(-7.5);
    customer.SetPriceType("fprice2");
    customer.SetEmail("a&b@example.com");
    EXPECT_EQ(CartCustomerInfo(customer), "Номер клиента: <b>К-&lt;1&gt;</b><br>Скидка: <b>-7.5%</b><br>Тип цены: "
                                          "<b>Оптовая &lt;цена&gt;</b><br>Email: <b>a&amp;b@example.com</b>");
    // A price column without a setup row leaves the title empty, and the rest of the panel is
    // still built.
    customer.SetPriceType("nosuchcolumn");
    EXPECT_TRUE(CartCustomerInfo(customer).contains("Тип цены: <b></b>"));
}

TEST_F(CartTabsTest, DealerPickerListsAndAddsOnlyTheDealersCustomers)
{
    // 12 is the dealer's id, which ends up in fdealer_id, and 3 is the category variant given to
    // customers added here.
    const TPickerRequest picker = DealerCustomerPicker(12, 3);
    // The insert runs as the picker runs it: the typed fields bound by name, whatever they hold.
    TNativeQuerySqlite3 insert(OrdersDBFile);
    insert.SetSQL(picker.InsertSQL);
    insert.SetParamString("fnumber", "77");
    // Pasted into the statement, this name would close the literal and drop the table. Bound as a
    // parameter it is stored letter for letter, as the row below shows.
    insert.SetParamString("fname", "Робертс'); drop table customer; --");
    insert.SetParamString("femail", "r@example.com");
    for (const char *field : {"fcity", "fphone", "fcompany", "finn"})
        insert.SetParamString(field, "");
    insert.ExecSQL();
    RawExec(OrdersDBFile, {"INSERT INTO customer (fnumber, fname, fdealer_id) VALUES ('5', 'Чужой', 13)"});

    // The customer of dealer 13 must be missing here. The row id is looked up by number, so the
    // test does not depend on which id the database gave out.
    EXPECT_EQ(RawRows(OrdersDBFile, picker.SelectSQL + " "),
              QStringList{QString("%1|77|Робертс'); drop table customer; --|r@example.com|0|||||12")
                              .arg(RawValue(OrdersDBFile, "select _id from customer where fnumber='77'"))});
    // The three values are joined without a separator: price column fprice, stock column fstate
    // and variant 3. None of them is among the bound fields.
    EXPECT_EQ(RawValue(OrdersDBFile, "select fprice_type || fstate_type || fcategory_variant_id from customer "
                                     "where fnumber='77'"),
              "fpricefstate3");
}

TEST_F(CartTabsTest, LineQuantitiesMustBePositiveFiniteAndWithinTheLimit)
{
    // The limit itself is allowed and one above it is not; a double holds both exactly. NaN needs
    // its own case because each ordered comparison with it is false, so a check that only rejects
    // values too small or too large would let it through.
    const struct {
        double Quantity;
        bool Valid;
    } cases[] = {
        {1, true},
        {0.5, true},
        {2147483647.0, true},
        {0, false},
        {-1, false},
        {2147483648.0, false},
        {1e300, false},
        {std::numeric_limits<double>::infinity(), false},
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsCartLineQuantity(c.Quantity), c.Valid) << c.Quantity;
}

} // namespace
