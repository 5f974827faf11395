// The ordering windows on a demo catalog: the add-to-cart dialog's packs and amounts, the whole road from a cart to an
// order sent to the local exchange server and numbered in the journal, the sending dialog's result and countdown,
// and each window rendered for a look.
#include "ExchangeServer.h"
#include "TestWait.h"
#include "app/dialogs/uCustomerOrder.h"
#include "app/dialogs/uCustomerOrderSend.h"
#include "app/dialogs/uDialogAddToCart.h"
#include "app/dialogs/uOrderToCart.h"
#include "app/dialogs/uVocab.h"
#include "app/frames/uFrameDownloads.h"
#include "app/frames/uFrameOrders.h"
#include "app/main/uCatalogFrames.h"
#include "app/main/uMainServices.h"
#include "controls/KoTabs.h"
#include "controls/uEditBtnEx.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridColumn.h"
#include "controls/uVTGridModel.h"
#include "controls/usHtmlLabel.h"
#include "core/uAppEnv.h"
#include "core/uAppEnvGridViews.h"
#include "core/uHttpRequest.h"
#include "core/uOrderUpload.h"
#include "core/uOrdersData.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "KnownFindings.h"
#include "ScreenCheck.h"
#include "controls/htmlmarkup.h"
#include "controls/htmlviewer.h"
#include "controls/support/labelpaint.h"
#include "core/support/localdb_fixture.h"
#include "support/catalog_fixture.h"
#include "support/modal_answer.h"
#include "support/screenshot.h"
#include "support/user_input.h"

namespace
{

// A key pressed and released on Widget, as the keyboard sends it.
void PressKey(QWidget *Widget, int Key, QString Text = QString())
{
    if (Text.isEmpty() && (Key == Qt::Key_Return || Key == Qt::Key_Enter))
        Text = "\r";
    QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(Widget, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(Widget, &Release);
}

class OrderingTest : public TCatalogTest
{
protected:
    void SetUp() override
    {
        TCatalogTest::SetUp();
        AppConst->LoadLocalConst();
        LoadGridViews();
        Server.Start();
        AppConst->SetServerAddress(QString::fromStdString(Server.BaseUrl()));
        AppConst->SetServerKey(QStringLiteral("demo-key"));
        AppConst->SetDeviceUid(QStringLiteral("UID-ORDERING"));
        AppConst->SetDeviceId(0);
        RawExec({"INSERT INTO customer (_id, fnumber, fname, femail, fsync_id) VALUES (5, 'K-5', 'Иванов', "
                 "'i@example.com', '77')",
                 "INSERT OR REPLACE INTO customer_order_state (_id, fname) VALUES (1, 'Отправлен')",
                 "INSERT INTO customer_address (fcustomer_id, faddress, faddress_uid) VALUES (5, 'Москва, Тверская 1', "
                 "'{A-1}')"});
    }
    void TearDown() override
    {
        StopRequestThreads();
        WaitWhile([] { return RequestThreadCount() > 0; }, 10, 500);
    }
    static void RawExec(const QStringList &Statements, const QString &File = OrdersDBFile)
    {
        TLocalDbTest::RawExec(File, Statements);
    }
    // Opens a new order of customer 5 over a cart with one product, as the order button does.
    static void OpenNewOrder(TfCustomerOrder &Window)
    {
        AddProductToCart(false, 1, -1, "N-1", "", "Товар 1", "", "", "", 0, "", 1, 10, 12.5, 2, 3);
        OpenCartOrder(Window);
    }
    // Opens a new order of customer 5 over the cart as it stands.
    static void OpenCartOrder(TfCustomerOrder &Window)
    {
        AppConst->SetCurrentCustomerId(5);
        Window.OpenOrder(0, -1, "FSTATE", false);
    }
    static QString RawValue(const QString &Sql, const QString &File = OrdersDBFile)
    {
        return TLocalDbTest::RawValue(File, Sql);
    }
    static void Save(QWidget &Window, const QString &Name)
    {
        Window.show();
        QCoreApplication::processEvents();
        SaveScreenshot(Window, Name);
    }
    // A grid over the demo catalog's first products, as the product list holds them.
    std::unique_ptr<TVTGrid> ProductGrid(const QString &Pack, int ProductId = 0)
    {
        auto Grid = std::make_unique<TVTGrid>();
        Grid->SetDelayOpen(false);
        Grid->OnGetSQL = [Pack, ProductId](TVTGrid &, QString &SQL) {
            SQL = QString("select _id, fnumber as FNUMBER, fname as FNAME, fprice as FPRICE, 5 as FSTATE, '%1' as "
                          "FPACK, '' as FIMAGES, '' as FATTRLIST from products where %2 order by _id limit 3")
                      .arg(Pack, ProductId ? QString("_id=%1").arg(ProductId) : QString("1"));
        };
        Grid->OnCreateNativeQuery = [](TVTGridDataThread &, std::unique_ptr<TNativeQuery> &Query) {
            Query = NewCatalogQuery();
        };
        Grid->RefreshData(-1);
        EXPECT_TRUE(WaitUntil([&] { return Grid->DataLoaded() && Grid->FocusedData(); }));
        return Grid;
    }

    exchange::TExchangeServer Server;
};

TEST_F(OrderingTest, AddToCartTakesWholePacksAndWritesTheLine)
{
    auto Grid = ProductGrid("6/12");
    const int Product = Grid->FocusedData()->ID();
    TfDialogAddToCart Dialog;
    Dialog.SetGrid(Grid.get());
    Dialog.SetProductId(Product);
    Dialog.SetTargetOrderId(-1);
    Dialog.SetPrice(19.99);
    Dialog.SetQuantity(0);
    Dialog.Prepare();
    // The heading is the catalog's heading template filled from the focused product.
    EXPECT_EQ(Dialog.Heading->Caption(),
              "<body bgcolor=\"clwhite\"><br><p align=\"center\"><font size=\"2\"><b>" +
                  RawValue(QString("select fname from products where _id=%1").arg(Product), CatalogDBFile) +
                  "</b></font></p><br></body>");
    ASSERT_TRUE(Dialog.PacksShown());
    EXPECT_EQ(Dialog.cbPack->count(), 2);
    // The demo catalog starts a new line at one pack of the first size.
    EXPECT_EQ(Dialog.ePackQuantity->value(), 1);
    EXPECT_EQ(Dialog.Quantity(), 6);
    EXPECT_EQ(Dialog.lTotalValue->text(), "119.94 р.");
    EXPECT_TRUE(Dialog.aOK->isEnabled());

    Dialog.eQuantity->setValue(5);
    EXPECT_TRUE(Dialog.lPackError->isVisibleTo(&Dialog));
    EXPECT_FALSE(Dialog.aOK->isEnabled());
    Dialog.ePackQuantity->setValue(3); // three packs of 6
    EXPECT_EQ(Dialog.Quantity(), 18);
    EXPECT_FALSE(Dialog.lPackError->isVisibleTo(&Dialog));
    EXPECT_EQ(Dialog.lTotalValue->text(), "359.82 р.");
    Save(Dialog, "addtocart");
    ASSERT_TRUE(Dialog.aOK->isEnabled());
    Dialog.aOK->trigger();
    EXPECT_TRUE(Dialog.Result());
    EXPECT_EQ(RawValue(QString("select fqty||'|'||fprice||'|'||famount||'|'||fpack from customer_order_product where "
                               "forder_id=-1 and fproduct_id=%1")
                           .arg(Product)),
              "18.0|19.99|359.82|6/12");
}

TEST_F(OrderingTest, TheQuantityTakesDigitsOnlyAndSaysSo)
{
    auto Grid = ProductGrid("1");
    const struct {
        const char *Typed;
        const char *Shown;
        bool Advice; // "Только целые числа" beside the box
    } Cases[] = {
        {"3", "3", false},   {"2,5", "25", true}, // the separator is refused, never read as a digit-group mark
        {"2.5", "25", true}, {"1 000", "1000", true}, {"-4", "4", true}, {"7e", "7", true},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Typed);
        TfDialogAddToCart Dialog;
        Dialog.SetGrid(Grid.get());
        Dialog.SetProductId(Grid->FocusedData()->ID());
        Dialog.SetTargetOrderId(-1);
        Dialog.SetPrice(10);
        Dialog.Prepare();
        Dialog.show();
        Dialog.eQuantity->setFocus();
        Dialog.eQuantity->selectAll();
        for (const QChar Char : QString::fromUtf8(Case.Typed))
            QTest::keyClicks(Dialog.eQuantity, QString(Char));
        EXPECT_EQ(Dialog.eQuantity->text().toStdString(), Case.Shown);
        EXPECT_EQ(Dialog.lQuantityHint->isVisible(), Case.Advice);
        EXPECT_EQ(Dialog.lTotalValue->text().toStdString(),
                  QString("%1.00 р.").arg(QString::fromUtf8(Case.Shown).toInt() * 10).toStdString());
    }
    // A pasted "2,5" is refused whole, the pack count takes digits only as well.
    TfDialogAddToCart Dialog;
    Dialog.SetGrid(Grid.get());
    Dialog.SetProductId(Grid->FocusedData()->ID());
    Dialog.SetTargetOrderId(-1);
    Dialog.SetPrice(10);
    Dialog.SetQuantity(3);
    Dialog.Prepare();
    Dialog.show();
    QApplication::clipboard()->setText("2,5");
    Dialog.eQuantity->setFocus();
    Dialog.eQuantity->selectAll();
    QTest::keyClick(Dialog.eQuantity, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Dialog.eQuantity->text().toStdString(), "3");
    EXPECT_EQ(Dialog.Quantity(), 3);
    QTest::keyClicks(Dialog.ePackQuantity, ",");
    EXPECT_TRUE(Dialog.lQuantityHint->isVisible());
}

TEST_F(OrderingTest, CombinedOptionsOfferWhatCombinesAndTheLineTakesTheCombination)
{
    const int Product = RawValue("select min(product_id) from product_options_related", CatalogDBFile).toInt();
    ASSERT_GT(Product, 0);
    auto Grid = ProductGrid("1", Product);
    TfDialogAddToCart Dialog;
    Dialog.SetGrid(Grid.get());
    Dialog.SetProductId(Product);
    Dialog.SetTargetOrderId(-1);
    Dialog.SetPrice(10);
    Dialog.SetQuantity(3); // what the cart holds without options
    Dialog.Prepare();

    const TOptionsEditList &Boxes = Dialog.OptionBoxes();
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[0].Type.Name, "Цвет");
    EXPECT_EQ(Boxes[1].Type.Name, "Размер");
    // The first colour is chosen, the sizes offered are those it comes in, and the line is their combination.
    EXPECT_EQ(Boxes[0].Box->currentText(), "Красный");
    EXPECT_EQ(Boxes[1].Box->count(), 2);
    EXPECT_EQ(Dialog.OptionsText(), Boxes[0].Box->currentText() + " / " + Boxes[1].Box->currentText());
    auto Combination = [&](const QString &Name) {
        return RawValue(QString("select option_id||'|'||price from product_options where product_id=%1 and name='%2'")
                            .arg(Product)
                            .arg(Name),
                        CatalogDBFile);
    };
    EXPECT_EQ(QString("%1|%2").arg(Dialog.OptionsId()).arg(Dialog.Price()), Combination(Dialog.OptionsText()));
    EXPECT_EQ(Dialog.Quantity(), 1); // the cart's quantity belongs to the line without options; one to start
    Save(Dialog, "addtocart_options");

    Boxes[0].Box->setCurrentIndex(Boxes[0].Box->findText("Чёрный"));
    Boxes[1].Box->setCurrentIndex(Boxes[1].Box->findText("M"));
    EXPECT_EQ(Dialog.OptionsText(), "Чёрный / M");
    EXPECT_EQ(QString("%1|%2").arg(Dialog.OptionsId()).arg(Dialog.Price()), Combination("Чёрный / M"));
    Dialog.eQuantity->setValue(2);
    ASSERT_TRUE(Dialog.aOK->isEnabled());
    Dialog.aOK->trigger();
    EXPECT_EQ(RawValue(QString("select foptions||'|'||foptions_id||'|'||fqty from customer_order_product where "
                               "forder_id=-1 and fproduct_id=%1")
                           .arg(Product)),
              QString("Чёрный / M|%1|2.0").arg(Dialog.OptionsId()));
}

TEST_F(OrderingTest, SimpleOptionsOfferTheFirstTypeAndAnEditedLineKeepsItsOptions)
{
    const int Product = RawValue("select min(product_id) from product_options where product_id not in (select "
                                 "product_id from product_options_related)",
                                 CatalogDBFile)
                            .toInt();
    ASSERT_GT(Product, 0);
    auto Grid = ProductGrid("1", Product);
    {
        TfDialogAddToCart Dialog;
        Dialog.SetGrid(Grid.get());
        Dialog.SetProductId(Product);
        Dialog.SetTargetOrderId(-1);
        Dialog.Prepare();
        ASSERT_EQ(Dialog.OptionBoxes().size(), 1u);
        TOptionsComboBox *Box = Dialog.OptionBoxes()[0].Box;
        EXPECT_TRUE(Box->isEnabled()); // the user can choose another size
        Box->setCurrentIndex(1);
        EXPECT_EQ(QString("%1|%2|%3").arg(Dialog.OptionsId()).arg(Dialog.OptionsText()).arg(Dialog.Price()),
                  RawValue(QString("select option_id||'|'||name||'|'||price from product_options where "
                                   "product_id=%1 order by sort_order limit 1 offset 1")
                               .arg(Product),
                           CatalogDBFile));
        Dialog.aOK->trigger();
    }
    // Editing that line in the cart shows its option and offers no other.
    TfDialogAddToCart Edit;
    Edit.SetMode(TfDialogAddToCart::CartMode);
    Edit.SetGrid(Grid.get());
    Edit.SetProductId(Product);
    Edit.SetTargetOrderId(-1);
    Edit.SetOptions(RawValue("select foptions_id from customer_order_product").toInt(),
                    RawValue("select foptions from customer_order_product"));
    Edit.SetQuantity(1);
    Edit.Prepare();
    EXPECT_TRUE(Edit.OptionBoxes().empty());
    ASSERT_NE(Edit.eOptions, nullptr);
    EXPECT_EQ(Edit.eOptions->text(), RawValue("select foptions from customer_order_product"));
    EXPECT_TRUE(Edit.eOptions->isReadOnly());
    Save(Edit, "addtocart_chosen_options");

    // Editing a line without options in the cart offers the option boxes as a new line does, and keeps the quantity.
    TfDialogAddToCart Plain;
    Plain.SetMode(TfDialogAddToCart::CartMode);
    Plain.SetGrid(Grid.get());
    Plain.SetProductId(Product);
    Plain.SetTargetOrderId(-1);
    Plain.SetQuantity(4);
    Plain.Prepare();
    ASSERT_EQ(Plain.OptionBoxes().size(), 1u);
    EXPECT_EQ(Plain.eOptions, nullptr);
    EXPECT_TRUE(Plain.pOptions->isVisibleTo(&Plain));
    EXPECT_EQ(Plain.OptionBoxes()[0].Box->currentIndex(), 0);
    EXPECT_GT(Plain.OptionsId(), 0);
    EXPECT_EQ(Plain.eQuantity->value(), 4);
    EXPECT_TRUE(Plain.aOK->isEnabled());
}

TEST_F(OrderingTest, EnterOnAnEmptyQuantityTakesTheProductOutOfTheCartInCatalogModeOnly)
{
    auto Grid = ProductGrid("1");
    const int Product = Grid->FocusedData()->ID();
    const QString Line =
        QString("select count(*) from customer_order_product where forder_id=-1 and fproduct_id=%1").arg(Product);
    {
        TfDialogAddToCart Dialog;
        Dialog.SetGrid(Grid.get());
        Dialog.SetProductId(Product);
        Dialog.SetTargetOrderId(-1);
        Dialog.SetPrice(10);
        Dialog.Prepare();
        Dialog.eQuantity->setValue(3);
        Dialog.aOK->trigger();
    }
    ASSERT_EQ(RawValue(Line), "1");
    for (const TfDialogAddToCart::TMode Mode : {TfDialogAddToCart::CartMode, TfDialogAddToCart::CatalogMode}) {
        TfDialogAddToCart Dialog;
        Dialog.SetMode(Mode);
        Dialog.SetGrid(Grid.get());
        Dialog.SetProductId(Product);
        Dialog.SetTargetOrderId(-1);
        Dialog.SetPrice(10);
        Dialog.SetQuantity(3);
        Dialog.Prepare();
        Dialog.show();
        Dialog.eQuantity->clear();
        PressKey(Dialog.eQuantity, Qt::Key_Return);
        if (Mode == TfDialogAddToCart::CartMode) {
            EXPECT_FALSE(Dialog.Result());
            EXPECT_TRUE(Dialog.isVisible());
            EXPECT_EQ(RawValue(Line), "1");
        } else {
            EXPECT_TRUE(Dialog.Result());
            EXPECT_EQ(Dialog.Quantity(), 0);
            EXPECT_FALSE(Dialog.isVisible());
            EXPECT_EQ(RawValue(Line), "0");
        }
    }
}

TEST_F(OrderingTest, TheStartQuantityAndTheStockLimitFollowTheCatalog)
{
    auto Grid = ProductGrid("1"); // stock 5, no packs
    constexpr int NoLimit = 2147483647;
    const struct {
        const char *StartWithOne;
        const char *InStockOnly;
        double Quantity;
        int Start;
        int Max;
        double Amount; // of the start quantity at 10
    } Cases[] = {
        {"1", "0", 0, 1, NoLimit, 10}, // a new line starts at 1
        {"0", "0", 0, 0, NoLimit, 0},  // or at nothing, OK waiting for a quantity
        {"1", "0", 2, 2, NoLimit, 20}, // a line in the cart keeps its quantity
        {"1", "1", 0, 1, 5, 10},       // at most the stock
        {"0", "1", 7, 5, 5, 50},       // a line above the stock is offered at the stock
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(QString("282=%1 284=%2 quantity %3")
                         .arg(Case.StartWithOne, Case.InStockOnly)
                         .arg(Case.Quantity)
                         .toStdString());
        SetCatalogConst(TCatalogConst::StartWithOnePack, Case.StartWithOne);
        SetCatalogConst(TCatalogConst::InStockOnly, Case.InStockOnly);
        double Quantity = Case.Quantity, Amount = 0, Price = 10, BasePrice = 10;
        QString Options;
        int OptionsId = 0;
        TModalAnswer Answer;
        int Start = -1, Max = -1, Typed = -1;
        QString Total;
        Answer.OnWindow = [&](QWidget *Window) {
            auto *Dialog = qobject_cast<TfDialogAddToCart *>(Window);
            ASSERT_TRUE(Dialog);
            Start = Dialog->eQuantity->value();
            Max = Dialog->eQuantity->maximum();
            Total = Dialog->lTotalValue->text();
            // Typing 9 over the quantity: refused above the stock.
            Dialog->eQuantity->selectAll();
            PressKey(Dialog->eQuantity, Qt::Key_9, "9");
            Typed = Dialog->eQuantity->value();
            Dialog->aCancel->trigger();
        };
        EXPECT_FALSE(ShowAddToCart(0, *Grid, Grid->FocusedData()->ID(), Options, OptionsId, Amount, Price, BasePrice,
                                   Quantity, -1));
        EXPECT_EQ(Start, Case.Start);
        EXPECT_EQ(Max, Case.Max);
        EXPECT_EQ(Total, QString("%1 р.").arg(Case.Amount, 0, 'f', 2));
        EXPECT_EQ(Typed, Case.Max < 9 ? Case.Start : 9);
    }
}

TEST_F(OrderingTest, TheWholeRoadFromACartToANumberedOrderInTheJournal)
{
    // The catalog's prices as the cart holds them: no re-pricing on the way.
    RawExec({"UPDATE products SET fprice=12.5 WHERE _id=1", "UPDATE products SET fprice=7.25 WHERE _id=2"},
            CatalogDBFile);
    TModalAnswer Answer;
    AddProductToCart(false, 1, -1, "N-1", "", "Товар 1", "", "", "", 0, "", 1, 10, 12.5, 2, 3);
    AddProductToCart(false, 2, -1, "N-2", "", "Товар 2", "", "", "", 0, "", 1, 10, 7.25, 4, 3);
    AppConst->SetCurrentCustomerId(5);

    // A new order from the cart, then the journal sends it without showing the window.
    TfCustomerOrder Window;
    Window.OpenOrder(0, -1, "FSTATE", false);
    ASSERT_GT(Window.OrderId(), 0);
    EXPECT_TRUE(Window.IsNewOrder());
    ASSERT_TRUE(WaitUntil([&] { return Window.Grid->DataLoaded(); }));
    // Each line against its base price of 10.00: 2 at 12.50 cost 5.00 more than 20.00 (+25 %), 4 at 7.25 save 11.00
    // of 40.00 (-27.5 %).
    QStringList Lines;
    for (int Node = 0; Node < Window.Grid->NodeCount(); ++Node) {
        const TVTGridDataClass *Line = Window.Grid->NodeData(Node);
        QStringList Values{Line->AsString(Window.Grid->FieldIndexByName("fname"))};
        for (const char *Field : {"FAMOUNTBASECALC", "FAMOUNTDISCCALC", "FAMOUNTDISPCALC"})
            Values << QString::number(Line->AsFloat(Window.Grid->FieldIndexByName(Field)), 'f', 2);
        Lines << Values.join('|');
    }
    EXPECT_EQ(Lines.join('\n').toStdString(), "Товар 1|20.00|-5.00|25.00\nТовар 2|40.00|11.00|-27.50");
    // The demo asks for a delivery address: the user picks the customer's one.
    Answer.OnWindow = [](QWidget *Modal) {
        auto *Picker = qobject_cast<TfVocab *>(Modal);
        ASSERT_NE(Picker, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return Picker->Grid->DataLoaded() && Picker->Grid->FocusedData(); }));
        Picker->aSelect->trigger();
    };
    Window.OrderShippingAddress->GetButton()->click();
    Answer.OnWindow = nullptr;
    EXPECT_EQ(Window.OrderShippingAddress->Text(), "Москва, Тверская 1");
    // The footer under the lines shows their totals: 2 + 4 pieces for 2 * 12.50 + 4 * 7.25, 6.00 below the base.
    QStringList Totals;
    for (const char *Field : {"fqty", "famount", "FAMOUNTDISCCALC"}) {
        const TVTGridColumn *Column = Window.Grid->GridColumnByIndex(Window.Grid->GridColumnIndexByField(Field));
        Totals << (Column ? QString::number(Column->Total(), 'f', 2) : QString());
    }
    EXPECT_EQ(Totals.join('|'), "6.00|54.00|6.00");
    QStringList Footer;
    for (auto *Label : Window.findChildren<TsHtmlLabel *>())
        if (Label->parentWidget() && Label->parentWidget()->objectName() == "pFooter")
            Footer << Label->Caption();
    EXPECT_TRUE(Footer.filter("6.00").size() == 2 && Footer.filter("54.00").size() == 1)
        << Footer.join("\n").toStdString();
    // Loading the lines again (as after sending from the window) makes the grid's columns anew: the footer shows the
    // same labels, none of the columns before is left under them.
    const auto ShownFooter = [&Window] {
        QStringList Texts;
        for (auto *Label : Window.findChildren<TsHtmlLabel *>())
            if (Label->parentWidget() && Label->parentWidget()->objectName() == "pFooter" &&
                Label->isVisibleTo(Label->parentWidget()))
                Texts << Label->Caption();
        Texts.sort();
        return Texts;
    };
    const QStringList Shown = ShownFooter();
    Window.LoadLines(); // the columns are made anew at once; the lines load on
    ASSERT_TRUE(WaitUntil([&] { return Window.Grid->DataLoaded() && !Window.Grid->Loading(); }));
    EXPECT_EQ(ShownFooter().join("\n").toStdString(), Shown.join("\n").toStdString());
    Save(Window, "order");
    Window.reject();
    const int OrderId = Window.OrderId();

    TfFrameOrders Journal;
    Journal.resize(900, 300);
    ASSERT_TRUE(WaitUntil([&] { return Journal.Grid()->DataLoaded() && Journal.Grid()->FocusedData(); }));
    EXPECT_EQ(Journal.Grid()->FocusedData()->ID(), OrderId);
    EXPECT_TRUE(Journal.aOrderSend->isEnabled());

    // The sending dialog closes by itself after its countdown; the test lets it run at once.
    QTimer Closer;
    QObject::connect(&Closer, &QTimer::timeout, [&] {
        if (auto *Dialog = qobject_cast<TfCustomerOrderSend *>(QApplication::activeModalWidget())) {
            Dialog->Sender().SetUploadDelay(0);
            if (Dialog->aClose->isEnabled()) {
                Save(*Dialog, "ordersend");
                Dialog->aClose->trigger();
            }
        }
    });
    Closer.start(20);
    Journal.aOrderSend->trigger();
    Closer.stop();
    ASSERT_TRUE(Answer.Messages.isEmpty()) << Answer.Messages.join("\n").toStdString();

    EXPECT_EQ(Journal.Grid()->FocusedAsString("fnumber"), "10001");
    EXPECT_EQ(Journal.Grid()->FocusedAsString("fstate_id"), "1");
    EXPECT_FALSE(Journal.aOrderSend->isEnabled());
    EXPECT_EQ(
        RawValue(QString("select fnumber||'|'||fstate_id||'|'||famount from customer_order where _id=%1").arg(OrderId)),
        "10001|1|54.0");
    ASSERT_EQ(Server.Orders().Orders().size(), 1u);
    EXPECT_EQ(Server.Orders().Orders()[0].Document["products"].size(), 2u);
    EXPECT_EQ(
        RawValue(
            QString("select fcustomer_addr||'|'||fcustomer_addr_uid from customer_order where _id=%1").arg(OrderId)),
        "Москва, Тверская 1|{A-1}");
    Save(Journal, "journal");
    EXPECT_TRUE(Answer.Messages.isEmpty()) << Answer.Messages.join("\n").toStdString();
}

// Changing a line's quantity in the order window shows the line, its discount and every total at once.
TEST_F(OrderingTest, AChangedQuantityShowsTheLineItsDiscountAndTheTotalsAtOnce)
{
    // The catalog's prices as the lines hold them: 8.00 and 15.00 against base prices of 10.00 and 20.00.
    RawExec({"UPDATE products SET fprice=8 WHERE _id=1", "UPDATE products SET fprice=15 WHERE _id=2"}, CatalogDBFile);
    AddProductToCart(false, 1, -1, "N-1", "", "Товар 1", "", "", "", 0, "", 1, 10, 8, 2, 3);
    AddProductToCart(false, 2, -1, "N-2", "", "Товар 2", "", "", "", 0, "", 1, 20, 15, 1, 3);
    TModalAnswer Answer;
    TfCustomerOrder Window;
    OpenCartOrder(Window);
    Window.resize(913, 604);
    Window.show();
    TVTGrid *Grid = Window.Grid;
    ASSERT_TRUE(WaitUntil([&] { return Grid->DataLoaded() && !Grid->Loading() && Grid->FocusedData(); }));
    ASSERT_EQ(Grid->FocusedAsString("fname"), "Товар 1");
    const auto Cell = [&](const char *Field) {
        return Grid->GetCellText(Grid->FocusedNode(), Grid->GridColumnIndexByField(Field)).toStdString();
    };
    const auto Footer = [&](const char *Field) {
        const TVTGridColumn *Column = Grid->GridColumnByIndex(Grid->GridColumnIndexByField(Field));
        const auto *Label = Column ? qobject_cast<TsHtmlLabel *>(Column->FooterControl()) : nullptr;
        return Label ? HTMLPlainText(Label->Caption()).trimmed().toStdString() : std::string("no footer");
    };
    ASSERT_EQ(Footer("FAMOUNTDISCCALC"), "9.00"); // 2 × 2.00 + 1 × 5.00 below the base prices

    // The user presses Enter on the first line and types 5 over its quantity.
    QList<QRect> Painted;
    struct TPaints : QObject {
        QList<QRect> *Rects;
        bool eventFilter(QObject *, QEvent *Event) override
        {
            if (Event->type() == QEvent::Paint)
                *Rects << static_cast<QPaintEvent *>(Event)->rect();
            return false;
        }
    } Paints;
    Paints.Rects = &Painted;
    Answer.OnWindow = [&](QWidget *Modal) {
        auto *Dialog = qobject_cast<TfDialogAddToCart *>(Modal);
        ASSERT_NE(Dialog, nullptr);
        Dialog->eQuantity->selectAll();
        PressKey(Dialog->eQuantity, Qt::Key_5, "5");
        Grid->viewport()->installEventFilter(&Paints);
        QTest::mouseClick(Dialog->bOK, Qt::LeftButton);
    };
    Grid->setFocus();
    QTest::keyClick(Grid, Qt::Key_Return);
    // The row is drawn again with its new values.
    const QRect Row = Grid->visualRect(Grid->GridModel()->NodeIndex(Grid->FocusedNode(), 0));
    EXPECT_TRUE(WaitUntil(
        [&] { return std::any_of(Painted.begin(), Painted.end(), [&](const QRect &R) { return R.intersects(Row); }); },
        3000));
    Grid->viewport()->removeEventFilter(&Paints);
    EXPECT_EQ(Cell("fqty"), "5.00");
    EXPECT_EQ(Cell("famount"), "40.00");
    EXPECT_EQ(Cell("FAMOUNTDISCCALC"), "10.00");
    EXPECT_EQ(Cell("FAMOUNTDISPCALC"), "-20.00");
    EXPECT_EQ(Footer("fqty"), "6.00");
    EXPECT_EQ(Footer("famount"), "55.00");
    EXPECT_EQ(Footer("FAMOUNTDISCCALC"), "15.00");
    EXPECT_DOUBLE_EQ(Window.Amount(), 55);
    EXPECT_EQ(RawValue(QString("select fqty||'|'||famount from customer_order_product where forder_id=%1 and "
                               "fproduct_id=1")
                           .arg(Window.OrderId())),
              "5.0|40.0");
    EXPECT_TRUE(Answer.Messages.isEmpty()) << Answer.Messages.join("\n").toStdString();
    Window.reject();
}

// A line of 1.5 (an imported sheet may hold one) keeps its quantity when the change-quantity dialog is confirmed
// unchanged; a step or a typed number replaces it with a whole one.
TEST_F(OrderingTest, AFractionalLineKeepsItsQuantityUntilTheUserChangesIt)
{
    RawExec({"UPDATE products SET fprice=8 WHERE _id=1"}, CatalogDBFile);
    AddProductToCart(false, 1, -1, "N-1", "", "Товар 1", "", "", "", 0, "", 1, 8, 8, 1.5, 3);
    TModalAnswer Answer;
    TfCustomerOrder Window;
    OpenCartOrder(Window);
    Window.show();
    TVTGrid *Grid = Window.Grid;
    ASSERT_TRUE(WaitUntil([&] { return Grid->DataLoaded() && !Grid->Loading() && Grid->FocusedData(); }));
    const QString Line =
        QString("select fqty||'|'||famount from customer_order_product where forder_id=%1").arg(Window.OrderId());
    const struct {
        const char *Name;
        std::function<void(TfDialogAddToCart &)> Act;
        const char *Shown; // in the box after the act
        const char *Total;
        const char *Stored;
    } Steps[] = {
        {"unchanged", [](TfDialogAddToCart &) {}, "1.5", "12.00 р.", "1.5|12.0"},
        {"one step up", [](TfDialogAddToCart &D) { QTest::keyClick(D.eQuantity, Qt::Key_Up); }, "2", "16.00 р.",
         "2.0|16.0"},
        {"one step down", [](TfDialogAddToCart &D) { QTest::keyClick(D.eQuantity, Qt::Key_Down); }, "1", "8.00 р.",
         "1.0|8.0"},
        {"typed over", [](TfDialogAddToCart &D) { QTest::keyClicks(D.eQuantity, "3"); }, "3", "24.00 р.", "3.0|24.0"},
    };
    for (const auto &Step : Steps) {
        SCOPED_TRACE(Step.Name);
        // Each step starts from the line of 1.5.
        RawExec({QString("UPDATE customer_order_product SET fqty=1.5, famount=12 WHERE forder_id=%1")
                     .arg(Window.OrderId())});
        Grid->SetFocusedAsFloat("FQTY", 1.5);
        std::string Before, Shown, Total;
        Answer.OnWindow = [&](QWidget *Modal) {
            auto *Dialog = qobject_cast<TfDialogAddToCart *>(Modal);
            ASSERT_NE(Dialog, nullptr);
            Before = Dialog->eQuantity->text().toStdString();
            Dialog->eQuantity->setFocus();
            Step.Act(*Dialog);
            Shown = Dialog->eQuantity->text().toStdString();
            Total = Dialog->lTotalValue->text().toStdString();
            QTest::mouseClick(Dialog->bOK, Qt::LeftButton);
            if (Dialog->isVisible()) {
                ADD_FAILURE() << "OK did not close the dialog";
                Dialog->reject();
            }
        };
        Grid->setFocus();
        QTest::keyClick(Grid, Qt::Key_Return);
        EXPECT_EQ(Before, "1.5");
        EXPECT_EQ(Shown, Step.Shown);
        EXPECT_EQ(Total, Step.Total);
        EXPECT_EQ(RawValue(Line).toStdString(), Step.Stored);
    }
    EXPECT_TRUE(Answer.Messages.isEmpty()) << Answer.Messages.join("\n").toStdString();
    Window.reject();
}

// A new order opens at the designed size, and its history names its first entry with the time it was made.
TEST_F(OrderingTest, ANewOrderOpensAtTheDesignedSizeWithItsFirstHistoryEntryNamed)
{
    AddProductToCart(false, 1, -1, "N-1", "", "Товар 1", "", "", "", 0, "", 1, 8, 8, 2, 3);
    TModalAnswer Answer;
    TfCustomerOrder Window;
    OpenCartOrder(Window);
    Window.show();
    EXPECT_EQ(Window.size(), QSize(913, 604));
    const QString History = Window.History->toPlainText().trimmed();
    const QRegularExpression Entry(
        QStringLiteral("^Заказ создан \\(\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\)$"));
    EXPECT_TRUE(Entry.match(History).hasMatch()) << History.toStdString();
    Window.reject();
}

TEST_F(OrderingTest, TheMainWindowsOrderCommandOpensTheOrderWindowForTheCart)
{
    InstallCatalogFrames();
    ASSERT_TRUE(MainServices().ShowCustomerOrder);
    RawExec({"UPDATE products SET fprice=12.5 WHERE _id=1"}, CatalogDBFile);
    AddProductToCart(false, 1, -1, "N-1", "", "Товар 1", "", "", "", 0, "", 1, 10, 12.5, 2, 3);
    AppConst->SetCurrentCustomerId(5);
    TModalAnswer Answer;
    int Shown = 0;
    Answer.OnWindow = [&](QWidget *Modal) {
        auto *Window = qobject_cast<TfCustomerOrder *>(Modal);
        ASSERT_NE(Window, nullptr);
        Shown = Window->OrderId();
        Window->reject();
    };
    const int OrderId = MainServices().ShowCustomerOrder(nullptr, -1, "fstate_msk");
    ASSERT_GT(Shown, 0);
    EXPECT_EQ(OrderId, Shown);
    // The order holds the cart's line and the stock column it was made for.
    EXPECT_EQ(RawValue(QString("select fstate_type||'|'||famount from customer_order where _id=%1").arg(OrderId)),
              "fstate_msk|25.0");
}

TEST_F(OrderingTest, TheFilesTabListsTheOrdersFilesAndPassesTheirMessagesOn)
{
    RawExec({"INSERT INTO customer_order (_id, fcustomer_id, fnumber, fdate, fstate_id) VALUES (40, 5, '10040', "
             "'01.03.2026', 1)",
             "INSERT INTO customer_order_files (forder_id, fsync_id, ffile_name, ffile_size) VALUES (40, 901, "
             "'Счёт.pdf', 1200), (40, 902, 'Спецификация.xlsx', 800), (41, 903, 'Чужой.pdf', 10)"});
    TfFrameBase Owner;
    QList<int> Codes;
    Owner.SetOnFrameEvent([&](TfFrameBase *, int Code, QObject *) { Codes << Code; });
    TfCustomerOrder Window;
    Window.SetEventFrame(&Owner);
    Window.OpenOrder(40, 0, QString(), false);
    auto *Files = Window.pOrderFiles->findChild<TfFrameDownloads *>();
    ASSERT_NE(Files, nullptr);
    EXPECT_EQ(Files->GetIntValue("FileCount"), 2);
    EXPECT_TRUE(Window.Tabs->GetTabData(2)->Caption.contains("(2)"));
    Files->DoFrameEvent(fmOrderFilesChanged);
    EXPECT_EQ(Codes, QList<int>({fmOrderFilesChanged}));
    Window.Tabs->SetTabIndex(2);
    Save(Window, "order_files");
    Window.reject();
}

TEST_F(OrderingTest, TheSendingDialogShowsAFailureAndCountsDown)
{
    AppConst->SetDeviceId(Server.RegisterDevice("UID-ORDERING", "WINDOWS"));
    struct Case {
        const char *What;
        exchange::TFault Fault;
        QString Reason; // the message's first line
        QString Detail; // the start of the transport's words beneath it
    };
    const Case Cases[] = {
        {"server error",
         {.Status = 500},
         "Ошибка соединения с сервером. Сервер ответил ошибкой 500.",
         "500 Internal Server Error"},
        {"connection dropped",
         {.Drop = true},
         "Ошибка соединения с сервером. Сервер не ответил: соединение прервано.",
         "52 Server returned nothing (no headers, no data) (Empty reply from server)"},
        {"time-out",
         {.DelayMs = 3000, .Status = 504},
         "Ошибка соединения с сервером. Сервер не ответил за 0.5 с.",
         "28 Timeout was reached (no data for 500 ms)"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.What);
        AddProductToCart(false, 1, -1, "N-1", "", "Товар 1", "", "", "", 0, "", 1, 10, 12.5, 2, 3);
        const int OrderId = CreateOrderFromCart(-1, 5, "FSTATE");
        Server.SetFault("order_create", C.Fault);
        TfCustomerOrderSend Dialog(OrderId);
        Dialog.Sender().SetUploadDelay(0);
        Dialog.Sender().SetTimeout(500);
        Dialog.CloseTimer->setInterval(10);
        EXPECT_FALSE(Dialog.aClose->isEnabled());
        Dialog.show();
        ASSERT_TRUE(WaitUntil([&] { return Dialog.aClose->isEnabled(); }));
        EXPECT_TRUE(Dialog.LabelSendState->Caption().contains("Ошибка отправки."));
        EXPECT_TRUE(Dialog.LabelSendsubState->Caption().contains("clRed"));
        EXPECT_FALSE(Dialog.Succeeded());
        // The Russian message shows whole, its last line too, and the transport's words stand whole beneath it.
        const QStringList Lines = HTMLPlainText(Dialog.LabelSendsubState->Caption()).replace("\r\n", "\n").split('\n');
        ASSERT_EQ(Lines.size(), 3) << Lines.join('|').toStdString();
        EXPECT_EQ(Lines[0].trimmed(), C.Reason);
        EXPECT_TRUE(Lines[1].trimmed().endsWith("отправлять ли его еще раз.")) << Lines[1].toStdString();
        EXPECT_TRUE(Lines[2].trimmed().startsWith(C.Detail)) << Lines[2].toStdString();
        EXPECT_TRUE(CutTexts(&Dialog).isEmpty());
        EXPECT_TRUE(labelpaint::PaintsWholeCaption(*Dialog.LabelSendsubState));
        EXPECT_GE(Dialog.LabelSendsubState->height(),
                  Dialog.LabelSendsubState->heightForWidth(Dialog.LabelSendsubState->width()));
        EXPECT_EQ(Dialog.width(), TfCustomerOrderSend::DesignWidth);
        Save(Dialog, QStringLiteral("ordersend_failed_%1").arg(C.Fault.Status));
        ASSERT_TRUE(WaitUntil([&] { return !Dialog.isVisible(); }, 3000));
        EXPECT_TRUE(Dialog.CloseInfo->Caption().contains("0 сек."));
        EXPECT_EQ(OrderUploadState(OrderId), TOrderUploadState::Unconfirmed);
    }
}

// The screen walk reports each total of the order window's footer that the footer cuts. A right-aligned total loses
// its last character to the blank after it until the mini-HTML layout mends that; the walk names those cuts as known
// findings meanwhile. So each total is reported exactly while the known findings name it, and the known entry must go
// when the mend lands.
TEST_F(OrderingTest, TheWalkFindsTheOrderWindowsTotalsWholeOrKnownCut)
{
    TModalAnswer Answer;
    Answer.OnWindow = [](QWidget *Modal) { Modal->close(); };
    AddProductToCart(false, 1, -1, "N-1", "", "Товар 1", "", "", "", 0, "", 1, 800.18, 776.17, 4, 3);
    TfCustomerOrder Window;
    OpenCartOrder(Window);
    Window.show();
    ASSERT_TRUE(WaitUntil([&] { return Window.Grid->DataLoaded(); }));
    QCoreApplication::processEvents();
    QStringList Totals;
    for (TsHtmlLabel *Label : Window.pFooter->findChildren<TsHtmlLabel *>())
        if (Label->isVisible() && !HTMLPlainText(Label->Caption()).trimmed().isEmpty())
            Totals << HTMLPlainText(Label->Caption()).simplified();
    ASSERT_TRUE(Totals.contains("4.00")) << Totals.join('|').toStdString();
    const QList<TScreenFinding> Cut = CheckWindow(&Window).Cut;
    for (const QString &Total : Totals) {
        const bool Reported = std::any_of(Cut.begin(), Cut.end(), [&](const TScreenFinding &Finding) {
            return Finding.Text == Total && Finding.Widget.contains("pFooter");
        });
        EXPECT_EQ(Reported, KnownFinding("cut: order: pOrderProducts/pFooter/TsHtmlLabel: " + Total))
            << Total.toStdString();
    }
}

// A new order (state 0, which has no name) is captioned without empty brackets, and its page tabs stand on the
// window's colour, not on a dark band.
TEST_F(OrderingTest, ANewOrdersWindowHasNoEmptyBracketsAndNoDarkBandBehindItsTabs)
{
    TModalAnswer Answer;
    Answer.OnWindow = [](QWidget *Modal) { Modal->close(); };
    TfCustomerOrder Window;
    OpenNewOrder(Window);
    ASSERT_GT(Window.OrderId(), 0);
    EXPECT_TRUE(Window.windowTitle().startsWith("Заказ № б/н от ")) << Window.windowTitle().toStdString();
    EXPECT_TRUE(Window.windowTitle().endsWith('.')) << Window.windowTitle().toStdString();
    EXPECT_FALSE(Window.windowTitle().contains("(")) << Window.windowTitle().toStdString();
    Window.show();
    QCoreApplication::processEvents();
    const QImage Strip = Window.Tabs->grab().toImage();
    const QColor Background = Window.palette().color(QPalette::Window);
    // Right of the last tab the strip shows its background.
    const QColor Corner = Strip.pixelColor(Strip.width() - 3, 2);
    EXPECT_LT(std::abs(Corner.lightness() - Background.lightness()), 40) << Corner.name().toStdString();
    EXPECT_TRUE(CutTexts(Window.Tabs).isEmpty());

    // Once the server gave the order a state, its name stands in brackets.
    RawExec({QString("UPDATE customer_order SET fstate_id=1 WHERE _id=%1").arg(Window.OrderId())});
    TfCustomerOrder Sent;
    Sent.OpenOrder(Window.OrderId(), 0, "", false);
    EXPECT_TRUE(Sent.windowTitle().endsWith(". (Отправлен)")) << Sent.windowTitle().toStdString();
}

TEST_F(OrderingTest, ThePickerAddsRowsWithANewUidAndEditsThemThrough)
{
    TfVocab Picker(
        "selectaddr", "Выберите адрес доставки",
        "select _id, faddress, faddress_uid, fcity from customer_address where fcustomer_id=5",
        "INSERT INTO customer_address (fcustomer_id,faddress,faddress_uid) VALUES(5,:faddress,:gen_guid_str)",
        "UPDATE customer_address SET faddress=:faddress WHERE _id=:_id", "DELETE FROM customer_address WHERE _ID=:_id");
    Picker.AddVocabColumn("Наименование", "faddress", Qt::AlignLeft, 300, "Новый адрес");
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitUntil([&] { return Picker.Grid->DataLoaded(); }));
        Picker.aAdd->trigger();
        Save(Picker, "vocab");
        Picker.aSelect->trigger();
    });
    ASSERT_TRUE(Picker.ShowSelect(true));
    EXPECT_GT(Picker.SelectedId(), 0);
    const QString Row = RawValue("select faddress||'|'||faddress_uid from customer_address order by _id desc");
    EXPECT_TRUE(Row.startsWith("Новый адрес|{")) << Row.toStdString();
    EXPECT_EQ(Row.size(), QString("Новый адрес|").size() + 38);
    Picker.Grid->SetFocusedAsString("faddress", "Москва, Тверская 2");
    Picker.Grid->OnAfterModifyData(*Picker.Grid, Picker.Grid->FocusedData(), 0);
    EXPECT_EQ(RawValue("select faddress from customer_address order by _id desc"), "Москва, Тверская 2");
}

// The order window's address picker lets the user edit the addresses in place: a double click still chooses the
// row, F2 edits the focused one, and a double click while a cell is being edited chooses nothing.
TEST_F(OrderingTest, ADoubleClickInAnEditablePickerChoosesTheRowAndF2EditsIt)
{
    RawExec({"INSERT INTO customer_address (fcustomer_id, faddress, faddress_uid) VALUES (5, 'Тверь, Лесная 5', "
             "'{A-2}')"});
    const int Second = RawValue("select _id from customer_address where faddress_uid='{A-2}'").toInt();
    TfVocab Picker(
        "selectaddr", "Выберите адрес доставки",
        "select _id, faddress, faddress_uid, fcity from customer_address where fcustomer_id=5",
        "INSERT INTO customer_address (fcustomer_id,faddress,faddress_uid) VALUES(5,:faddress,:gen_guid_str)",
        "UPDATE customer_address SET faddress=:faddress WHERE _id=:_id", "DELETE FROM customer_address WHERE _ID=:_id");
    Picker.AddVocabColumn("Наименование", "faddress", Qt::AlignLeft, 300, "Новый адрес");
    bool EditedByF2 = false, ChosenWhileEditing = true;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitUntil([&] { return Picker.Grid->DataLoaded() && Picker.Grid->FocusedData(); }));
        QWidget *Viewport = Picker.Grid->viewport();
        const QPoint SecondRow = Picker.Grid->visualRect(Picker.Grid->GridModel()->NodeIndex(1, 0)).center();
        // F2 edits the focused (first) address; a double click elsewhere meanwhile does not choose.
        userinput::Key(Picker.Grid, Qt::Key_F2);
        EditedByF2 = Picker.Grid->IsEditing();
        userinput::DoubleClick(Viewport, SecondRow);
        ChosenWhileEditing = Picker.result() == QDialog::Accepted || !Picker.isVisible();
        if (QWidget *Editor = QApplication::focusWidget())
            userinput::Key(Editor, Qt::Key_Escape);
        ASSERT_TRUE(WaitUntil([&] { return !Picker.Grid->IsEditing(); }));
        Save(Picker, "vocab_editable");
        // A double click on a row chooses it at once, also when the row was focused before.
        userinput::Click(Viewport, SecondRow);
        userinput::DoubleClick(Viewport, SecondRow);
    });
    ASSERT_TRUE(Picker.ShowSelect(true));
    EXPECT_TRUE(EditedByF2);
    EXPECT_FALSE(ChosenWhileEditing);
    EXPECT_EQ(Picker.SelectedId(), Second);
    EXPECT_FALSE(Picker.Grid->IsEditing());
    EXPECT_EQ(RawValue("select group_concat(faddress, '|') from customer_address where fcustomer_id=5"),
              "Москва, Тверская 1|Тверь, Лесная 5");
}

// The order window's picker fields show their button's three dots without the mouse over them.
TEST_F(OrderingTest, ThePickerFieldsOfTheOrderWindowShowTheirButtonsGlyph)
{
    TfCustomerOrder Window;
    for (const char *Name :
         {"OrderCustomer", "OrderPayment", "OrderShipping", "OrderShippingAddress", "OrderShippingContract"}) {
        SCOPED_TRACE(Name);
        auto *Field = Window.findChild<TEditButtonEx *>(Name);
        ASSERT_NE(Field, nullptr);
        const QIcon Glyph = Field->GetButton()->icon();
        ASSERT_FALSE(Glyph.isNull());
        // The button as it is drawn without hover holds dark pixels: the glyph.
        Field->resize(200, TEditButtonEx::DefaultHeight);
        const QImage Drawn = Field->GetButton()->grab().toImage();
        int Dark = 0;
        for (int Y = 0; Y < Drawn.height(); ++Y)
            for (int X = 0; X < Drawn.width(); ++X)
                Dark += qGray(Drawn.pixel(X, Y)) < 128;
        EXPECT_GE(Dark, 9);
    }
}

TEST_F(OrderingTest, ThePickersDeleteAsksFirstAndEscChoosesNothing)
{
    RawExec({"INSERT INTO customer_address (fcustomer_id, faddress, faddress_uid) VALUES (5, 'Тула, Ленина 3', "
             "'{A-2}')"});
    TfVocab Picker(
        "selectaddr", "Выберите адрес доставки",
        "select _id, faddress, faddress_uid from customer_address where fcustomer_id=5 order by _id",
        "INSERT INTO customer_address (fcustomer_id,faddress,faddress_uid) VALUES(5,:faddress,:gen_guid_str)",
        "UPDATE customer_address SET faddress=:faddress WHERE _id=:_id", "DELETE FROM customer_address WHERE _ID=:_id");
    Picker.AddVocabColumn("Наименование", "faddress", Qt::AlignLeft, 300, "Новый адрес");
    TModalAnswer Answer(mrNo);
    QToolButton *Delete = nullptr;
    for (QToolButton *Button : Picker.findChildren<QToolButton *>())
        if (Button->defaultAction() == Picker.aDelete)
            Delete = Button;
    ASSERT_TRUE(Delete);
    QStringList Left;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitUntil([&] { return Picker.Grid->DataLoaded() && Picker.Grid->FocusedData(); }));
        Picker.Grid->FocusNode(1, false);
        // No keeps the row; Yes takes it out of the table and the list.
        Delete->click();
        Left << RawValue("select group_concat(faddress, ';') from customer_address where fcustomer_id=5");
        Answer.SetAnswer(mrYes);
        Delete->click();
        Left << RawValue("select group_concat(faddress, ';') from customer_address where fcustomer_id=5");
        Left << QString::number(Picker.Grid->NodeCount());
        PressKey(Picker.Grid, Qt::Key_Escape);
    });
    EXPECT_FALSE(Picker.ShowSelect(true));
    EXPECT_EQ(Picker.SelectedId(), -1);
    EXPECT_EQ(Answer.Messages, QStringList({"<b>Удалить</b> строку?", "<b>Удалить</b> строку?"}));
    EXPECT_EQ(Left, QStringList({"Москва, Тверская 1;Тула, Ленина 3", "Москва, Тверская 1", "1"}));
}

TEST_F(OrderingTest, ANewOrderTakesTheLastUsedChoicesAndASentOrderIsOnlyShown)
{
    // The catalog's prices as the cart holds them: no re-pricing on the way.
    RawExec({"UPDATE products SET fprice=10 WHERE _id in (1, 2)"}, CatalogDBFile);
    AppConst->SetCurrentCustomerId(5);
    TModalAnswer Answer;
    Answer.OnWindow = [](QWidget *Modal) {
        auto *Picker = qobject_cast<TfVocab *>(Modal);
        ASSERT_NE(Picker, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return Picker->Grid->DataLoaded() && Picker->Grid->FocusedData(); }));
        Picker->aSelect->trigger();
    };
    int First = 0;
    {
        AddProductToCart(false, 1, -1, "N-1", "", "Товар 1", "", "", "", 0, "", 1, 10, 10, 2, 3);
        TfCustomerOrder Window;
        Window.OpenOrder(0, -1, "FSTATE", false);
        First = Window.OrderId();
        ASSERT_GT(First, 0);
        EXPECT_EQ(Window.OrderShippingAddress->Text(), "");
        Window.OrderShippingAddress->GetButton()->click();
        ASSERT_EQ(Window.OrderShippingAddress->Text(), "Москва, Тверская 1");
        Window.reject();
    }
    EXPECT_EQ(ConfigIni().ReadInteger("config", "windows/fCustomerOrder/ShippingAddress/Id", 0),
              RawValue("select _id from customer_address where faddress_uid='{A-1}'").toInt());
    {
        // The next new order of the customer starts with that address and is saved with it.
        AddProductToCart(false, 2, -1, "N-2", "", "Товар 2", "", "", "", 0, "", 1, 10, 10, 1, 3);
        TfCustomerOrder Window;
        Window.OpenOrder(0, -1, "FSTATE", false);
        EXPECT_EQ(Window.OrderShippingAddress->Text(), "Москва, Тверская 1");
        EXPECT_TRUE(Window.Modified());
        Window.reject();
        EXPECT_EQ(RawValue(QString("select fcustomer_addr_uid from customer_order where _id=%1").arg(Window.OrderId())),
                  "{A-1}");
    }
    {
        // Another customer's order does not take an address that is not among its own.
        RawExec({"INSERT INTO customer (_id, fnumber, fname, femail, fsync_id) VALUES (6, 'K-6', 'Петров', "
                 "'p@example.com', '78')"});
        AppConst->SetCurrentCustomerId(6);
        AddProductToCart(false, 2, -1, "N-2", "", "Товар 2", "", "", "", 0, "", 1, 10, 10, 1, 3);
        TfCustomerOrder Window;
        Window.OpenOrder(0, -1, "FSTATE", false);
        EXPECT_EQ(Window.OrderShippingAddress->Text(), "");
        Window.reject();
    }

    // The first order once the server numbered it: shown, nothing to change, send or spend.
    RawExec({QString("UPDATE customer_order SET fstate_id=1, fnumber='10001' WHERE _id=%1").arg(First)});
    TfCustomerOrder Sent;
    Sent.OpenOrder(First, 0, QString(), false);
    for (TEditButtonEx *Field : {Sent.OrderCustomer, Sent.OrderPayment, Sent.OrderShipping, Sent.OrderShippingAddress,
                                 Sent.OrderShippingContract})
        EXPECT_FALSE(Field->GetButton()->isEnabled()) << Field->objectName().toStdString();
    EXPECT_TRUE(Sent.OrderAnnotation->isReadOnly());
    EXPECT_FALSE(Sent.aOrderSend->isEnabled());
    EXPECT_FALSE(Sent.aCartEditQty->isEnabled());
    EXPECT_FALSE(Sent.aCartPosDelete->isEnabled());
    EXPECT_FALSE(Sent.POrderBonuses->isVisibleTo(&Sent));
    EXPECT_EQ(Sent.OrderShippingAddress->Text(), "Москва, Тверская 1");
    Sent.reject();
    EXPECT_TRUE(Answer.Messages.isEmpty()) << Answer.Messages.join("\n").toStdString();
}

TEST_F(OrderingTest, TheJournalCopiesAnOrderIntoTheCartAndDeletesAnOrderWhenConfirmed)
{
    InstallCatalogFrames();
    RawExec({"INSERT INTO customer_order (_id, fcustomer_id, fnumber, fdate, fstate_id) VALUES (40, 5, '10040', "
             "'01.03.2026', 1), (41, 5, '', '02.03.2026', 0)"});
    AddProductToCart(false, 1, 40, "N-1", "", "Товар 1", "", "", "", 0, "", 1, 10, 10, 3, 3);
    AddProductToCart(false, 2, 41, "N-2", "", "Товар 2", "", "", "", 0, "", 1, 10, 10, 5, 3);
    AppConst->SetCurrentCart(-1);
    TfFrameOrders Journal;
    QList<int> Codes;
    Journal.SetOnFrameEvent([&](TfFrameBase *, int Code, QObject *) { Codes << Code; });
    Journal.resize(900, 300);
    Journal.show();
    ASSERT_TRUE(WaitUntil([&] { return Journal.Grid()->DataLoaded() && Journal.Grid()->FocusedData(); }));
    auto Button = [&](QAction *Action) {
        for (QToolButton *Candidate : Journal.findChildren<QToolButton *>())
            if (Candidate->defaultAction() == Action)
                return Candidate;
        return static_cast<QToolButton *>(nullptr);
    };
    auto Focus = [&](int OrderId) {
        for (int Node = 0; Node < Journal.Grid()->NodeCount(); ++Node)
            if (Journal.Grid()->NodeData(Node)->ID() == OrderId)
                Journal.Grid()->FocusNode(Node, false);
        return Journal.Grid()->FocusedData() && Journal.Grid()->FocusedData()->ID() == OrderId;
    };

    // Copying the sent order fills the (empty) current cart with its lines and tells the main window.
    ASSERT_TRUE(Focus(40));
    TModalAnswer Answer(mrNo);
    Answer.OnWindow = [](QWidget *Modal) {
        auto *Window = qobject_cast<TfOrderToCart *>(Modal);
        ASSERT_NE(Window, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return Window->aClose->isEnabled(); }));
        Window->aClose->trigger();
    };
    ASSERT_TRUE(Button(Journal.aOrderToCart));
    Button(Journal.aOrderToCart)->click();
    EXPECT_EQ(RawValue("select group_concat(fproduct_id||'|'||fqty) from customer_order_product where forder_id=-1"),
              "1|3.0");
    EXPECT_TRUE(Codes.contains(fmCartChanged));

    // Deleting asks first: No keeps the order, Yes takes it and its lines away.
    ASSERT_TRUE(Focus(41));
    // An order's date is stored without a time: the journal shows the date alone, in its column and its question.
    const int DateColumn = Journal.Grid()->GridColumnIndexByField("fdate");
    ASSERT_GE(DateColumn, 0);
    EXPECT_EQ(Journal.Grid()->GetCellText(Journal.Grid()->FocusedNode(), DateColumn), "02.03.2026");
    const int Rows = Journal.Grid()->NodeCount();
    Button(Journal.aOrderDelete)->click();
    ASSERT_EQ(Answer.Messages.size(), 1);
    EXPECT_EQ(Answer.Messages[0], "<b>Удалить</b> заказ №  от 02.03.2026?");
    EXPECT_EQ(RawValue("select count(*) from customer_order where _id=41"), "1");
    Answer.SetAnswer(mrYes);
    Button(Journal.aOrderDelete)->click();
    EXPECT_EQ(RawValue("select count(*) from customer_order where _id=41"), "0");
    EXPECT_EQ(RawValue("select count(*) from customer_order_product where forder_id=41"), "0");
    EXPECT_EQ(Journal.Grid()->NodeCount(), Rows - 1);
    EXPECT_TRUE(Focus(40));
}

// The order's note shows a scroll bar only once its text does not fit.
TEST_F(OrderingTest, TheEmptyNoteShowsNoScrollBarUntilItsTextOverflows)
{
    TModalAnswer Answer;
    Answer.OnWindow = [](QWidget *Modal) { Modal->close(); };
    TfCustomerOrder Window;
    OpenNewOrder(Window);
    Window.show();
    QCoreApplication::processEvents();
    QPlainTextEdit *Note = Window.OrderAnnotation;
    EXPECT_FALSE(Note->verticalScrollBar()->isVisible());
    for (int Line = 0; Line < 6; ++Line) {
        QTest::keyClicks(Note, QString("line %1").arg(Line));
        QTest::keyClick(Note, Qt::Key_Return);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(Note->verticalScrollBar()->isVisible());
    Window.reject();
}

} // namespace
