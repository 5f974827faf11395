// Tests of the window that fills the cart: the import settings (defaults from the cart grid's columns, kept between
// openings), the import and the order copy run to their end with the questions answered, the frame messages at the
// end, and a damaged file reported without touching the cart.
#include "app/dialogs/uOrderToCart.h"
#include "app/frames/uFrameBase.h"
#include "controls/uEditBtnEx.h"
#include "controls/uVTGrid.h"
#include "controls/usHtmlLabel.h"
#include "core/uFloatText.h"
#include "core/uLocalQuery.h"
#include "core/uOrdersData.h"
#include "support/catalog_fixture.h"
#include "support/modal_answer.h"
#include "support/screenshot.h"
#include "support/user_input.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace
{

// Drives the cart-filling window the way a user would and then checks what it says against what
// the orders database holds. The fixture takes two real catalog products and records the frame's
// event codes; a test then seeds cart or order rows, opens the window and starts the work. Because
// the work ends later, the tests wait for the close action to become enabled before they read the
// log, the state label or the cart. Where a question may appear, the prepared answer must be in
// place before the work starts.
constexpr int Cart = -1;

class OrderToCartWindowTest : public TCatalogTest
{
protected:
    // The joins keep only products that have both a description row and a manufacturer, and
    // ordering by id makes the same two come back each run. The size assertion matters because the
    // tests index Products[0] and Products[1] directly.
    void SetUp() override
    {
        TCatalogTest::SetUp();
        AppConst->LoadLocalConst();
        TNativeQuerySqlite3 Query(CatalogDBFile);
        Query.SetSQL("select p.fnumber, p.fname, p._id from products p inner join products_descr pd on "
                     "pd.product_id=p._id inner join manufacturer m on m._id=p.fidmanufacturer order by p._id limit 2");
        for (Query.Open(); !Query.Eof(); Query.Next())
            Products.push_back({Query.AsString(0), Query.AsString(1), Query.AsInteger(2)});
        ASSERT_EQ(Products.size(), 2u);
        // Codes are appended in arrival order, so a test can compare the whole sequence and not
        // just its members.
        Frame.SetOnFrameEvent([this](TfFrameBase *, int Code, QObject *) { Messages << Code; });
    }

    // Reads the rows back through a fresh query, in insertion order, as "number|quantity". A
    // quantity of 3 gives "|3", although the window's log prints the same amount as "3.00".
    QStringList CartNumbers(int OrderId = Cart)
    {
        auto Query = NewOrdersQuery();
        QStringList Numbers;
        OpenStatement(
            *Query,
            QString("select fnumber, fqty from customer_order_product where forder_id=%1 order by _id").arg(OrderId));
        for (; !Query->Eof(); Query->Next())
            Numbers << Query->AsString(0) + "|" + FloatToStrDot(Query->AsFloat(1));
        return Numbers;
    }

    // Each call overwrites the same import.csv. The local QFile closes when the function returns,
    // so the text is on disk before the window opens it.
    QString WriteCsv(const QByteArray &Text)
    {
        const QString Name = Root.filePath("import.csv");
        QFile File(Name);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Text);
        return Name;
    }

    // The close action being enabled is the sign that the run has ended, whether it succeeded or
    // failed.
    static bool Finished(TfOrderToCart &Window) { return Window.aClose->isEnabled(); }

    struct TProduct {
        QString Number, Name;
        int Id;
    };
    std::vector<TProduct> Products;
    TfFrameBase Frame;
    QList<int> Messages;
};

TEST_F(OrderToCartWindowTest, ImportRunsFromTheSettingsPanelAndKeepsTheSettings)
{
    // One row names a real product and leaves its name empty, the other has a number the catalog
    // lacks. The name in the expected log therefore cannot come from the file.
    const QString File =
        WriteCsv(("Код;Название;Кол-во\r\n" + Products[0].Number + ";;3\r\nНЕТ-ТАКОГО;;1\r\n").toUtf8());
    TVTGrid Grid;
    Grid.AddColumn("Название", "fname", Qt::AlignLeft, 100, false);
    Grid.AddColumn("Кол-во", "fqty", Qt::AlignRight, 50, false);
    {
        // The inner block destroys this window before the second one is created, so the values
        // seen there must have been stored outside it.
        TfOrderToCart Window(&Frame, -99999, Cart, &Grid);
        EXPECT_EQ(Window.windowTitle(), "Импорт в корзину из csv файла");
        // The window is not shown yet, so isVisible() would be false here; isVisibleTo() asks
        // whether the panel would appear along with it.
        EXPECT_TRUE(Window.pImportSettings->isVisibleTo(&Window));
        // Defaults: one caption line, the grid's quantity column, the first column when the grid has no number.
        EXPECT_EQ(Window.seSkipLine->value(), 1);
        EXPECT_EQ(Window.seColNumber->value(), 1);
        EXPECT_EQ(Window.seColQTY->value(), 2);
        EXPECT_FALSE(Window.aImport->isEnabled());
        Window.eFileName->SetText(Root.filePath("nothing.csv"));
        EXPECT_FALSE(Window.aImport->isEnabled());
        Window.eFileName->SetText(File);
        // The grid has its quantity in column 2, but in this file column 2 is the name and the
        // quantity is in column 3.
        Window.seColQTY->setValue(3);
        EXPECT_TRUE(Window.aImport->isEnabled());
        Window.show();
        SaveScreenshot(Window, "ordertocart_settings");

        Window.aImport->trigger();
        EXPECT_FALSE(Window.pImportSettings->isVisible());
        ASSERT_TRUE(WaitFor([&] { return Finished(Window); }));
        EXPECT_EQ(Window.ResultList->toPlainText(),
                  QString("В корзину добавлен товар № «%1», «%2» в количестве «3.00» штук\n"
                          "[Ошибка]: Товар № «НЕТ-ТАКОГО», «» не скопирован. Отсутствует в каталоге!")
                      .arg(Products[0].Number, Products[0].Name));
        EXPECT_TRUE(Window.LabelState->Caption().contains("idx:11"));
        EXPECT_TRUE(Window.LabelState->Caption().contains("Импорт завершен"));
        EXPECT_EQ(Messages, QList<int>({fmCartChanged, fmCartSwitched, fmReloadCart}));
        EXPECT_EQ(CartNumbers(), QStringList(Products[0].Number + "|3"));
        SaveScreenshot(Window, "ordertocart_done");
        Window.aClose->trigger();
        EXPECT_FALSE(Window.isVisible());
    }
    // There is no grid this time, so the 3 can only be the value kept from the first window.
    TfOrderToCart Again(&Frame, -99999, Cart, nullptr);
    EXPECT_EQ(Again.eFileName->Text(), File);
    EXPECT_EQ(Again.seColQTY->value(), 3);
}

TEST_F(OrderToCartWindowTest, OrderCopyStartsAtOnceAndAsksAboutTheCart)
{
    // The next-to-last argument is the quantity: the cart starts with 2 of the second product, and
    // order 5 holds 4 of the first.
    AddProductToCart(false, Products[1].Id, Cart, Products[1].Number, "", Products[1].Name, "", "", "", 0, "", 1, 1, 1,
                     2, 0);
    AddProductToCart(false, Products[0].Id, 5, Products[0].Number, "", Products[0].Name, "", "", "", 0, "", 1, 1, 1, 4,
                     0);
    TModalAnswer Answer(mrYes);
    TfOrderToCart Window(&Frame, 5, Cart, nullptr);
    EXPECT_EQ(Window.windowTitle(), "Копирование заказа в корзину");
    // Showing the window is enough to start the copy; no action is triggered.
    Window.show();
    EXPECT_FALSE(Window.pImportSettings->isVisible());
    ASSERT_TRUE(WaitFor([&] { return Finished(Window); }));
    EXPECT_EQ(Answer.Messages, QStringList("Ваша корзина содержит товары!<br>Очистить содержимое корзины?"));
    // Answering yes removed the earlier "|2" row, so only the copied line is left.
    EXPECT_EQ(CartNumbers(), QStringList(Products[0].Number + "|4"));
    EXPECT_TRUE(Window.LabelState->Caption().contains("Копирование завершено"));
    EXPECT_EQ(Messages, QList<int>({fmCartChanged, fmCartSwitched}));
}

TEST_F(OrderToCartWindowTest, DamagedFileIsReportedAndTheCartStays)
{
    AddProductToCart(false, Products[1].Id, Cart, Products[1].Number, "", Products[1].Name, "", "", "", 0, "", 1, 1, 1,
                     2, 0);
    const QString File = Root.filePath("broken.xlsx");
    QFile Broken(File);
    ASSERT_TRUE(Broken.open(QIODevice::WriteOnly));
    // The file begins with the zip signature that a real xlsx has, but filler follows it, so it
    // cannot be read as an archive.
    Broken.write(QByteArray("PK\x03\x04", 4) + QByteArray(300, 'x'));
    Broken.close();
    // Yes would empty the cart if the question came up, so an unchanged cart and an empty message
    // list together show that it was never asked.
    TModalAnswer Answer(mrYes);
    TfOrderToCart Window(&Frame, -99999, Cart, nullptr);
    Window.eFileName->SetText(File);
    Window.show();
    Window.aImport->trigger();
    ASSERT_TRUE(WaitFor([&] { return Finished(Window); }));
    EXPECT_TRUE(Answer.Messages.isEmpty());
    EXPECT_TRUE(Window.ResultList->toPlainText().startsWith("[Ошибка]: "));
    EXPECT_TRUE(Window.ResultList->toPlainText().contains("broken.xlsx"))
        << Window.ResultList->toPlainText().toStdString();
    EXPECT_TRUE(Window.LabelState->Caption().contains("Импорт не выполнен"));
    EXPECT_EQ(CartNumbers(), QStringList(Products[1].Number + "|2"));
    SaveScreenshot(Window, "ordertocart_damaged");
}

// A sheet without a single row to take is found out before the cart is asked about: nothing is cleared, the window
// says why, and it never shows the import as done. Rows that exist but add nothing are not reported as done either.
TEST_F(OrderToCartWindowTest, AnEmptySheetLeavesTheCartAsItWasAndIsNoSuccess)
{
    AddProductToCart(false, Products[1].Id, Cart, Products[1].Number, "", Products[1].Name, "", "", "", 0, "", 1, 1, 1,
                     2, 0);
    // Result is matched as a part of the log, so a case may give only a fragment. Questions is
    // compared whole, and an empty list means that no question may appear.
    struct TCase {
        QByteArray Sheet;
        QString State, Result;
        QStringList Questions;
    };
    const TCase Cases[] = {
        {"", "Импорт не выполнен", "[Ошибка]: В файле «import.csv» нет строк с кодом и количеством товара", {}},
        {"Код;Название;Кол-во\r\n;;\r\n", "Импорт не выполнен", "нет строк с кодом и количеством товара", {}},
        // A row to take: the cart is asked about, and kept.
        {"Код;Название;Кол-во\r\nНЕТ-ТАКОГО;;1\r\n",
         "В корзину не добавлено ни одного товара",
         "«НЕТ-ТАКОГО», «» не скопирован. Отсутствует в каталоге!",
         {"Ваша корзина содержит товары!<br>Очистить содержимое корзины?"}},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Sheet.toStdString());
        const QString File = WriteCsv(Case.Sheet);
        // No is the answer that keeps the cart, so the seeded row must survive the third case too,
        // where the question is asked.
        TModalAnswer Answer(mrNo);
        Messages.clear();
        TfOrderToCart Window(&Frame, -99999, Cart, nullptr);
        Window.show();
        // The user types the file's name and the columns and presses "Выполнить".
        Window.eFileName->Edit()->selectAll();
        userinput::Type(Window.eFileName->Edit(), File);
        // Set explicitly, because without a grid the starting values depend on what earlier
        // windows stored.
        Window.seSkipLine->setValue(1);
        Window.seColQTY->setValue(3);
        auto *Run = Window.findChild<QWidget *>("bImport");
        ASSERT_NE(Run, nullptr);
        ASSERT_TRUE(Window.aImport->isEnabled());
        userinput::Click(Run);
        ASSERT_TRUE(WaitFor([&] { return Finished(Window); }));
        EXPECT_EQ(Answer.Messages, Case.Questions);
        EXPECT_EQ(CartNumbers(), QStringList(Products[1].Number + "|2"));
        EXPECT_TRUE(Window.ResultList->toPlainText().contains(Case.Result))
            << Window.ResultList->toPlainText().toStdString();
        EXPECT_TRUE(Window.LabelState->Caption().contains(Case.State)) << Window.LabelState->Caption().toStdString();
        EXPECT_FALSE(Window.LabelState->Caption().contains("Импорт завершен"));
        // Picture 11 goes with the completed state in the successful import, so neither its text
        // nor its picture may appear here.
        EXPECT_FALSE(Window.LabelState->Caption().contains("idx:11"));
        SaveScreenshot(Window, Case.Sheet.isEmpty() ? "ordertocart_emptysheet" : "ordertocart_nothingadded");
        Window.aClose->trigger();
    }
}

} // namespace
