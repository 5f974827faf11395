// Tests of the background product count of the category tree: counts, directory types, hidden stock, repaints and
// counts that replace each other or lose their tree.
#include "core/uCatalogUsers.h"
#include "core/uCategoryThread.h"
#include "core/uCategoryTree.h"
#include "support/tinycatalog.h"

#include <chrono>
#include <thread>

namespace
{

class CategoryThreadTest : public TTinyCatalogTest
{
protected:
    void SetUp() override
    {
        TTinyCatalogTest::SetUp();
        Fill();
    }

    void TearDown() override
    {
        StopCategoryThread(true);
        TTinyCatalogTest::TearDown();
    }

    void Fill()
    {
        TCategoryTreeOptions options;
        options.FavoritesEnabled = true;
        options.SearchMode = 2;
        Tree.Clear();
        FillCategoryTree(Tree, options, -1);
        Tree.OnRepaint = [this] { ++Repaints; };
    }

    // "id=count" of every category node in tree order, after the running count ended.
    QStringList Counts()
    {
        EXPECT_TRUE(WaitWhile([] { return CategoryThreadRunning(); }, 10, 1000));
        QStringList counts;
        for (TCategoryNode *node = Tree.First(); node; node = Tree.Next(node))
            counts << QString("%1=%2").arg(node->Row()->ID()).arg(node->Row()->ProductCount());
        return counts;
    }

    TCategoryTree Tree;
    int Repaints = 0;
};

// Known answers: 2 holds products 1 and 7 and, through 3 (products 2 and 3), four; the directory 1 counts nothing
// itself and sums 2 and 3 but not 4 (not added to its parents); the special nodes keep their counts.
const QStringList AllCounts = {"-10=0", "-100=0", "1=4", "2=4", "3=2", "4=2", "5=2"};

TEST_F(CategoryThreadTest, CountsAddUpTheBranchesByDirectoryType)
{
    StartCategoryThread(Tree);
    EXPECT_TRUE(CategoryThreadRunning());
    EXPECT_EQ(Counts(), AllCounts);
    EXPECT_EQ(Repaints, 1); // seven nodes: no repaint on the way, one at the end

    // Counting again gives the same counts, not doubled parents.
    StartCategoryThread(Tree);
    EXPECT_EQ(Counts(), AllCounts);
}

TEST_F(CategoryThreadTest, HiddenOutOfStockProductsAreNotCounted)
{
    SetCatalogConst(TCatalogConst::HideOutOfStock, "1");
    StartCategoryThread(Tree);
    EXPECT_EQ(Counts(), QStringList({"-10=0", "-100=0", "1=3", "2=3", "3=1", "4=1", "5=2"}));
    // Another stock column, and a stock column the catalog does not have (it falls back to "fstate").
    AppConst->SetStockField("fstate2");
    StartCategoryThread(Tree);
    EXPECT_EQ(Counts(), QStringList({"-10=0", "-100=0", "1=3", "2=3", "3=1", "4=1", "5=1"}));
    AppConst->SetStockField("fstate<>0) or (1");
    StartCategoryThread(Tree);
    EXPECT_EQ(Counts(), QStringList({"-10=0", "-100=0", "1=3", "2=3", "3=1", "4=1", "5=2"}));
}

TEST_F(CategoryThreadTest, ANewCountReplacesTheRunningOne)
{
    for (int i = 0; i < 5; ++i)
        StartCategoryThread(Tree);
    EXPECT_EQ(Counts(), AllCounts);
}

TEST_F(CategoryThreadTest, CountingOffStartsNothing)
{
    AppConst->SetCalcCategoryTree(0);
    StartCategoryThread(Tree);
    EXPECT_FALSE(CategoryThreadRunning());
    EXPECT_EQ(Counts(), QStringList({"-10=0", "-100=0", "1=0", "2=0", "3=0", "4=0", "5=0"}));
}

TEST_F(CategoryThreadTest, ARebuiltOrFreedTreeGetsNothingFromAnOldCount)
{
    StartCategoryThread(Tree);
    Fill(); // rebuilt without stopping the count: the old count notices the new nodes
    EXPECT_EQ(Counts(), QStringList({"-10=0", "-100=0", "1=0", "2=0", "3=0", "4=0", "5=0"}));

    auto other = std::make_unique<TCategoryTree>();
    FillCategoryTree(*other, {}, -1);
    StartCategoryThread(*other);
    other.reset();
    EXPECT_TRUE(WaitWhile([] { return CategoryThreadRunning(); }, 10, 1000));
}

TEST_F(CategoryThreadTest, LargeTreesRepaintEveryElevenNodes)
{
    RawExec(CatalogDBFile, {"WITH RECURSIVE n(x) AS (SELECT 100 UNION ALL SELECT x + 1 FROM n WHERE x < 129) "
                            "INSERT INTO category (_id, fparent, flevel, forder, fname) SELECT x, 0, 1, x, 'К' || x "
                            "FROM n"});
    Fill();
    StartCategoryThread(Tree);
    Counts();
    EXPECT_EQ(Repaints, 37 / 11 + 1); // 37 nodes
}

TEST_F(CategoryThreadTest, ACatalogInstallationStopsTheCount)
{
    StartCategoryThread(Tree);
    // The count holds the catalog before it opens it; its first call into the tree waits here, since this thread
    // runs no calls while it only sleeps.
    for (int i = 0; i < 2000 && CatalogUserCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(CatalogUserCount(), 1);
    {
        const TCatalogSwap swap(5000);
        EXPECT_TRUE(swap.Acquired());
    }
    EXPECT_EQ(Counts(), QStringList({"-10=0", "-100=0", "1=0", "2=0", "3=0", "4=0", "5=0"}));
}

} // namespace
