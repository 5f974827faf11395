// Tests of the category tree frame on the small demo catalog: the special nodes and categories, product counts that
// arrive from the count thread, focus changes told once, the frame messages, the favourites count, the selection mode
// with its check boxes, and a frame freed while it counts.
#include "DemoCatalogContent.h"
#include "TestWait.h"
#include "app/frames/uCategoryTreeModel.h"
#include "app/frames/uframecategory.h"
#include "core/uCategoryThread.h"
#include "core/uCategoryTree.h"
#include "core/uOrdersData.h"
#include "core/ucategorydata.h"
#include "support/catalog_fixture.h"
#include "support/screenshot.h"

#include <QTreeView>

namespace
{

class FrameCategoryTest : public TCatalogTest
{
protected:
    void SetUp() override
    {
        TCatalogTest::SetUp();
        AppConst->LoadLocalConst();
        AppConst->SetCategoryVariantId(-1);
        AppConst->SetCalcCategoryTree(1);
        AppConst->SetSearchMode(2);
    }

    void TearDown() override { StopCategoryThread(true); }

    // The texts of the top-level rows as the model gives them.
    static QStringList TopNames(const TfFrameCategory &Frame)
    {
        QStringList names;
        for (int row = 0; row < Frame.Model()->rowCount(); ++row)
            names << Frame.Model()->index(row, 0).data().toString();
        return names;
    }

    // Products of the small demo catalog in a category, from the generator's own records.
    static int DemoProductsIn(int CategoryId)
    {
        int count = 0;
        for (int id = 1; id <= TDemoCatalogOptions::Small().Products; ++id)
            count += MakeDemoProduct(id).CategoryId == CategoryId;
        return count;
    }
};

TEST_F(FrameCategoryTest, ShowsSpecialNodesCategoriesAndTheirCounts)
{
    int changes = 0;
    std::unique_ptr<TfFrameCategory> frame(CreateFrameCategory(nullptr, [&](TfFrameCategory *) { ++changes; }));
    frame->resize(260, 420);
    QStringList expected = {"Избранное", "Результат поиска"};
    for (const TDemoCategory &category : DemoCategories())
        if (category.Level == 1)
            expected << category.Name;
    EXPECT_EQ(TopNames(*frame), expected);
    // No category was selected before: the first category opens (the search result is empty until a search).
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(frame->GetIntValue("categoryid"), DemoCategories().front().Id);

    // A leaf with products gets their number once the count ends; a leaf's row shows it after the name.
    ASSERT_TRUE(WaitUntil([] { return !CategoryThreadRunning(); }));
    const TDemoCategory *leaf = nullptr;
    for (const TDemoCategory &category : DemoCategories())
        if (!leaf && category.LeafIndex >= 0 && category.DirType == 0 && DemoProductsIn(category.Id) > 0)
            leaf = &category;
    ASSERT_NE(leaf, nullptr);
    TCategoryNode *node = frame->FindNodeById(leaf->Id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Row()->ProductCount(), DemoProductsIn(leaf->Id));
    EXPECT_EQ(frame->Model()->IndexOf(node).data(TCategoryTreeModel::CountRole).toInt(), DemoProductsIn(leaf->Id));
    // Its parent holds at least the leaf's products.
    EXPECT_GE(node->Parent()->Row()->ProductCount(), node->Row()->ProductCount());

    for (TCategoryNode *parent = node->Parent(); parent; parent = parent->Parent())
        frame->vstCategory->expand(frame->Model()->IndexOf(parent));
    frame->FocusNode(node);
    SaveScreenshot(*frame, "framecategory_main");
}

TEST_F(FrameCategoryTest, FocusChangesAreToldOnceAndMessagesMoveTheFocus)
{
    QList<int> told;
    std::unique_ptr<TfFrameCategory> frame(CreateFrameCategory(nullptr, [&](TfFrameCategory *Sender) {
        told << (Sender->GetSelectedCategory() ? Sender->GetSelectedCategory()->ID() : 0);
    }));
    const int first = DemoCategories().front().Id;
    frame->FocusNode(frame->FindNodeById(first));
    frame->FocusNode(frame->FindNodeById(first));
    EXPECT_EQ(told, QList<int>({first}));

    // 108 focuses the search result node; 112 rebuilds and forgets the focused row.
    frame->Notify(fmShowGeneralList, nullptr);
    EXPECT_EQ(told, QList<int>({first, ciGeneralList}));
    EXPECT_EQ(frame->GetSelectedCategory()->Name(), "Результат поиска");
    EXPECT_EQ(frame->GetIntValue("categoryid"), ciGeneralList);
    frame->Notify(fmCartCustomerChanged, nullptr);
    EXPECT_EQ(frame->GetSelectedCategory(), nullptr);
    EXPECT_EQ(frame->GetIntValue("categoryid"), -1);
    EXPECT_EQ(frame->FindNodeById(999999), nullptr);

    // 115 drops the rows the product list kept for the search result.
    TCategoryDataClass *general = frame->FindNodeById(ciGeneralList)->Row();
    general->SetKeptRowsKey("key");
    frame->Notify(fmSearchNodeChanged, nullptr);
    EXPECT_TRUE(general->KeptRowsKey().isEmpty());
}

TEST_F(FrameCategoryTest, TheChosenCategoryReadsDarkWhileTheTreeHasNoFocus)
{
    // A frame built inside a window that is not enabled yet (as a window under construction may be).
    QWidget page;
    page.setEnabled(false);
    TfFrameCategory *frame = CreateFrameCategory(&page, [](TfFrameCategory *) {});
    page.setEnabled(true);
    frame->resize(260, 420);
    page.resize(260, 420);
    page.show();
    const int first = DemoCategories().front().Id;
    frame->FocusNode(frame->FindNodeById(first));
    frame->vstCategory->clearFocus();
    ASSERT_FALSE(frame->vstCategory->hasFocus());

    // The name is drawn left of its count; its darkest pixel is the text's, on the pale unfocused selection.
    const QRect row = frame->vstCategory->visualRect(frame->Model()->IndexOf(frame->FindNodeById(first)));
    const QImage picture = frame->vstCategory->viewport()->grab(row).toImage();
    int darkest = 255;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = picture.width() / 4; x < picture.width() / 2; ++x)
            darkest = std::min(darkest, qGray(picture.pixel(x, y)));
    EXPECT_LT(darkest, 90);
}

TEST_F(FrameCategoryTest, ANarrowTreeShortensTheNameAndKeepsTheCountWhole)
{
    AppConst->SetSearchMode(1);
    std::unique_ptr<TfFrameCategory> frame(CreateFrameCategory(nullptr, [](TfFrameCategory *) {}));
    frame->resize(150, 300);
    frame->show();
    ASSERT_TRUE(WaitUntil([] { return !CategoryThreadRunning(); }));
    TCategoryNode *general = frame->FindNodeById(ciGeneralList);
    ASSERT_NE(general, nullptr);
    const int count = general->Row()->ProductCount();
    ASSERT_GT(count, 9);
    frame->FocusNode(frame->FindNodeById(DemoCategories().front().Id));
    QCoreApplication::processEvents();
    // The count is written in blue: its pixels span the whole number, inside the tree.
    QTreeView *tree = frame->vstCategory;
    const QRect row = tree->visualRect(frame->Model()->IndexOf(general));
    const QImage picture = tree->viewport()->grab().toImage();
    int left = picture.width(), right = -1;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.blue() > 180 && c.red() < 120 && c.green() < 120) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    QFont plain = tree->font();
    plain.setBold(false);
    ASSERT_GE(right, 0) << "no count written";
    EXPECT_GE(right - left + 3, QFontMetrics(plain).horizontalAdvance(QString::number(count)));
    EXPECT_LT(right, tree->viewport()->width());
}

TEST_F(FrameCategoryTest, FavouritesCountFollowsTheFavouritesMessages)
{
    std::unique_ptr<TfFrameCategory> frame(CreateFrameCategory(nullptr, nullptr));
    ASSERT_TRUE(WaitUntil([] { return !CategoryThreadRunning(); }));
    TCategoryDataClass *favorites = frame->FindNodeById(ciFavorites)->Row();
    EXPECT_EQ(favorites->ProductCount(), 0);
    AddFavorite(3);
    AddFavorite(5);
    frame->Notify(fmFavoriteAdded, nullptr);
    EXPECT_EQ(favorites->ProductCount(), 2);
    DeleteFavorite(3);
    frame->Notify(fmFavoriteRemoved, nullptr);
    EXPECT_EQ(favorites->ProductCount(), 1);
}

TEST_F(FrameCategoryTest, WithoutFavouritesAndSearchOnlyCategoriesAndNoCounts)
{
    SetCatalogConst(TCatalogConst::FavoritesEnabled, "0");
    AppConst->SetSearchMode(0);
    AppConst->SetCalcCategoryTree(0);
    std::unique_ptr<TfFrameCategory> frame(CreateFrameCategory(nullptr, nullptr));
    EXPECT_FALSE(CategoryThreadRunning());
    EXPECT_EQ(TopNames(*frame).first(), DemoCategories().front().Name);
    for (TCategoryNode *node = frame->Tree().First(); node; node = frame->Tree().Next(node))
        EXPECT_EQ(node->Row()->ProductCount(), 0);
}

TEST_F(FrameCategoryTest, SelectionModeHangsEverythingUnderTheRootWithCheckBoxes)
{
    std::unique_ptr<TfFrameCategory> frame(CreateFrameCategorySelect(nullptr, nullptr, true));
    frame->resize(260, 300);
    EXPECT_FALSE(CategoryThreadRunning());
    ASSERT_EQ(TopNames(*frame), QStringList({"Разделы каталога"}));
    const QModelIndex root = frame->Model()->index(0, 0);
    EXPECT_TRUE(frame->vstCategory->isExpanded(root));
    EXPECT_EQ(frame->GetSelectedCategory()->ID(), ciSelectionRoot);
    EXPECT_EQ(root.data(Qt::CheckStateRole).toInt(), Qt::Checked);

    // Unchecking one top category leaves the root partly checked; check boxes can go away again.
    const QModelIndex first = frame->Model()->index(0, 0, root);
    ASSERT_TRUE(frame->Model()->setData(first, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(first.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(root.data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
    SaveScreenshot(*frame, "framecategory_select");
    frame->SetCheckBoxes(false);
    EXPECT_FALSE(frame->Model()->index(0, 0).data(Qt::CheckStateRole).isValid());
}

TEST_F(FrameCategoryTest, AFrameFreedWhileCountingLeavesTheCountHarmless)
{
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<TfFrameCategory> frame(CreateFrameCategory(nullptr, nullptr));
        EXPECT_TRUE(CategoryThreadRunning());
    }
    EXPECT_TRUE(WaitUntil([] { return !CategoryThreadRunning(); }));
}

} // namespace
