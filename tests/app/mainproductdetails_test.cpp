// The main window with the program's own frames: the product chosen in the product list shows its pictures, its
// description and its attributes in the catalog page's frames, the stock frame names the customer's stock, and a
// new category empties the details.
#include "DemoCatalogContent.h"
#include "app/frames/uFrameProductDescr.h"
#include "app/frames/uFrameProductImage.h"
#include "app/frames/uFrameProducts.h"
#include "app/frames/uframecategory.h"
#include "app/frames/uframeproductattr.h"
#include "app/frames/uframestockselection.h"
#include "controls/uVTGrid.h"
#include "controls/usImageSlider.h"
#include "core/uCategoryThread.h"
#include "support/mainwindow_fixture.h"
#include "support/screenshot.h"

#include <QLabel>

using namespace mainwintest;

namespace
{

class MainProductDetails : public TMainWindowTest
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
        StopCategoryThread(true);
        TMainWindowTest::TearDown();
    }
    template <class T> T *Get(const QPointer<TfFrameBase> &Frame) const { return qobject_cast<T *>(Frame.data()); }
};

TEST_F(MainProductDetails, TheFocusedProductShowsItsPicturesDescriptionAndAttributes)
{
    GetCustomer()->SetStateTypes({"fstate", "fstate2"});
    Build(QSize(1200, 800));
    auto *tree = Get<TfFrameCategory>(Window->FrameCategory);
    auto *list = Get<TfFrameProducts>(Window->FrameProducts);
    auto *images = Get<TfFrameProductImage>(Window->FrameImages);
    auto *descr = Get<TfFrameProductDescr>(Window->FrameDescr);
    auto *stock = Get<TfFrameStockSelection>(Window->FrameStockSelection);
    auto *attributes = Get<TTfFrameProductAttr>(Window->FrameAttr);
    ASSERT_TRUE(tree && list && images && descr && stock && attributes);
    ASSERT_TRUE(Window->FrameBanners);
    EXPECT_EQ(stock->SelectStockText->text(), "Склад Москва");

    // The first leaf category and in it a product with pictures.
    int leaf = -1;
    for (const TDemoCategory &category : DemoCategories())
        if (category.LeafIndex >= 0) {
            leaf = category.Id;
            break;
        }
    tree->FocusNode(tree->FindNodeById(leaf));
    TVTGrid *grid = list->Grid();
    ASSERT_TRUE(WaitUntil([&] { return !grid->Loading() && grid->DataLoaded() && grid->GetRecordCount() > 0; }));
    const int pictures = grid->FieldIndexByName("fimages");
    ASSERT_GE(pictures, 0);
    int node = 0;
    while (node < grid->GetRecordCount() && grid->NodeData(node)->AsString(pictures).isEmpty())
        ++node;
    ASSERT_LT(node, grid->GetRecordCount());
    grid->setFocus();
    grid->FocusNode(node, false);
    const int product = grid->FocusedData()->ID();
    ASSERT_TRUE(WaitUntil([&] { return !Window->Timer->isActive(); }));
    EXPECT_EQ(images->ProductId(), product);
    EXPECT_TRUE(WaitUntil([&] { return images->Slider()->Count() > 0; }));
    EXPECT_TRUE(descr->ShowsProductDetails());
    EXPECT_EQ(attributes->ProductId(), product);
    EXPECT_TRUE(
        WaitUntil([&] { return attributes->Grid()->DataLoaded() && attributes->Grid()->GetRecordCount() > 0; }));
    EXPECT_TRUE(attributes->CanFilter());
    QCoreApplication::processEvents();
    SaveScreenshot(*Window, "mainwindow_product_details");

    // Another category empties the details.
    tree->FocusNode(tree->FindNodeById(DemoCategories().back().Id));
    EXPECT_EQ(images->ProductId(), -1);
    EXPECT_EQ(images->Slider()->Count(), 0);
    EXPECT_FALSE(descr->ShowsProductDetails());
    EXPECT_FALSE(attributes->ShowsProductDetails());
}

} // namespace
