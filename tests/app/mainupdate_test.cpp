// The main window's reactions to a catalog update offered by the exchange server: the notice of a downloaded
// package, and its installation, put off while the user works in another window (an order being made) and done
// once the main window is active again.
#include "DemoCatalogContent.h"
#include "ExchangeServer.h"
#include "app/dialogs/uCustomerOrder.h"
#include "app/frames/uFrameCart.h"
#include "app/frames/uFrameProducts.h"
#include "app/frames/uframecategory.h"
#include "app/main/uMainServices.h"
#include "controls/KoTabs.h"
#include "controls/htmlmarkup.h"
#include "controls/uSpeedButtonEx.h"
#include "controls/uVTGrid.h"
#include "controls/usHtmlLabel.h"
#include "core/support/freshen_test_support.h"
#include "core/support/localdb_fixture.h"
#include "core/uCategoryThread.h"
#include "core/uDigest.h"
#include "core/uFreshenSetup.h"
#include "core/uOrdersData.h"
#include "support/mainwindow_fixture.h"
#include "support/modal_answer.h"
#include "support/screenshot.h"
#include "support/user_input.h"

#include <QAction>
#include <QTest>

using namespace mainwintest;

namespace
{

// The dates of the installed and the newer catalog, and the product only the newer one holds.
const QString OldCatalogDate = QStringLiteral("15.01.2031");
const QString NewCatalogDate = QStringLiteral("01.02.2031");
// The installation timer ticks every millisecond in these tests: the window's own 5 s would only make them slow, and
// ticks this close come right after the notice arrives, before its slide has begun.
constexpr int TickMs = 1;
constexpr int NewProductId = 61;

// The geometry of a widget in its window's coordinates.
QRect InWindow(const QWidget *Widget)
{
    return QRect(Widget->mapTo(Widget->window(), QPoint(0, 0)), Widget->size());
}

// The designed text of the update status for a catalog date.
QString IdleStatus(const QString &Date)
{
    return "> <b>Обновление от " + Date + "</b> </font></p> ";
}

// Each tick of the window's installation timer as its own handler left it: whether the window was active, and
// whether the timer went on.
class TTickLog : public QList<std::pair<bool, bool>>
{
public:
    explicit TTickLog(TfMain &Main)
    {
        // Connected after the window's own handler, so it runs after it.
        FConnection = QObject::connect(Main.SetupUpdateIdleTimer, &QTimer::timeout, &Main, [this, &Main] {
            append({Main.isActiveWindow(), Main.SetupUpdateIdleTimer->isActive()});
        });
    }
    ~TTickLog() { QObject::disconnect(FConnection); }
    TTickLog(const TTickLog &) = delete;
    TTickLog &operator=(const TTickLog &) = delete;

private:
    QMetaObject::Connection FConnection;
};

class MainUpdateTest : public TMainWindowTest
{
protected:
    void SetUp() override
    {
        TMainWindowTest::SetUp();
        Server.Start();
        const QString Url = QString::fromStdString(Server.BaseUrl());
        SetCatalogValue(Demo.CatalogFile, TCatalogConst::ServerAddress, Url);
        SetPlainCatalogValue(Demo.CatalogFile, TCatalogConst::CatalogDate, OldCatalogDate);
        AppConst->SetDeviceUid(QStringLiteral("UID-MAINUPDATE"));
        AppConst->SetDeviceId(0);
        AppConst->SetCatalogHash(QString());
        AppConst->SetCurrentCart(0); // as at the program's start
        InstallCatalogFrames();
        // A cart line worth more than the catalog's minimum order, at the catalog's price, and a customer logged in.
        TNativeQuerySqlite3 Price(Demo.CatalogFile);
        Price.SetSQL("UPDATE products SET fprice = 250, fprice2 = 250, fprice3 = 250, fstate = 10 WHERE _id = 1");
        Price.ExecSQL();
        Price.SetSQL("UPDATE products SET fprice = 100, fprice2 = 100, fprice3 = 100, fstate = 10 WHERE _id = 2");
        Price.ExecSQL();
        AddProductToCart(false, 1, -1, "N-1", "", "Товар 1", "", "", "", 0, "", 1, 250, 250, 3, 3);
        TCustomerRecord Record;
        QString Error;
        ASSERT_TRUE(ReadCustomerRecord(
            nlohmann::ordered_json::parse(R"({"customer_id":"7","customer":{"number":"C-7","email":"a@example.com",
                                           "name":"Ann","price_type":"FPRICE","right_locked":"0"}})"),
            Record, Error));
        GetCustomer()->SetLoginData(Record);

        // The newer catalog: one product more and a later date, for the same server.
        TDemoCatalogOptions Options = TDemoCatalogOptions::Small();
        Options.Products = NewProductId;
        Options.WritePictures = false;
        Options.BannersEnabled = false;
        Options.ServerAddress = Url;
        const QString NewDir = Root.path() + "/new";
        const TDemoCatalogInfo New = BuildDemoCatalog(NewDir, Options);
        SetPlainCatalogValue(New.CatalogFile, TCatalogConst::CatalogDate, NewCatalogDate);
        TNativeQuerySqlite3 NewPrice(New.CatalogFile);
        NewPrice.SetSQL(
            "UPDATE products SET fprice = 120.5, fprice2 = 120.5, fprice3 = 120.5, fstate = 10 WHERE _id = 2");
        NewPrice.ExecSQL();
        WriteDemoPackage(NewDir, NewDir + "/cpcatalog.zip", {"catalog.sqlite3"});
        Package = ReadFile(NewDir + "/cpcatalog.zip").toStdString();
        OldCatalog = FileMd5(CatalogDBFile);
    }
    void TearDown() override
    {
        WaitUntil([] { return !IsCatalogInstallRunning(); }, 20000);
        TMainWindowTest::TearDown();
        StopCategoryThread(true);
        MainServices() = TMainServices();
    }

    static void SetPlainCatalogValue(const QString &CatalogFile, TCatalogConst Id, const QString &Value)
    {
        TNativeQuerySqlite3 Query(CatalogFile);
        Query.SetSQL("UPDATE const SET fvalue = ? WHERE _id = ?");
        Query.BindString(0, Value);
        Query.BindInteger(1, ConstId(Id));
        Query.ExecSQL();
    }

    // The window, shown; its first update check (the server offers no package yet) has ended.
    TfMain &BuildIdle()
    {
        TfMain &Main = Build();
        EXPECT_TRUE(WaitUntil([] { return !IsUpdateCheckRunning(); }, 20000));
        return Main;
    }

    QString StatusText() const { return Window->pUpdateStatus->Caption(); }
    QString PackageMd5() const { return QString::fromStdString(exchange::TExchangeServer::Md5Hex(Package)); }
    // The package downloads the server answered.
    int Downloads() const
    {
        int Count = 0;
        for (const exchange::TLoggedRequest &Entry : Server.Log())
            Count += Entry.Task == "get_file_data" ? 1 : 0;
        return Count;
    }
    // The new catalog is installed and the installation has ended.
    bool Installed() const
    {
        return !IsCatalogInstallRunning() && Window->windowTitle().contains(NewCatalogDate) &&
               StatusText().contains(IdleStatus(NewCatalogDate));
    }
    // The product list shows the product once its category is chosen in the tree.
    bool ListShows(int ProductId) const
    {
        auto *Tree = qobject_cast<TfFrameCategory *>(Window->FrameCategory.data());
        auto *List = qobject_cast<TfFrameProducts *>(Window->FrameProducts.data());
        EXPECT_TRUE(Tree && List);
        if (!Tree || !List)
            return false;
        Tree->FocusNode(Tree->FindNodeById(MakeDemoProduct(ProductId).CategoryId));
        EXPECT_TRUE(WaitUntil([&] { return !List->Grid()->Loading() && List->Grid()->DataLoaded(); }));
        EXPECT_GT(List->Grid()->GetRecordCount(), 0);
        for (int Node = 0; Node < List->Grid()->GetRecordCount(); ++Node)
            if (List->Grid()->NodeData(Node)->ID() == ProductId)
                return true;
        return false;
    }
    // What the user sees once the new catalog is installed.
    void ExpectNewCatalogShown()
    {
        TfMain &Main = *Window;
        EXPECT_TRUE(Main.windowTitle().endsWith("[Обновление от " + NewCatalogDate + "]"));
        EXPECT_TRUE(StatusText().contains(IdleStatus(NewCatalogDate))) << StatusText().toStdString();
        EXPECT_EQ(AppConst->CatalogHash(), PackageMd5());
        EXPECT_FALSE(QFile::exists(CatalogPackageFile()));
        EXPECT_FALSE(QFile::exists(CatalogCrcFile()));
        EXPECT_TRUE(Main.isEnabled());
        EXPECT_FALSE(Main.SetupUpdateIdleTimer->isActive());
        EXPECT_TRUE(WaitUntil([&] { return Main.pInfoPanel->isHidden(); })) << "the notice slides out";
        EXPECT_EQ(Main.pInfoPanelSucessTitle->Caption(),
                  "<col><p align=\"left\"><font size=\"9px\"><b>Обновление каталога установлено</b></font></p></col>");
        EXPECT_TRUE(ListShows(NewProductId));
    }
    bool NoticeShown() const
    {
        return !Window->pInfoPanel->isHidden() && Window->pInfoPanel->property("Anchor") == "right";
    }

    exchange::TExchangeServer Server;
    std::string Package;
    QString OldCatalog;
};

TEST_F(MainUpdateTest, TheNoticeOfADownloadedCatalogWaitsUntilTheUserClicksInstall)
{
    TModalAnswer Answers;
    TfMain &Main = BuildIdle();
    Main.SetupUpdateIdleTimer->setInterval(TickMs);
    EXPECT_FALSE(ListShows(NewProductId));
    const QPointer<TfFrameBase> CartBefore = Main.FrameCart;
    // The user works in another window of the program when the periodic check finds the new catalog.
    QWidget Other;
    Other.resize(300, 200);
    Other.show();
    Other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Other, 20000));
    const TTickLog Ticks(Main);
    Server.SetPackage("cpcatalog.zip", Package);
    Server.ClearLog();
    Main.IdleTimerTimer();
    ASSERT_TRUE(WaitUntil([&] { return NoticeShown() && !IsUpdateCheckRunning(); }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return Ticks.size() >= 3 || !Main.SetupUpdateIdleTimer->isActive(); }));
    for (qsizetype I = 0; I < Ticks.size(); ++I)
        EXPECT_EQ(Ticks[I], std::make_pair(false, true)) << "tick " << I;

    // The notice: what it says, and where - at the window's right edge, below the catalog toolbar.
    EXPECT_EQ(Main.pInfoPanelCaption->Caption(), "<b>Загружено обновление каталога.</b>");
    EXPECT_EQ(HTMLPlainText(Main.pInfoUpdateCatalog->Caption()).trimmed(), "Установить");
    const QRect Notice = InWindow(Main.pInfoPanel);
    EXPECT_TRUE(Main.pInfoPanel->isVisible());
    EXPECT_GE(Notice.right(), Main.width() - 3);
    EXPECT_LT(Notice.right(), Main.width());
    EXPECT_GE(Notice.top(), InWindow(Main.CATALOGTOOLBAR).bottom());
    EXPECT_LT(Notice.bottom(), InWindow(Main.StatusBar).top());
    SaveScreenshot(Main, QStringLiteral("mainwindow_catalognotice"));
    // The status line tells the date of the catalog still installed.
    EXPECT_TRUE(StatusText().contains(IdleStatus(OldCatalogDate))) << StatusText().toStdString();

    // Nothing else: the old catalog stays and shows, the window and its frames are as they were, the package waits
    // downloaded once and verified, and no message interrupts the user.
    EXPECT_TRUE(Main.windowTitle().endsWith("[Обновление от " + OldCatalogDate + "]"));
    EXPECT_EQ(FileMd5(CatalogDBFile), OldCatalog);
    EXPECT_EQ(AppConst->CatalogHash(), QString());
    EXPECT_FALSE(IsCatalogInstallRunning());
    EXPECT_TRUE(IsCatalogPackageReady(PackageMd5()));
    EXPECT_TRUE(Main.isEnabled());
    EXPECT_EQ(Main.FrameCart, CartBefore);
    EXPECT_TRUE(Main.pInfoPanelSuccess->isHidden());
    EXPECT_TRUE(Main.SetupUpdateIdleTimer->isActive());
    EXPECT_EQ(Downloads(), 1);
    EXPECT_TRUE(Answers.Messages.isEmpty()) << Answers.Messages.join('\n').toStdString();
    EXPECT_FALSE(ListShows(NewProductId));

    // The click on "Установить" installs at once, the other window still in front.
    userinput::Click(Main.pInfoUpdateCatalog);
    ASSERT_TRUE(WaitUntil([&] { return Installed(); }, 20000));
    EXPECT_TRUE(Other.isActiveWindow());
    ExpectNewCatalogShown();
    EXPECT_TRUE(Answers.Messages.isEmpty()) << Answers.Messages.join('\n').toStdString();
}

TEST_F(MainUpdateTest, APackageArrivingWhileAnOrderIsMadeIsInstalledOnceTheMainWindowIsActiveAgain)
{
    TModalAnswer Answers(mrYes);
    TfMain &Main = BuildIdle();
    Main.BuildMainMenu();
    Main.SetupUpdateIdleTimer->setInterval(TickMs);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main, 20000));
    EXPECT_FALSE(ListShows(NewProductId));
    const TTickLog Ticks(Main);

    // The user makes an order of the cart; while its window is open the periodic check downloads the new catalog.
    int OrderId = 0;
    Answers.OnWindow = [&](QWidget *Modal) {
        auto *Order = qobject_cast<TfCustomerOrder *>(Modal);
        ASSERT_NE(Order, nullptr);
        OrderId = Order->OrderId();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Order, 20000));
        Server.SetPackage("cpcatalog.zip", Package);
        Main.IdleTimerTimer();
        ASSERT_TRUE(WaitUntil([&] { return NoticeShown() && !IsUpdateCheckRunning(); }, 20000));
        ASSERT_TRUE(WaitUntil([&] { return Ticks.size() >= 3 || !Main.SetupUpdateIdleTimer->isActive(); }));
        EXPECT_TRUE(Main.SetupUpdateIdleTimer->isActive()) << "a tick took the notice for a closed one";
        EXPECT_FALSE(IsCatalogInstallRunning());
        EXPECT_EQ(FileMd5(CatalogDBFile), OldCatalog);
        EXPECT_TRUE(Main.windowTitle().endsWith("[Обновление от " + OldCatalogDate + "]"));
        EXPECT_TRUE(Order->isVisible());
        EXPECT_TRUE(Order->isEnabled());
        EXPECT_EQ(Order->Grid->GetRecordCount(), 1);
        Order->reject();
    };
    // The command comes on once the cart's lines are loaded.
    ASSERT_TRUE(WaitUntil([&] { return Main.aOrderCreate->isEnabled(); }));
    userinput::Click(Main.bOrderCreate);
    ASSERT_GT(OrderId, 0) << Answers.Messages.join('\n').toStdString();

    // The order window is closed but the user has not come back to the main window yet.
    const qsizetype Waited = Ticks.size();
    ASSERT_TRUE(WaitUntil([&] { return Ticks.size() >= Waited + 2; }));
    EXPECT_FALSE(IsCatalogInstallRunning());
    EXPECT_EQ(FileMd5(CatalogDBFile), OldCatalog);
    EXPECT_TRUE(NoticeShown());

    // Back in the main window (the window system activates it): the next tick installs the package.
    Main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main, 20000));
    ASSERT_TRUE(WaitUntil([&] { return Installed(); }, 20000));
    ASSERT_GE(Ticks.size(), 2);
    for (qsizetype I = 0; I + 1 < Ticks.size(); ++I)
        EXPECT_EQ(Ticks[I], std::make_pair(false, true)) << "tick " << I << " of " << Ticks.size();
    EXPECT_EQ(Ticks.last(), std::make_pair(true, false)) << "the first tick in the active window installs";
    ExpectNewCatalogShown();
    // The order made of the cart keeps its line.
    EXPECT_EQ(
        TLocalDbTest::RawRows(OrdersDBFile, QString("select fproduct_id, fqty, famount from customer_order_product "
                                                    "where forder_id = %1")
                                                .arg(OrderId)),
        QStringList{"1|3.0|750.0"});
}

TEST_F(MainUpdateTest, InTheActiveWindowTheFirstTickInstallsAndTheUsersCartStaysCurrent)
{
    // The user fills a second cart in the main window.
    int CartId = 0, CartOrder = 0;
    NewCart("Корзина 2", "fstate", 0, CartId, CartOrder);
    AddProductToCart(false, 2, CartOrder, "N-2", "", "Товар 2", "", "", "", 0, "", 1, 100, 100, 2, 3);
    TModalAnswer Answers;
    TfMain &Main = BuildIdle();
    Main.SetupUpdateIdleTimer->setInterval(TickMs);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main, 20000));
    auto *Tabs = Main.FrameCart->findChild<TKoTabs *>();
    ASSERT_TRUE(Tabs);
    ASSERT_EQ(Tabs->TabCount(), 2);
    userinput::Click(Tabs, Tabs->TabRect(1).center());
    ASSERT_EQ(AppConst->CurrentCart(), CartOrder);

    const TTickLog Ticks(Main);
    Server.SetPackage("cpcatalog.zip", Package);
    Main.IdleTimerTimer();
    ASSERT_TRUE(WaitUntil([&] { return Installed(); }, 20000));
    EXPECT_EQ(Ticks, (QList<std::pair<bool, bool>>{{true, false}}));
    ExpectNewCatalogShown();
    EXPECT_TRUE(Answers.Messages.isEmpty()) << Answers.Messages.join('\n').toStdString();

    // The rebuilt cart frame shows the cart the user was filling (new lines go there), priced by the new catalog.
    auto *Cart = qobject_cast<TfFrameCart *>(Main.FrameCart.data());
    ASSERT_TRUE(Cart);
    Tabs = Cart->findChild<TKoTabs *>();
    EXPECT_EQ(Tabs->TabIndex(), 1);
    EXPECT_EQ(AppConst->CurrentCart(), CartOrder);
    EXPECT_EQ(Cart->GetIntValue("cartid"), CartOrder);
    ASSERT_TRUE(WaitUntil([&] { return Cart->Grid()->DataLoaded() && !Cart->Grid()->Loading(); }));
    EXPECT_EQ(Cart->Grid()->GetRecordCount(), 1);
    EXPECT_DOUBLE_EQ(Cart->GetFloatValue("total"), 241);
}

// A package the unpacker refuses (an entry outside the data folder): the status says the update failed, and the
// notice that it was installed never slides in.
TEST_F(MainUpdateTest, ARefusedPackageIsReportedAsFailedAndNeverAsInstalled)
{
    const QString Hostile = Root.path() + "/hostile.zip";
    ASSERT_TRUE(freshentest::WriteZip(
        Hostile,
        {{"catalog.sqlite3", ReadFile(Root.path() + "/new/catalog.sqlite3").toStdString()}, {"../evil.txt", "x"}}));
    TModalAnswer Answers;
    TfMain &Main = BuildIdle();
    Main.SetupUpdateIdleTimer->setInterval(TickMs);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main, 20000));
    struct TShows : QObject {
        int Count = 0;
        bool eventFilter(QObject *, QEvent *Event) override
        {
            Count += Event->type() == QEvent::Show ? 1 : 0;
            return false;
        }
    } SuccessShows;
    Main.pInfoPanelSuccess->installEventFilter(&SuccessShows);

    Server.SetPackage("cpcatalog.zip", ReadFile(Hostile).toStdString());
    Main.IdleTimerTimer();
    // The package arrives, is installed at the first tick, and the installation is refused.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return !IsUpdateCheckRunning() && !IsCatalogInstallRunning() && StatusText().contains("Ошибка обновления");
        },
        20000))
        << StatusText().toStdString();
    EXPECT_EQ(SuccessShows.Count, 0);
    EXPECT_TRUE(Main.pInfoPanelSuccess->isHidden());
    EXPECT_EQ(FileMd5(CatalogDBFile), OldCatalog);
    for (const QString &Outside : {AppFolder + "/evil.txt", AppFolder + "/temp/evil.txt"})
        EXPECT_FALSE(QFile::exists(Outside)) << Outside.toStdString();
    Main.pInfoPanelSuccess->removeEventFilter(&SuccessShows);
}

} // namespace
