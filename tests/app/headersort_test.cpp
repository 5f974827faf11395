// Sorting by a click on a column header, in the grids a customer sorts: the product list, the orders journal and the
// cart. The mouse is clicked on the header where the column stands; the rows' order is checked by known values.
#include "DemoCatalogContent.h"
#include "TestWait.h"
#include "app/frames/uFrameCart.h"
#include "app/frames/uFrameOrders.h"
#include "app/frames/uFrameProducts.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridHeader.h"
#include "core/support/localdb_fixture.h"
#include "core/uAppEnvGridViews.h"
#include "core/uCategoryTree.h"
#include "core/uCustomer.h"
#include "core/uOrdersData.h"
#include "support/catalog_fixture.h"

#include <QTest>

namespace
{

class HeaderSortTest : public TCatalogTest
{
protected:
    void SetUp() override
    {
        TCatalogTest::SetUp();
        AppConst->LoadLocalConst();
        AppConst->SetCategoryVariantId(-1);
        AppConst->SetCurrentCart(0);
        AppConst->SetStockField("fstate");
        FreeCustomer();
        LoadGridViews();
    }
    void TearDown() override { FreeCustomer(); }

    // A click on the header of the grid's column showing Field, in the middle of where the column stands.
    static void ClickHeader(TVTGrid &Grid, const char *Field, Qt::KeyboardModifiers Keys = {})
    {
        const int Column = Grid.GridColumnIndexByField(Field);
        ASSERT_GE(Column, 0) << Field;
        QHeaderView *Header = Grid.header();
        ASSERT_FALSE(Header->isSectionHidden(Column));
        Grid.scrollTo(Grid.model()->index(0, Column));
        const QPoint At(Header->sectionViewportPosition(Column) + Header->sectionSize(Column) / 2,
                        Header->height() / 2);
        ASSERT_TRUE(Header->viewport()->rect().contains(At)) << Field;
        QTest::mouseClick(Header->viewport(), Qt::LeftButton, Keys, At);
    }
    // A field of the rows in the order they are shown.
    static QStringList Shown(TVTGrid &Grid, const char *Field)
    {
        const int Index = Grid.FieldIndexByName(Field);
        QStringList Values;
        for (int Row = 0; Row < Grid.VisibleCount(); ++Row)
            Values << Grid.NodeData(Grid.NodeOfRow(Row))->AsString(Index);
        return Values;
    }
    static QString Text(const QStringList &Values) { return Values.join(' '); }
};

TEST_F(HeaderSortTest, TheProductListSortsByTheClickedColumnAndTheSecondClickReverses)
{
    // A leaf with products; their names compare without regard to case, the number deciding.
    int Category = -1;
    QList<int> Ids;
    for (const TDemoCategory &Candidate : DemoCategories()) {
        Ids.clear();
        for (int Id = 1; Id <= TDemoCatalogOptions::Small().Products; ++Id)
            if (MakeDemoProduct(Id).CategoryId == Candidate.Id)
                Ids << Id;
        if (Candidate.LeafIndex >= 0 && Ids.size() >= 2) {
            Category = Candidate.Id;
            break;
        }
    }
    ASSERT_GT(Category, 0);
    QStringList Statements;
    QStringList Ascending;
    for (int K = 0; K < Ids.size(); ++K) {
        // Falling numbers with rising ids; every other name in lower case.
        const QString Name = QString("%1 %2").arg(K % 2 ? "ель" : "Ель").arg(100 + Ids.size() - K);
        Statements << QString("UPDATE products SET fname='%1' WHERE _id=%2").arg(Name).arg(Ids[K]);
        Ascending.prepend(Name);
    }
    TLocalDbTest::RawExec(CatalogDBFile, Statements);
    QStringList Descending(Ascending.rbegin(), Ascending.rend());

    TCategoryTree Tree;
    FillCategoryTree(Tree, TCategoryTreeOptions::FromAppConst(false), -1);
    std::unique_ptr<TfFrameProducts> Frame(CreateFrameProducts(nullptr, nullptr));
    Frame->resize(913, 400);
    Frame->show();
    TCategoryNode *Node = Tree.FindNodeById(Category);
    Frame->ShowCategory(Category, -1, -1, Node ? Node->Row() : nullptr);
    TVTGrid &Grid = *Frame->Grid();
    ASSERT_TRUE(WaitUntil([&] { return !Grid.Loading() && Grid.DataLoaded(); }));
    ASSERT_EQ(Text(Shown(Grid, "fname")), Text(Descending)); // the view sorts by the number, ids rising

    ClickHeader(Grid, "fname");
    EXPECT_EQ(Text(Shown(Grid, "fname")), Text(Ascending));
    EXPECT_EQ(Grid.GridColumnByIndex(Grid.GridColumnIndexByField("fnumber"))->SortPosition(), 0);
    ClickHeader(Grid, "fname");
    EXPECT_EQ(Text(Shown(Grid, "fname")), Text(Descending));
    ClickHeader(Grid, "fname");
    EXPECT_EQ(Text(Shown(Grid, "fname")), Text(Ascending));
}

TEST_F(HeaderSortTest, TheOrdersJournalSortsByAmountAndShiftJoinsTheNumber)
{
    TLocalDbTest::RawExec(OrdersDBFile, {"INSERT INTO customer_order (_id, fnumber, fdate, famount, fqty) VALUES (1, "
                                         "'3', '2026-01-01', 50, 1), (2, '1', '2026-01-02', 300.01, 1), (3, '2', "
                                         "'2026-01-03', 50, 1), (4, '4', '2026-01-04', 7.5, 1)"});
    TfFrameOrders Journal;
    Journal.resize(913, 300);
    Journal.show();
    TVTGrid &Grid = *Journal.Grid();
    ASSERT_TRUE(WaitUntil([&] { return Grid.DataLoaded() && !Grid.Loading() && Grid.VisibleCount() == 4; }));
    ASSERT_EQ(Text(Shown(Grid, "fnumber")), "1 2 3 4");

    ClickHeader(Grid, "famount");
    EXPECT_EQ(Shown(Grid, "fnumber").first(), "4");
    EXPECT_EQ(Shown(Grid, "fnumber").last(), "1");
    // Shift adds the number as the second key: the two orders of 50 come in number order.
    ClickHeader(Grid, "fnumber", Qt::ShiftModifier);
    EXPECT_EQ(Text(Shown(Grid, "fnumber")), "4 2 3 1");
    // A click on a sorted column reverses it and keeps the others.
    ClickHeader(Grid, "fnumber");
    EXPECT_EQ(Text(Shown(Grid, "fnumber")), "4 3 2 1");
    ClickHeader(Grid, "famount");
    EXPECT_EQ(Text(Shown(Grid, "fnumber")), "1 3 2 4");
    // Shift on a sorted column takes it out of the sort.
    ClickHeader(Grid, "famount", Qt::ShiftModifier);
    EXPECT_EQ(Text(Shown(Grid, "fnumber")), "4 3 2 1");
}

TEST_F(HeaderSortTest, TheCartSortsByQuantity)
{
    for (const auto &[Product, Qty] : {std::pair{1, 3.0}, std::pair{2, 1.0}, std::pair{3, 24.0}, std::pair{4, 4.0}})
        AddProductToCart(true, Product, -1, QString("N-%1").arg(Product), "", QString("Товар %1").arg(Product), "", "",
                         "", 0, "", 1, 10, 10, Qty, 0);
    std::unique_ptr<TfFrameCart> Cart(CreateFrameCart(nullptr, nullptr));
    Cart->resize(913, 300);
    Cart->show();
    TVTGrid &Grid = *Cart->Grid();
    ASSERT_TRUE(WaitUntil([&] { return Grid.DataLoaded() && !Grid.Loading(); }));
    ASSERT_EQ(Text(Shown(Grid, "fproduct_id")), "1 2 3 4");

    // Numbers sort as numbers: 24 after 4.
    ClickHeader(Grid, "fqty");
    EXPECT_EQ(Text(Shown(Grid, "fproduct_id")), "2 1 4 3");
    ClickHeader(Grid, "fqty");
    EXPECT_EQ(Text(Shown(Grid, "fproduct_id")), "3 4 1 2");
}

} // namespace
