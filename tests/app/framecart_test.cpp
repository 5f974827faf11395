// Tests of the cart frame on the small demo catalog: lines re-priced at load with their totals, the values other
// windows read, new, renamed and deleted carts (the deleted one never stays the program's cart), editing a line with
// quantities a line cannot hold, deleting a line and exporting the cart.
#include "TestPrint.h"
#include "TestWait.h"
#include "app/dialogs/uDialogAddToCart.h"
#include "app/frames/uFrameCart.h"
#include "app/main/uCatalogFrames.h"
#include "app/main/uMainServices.h"
#include "controls/KoTabs.h"
#include "controls/uEditBtnEx.h"
#include "controls/uVTGrid.h"
#include "controls/usHtmlLabel.h"
#include "core/support/localdb_fixture.h"
#include "core/uAppEnvGridViews.h"
#include "core/uCipher.h"
#include "core/uCustomer.h"
#include "core/uOrdersData.h"
#include "support/catalog_fixture.h"
#include "support/modal_answer.h"
#include "support/screenshot.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <limits>

namespace
{

// Fixture that puts three lines with known quantities into cart -1 and builds a cart frame over
// them. A test changes the store or the catalog through the raw SQL helpers, drives the frame,
// then compares what the grid, the footer and the orders database say. The frame's dialogs are
// replaceable static hooks, so a test can answer them from code; they outlive a test, which is why
// the fixture saves and restores them.
class FrameCartTest : public TCatalogTest
{
protected:
    // The order matters: the constants are loaded before the stock field is set over them, and the
    // catalog prices are fixed before a test makes its frame, because the frame re-prices the
    // lines as it loads.
    void SetUp() override
    {
        TCatalogTest::SetUp();
        AppConst->LoadLocalConst();
        AppConst->SetStockField("fstate");
        FreeCustomer();
        LoadGridViews();
        // These hooks are static members shared by all tests of the program, so the values found
        // here are put back in TearDown.
        SavedLine = TfFrameCart::LineDialog;
        SavedPicker = TfFrameCart::PickerDialog;
        SavedSaveFile = TfFrameCart::SaveFileDialog;
        SavedTextInput = TfFrameCart::TextInputDialog;
        // Known prices and stock: 12.3456 shows as 12.35.
        RawExec(CatalogDBFile, {"UPDATE products SET fprice=12.3456, fstate=4 WHERE _id=1",
                                "UPDATE products SET fprice=100, fstate=9 WHERE _id=2"});
        // The stored prices 1 and 5 differ from the catalog's 12.3456 and 100 on purpose: a line
        // still showing them was not re-priced.
        Line(-1, 1, 3, 1);
        Line(-1, 2, 2, 5);
        Line(-1, 999999, 1, 7.5); // the catalog no longer holds it
    }
    void TearDown() override
    {
        // Hooks set by the tests capture locals by reference; one left in place would point into a
        // finished test's stack when the next test opened that dialog.
        TfFrameCart::LineDialog = SavedLine;
        TfFrameCart::PickerDialog = SavedPicker;
        TfFrameCart::SaveFileDialog = SavedSaveFile;
        TfFrameCart::TextInputDialog = SavedTextInput;
        FreeCustomer();
    }

    static void RawExec(const QString &File, const QStringList &Statements) { TLocalDbTest::RawExec(File, Statements); }
    static QStringList RawRows(const QString &Sql) { return TLocalDbTest::RawRows(OrdersDBFile, Sql); }
    // Stores a line straight through the order data code, without a frame, so an open frame sees
    // it after a reload. The name holds angle brackets to show where the frame must escape text
    // for HTML and where it must leave it as it is.
    static void Line(int Cart, int Product, double Qty, double Price)
    {
        AddProductToCart(true, Product, Cart, QString("N-%1").arg(Product), "", QString("Товар <%1>").arg(Product), "",
                         "", "", 0, "", 1, Price, Price, Qty, 0);
    }

    // Builds a frame without a parent, owned by the caller, and waits until its grid has loaded.
    // The handler writes into the fixture, which outlives the frame a test holds locally; events
    // sent during construction come before the handler and are not recorded.
    std::unique_ptr<TfFrameCart> MakeFrame()
    {
        std::unique_ptr<TfFrameCart> Frame(CreateFrameCart(nullptr, nullptr));
        Frame->SetOnFrameEvent([this](TfFrameBase *, int Code, QObject *) { Sent << Code; });
        Frame->resize(900, 300);
        Loaded(*Frame);
        return Frame;
    }
    // Waits for both conditions: data must be there and no load may be running. False means the
    // wait ran out.
    static bool Loaded(TfFrameCart &Frame)
    {
        return WaitUntil([&] { return Frame.Grid()->DataLoaded() && !Frame.Grid()->Loading(); });
    }
    // Takes hidden labels too and keeps the order of the child objects, so it suits a check that a
    // text exists but not one about position or count.
    static QStringList FooterTexts(TfFrameCart &Frame)
    {
        QStringList Texts;
        for (auto *Label : Frame.pFooter->findChildren<TsHtmlLabel *>())
            Texts << Label->Caption();
        return Texts;
    }

    // The texts of the footer labels that show, left to right.
    static QStringList ShownFooterTexts(TfFrameCart &Frame)
    {
        // Visibility is asked relative to the footer, so a label counts as shown even when the
        // window itself was never opened.
        QList<TsHtmlLabel *> Labels;
        for (auto *Label : Frame.pFooter->findChildren<TsHtmlLabel *>())
            if (Label->isVisibleTo(Frame.pFooter))
                Labels << Label;
        // Child order follows creation, not place, hence the sort by x.
        std::sort(Labels.begin(), Labels.end(), [](auto *A, auto *B) { return A->x() < B->x(); });
        QStringList Texts;
        for (auto *Label : Labels)
            Texts << Label->Caption();
        return Texts;
    }

    // Codes of the frame's events in the order they came.
    QList<int> Sent;
    TCartLineDialog SavedLine;
    TPickerDialog SavedPicker;
    TSaveFileDialog SavedSaveFile;
    TTextInputDialog SavedTextInput;
};

TEST_F(FrameCartTest, LinesAreRepricedAtLoadAndTheTotalsShowBelow)
{
    auto Frame = MakeFrame();
    // Product 1 becomes 3 x 12.35 = 37.05: the price is rounded before it is multiplied, as 3 x
    // 12.3456 would give 37.04. The product missing from the catalog keeps its price of 7.5 and
    // gets stock 0.
    EXPECT_EQ(RawRows("select fproduct_id, fqty, fprice, famount, fstate from customer_order_product where "
                      "forder_id=-1 order by _id"),
              (QStringList{"1|3.0|12.35|37.05|4", "2|2.0|100.0|200.0|9", "999999|1.0|7.5|7.5|0"}));
    // 37.05 + 200 + 7.5 = 244.55, and 3 + 2 + 1 = 6 pieces.
    EXPECT_DOUBLE_EQ(Frame->GetFloatValue("total"), 244.55);
    EXPECT_DOUBLE_EQ(Frame->GetFloatValue("quantity"), 6);
    // A name the frame does not know reads as zero.
    EXPECT_EQ(Frame->GetFloatValue("other"), 0);
    EXPECT_EQ(Frame->GetIntValue("cartid"), -1);
    EXPECT_EQ(AppConst->CurrentCart(), -1);
    double Qty = 0, Amount = 0;
    ASSERT_TRUE(Frame->GetProductTotals(2, Qty, Amount));
    EXPECT_EQ(Qty, 2);
    EXPECT_EQ(Amount, 200);
    // Qty still holds 2 from the call before, so the zero below shows that a failed lookup clears
    // the output instead of leaving the old value.
    EXPECT_FALSE(Frame->GetProductTotals(5, Qty, Amount));
    EXPECT_EQ(Qty, 0);
    const QStringList Footer = FooterTexts(*Frame);
    EXPECT_TRUE(Footer.contains("<p align=\"right\"><font size=\"9px\"><b>Итоги:</b></font></p>"))
        << Footer.join("\n").toStdString();
    EXPECT_TRUE(Footer.contains("<p align=\"right\"><font size=\"9px\"><b>244.55</b></font></p>"))
        << Footer.join("\n").toStdString();
    EXPECT_TRUE(Sent.contains(fmCartSwitched));
    QString Stock;
    Frame->GetCartStockColumn(Stock);
    EXPECT_EQ(Stock, "fstate");
    // The margin is the height the frame needs besides the grid: tabs plus footer.
    EXPECT_EQ(Frame->Margin(), Frame->Tabs()->height() + Frame->pFooter->height());
    Frame->show();
    SaveScreenshot(*Frame, "framecart");
}

// Reloading the cart makes the grid's columns anew: the footer still shows one label per column, with the new total,
// and no label of the columns before is left under them.
TEST_F(FrameCartTest, AReloadedCartShowsOneFooterLabelPerColumn)
{
    auto Frame = MakeFrame();
    Frame->show();
    const QString Names = "<p align=\"right\"><font size=\"9px\"><b>Итоги:</b></font></p>";
    EXPECT_EQ(ShownFooterTexts(*Frame).filter("Итоги:"), QStringList{Names});
    // The count before the reload is the measure: a leftover label would raise it, a lost one
    // would lower it.
    const qsizetype Shown = ShownFooterTexts(*Frame).size();
    Line(-1, 2, 1, 5); // one more of product 2, re-priced to 100
    Frame->ReloadCart();
    // The grid was already loaded once, so waiting for the new total, 244.55 + 100, tells this
    // load from the earlier one.
    ASSERT_TRUE(WaitUntil([&] { return Frame->GetFloatValue("total") == 344.55 && !Frame->Grid()->Loading(); }));
    const QStringList After = ShownFooterTexts(*Frame);
    EXPECT_EQ(After.size(), Shown) << After.join("\n").toStdString();
    EXPECT_EQ(After.filter("Итоги:"), QStringList{Names});
    EXPECT_TRUE(After.contains("<p align=\"right\"><font size=\"9px\"><b>344.55</b></font></p>"))
        << After.join("\n").toStdString();
    EXPECT_FALSE(After.join("\n").contains("244.55")) << After.join("\n").toStdString();
}

// Closing a window whose cart grid has the focus moves the focus while the frame is being destroyed: the frame's
// watch of focus changes is gone by then (the sanitizer build reports a call on the half-destroyed frame otherwise).
TEST_F(FrameCartTest, AFrameDestroyedWhileItsGridHasTheFocusHearsNoMoreFocusChanges)
{
    // A second window gives the focus somewhere to go; it is declared before the frame and so
    // outlives it.
    QWidget Other;
    auto *Field = new QLineEdit(&Other);
    Other.show();
    auto Frame = MakeFrame();
    Frame->show();
    Frame->activateWindow();
    Frame->Grid()->setFocus();
    // Without real focus on the grid, destroying the frame would move nothing and the test would
    // prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return Frame->Grid()->hasFocus(); }));
    Frame.reset();
    // The focus moves on as usual afterwards.
    Other.activateWindow();
    Field->setFocus();
    EXPECT_TRUE(WaitUntil([&] { return Field->hasFocus(); }));
}

// A name column narrower than "Итоги:" (as the main window's designed size leaves it) still shows the caption whole:
// it ends where the column ends and takes its room from the columns before it.
TEST_F(FrameCartTest, TheTotalsCaptionStandsWholeOverANarrowNameColumn)
{
    auto Frame = MakeFrame();
    Frame->resize(283, 200); // the cart's width in the main window at its designed size
    Frame->show();
    TVTGrid &Grid = *Frame->Grid();
    // The column is looked up by field name, so the test does not depend on the column order.
    int Name = -1;
    for (int I = 0; I < Grid.ColumnCount(); ++I)
        if (Grid.GridColumnByIndex(I)->FieldName().compare("fname", Qt::CaseInsensitive) == 0)
            Name = I;
    ASSERT_GE(Name, 0);
    // Two widths too small for the caption and a wide one, so both borrowing room and plain
    // fitting are covered.
    for (const int Width : {12, 40, 200}) {
        SCOPED_TRACE(Width);
        // The user drags the column's edge: the header resizes it and reports the release.
        Grid.header()->resizeSection(Name, Width);
        // Resizing a section from code brings no mouse release, so one is sent by hand; sendEvent
        // delivers it before returning, and the footer can be checked at once.
        QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(2, 2),
                            Grid.header()->viewport()->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(Grid.header()->viewport(), &Release);
        TsHtmlLabel *Totals = nullptr;
        for (auto *Label : Frame->pFooter->findChildren<TsHtmlLabel *>())
            if (Label->isVisibleTo(Frame->pFooter) && Label->Caption().contains("Итоги:"))
                Totals = Label;
        ASSERT_TRUE(Totals);
        // Called for its effect on the label's measurements, not its result; the measured width is
        // read after it.
        Totals->GetHTMLHeight();
        const QMargins Margins = Totals->contentsMargins();
        const int Needed = Totals->MeasuredWidth() - Margins.left() - Margins.right() - 2;
        EXPECT_GE(Totals->width(), Needed);
        // Room taken from the columns before must not push the label past the footer's left edge.
        EXPECT_GE(Totals->x(), 0);
        // Header and footer have different origins, so the column's right edge goes through global
        // coordinates. A section at 100 with width 40 ends at 141 in the grid's viewport, the
        // extra one included.
        const int ColumnEnd =
            Frame->pFooter
                ->mapFromGlobal(Grid.viewport()->mapToGlobal(
                    QPoint(Grid.header()->sectionViewportPosition(Name) + Grid.header()->sectionSize(Name) + 1, 0)))
                .x();
        EXPECT_EQ(Totals->x() + Totals->width(), ColumnEnd);
    }
}

TEST_F(FrameCartTest, AnEmptyCartShowsNoSidewaysBar)
{
    // Removes the lines SetUp stored before the frame exists, so its first load finds an empty
    // cart.
    ClearOrderProducts(-1);
    auto Frame = MakeFrame();
    Frame->resize(400, 200); // narrower than the cart's columns
    Frame->show();
    // Lets pending layout and scroll bar updates run before the bar is looked at.
    QCoreApplication::processEvents();
    TVTGrid &Grid = *Frame->Grid();
    ASSERT_EQ(Grid.GetRecordCount(), 0);
    EXPECT_FALSE(Grid.horizontalScrollBar()->isVisible());
    // A line: the columns beyond the edge can be scrolled to.
    Line(-1, 1, 3, 1);
    Frame->ReloadCart();
    ASSERT_TRUE(WaitUntil([&] { return Grid.GetRecordCount() == 1 && !Grid.Loading(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Grid.horizontalScrollBar()->isVisible());
}

TEST_F(FrameCartTest, CartsAreMadeRenamedAndDeletedAndADeletedCartNeverStaysCurrent)
{
    auto Frame = MakeFrame();
    ASSERT_EQ(Frame->Tabs()->TabCount(), 1);
    Frame->NewCartTab();
    Frame->NewCartTab();
    ASSERT_TRUE(Loaded(*Frame));
    EXPECT_EQ(Frame->Tabs()->TabCount(), 3);
    EXPECT_EQ(Frame->CurrentCart()->Title, "Корзина 3");
    // New carts count downwards from -1, so the third cart has the order id -3 while its tab index
    // is 2.
    EXPECT_EQ(AppConst->CurrentCart(), -3);
    EXPECT_EQ(Frame->Grid()->GetRecordCount(), 0);
    EXPECT_EQ(Frame->Tabs()->GetTabData(2)->Color, CurrentCartTabColor);
    EXPECT_EQ(Frame->Tabs()->GetTabData(0)->Color, clNone);

    // Stands in for the input box: Text arrives with the present title and leaves with the new
    // one, and true means the user accepted.
    TfFrameCart::TextInputDialog = [](QWidget *, const QString &Caption, const QString &Prompt, QString &Text) {
        EXPECT_EQ(Caption, "Изменить название");
        EXPECT_EQ(Prompt, "Название");
        EXPECT_EQ(Text, "Корзина 3");
        Text = "Дача <&>";
        return true;
    };
    Frame->aCartRename->trigger();
    // The store keeps the title as typed, while the tab caption is HTML and needs it escaped.
    EXPECT_EQ(RawRows("select ftitle from customer_cart where forder_id=-3"), QStringList{"Дача <&>"});
    EXPECT_TRUE(Frame->Tabs()->GetTabData(2)->Caption.endsWith("Дача &lt;&amp;&gt;"));

    // Deleting the current cart with a line in it, as its close button does.
    Line(-3, 1, 1, 1);
    {
        // The answer object lives just for this block, so each question below gets its own answer
        // and its own list of messages.
        TModalAnswer Answer(mrYes);
        Frame->Tabs()->RemoveTab(2, true, false);
        ASSERT_EQ(Answer.Messages.size(), 1);
        EXPECT_EQ(Answer.Messages[0], "<b>Удалить</b> корзину: «Дача &lt;&amp;&gt;» <br>и ее содержимое?");
    }
    EXPECT_TRUE(RawRows("select _id from customer_cart where forder_id=-3").isEmpty());
    // The cart's lines must go with it, or they would stay in the store under an order id that no
    // cart has.
    EXPECT_TRUE(RawRows("select _id from customer_order_product where forder_id=-3").isEmpty());
    // The switch to another cart may finish later, so the test waits until the frame and the
    // program name the same cart.
    ASSERT_TRUE(
        WaitUntil([&] { return Frame->CurrentCart() && AppConst->CurrentCart() == Frame->CurrentCart()->OrderId; }));
    EXPECT_NE(AppConst->CurrentCart(), -3);
    ASSERT_TRUE(Loaded(*Frame));

    // Answering no keeps the cart and its colour.
    {
        TModalAnswer Answer(mrNo);
        Frame->Tabs()->RemoveTab(1, true, false);
    }
    EXPECT_EQ(Frame->Tabs()->TabCount(), 2);
    EXPECT_EQ(Frame->Tabs()->GetTabData(Frame->Tabs()->TabIndex())->Color, CurrentCartTabColor);
    {
        TModalAnswer Answer(mrYes);
        Frame->Tabs()->RemoveTab(1, true, false);
    }
    // With carts -3 and -2 gone, the first cart is left and must have become the current one.
    ASSERT_TRUE(WaitUntil([&] { return Frame->Tabs()->TabCount() == 1 && AppConst->CurrentCart() == -1; }));
    // The last cart stays.
    {
        TModalAnswer Answer(mrOK);
        Frame->Tabs()->RemoveTab(0, true, false);
        EXPECT_EQ(Answer.Messages, QStringList{"Нельзя удалить последнюю корзину!"});
    }
    EXPECT_EQ(Frame->Tabs()->TabCount(), 1);
    EXPECT_EQ(RawRows("select forder_id, forder from customer_cart"), QStringList{"-1|0"});
}

TEST_F(FrameCartTest, EditedLinesShowOnlyQuantitiesALineCanHold)
{
    auto Frame = MakeFrame();
    TVTGrid &Grid = *Frame->Grid();
    Grid.FocusNode(0, false);
    double Returned = 0, Shown = 3;
    int Calls = 0;
    TfFrameCart::LineDialog = [&](TVTGrid &, int ProductId, QString &, int &, double &Amount, double &Price,
                                  double &BasePrice, double &Quantity, int CartOrderId) {
        ++Calls;
        EXPECT_EQ(ProductId, 1);
        EXPECT_EQ(CartOrderId, -1);
        EXPECT_EQ(Quantity, Shown);
        Quantity = Returned;
        Price = 12.35;
        BasePrice = 12.35;
        // For 4 pieces this is 4 x 12.35 = 49.4.
        Amount = Returned * 12.35;
        // The dialog stores what it accepts.
        if (Returned > 0 && Returned < 1e9) {
            // Of the quantities used here only 4 gets this far. NaN fails both comparisons as
            // well, so the store keeps the last good line, which the frame must then fall back to.
            TNativeQuerySqlite3 Query(OrdersDBFile);
            Query.SetSQL("UPDATE customer_order_product SET fqty=?, famount=? WHERE forder_id=-1 AND fproduct_id=1");
            Query.BindFloat(0, Quantity);
            Query.BindFloat(1, Amount);
            Query.ExecSQL();
        }
        return true;
    };
    Frame->Notify(fmCartChanged, nullptr); // the actions follow the dialog being there
    ASSERT_TRUE(Loaded(*Frame));
    // The notification may have loaded the rows anew, so the line is focused again before its
    // action is checked.
    Grid.FocusNode(0, false);
    ASSERT_TRUE(Frame->aCartEditQty->isEnabled());

    Returned = 4;
    Frame->aCartEditQty->trigger();
    EXPECT_EQ(Grid.FocusedAsFloat("FQTY"), 4);
    // 207.5 is the other two lines, 200 + 7.5, which the edit must not touch.
    EXPECT_DOUBLE_EQ(Frame->GetFloatValue("total"), 49.4 + 207.5);
    // From here the dialog must be offered the stored 4 each time, never the bad quantity of the
    // round before.
    Shown = 4;

    // The dialog refuses such quantities; should one come back, the grid shows the stored line instead.
    for (const double Bad :
         {0.0, -2.0, 1e12, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        Returned = Bad;
        Grid.FocusNode(0, false);
        Frame->EditLine();
        ASSERT_TRUE(Loaded(*Frame));
        // Row 0 is read directly, so the check does not depend on where the focus is after the
        // reload.
        EXPECT_EQ(Grid.NodeData(0)->AsFloat(Grid.FieldIndexByName("FQTY")), 4) << Bad;
        EXPECT_DOUBLE_EQ(Frame->GetFloatValue("total"), 49.4 + 207.5) << Bad;
    }
    // One good edit and five bad ones: this proves that each bad quantity really went through the
    // dialog.
    EXPECT_EQ(Calls, 6);
}

TEST_F(FrameCartTest, DeletedLinesLeaveTheStoreAndExportWritesTheRows)
{
    auto Frame = MakeFrame();
    TVTGrid &Grid = *Frame->Grid();
    // Row 1 is product 2, the line worth 200.
    Grid.FocusNode(1, false);
    {
        TModalAnswer Answer(mrYes);
        Frame->DeleteLine();
        ASSERT_EQ(Answer.Messages.size(), 1);
        EXPECT_EQ(Answer.Messages[0],
                  "Вы действительно хотите <b>удалить</b> позицию <b>«Товар &lt;2&gt;»</b> из корзины?<br>");
    }
    EXPECT_EQ(RawRows("select fproduct_id from customer_order_product where forder_id=-1 order by _id"),
              (QStringList{"1", "999999"}));
    EXPECT_EQ(Grid.GetRecordCount(), 2);
    // 37.05 + 7.5 remain.
    EXPECT_DOUBLE_EQ(Frame->GetFloatValue("total"), 44.55);

    QTemporaryDir Dir;
    TfFrameCart::SaveFileDialog = [&](QWidget *, const QString &Caption, const QString &Start, const QString &) {
        EXPECT_EQ(Caption, "Сохранить таблицу заказа");
        EXPECT_EQ(Start, DataDir + "Корзина.csv");
        // The chosen name has no extension; the checks below expect the frame to add .csv to the
        // file, the message and the remembered name.
        return Dir.filePath("заказ");
    };
    {
        TModalAnswer Answer(mrOK);
        Frame->ExportCart();
        ASSERT_EQ(Answer.Messages.size(), 1);
        EXPECT_EQ(Answer.Messages[0], QString("Файл «заказ.csv» сохранен по пути: «%1»").arg(Dir.path()));
    }
    QFile File(Dir.filePath("заказ.csv"));
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QStringList Lines = QString::fromUtf8(File.readAll()).split('\n', Qt::SkipEmptyParts);
    // A heading row and the two remaining lines.
    ASSERT_EQ(Lines.size(), 3);
    EXPECT_TRUE(Lines[1].contains("Товар <1>"));
    // Either decimal separator is accepted, so the test does not hang on the locale.
    EXPECT_TRUE(Lines[1].contains("37.05") || Lines[1].contains("37,05")) << Lines[1].toStdString();
    EXPECT_EQ(ConfigReadString("windows/FRAME_CART/ExportCartDialog/FileName", ""), Dir.filePath("заказ.csv"));

    // A file that cannot be written is said so.
    TfFrameCart::SaveFileDialog = [&](QWidget *, const QString &, const QString &, const QString &) {
        // The folder does not exist, so opening the file for writing fails.
        return Dir.filePath("нет/такой/папки.csv");
    };
    TModalAnswer Answer(mrOK);
    Frame->ExportCart();
    ASSERT_EQ(Answer.Messages.size(), 1);
    EXPECT_TRUE(Answer.Messages[0].startsWith("Не удалось сохранить файл «папки.csv»"))
        << Answer.Messages[0].toStdString();
}

TEST_F(FrameCartTest, ADealerPicksTheCustomerForWhomTheCartIs)
{
    // SetUp has already loaded the local constants, so they are loaded again for the new login
    // mode to take effect.
    AppConst->SetLocalValue(TLocalConst::LoginMode, EncryptStoredText("3"));
    AppConst->LoadLocalConst();
    AppConst->SetFixedDealerId(12);
    // Customers 40 and 41 belong to dealer 12 and customer 42 to dealer 13, which is why the
    // picker's query has to filter by dealer.
    RawExec(OrdersDBFile, {"INSERT INTO customer (_id, fnumber, fname, femail, fdealer_id, fdiscount_value) VALUES "
                           "(40, 'К-40', 'Первый', 'one@example.com', 12, 0), "
                           "(41, 'К-41', 'Второй <ООО>', 'two@example.com', 12, -5), "
                           "(42, 'К-42', 'Чужой', 'other@example.com', 13, 0)"});
    AppConst->SetCurrentCustomerId(40);
    // Drops the customer object held so far, so that the frame starts with customer 40.
    FreeCustomer();
    auto Frame = MakeFrame();
    EXPECT_TRUE(Frame->pClientData->isVisibleTo(Frame.get()));
    EXPECT_EQ(Frame->EditCustomer->Text(), "Первый");
    EXPECT_TRUE(Frame->CustomerInfo->Caption().startsWith("Номер клиента: <b>К-40</b>"));
    // The field is captioned, and its button shows its glyph without the mouse over it.
    EXPECT_TRUE(Frame->LabelCustomer->isVisibleTo(Frame.get()));
    EXPECT_EQ(Frame->LabelCustomer->text(), "Клиент:");
    // Grabbing draws the button into an image with no mouse involved; enough dark pixels mean that
    // the glyph was painted.
    const QImage Button = Frame->EditCustomer->GetButton()->grab().toImage();
    int Dark = 0;
    for (int Y = 0; Y < Button.height(); ++Y)
        for (int X = 0; X < Button.width(); ++X)
            Dark += qGray(Button.pixel(X, Y)) < 128;
    EXPECT_GE(Dark, 9);

    QString Select;
    TfFrameCart::PickerDialog = [&](const TPickerRequest &Request, int &Chosen) {
        EXPECT_EQ(Request.Name, "selectcustomer");
        Select = Request.SelectSQL;
        Chosen = 41;
        return true;
    };
    QTest::mouseClick(Frame->EditCustomer->GetButton(), Qt::LeftButton);
    EXPECT_TRUE(Select.contains("fdealer_id=12"));
    EXPECT_EQ(GetCustomer()->Id(), 41);
    // The edit field holds plain text, so the angle brackets stay unescaped here.
    EXPECT_EQ(Frame->EditCustomer->Text(), "Второй <ООО>");
    EXPECT_TRUE(Frame->CustomerInfo->Caption().contains("<b>-5%</b>")) << Frame->CustomerInfo->Caption().toStdString();
}

TEST_F(FrameCartTest, EditingALineOpensTheAddToCartDialogInCartModeAndShowsWhatItStored)
{
    auto Frame = MakeFrame();
    Frame->Grid()->FocusNode(0, false);
    TModalAnswer Answer;
    // Stays false if no dialog opens, so the check after EditLine covers that case as well.
    bool Cart = false;
    Answer.OnWindow = [&](QWidget *Window) {
        auto *Dialog = qobject_cast<TfDialogAddToCart *>(Window);
        // A failed assertion in this lambda leaves the lambda, not the test.
        ASSERT_TRUE(Dialog);
        Cart = Dialog->eQuantity->value() == 3; // the line's quantity, not a new line's
        Dialog->eQuantity->setValue(5);
        Dialog->aOK->trigger();
    };
    Frame->EditLine();
    EXPECT_TRUE(Cart);
    EXPECT_EQ(Frame->Grid()->FocusedAsFloat("FQTY"), 5);
    // 5 x 12.35 = 61.75, written by the real dialog, as this test sets no hook.
    EXPECT_EQ(RawRows("select fqty, famount from customer_order_product where forder_id=-1 and fproduct_id=1"),
              QStringList{"5.0|61.75"});
    EXPECT_DOUBLE_EQ(Frame->GetFloatValue("total"), 61.75 + 207.5);
}

TEST_F(FrameCartTest, TheMainWindowsOrderCommandReadsTheCartThroughItsServices)
{
    InstallCatalogFrames();
    const TMainServices &Services = MainServices();
    auto Frame = MakeFrame();
    // The services are callable fields, so they are checked to be set before the first one is
    // called.
    ASSERT_TRUE(Services.CartHasRows && Services.RecalcCart && Services.CartStockColumn);
    EXPECT_TRUE(Services.CartHasRows(*Frame));
    EXPECT_FALSE(Services.RecalcCart(*Frame)); // re-priced at load: nothing differs now
    RawExec(CatalogDBFile, {"UPDATE products SET fprice=13 WHERE _id=1"});
    // True reports that a price changed; the line is now 3 x 13 = 39.
    EXPECT_TRUE(Services.RecalcCart(*Frame));
    EXPECT_DOUBLE_EQ(Frame->GetFloatValue("total"), 39 + 207.5);
    EXPECT_EQ(Services.CartStockColumn(*Frame), "fstate");
    Frame->NewCartTab();
    ASSERT_TRUE(Loaded(*Frame));
    // The new cart is current and has no lines, so the answer follows the cart shown, not the
    // first one.
    EXPECT_FALSE(Services.CartHasRows(*Frame));
}

} // namespace
