// What an order charges and carries to the local exchange server, driven through the windows as a customer does: a
// required shipping date stops the send until one is typed and then arrives as typed, and a product option keeps the
// price the add-to-cart dialog showed through the cart's re-pricing into the sent order.
#include "ExchangeServer.h"
#include "TestWait.h"
#include "app/dialogs/uCustomerOrder.h"
#include "app/dialogs/uCustomerOrderSend.h"
#include "app/dialogs/uDialogAddToCart.h"
#include "app/frames/uFrameCart.h"
#include "controls/uEditBtnEx.h"
#include "controls/uVTGrid.h"
#include "core/support/localdb_fixture.h"
#include "core/uAppEnvGridViews.h"
#include "core/uCipher.h"
#include "core/uCustomer.h"
#include "core/uHttpRequest.h"
#include "core/uOrdersData.h"
#include "support/catalog_fixture.h"
#include "support/modal_answer.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace
{

class OrderChargesTest : public TCatalogTest
{
protected:
    void SetUp() override
    {
        TCatalogTest::SetUp();
        AppConst->LoadLocalConst();
        AppConst->SetStockField("fstate");
        FreeCustomer();
        LoadGridViews();
        Server.Start();
        AppConst->SetServerAddress(QString::fromStdString(Server.BaseUrl()));
        AppConst->SetServerKey(QStringLiteral("demo-key"));
        AppConst->SetDeviceUid(QStringLiteral("UID-CHARGES"));
        AppConst->SetDeviceId(0);
        TLocalDbTest::RawExec(OrdersDBFile, {"INSERT INTO customer (_id, fnumber, fname, femail, fsync_id) VALUES (5, "
                                             "'K-5', 'Иванов', 'i@example.com', '77')",
                                             "INSERT OR REPLACE INTO customer_order_state (_id, fname) VALUES (1, "
                                             "'Отправлен')"});
        AppConst->SetCurrentCustomerId(5);
        // The catalog's price as the cart holds it: no re-pricing notice on the way.
        TLocalDbTest::RawExec(CatalogDBFile, {"UPDATE products SET fprice=10 WHERE _id=1"});
    }
    void TearDown() override
    {
        StopRequestThreads();
        WaitWhile([] { return RequestThreadCount() > 0; }, 10, 500);
        FreeCustomer();
    }
    // Only the fields this test is about are asked for.
    static void Require(bool ShippingDate)
    {
        for (const auto &[Id, Value] :
             {std::pair{TLocalConst::PaymentRequired, "0"}, std::pair{TLocalConst::ShippingRequired, "0"},
              std::pair{TLocalConst::ShippingDateRequired, ShippingDate ? "1" : "0"}})
            AppConst->SetLocalValue(Id, EncryptStoredText(Value));
        AppConst->LoadLocalConst();
    }
    static QString RawValue(const QString &Sql, const QString &File = OrdersDBFile)
    {
        return TLocalDbTest::RawValue(File, Sql);
    }
    int OrderCreates() const
    {
        int Count = 0;
        for (const exchange::TLoggedRequest &Request : Server.Log())
            Count += Request.Task == "order_create";
        return Count;
    }
    // Opens the cart as a new order in Window, shown, once its lines are loaded.
    static void OpenCartShown(TfCustomerOrder &Window)
    {
        Window.OpenOrder(0, -1, "FSTATE", false);
        Window.show();
        ASSERT_TRUE(WaitUntil([&] { return Window.Grid->DataLoaded(); }));
    }
    // Clicks the order window's send button; the sending dialog that opens is let run and closed.
    static void ClickSend(TfCustomerOrder &Window)
    {
        QToolButton *Button = nullptr;
        for (auto *Candidate : Window.Toolbar->findChildren<QToolButton *>())
            if (Candidate->defaultAction() == Window.aOrderSend)
                Button = Candidate;
        ASSERT_NE(Button, nullptr);
        QTimer Closer;
        QObject::connect(&Closer, &QTimer::timeout, [] {
            if (auto *Dialog = qobject_cast<TfCustomerOrderSend *>(QApplication::activeModalWidget())) {
                Dialog->Sender().SetUploadDelay(0);
                if (Dialog->aClose->isEnabled())
                    Dialog->aClose->trigger();
            }
        });
        Closer.start(20);
        QTest::mouseClick(Button, Qt::LeftButton);
        Closer.stop();
    }

    exchange::TExchangeServer Server;
};

TEST_F(OrderChargesTest, ARequiredShippingDateStopsTheSendUntilTypedAndArrivesAsTyped)
{
    Require(true);
    AddProductToCart(false, 1, -1, "N-1", "", "Товар 1", "", "", "", 0, "", 1, 10, 10, 1, 3);
    TModalAnswer Answer;
    TfCustomerOrder Window;
    OpenCartShown(Window);
    ASSERT_TRUE(Window.POrderShippingDate->isVisible());

    // Nothing typed: the mask alone is no date, the send stops with the field's message and the server hears nothing.
    ClickSend(Window);
    ASSERT_EQ(Answer.Messages.size(), 1);
    EXPECT_TRUE(Answer.Messages[0].contains("отгрузки")) << Answer.Messages[0].toStdString();
    EXPECT_EQ(OrderCreates(), 0);
    EXPECT_EQ(RawValue("select fshipping_date from customer_order"), "");

    // A date typed into the field is what the server receives.
    QLineEdit *Edit = Window.OrderShippingDate->Edit();
    Edit->setFocus();
    Edit->setCursorPosition(0);
    QTest::keyClicks(Edit, "05022027");
    ClickSend(Window);
    EXPECT_EQ(Answer.Messages.size(), 1) << Answer.Messages.join("\n").toStdString();
    ASSERT_EQ(Server.Orders().Orders().size(), 1u);
    EXPECT_EQ(Server.Orders().Orders()[0].Document["header"][0]["shipping_date"], "05.02.2027");
}

TEST_F(OrderChargesTest, WithoutTheRequirementAnEmptyDateTravelsEmpty)
{
    Require(false);
    AddProductToCart(false, 1, -1, "N-1", "", "Товар 1", "", "", "", 0, "", 1, 10, 10, 1, 3);
    TModalAnswer Answer;
    TfCustomerOrder Window;
    OpenCartShown(Window);
    ClickSend(Window);
    EXPECT_TRUE(Answer.Messages.isEmpty()) << Answer.Messages.join("\n").toStdString();
    ASSERT_EQ(Server.Orders().Orders().size(), 1u);
    EXPECT_EQ(Server.Orders().Orders()[0].Document["header"][0]["shipping_date"], "");
}

TEST_F(OrderChargesTest, AnOptionKeepsTheDialogsPriceInTheCartAndTheSentOrder)
{
    Require(false);
    // A product with simple options; its second option is priced apart from the product, not in whole cents.
    const int Product = RawValue("select min(product_id) from product_options where product_id not in (select "
                                 "product_id from product_options_related)",
                                 CatalogDBFile)
                            .toInt();
    ASSERT_GT(Product, 0);
    const QString Option =
        RawValue(QString("select option_id from product_options where product_id=%1 order by sort_order limit 1 "
                         "offset 1")
                     .arg(Product),
                 CatalogDBFile);
    TLocalDbTest::RawExec(CatalogDBFile,
                          {QString("UPDATE products SET fprice=241.96 WHERE _id=%1").arg(Product),
                           QString("UPDATE product_options SET price=311.01 WHERE option_id=%1").arg(Option)});
    // The product as the product list holds it.
    TVTGrid Products;
    Products.SetDelayOpen(false);
    Products.OnGetSQL = [Product](TVTGrid &, QString &SQL) {
        SQL = QString("select _id, fnumber as FNUMBER, fname as FNAME, fprice as FPRICE, 5 as FSTATE, '1' as FPACK, "
                      "'' as FIMAGES, '' as FATTRLIST from products where _id=%1")
                  .arg(Product);
    };
    Products.OnCreateNativeQuery = [](TVTGridDataThread &, std::unique_ptr<TNativeQuery> &Query) {
        Query = NewCatalogQuery();
    };
    Products.RefreshData(-1);
    ASSERT_TRUE(WaitUntil([&] { return Products.DataLoaded() && Products.FocusedData(); }));

    // The customer chooses the option and a quantity of 3 in the dialog.
    {
        TfDialogAddToCart Dialog;
        Dialog.SetGrid(&Products);
        Dialog.SetProductId(Product);
        Dialog.SetTargetOrderId(-1);
        Dialog.Prepare();
        Dialog.show();
        ASSERT_EQ(Dialog.OptionBoxes().size(), 1u);
        TOptionsComboBox *Box = Dialog.OptionBoxes()[0].Box;
        Box->setFocus();
        QTest::keyClick(Box, Qt::Key_Down); // the first option is chosen; Down takes the second
        ASSERT_EQ(QString::number(Dialog.OptionsId()), Option);
        Dialog.eQuantity->setFocus();
        Dialog.eQuantity->selectAll();
        QTest::keyClicks(Dialog.eQuantity, "3");
        EXPECT_EQ(Dialog.Price(), 311.01);
        Dialog.aOK->trigger();
    }
    ASSERT_EQ(RawValue("select fprice||'|'||famount from customer_order_product"), "311.01|933.03");

    // The cart re-prices its lines when it loads: the line keeps the option's price.
    std::unique_ptr<TfFrameCart> Cart(CreateFrameCart(nullptr, nullptr));
    Cart->resize(900, 300);
    ASSERT_TRUE(WaitUntil([&] { return Cart->Grid()->DataLoaded() && !Cart->Grid()->Loading(); }));
    EXPECT_EQ(RawValue("select fprice||'|'||famount from customer_order_product"), "311.01|933.03");
    EXPECT_DOUBLE_EQ(Cart->GetFloatValue("total"), 933.03);

    // The order made of the cart is sent with the same price.
    TModalAnswer Answer;
    TfCustomerOrder Window;
    OpenCartShown(Window);
    ClickSend(Window);
    EXPECT_TRUE(Answer.Messages.isEmpty()) << Answer.Messages.join("\n").toStdString();
    ASSERT_EQ(Server.Orders().Orders().size(), 1u);
    const nlohmann::ordered_json Lines = Server.Orders().Orders()[0].Document["products"];
    ASSERT_EQ(Lines.size(), 1u);
    EXPECT_EQ(exchange::MemberText(Lines[0], "price"), "311.01");
    EXPECT_EQ(exchange::MemberText(Lines[0], "options_id"), Option.toStdString());
}

} // namespace
