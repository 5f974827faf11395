// The product list frame: what it shows (category, favourites, general list or search result, related products),
// the statement given to its grid, the rows kept per category and the search.
#include "app/frames/uFrameProducts.h"

#include "app/dialogs/uvtgridcolumnssetup.h"
#include "controls/htmlmarkup.h"
#include "controls/uEditBtnEx.h"
#include "controls/uImageList.h"
#include "controls/uSpeedButtonEx.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridDataThread.h"
#include "controls/usHtmlLabel.h"
#include "core/uAppEnv.h"
#include "core/uAttrSetup.h"
#include "core/uCalcPrice.h"
#include "core/uCartTotals.h"
#include "core/uCategoryThread.h"
#include "core/uConst.h"
#include "core/uConstModes.h"
#include "core/uNativeSQLLite3.h"
#include "core/uResourceStrings.h"
#include "core/ucategorydata.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace
{

// Shows products in a grid, either as the main list of a category, favourites or a search, or as
// one of the related lists. ShowCategory(), ShowRelated() and the search methods change what is
// wanted, call CloseList() for the old rows and LoadList() for the new ones. LoadList() takes rows
// kept with the category if their key still fits; otherwise the grid asks GetSQL() for a statement
// and loads. AfterDataLoad() then brings search, counts, cart quantities and actions into line.
// Other parts of the program are reached through frame events and the focus handler.
const TResourceString sNoRelatedProducts("uframeproducts.snorelatedproducts", "Нет товаров в этом списке.");

} // namespace

const QColor TfFrameProducts::FoundColor(222, 255, 210);
const QColor TfFrameProducts::NotFoundColor(255, 210, 210);
// Fills the cells of products whose cart quantity is above zero.
const QColor TfFrameProducts::InCartColor(222, 255, 210);
const QColor TfFrameProducts::OutOfStockTextColor(128, 128, 128);
TAddToCartDialog TfFrameProducts::AddToCartDialog;
// Opens the standard column setup unless the program assigns another dialog.
TColumnsSetupDialog TfFrameProducts::ColumnsSetupDialog = [](TVTGrid &Grid) { ShowVTGridColumnsSetup(&Grid); };

// RelatedIndex tells the lists apart: CreateFrameProducts() passes -1 for the main list, while a
// related list with index 0 is named FRAME_PRODUCTS_RELATED0. The main list gets the search bar
// and a view from the settings, a related list its title and an empty-list text.
TfFrameProducts::TfFrameProducts(QWidget *Parent, int RelatedIndex) : TfFrameBase(Parent), FRelatedIndex(RelatedIndex)
{
    setObjectName(IsMainList() ? QStringLiteral("FRAME_PRODUCTS")
                               : QStringLiteral("FRAME_PRODUCTS_RELATED") + QString::number(RelatedIndex));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pHeaderTitle = new QWidget(this);
    pHeaderTitle->setObjectName(QStringLiteral("pHeaderTitle"));
    auto *headerLayout = new QHBoxLayout(pHeaderTitle);
    headerLayout->setContentsMargins(4, 2, 4, 2);
    FrameCaption = new TsHtmlLabel(pHeaderTitle);
    FrameCaption->setObjectName(QStringLiteral("FrameCaption"));
    headerLayout->addWidget(FrameCaption);
    layout->addWidget(pHeaderTitle);

    pTopFilterSimple = new QWidget(this);
    pTopFilterSimple->setObjectName(QStringLiteral("pTopFilterSimple"));
    // One row: caption, search button, search field (it takes the room left), the search-in-group box, the view
    // button; a second row takes the box when the first has too little room for it.
    auto *simpleLayout = new QGridLayout(pTopFilterSimple);
    simpleLayout->setContentsMargins(2, 2, 2, 2);
    simpleLayout->setSpacing(2);
    simpleLayout->setColumnStretch(2, 1);
    BtnSelectViewPort = new TSpeedButtonEx(pTopFilterSimple);
    BtnSelectViewPort->setObjectName(QStringLiteral("BtnSelectViewPort"));
    BtnSelectViewPort->SetFlat(true);
    BtnSelectViewPort->SetShowCaption(false);
    BtnSelectViewPort->setFixedSize(24, 22);
    simpleLayout->addWidget(BtnSelectViewPort, 0, 4);
    layout->addWidget(pTopFilterSimple);

    pTopFilter = new QWidget(this);
    pTopFilter->setObjectName(QStringLiteral("pTopFilter"));
    pTopFilter->setFixedHeight(24);
    layout->addWidget(pTopFilter);

    CreateGrid();
    layout->addWidget(FGrid, 1);

    pFooter = new QWidget(this);
    pFooter->setObjectName(QStringLiteral("pFooter"));
    auto *footerLayout = new QHBoxLayout(pFooter);
    footerLayout->setContentsMargins(4, 1, 4, 1);
    pFilterResult = new TsHtmlLabel(pFooter);
    pFilterResult->setObjectName(QStringLiteral("pFilterResult"));
    bClearFilter = new TSpeedButtonEx(pFooter);
    bClearFilter->setObjectName(QStringLiteral("bClearFilter"));
    bClearFilter->SetFlat(true);
    QFont bold = bClearFilter->font();
    bold.setBold(true);
    bClearFilter->setFont(bold);
    footerLayout->addWidget(pFilterResult, 1);
    footerLayout->addWidget(bClearFilter);
    pFooter->hide();
    layout->addWidget(pFooter);

    // The actions must exist before the two buttons take them and before LoadList() sets the
    // visibility of aShowinCatalog.
    CreateActions();
    CreateMenus();
    BtnSelectViewPort->SetAction(aSelectViewPort);
    bClearFilter->SetAction(aFilterClear);

    pTopFilterSimple->setVisible(IsMainList());
    pTopFilter->setVisible(IsMainList());
    // The search bar is there from the start, also while the first list loads.
    if (IsMainList())
        CreateSearchField();
    // Choosing a view makes sense only if the configuration names views to choose from.
    BtnSelectViewPort->setVisible(IsMainList() && !AppConst->ProductListViewIds().trimmed().isEmpty());
    if (IsMainList()) {
        // The saved view wins; the configured one is the default when none has been saved.
        FViewId = ConfigReadInteger(QLatin1String(ViewSettingsKey), AppConst->ProductListViewId());
        SetShowHeader(false);
    } else {
        FViewId = AppConst->RelatedListViewId();
        SetTitle(GetRelatedTitle(FRelatedIndex));
        SetShowHeader(true);
        // A product without related products says so instead of showing a blank list.
        FGrid->SetEmptyText(sNoRelatedProducts.Text());
    }
    LoadList(-1);
}

TfFrameProducts::~TfFrameProducts()
{
    // Closes the data while the members used by the grid's handlers still exist; the grid itself
    // is a child and is deleted later.
    CloseList();
}

void TfFrameProducts::CreateGrid()
{
    FGrid = new TVTGrid(this);
    FGrid->setObjectName(IsMainList() ? QStringLiteral("products")
                                      : QStringLiteral("products_related") + QString::number(FRelatedIndex));
    // The settings file can be asked for only once the program environment is ready; until then
    // the grid runs without it.
    if (AppEnvReady())
        FGrid->SetIniFile(&ConfigIni());
    FGrid->SetFilterSupport(IsMainList());
    FGrid->SetSortSupport(true);
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    FGrid->OnGetSQL = [this](TVTGrid &, QString &SQL) { GetSQL(SQL); };
    // A view's price column is defined on FPRICE, but the cell has to show the calculated price,
    // so the name is exchanged whatever its letter case.
    FGrid->OnViewportGetFieldName = [](const TVTGridViewport &, const TVTGridViewportColumn &, QString &Name) {
        if (Name.compare(QLatin1String("FPRICE"), Qt::CaseInsensitive) == 0)
            Name = QStringLiteral("FPRICECALC");
    };
    // Attribute columns with a list of defined values show and filter by those values.
    FGrid->OnGetColumnValues = [](TVTGrid &, TVTGridColumn &Column, int GroupID, bool &Result) {
        // The shared pointer holds the attribute list for the whole handler, so the item found in
        // it stays valid even if the program replaces the list.
        const std::shared_ptr<TAttrSetupList> attributes = AttrSetupList();
        TAttrSetupItem *attribute = attributes ? attributes->FindById(GroupID) : nullptr;
        // Result keeps the value the grid passed, so such a column is treated as one without
        // defined values.
        if (!attribute || attribute->ValuesType < 2)
            return;
        Column.SetValueList(attribute->Values());
        Result = true;
    };
    FGrid->OnAfterDataLoad = [this](TVTGrid &) { AfterDataLoad(); };
    FGrid->OnFilterApplied = [this](TVTGrid &) { FilterApplied(); };
    // Rows in the cart are filled green; products without stock are written grey when the catalog asks for it.
    FGrid->OnBeforeDataPaint = [this](TVTGrid &, int, TVTGridDataClass *Data, int, QPainter &Canvas,
                                      const QRect &CellRect) {
        // FieldIndex() stays negative when the loaded data has no such field; the test keeps
        // AsFloat() from being called with that index.
        if (Data && FieldIndex(FQtyIndex, "FQTY") >= 0 && Data->AsFloat(FQtyIndex) > 0)
            Canvas.fillRect(CellRect, InCartColor);
    };
    FGrid->OnPainTextData = [this](TVTGrid &, int, TVTGridDataClass *Data, int, QPainter &Canvas) {
        if (Data && AppConst->GreyOutOfStock() && FieldIndex(FStateIndex, "FSTATE") >= 0 &&
            Data->AsInteger(FStateIndex) == 0)
            Canvas.setPen(OutOfStockTextColor);
    };
    FGrid->OnFocusChange = [this](TVTGrid &, TVTGridDataClass *Data, int) { FocusChanged(Data); };
    // Filtering by value depends on the focused column too.
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this] { UpdateFilterColumnAction(); });
    FGrid->OnHeaderControlCreate = [this](TVTGrid &, TVTGridColumn &Column, QWidget *&Control) {
        Control = CreateColumnField(Column, Control);
    };
    // Enter adds the focused product to the cart as a double click does, both through the action
    // so that its enabled state counts.
    FGrid->OnUTF8KeyPress = [this](TVTGrid &, QString &Key) {
        if (Key == QLatin1String("\r") && aAddToCart->isEnabled())
            aAddToCart->trigger();
    };
    connect(FGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (aAddToCart->isEnabled())
            aAddToCart->trigger();
    });
}

void TfFrameProducts::SetImages(TImageList *Toolbar16, TImageList *Loading)
{
    FToolbar16 = Toolbar16;
    FGrid->SetLoadingImages(Loading);
    FrameCaption->SetImages(Toolbar16);
    pFilterResult->SetImages(Toolbar16);
    // The search button is missing in a related list, and Toolbar16 may be null; glyphs are set
    // only when both are there.
    if (SearchButton && Toolbar16) {
        SearchButton->SetGlyph(Toolbar16->Pixmap(2));
        SearchEdit->SetGlyph(Toolbar16->Pixmap(11));
    }
    // Runs again, after the constructor's call, now that FToolbar16 is set.
    CreateMenus();
}

QString TfFrameProducts::GetRelatedTitle(int Index)
{
    return RelatedListTitle(Index, AppConst->RelatedListTitles());
}

void TfFrameProducts::TitleChanging(QString &NewTitle)
{
    // The title goes into markup, so it is escaped: a name such as "A<B" appears as written and
    // does not start a tag.
    FrameCaption->SetCaption(QStringLiteral("<p align=\"left\"><IMG src=\"idx:28\" align=\"middle\"></img><font "
                                            "size=\"9px\"> <b>") +
                             HTMLEscape(NewTitle) + QStringLiteral("</b></font></p>"));
}

void TfFrameProducts::ShowHeaderChanged(bool Value)
{
    // The main list keeps its header hidden whatever is asked.
    pHeaderTitle->setVisible(Value && !IsMainList());
}

// Looks a field up on first use after a load and remembers its position in Index. Before data is
// loaded the answer is negative, and since a negative index is not kept as final, the next call
// tries again. LoadList() resets the positions.
int TfFrameProducts::FieldIndex(int &Index, const char *Name) const
{
    if (Index < 0 && FGrid->DataLoaded())
        Index = FGrid->FieldIndexByName(QLatin1String(Name));
    return Index;
}

// The related lists are sorted out first, because FCategoryId has a meaning only in the main list.
TProductListKind TfFrameProducts::Kind() const
{
    if (!IsMainList())
        return TProductListKind::Related;
    if (FCategoryId == ciFavorites)
        return TProductListKind::Favorites;
    if (FCategoryId == ciGeneralList)
        return TProductListKind::GeneralList;
    return TProductListKind::Category;
}

TCategoryDataClass *TfFrameProducts::CategoryRow() const
{
    // The row belongs to the category data and may be deleted there. The weak token tells whether
    // the raw pointer still holds, so the row is always taken through this method.
    return FCategoryRowAlive.expired() ? nullptr : FCategoryRow;
}

// Rows are stored with the category, so a living category row is required. Favourites are
// excluded; real categories have positive ids, and the general list qualifies only when a search
// mode is on. A true result also means that CategoryRow() is not null, which CloseList() and
// LoadList() rely on.
bool TfFrameProducts::MayKeepRows() const
{
    return AppConst->KeepLoadedRows() && IsMainList() && CategoryRow() && FCategoryId != ciFavorites &&
           (FCategoryId > 0 || (FCategoryId == ciGeneralList && AppConst->SearchMode() > 0));
}

QString TfFrameProducts::KeptRowsKey() const
{
    // Kept rows show prices and stock of one customer, stock column, price column and view; a search result also
    // belongs to its search text.
    return QStringList({AppConst->StockField(), AppConst->PriceField(), QString::number(FViewId),
                        QString::number(AppConst->CurrentCustomerId()), QString::number(AppConst->OwnDiscount()),
                        FCategoryId == ciGeneralList ? FSearchText : QString()})
        .join(QLatin1Char('\n'));
}

void TfFrameProducts::ShowCategory(int CategoryId, int ViewId, int SelectId, TCategoryDataClass *CategoryRow)
{
    // A product selected elsewhere waits in AppConst as a category and product pair. When its
    // category is shown, it replaces SelectId and both values go back to -1, so it is used once.
    if (AppConst->SelectedCategoryId() != -1 && AppConst->SelectedProductId() != -1 &&
        CategoryId == AppConst->SelectedCategoryId()) {
        SelectId = AppConst->SelectedProductId();
        AppConst->SetSelectedCategoryId(-1);
        AppConst->SetSelectedProductId(-1);
    }
    if (CategoryId == FCategoryId)
        return;
    // Must run before the members below change, because it keeps the old rows with the old
    // category row, and MayKeepRows() judges by the old id.
    CloseList();
    if (ViewId == -1)
        ViewId = ConfigReadInteger(QLatin1String(ViewSettingsKey), AppConst->ProductListViewId());
    FViewId = ViewId;
    FCategoryRow = CategoryRow;
    // A null row gets an empty token, which counts as expired, so CategoryRow() gives null for it
    // too.
    FCategoryRowAlive = CategoryRow ? CategoryRow->AliveToken() : std::weak_ptr<const int>();
    FCategoryId = CategoryId;
    LoadList(SelectId);
}

void TfFrameProducts::ShowRelated(int ProductId)
{
    // The focus may report the same product repeatedly; its list is not loaded again.
    if (ProductId == FRelatedProductId)
        return;
    CloseList();
    FRelatedProductId = ProductId;
    LoadList(-1);
}

void TfFrameProducts::CloseList(bool Keep)
{
    TCategoryDataClass *row = CategoryRow();
    // Only a finished load is kept: a list still loading shows its first rows only.
    if (Keep && MayKeepRows() && FGrid->DataLoaded() && !FGrid->Loading()) {
        // The rows are taken over before CloseData() below, which would drop them. The key they
        // belong to was stored by LoadList() when their load began.
        row->KeptRows().Clear();
        row->KeptRows().TakeFromGrid(*FGrid);
    }
    pFooter->hide();
    FGrid->CloseData();
}

// Fills the grid for the current category or related product, selecting SelectId where it is
// given. View and delay are set first, as both ways of loading below depend on them.
void TfFrameProducts::LoadList(int SelectId)
{
    // The next data may have its fields in another order, so positions found for the old data must
    // not be used.
    FQtyIndex = FAmountIndex = FStateIndex = -1;
    FFavoriteProductId = -1;
    FGrid->SetIDViewPort(FViewId);
    FGrid->SetDelayOpen(FDelayOpen);
    aShowinCatalog->setVisible(FCategoryId == ciGeneralList);
    const bool nothing = IsMainList() ? FCategoryId == -1 : FRelatedProductId == -1;
    if (nothing) {
        FGrid->CloseData();
        return;
    }
    TCategoryDataClass *row = CategoryRow();
    const QString key = KeptRowsKey();
    // Kept rows are shown again only if every part of the key is unchanged. After a change of
    // customer, for example, the key differs and the list is read afresh.
    if (MayKeepRows() && row->KeptRows().OwnsRows() && row->KeptRowsKey() == key) {
        // Kept rows still carry the cart quantities of the time they were put away, so
        // UpdateCartQuantities() must go over them even if the cart is now empty.
        FRowsMayHoldCart = true;
        FGrid->LoadFromDataList(row->KeptRows(), SelectId);
        return;
    }
    if (row) {
        // The outdated rows are dropped and the new key is stored at once, so that it describes
        // the settings this load starts with.
        row->KeptRows().Clear();
        row->SetKeptRowsKey(key);
    }
    FRowsMayHoldCart = false;
    FGrid->RefreshData(SelectId);
}

// Gathers what the statement depends on, from the configuration, the category row if it is alive,
// the view's order and the search text, and has ProductListSQL() build it.
TProductListStatement TfFrameProducts::CurrentStatement()
{
    TProductListSource source = TProductListSource::FromAppConst(Kind());
    if (FProductColumns.isEmpty())
        FProductColumns = source.ProductColumns;
    source.CategoryId = FCategoryId;
    if (const TCategoryDataClass *row = CategoryRow()) {
        source.SubCategoryIds = row->SubCategoryIds();
        source.CategoryProducts = row->ProductCount();
    }
    source.CatalogProducts = CountedCatalogProducts();
    source.RelatedProductId = FRelatedProductId;
    // The main list's index of -1 is raised to 0, the lowest index a related list can have.
    source.RelatedIndex = std::max(FRelatedIndex, 0);
    source.ViewOrder = FGrid->GetViewportOrderBy(FViewId);
    source.SearchText = FSearchText;
    return ProductListSQL(source);
}

void TfFrameProducts::GetSQL(QString &SQL)
{
    const TProductListStatement statement = CurrentStatement();
    SQL = statement.SQL;
    // The load takes these events as they are now: its values and kind stay with it.
    const QStringList params = statement.Params;
    const TProductListKind kind = Kind();
    // The values are captured by copy and bound by position from 0, so params[0] fills the first
    // placeholder. The order in Params must therefore match the statement.
    FGrid->OnNativeQuerySetParams = [params](TVTGridDataThread &, TNativeQuery &Query) {
        for (int i = 0; i < params.size(); ++i)
            Query.BindString(i, params[i]);
    };
    // The view's id is taken from the load itself, so the price calculation fits the view being
    // loaded even if the frame has moved on.
    FGrid->OnCreateNativeQuery = [kind](TVTGridDataThread &Load, std::unique_ptr<TNativeQuery> &Query) {
        Query = WithCalcPrice(NewProductListQuery(kind), Load.IDViewPort());
    };
}

void TfFrameProducts::AfterDataLoad()
{
    if (IsMainList()) {
        CreateSearchField();
        // The load may have brought the columns of another view: each gets its filter field.
        FGrid->PlaceColumnControls();
        // The search field and the list agree: words that filter this list filter it again (a load starts
        // unfiltered); over a list they do not filter the field shows them without the found colour.
        if (SearchFilters())
            ApplySearch(SearchEdit->Text());
        else if (AppConst->SearchMode() == smCatalogFilter)
            ColourField(SearchEdit, false);
        if (FCategoryId == ciGeneralList) {
            // The size of a search result is known only after its load. It is written into the
            // category row first and the repaint event follows, so the event finds the new number.
            if (TCategoryDataClass *row = CategoryRow())
                row->SetProductCount(FGrid->GetRecordCount());
            DoFrameEvent(fmRepaintCounts, FGrid);
        }
    }
    UpdateCartQuantities();
    UpdateActions();
}

void TfFrameProducts::FocusChanged(TVTGridDataClass *)
{
    // Actions are updated before the outer handler runs, so that it meets them in the state of the
    // new row.
    UpdateActions();
    if (FOnFocus)
        FOnFocus(*FGrid);
}

void TfFrameProducts::Notify(int Code, QObject *)
{
    switch (Code) {
    // Another cart changes quantities and amounts but not the products, so the rows are rewritten
    // in place.
    case fmCartSwitched:
        UpdateCartQuantities();
        break;
    case fmPricesChanged:
        // The rows hold the old prices, so they are closed without being kept for later.
        CloseList(false);
        LoadList(-1);
        break;
    default:
        break;
    }
}

int TfFrameProducts::GetIntValue(const QString &Name)
{
    if (Name.compare(QLatin1String("productid"), Qt::CaseInsensitive) == 0)
        return FGrid->FocusedData() ? FGrid->FocusedData()->ID() : -1;
    return TfFrameBase::GetIntValue(Name);
}

// Applies search words in one of two ways. In catalog filter mode the loaded rows are filtered in
// place, or the general list is requested first. In full text mode the words become part of the
// statement and the list is loaded again. Other modes and related lists ignore the call.
void TfFrameProducts::ApplySearch(const QString &Text)
{
    if (!IsMainList())
        return;
    if (AppConst->SearchMode() == smCatalogFilter) {
        // Filtering in place fits when the search is limited to the group or the whole catalog is
        // already listed.
        if ((SearchInGroup && SearchInGroup->isChecked()) || FCategoryId == ciGeneralList) {
            FGrid->SetQuickFilter(Text, AppConst->QuickFilterSplitMode());
            if (SearchEdit) {
                // With the text selected, the next typing replaces the old words.
                SearchEdit->Edit()->selectAll();
                ColourField(SearchEdit, !Text.isEmpty());
            }
            UpdateFilterFooter();
        } else {
            // Outside the general list the words are stored and that list is requested; once it
            // has loaded, AfterDataLoad() applies the text of the search field.
            FSearchText = Text;
            DoFrameEvent(fmShowGeneralList, FGrid);
        }
        return;
    }
    // The same words are not searched twice in a row. The separate flag is needed because an empty
    // FSearchText alone does not tell whether an empty search has been made.
    if (AppConst->SearchMode() != smFullText || (FSearchTextValid && Text == FSearchText))
        return;
    FSearchText = Text;
    FSearchTextValid = true;
    if (FCategoryId != ciGeneralList)
        DoFrameEvent(fmShowGeneralList, FGrid);
    DoFrameEvent(fmSearchNodeChanged, FGrid);
    // These rows answer the earlier words. Closing the grid first leaves CloseList() no finished
    // load to keep.
    FGrid->CloseData();
    CloseList();
    LoadList(-1);
}

void TfFrameProducts::ClearSearch()
{
    if (AppConst->SearchMode() == smCatalogFilter) {
        FGrid->SetQuickFilter(QString(), AppConst->QuickFilterSplitMode());
        if (SearchEdit)
            ColourField(SearchEdit, false);
        UpdateFilterFooter();
        return;
    }
    if (AppConst->SearchMode() != smFullText)
        return;
    FSearchText.clear();
    FSearchTextValid = false;
    // Only the general list depends on the search text; a category on screen stays as it is.
    if (FCategoryId == ciGeneralList) {
        DoFrameEvent(fmSearchNodeChanged, FGrid);
        CloseList(false);
        LoadList(-1);
    }
}

// Writes the current cart's quantity and amount into the loaded rows, which changes their fill
// colour, without reading the list again. Products missing from the cart get zeros.
void TfFrameProducts::UpdateCartQuantities()
{
    if (!FGrid->DataLoaded() || FGrid->GetRecordCount() == 0)
        return;
    FieldIndex(FQtyIndex, "FQTY");
    FieldIndex(FAmountIndex, "FAMOUNT");
    if (FQtyIndex < 0 && FAmountIndex < 0)
        return;
    const QHash<int, TCartProductTotal> totals = CartProductTotals(AppConst->CurrentCart());
    // Rows read afresh show no cart quantity: with an empty cart there is nothing to write.
    if (totals.isEmpty() && !FRowsMayHoldCart)
        return;
    // Remembers whether this pass leaves quantities behind. After the last product is taken out of
    // the cart, the flag is still true, so one more pass writes the zeros; it then turns false and
    // later calls return early.
    FRowsMayHoldCart = !totals.isEmpty();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // DataLoaded() is asked again on each round, so the loop ends if the data is closed meanwhile.
    for (int node = 0; node < FGrid->GetRecordCount() && FGrid->DataLoaded(); ++node) {
        TVTGridDataClass *row = FGrid->NodeData(node);
        if (!row)
            continue;
        // Only rows whose values change are written, so a list of many products with few in the cart is quick.
        const auto found = totals.constFind(row->ID());
        const TCartProductTotal total = found != totals.cend() ? *found : TCartProductTotal();
        if (row->AsFloat(FQtyIndex) == total.Qty && row->AsFloat(FAmountIndex) == total.Amount)
            continue;
        row->SetAsFloat(FQtyIndex, total.Qty);
        row->SetAsFloat(FAmountIndex, total.Amount);
        // The quantities are copied from the cart and are not an edit of the product row, so the
        // mark is taken off.
        row->SetModified(false);
    }
    // The values were written straight into the rows, so the view is asked to repaint.
    FGrid->viewport()->update();
    QGuiApplication::restoreOverrideCursor();
}

TfFrameProducts *CreateFrameProducts(QWidget *Parent, TProductFocusEvent FocusHandler)
{
    auto *frame = new TfFrameProducts(Parent, -1);
    // The handler is set after construction, so the load made in the constructor does not reach
    // it; FocusChanged() allows for its absence.
    frame->SetOnFocus(std::move(FocusHandler));
    return frame;
}

TfFrameProducts *CreateFrameProductsRelated(QWidget *Parent, TProductFocusEvent FocusHandler, int Index)
{
    auto *frame = new TfFrameProducts(Parent, Index);
    frame->SetOnFocus(std::move(FocusHandler));
    return frame;
}
