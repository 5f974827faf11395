// Tests of the category rows: the tree-order row set with levels, path names and the category filter, and the
// filling of the category tree with its special nodes and sub-category id lists.
#include "DemoCatalog.h"
#include "core/uCategoryTree.h"
#include "core/uOrdersData.h"
#include "core/ucategorysql.h"
#include "support/tinycatalog.h"

#include <QSet>

namespace
{

// Checks the category query and the tree filled from it against a small catalog that the tests
// rewrite with raw SQL. TreeRows and Nodes flatten a query or a filled tree into strings, so that
// one list comparison covers order, depth and sub-category ids together. Data and settings are
// changed first and the query opened or the tree filled afterwards, so that the reading sees the
// change. The last test replaces the small data with a generated catalog and compares the stored
// id lists with descendants collected through the child links.
class CategoryTreeTest : public TTinyCatalogTest
{
protected:
    // "id:level:path" of every row of the tree query.
    static QStringList TreeRows(TNativeQueryCategoryTree &Query)
    {
        QStringList rows;
        // Open comes before the first index call because a closed query reports its field indexes
        // as -1. Opening here also lets a test pass the same query again after Close.
        for (Query.Open(); !Query.Eof(); Query.Next())
            rows << QString("%1:%2:%3")
                        .arg(Query.AsInteger(Query.IdIndex()))
                        .arg(Query.AsInteger(Query.LevelIndex()))
                        .arg(Query.AsString(Query.PathNameIndex()));
        return rows;
    }

    // "id(sub ids)" of every node in tree order, with the depth as leading dots.
    static QStringList Nodes(const TCategoryTree &Tree)
    {
        QStringList nodes;
        // Next goes down to the children before the next sibling, so a branch stays together. Node
        // 2 under node 1 prints as ".2(,2,3)": one dot for depth 1, and the list with its own
        // leading comma.
        for (TCategoryNode *node = Tree.First(); node; node = Tree.Next(node))
            nodes << QString(node->Depth(), '.') + QString::number(node->Row()->ID()) +
                         (node->Row()->SubCategoryIds().isEmpty() ? "" : "(" + node->Row()->SubCategoryIds() + ")");
        return nodes;
    }

    static TCategoryTreeOptions Plain()
    {
        TCategoryTreeOptions options;
        // With -1 no variant narrows the data: categories 4 and 5, which variant 1 leaves out, are
        // then filled too.
        options.CategoryVariantId = -1;
        return options;
    }
};

// With forder = 10 - _id a flat sort would read 5, 4, 3, 2, 1. The rows must follow fparent and
// use forder only among siblings: 5 (forder 5) before 1 (9), and 4 (6) before 2 (8). Category 9 is
// dropped although its parent row 8 exists, because 8 itself hangs on the absent 99.
TEST_F(CategoryTreeTest, RowsComeInTreeOrderWithLevelsFromTheTree)
{
    // Reading order by forder puts a sub-category before its parent and levels are wrong in the data; a category
    // whose parent is missing, and its own sub-category, are left out.
    RawExec(CatalogDBFile,
            {"UPDATE category SET forder = 10 - _id, flevel = 7",
             "INSERT INTO category (_id, fparent, flevel, forder, fname) VALUES (8, 99, 1, 0, 'Сирота'), "
             "(9, 8, 2, 0, 'Внук сироты')"});
    TNativeQueryCategoryTree query;
    query.PathNames = true;
    query.SetPathSeparator(" / ");
    EXPECT_EQ(TreeRows(query), QStringList({"5:1:Химия", "1:1:Канцелярия", "4:2:Канцелярия / Бумага",
                                            "2:2:Канцелярия / Ручки", "3:3:Канцелярия / Ручки / Гелевые"}));
    EXPECT_EQ(query.RecordCount(), 5);
    ASSERT_EQ(query.FieldCount(), 11);
    EXPECT_EQ(query.FieldName(0), "fid");
    EXPECT_EQ(query.FieldName(10), "fpathname");
    // TreeRows left the query at its end, so it has to go back to the first row before the current
    // row is read.
    query.First();
    EXPECT_EQ(query.AsInteger(query.TagIndex()), 1);
    EXPECT_EQ(query.AsInteger(query.CheckStateIndex()), 0);
    EXPECT_EQ(query.CurrentRow()->ID(), 5);

    // Closing gives up both the rows and the field indexes, so an index taken earlier must be
    // asked for again after the next Open.
    query.Close();
    EXPECT_EQ(query.RecordCount(), 0);
    EXPECT_EQ(query.IdIndex(), -1);
    query.PathNames = false;
    EXPECT_EQ(TreeRows(query).first(), "5:1:"); // opened again, without path names
}

TEST_F(CategoryTreeTest, FilterKeepsACategoryOnlyWithAllItsAncestors)
{
    // In the first case 3 falls out because its parent 2 is not listed. In the third, 2 lacks its
    // parent 1 and takes 3 with it, while 5 is a top category and stays. An empty filter means no
    // filter, not an empty result.
    const std::pair<QStringList, QStringList> cases[] = {
        {{"1", "3"}, {"1"}},
        {{"1", "2", "3"}, {"1", "2", "3"}},
        {{"2", "3", "5"}, {"5"}},
        {{}, {"1", "2", "3", "4", "5"}},
    };
    for (const auto &[filter, expected] : cases) {
        TNativeQueryCategoryTree query;
        query.CategoryFilter = filter;
        QStringList ids;
        for (query.Open(); !query.Eof(); query.Next())
            ids << query.AsString(0);
        EXPECT_EQ(ids, expected) << filter.join(',').toStdString();
    }
}

TEST_F(CategoryTreeTest, VariantLimitsTheCategories)
{
    // The query is given no variant of its own and follows this setting; the tree fill gets the
    // variant through its options, so both have to be set.
    AppConst->SetCategoryVariantId(1);
    TNativeQueryCategoryTree query;
    EXPECT_EQ(TreeRows(query), QStringList({"1:1:", "2:2:", "3:3:"}));
    TCategoryTree tree;
    TCategoryTreeOptions options = Plain();
    options.CategoryVariantId = 1;
    FillCategoryTree(tree, options, -1);
    // The exact text of the list is compared, repeats included: 2 and 3 stand twice in the list of
    // node 1.
    EXPECT_EQ(Nodes(tree), QStringList({"1(,2,3,1,2,3)", ".2(,2,3)", "..3"}));
}

TEST_F(CategoryTreeTest, SpecialNodesFollowTheSettings)
{
    AddFavorite(1);
    AddFavorite(4);
    struct TCase {
        bool Favorites;
        int SearchMode;
        QStringList Titles;
        QList<int> Counts;
    } cases[] = {
        {false, 0, {"Канцелярия"}, {0}},
        {true, 1, {"Избранное", "Общий список товаров", "Канцелярия"}, {2, 7, 0}},
        {true, 2, {"Избранное", "Результат поиска", "Канцелярия"}, {2, 0, 0}},
    };
    for (const TCase &c : cases) {
        TCategoryTree tree;
        // These options also switch on the counting of favourites, which Plain() leaves off: the
        // two added above give 2 here and 0 in the last part of the test.
        TCategoryTreeOptions options = TCategoryTreeOptions::FromAppConst(false);
        options.FavoritesEnabled = c.Favorites;
        options.SearchMode = c.SearchMode;
        options.CategoryVariantId = -1;
        FillCategoryTree(tree, options, -1);
        QStringList titles;
        QList<int> counts;
        // Only the leading top nodes are compared. Ending on the first category proves that the
        // special nodes stand before the categories, with none in between.
        for (int i = 0; i < c.Titles.size(); ++i) {
            titles << tree.Top(i)->Row()->Name();
            counts << tree.Top(i)->Row()->ProductCount();
        }
        EXPECT_EQ(titles, c.Titles) << c.SearchMode;
        EXPECT_EQ(counts, c.Counts) << c.SearchMode;
    }
    // Without counting the favourites get no count.
    TCategoryTree tree;
    TCategoryTreeOptions options = Plain();
    options.FavoritesEnabled = true;
    options.FavoritesTitle = "Любимое";
    FillCategoryTree(tree, options, -1);
    EXPECT_EQ(tree.Top(0)->Row()->Name(), "Любимое");
    EXPECT_EQ(tree.Top(0)->Row()->ProductCount(), 0);
    EXPECT_EQ(tree.Top(0)->Row()->ImageIndex(), 4);
    EXPECT_EQ(tree.Top(0)->Row()->ViewId(), -1);
}

TEST_F(CategoryTreeTest, EveryParentHoldsItselfAndAllItsDescendants)
{
    // The last branch of the data still gets its list.
    RawExec(CatalogDBFile,
            {"INSERT INTO category (_id, fparent, flevel, forder, fname) VALUES (6, 5, 2, 6, 'Порошки')"});
    TCategoryTree tree;
    // The last argument is the id of the node to focus; the fill returns that node, or null when
    // no node has the id, as with 999 below.
    TCategoryNode *focus = FillCategoryTree(tree, Plain(), 3);
    EXPECT_EQ(Nodes(tree), QStringList({"1(,2,3,1,2,3,4)", ".2(,2,3)", "..3", ".4", "5(,5,6)", ".6"}));
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->Row()->Name(), "Гелевые");
    EXPECT_EQ(tree.FindNodeById(2)->Row()->ViewId(), 5);
    EXPECT_EQ(tree.FindNodeById(1)->Row()->DirType(), cdtDirectory);
    EXPECT_EQ(tree.FindNodeById(999), nullptr);
    tree.Clear();
    EXPECT_EQ(FillCategoryTree(tree, Plain(), 999), nullptr);
}

TEST_F(CategoryTreeTest, SelectionModePutsEverythingUnderTheRootAndFocusesIt)
{
    TCategoryTree tree;
    TCategoryTreeOptions options = Plain();
    options.SelectionMode = true;
    options.FavoritesEnabled = true;
    options.SearchMode = 1;
    // Favourites and the search list are requested but get no node in selection mode, and the
    // asked focus on 3 gives way to the root.
    TCategoryNode *focus = FillCategoryTree(tree, options, 3);
    ASSERT_EQ(tree.TopCount(), 1);
    EXPECT_EQ(focus, tree.Top(0));
    EXPECT_EQ(focus->Row()->ID(), ciSelectionRoot);
    EXPECT_EQ(focus->Row()->Name(), "Разделы каталога");
    EXPECT_EQ(Nodes(tree), QStringList({"-200", ".1(,2,3,1,2,3,4)", "..2(,2,3)", "...3", "..4", ".5"}));
    EXPECT_EQ(tree.FindNodeById(3)->CheckState, 2);

    // Unchecking a leaf leaves its parents partly checked; unchecking the rest of a branch unchecks its parent.
    tree.SetCheckState(tree.FindNodeById(3), 0);
    // Node 3 is the only child of 2, so 2 goes straight to 0. Node 1 still has the checked 4
    // beside it and the root the checked 5, so both become 1, partly checked.
    EXPECT_EQ(tree.FindNodeById(2)->CheckState, 0);
    EXPECT_EQ(tree.FindNodeById(1)->CheckState, 1);
    EXPECT_EQ(focus->CheckState, 1);
    tree.SetCheckState(tree.FindNodeById(4), 0);
    EXPECT_EQ(tree.FindNodeById(1)->CheckState, 0);
    // Setting a parent also sets the nodes below it, which brings back the branch unchecked above.
    tree.SetCheckState(focus, 2);
    for (TCategoryNode *node = tree.First(); node; node = tree.Next(node))
        EXPECT_EQ(node->CheckState, 2) << node->Row()->ID();
}

TEST_F(CategoryTreeTest, LevelsThatJumpOrStartTooDeepNeverBreakTheFill)
{
    // Levels as a variant filter may leave them: a first row at level 2, a jump from 1 to 3 and back.
    RawExec(CatalogDBFile, {"UPDATE category SET flevel = CASE _id WHEN 1 THEN 2 WHEN 2 THEN 3 WHEN 3 THEN 1 "
                            "WHEN 4 THEN 3 ELSE 1 END"});
    TCategoryTree tree;
    FillCategoryTree(tree, Plain(), -1);
    // Only the presence of each category is compared; its place and depth are left open.
    QSet<int> ids;
    for (TCategoryNode *node = tree.First(); node; node = tree.Next(node))
        ids.insert(node->Row()->ID());
    EXPECT_EQ(ids, QSet<int>({1, 2, 3, 4, 5}));
}

TEST_F(CategoryTreeTest, DamagedCatalogEndsTheFillQuietly)
{
    RawExec(CatalogDBFile, {"DROP TABLE category", "CREATE TABLE category (_id INTEGER)"});
    TCategoryTree tree;
    TCategoryTreeOptions options = Plain();
    options.FavoritesEnabled = true;
    // The category query fails on a table without its columns, yet the fill raises nothing. The
    // favourites node added before that stays and can still take the focus.
    TCategoryNode *focus = FillCategoryTree(tree, options, ciFavorites);
    ASSERT_EQ(tree.TopCount(), 1);
    EXPECT_EQ(focus, tree.Top(0));
}

TEST_F(CategoryTreeTest, DemoCatalogListsMatchTheDescendants)
{
    // The tables of the small catalog go first, so that none of its categories mix with the
    // generated ones.
    RawExec(CatalogDBFile, {"DROP TABLE category", "DROP TABLE variant_to_category"});
    TDemoCatalogOptions demo = TDemoCatalogOptions::Small();
    demo.WritePictures = false;
    BuildDemoCatalog(DataDir, demo);
    TCategoryTree tree;
    FillCategoryTree(tree, Plain(), -1);
    int parents = 0;
    for (TCategoryNode *node = tree.First(); node; node = tree.Next(node)) {
        // The expected set starts with the node's own id, since a parent's list names the parent
        // as well.
        QSet<QString> below{QString::number(node->Row()->ID())};
        std::vector<TCategoryNode *> open{node};
        while (!open.empty()) {
            TCategoryNode *next = open.back();
            open.pop_back();
            for (int i = 0; i < next->ChildCount(); ++i) {
                below.insert(QString::number(next->Child(i)->Row()->ID()));
                open.push_back(next->Child(i));
            }
        }
        // The list begins with a comma, so a plain split of ",2,3" would give an empty first part.
        const QStringList listed = node->Row()->SubCategoryIds().split(',', Qt::SkipEmptyParts);
        if (node->ChildCount() == 0) {
            EXPECT_TRUE(listed.isEmpty()) << node->Row()->ID();
            continue;
        }
        ++parents;
        // Comparing sets drops order and repeats: ",2,3,1,2,3,4" counts as 1, 2, 3, 4.
        EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), below) << node->Row()->ID();
    }
    // Without this a catalog of leaves alone would pass, as the set comparison would not run once.
    EXPECT_GT(parents, 5);
}

} // namespace
