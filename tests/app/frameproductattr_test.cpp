// Tests of the product attributes frame on the demo catalog: the focused product's attributes by their definitions
// with the missing values from the product list's row, the same product without an owner grid (the detail window),
// and filtering the product list by an attribute: by the focused product's value through a column the frame adds,
// through the value filter window, and cleared again.
#include "DemoCatalogContent.h"
#include "TestWait.h"
#include "app/frames/uFrameProducts.h"
#include "app/frames/uframeproductattr.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridFilterWindow.h"
#include "core/uAppEnvGridViews.h"
#include "core/uAttrSetup.h"
#include "core/uCategoryTree.h"
#include "support/catalog_fixture.h"
#include "support/screenshot.h"

#include <QAction>
#include <QMap>

namespace
{

class FrameProductAttr : public TCatalogTest
{
protected:
    void SetUp() override
    {
        TCatalogTest::SetUp();
        AppConst->LoadLocalConst();
        AppConst->SetCategoryVariantId(-1);
        AppConst->SetCurrentCart(0);
        FreeAttrSetupList();
        LoadGridViews();
        FillCategoryTree(Tree, TCategoryTreeOptions::FromAppConst(false), -1);
        List.reset(CreateFrameProducts(nullptr, nullptr));
        List->resize(900, 400);
        Frame.reset(CreateFrameProductAttr(nullptr));
        Frame->resize(360, 320);
        // The first leaf with products.
        for (const TDemoCategory &category : DemoCategories()) {
            for (int id = 1; id <= TDemoCatalogOptions::Small().Products; ++id)
                if (MakeDemoProduct(id).CategoryId == category.Id)
                    Leaf << id;
            if (Leaf.size() >= 2) {
                TCategoryNode *node = Tree.FindNodeById(category.Id);
                List->ShowCategory(category.Id, -1, -1, node->Row());
                break;
            }
            Leaf.clear();
        }
        ASSERT_TRUE(WaitUntil([&] { return !List->Grid()->Loading() && List->Grid()->DataLoaded(); }));
        ASSERT_EQ(List->Grid()->GetRecordCount(), Leaf.size());
        List->Grid()->FocusNode(0, false);
    }
    void TearDown() override
    {
        Frame.reset();
        List.reset();
        FreeAttrSetupList();
    }

    bool Shown()
    {
        return WaitUntil([&] { return !Frame->Grid()->Loading() && Frame->Grid()->DataLoaded(); });
    }
    // The frame's rows as name = value.
    QMap<QString, QString> Values() const
    {
        QMap<QString, QString> values;
        TVTGrid *grid = Frame->Grid();
        for (int node = 0; node < grid->GetRecordCount(); ++node)
            values.insert(grid->GetCellText(node, TTfFrameProductAttr::TitleColumn),
                          grid->GetCellText(node, TTfFrameProductAttr::ValueColumn));
        return values;
    }
    // Focuses the frame's row of attribute Id.
    TAttrSetupItem *FocusAttribute(int Id)
    {
        TVTGrid *grid = Frame->Grid();
        for (int node = 0; node < grid->GetRecordCount(); ++node)
            if (grid->NodeData(node)->ID() == Id) {
                grid->FocusNode(node, false);
                return Frame->AttributeOfNode(node);
            }
        return nullptr;
    }

    TCategoryTree Tree;
    std::unique_ptr<TfFrameProducts> List;
    std::unique_ptr<TTfFrameProductAttr> Frame;
    QList<int> Leaf;
};

TEST_F(FrameProductAttr, TheFocusedProductsAttributesWithTheListsValues)
{
    TVTGrid *products = List->Grid();
    const TDemoProduct p = MakeDemoProduct(products->FocusedData()->ID());
    Frame->ShowProduct(p.Id, products);
    ASSERT_TRUE(Shown());
    Frame->show();
    SaveScreenshot(*Frame, "frameproductattr");

    const QStringList colourNames = {"Белый", "Чёрный", "Красный", "Синий"};
    QStringList colours;
    for (const QString &code : p.ColorCodes.split(';'))
        colours << colourNames.value(code.toInt() - 1);
    const QString currency = " " + AppConst->CurrencySymbol().trimmed();
    const QMap<QString, QString> values = Values();
    EXPECT_EQ(values.value("Материал"), p.Material);
    EXPECT_EQ(values.value("Страна"), p.Country);
    EXPECT_EQ(values.value("Цвет"), colours.join("; "));
    EXPECT_EQ(values.value("Вес"), p.Weight + " кг");
    EXPECT_EQ(values.value("Сайт производителя"), p.Url);
    // Empty in the attribute list: the price the list shows and the stock of the current stock column.
    // The price as the list shows it, with two decimals.
    EXPECT_GT(products->FocusedAsFloat("FPRICECALC"), 0);
    EXPECT_EQ(values.value("Розничная цена"),
              QString::number(products->FocusedAsFloat("FPRICECALC"), 'f', 2) + currency);
    EXPECT_EQ(values.value("Склад Москва"), QString::number(p.State));
    EXPECT_TRUE(Frame->CanFilter());

    // Without an owner grid (the detail window) the price has no row to come from.
    Frame->ShowProduct(-1, nullptr);
    EXPECT_FALSE(Frame->ShowsProductDetails());
    EXPECT_EQ(Frame->Grid()->GetRecordCount(), 0);
    Frame->ShowProduct(p.Id, nullptr);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Values().value("Розничная цена"), "0" + currency);
    EXPECT_EQ(Values().value("Склад Москва"), "");
    EXPECT_FALSE(Frame->CanFilter());
}

TEST_F(FrameProductAttr, AnAttributeFiltersTheProductListAndIsCleared)
{
    TVTGrid *products = List->Grid();
    const TDemoProduct p = MakeDemoProduct(products->FocusedData()->ID());
    Frame->ShowProduct(p.Id, products);
    ASSERT_TRUE(Shown());
    int sameCountry = 0;
    for (int id : Leaf)
        sameCountry += MakeDemoProduct(id).Country == p.Country;
    ASSERT_LT(sameCountry, Leaf.size()) << "the leaf needs products of another country";

    // "Страна" has no column in the list's view: the frame adds one read from each row's attribute list.
    TAttrSetupItem *country = FocusAttribute(4);
    ASSERT_TRUE(country);
    ASSERT_EQ(products->GridColumnIndexByField(country->FieldName), -1);
    Frame->aFilterColumnExecute();
    const int column = products->GridColumnIndexByField(country->FieldName);
    ASSERT_GE(column, 0);
    EXPECT_EQ(products->GridColumnByIndex(column)->Text(), "Страна");
    EXPECT_EQ(products->VisibleCount(), sameCountry);
    EXPECT_TRUE(Frame->AttributeFilters(*country));
    EXPECT_TRUE(Frame->aFilterClear->isEnabled());
    EXPECT_TRUE(List->pFooter->isVisibleTo(List.get()));

    Frame->aFilterClearExecute();
    EXPECT_EQ(products->VisibleCount(), Leaf.size());
    EXPECT_FALSE(Frame->AttributeFilters(*country));
    EXPECT_FALSE(Frame->aFilterClear->isEnabled());

    // The value filter window of the same column: choosing the product's country filters again.
    Frame->ShowValueFilter();
    TVTGridFilterWindow *window = products->GridColumnByIndex(column)->FilterWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    window->SelectValue(p.Country);
    EXPECT_EQ(products->VisibleCount(), sameCountry);
    EXPECT_TRUE(Frame->AttributeFilters(*country));
    window->close();
    Frame->aFilterClearExecute();
    EXPECT_EQ(products->VisibleCount(), Leaf.size());
}

} // namespace
