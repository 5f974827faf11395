// The main window with the program's category tree and product lists: the tree's choice shown in the product list,
// the product details that follow a grid's focus after a pause (details frames emptied when the category changes),
// "show in catalog", and the frame messages between the tree and the lists.
#include "DemoCatalogContent.h"
#include "app/frames/uCategoryTreeModel.h"
#include "app/frames/uFrameProducts.h"
#include "app/frames/uProductDetailsView.h"
#include "app/frames/uframecategory.h"
#include "controls/uEditBtnEx.h"
#include "controls/uVTGrid.h"
#include "core/uCategoryThread.h"
#include "core/uCategoryTree.h"
#include "support/mainwindow_fixture.h"
#include "support/screenshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <algorithm>

using namespace mainwintest;

namespace
{

// A details frame that records what it was told to show.
class TDetailsFrame : public TfFrameBase, public TProductDetailsView
{
public:
    using TfFrameBase::TfFrameBase;
    void ShowProductDetails(const TFocusedProduct &Product) override { Shown << Product; }
    bool ShowsProductDetails() const override { return !Shown.isEmpty() && Shown.last().ProductId != -1; }
    QList<TFocusedProduct> Shown;
};

class MainBrowseTest : public TMainWindowTest
{
protected:
    void SetUp() override
    {
        TMainWindowTest::SetUp();
        SetCatalogValue(Demo.CatalogFile, TCatalogConst::CatalogSearchSetting, "1");
        InstallCatalogFrames();
        TCatalogFrameFactories &F = CatalogFrameFactories();
        for (TFrameFactory *factory : {&F.Images, &F.Attributes, &F.Description})
            *factory = [](QWidget *Parent, int) -> TfFrameBase * { return new TDetailsFrame(Parent); };
        for (TFrameFactory *factory :
             {&F.Cart, &F.StockSelection, &F.Banners, &F.Orders, &F.FileDownload, &F.Information, &F.Tickets})
            *factory = [](QWidget *Parent, int) -> TfFrameBase * { return new TRecordingFrame(Parent); };
    }
    void TearDown() override
    {
        StopCategoryThread(true);
        TMainWindowTest::TearDown();
    }

    TfFrameCategory *Tree() const { return qobject_cast<TfFrameCategory *>(Window->FrameCategory.data()); }
    TfFrameProducts *List() const { return qobject_cast<TfFrameProducts *>(Window->FrameProducts.data()); }
    TfFrameProducts *Related(int Index) const
    {
        return qobject_cast<TfFrameProducts *>(Window->FrameRelated[std::size_t(Index)].data());
    }
    TDetailsFrame *Details(const QPointer<TfFrameBase> &Frame) const
    {
        return dynamic_cast<TDetailsFrame *>(Frame.data());
    }
    static bool Loaded(TfFrameProducts *Frame)
    {
        return WaitUntil([&] { return !Frame->Grid()->Loading() && Frame->Grid()->DataLoaded(); });
    }
    // The first leaf category with products of the small demo catalog and its products.
    static std::pair<int, QList<int>> Leaf()
    {
        for (const TDemoCategory &category : DemoCategories()) {
            QList<int> ids;
            for (int id = 1; id <= TDemoCatalogOptions::Small().Products; ++id)
                if (MakeDemoProduct(id).CategoryId == category.Id)
                    ids << id;
            if (category.LeafIndex >= 0 && ids.size() >= 2)
                return {category.Id, ids};
        }
        return {-1, {}};
    }
};

TEST_F(MainBrowseTest, TheTreesChoiceShowsInTheProductListAndEmptiesTheDetails)
{
    Build(QSize(1100, 700));
    ASSERT_TRUE(Tree());
    ASSERT_TRUE(List());
    const auto [leaf, products] = Leaf();
    Tree()->FocusNode(Tree()->FindNodeById(leaf));
    EXPECT_EQ(List()->CategoryId(), leaf);
    ASSERT_TRUE(Loaded(List()));
    QList<int> ids;
    for (int node = 0; node < List()->Grid()->GetRecordCount(); ++node)
        ids << List()->Grid()->NodeData(node)->ID();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, products);

    // The details follow the focused product once the focus rests; a later change within the pause wins.
    List()->Grid()->setFocus();
    List()->Grid()->FocusNode(0, false);
    List()->Grid()->FocusNode(1, false);
    const int focused = List()->Grid()->FocusedData()->ID();
    EXPECT_TRUE(Window->Timer->isActive());
    ASSERT_TRUE(WaitUntil([&] { return !Window->Timer->isActive(); }));
    for (const QPointer<TfFrameBase> *frame : {&Window->FrameImages, &Window->FrameAttr, &Window->FrameDescr}) {
        TDetailsFrame *details = Details(*frame);
        ASSERT_TRUE(details);
        ASSERT_EQ(details->Shown.size(), 1);
        EXPECT_EQ(details->Shown.last().ProductId, focused);
        EXPECT_EQ(details->Shown.last().Number, MakeDemoProduct(focused).Number);
        EXPECT_EQ(details->Shown.last().Grid, List()->Grid());
    }
    ASSERT_TRUE(Related(0));
    EXPECT_EQ(Related(0)->RelatedProductId(), focused);
    SaveScreenshot(*Window, "mainwindow_browse");

    // Another category: the details and the related lists are emptied.
    Tree()->FocusNode(Tree()->FindNodeById(DemoCategories().back().Id));
    EXPECT_EQ(Details(Window->FrameImages)->Shown.last().ProductId, -1);
    EXPECT_EQ(Related(0)->RelatedProductId(), -1);
}

TEST_F(MainBrowseTest, ShowInCatalogFocusesTheProductsCategoryAndTheProduct)
{
    Build(QSize(1100, 700));
    const auto [leaf, products] = Leaf();
    // The general list shows every product; "show in catalog" on one of the leaf's products.
    Tree()->Notify(fmShowGeneralList, nullptr);
    EXPECT_EQ(List()->CategoryId(), ciGeneralList);
    ASSERT_TRUE(Loaded(List()));
    EXPECT_TRUE(List()->aShowinCatalog->isVisible());
    for (int node = 0; node < List()->Grid()->GetRecordCount(); ++node)
        if (List()->Grid()->NodeData(node)->ID() == products.last())
            List()->Grid()->FocusNode(node, false);
    ASSERT_EQ(List()->Grid()->FocusedData()->ID(), products.last());
    List()->aShowinCatalog->trigger();
    EXPECT_EQ(Tree()->GetSelectedCategory()->ID(), leaf);
    EXPECT_EQ(List()->CategoryId(), leaf);
    ASSERT_TRUE(Loaded(List()));
    EXPECT_EQ(List()->Grid()->FocusedData()->ID(), products.last());
    EXPECT_FALSE(List()->aShowinCatalog->isVisible());
    // The tree's handler is back: choosing another node shows it.
    Tree()->FocusNode(Tree()->FindNodeById(ciGeneralList));
    EXPECT_EQ(List()->CategoryId(), ciGeneralList);

    // A product that lies in no category changes nothing.
    Window->ShowProductInCatalog(999999);
    EXPECT_EQ(List()->CategoryId(), ciGeneralList);
}

// After a search the user goes to another category and back by clicking the tree: the search field and the list
// always agree - the found colour only over a list the words filter, the words filtering whenever the field shows them
// in that colour.
TEST_F(MainBrowseTest, TheSearchFieldAndTheListAgreeAfterCategorySwitches)
{
    Build(QSize(1100, 700));
    QApplication::setActiveWindow(Window.get());
    const auto [leaf, products] = Leaf();
    const auto ClickNode = [&](int Id) {
        QTreeView *View = Tree()->vstCategory;
        const QModelIndex Index = Tree()->Model()->IndexOf(Tree()->FindNodeById(Id));
        View->scrollTo(Index); // its branch opened, as the user opens it
        QCoreApplication::processEvents();
        const QRect Row = View->visualRect(Index);
        QTest::mouseClick(View->viewport(), Qt::LeftButton, Qt::NoModifier, Row.center());
        return Loaded(List());
    };
    const auto Agree = [&](const char *Where) {
        TVTGrid *Grid = List()->Grid();
        const bool Filtered = Grid->VisibleCount() < Grid->GetRecordCount();
        const QColor Colour = List()->SearchEdit->Color();
        const bool Coloured = Colour == TfFrameProducts::FoundColor || Colour == TfFrameProducts::NotFoundColor;
        EXPECT_EQ(Coloured, Filtered) << Where << ": " << Grid->VisibleCount() << " of " << Grid->GetRecordCount()
                                      << " shown, field \"" << List()->SearchEdit->Text().toStdString() << "\"";
        EXPECT_EQ(List()->pFooter->isVisibleTo(List()), Filtered) << Where;
        if (Filtered) // the list is filtered by what the field shows
            EXPECT_FALSE(List()->SearchEdit->Text().isEmpty()) << Where;
    };
    ASSERT_TRUE(ClickNode(leaf));
    ASSERT_TRUE(List()->SearchInGroup);
    List()->SearchInGroup->setChecked(false);
    const QString number = MakeDemoProduct(products.first()).Number;
    QLineEdit *Field = List()->SearchEdit->Edit();
    Field->setFocus();
    QTest::keyClicks(Field, number);
    QTest::keyClick(Field, Qt::Key_Return);
    ASSERT_TRUE(Loaded(List()));
    ASSERT_EQ(List()->CategoryId(), ciGeneralList);
    ASSERT_EQ(List()->Grid()->VisibleCount(), 1);
    Agree("search result");

    ASSERT_TRUE(ClickNode(leaf));
    EXPECT_EQ(List()->CategoryId(), leaf);
    Agree("another category");
    ASSERT_TRUE(ClickNode(ciGeneralList));
    EXPECT_EQ(List()->CategoryId(), ciGeneralList);
    Agree("the general list again");

    // Searching within the group: the words filter every category the user goes to.
    List()->SearchInGroup->setChecked(true);
    ASSERT_TRUE(ClickNode(leaf));
    EXPECT_EQ(List()->Grid()->VisibleCount(), 1);
    Agree("a category searched within");
    const TDemoCategory &Other = *std::find_if(DemoCategories().begin(), DemoCategories().end(),
                                               [&](const TDemoCategory &C) { return C.Id != leaf; });
    ASSERT_TRUE(ClickNode(Other.Id));
    Agree("another category searched within");
}

TEST_F(MainBrowseTest, SearchAndRecountMessagesPassBetweenTheListAndTheTree)
{
    Build(QSize(1100, 700));
    const auto [leaf, products] = Leaf();
    Tree()->FocusNode(Tree()->FindNodeById(leaf));
    ASSERT_TRUE(Loaded(List()));
    // Search mode 1 outside the general list and without "Искать в группе ": the tree shows the general list,
    // whose load applies the text as its filter.
    ASSERT_TRUE(List()->SearchInGroup);
    List()->SearchInGroup->setChecked(false);
    const QString number = MakeDemoProduct(products.first()).Number;
    List()->SearchEdit->SetText(number);
    List()->ApplySearch(number);
    EXPECT_EQ(Tree()->GetSelectedCategory()->ID(), ciGeneralList);
    EXPECT_EQ(List()->CategoryId(), ciGeneralList);
    ASSERT_TRUE(Loaded(List()));
    EXPECT_EQ(List()->Grid()->VisibleCount(), 1);
    EXPECT_TRUE(List()->pFooter->isVisibleTo(List()));

    // Prices changed (111): the tree counts again and the list reads again.
    ASSERT_TRUE(WaitUntil([] { return !CategoryThreadRunning(); }));
    Window->FrameNotify(nullptr, fmPricesChanged, nullptr);
    EXPECT_TRUE(CategoryThreadRunning());
    EXPECT_FALSE(List()->Grid()->DataLoaded()); // reading again
    ASSERT_TRUE(Loaded(List()));
    EXPECT_EQ(List()->Grid()->GetRecordCount(), TDemoCatalogOptions::Small().Products);
}

} // namespace

namespace
{

TEST_F(MainBrowseTest, EveryUpdateCodeLeavesWorkingFramesAndAnInstallationRebuildsThem)
{
    TDialogAnswers answers(mrNo);
    Build(QSize(1100, 700));
    const auto [leaf, products] = Leaf();
    Tree()->FocusNode(Tree()->FindNodeById(leaf));
    ASSERT_TRUE(Loaded(List()));
    List()->Grid()->setFocus();
    List()->Grid()->FocusNode(0, false);
    // A fake update service: every code, the installation's start (5) and end (7) among them.
    const auto notify = Window->UpdateNotify();
    for (int code = -1; code <= 13; ++code) {
        if (code == 11)
            continue; // a downloaded program package restarts the program
        notify(code, 1, 2);
        QCoreApplication::processEvents();
    }
    // The frames of the rebuilt catalog window browse again; the details refresh never touched the freed grid.
    ASSERT_TRUE(Tree());
    ASSERT_TRUE(List());
    Tree()->FocusNode(Tree()->FindNodeById(leaf));
    EXPECT_EQ(List()->CategoryId(), leaf);
    ASSERT_TRUE(Loaded(List()));
    EXPECT_EQ(List()->Grid()->GetRecordCount(), products.size());
    ASSERT_TRUE(WaitUntil([&] { return !Window->Timer->isActive() && !CategoryThreadRunning(); }));
}

} // namespace
