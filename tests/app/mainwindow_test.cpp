// The main window's catalog window: built from the demo catalog with its layout, the regions and frames in their
// places with their sizes kept, rebuilt after a catalog installation, and what it shows without a usable catalog.
#include "KnownFindings.h"
#include "ScreenCheck.h"
#include "app/frames/uInfoPanel.h"
#include "app/main/uMainPanel.h"
#include "controls/KoTabs.h"
#include "controls/htmlmarkup.h"
#include "controls/uAlignHost.h"
#include "controls/usHtmlLabel.h"
#include "extensions/udmData.h"
#include "support/mainwindow_fixture.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QHelpEvent>
#include <QToolTip>

using namespace mainwintest;

namespace
{

// The geometry of a widget in the window's coordinates.
QRect InWindow(const QWidget *W, const QWidget *Window)
{
    return QRect(W->mapTo(Window, QPoint(0, 0)), W->size());
}

TEST_F(TMainWindowTest, DemoCatalogIsLaidOutAsItsLayoutSays)
{
    TfMain &Main = Build();
    Main.grab().save(Root.path() + "/main.png");
    if (qEnvironmentVariableIsSet("CATALOG_SHOT_DIR"))
        Main.grab().save(qEnvironmentVariable("CATALOG_SHOT_DIR") + "/mainwindow.png");
    EXPECT_TRUE(Main.CatalogProblem().isEmpty());
    EXPECT_FALSE(Main.PCATALOG->isHidden());

    // Left column with the categories, 200 wide, its splitter, and the right column, 230 wide, at the right edge.
    EXPECT_FALSE(Main.FRAME_LEFT->isHidden());
    EXPECT_TRUE(Main.FRAME_TOP->isHidden());
    EXPECT_TRUE(Main.FRAME_BOTTOM->isHidden());
    EXPECT_EQ(Main.FRAME_LEFT->width(), 200);
    EXPECT_EQ(Main.FRAME_RIGHT->width(), 230);
    EXPECT_EQ(Main.FRAME_RIGHT->geometry().right(), Main.PCATALOG->width() - 1);
    QWidget *LeftBar = Child("FRAME_LEFT_SPLITTER");
    ASSERT_TRUE(LeftBar);
    EXPECT_EQ(LeftBar->x(), 200);
    EXPECT_EQ(LeftBar->width(), TfMain::SplitterSize);
    EXPECT_EQ(Main.FRAME_CATALOG->x(), 205);
    EXPECT_EQ(Main.FrameCategory->parentWidget(), Main.FRAME_LEFT);
    EXPECT_EQ(Main.FrameCategory->Title(), "Категории товаров");

    // The centre: stock selection on top (25), the cart at the bottom (200) with its splitter above it, the product
    // list between them.
    const QRect Stock = Main.FrameStockSelection->geometry();
    const QRect Products = Main.FrameProducts->geometry();
    const QRect Cart = Main.FrameCart->geometry();
    EXPECT_EQ(Main.FrameCart->parentWidget(), Main.FRAME_CENTER);
    EXPECT_EQ(Stock.top(), 0);
    EXPECT_EQ(Stock.height(), 25);
    EXPECT_EQ(Cart.height(), 200);
    EXPECT_EQ(Cart.bottom(), Main.FRAME_CENTER->height() - 1);
    QWidget *CartBar = Child("FRAME_CART_SPLITTER");
    ASSERT_TRUE(CartBar);
    EXPECT_EQ(CartBar->geometry().bottom() + 1, Cart.top());
    EXPECT_EQ(Products.top(), Stock.bottom() + 1);
    EXPECT_EQ(Products.bottom() + 1, CartBar->y());
    EXPECT_EQ(Main.FrameCart->Title(), "Корзина");

    // The right column: the pictures on top (180) with a splitter and one tab strip for the frames without
    // alignment, the first of them shown; the banners below the categories.
    EXPECT_EQ(Main.FrameImages->geometry().top(), 0);
    EXPECT_EQ(Main.FrameImages->height(), 180);
    auto *Tabs = Main.FRAME_RIGHT->findChild<TKoTabs *>("FRAME_RIGHT_TABS");
    ASSERT_TRUE(Tabs);
    ASSERT_EQ(Tabs->TabCount(), 4);
    EXPECT_EQ(Tabs->GetTabData(0)->Caption, "Характеристики");
    EXPECT_EQ(Tabs->GetTabData(3)->Caption, "Похожие");
    EXPECT_EQ(Tabs->TabIndex(), 0);
    EXPECT_FALSE(Main.FrameAttr->isHidden());
    EXPECT_TRUE(Main.FrameDescr->isHidden());
    EXPECT_FALSE(Main.FrameAttr->ShowHeader());
    EXPECT_EQ(GetAlign(Main.FrameAttr), TAlign::Client);
    EXPECT_GT(Tabs->y(), Main.FrameImages->geometry().bottom());
    EXPECT_EQ(Main.FrameAttr->y(), Tabs->geometry().bottom() + 1);
    EXPECT_EQ(Main.FrameBanners->parentWidget(), Main.FRAME_LEFT);
    EXPECT_EQ(Main.FrameBanners->geometry().bottom(), Main.FRAME_LEFT->height() - 1);
    EXPECT_EQ(Main.FrameBanners->height(), 60);
    EXPECT_EQ(Main.FrameCategory->geometry().bottom() + 1 + TfMain::SplitterSize, Main.FrameBanners->y());
    EXPECT_FALSE(Child("FRAME_ATTR_SPLITTER")); // a frame on the tab strip has no splitter

    // The top tabs: the documents and contact tabs are on in the demo catalog.
    ASSERT_TRUE(Main.TopTabs);
    EXPECT_EQ(Main.TopTabs->TabCount(), 5);
    EXPECT_EQ(Main.CatalogTabIndex(), 0);
    EXPECT_EQ(Main.OrdersTabIndex(), 1);
    EXPECT_EQ(Main.DocumentsTabIndex(), 2);
    EXPECT_EQ(Main.InformationTabIndex(), 3);
    EXPECT_EQ(Main.ContactTabIndex(), 4);
    EXPECT_EQ(Main.TopTabs->GetTabData(0)->Caption, TfMain::TabCaption("Каталог товаров", 1, 0));
    EXPECT_EQ(Main.TopTabs->GetTabData(0)->Object, Main.PCATALOG);
    EXPECT_TRUE(Main.IdleTimer->isActive());
    EXPECT_EQ(Main.windowTitle(), "Демо каталог товаров [Обновление от " + AppConst->CatalogDate() + "]");
    EXPECT_EQ(InWindow(Main.StatusBar, &Main).bottom(), Main.height() - 1);
}

TEST_F(TMainWindowTest, TabCaptionsAndTheActiveTabColour)
{
    EXPECT_EQ(TfMain::TabCaption("Журнал заказов", 3, 0),
              "<p align=\"left\"><IMG src=\"idx:3\" align=\"middle\"></img><font size=\"9px\"> <b>Журнал "
              "заказов</b></font></p>");
    EXPECT_EQ(TfMain::TabCaption("Связь", 5, 2),
              "<p align=\"left\"><IMG src=\"idx:5\" align=\"middle\"></img><font size=\"9px\"> <b>Связь</b></font> "
              "<font color=\"clblue\">(2)</font></p>");
    TfMain &Main = Build();
    Main.TopTabs->SetTabIndex(3);
    EXPECT_EQ(Main.TopTabs->GetTabData(3)->Color, TColor(TfMain::ActiveTabColor));
    EXPECT_EQ(Main.TopTabs->GetTabData(0)->Color, clNone);
    EXPECT_FALSE(Main.PINFORMATION->isHidden());
    EXPECT_EQ(Main.PINFORMATION->geometry(), Main.PANELMANIN->rect());
}

// At the designed size the top tabs show their captions whole (with the program's pictures); a region strip too
// narrow for all its captions keeps the short ones whole and elides the long ones, whose tool tip is the whole
// caption; and a notice with a long text wraps it below the catalog toolbar instead of covering the welcome text.
TEST_F(TMainWindowTest, AtTheDesignedSizeNoCaptionIsCutAndNoNoticeCoversTheToolbar)
{
    TdmData Data;
    Window = std::make_unique<TfMain>();
    Window->Toolbar16 = Data.Toolbar16;
    Window->resize(TfMain::DesignWidth, TfMain::DesignHeight);
    Window->BuildTopTabs();
    Window->BuildCatalogWindow();
    Window->show();
    QCoreApplication::processEvents();
    TfMain &Main = *Window;
    ASSERT_GE(Main.TopTabs->TabCount(), 5);
    for (int I = 0; I < Main.TopTabs->TabCount(); ++I) {
        EXPECT_LE(Main.TopTabs->CaptionWidth(I), Main.TopTabs->CaptionArea(I).width()) << I;
        EXPECT_TRUE(Main.TopTabs->TabToolTip(I).isEmpty()) << I;
    }

    Main.pCustomerNotify->SetCaption("Добро пожаловать! Ваша скидка — 3 %.");
    Main.ShowSuccessPanel("Товары нового заказа добавлены в «Избранное»");
    ASSERT_TRUE(WaitUntil([&] {
        return Main.pInfoPanelSuccess->isVisible() &&
               Main.pInfoPanelSuccess->x() + Main.pInfoPanelSuccess->width() < Main.width();
    }));
    const QRect Panel = Main.pInfoPanelSuccess->geometry();
    EXPECT_FALSE(Panel.intersects(InWindow(Main.pCustomerNotify, &Main)));
    EXPECT_FALSE(Panel.intersects(InWindow(Main.CATALOGTOOLBAR, &Main)));
    TsHtmlLabel &Title = *Main.pInfoPanelSucessTitle;
    EXPECT_LE(Title.heightForWidth(Title.width()), Title.height());
    EXPECT_LE(Title.y() + Title.height(), Main.pInfoPanelSuccess->height());
    // Whatever lies beneath the notice (here a red patch on the catalog page) does not show through it.
    auto *Beneath = new QWidget(Main.PCATALOG);
    QPalette Red = Beneath->palette();
    Red.setColor(QPalette::Window, Qt::red);
    Beneath->setPalette(Red);
    Beneath->setAutoFillBackground(true);
    Beneath->setGeometry(Main.PCATALOG->width() / 2, 0, Main.PCATALOG->width() / 2, Main.PCATALOG->height());
    Beneath->show();
    const QImage Shown = Main.grab(Main.pInfoPanelSuccess->geometry()).toImage();
    int RedPixels = 0;
    for (int Y = 0; Y < Shown.height(); ++Y)
        for (int X = 0; X < Shown.width(); ++X)
            RedPixels += Shown.pixelColor(X, Y) == QColor(Qt::red);
    EXPECT_EQ(RedPixels, 0);
    delete Beneath;

    // Whatever the window shows, no text is wider or taller than its room (but for the screen walk's known findings,
    // which are being mended elsewhere).
    QStringList Lines;
    for (const TScreenText &Item : CheckWindow(&Main).Texts)
        if (Item.Cut && !KnownFinding("cut: main: " + Item.WidgetName + ": " + Item.Text))
            Lines << Item.WidgetName + ": " + Item.Text + " (" + Item.Why + ")";
    EXPECT_TRUE(Lines.isEmpty()) << Lines.join('\n').toStdString();

    // The mouse resting on an elided caption shows the whole caption.
    for (TKoTabs *Strip : Main.PCATALOG->findChildren<TKoTabs *>()) {
        for (int I = 0; I < Strip->TabCount(); ++I) {
            const QString Tip = Strip->TabToolTip(I);
            if (Tip.isEmpty())
                continue;
            EXPECT_EQ(Tip, HTMLPlainText(Strip->TabCaptionText(I)).simplified());
            const QPoint Point = Strip->TabRect(I).center();
            QHelpEvent Help(QEvent::ToolTip, Point, Strip->mapToGlobal(Point));
            QApplication::sendEvent(Strip, &Help);
            EXPECT_EQ(QToolTip::text(), Tip);
            QToolTip::hideText();
        }
    }
}

TEST_F(TMainWindowTest, TabsFollowTheCatalogSettings)
{
    SetCatalogValue(Demo.CatalogFile, TCatalogConst::DocumentsTabEnabled, "0");
    SetCatalogValue(Demo.CatalogFile, TCatalogConst::ContactTabEnabled, "0");
    SetCatalogValue(Demo.CatalogFile, TCatalogConst::RelatedListCount, "7");
    TfMain &Main = Build();
    EXPECT_EQ(Main.TopTabs->TabCount(), 3);
    EXPECT_EQ(Main.DocumentsTabIndex(), -1);
    EXPECT_EQ(Main.ContactTabIndex(), -1);
    EXPECT_EQ(Main.InformationTabIndex(), 2);
    // Seven related lists: five frames, items 6 and 7 without a control.
    for (int i = 0; i < TfMain::MaxRelatedLists; ++i)
        EXPECT_TRUE(Main.FrameRelated[std::size_t(i)]) << i;
    TWindowFrameList *List = Main.FrameList();
    ASSERT_GE(List->IndexOfName("FRAME_PRODUCTS_RELATED7"), 0);
    EXPECT_FALSE(List->Items(List->IndexOfName("FRAME_PRODUCTS_RELATED7"))->Control);
    EXPECT_EQ(List->Items(List->IndexOfName("FRAME_PRODUCTS_RELATED5"))->Control, Main.FrameRelated[4]);
}

TEST_F(TMainWindowTest, FrameSizesAreKeptUnderTheLayoutAndComeBackAfterARebuild)
{
    TfMain &Main = Build();
    auto *LeftBar = qobject_cast<TAlignSplitter *>(Child("FRAME_LEFT_SPLITTER"));
    ASSERT_TRUE(LeftBar);
    LeftBar->MoveBy(40);
    ASSERT_EQ(Main.FRAME_LEFT->width(), 240);
    const QString Prefix = AppConst->WindowLayoutHash();
    ASSERT_EQ(Prefix, QCryptographicHash::hash(AppConst->WindowLayout().toUtf8(), QCryptographicHash::Md5).toHex());

    // The installation's teardown stores the sizes; the rebuild takes them back.
    Main.UpdateStatus(ucInstallStarted, 0, 0);
    EXPECT_FALSE(Main.isEnabled());
    EXPECT_FALSE(Main.FrameCart);
    EXPECT_FALSE(Main.FrameList());
    EXPECT_FALSE(Child("FRAME_RIGHT_TABS"));
    EXPECT_EQ(ConfigReadInteger("windows/" + Prefix + "fMain/FRAME_LEFT/Width", 0), 240);
    EXPECT_EQ(ConfigReadInteger("windows/" + Prefix + "FRAME_CATALOG/FRAME_CART/Height", 0), 200);
    Main.UpdateStatus(ucInstallFinished, 0, 0);
    EXPECT_TRUE(Main.isEnabled());
    EXPECT_EQ(Main.FRAME_LEFT->width(), 240);
    EXPECT_EQ(Main.findChildren<TKoTabs *>("FRAME_RIGHT_TABS").size(), 1);
    EXPECT_EQ(Main.findChildren<QWidget *>("FRAME_LEFT_SPLITTER").size(), 1);
    EXPECT_EQ(Main.findChildren<TfFrameBase *>("FRAME_CART").size(), 1);
    // The other pages' frames live on.
    EXPECT_TRUE(Main.FrameOrders);
}

TEST_F(TMainWindowTest, NewCatalogWithAnotherLayoutIsPlacedAnew)
{
    TfMain &Main = Build();
    QPointer<TfFrameBase> OldCart = Main.FrameCart;
    Main.UpdateStatus(ucInstallStarted, 0, 0);
    EXPECT_FALSE(OldCart);
    // The installed catalog puts the cart on the left and shows no right column.
    SetCatalogValue(Demo.CatalogFile, TCatalogConst::WindowLayout,
                    "FRAME_LEFT^^^left^1^1^0^250|FRAME_CART^Моя_корзина^^client^1|FRAME_CENTER^^^client^1|"
                    "FRAME_PRODUCTS^^^client^1|FRAME_RIGHT^^^right^0");
    Main.UpdateStatus(ucInstallFinished, 0, 0);
    EXPECT_EQ(Main.FrameCart->parentWidget(), Main.FRAME_LEFT);
    EXPECT_EQ(Main.FrameCart->Title(), "Моя_корзина");
    EXPECT_EQ(Main.FRAME_LEFT->width(), 250);
    EXPECT_TRUE(Main.FRAME_RIGHT->isHidden());
    EXPECT_TRUE(Main.FrameImages->isHidden());
    EXPECT_EQ(Main.FrameImages->parentWidget(), Main.FRAME_CATALOG);
    EXPECT_FALSE(Child("FRAME_RIGHT_TABS"));
    EXPECT_FALSE(Child("FRAME_RIGHT_SPLITTER"));
}

TEST_F(TMainWindowTest, LayoutWithUnknownNamesAndNonsenseSizesStillPlacesTheKnownFrames)
{
    SetCatalogValue(Demo.CatalogFile, TCatalogConst::WindowLayout,
                    "FRAME_NOWHERE^x^^top^1|FRAME_LEFT^^^left^1^1^0^-300^abc|FRAME_CATEGORY^^^client^1|"
                    "FRAME_CENTER^^^sideways^1|FRAME_PRODUCTS^^^client^1^1^0^99999999|~~~|^^^|||");
    TfMain &Main = Build();
    EXPECT_TRUE(Main.CatalogProblem().isEmpty());
    EXPECT_FALSE(Main.FRAME_LEFT->isHidden());
    EXPECT_GE(Main.FRAME_LEFT->width(), TfMain::RegionMinSize);
    EXPECT_LT(Main.FRAME_LEFT->width(), Main.width());
    EXPECT_EQ(Main.FrameCategory->parentWidget(), Main.FRAME_LEFT);
    EXPECT_FALSE(Main.FrameProducts->isHidden());
}

TEST_F(TMainWindowTest, EmptyLayoutShowsNoRegionAndKeysStartWithTheOwner)
{
    SetCatalogValue(Demo.CatalogFile, TCatalogConst::WindowLayout, "");
    TfMain &Main = Build();
    EXPECT_TRUE(Main.FRAME_LEFT->isHidden());
    EXPECT_TRUE(Main.FRAME_CENTER->isHidden());
    EXPECT_TRUE(Main.FrameCart->isHidden());
    EXPECT_TRUE(Main.FrameList()->KeyPrefix.isEmpty());
    Main.FreeFrames();
    EXPECT_TRUE(ConfigIni().ValueExists("config", "windows/fMain/FRAME_LEFT/Height"));
}

TEST_F(TMainWindowTest, NoCatalogShowsWhyAndFetchesItFromTheSavedServer)
{
    QFile::remove(CatalogDBFile);
    AppConst->LoadLocalConst();
    AppConst->SetSavedServer("http://127.0.0.1:1/", "demo-key");
    TfMain &Main = Build();
    EXPECT_TRUE(Main.CatalogProblem().startsWith("Каталог товаров еще не загружен."));
    // The download runs, or has already failed on the closed port.
    EXPECT_TRUE(Main.CatalogProblem().contains("Идет загрузка каталога с сервера") ||
                Main.CatalogProblem().contains("Загрузить каталог с сервера не удалось"));
    EXPECT_TRUE(Main.PCATALOG->isHidden());
    EXPECT_EQ(Main.TopTabs->TabCount(), 0);
    EXPECT_FALSE(Main.CatalogBuilt());
    EXPECT_TRUE(IsUpdateCheckRunning() || Main.pUpdateStatus->Caption().contains("Ошибка обновления"));
    EXPECT_EQ(AppConst->ServerAddress(), "http://127.0.0.1:1/");
    EXPECT_FALSE(QFile::exists(CatalogDBFile)); // looking for the catalog made no empty file
    if (qEnvironmentVariableIsSet("CATALOG_SHOT_DIR"))
        Main.grab().save(qEnvironmentVariable("CATALOG_SHOT_DIR") + "/nocatalog.png");
}

TEST_F(TMainWindowTest, NoCatalogAndNoServerSaysWhereTheCatalogGoes)
{
    QFile::remove(CatalogDBFile);
    TfMain &Main = Build();
    EXPECT_TRUE(Main.CatalogProblem().contains("Адрес сервера каталога неизвестен"));
    EXPECT_TRUE(Main.CatalogProblem().contains(QDir::toNativeSeparators(DataDir)));
}

TEST_F(TMainWindowTest, DamagedCatalogIsReportedAndFetchedAgain)
{
    ASSERT_TRUE(WriteFile(CatalogDBFile, QByteArray("этот файл не база данных").repeated(100)));
    AppConst->LoadLocalConst();
    AppConst->SetSavedServer("http://127.0.0.1:1/", "demo-key");
    AppConst->SetCatalogHash("0123456789abcdef0123456789abcdef");
    TfMain &Main = Build();
    EXPECT_TRUE(Main.CatalogProblem().startsWith("Файл каталога поврежден или не читается"));
    EXPECT_TRUE(AppConst->CatalogHash().isEmpty()); // the next check downloads the catalog whatever its hash
}

TEST_F(TMainWindowTest, CatalogNotMeantForTheProgramEndsItWithAMessageAndKeepsTheKnownServer)
{
    AppConst->LoadLocalConst();
    AppConst->SetSavedServer("http://known.example/", "known-key");
    SetCatalogValue(Demo.CatalogFile, TCatalogConst::Marker, "чужой каталог");
    SetCatalogValue(Demo.CatalogFile, TCatalogConst::ServerAddress, "http://forged.example/");
    TDialogAnswers Answers;
    TfMain &Main = Build();
    EXPECT_TRUE(ProgramTerminated());
    ASSERT_EQ(Answers.Messages.size(), 1);
    EXPECT_TRUE(Answers.Messages[0].contains("не предназначен для этой программы"));
    EXPECT_TRUE(Main.PCATALOG->isHidden());
    AppConst->LoadLocalConst();
    EXPECT_EQ(AppConst->SavedServerAddress(), "http://known.example/");
}

TEST_F(TMainWindowTest, UpdateStatusTexts)
{
    TfMain &Main = Build();
    struct TCase {
        int Code, A, B;
        QString Text;
    };
    const TCase Cases[] = {
        {ucSearching, 0, 0, "Поиск обновлений каталога"},
        {ucCatalogProgress, 5, 0, "Загрузка обновления каталога 0 %"},
        {ucCatalogProgress, 1, 3, "Загрузка обновления каталога 33 %"},
        {ucSearchingPictures, 0, 0, "Поиск новых изображений"},
        {ucPictureProgress, 4, 10, "Загрузка новых изображений 4 из 10"},
        {ucProgramProgress, 2, 4, "Загрузка обновления ПО 50 %"},
        {ucFailed, 0, 0, "<b>Ошибка обновления. </b>"},
        {ucIdle, 0, 0, "<b>Обновление от " + AppConst->CatalogDate() + "</b>"},
        {99, 0, 0, ""},
    };
    for (const TCase &Case : Cases) {
        Main.UpdateStatus(Case.Code, Case.A, Case.B);
        // Nothing to tell leaves the status line empty, without a lone icon.
        if (Case.Text.isEmpty())
            EXPECT_EQ(Main.pUpdateStatus->Caption(), QString()) << Case.Code;
        else
            EXPECT_TRUE(Main.pUpdateStatus->Caption().contains("> " + Case.Text + " </font></p> "))
                << Case.Code << " " << Main.pUpdateStatus->Caption().toStdString();
    }
}

TEST_F(TMainWindowTest, AFailedUpdateShowsItsReasonInTheStatusLine)
{
    // The catalog's server refuses the connection: the update check fails with a reason. The window started a check
    // of its own when it was shown; a new check clears the reason of the last one while the status line still shows
    // that one's failure, so the test waits for its own check's failure, not for the words in the status line.
    TfMain &Main = Build();
    ASSERT_TRUE(WaitUntil([] { return !IsUpdateCheckRunning(); }, 20000));
    bool Failed = false;
    const TUpdateNotifyEvent Show = Main.UpdateNotify();
    StartUpdateCheck(
        [&](int Code, int A, int B) {
            Show(Code, A, B);
            Failed = Failed || Code == ucFailed;
        },
        false);
    ASSERT_TRUE(WaitUntil([&] { return Failed; }, 20000));
    const QString Reason = UpdateErrorText();
    ASSERT_FALSE(Reason.isEmpty());
    const QString Caption = Main.pUpdateStatus->Caption();
    const QString FirstWords = Reason.section('\n', 0, 0).simplified().left(30).toHtmlEscaped();
    EXPECT_TRUE(Caption.contains("<b>Ошибка обновления. </b>" + FirstWords)) << Caption.toStdString();
    EXPECT_EQ(Main.pUpdateStatus->toolTip(), Reason);
    // At the window's designed size the reason lies inside the status bar, clear of the customer line.
    QCoreApplication::processEvents();
    const QRect Status = InWindow(Main.pUpdateStatus, &Main);
    EXPECT_TRUE(InWindow(Main.StatusBar, &Main).contains(Status)) << Status.x() << " " << Status.width();
    EXPECT_GT(Status.width(), 300);
    SaveScreenshot(Main, QStringLiteral("mainwindow_updatefailed"));

    // A reason of many lines shows its first line, cut short to the room the status has; the tool tip keeps it whole.
    SetUpdateErrorText(QString(300, QChar(u'ж')) + "\nвторая строка");
    Main.UpdateStatus(ucFailed, 0, 0);
    EXPECT_TRUE(Main.pUpdateStatus->Caption().contains(QString(10, QChar(u'ж')) + QChar(0x2026)));
    EXPECT_FALSE(Main.pUpdateStatus->Caption().contains(QString(120, QChar(u'ж'))));
    EXPECT_LE(Main.pUpdateStatus->MeasuredWidth(), Main.pUpdateStatus->width());
    EXPECT_FALSE(Main.pUpdateStatus->Caption().contains("вторая строка"));
    EXPECT_TRUE(Main.pUpdateStatus->toolTip().endsWith("вторая строка"));
    EXPECT_TRUE(InWindow(Main.StatusBar, &Main).contains(InWindow(Main.pUpdateStatus, &Main)));
}

// At the designed size a short reason shows whole beside "Ошибка обновления", the customer line still in its place.
TEST_F(TMainWindowTest, AShortFailureReasonShowsWholeAtTheDesignedSize)
{
    TfMain &Main = Build();
    ASSERT_TRUE(WaitUntil([] { return !IsUpdateCheckRunning(); }, 20000));
    // The customer line as a logged-in customer sees it.
    Main.pCustomerInfo->SetCaption("<p align=\"left\"><IMG src=\"idx:13\" align=\"middle\"></img><font size=\"9px\"> "
                                   "<b>Иванов Иван Иванович &lt;demo@example.com&gt;</b></font></p>");
    QCoreApplication::processEvents();
    SetUpdateErrorText("Устройство не зарегистрировано");
    Main.UpdateStatus(ucFailed, 0, 0);
    QCoreApplication::processEvents();
    const QString Shown = HTMLPlainText(Main.pUpdateStatus->Caption()).simplified();
    EXPECT_EQ(Shown.toStdString(), "Ошибка обновления. Устройство не зарегистрировано");
    EXPECT_LE(Main.pUpdateStatus->MeasuredWidth(), Main.pUpdateStatus->width());
    const QRect Status = InWindow(Main.pUpdateStatus, &Main);
    EXPECT_TRUE(InWindow(Main.StatusBar, &Main).contains(Status));
    if (Main.pCustomerInfo->isVisible())
        EXPECT_FALSE(InWindow(Main.pCustomerInfo, &Main).intersects(Status));
}

TEST_F(TMainWindowTest, FrameMessagesReachTheirFramesButNotTheSender)
{
    TfMain &Main = Build();
    TRecordingFrame *Cart = Frame(Main.FrameCart), *Products = Frame(Main.FrameProducts);
    TRecordingFrame *Category = Frame(Main.FrameCategory), *Stock = Frame(Main.FrameStockSelection);
    TRecordingFrame *Orders = Frame(Main.FrameOrders);
    for (TRecordingFrame *F : {Cart, Products, Category, Stock, Orders})
        F->Codes.clear();
    Cart->DoFrameEvent(fmCartChanged);
    EXPECT_TRUE(Cart->Codes.isEmpty());
    Products->DoFrameEvent(fmCartChanged);
    EXPECT_EQ(Cart->Codes, QList<int>({100}));
    Stock->DoFrameEvent(fmPricesChanged);
    EXPECT_EQ(Category->Codes, QList<int>({111}));
    EXPECT_EQ(Products->Codes, QList<int>({111}));
    EXPECT_EQ(Cart->Codes, QList<int>({100, 111}));
    EXPECT_TRUE(Stock->Codes.isEmpty());
    Main.FrameNotify(nullptr, fmOrdersChanged, nullptr);
    EXPECT_EQ(Orders->Codes, QList<int>({101}));
    EXPECT_EQ(Cart->Codes.last(), 100);
    Products->DoFrameEvent(fmCartSwitched); // only the cart's own switch reaches the product list
    EXPECT_EQ(Products->Codes, QList<int>({111}));
    Cart->DoFrameEvent(fmCartSwitched);
    EXPECT_EQ(Products->Codes, QList<int>({111, 102}));
    Main.FrameNotify(nullptr, fmTicketsChanged, nullptr);
    EXPECT_TRUE(Frame(Main.FrameTickets)->Codes.isEmpty());
}

TEST_F(TMainWindowTest, UpdateIntervalIsKeptWithinItsBounds)
{
    TfMain &Main = Build();
    for (const auto &[Stored, Minutes] : {std::pair{0, 5}, {-3, 5}, {30, 30}, {100000, 60}}) {
        ConfigWriteInteger("update/interval", Stored);
        Main.SetUpdateTimer(true);
        EXPECT_EQ(Main.IdleTimer->interval(), Minutes * 60000) << Stored;
    }
}

TEST_F(TMainWindowTest, TheStartTabFollowsTheCatalog)
{
    for (const auto &[Value, Information] : {std::pair{"0", false}, {"1", true}}) {
        SetCatalogValue(Demo.CatalogFile, TCatalogConst::StartTab, Value);
        AppConst->LoadCatalogConst();
        TfMain &Main = Build();
        EXPECT_EQ(Main.TopTabs->TabIndex(), Information ? Main.InformationTabIndex() : Main.CatalogTabIndex()) << Value;
        EXPECT_EQ(!Main.PINFORMATION->isHidden(), Information) << Value;
        Window.reset();
    }
}

TEST_F(TMainWindowTest, ArrivedOrderStatesBlinkTheirTabUntilItIsOpened)
{
    TfMain &Main = Build();
    Frame(Main.FrameOrders)->Codes.clear();
    Main.UpdateStatus(ucOrderStatesChanged, 0, 0);
    EXPECT_EQ(Frame(Main.FrameOrders)->Codes, QList<int>{fmOrdersChanged});
    ASSERT_TRUE(Main.OrdersTimer->isActive());
    TKoTabData *Tab = Main.TopTabs->GetTabData(Main.OrdersTabIndex());
    ASSERT_TRUE(WaitUntil([&] { return Tab->Color == TColor(TfMain::BlinkTabColor); }));
    ASSERT_TRUE(WaitUntil([&] { return Tab->Color == clNone; }));
    Main.TopTabs->SetTabIndex(Main.OrdersTabIndex());
    EXPECT_FALSE(Main.OrdersTimer->isActive());
    EXPECT_EQ(Tab->Color, TColor(TfMain::ActiveTabColor));
    // Tickets blink the contact tab the same way.
    Main.UpdateStatus(ucTicketsChanged, 0, 0);
    EXPECT_TRUE(Main.TicketsTimer->isActive());
    Main.TopTabs->SetTabIndex(Main.ContactTabIndex());
    EXPECT_FALSE(Main.TicketsTimer->isActive());
}

TEST_F(TMainWindowTest, TheSuccessPanelSaysWhatHappenedToTheFavourites)
{
    TfMain &Main = Build();
    const QString Favorites = AppConst->FavoritesTitle();
    ASSERT_FALSE(Favorites.isEmpty());
    const struct {
        int Code;
        QString Text;
    } Cases[] = {{fmFavoriteAdded, "Товар добавлен в «" + Favorites + "»"},
                 {fmFavoriteRemoved, "Товар удален из «" + Favorites + "»"},
                 {fmOrderToFavorites, "Товары нового заказа добавлены в «" + Favorites + "»"}};
    for (const auto &Case : Cases) {
        Main.FrameNotify(nullptr, Case.Code, nullptr);
        EXPECT_EQ(Main.pInfoPanelSucessTitle->Caption(),
                  "<col><p align=\"left\"><font size=\"9px\"><b>" + Case.Text + "</b></font></p></col>");
        EXPECT_EQ(Frame(Main.FrameCategory)->Codes.last(), Case.Code);
        ASSERT_TRUE(WaitUntil([&] { return Main.pInfoPanelSuccess->isVisible(); }));
    }
    SetInfoPanelTag(Main.pInfoPanelSuccess, 1);
    StopInfoPanels();
}

} // namespace
