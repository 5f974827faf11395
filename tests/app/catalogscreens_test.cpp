// The catalog page as a customer meets it, with the program's own frames at the window's designed size and larger:
// the toolbar's buttons side by side and clickable, the columns a customer needs in sight with the name taking the
// room the others leave, the regions sharing a larger window and keeping the user's division, the product detail window
// opened by a click on the picture with its pictures shown, and a first start whose catalog download fails saying why
// and offering to try again.
#include "DemoCatalogContent.h"
#include "ExchangeServer.h"
#include "app/dialogs/uProductDetail.h"
#include "app/frames/uCategoryTreeModel.h"
#include "app/frames/uFrameCart.h"
#include "app/frames/uFrameProductImage.h"
#include "app/frames/uFrameProducts.h"
#include "app/frames/uframecategory.h"
#include "app/main/uMainPanel.h"
#include "controls/KoTabs.h"
#include "controls/htmlmarkup.h"
#include "controls/uSpeedButtonEx.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridModel.h"
#include "controls/usHtmlLabel.h"
#include "controls/usImageSlider.h"
#include "core/uCategoryThread.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "core/ucategorydata.h"
#include "support/mainwindow_fixture.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

using namespace mainwintest;

namespace
{

class CatalogScreens : public TMainWindowTest
{
protected:
    void SetUp() override
    {
        TMainWindowTest::SetUp();
        AppConst->SetImageDownloadMode(0);
        InstallCatalogFrames();
    }
    void TearDown() override
    {
        if (TfProductDetail *Detail = ProductDetailWindow())
            delete Detail;
        StopCategoryThread(true);
        TMainWindowTest::TearDown();
    }
    TfFrameProducts *List() const { return qobject_cast<TfFrameProducts *>(Window->FrameProducts.data()); }
    TfFrameCategory *Tree() const { return qobject_cast<TfFrameCategory *>(Window->FrameCategory.data()); }
    // Shows the first leaf category's products.
    TVTGrid *ShowLeaf()
    {
        int Leaf = -1;
        for (const TDemoCategory &Category : DemoCategories())
            if (Category.LeafIndex >= 0) {
                Leaf = Category.Id;
                break;
            }
        Tree()->FocusNode(Tree()->FindNodeById(Leaf));
        TVTGrid *Grid = List()->Grid();
        EXPECT_TRUE(WaitUntil([&] { return !Grid->Loading() && Grid->DataLoaded() && Grid->GetRecordCount() > 0; }));
        return Grid;
    }
    static QRect InWindow(QWidget *Widget)
    {
        return QRect(Widget->mapTo(Widget->window(), QPoint(0, 0)), Widget->size());
    }
    // The column of a grid with that header caption, -1 when none.
    static int Column(TVTGrid &Grid, const QString &Title)
    {
        for (int I = 0; I < Grid.ColumnCount(); ++I)
            if (Grid.GridColumnByIndex(I)->Text() == Title)
                return I;
        return -1;
    }
    // The column is shown whole within the grid's viewport as it is scrolled now.
    static bool InSight(TVTGrid &Grid, const QString &Title)
    {
        const int I = Column(Grid, Title);
        if (I < 0 || Grid.header()->isSectionHidden(I))
            return false;
        const int Left = Grid.header()->sectionViewportPosition(I);
        return Left >= 0 && Left + Grid.header()->sectionSize(I) <= Grid.viewport()->width();
    }
};

TEST_F(CatalogScreens, TheToolbarsButtonsStandSideBySideWithTheirCaptionsAndTakeTheClick)
{
    for (const QSize Size : {QSize(TfMain::DesignWidth, TfMain::DesignHeight), QSize(1280, 900)}) {
        Build(Size);
        QList<TSpeedButtonEx *> Buttons;
        for (TSpeedButtonEx *Button : {Window->bOrderCreate, Window->bOrderClear, Window->bFreshen}) {
            ASSERT_TRUE(Button->isVisible()) << Button->objectName().toStdString();
            Buttons << Button;
        }
        for (int I = 0; I < Buttons.size(); ++I) {
            TSpeedButtonEx *Button = Buttons[I];
            const QRect Place = InWindow(Button);
            const std::string Name = Button->objectName().toStdString();
            EXPECT_GE(Button->width(), Button->fontMetrics().horizontalAdvance(Button->Caption())) << Name;
            EXPECT_TRUE(Window->rect().contains(Place)) << Name;
            for (int J = I + 1; J < Buttons.size(); ++J)
                EXPECT_FALSE(Place.intersects(InWindow(Buttons[J])))
                    << Name << " covers " << Buttons[J]->objectName().toStdString();
            // Nothing lies over the button: a click at its middle reaches it.
            EXPECT_EQ(Window->childAt(Place.center()), Button) << Name;
        }
        // The freshen button answers a click: the update check starts (and fails at once on the closed port).
        QTest::mouseClick(Window->bFreshen, Qt::LeftButton);
        EXPECT_TRUE(IsUpdateCheckRunning() || Window->pUpdateStatus->Caption().contains("Ошибка"));
        CancelUpdateCheck();
        StopUpdateThreads();
        SaveScreenshot(*Window, QString("catalog_toolbar_%1").arg(Size.width()));
        Window.reset();
    }
}

TEST_F(CatalogScreens, TheColumnsACustomerNeedsAreInSightWithoutScrolling)
{
    const QSize Sizes[] = {QSize(TfMain::DesignWidth, TfMain::DesignHeight), QSize(1280, 900), QSize(1600, 1000),
                           QSize(2400, 900)};
    bool Added = false;
    for (const QSize Size : Sizes) {
        SCOPED_TRACE(Size.width());
        Build(Size);
        TVTGrid *Grid = ShowLeaf();
        auto *Cart = qobject_cast<TfFrameCart *>(Window->FrameCart.data());
        ASSERT_NE(Cart, nullptr);
        if (!Added) {
            // One product in the cart, as the add-to-cart dialog stores it.
            AddProductToCart(true, Grid->NodeData(0)->ID(), Cart->GetIntValue("cartid"), "N-1", "", "Товар", "", "", "",
                             0, "", 1, 12.5, 12.5, 3, 0);
            Window->FrameNotify(nullptr, fmCartChanged, nullptr);
            Added = true;
        }
        TVTGrid *Lines = Cart->Grid();
        ASSERT_TRUE(
            WaitUntil([&] { return Lines->DataLoaded() && !Lines->Loading() && Lines->GetRecordCount() == 1; }));
        QCoreApplication::processEvents();

        for (const char *Title : {"Артикул", "Наименование", "Цена", "Остаток", "В корзине"})
            EXPECT_TRUE(InSight(*Grid, Title)) << Title;
        for (const char *Title : {"Артикул", "Наименование", "Кол-во", "Цена", "Сумма"})
            EXPECT_TRUE(InSight(*Lines, Title)) << "cart: " << Title;
        // The cart's totals stand inside the cart: the quantity and the line's sum.
        const QRect Shown(Lines->viewport()->mapTo(Window.get(), QPoint(0, 0)), Lines->viewport()->size());
        QStringList Totals;
        for (auto *Label : Cart->pFooter->findChildren<TsHtmlLabel *>())
            if (Label->isVisible() && InWindow(Label).left() >= Shown.left() &&
                InWindow(Label).right() <= Shown.right())
                Totals << Label->Caption();
        const QString Sum = Lines->GetCellText(0, Column(*Lines, "Сумма"));
        ASSERT_FALSE(Sum.isEmpty());
        EXPECT_TRUE(Totals.join('|').contains(">3.00<")) << Totals.join('|').toStdString();
        EXPECT_TRUE(Totals.join('|').contains(">" + Sum + "<")) << Totals.join('|').toStdString();

        // The name column never has less than a third of the list; on a wide window it takes all the others leave.
        QHeaderView *Header = Grid->header();
        const int Name = Column(*Grid, "Наименование");
        EXPECT_GE(3 * Header->sectionSize(Name), Grid->viewport()->width() - 2);
        int Others = 0;
        for (int I = 0; I < Grid->ColumnCount(); ++I)
            if (I != Name && !Header->isSectionHidden(I))
                Others += Header->sectionSize(I);
        if (Size.width() >= 2400)
            EXPECT_EQ(Header->sectionSize(Name), Grid->viewport()->width() - Others);
        SaveScreenshot(*Window, QString("catalog_columns_%1").arg(Size.width()));
        Window.reset();
    }
}

TEST_F(CatalogScreens, TheRegionsShareALargerWindowAndKeepTheUsersDivision)
{
    TfMain &Main = Build();
    const int Left = Main.FRAME_LEFT->width();
    const int Right = Main.FRAME_RIGHT->width();
    const int Pictures = Main.FrameImages->height();
    const int Center = Main.FRAME_CENTER->width();
    // The window grows: every column and the pictures grow with it, in proportion.
    Main.resize(TfMain::DesignWidth * 2, TfMain::DesignHeight * 3 / 2);
    QCoreApplication::processEvents();
    EXPECT_NEAR(Main.FRAME_LEFT->width(), 2 * Left, 1);
    EXPECT_NEAR(Main.FRAME_RIGHT->width(), 2 * Right, 1);
    EXPECT_GT(Main.FRAME_CENTER->width(), 2 * Center - 2 * TfMain::SplitterSize);
    EXPECT_NEAR(Main.FrameImages->height(), Pictures * 3 / 2, 1);
    // The tabs of the right column show their captions whole in the larger column.
    auto *Tabs = Main.FRAME_RIGHT->findChild<TKoTabs *>("FRAME_RIGHT_TABS");
    ASSERT_NE(Tabs, nullptr);
    for (int I = 0; I < Tabs->TabCount(); ++I)
        EXPECT_TRUE(Tabs->TabToolTip(I).isEmpty()) << Tabs->GetTabData(I)->Caption.toStdString();

    // The user drags the left splitter 100 pixels to the right; the window shrinks back to its designed size.
    QWidget *Bar = Child("FRAME_LEFT_SPLITTER");
    ASSERT_NE(Bar, nullptr);
    const int Dragged = Main.FRAME_LEFT->width() + 100;
    // The pointer moves on the screen while the bar follows it.
    const QPoint Grip = Bar->mapToGlobal(Bar->rect().center());
    QTest::mousePress(Bar, Qt::LeftButton, {}, Bar->mapFromGlobal(Grip));
    QTest::mouseMove(Bar, Bar->mapFromGlobal(Grip + QPoint(50, 0)));
    QTest::mouseMove(Bar, Bar->mapFromGlobal(Grip + QPoint(100, 0)));
    QTest::mouseRelease(Bar, Qt::LeftButton, {}, Bar->mapFromGlobal(Grip + QPoint(100, 0)));
    ASSERT_EQ(Main.FRAME_LEFT->width(), Dragged);
    Main.resize(TfMain::DesignWidth, TfMain::DesignHeight);
    QCoreApplication::processEvents();
    EXPECT_NEAR(Main.FRAME_LEFT->width(), Dragged / 2, 1);
    EXPECT_NEAR(Main.FRAME_RIGHT->width(), Right, 1);
    SaveScreenshot(Main, "catalog_regions_shared");
}

TEST_F(CatalogScreens, TheProductListOpensWithTheListTheUserLeftOrElseTheGeneralList)
{
    // A first start: nothing remembered, the general list with its rows.
    AppConst->SetSelectedCategoryId(-1);
    AppConst->SetSelectedProductId(-1);
    Build();
    TVTGrid *Grid = List()->Grid();
    EXPECT_EQ(Tree()->GetIntValue("categoryid"), ciGeneralList);
    ASSERT_TRUE(WaitUntil([&] { return Grid->DataLoaded() && !Grid->Loading() && Grid->GetRecordCount() > 0; }));

    // The user clicks a category and a product, and closes the program.
    QTreeView *Categories = Tree()->vstCategory;
    int Leaf = -1;
    for (const TDemoCategory &Category : DemoCategories())
        if (Category.LeafIndex >= 0) {
            Leaf = Category.Id;
            break;
        }
    auto *Model = static_cast<TCategoryTreeModel *>(Categories->model());
    const QModelIndex Target = Model->IndexOf(Tree()->FindNodeById(Leaf));
    ASSERT_TRUE(Target.isValid());
    for (QModelIndex Up = Target.parent(); Up.isValid(); Up = Up.parent())
        Categories->expand(Up);
    Categories->scrollTo(Target);
    QCoreApplication::processEvents();
    QTest::mouseClick(Categories->viewport(), Qt::LeftButton, {}, Categories->visualRect(Target).center());
    ASSERT_EQ(Tree()->GetIntValue("categoryid"), Leaf);
    ASSERT_TRUE(WaitUntil([&] { return Grid->DataLoaded() && !Grid->Loading() && Grid->GetRecordCount() > 1; }));
    const QRect Second = Grid->visualRect(Grid->GridModel()->NodeIndex(1, 0));
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Second.center());
    const int Product = Grid->FocusedData()->ID();
    {
        TDialogAnswers Yes(mrYes);
        Window->close();
    }
    Window.reset();

    // The next start reads what was kept, as the start-up does, and opens that list at that product.
    AppConst->SetSelectedCategoryId(ConfigReadInteger("windows/fMain/SelectedCategory", -1));
    AppConst->SetSelectedProductId(ConfigReadInteger("windows/fMain/SelectedProduct", -1));
    Build();
    Grid = List()->Grid();
    EXPECT_EQ(Tree()->GetIntValue("categoryid"), Leaf);
    ASSERT_TRUE(WaitUntil([&] { return Grid->DataLoaded() && !Grid->Loading() && Grid->FocusedData(); }));
    EXPECT_EQ(Grid->FocusedData()->ID(), Product);
    SaveScreenshot(*Window, "catalog_started_again");
}

TEST_F(CatalogScreens, AClickOnANoticeReachesTheHeaderBeneathIt)
{
    TfMain &Main = Build();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main));
    const QRect OrdersTab = Main.TopTabs->TabRect(Main.OrdersTabIndex());
    QTest::mouseClick(Main.TopTabs, Qt::LeftButton, {}, OrdersTab.center());
    ASSERT_TRUE(Main.PORDERS->isVisible());
    auto *Orders = Main.FrameOrders->findChild<TVTGrid *>();
    ASSERT_NE(Orders, nullptr);
    Main.ShowSuccessPanel("Товары нового заказа добавлены в «Избранное»");
    QWidget *Notice = Main.pInfoPanelSuccess;
    ASSERT_TRUE(WaitUntil([&] { return Notice->isVisible() && Notice->geometry().right() < Main.width(); }));
    QTest::qWait(100);
    // A header section of the journal that the notice covers.
    QHeaderView *Header = Orders->header();
    const QRect Over = InWindow(Notice);
    int Covered = -1;
    QPoint Point;
    for (int I = 0; I < Header->count() && Covered < 0; ++I) {
        const QRect Section(Header->viewport()->mapTo(&Main, QPoint(Header->sectionViewportPosition(I), 0)),
                            QSize(Header->sectionSize(I), Header->height()));
        const QRect Both = Section.intersected(Over);
        if (!Header->isSectionHidden(I) && Both.width() > 10 && Both.height() > 4) {
            Covered = I;
            Point = Both.center();
        }
    }
    ASSERT_GE(Covered, 0) << "the notice covers no header section";
    ASSERT_EQ(Main.childAt(Point)->window(), &Main);
    ASSERT_TRUE(Notice->isAncestorOf(Main.childAt(Point)) || Main.childAt(Point) == Notice);
    // The click goes the way a user's does: to the window, at that point.
    QTest::mouseClick(Main.windowHandle(), Qt::LeftButton, {}, Point);
    EXPECT_GT(Orders->GridColumnByIndex(Covered)->SortPosition(), 0);
    EXPECT_TRUE(Notice->isVisible()) << "the notice stays for its time";
}

TEST_F(CatalogScreens, AtTheDesignedSizeTheDetailsHaveMoreRoomThanTheBannerAndAnEmptyListSaysSo)
{
    TfMain &Main = Build();
    TVTGrid *Grid = ShowLeaf();
    auto *Related = qobject_cast<TfFrameProducts *>(Main.FrameRelated[0].data());
    ASSERT_NE(Related, nullptr);
    // The details below the pictures take more height than the banner; a related list, its tab clicked, shows
    // several whole rows.
    EXPECT_GT(Main.FrameAttr->height(), Main.FrameBanners->height());
    auto *Tabs = Main.FRAME_RIGHT->findChild<TKoTabs *>("FRAME_RIGHT_TABS");
    ASSERT_NE(Tabs, nullptr);
    int RelatedTab = -1;
    for (int I = 0; I < Tabs->TabCount(); ++I)
        if (Tabs->GetTabData(I)->Object == Related)
            RelatedTab = I;
    ASSERT_GE(RelatedTab, 0);
    QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->TabRect(RelatedTab).center());
    ASSERT_TRUE(Related->isVisible());
    EXPECT_GE(Related->Grid()->viewport()->height(), 5 * Related->Grid()->DefaultNodeHeight());

    // A product without related products: its list says it has none.
    QList<int> Lonely;
    TNativeQuerySqlite3 Query(CatalogDBFile);
    Query.SetSQL("SELECT _id FROM products WHERE _id NOT IN (SELECT product_id FROM related_products WHERE "
                 "related_type=0)");
    Query.Open();
    for (; !Query.Eof(); Query.Next())
        Lonely << Query.AsInteger(0);
    int Node = 0;
    while (Node < Grid->GetRecordCount() && !Lonely.contains(Grid->NodeData(Node)->ID()))
        ++Node;
    ASSERT_LT(Node, Grid->GetRecordCount()) << "the category has no product without related products";
    Grid->setFocus();
    Grid->FocusNode(Node, false);
    TVTGrid *Lines = Related->Grid();
    ASSERT_TRUE(WaitUntil([&] {
        return Related->RelatedProductId() == Grid->NodeData(Node)->ID() && Lines->DataLoaded() && !Lines->Loading();
    }));
    EXPECT_EQ(Lines->GetRecordCount(), 0);
    EXPECT_FALSE(Lines->EmptyText().isEmpty());
    const QImage Painted = Lines->viewport()->grab().toImage();
    int Ink = 0;
    for (int Y = 0; Y < 30; ++Y)
        for (int X = 0; X < Painted.width(); ++X)
            Ink += Painted.pixelColor(X, Y) != Lines->palette().color(QPalette::Base);
    EXPECT_GT(Ink, 20);
    EXPECT_FALSE(Lines->horizontalScrollBar()->isVisible());
}

TEST_F(CatalogScreens, AClickOnThePictureOpensTheDetailWindowWithItsPicturesShown)
{
    Build(QSize(TfMain::DesignWidth, TfMain::DesignHeight));
    ASSERT_TRUE(AppConst->DetailUsesPictureFrame());
    TVTGrid *Grid = ShowLeaf();
    auto *Images = qobject_cast<TfFrameProductImage *>(Window->FrameImages.data());
    ASSERT_NE(Images, nullptr);
    const int Pictures = Grid->FieldIndexByName("fimages");
    int Node = 0;
    while (Node < Grid->GetRecordCount() && Grid->NodeData(Node)->AsString(Pictures).isEmpty())
        ++Node;
    ASSERT_LT(Node, Grid->GetRecordCount());
    Grid->setFocus();
    Grid->FocusNode(Node, false);
    ASSERT_TRUE(WaitUntil([&] { return Images->Slider()->Count() > 0 && Images->Slider()->ImageIndex() >= 0; }));

    for (int Opening = 0; Opening < 2; ++Opening) {
        QTest::mouseClick(Images->Slider(), Qt::LeftButton, {}, Images->Slider()->rect().center());
        TfProductDetail *Detail = ProductDetailWindow();
        ASSERT_NE(Detail, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Detail));
        auto *Splitter = Detail->findChild<QSplitter *>("PANEL_LEFT_SPLITTER");
        ASSERT_NE(Splitter, nullptr);
        QWidget *PicturesPanel = Detail->findChild<QWidget *>("PANEL_LEFT");
        ASSERT_NE(PicturesPanel, nullptr);
        // The pictures take more than half the width beside the attributes, the first time and after closing.
        EXPECT_GT(PicturesPanel->width(), Detail->width() / 2) << Opening;
        EXPECT_GT(Detail->findChild<QWidget *>("PANEL_RIGHT")->width(), 0);
        auto *Slider = Detail->findChild<TsImageSlider *>();
        ASSERT_NE(Slider, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return Slider->Count() > 0; }));
        EXPECT_GT(Slider->width(), 100);
        SaveScreenshot(*Detail, "product_detail");
        // Esc closes the window, from its pictures as from the window itself.
        Detail->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Detail));
        if (Opening == 0)
            Slider->setFocus();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Detail, Qt::Key_Escape);
        const QPointer<TfProductDetail> Closed(Detail);
        EXPECT_TRUE(WaitUntil([&] { return !Closed; })) << Opening;
        if (Closed)
            Detail->close();
        QCoreApplication::processEvents();
    }
    // A pane closed by an older version is opened to its least width.
    ConfigWriteInteger("windows/fProductDetail/PANEL_LEFT_SPLITTER/Pos", 0);
    QTest::mouseClick(Images->Slider(), Qt::LeftButton, {}, Images->Slider()->rect().center());
    ASSERT_NE(ProductDetailWindow(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ProductDetailWindow()));
    EXPECT_GE(ProductDetailWindow()->findChild<QWidget *>("PANEL_LEFT")->width(), TfProductDetail::PicturesMinWidth);
}

TEST_F(CatalogScreens, AFailedFirstDownloadSaysWhyAndTheRetryFetchesTheCatalog)
{
    exchange::TExchangeServer Server;
    Server.Start();
    Server.SetFault("*", {.Status = 503});
    QFile::remove(CatalogDBFile);
    AppConst->LoadLocalConst();
    AppConst->SetSavedServer(QString::fromStdString(Server.BaseUrl()), "demo-key");
    TfMain &Main = Build();
    EXPECT_FALSE(Main.windowTitle().contains('[')) << Main.windowTitle().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !IsUpdateCheckRunning() && Main.PANELMANIN->RetryButton()->isVisible(); }));
    const QString Note = Main.PANELMANIN->Note();
    EXPECT_TRUE(Note.startsWith("Каталог товаров еще не загружен.")) << Note.toStdString();
    EXPECT_FALSE(Note.contains("Идет загрузка")) << Note.toStdString();
    EXPECT_TRUE(Note.contains("Загрузить каталог с сервера не удалось: ")) << Note.toStdString();
    EXPECT_TRUE(Note.contains(UpdateErrorText().trimmed())) << Note.toStdString();
    EXPECT_FALSE(UpdateErrorText().trimmed().isEmpty());
    EXPECT_FALSE(Main.windowTitle().contains('[')) << Main.windowTitle().toStdString();
    QPushButton *Retry = Main.PANELMANIN->RetryButton();
    EXPECT_TRUE(Main.rect().contains(InWindow(Retry)));
    EXPECT_EQ(Main.childAt(InWindow(Retry).center()), Retry);
    SaveScreenshot(Main, "first_download_failed");

    // The server answers again: the retry fetches and installs the catalog.
    TDemoCatalogOptions Served = TDemoCatalogOptions::Small();
    Served.WritePackage = true;
    Served.WriteClient = false;
    Served.WriteUpdate = false;
    Served.ServerAddress = QString::fromStdString(Server.BaseUrl());
    ASSERT_TRUE(QDir().mkpath(Root.path() + "/served"));
    QFile Package(BuildDemoCatalog(Root.path() + "/served", Served).PackageFile);
    ASSERT_TRUE(Package.open(QIODevice::ReadOnly));
    Server.SetPackage("cpcatalog.zip", Package.readAll().toStdString());
    Server.ClearFaults();
    const size_t Before = Server.Log().size();
    // The first catalog is installed as soon as it has arrived: the notice offering its installation never shows.
    struct TShownSpy : QObject {
        bool Shown = false;
        bool eventFilter(QObject *, QEvent *Event) override
        {
            Shown = Shown || Event->type() == QEvent::Show;
            return false;
        }
    } Notice;
    Main.pInfoPanel->installEventFilter(&Notice);
    QTest::mouseClick(Retry, Qt::LeftButton);
    EXPECT_FALSE(Retry->isVisible());
    EXPECT_TRUE(Main.PANELMANIN->Note().contains("Идет загрузка каталога с сервера"));
    EXPECT_TRUE(WaitUntil([&] { return Server.Log().size() > Before; }));
    ASSERT_TRUE(WaitUntil([&] { return Main.CatalogBuilt(); }, 20000)) << Main.PANELMANIN->Note().toStdString();
    EXPECT_TRUE(Main.CatalogProblem().isEmpty());
    EXPECT_TRUE(Main.windowTitle().contains("[Обновление от " + AppConst->CatalogDate() + "]"))
        << Main.windowTitle().toStdString();
    EXPECT_FALSE(Notice.Shown);
    // The product list opens with the general list, without a click.
    ASSERT_TRUE(List());
    TVTGrid *Grid = List()->Grid();
    EXPECT_TRUE(WaitUntil([&] { return Grid->DataLoaded() && !Grid->Loading() && Grid->GetRecordCount() > 0; }));
    Server.Stop();
}

// Until a catalog has arrived the status line names no catalog date: neither after a check that failed at once nor
// after one that failed at the catalog's step and then ended as usual.
TEST_F(CatalogScreens, WithoutACatalogTheStatusLineShowsNoEmptyDate)
{
    for (const char *Failing : {"*", "get_file_hash"}) {
        SCOPED_TRACE(Failing);
        exchange::TExchangeServer Server;
        Server.Start();
        Server.SetFault(Failing, {.Status = 503});
        QFile::remove(CatalogDBFile);
        AppConst->LoadLocalConst();
        AppConst->SetSavedServer(QString::fromStdString(Server.BaseUrl()), "demo-key");
        TfMain &Main = Build();
        ASSERT_TRUE(WaitUntil([&] { return !IsUpdateCheckRunning() && Main.PANELMANIN->RetryButton()->isVisible(); }));
        const QString Status = HTMLPlainText(Main.pUpdateStatus->Caption());
        EXPECT_FALSE(Status.contains("Обновление от")) << Status.toStdString();
        Window.reset();
        Server.Stop();
    }
}

} // namespace
