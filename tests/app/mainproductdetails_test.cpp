// The main window with the program's own frames: the product chosen in the product list shows its pictures, its
// description and its attributes in the catalog page's frames, the stock frame names the customer's stock, and a
// new category empties the details.
#include "DemoCatalogContent.h"
#include "app/frames/uFrameCart.h"
#include "app/frames/uFrameProductDescr.h"
#include "app/frames/uFrameProductImage.h"
#include "app/frames/uFrameProducts.h"
#include "app/frames/uframecategory.h"
#include "app/frames/uframeproductattr.h"
#include "app/frames/uframestockselection.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridModel.h"
#include "controls/usImageSlider.h"
#include "core/uCategoryThread.h"
#include "core/uOrdersData.h"
#include "support/mainwindow_fixture.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QTest>

using namespace mainwintest;

namespace
{

// Drives a fully built main window from two starting points: a row of the product grid and a line
// of the cart. Customer settings and cart lines are put in place before Build, so the frames are
// created with them. From then on the tests act on the tree or a grid and read the result from the
// details frames. Because grids, pictures and the details refresh finish later, most checks follow
// a WaitUntil.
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
        // Stopped ahead of the base clean-up, so that no category count is still running while the
        // fixture is taken down.
        StopCategoryThread(true);
        TMainWindowTest::TearDown();
    }
    // Gives null for an empty slot as well as for a frame of another class, so the tests assert
    // the results before using them.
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
    // Both flags are needed: DataLoaded can already be true with the first rows while Loading
    // still reads the rest.
    ASSERT_TRUE(WaitUntil([&] { return !grid->Loading() && grid->DataLoaded() && grid->GetRecordCount() > 0; }));
    const int pictures = grid->FieldIndexByName("fimages");
    ASSERT_GE(pictures, 0);
    int node = 0;
    // The bound is tested before NodeData is read. If rows 0 and 1 have no pictures and row 2 has,
    // node ends at 2; if none has, it ends at the record count and the assertion below stops the
    // test.
    while (node < grid->GetRecordCount() && grid->NodeData(node)->AsString(pictures).isEmpty())
        ++node;
    ASSERT_LT(node, grid->GetRecordCount());
    grid->setFocus();
    grid->FocusNode(node, false);
    const int product = grid->FocusedData()->ID();
    // The details follow the focus when this timer runs out; read earlier, the frames would still
    // show their former state.
    ASSERT_TRUE(WaitUntil([&] { return !Window->Timer->isActive(); }));
    EXPECT_EQ(images->ProductId(), product);
    // The product id is set at once, but the pictures come later, so the slider is waited for.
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
    // Checked without a wait: the category change itself empties the frames, not the timer. An id
    // of -1 means no product.
    EXPECT_EQ(images->ProductId(), -1);
    EXPECT_EQ(images->Slider()->Count(), 0);
    EXPECT_FALSE(descr->ShowsProductDetails());
    EXPECT_FALSE(attributes->ShowsProductDetails());
}

TEST_F(MainProductDetails, ACartLineShowsTheCustomersPriceAndStockUnderTheirOwnNames)
{
    // A wholesale customer served from the second warehouse.
    GetCustomer()->SetPriceType("fprice2");
    GetCustomer()->SetStateTypes({"fstate2"});
    AppConst->SetStockField("fstate2");
    const TDemoProduct p = MakeDemoProduct(3);
    // With equal stocks, the check of the stock value below could not tell one warehouse from the
    // other.
    ASSERT_NE(p.State, p.State2);
    const TDemoProduct first = MakeDemoProduct(2);
    // Product 2 goes in first, which leaves product 3 for node 1, the line clicked below.
    for (const TDemoProduct &line : {first, p})
        AddProductToCart(false, line.Id, -1, line.Number, "", line.Name, "", "", "", 0, "", 1, line.Price, line.Price2,
                         2, line.State);
    Build(QSize(1200, 800));
    auto *cart = Get<TfFrameCart>(Window->FrameCart);
    auto *attributes = Get<TTfFrameProductAttr>(Window->FrameAttr);
    ASSERT_TRUE(cart && attributes);
    TVTGrid *lines = cart->Grid();
    ASSERT_TRUE(WaitUntil([&] { return !lines->Loading() && lines->DataLoaded() && lines->GetRecordCount() == 2; }));

    // The user clicks the second line.
    QApplication::setActiveWindow(Window.get());
    // visualRect is in viewport coordinates, so the click is sent to the viewport.
    const QRect Row = lines->visualRect(lines->GridModel()->NodeIndex(1, 0));
    QTest::mouseClick(lines->viewport(), Qt::LeftButton, Qt::NoModifier, Row.center());
    ASSERT_TRUE(WaitUntil([&] {
        return attributes->ProductId() == p.Id && attributes->Grid()->DataLoaded() && !attributes->Grid()->Loading() &&
               attributes->Grid()->GetRecordCount() > 0;
    }));
    // Rows are looked up by title, as their order doesn't matter here; a repeated title would keep
    // its last value.
    QMap<QString, QString> values;
    for (int node = 0; node < attributes->Grid()->GetRecordCount(); ++node)
        values.insert(attributes->Grid()->GetCellText(node, TTfFrameProductAttr::TitleColumn),
                      attributes->Grid()->GetCellText(node, TTfFrameProductAttr::ValueColumn));
    // Exactly one space precedes the symbol, whatever spaces the setting has around it.
    const QString currency = " " + AppConst->CurrencySymbol().trimmed();
    EXPECT_EQ(values.value("Оптовая цена").toStdString(), (lines->FocusedAsString("FPRICE") + currency).toStdString());
    // Rules out a match of two zero prices in the comparison above.
    EXPECT_GT(lines->FocusedAsFloat("FPRICE"), 0);
    EXPECT_EQ(values.value("Склад Санкт-Петербург").toStdString(), std::to_string(p.State2));
    // The titles of the other price and warehouse must be absent, not just have empty values.
    EXPECT_FALSE(values.contains("Розничная цена")) << values.value("Розничная цена").toStdString();
    EXPECT_FALSE(values.contains("Склад Москва")) << values.value("Склад Москва").toStdString();
}

} // namespace
