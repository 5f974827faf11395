// The plug-ins' data grids: rows from the plug-in's select on the catalog; the products grid with the customer's
// prices and the add-to-cart action.
#include "extensions/PluginControls.h"

#include "controls/uAppEnvWindows.h"
#include "controls/uVTGridDataThread.h"
#include "core/uAppEnv.h"
#include "core/uCalcPrice.h"
#include "core/uConst.h"
#include "core/uNativeSQLLite3.h"
#include "core/uProductListSQL.h"
#include "core/uVTGridData.h"
#include "core/uVTGridViewport.h"
#include "extensions/udmData.h"

#include <QKeyEvent>

namespace PluginManager
{

namespace
{

// The load's query on the catalog, with the price calculator of the grid's view when Prices.
void CreateGridQuery(bool Prices, TVTGridDataThread &Load, std::unique_ptr<TNativeQuery> &Query)
{
    // The plain query is wrapped, not replaced: WithCalcPrice takes it over and hands back the
    // query that the load will use.
    Query = NewCatalogQuery();
    if (Prices)
        Query = WithCalcPrice(std::move(Query), Load.IDViewPort());
}

} // namespace

// Builds the products select around one price column. PriceColumn is used when Columns has it,
// otherwise FPRICE, otherwise the constant 0.0, so FBASEPRICE exists in every case. The inner
// joins drop products without a description or manufacturer. The left join keeps products without
// a category, but gives one row per category: a product in two categories appears twice.
QString PluginProductGridSQL(const QString &PriceColumn, const QStringList &Columns)
{
    QString price = FindProductColumn(PriceColumn, Columns);
    if (price.isEmpty())
        price = FindProductColumn(QStringLiteral("FPRICE"), Columns);
    const QString priceSQL = price.isEmpty() ? QStringLiteral("0.0") : QStringLiteral("p.") + ProductColumnSQL(price);
    return QStringLiteral("select p.*, 1.0 as FPRICECALC, ") + priceSQL +
           QStringLiteral(" as  FBASEPRICE, 0.0 as FQTY, m.fname as fmanufacturer, pd.fattrlist from products p inner "
                          "join products_descr pd on  (pd.product_id=p._id) inner join manufacturer m on  "
                          "(m._id=p.fidmanufacturer) LEFT JOIN product_to_category p2c ON (p._id = p2c.product_id) ");
}

TvelpGrid::TvelpGrid(QWidget *Parent) : TVTGrid(Parent)
{
    if (dmData)
        SetLoadingImages(dmData->LoadingImages);
    // The text is read when a load asks for it, so a select changed later takes effect with the
    // next load.
    OnGetSQL = [this](TVTGrid &, QString &SQL) { SQL = FSelectSQL; };
    OnCreateNativeQuery = [](TVTGridDataThread &Load, std::unique_ptr<TNativeQuery> &Query) {
        CreateGridQuery(false, Load, Query);
    };
    // The grid's own callbacks are passed on as named plug-in events.
    OnAfterDataLoad = [this](TVTGrid &) { FirePluginEvent(QStringLiteral("AfterLoad")); };
    OnFocusChange = [this](TVTGrid &, TVTGridDataClass *, int) { FirePluginEvent(QStringLiteral("AfterScroll")); };
}

void TvelpGrid::SetViewPort(int Value)
{
    // The view's ID is stored even when it is negative or not in ViewportList; only a known view
    // is also applied to the grid.
    SetIDViewPort(Value);
    if (Value >= 0 && ViewportList.IndexOfID(Value) >= 0)
        ApplyGridView(true, *this, Value);
}

void TvelpGrid::ExecuteLoad()
{
    RefreshData(-1);
}

// Empty text also stands for "no data yet" and "no focused row", so a caller cannot tell these
// from an empty field.
QString TvelpGrid::GetFieldValueAsString(const QString &Name)
{
    if (!DataLoaded() || !FocusedData())
        return QString();
    return FocusedAsString(Name);
}

bool TvelpGrid::SetViewPortByName(const QString &Title)
{
    const int index = ViewportList.IndexOfTitle(Title);
    if (index >= 0)
        if (const auto view = ViewportList.GetItem(index))
            SetViewPort(view->ID);
    return false;
}

// ---------------------------------------------------------------------------------------------------------------

std::function<double(TvelpGridProducts &, int, double, double, double, double)> TvelpGridProducts::AddToCart;
// Static like AddToCart, so one handler serves every products grid; while it is empty, the call is
// skipped.
std::function<void(TvelpGridProducts &)> TvelpGridProducts::CartChanged;

TvelpGridProducts::TvelpGridProducts(QWidget *Parent) : TvelpGrid(Parent)
{
    // The price column is chosen once, when the grid is created. Without AppConst the empty name
    // leads to the FPRICE fallback.
    SetSelectSQL(PluginProductGridSQL(AppConst ? AppConst->PriceField() : QString(), ProductColumns()));
    // Replaces the handler set by the base constructor, which has already run, so that this grid's
    // loads get the price calculator.
    OnCreateNativeQuery = [](TVTGridDataThread &Load, std::unique_ptr<TNativeQuery> &Query) {
        CreateGridQuery(true, Load, Query);
    };
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { ExecuteAddToCart(); });
}

// Reached by double-click and by Enter. The handler receives the focused row's values and returns
// the new quantity: 3 is written to FQTY, and 0 is written as well, but a negative number means no
// change, so neither the row nor CartChanged is touched.
void TvelpGridProducts::ExecuteAddToCart()
{
    if (!DataLoaded() || !FocusedData() || !AddToCart)
        return;
    const double qty = AddToCart(*this, FocusedAsInteger(QStringLiteral("_id")), FocusedAsFloat("FBASEPRICE"),
                                 FocusedAsFloat("FPRICECALC"), FocusedAsFloat("FQTY"), FocusedAsFloat("FAMOUNT"));
    if (qty < 0)
        return;
    // The row is updated first, so that CartChanged already sees the new quantity.
    SetFocusedAsFloat(QStringLiteral("FQTY"), qty);
    if (CartChanged)
        CartChanged(*this);
}

void TvelpGridProducts::keyPressEvent(QKeyEvent *Event)
{
    // Qt reports the main key as Key_Return and the keypad's as Key_Enter. Both are used up here
    // and do not reach the base grid.
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        ExecuteAddToCart();
        return;
    }
    TvelpGrid::keyPressEvent(Event);
}

} // namespace PluginManager
