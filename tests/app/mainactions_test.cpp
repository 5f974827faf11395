// The main window's commands: the menu items plug-ins find by name, what the menu shows for an installation, the
// closing question, the account commands and their login gate, order creation from the cart (price change notice,
// minimum order amount, login check, question) and the shut-down with requests, a download and notices running.
#include "ExchangeServer.h"
#include "app/frames/uFrameProducts.h"
#include "app/frames/uframecategory.h"
#include "app/main/uMainServices.h"
#include "controls/uVTGrid.h"
#include "controls/usHtmlLabel.h"
#include "core/uCategoryThread.h"
#include "core/uOrderCreate.h"
#include "support/mainwindow_fixture.h"
#include "support/modal_answer.h"
#include "support/screenshot.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

using namespace mainwintest;

namespace
{

// A cart frame with a total that re-pricing may change.
class TCartFrame : public TRecordingFrame
{
public:
    using TRecordingFrame::TRecordingFrame;
    // Total and Repriced start equal, so re-pricing reports no change until a test sets Repriced
    // to something else.
    double Quantity = 3;
    double Total = 1500;
    double Repriced = 1500;
    double GetFloatValue(const QString &Name) override
    {
        return Name == "quantity" ? Quantity : Name == "total" ? Total : 0;
    }
    // The cart id -1 comes back in OrdersShown as the first part of "-1 fstate".
    int GetIntValue(const QString &Name) override { return Name == "cartid" ? -1 : 0; }
};

// Builds the main window with a TCartFrame as its cart and with replaced services, so that order
// creation runs without a real cart or order window. A test sets the cart's numbers, triggers the
// window's actions, and reads the messages caught by TModalAnswer and the orders noted in
// OrdersShown.
class MainActions : public TMainWindowTest
{
protected:
    void SetUp() override
    {
        TMainWindowTest::SetUp();
        // Must be in place before Build makes the frames: Cart() and RecalcCart cast the cart
        // frame to TCartFrame without a check.
        CatalogFrameFactories().Cart = [](QWidget *Parent, int) -> TfFrameBase * { return new TCartFrame(Parent); };
        TMainServices &S = MainServices();
        S.CartHasRows = [](TfFrameBase &) { return true; };
        // Takes over the new total and tells whether it differed. With Total 1500 and Repriced 900
        // the first call gives true and leaves 900; a second call gives false.
        S.RecalcCart = [](TfFrameBase &Cart) {
            auto &C = static_cast<TCartFrame &>(Cart);
            const bool Changed = C.Total != C.Repriced;
            C.Total = C.Repriced;
            return Changed;
        };
        S.CartStockColumn = [](TfFrameBase &) { return QString("fstate"); };
        // Notes the call in place of opening an order window. It holds the fixture's pointer, so
        // TearDown has to drop it before the fixture goes.
        S.ShowCustomerOrder = [this](TfFrameBase *, int CartId, const QString &Stock) {
            OrdersShown.append(QString("%1 %2").arg(CartId).arg(Stock));
            return 0;
        };
    }
    void TearDown() override
    {
        // Puts back default services, which removes the lambda that points into this fixture; the
        // services outlive a single test.
        MainServices() = TMainServices();
        TMainWindowTest::TearDown();
    }
    TfMain &BuildWithMenu()
    {
        TfMain &Main = Build();
        Main.BuildMainMenu();
        return Main;
    }
    TCartFrame &Cart() { return *static_cast<TCartFrame *>(Window->FrameCart.data()); }
    // Logs a customer in by way of a server-style answer, without a request. Locked goes into
    // right_locked as text, 0 for an open account and 1 for a locked one. The ASSERT leaves just
    // this helper, so the calling test goes on after a failure here.
    void LogIn(int Locked)
    {
        TCustomerRecord Record;
        QString Error;
        ASSERT_TRUE(ReadCustomerRecord(nlohmann::ordered_json::parse(
                                           R"({"customer_id":"7","customer":{"number":"C-7","email":"a@example.com",
                                           "name":"Ann","right_locked":")" +
                                           std::to_string(Locked) + "\"}}"),
                                       Record, Error));
        GetCustomer()->SetLoginData(Record);
    }

    // One entry for each order window asked for, as cart id, blank, stock column.
    QStringList OrdersShown;
};

// Compares by object name, since that is what plug-ins search by; the visible texts change with
// the language.
QStringList Names(const QList<QAction *> &Items)
{
    QStringList Result;
    for (const QAction *Item : Items)
        Result << Item->objectName();
    return Result;
}

// For a person to look at: the window with its menu open and every entry's items beside it.
void SaveMenuScreenshot(TfMain &Main)
{
    // Without the variable no picture is made and the menu is left as it was.
    const QString Folder = qEnvironmentVariable("CATALOG_SCREENSHOTS");
    if (Folder.isEmpty())
        return;
    // Brings the items' visibility up to date first, then sizes the menu, which has not been shown
    // on screen and so has no layout to rely on.
    Main.pmMainPopup();
    Main.pmMain->adjustSize();
    const QPoint At = Main.bMainMenu->geometry().bottomLeft();
    QList<QPair<QAction *, QPixmap>> Subs;
    int Width = At.x() + Main.pmMain->width();
    // The first pass grabs the submenus and adds up their widths, because the picture's size must
    // be known before painting starts. Hidden entries and entries without a submenu are passed
    // over.
    for (QAction *Entry : Main.pmMain->actions())
        if (QMenu *Sub = Entry->menu(); Sub && Entry->isVisible()) {
            Sub->adjustSize();
            Subs.append({Entry, Sub->grab()});
            Width += Sub->width();
        }
    QPixmap Picture(std::max(Width, Main.width()), Main.height());
    Picture.fill(Qt::white);
    QPainter Painter(&Picture);
    Painter.drawPixmap(0, 0, Main.grab());
    Painter.drawPixmap(At, Main.pmMain->grab());
    int X = At.x() + Main.pmMain->width();
    for (const auto &[Entry, Sub] : Subs) {
        // Each submenu is drawn level with its entry and to the right of the one before, so they
        // do not cover each other.
        Painter.drawPixmap(X, At.y() + Main.pmMain->actionGeometry(Entry).y(), Sub);
        X += Sub.width();
    }
    // Painting has to be finished before the pixmap is saved.
    Painter.end();
    QDir().mkpath(Folder);
    Picture.save(QDir(Folder).filePath("mainwindow_menu.png"));
}

TEST_F(MainActions, TheMenuHoldsTheNamedItemsInTheirOrder)
{
    TfMain &Main = BuildWithMenu();
    EXPECT_EQ(Names(Main.pmMain->actions()),
              QStringList({"MENU_ITEM_FILE", "MENU_ITEM_ACCOUNT", "MENU_ITEM_EDIT", "MENU_ITEM_SERVICE",
                           "MENU_ITEM_HELP", "MENU_ITEM_SEP", "MENU_ITEM_EXIT"}));
    // Separators are actions too and have names, so MENU_ITEM_MANUAL_SEP counts as an item in the
    // order.
    const struct {
        const char *Parent;
        QStringList Items;
    } Subs[] = {{"MENU_ITEM_FILE", {"MENU_ITEM_PRINT", "MENU_ITEM_FAVPRODUCTS"}},
                {"MENU_ITEM_ACCOUNT", {"MENU_ITEM_ACCOUNT_LOGIN", "MENU_ITEM_ACCOUNT_LOGOUT"}},
                {"MENU_ITEM_EDIT", {"MENU_ITEM_ORDER_CREATE", "MENU_ITEM_ORDERCLEAR"}},
                {"MENU_ITEM_SERVICE", {"MENU_ITEM_APP_SETUP", "MENU_ITEM_CLIENTDISCOUNT"}},
                {"MENU_ITEM_HELP", {"MENU_ITEM_MANUAL", "MENU_ITEM_MANUAL_SEP", "MENU_ITEM_ABOUT"}}};
    for (const auto &Sub : Subs) {
        QMenu *Menu = nullptr;
        // Menu stays null when no entry has the name, and the ASSERT then stops before it is used.
        for (QAction *A : Main.pmMain->actions())
            if (A->objectName() == Sub.Parent)
                Menu = A->menu();
        ASSERT_TRUE(Menu) << Sub.Parent;
        EXPECT_EQ(Names(Menu->actions()), Sub.Items) << Sub.Parent;
    }
    // An item shows its action and follows it; the action keeps its own name.
    auto *Login = Main.pmMain->findChild<QAction *>("MENU_ITEM_ACCOUNT_LOGIN");
    ASSERT_TRUE(Login);
    EXPECT_EQ(Login->text(), "Вход");
    // Leaving the program and leaving the account are told apart.
    auto *Logout = Main.pmMain->findChild<QAction *>("MENU_ITEM_ACCOUNT_LOGOUT");
    auto *Exit = Main.pmMain->findChild<QAction *>("MENU_ITEM_EXIT");
    ASSERT_TRUE(Logout && Exit);
    EXPECT_EQ(Exit->text(), "Выход");
    EXPECT_EQ(Logout->text(), "Выйти из кабинета");
    EXPECT_EQ(Main.aAccountLogin->objectName(), "aAccountLogin");
    // Disabling the window's action must reach the menu item, which is a separate QAction with its
    // own name.
    Main.aAccountLogin->setEnabled(false);
    EXPECT_FALSE(Login->isEnabled());
    EXPECT_EQ(Main.FileMenu->title(), "Файл");
    EXPECT_EQ(Main.ServiceMenu->title(), "Сервис");
    EXPECT_EQ(Main.aCloseApp->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(Main.aAppHelp->shortcut(), QKeySequence(Qt::Key_F1));
    SaveMenuScreenshot(Main);
    // Built again: the same items, not twice as many.
    Main.BuildMainMenu();
    EXPECT_EQ(Main.pmMain->actions().size(), 7);
}

TEST_F(MainActions, TheMenuShowsWhatTheInstallationOffers)
{
    TfMain &Main = BuildWithMenu();
    // Visibility and enabled states are worked out when the menu opens, so the test calls this
    // again after each change of settings or login.
    Main.pmMainPopup();
    EXPECT_EQ(Main.aImportFavoriteProducts->text(),
              QString("Импорт списка товаров в «%1»").arg(AppConst->FavoritesTitle()));
    ASSERT_TRUE(AppConst->FavoritesEnabled());
    EXPECT_TRUE(Main.aImportFavoriteProducts->isVisible());
    // "Файл" shows while it holds the favourites import, though the catalog print is hidden (no catalog reports).
    EXPECT_FALSE(Main.aCatalogPrint->isVisible());
    EXPECT_TRUE(Main.FileMenu->menuAction()->isVisible());
    EXPECT_FALSE(Main.aClientDiscount->isVisible()) << "the client discount is off by default";
    EXPECT_FALSE(Main.aAppHelp->isVisible()) << "no manual.pdf";
    EXPECT_FALSE(Main.aAppHelp->isEnabled());
    // The setting is stored encrypted. It takes effect in two steps: LoadLocalConst reads it
    // again, then pmMainPopup applies it to the menu.
    AppConst->SetLocalValue(TLocalConst::ClientDiscountAllowed, EncryptStoredText("1"));
    AppConst->LoadLocalConst();
    Main.pmMainPopup();
    EXPECT_TRUE(Main.aClientDiscount->isVisible());
    // Nobody logged in: only the login command.
    EXPECT_TRUE(Main.aAccountLogin->isEnabled());
    EXPECT_FALSE(Main.aAccountLogout->isEnabled());
    EXPECT_FALSE(Main.aAccount->isEnabled());
    LogIn(0);
    Main.pmMainPopup();
    EXPECT_FALSE(Main.aAccountLogin->isEnabled());
    EXPECT_TRUE(Main.aAccountLogout->isEnabled());
    EXPECT_TRUE(Main.aAccount->isEnabled());
}

TEST_F(MainActions, EscAsksBeforeTheProgramCloses)
{
    TfMain &Main = BuildWithMenu();
    // Answers each question with No and keeps its text. The window must survive that answer and
    // close after the same command is answered with Yes.
    TModalAnswer Answer(mrNo);
    Main.aCloseApp->trigger();
    EXPECT_EQ(Answer.Messages, QStringList{"Вы действительно хотите <b>закрыть программу</b>?"});
    EXPECT_TRUE(Main.isVisible());
    EXPECT_FALSE(Main.Closed());
    Answer.SetAnswer(mrYes);
    Main.aCloseApp->trigger();
    EXPECT_FALSE(Main.isVisible());
    EXPECT_TRUE(Main.Closed());
}

TEST_F(MainActions, LogoutInLoginModeOneWithTheLoginCancelledClosesWithoutAQuestion)
{
    // The expected outcome belongs to this login mode, so the test stops if the default is
    // another.
    ASSERT_EQ(AppConst->LoginMode(), 1);
    LogIn(0);
    TfMain &Main = BuildWithMenu();
    // No is the telling answer here: if a closing question came up, its text would be recorded and
    // the window would stay open.
    TModalAnswer Answer(mrNo);
    QStringList Windows;
    // Cancels the login dialog from inside the trigger call, which would otherwise wait for a
    // person. The name is noted first to show which window came up.
    Answer.OnWindow = [&](QWidget *Modal) {
        Windows << Modal->objectName();
        static_cast<QDialog *>(Modal)->reject();
    };
    Main.aAccountLogout->trigger();
    EXPECT_EQ(Windows, QStringList{"fCustomerLogin"});
    EXPECT_TRUE(Answer.Messages.isEmpty()) << "no closing question";
    EXPECT_FALSE(IsCustomerLoggedIn());
    EXPECT_TRUE(Main.Closed());
}

TEST_F(MainActions, TheStatusLineNamesTheCustomerAndIsEmptyOnceNobodyIsLoggedIn)
{
    LogIn(0);
    TfMain &Main = BuildWithMenu();
    Main.RefreshCustomerInfo();
    // The label takes HTML, so the angle brackets around the address must be escaped or the
    // address would be read as a tag.
    EXPECT_TRUE(Main.pCustomerInfo->Caption().contains("<b>Ann &lt;a@example.com&gt;</b>"))
        << Main.pCustomerInfo->Caption().toStdString();

    // What the status line says while the login dialog asks again after the log-out.
    TModalAnswer Answer(mrNo);
    QString WhileAsking;
    Answer.OnWindow = [&](QWidget *Modal) {
        // Read while the dialog is still open, because the window closes after the cancel and the
        // state in between would be lost.
        WhileAsking = Main.pCustomerInfo->Caption();
        SaveScreenshot(Main, QStringLiteral("mainwindow_loggedout"));
        static_cast<QDialog *>(Modal)->reject();
    };
    Main.aAccountLogout->trigger();
    ASSERT_FALSE(IsCustomerLoggedIn());
    // With the customer gone, an empty name and address must not leave a bare pair of brackets
    // behind.
    EXPECT_FALSE(WhileAsking.contains("&lt;")) << WhileAsking.toStdString();
    EXPECT_FALSE(WhileAsking.contains("&gt;")) << WhileAsking.toStdString();
    EXPECT_EQ(Main.pCustomerInfo->Caption(), QString());
}

TEST_F(MainActions, OrderCreationChecksPricesTheMinimumAndTheLogin)
{
    // The minimum is written to the catalog database and has effect once LoadCatalogConst has read
    // it.
    SetCatalogValue(CatalogDBFile, TCatalogConst::MinOrderAmount, "1000");
    AppConst->LoadCatalogConst();
    LogIn(0);
    TfMain &Main = BuildWithMenu();
    Main.UpdateActions();
    // Triggering a disabled action does nothing, so the checks below would say little without
    // this.
    ASSERT_TRUE(Main.aOrderCreate->isEnabled());
    TModalAnswer Answer(mrYes);

    // Re-pricing lowered the total below the minimum: the notice, then the error, no order.
    Cart().Repriced = 900;
    Main.aOrderCreate->trigger();
    // An ASSERT, as the next lines index both messages.
    ASSERT_EQ(Answer.Messages.size(), 2);
    EXPECT_EQ(Answer.Messages[0], CartPriceChangedText(1500, 900));
    EXPECT_EQ(Answer.Messages[1], MinimumOrderError(900, 1000));
    EXPECT_TRUE(OrdersShown.isEmpty());

    // Exactly the minimum may be ordered: the question, then the order window for the cart.
    Answer.Messages.clear();
    // The last attempt left Total at 900, so 1000 is a change again: the first message is the
    // price notice and the second the question.
    Cart().Repriced = 1000;
    Main.aOrderCreate->trigger();
    ASSERT_EQ(Answer.Messages.size(), 2);
    EXPECT_EQ(Answer.Messages[1], OrderCreateQuestion(3, 1000));
    // One blank before the currency symbol, and its dot ends the sentence.
    EXPECT_EQ(Answer.Messages[1],
              "В корзине количество <b>3 шт.</b> на сумму <b>1000.00 р.</b><br><br><b>Оформить заказ?</b>");
    EXPECT_EQ(OrdersShown, QStringList{"-1 fstate"});
    // The orders frame is told of the new order so that its journal can be brought up to date.
    EXPECT_TRUE(Frame(Main.FrameOrders)->Codes.contains(fmOrdersChanged));

    // A locked account: nothing happens, no message.
    Answer.Messages.clear();
    // The cart still holds 1000, which meets the minimum, so the lock alone stops the order. The
    // count of one below is the order made before.
    LogIn(1);
    Main.aOrderCreate->trigger();
    EXPECT_TRUE(Answer.Messages.isEmpty());
    EXPECT_EQ(OrdersShown.size(), 1);
}

TEST(OrderCreateTexts, MinimumAndMoney)
{
    // Without a catalog the currency has no symbol and no decimals.
    const struct {
        // The total is compared unrounded: 999.99 is refused although it would print as 1000
        // without decimals. A minimum of zero or less refuses nothing here.
        double Total, Minimum;
        bool Refused;
    } Cases[] = {{999.99, 1000, true}, {1000, 1000, false}, {1000.00001, 1000, false}, {5, 0, false}, {5, -10, false}};
    for (const auto &Case : Cases)
        EXPECT_EQ(!MinimumOrderError(Case.Total, Case.Minimum).isEmpty(), Case.Refused)
            << Case.Total << " " << Case.Minimum;
    // A difference of 0.00001 is taken as calculation noise, while 0.0001 already counts as a
    // changed price.
    EXPECT_FALSE(CartTotalsDiffer(10.00001, 10.00002));
    EXPECT_TRUE(CartTotalsDiffer(10.0001, 10.0002));
}

TEST_F(MainActions, ShutDownStopsRequestsDownloadsAndNotices)
{
    exchange::TExchangeServer Server;
    Server.Start();
    // The check is left unanswered, so its thread is sure to be waiting when the window closes.
    Server.SetFault("customer_check", {.Stall = true});
    Server.SetPace(16, 50);
    // A picture the server sends slowly (it needs no device token), so the download is in flight at the close.
    Server.SetImage("slow.jpg", std::string(100000, 'x'));
    TfMain &Main = BuildWithMenu();
    const QString Url = QString::fromStdString(Server.EndpointUrl());
    auto Request = std::make_unique<THTTPRequest>("POST");
    Request->SetURL(Url);
    Request->AddFormField("task", "customer_check");
    bool Answered = false;
    // The callback writes to a local variable, so the thread must have ended before the test
    // returns. Answered staying false shows that the request was stopped and not completed.
    THTTPRequestThread::Create(std::move(Request), [&](auto *, auto *, int &, qint64, qint64) { Answered = true; });
    auto Download = std::make_unique<THTTPRequest>("GET");
    Download->SetURL(QString::fromStdString(Server.EndpointUrl()) + "/get_image&pass=demo-key&n=slow.jpg");
    THTTPDownloadFileThread::Create(std::move(Download), {}, Root.path() + "/download.zip");
    // Both threads must be running before the close, or there would be nothing to stop and the
    // test would pass for no reason.
    ASSERT_TRUE(WaitFor([] { return RequestThreadCount() == 2; }));
    ASSERT_TRUE(Server.WaitForRequests(0, 100));
    TModalAnswer Answer(mrYes);
    Main.close();
    EXPECT_TRUE(Main.Closed());
    EXPECT_EQ(RequestThreadCount(), 0) << "every request thread was stopped before the window went";
    EXPECT_FALSE(Answered);
    Server.Stop();
}

TEST_F(MainActions, ShutDownEndsAProductLoadAndTheProductCount)
{
    // The program's product list and category tree, the other frames recording.
    const TCatalogFrameFactories Recording = CatalogFrameFactories();
    // InstallCatalogFrames replaces the whole set of factories. The recording set is therefore
    // saved before, the program's set copied after, and the recording set put back with two
    // factories exchanged. All of it must precede Build, which makes the frames.
    InstallCatalogFrames();
    const TCatalogFrameFactories Program = CatalogFrameFactories();
    CatalogFrameFactories() = Recording;
    CatalogFrameFactories().Products = Program.Products;
    CatalogFrameFactories().Category = Program.Category;
    // With counting switched off there would be no count to end at the close.
    ASSERT_EQ(AppConst->CountProducts(), 1);
    TfMain &Main = BuildWithMenu();
    auto *List = qobject_cast<TfFrameProducts *>(Main.FrameProducts.data());
    auto *Tree = qobject_cast<TfFrameCategory *>(Main.FrameCategory.data());
    ASSERT_TRUE(List && Tree);
    // Sent straight to the category tree, this starts the product list loading. Events are not run
    // from here to the close, so the load and the count cannot finish in between.
    Tree->Notify(fmShowGeneralList, nullptr);
    ASSERT_TRUE(List->Grid()->DataThread()) << "the general list is loading";
    ASSERT_TRUE(CategoryThreadRunning()) << "the count needs the main thread for every category";

    TModalAnswer Answer(mrYes);
    Main.close();
    ASSERT_TRUE(Main.Closed());
    // The list can still be read because Window keeps the closed window alive. A cancelled load
    // must leave no part of its rows behind.
    EXPECT_FALSE(List->Grid()->DataThread()) << "the product list's load was cancelled";
    EXPECT_FALSE(List->Grid()->DataLoaded());
    EXPECT_EQ(List->Grid()->GetRecordCount(), 0);
    // Destroys the window and its frames, so List and Tree must not be used from here on.
    Window.reset();
    EXPECT_TRUE(WaitFor([] { return !CategoryThreadRunning(); })) << "the count ended with the window";
    // The EXPECT above does not end the test, so this also runs after a failure and keeps the
    // count from reaching into the next test.
    StopCategoryThread(true);
}

} // namespace
