// The program's pictures: every picture index that a menu, toolbar, tab strip or frame uses shows a real icon, the
// commands of one toolbar are told apart by their pictures, and the windows that draw "idx:" pictures are given
// their picture lists (the category trees, the menu button, the status line's customer field, the about window).
#include "app/dialogs/uAppAbout.h"
#include "app/dialogs/uDialogImages.h"
#include "app/dialogs/uOrderImages.h"
#include "app/frames/uCategoryTreeModel.h"
#include "app/frames/uframecategory.h"
#include "app/main/uAppSetup.h"
#include "controls/uImageList.h"
#include "controls/usHtmlLabel.h"
#include "core/uCategoryThread.h"
#include "core/uCustomer.h"
#include "core/uQtTranslation.h"
#include "core/uveltranslator.h"
#include "extensions/udmData.h"
#include "extensions/udmDataPictures.h"
#include "support/catalog_fixture.h"
#include "support/mainwindow_fixture.h"
#include "support/screenshot.h"

#include <QMenu>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace
{

// A picture shows something: a fair number of its pixels are opaque (the loading animation's dots are small) and it
// has more than one colour.
bool ShowsSomething(const QPixmap &Pixmap)
{
    if (Pixmap.isNull())
        return false;
    const QImage Image = Pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int Opaque = 0;
    QSet<QRgb> Colours;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X) {
            const QRgb Pixel = Image.pixel(X, Y);
            if (qAlpha(Pixel) > 128) {
                ++Opaque;
                Colours.insert(Pixel);
            }
        }
    return Opaque * 32 >= Image.width() * Image.height() && Colours.size() > 1;
}

QImage ImageOf(const QPixmap &Pixmap)
{
    return Pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage ImageOf(const QIcon &Icon, int Size)
{
    return ImageOf(Icon.pixmap(Size, Size));
}

class ProgramIcons : public ::testing::Test
{
protected:
    TdmData Data;
};

TEST_F(ProgramIcons, EveryBuiltInPictureOfTheListsShowsSomething)
{
    for (const auto &[List, Name] : {std::pair{Data.Icons16, "Icons16"}, std::pair{Data.Toolbar16, "Toolbar16"},
                                     std::pair{Data.Toolbar32, "Toolbar32"}, std::pair{Data.LoadingImages, "Loading"}})
        for (int I = 0; I < List->Count(); ++I)
            EXPECT_TRUE(ShowsSomething(List->Pixmap(I))) << Name << " " << I;
    // The animation moves: no two neighbouring frames are the same.
    for (int I = 0; I < Data.LoadingImages->Count(); ++I)
        EXPECT_NE(ImageOf(Data.LoadingImages->Pixmap(I)),
                  ImageOf(Data.LoadingImages->Pixmap((I + 1) % Data.LoadingImages->Count())))
            << I;
    // A catalog gives its sections any icon of the 16-pixel list: each is a picture of its own.
    QSet<QByteArray> Seen;
    for (int I = 0; I < Data.Icons16->Count(); ++I) {
        const QImage Image = ImageOf(Data.Icons16->Pixmap(I));
        const QByteArray Bytes(reinterpret_cast<const char *>(Image.constBits()), Image.sizeInBytes());
        EXPECT_FALSE(Seen.contains(Bytes)) << "Icons16 " << I << " repeats an earlier picture";
        Seen.insert(Bytes);
    }
}

// The pictures of the commands that stand side by side (one toolbar, tab strip, menu or label set): the lists and
// indices the windows give them.
struct TCommandSet {
    const char *Where;
    TBuiltInList List;
    std::vector<int> Pictures;
};

TEST_F(ProgramIcons, CommandsSideBySideHaveDifferentPictures)
{
    const std::vector<TCommandSet> Sets = {
        {"main toolbar: order, clear cart, print catalog, update", TBuiltInList::Toolbar32, {0, 1, 4, 2}},
        {"orders journal: to cart, send, open, delete", TBuiltInList::Toolbar32, {9, 7, 5, 6}},
        {"order window: send, print", TBuiltInList::Toolbar32, {7, 4}},
        {"questions: new, back to the list, reply", TBuiltInList::Toolbar32, {15, 16, 17}},
        {"settings pages", TBuiltInList::Toolbar32, {13, 14}},
        {"server dialogs: waiting, success, error", TBuiltInList::Toolbar32, {8, 11, 12}},
        {"main tabs: catalog, orders, documents, information, contact", TBuiltInList::Toolbar16, {1, 3, 27, 0, 5}},
        {"order window tabs: products, history, files", TBuiltInList::Toolbar16, {23, 3, 5}},
        {"order lines: delete, export", TBuiltInList::Toolbar16, {10, 28}},
        {"product list: view, filter, clear filter, search", TBuiltInList::Toolbar16, {29, 12, 11, 2}},
        {"column filter buttons: values, text mode, number condition", TBuiltInList::Toolbar16, {6, 30, 15}},
        {"status line: customer, update, menu", TBuiltInList::Toolbar16, {13, 22, 24, 25}},
        {"report buttons: make, export to PDF", TBuiltInList::Toolbar16, {31, 32}},
        {"category tree: root, general list, favourites, sections", TBuiltInList::Icons16, {0, 2, 4, 1, 3}},
        {"frame headers: attributes, related, pictures, description", TBuiltInList::Icons16, {7, 28, 33, 34}},
        {"about window: support, web site", TBuiltInList::Icons16, {82, 80}},
    };
    for (const TCommandSet &Set : Sets)
        for (std::size_t I = 0; I < Set.Pictures.size(); ++I) {
            const QImage A = BuiltInPicture(Set.List, Set.Pictures[I]);
            EXPECT_TRUE(ShowsSomething(QPixmap::fromImage(A))) << Set.Where << ": " << Set.Pictures[I];
            for (std::size_t J = I + 1; J < Set.Pictures.size(); ++J)
                EXPECT_NE(A, BuiltInPicture(Set.List, Set.Pictures[J]))
                    << Set.Where << ": " << Set.Pictures[I] << " and " << Set.Pictures[J];
        }
}

TEST_F(ProgramIcons, DialogListsAreTheDataModulesAndTheMixedListReachesTheIcons)
{
    EXPECT_EQ(ToolbarImages32(), Data.Toolbar32);
    EXPECT_EQ(ToolbarImages16(), Data.Toolbar16);
    EXPECT_EQ(OrderToolbarImages32(), Data.Toolbar32);
    TImageList *Mixed = OrderImages16();
    ASSERT_EQ(Mixed->Count(), Data.Icons16->Count());
    EXPECT_EQ(ImageOf(Mixed->Pixmap(32)), ImageOf(Data.Toolbar16->Pixmap(32)));
    EXPECT_EQ(ImageOf(Mixed->Pixmap(OrderImage::State)), ImageOf(Data.Icons16->Pixmap(OrderImage::State)));
}

class CategoryTreeIcons : public TCatalogTest
{
protected:
    void SetUp() override
    {
        TCatalogTest::SetUp();
        AppConst->LoadLocalConst();
        AppConst->SetCategoryVariantId(-1);
        AppConst->SetSearchMode(2);
    }
    void TearDown() override { StopCategoryThread(true); }

    // The picture a row of the tree shows.
    static QImage RowPicture(const TfFrameCategory &Frame, const QModelIndex &Index)
    {
        return ImageOf(qvariant_cast<QPixmap>(Frame.Model()->data(Index, Qt::DecorationRole)));
    }

    TdmData Data;
};

TEST_F(CategoryTreeIcons, EveryNodeShowsItsIconFromTheSixteenPixelList)
{
    std::unique_ptr<TfFrameCategory> Frame(CreateFrameCategory(nullptr, nullptr));
    Frame->resize(280, 420);
    ASSERT_GE(Frame->Model()->rowCount(), 3);
    // Favourites (4), the general list (2), then the sections with the catalog's own icons (1 for a top section).
    EXPECT_EQ(Frame->Model()->index(0, 0).data().toString(), "Избранное");
    EXPECT_EQ(RowPicture(*Frame, Frame->Model()->index(0, 0)), ImageOf(Data.Icons16->Pixmap(4)));
    EXPECT_EQ(RowPicture(*Frame, Frame->Model()->index(1, 0)), ImageOf(Data.Icons16->Pixmap(2)));
    EXPECT_EQ(RowPicture(*Frame, Frame->Model()->index(2, 0)), ImageOf(Data.Icons16->Pixmap(1)));
    const QModelIndex Section = Frame->Model()->index(2, 0);
    ASSERT_GT(Frame->Model()->rowCount(Section), 0);
    EXPECT_EQ(RowPicture(*Frame, Frame->Model()->index(0, 0, Section)), ImageOf(Data.Icons16->Pixmap(3)));
    Frame->vstCategory->expand(Section);
    SaveScreenshot(*Frame, "categorytree_icons");

    // The report parameter window's tree: the root node shows picture 0.
    std::unique_ptr<TfFrameCategory> Select(CreateFrameCategorySelect(nullptr, nullptr, true));
    ASSERT_GE(Select->Model()->rowCount(), 1);
    EXPECT_EQ(RowPicture(*Select, Select->Model()->index(0, 0)), ImageOf(Data.Icons16->Pixmap(0)));
}

class MainWindowIcons : public mainwintest::TMainWindowTest
{
protected:
    void TearDown() override
    {
        Window.reset(); // before the data module's lists go
        TMainWindowTest::TearDown();
    }

    // The main window with the data module's pictures, built as the start-up builds it (the tabs, the menu, then the
    // catalog window, which shows the customer) and shown.
    void BuildShown()
    {
        Window = std::make_unique<TfMain>();
        Window->Toolbar16 = Data.Toolbar16;
        Window->LoadingImages = Data.LoadingImages;
        Window->resize(TfMain::DesignWidth, TfMain::DesignHeight);
        Window->BuildTopTabs();
        Window->BuildMainMenu();
        Window->BuildCatalogWindow();
        Window->show();
        QApplication::processEvents();
    }

    TdmData Data;
};

TEST_F(MainWindowIcons, MenuButtonCustomerFieldAndToolbarShowTheirPictures)
{
    // the customer field shows its picture before the logged-in customer's name
    GetCustomer()->SetName(QStringLiteral("Иван Петров"));
    GetCustomer()->SetEmail(QStringLiteral("ivan@example.com"));
    BuildShown();
    EXPECT_EQ(ImageOf(Window->bMainMenu->icon(), 16), ImageOf(Data.Toolbar16->Pixmap(24)));
    EXPECT_EQ(Window->pCustomerInfo->Images(), Data.Toolbar16);
    EXPECT_TRUE(Window->pCustomerInfo->Caption().contains("idx:13"));

    // The toolbar's commands, as their buttons show them: each its own picture.
    const std::vector<QAction *> Commands = {Window->aOrderCreate, Window->aOrderClear, Window->aCatalogPrint,
                                             Window->aFreshen};
    for (std::size_t I = 0; I < Commands.size(); ++I) {
        EXPECT_TRUE(ShowsSomething(Commands[I]->icon().pixmap(32, 32))) << Commands[I]->text().toStdString();
        for (std::size_t J = I + 1; J < Commands.size(); ++J)
            EXPECT_NE(ImageOf(Commands[I]->icon(), 32), ImageOf(Commands[J]->icon(), 32))
                << Commands[I]->text().toStdString() << " / " << Commands[J]->text().toStdString();
    }
    SaveScreenshot(*Window, "mainwindow_icons");

    // The window and the settings dialog in both languages, for a person to look at.
    if (qEnvironmentVariableIsSet("CATALOG_SCREENSHOTS")) {
        {
            TfAppSetup Setup(true, true);
            Setup.show();
            SaveScreenshot(Setup, "appsetup_icons");
        }
        Window.reset();
        ASSERT_TRUE(ApplyTranslationFile(QStringLiteral(CATALOG_SOURCE_DIR "/languages/lang.en.po"), true));
        InstallQtTranslation("en");
        BuildShown();
        SaveScreenshot(*Window, "mainwindow_icons_en");
        TfAppSetup SetupEn(true, true);
        SetupEn.show();
        SaveScreenshot(SetupEn, "appsetup_icons_en");
        ResetTranslation();
        InstallQtTranslation(QString());
    }
}

TEST_F(MainWindowIcons, AboutWindowFromTheMenuDrawsItsLinesFromTheIconList)
{
    Window = std::make_unique<TfMain>();
    Window->Toolbar16 = Data.Toolbar16;
    Window->BuildMainMenu();
    TImageList *Support = nullptr, *WebSite = nullptr;
    QString SupportCaption, WebSiteCaption;
    QTimer Closer;
    QObject::connect(&Closer, &QTimer::timeout, [&] {
        if (auto *About = qobject_cast<TfAppAbout *>(QApplication::activeModalWidget())) {
            Support = About->hlSupport->Images();
            WebSite = About->hlWebSite->Images();
            SupportCaption = About->hlSupport->Caption();
            WebSiteCaption = About->hlWebSite->Caption();
            About->reject();
        }
    });
    Closer.start(10);
    Window->aAppAbout->trigger();
    EXPECT_EQ(Support, Data.Icons16);
    EXPECT_EQ(WebSite, Data.Icons16);
    EXPECT_TRUE(SupportCaption.contains("idx:82"));
    EXPECT_TRUE(WebSiteCaption.contains("idx:80"));
}

} // namespace
