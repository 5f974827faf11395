// The main window's part in browsing: the category tree's choice shown in the product list, the product details
// that follow a grid's focus after a pause, and "show in catalog" of a product found elsewhere.
#include "app/main/uMain.h"

#include "app/frames/uFrameProducts.h"
#include "app/frames/uProductDetailsView.h"
#include "app/frames/uframecategory.h"
#include "controls/uVTGrid.h"
#include "core/uAppEnv.h"
#include "core/uCatalogHelpers.h"
#include "core/uCategoryTree.h"
#include "core/uConst.h"
#include "core/uNativeSQLLite3.h"
#include "core/ucategorydata.h"

#include <QTimer>

namespace
{

TProductDetailsView *DetailsView(const QPointer<TfFrameBase> &Frame)
{
    return dynamic_cast<TProductDetailsView *>(Frame.data());
}

TfFrameProducts *ProductList(const QPointer<TfFrameBase> &Frame)
{
    return qobject_cast<TfFrameProducts *>(Frame.data());
}

// The first category of a product, within the category variant when one is set; -1 when it has none.
int ProductCategory(int ProductId)
{
    TNativeQuerySqlite3 query(CatalogDBFile, TSqliteOpenMode::ReadOnly);
    const int variant = AppConst->CategoryVariantId();
    query.SetSQL(QStringLiteral("select p2c.category_id from product_to_category p2c left  join variant_to_category vc "
                                "on(p2c.category_id = vc.category_id ) where  p2c.product_id=?") +
                 (variant != -1 ? QStringLiteral(" and (vc.variant_id = ?)") : QString()) +
                 QStringLiteral("  limit 1"));
    query.BindInteger(0, ProductId);
    if (variant != -1)
        query.BindInteger(1, variant);
    query.Open();
    return query.Eof() ? -1 : query.AsInteger(0);
}

} // namespace

void TfMain::CategoryChanged(TCategoryDataClass *Row)
{
    for (const QPointer<TfFrameBase> *frame : {&FrameImages, &FrameDescr, &FrameAttr})
        if (TProductDetailsView *view = DetailsView(*frame); view && view->ShowsProductDetails())
            view->ShowProductDetails(TFocusedProduct());
    const int related = std::clamp(AppConst->RelatedListCount(), 0, MaxRelatedLists);
    for (int i = 0; i < related; ++i)
        if (TfFrameProducts *list = ProductList(FrameRelated[std::size_t(i)]); list && list->RelatedProductId() != -1)
            list->ShowRelated(-1);
    if (TfFrameProducts *list = ProductList(FrameProducts); list && Row)
        list->ShowCategory(Row->ID(), Row->ViewId(), -1, Row);
}

void TfMain::ProductFocusChanged(QObject *Grid)
{
    // A list whose load ends in the background while the user works in another grid keeps the details on the row
    // the user chose.
    const auto *last = qobject_cast<QWidget *>(FLastProductGrid.data());
    const auto *grid = qobject_cast<QWidget *>(Grid);
    if (last && grid && last != grid && last->hasFocus() && !grid->hasFocus())
        return;
    Timer->stop();
    FLastProductGrid = Grid;
    Timer->start();
}

void TfMain::TimerTimer()
{
    Timer->stop();
    RefreshProductDetails();
}

void TfMain::RefreshProductDetails()
{
    auto *grid = qobject_cast<TVTGrid *>(FLastProductGrid.data());
    if (!grid || Timer->isActive())
        return;
    TfFrameProducts *list = ProductList(FrameProducts);
    if (!grid->hasFocus() && !(list && list->isAncestorOf(grid)))
        return;

    TFocusedProduct product;
    if (TVTGridDataClass *row = grid->FocusedData()) {
        product.Grid = grid;
        product.Pictures = grid->FocusedAsString(QStringLiteral("fimages"));
        product.Number = grid->FocusedAsString(QStringLiteral("FNUMBER"));
        if (grid->FieldIndexByName(QStringLiteral("fproduct_id")) < 0) {
            product.ProductId = row->ID();
        } else {
            product.ProductId = grid->FocusedAsInteger(QStringLiteral("fproduct_id"));
            if (product.Pictures.isEmpty())
                GetProductImages(product.ProductId, product.Pictures);
        }
    }
    // A frame showing the product may let events run: a newer focus change then takes over.
    for (const QPointer<TfFrameBase> *frame : {&FrameImages, &FrameAttr}) {
        if (Timer->isActive() || FLastProductGrid != grid)
            return;
        if (TProductDetailsView *view = DetailsView(*frame))
            view->ShowProductDetails(product);
    }
    if (Timer->isActive() || FLastProductGrid != grid)
        return;
    if (TProductDetailsView *view = DetailsView(FrameDescr))
        view->ShowProductDetails(product);
    for (const QPointer<TfFrameBase> &frame : FrameRelated) {
        if (Timer->isActive() || FLastProductGrid != grid)
            return;
        if (TfFrameProducts *related = ProductList(frame); related && !related->isAncestorOf(grid))
            related->ShowRelated(product.ProductId);
    }
}

void TfMain::ShowProductInCatalog(int ProductId)
{
    const int categoryId = ProductCategory(ProductId);
    auto *tree = qobject_cast<TfFrameCategory *>(FrameCategory.data());
    TfFrameProducts *list = ProductList(FrameProducts);
    if (categoryId == -1 || !tree || !list)
        return;
    TCategoryNode *node = tree->FindNodeById(categoryId);
    if (!node)
        return;
    // The tree's handler would show the category without the product: it is away while the node is focused.
    TCategoryChangeEvent handler = tree->OnChange();
    tree->SetOnChange(nullptr);
    struct TRestore {
        TfFrameCategory *Tree;
        TCategoryChangeEvent &Handler;
        ~TRestore() { Tree->SetOnChange(std::move(Handler)); }
    } restore{tree, handler};
    tree->FocusNode(node);
    list->ShowCategory(categoryId, node->Row()->ViewId(), ProductId, node->Row());
}
