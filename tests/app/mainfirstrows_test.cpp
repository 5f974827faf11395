// The main window's product list on a catalog longer than a screen: a click on the general list shows its first rows
// while the rest is still read, then every row in the same order; the tree's counts stay those of the whole catalog,
// and a list left before it finished loading is not kept as if it were whole.
#include "DemoCatalogContent.h"
#include "app/frames/uCategoryTreeModel.h"
#include "app/frames/uFrameProducts.h"
#include "app/frames/uframecategory.h"
#include "controls/support/rowgate.h"
#include "controls/uVTGrid.h"
#include "core/uCategoryThread.h"
#include "core/uCategoryTree.h"
#include "core/ucategorydata.h"
#include "support/mainwindow_fixture.h"
#include "support/screenshot.h"
#include "support/user_input.h"

#include <QTreeView>

using namespace mainwintest;

namespace
{

constexpr int Products = 600;

class MainFirstRowsTest : public TMainWindowTest
{
protected:
    void SetUp() override
    {
        TMainWindowTest::SetUp();
        TDemoCatalogOptions options = TDemoCatalogOptions::Small();
        options.Products = Products;
        options.ServerAddress = "http://127.0.0.1:1/";
        Demo = BuildDemoCatalog(AppFolder, options);
        // Rows are kept per category, so that a list kept too early would show.
        SetCatalogValue(Demo.CatalogFile, TCatalogConst::KeepLoadedRows, "1");
        // The program's tree and lists; the other frames only record their messages.
        InstallCatalogFrames();
        TCatalogFrameFactories &F = CatalogFrameFactories();
        for (TFrameFactory *factory : {&F.Images, &F.Attributes, &F.Description, &F.Cart, &F.StockSelection, &F.Banners,
                                       &F.Orders, &F.FileDownload, &F.Information, &F.Tickets})
            *factory = [](QWidget *Parent, int) -> TfFrameBase * { return new TRecordingFrame(Parent); };
    }
    void TearDown() override
    {
        if (Gate)
            Gate->Open();
        StopCategoryThread(true);
        TMainWindowTest::TearDown();
    }

    TfFrameCategory *Tree() const { return qobject_cast<TfFrameCategory *>(Window->FrameCategory.data()); }
    TfFrameProducts *List() const { return qobject_cast<TfFrameProducts *>(Window->FrameProducts.data()); }
    void ClickNode(int Id) const
    {
        QTreeView *view = Tree()->vstCategory;
        const QModelIndex index = Tree()->Model()->IndexOf(Tree()->FindNodeById(Id));
        view->scrollTo(index);
        userinput::Click(view->viewport(), view->visualRect(index).center());
    }
    QList<int> ShownIds() const
    {
        QList<int> ids;
        for (int node = 0; node < List()->Grid()->GetRecordCount(); ++node)
            ids << List()->Grid()->NodeData(node)->ID();
        return ids;
    }
    // A leaf category with products and the number of its products.
    static std::pair<int, int> Leaf()
    {
        for (const TDemoCategory &category : DemoCategories()) {
            int count = 0;
            for (int id = 1; id <= Products; ++id)
                count += MakeDemoProduct(id).CategoryId == category.Id ? 1 : 0;
            if (category.LeafIndex >= 0 && count > 0)
                return {category.Id, count};
        }
        return {-1, 0};
    }

    std::shared_ptr<TRowGate> Gate;
};

TEST_F(MainFirstRowsTest, TheGeneralListShowsItsFirstRowsThenEveryRowAndKeepsOnlyAWholeList)
{
    // The user left the favourites last time: the program opens them, and the general list is read at the click.
    AppConst->SetSelectedCategoryId(ciFavorites);
    Build(QSize(1100, 700));
    ASSERT_TRUE(Tree());
    ASSERT_TRUE(List());
    TVTGrid *grid = List()->Grid();
    TCategoryDataClass *general = Tree()->FindNodeById(ciGeneralList)->Row();
    EXPECT_EQ(general->ProductCount(), Products);

    // The click: the first rows can be read and painted while the load still reads the last rows.
    Gate = std::make_shared<TRowGate>(Products - 10);
    grid->RowFactory = TRowGate::Factory(Gate);
    ClickNode(ciGeneralList);
    EXPECT_EQ(List()->CategoryId(), ciGeneralList);
    ASSERT_TRUE(WaitUntil([&] { return Gate->Holding() && grid->DataLoaded(); }));
    EXPECT_TRUE(grid->Loading());
    const QList<int> first = ShownIds();
    EXPECT_GE(first.size(), 40);
    EXPECT_LT(first.size(), Products - 10);
    EXPECT_FALSE(grid->GetCellText(0, 1).isEmpty());
    EXPECT_EQ(general->ProductCount(), Products) << "the count of the whole list, not of the rows shown so far";
    SaveScreenshot(*Window, "mainwindow_first_rows");

    // Another category before the load has ended: the rows shown so far are not kept as the general list's.
    const auto [leaf, leafCount] = Leaf();
    ClickNode(leaf);
    EXPECT_EQ(List()->CategoryId(), leaf);
    Gate->Open();
    ASSERT_TRUE(WaitUntil([&] { return !grid->Loading() && grid->DataLoaded(); }));
    EXPECT_EQ(grid->GetRecordCount(), leafCount);

    // Back to the general list: it is read again and shows every row, the first ones as they were shown before.
    ClickNode(ciGeneralList);
    EXPECT_FALSE(grid->DataLoaded()) << "a list kept before it was whole would show at once";
    ASSERT_TRUE(WaitUntil([&] { return !grid->Loading() && grid->DataLoaded(); }));
    const QList<int> all = ShownIds();
    ASSERT_EQ(all.size(), Products);
    EXPECT_EQ(all.mid(0, first.size()), first);
    EXPECT_EQ(grid->FocusedData(), grid->NodeData(0));
    EXPECT_EQ(general->ProductCount(), Products);

    // The tree's counts are those of the whole catalog.
    ASSERT_TRUE(WaitUntil([] { return !CategoryThreadRunning(); }));
    EXPECT_EQ(Tree()->FindNodeById(leaf)->Row()->ProductCount(), leafCount);
}

} // namespace
