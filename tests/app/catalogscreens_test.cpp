// The catalog page as a customer meets it, with the program's own frames at the window's designed size and larger:
// the toolbar's buttons side by side and clickable, the product name column readable and taking the room the window
// gives, the product detail window opened by a click on the picture with its pictures shown, and a first start whose
// catalog download fails saying why and offering to try again.
#include "DemoCatalogContent.h"
#include "ExchangeServer.h"
#include "app/dialogs/uProductDetail.h"
#include "app/frames/uFrameProductImage.h"
#include "app/frames/uFrameProducts.h"
#include "app/frames/uframecategory.h"
#include "app/main/uMainPanel.h"
#include "controls/htmlmarkup.h"
#include "controls/uSpeedButtonEx.h"
#include "controls/uVTGrid.h"
#include "controls/usHtmlLabel.h"
#include "controls/usImageSlider.h"
#include "core/uCategoryThread.h"
#include "support/mainwindow_fixture.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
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

TEST_F(CatalogScreens, TheNameColumnIsReadableAndTakesTheRoomTheWindowGives)
{
    const std::pair<QSize, bool> Sizes[] = {
        {QSize(TfMain::DesignWidth, TfMain::DesignHeight), false}, {QSize(1280, 900), false}, {QSize(2400, 900), true}};
    for (const auto &[Size, Wide] : Sizes) {
        Build(Size);
        TVTGrid *Grid = ShowLeaf();
        const int Name = Grid->GridColumnIndexByField("fname");
        ASSERT_GE(Name, 0);
        ASSERT_EQ(Grid->AutoSizeIndex(), Name);
        QHeaderView *Header = Grid->header();
        // The view gives the name 300 pixels: the column never has less, so the names read whole but for the longest.
        EXPECT_GE(Header->sectionSize(Name), 300) << Size.width();
        int Whole = 0;
        for (int Node = 0; Node < Grid->GetRecordCount(); ++Node)
            Whole +=
                Grid->fontMetrics().horizontalAdvance(Grid->GetCellText(Node, Name)) + 8 < Header->sectionSize(Name);
        EXPECT_GE(Whole * 2, Grid->GetRecordCount()) << Size.width();
        // A grid wide enough for every column gives the name all the room the others leave.
        int Others = 0;
        for (int Column = 0; Column < Grid->ColumnCount(); ++Column)
            if (Column != Name && !Header->isSectionHidden(Column))
                Others += Header->sectionSize(Column);
        if (Wide)
            EXPECT_EQ(Header->sectionSize(Name), Grid->viewport()->width() - Others);
        else
            EXPECT_EQ(Header->sectionSize(Name), std::max(300, Grid->viewport()->width() - Others));
        SaveScreenshot(*Window, QString("catalog_names_%1").arg(Size.width()));
        Window.reset();
    }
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
    QTest::mouseClick(Retry, Qt::LeftButton);
    EXPECT_FALSE(Retry->isVisible());
    EXPECT_TRUE(Main.PANELMANIN->Note().contains("Идет загрузка каталога с сервера"));
    EXPECT_TRUE(WaitUntil([&] { return Server.Log().size() > Before; }));
    ASSERT_TRUE(WaitUntil([&] { return Main.CatalogBuilt(); }, 20000)) << Main.PANELMANIN->Note().toStdString();
    EXPECT_TRUE(Main.CatalogProblem().isEmpty());
    EXPECT_TRUE(Main.windowTitle().contains("[Обновление от " + AppConst->CatalogDate() + "]"))
        << Main.windowTitle().toStdString();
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
