// The product attributes frame (see uframeproductattr.h).
#include "app/frames/uframeproductattr.h"

#include "app/frames/uFrameHeader.h"
#include "app/frames/uFrameProducts.h"
#include "controls/uEditBtnEx.h"
#include "controls/uImageList.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridColumnFilterWindow.h"
#include "controls/uVTGridDataThread.h"
#include "controls/uVTGridModel.h"
#include "controls/usHtmlLabel.h"
#include "core/uAppEnv.h"
#include "core/uAttrSetup.h"
#include "core/uConst.h"
#include "core/uCustomer.h"
#include "core/uCustomerPricing.h"
#include "core/uResourceStrings.h"
#include "platform/uPlatform.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace
{

const TResourceString sTitleAttr("uframeproductattr.stitle", "Характеристики");
const TResourceString sColumnName("uframeproductattr.sprodattrlistcoltitle", "Наименование");
// Titles two columns: the value itself and the narrow filter column beside it.
const TResourceString sColumnValue("uframeproductattr.sprodattrlistcolvalue", "Значение");
const TResourceString sCopy("uframeproductattr.scopy", "Копировать");
const TResourceString sFilterColumn("uframeproductattr.sfiltercolumn", "Фильтр по значению");
const TResourceString sFilterClear("uframeproductattr.sfilterclear", "Сбросить фильтр");

} // namespace

const QColor TTfFrameProductAttr::FilteringRowColor = QColor(222, 255, 210);

namespace
{

// The action is added to Owner as well as parented to it, because Qt delivers a shortcut only for
// an action that belongs to a widget. The context limits the keys to focus inside Owner; with Qt's
// default window context, Ctrl+C would also fire while another part of the window has the focus.
QAction *NewFrameAction(QWidget *Owner, const QString &Name, const QString &Caption, QList<QKeySequence> Keys = {})
{
    auto *Action = new QAction(Caption, Owner);
    Action->setObjectName(Name);
    Action->setShortcuts(Keys);
    Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Owner->addAction(Action);
    return Action;
}

QIcon Icon(TImageList *Images, int Index)
{
    return Images ? QIcon(Images->Pixmap(Index)) : QIcon();
}

// The focused row of a grid as the attribute rows read it.
TProductAttrOwner OwnerOf(TVTGrid *Grid)
{
    TProductAttrOwner Owner;
    if (!Grid)
        return Owner;
    // The cart is recognised by its object name alone, so renaming that grid would make its lines
    // count as product rows.
    Owner.IsCart = Grid->objectName() == QLatin1String("cart");
    // Product rows and cart lines hold the price and stock of the customer's columns.
    Owner.PriceColumn = CurrentPriceSnapshot()->PriceType();
    if (AppConst)
        Owner.StockColumn = AppConst->StockField();
    TVTGridDataClass *Row = Grid->DataLoaded() ? Grid->FocusedData() : nullptr;
    Owner.HasRow = Row != nullptr;
    // Field names become upper-case keys, so a reader of Fields must look them up in upper case.
    // The values are the display texts, not the raw data. A null Row ends the loop before its
    // first pass.
    for (int i = 0; Row && i < Grid->GetFieldCount(); ++i)
        Owner.Fields.insert(Grid->GetField(i).Name.toUpper(), Row->AsDisplayText(i));
    return Owner;
}

} // namespace

// The order matters: the grid must exist before CreateActions, which connects to it and ends in
// UpdateActions, and the header must exist before the title is set, because TitleChanging writes
// into FrameCaption.
TTfFrameProductAttr::TTfFrameProductAttr(QWidget *Parent) : TfFrameBase(Parent)
{
    setObjectName(QStringLiteral("fFrameProductAttr"));
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    const TFrameHeader Header = CreateFrameHeader(this, Layout);
    pHeader = Header.pHeader;
    FrameCaption = Header.FrameCaption;
    CreateGrid();
    Layout->addWidget(FGrid, 1);
    CreateActions();
    SetTitle(sTitleAttr.Text());
}

// Builds the three columns in the order of TitleColumn, ValueColumn and FilterColumn; the handlers
// compare column numbers with these constants, so a new column in between would shift pictures and
// clicks. The handlers read the frame's state when they are called, so images and the owner grid
// may be set later.
void TTfFrameProductAttr::CreateGrid()
{
    FGrid = new TVTGrid(this);
    FGrid->setObjectName(QStringLiteral("productattrlist"));
    if (AppEnvReady())
        FGrid->SetIniFile(&ConfigIni());
    FGrid->AddColumn(sColumnName.Text(), QStringLiteral("title"), Qt::AlignLeft, 120, false);
    FGrid->AddColumn(sColumnValue.Text(), QStringLiteral("value"), Qt::AlignLeft, 150, false);
    TVTGridColumn *Filter =
        FGrid->AddColumn(sColumnValue.Text(), QStringLiteral("filter"), Qt::AlignCenter, FilterColumnWidth, false);
    Filter->SetWidth(FilterColumnWidth);
    FGrid->SetAutoSizeIndex(ValueColumn);
    FGrid->SetAutoResize(true);
    FGrid->SetMultilines(true);
    FGrid->SetInlineEdit(false);
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The ID of a data row is the ID of an attribute definition. In the title column a filtering
    // attribute swaps its own icon for toolbar picture 12, and a row without a definition gets -1.
    // The filter column gets its button picture only when the owner is the main list; otherwise
    // Index and Images stay as the grid passed them.
    FGrid->OnDataImageIndex = [this](TVTGrid &, TVTGridDataClass *Data, int Column, int &Index, TImageList *&Images) {
        const TAttrSetupItem *Attribute = Data ? AttrSetupList()->FindById(Data->ID()) : nullptr;
        if (Column == TitleColumn) {
            const bool Filtering = Attribute && CanFilter() && AttributeFilters(*Attribute);
            Images = Filtering ? FToolbar16 : FIcons16;
            Index = Filtering ? FilteringImage : (Attribute ? Attribute->ImageIndex : -1);
        } else if (Column == FilterColumn && Attribute && CanFilter()) {
            Images = FToolbar16;
            Index = FilterButtonImage;
        }
    };
    // The handler ignores the column, so each cell of a filtering attribute's row that is painted
    // gets the colour. It asks AttributeFilters at paint time, which is why the methods that
    // change a filter only need to update the viewport.
    FGrid->OnBeforeDataPaint = [this](TVTGrid &, int, TVTGridDataClass *Data, int, QPainter &Canvas,
                                      const QRect &Cell) {
        const TAttrSetupItem *Attribute = Data ? AttrSetupList()->FindById(Data->ID()) : nullptr;
        if (Attribute && CanFilter() && AttributeFilters(*Attribute))
            Canvas.fillRect(Cell, FilteringRowColor);
    };
    // UpdateActions uses the three actions without a null test, so the focus must not change
    // before CreateActions has run.
    FGrid->OnFocusChange = [this](TVTGrid &, TVTGridDataClass *, int) { UpdateActions(); };
    connect(FGrid, &QAbstractItemView::doubleClicked, this, [this] { OpenValueLink(); });
    // ShowValueFilter takes the attribute from the focused row, not from Index, so it relies on
    // the click having moved the focus first.
    connect(FGrid, &QAbstractItemView::clicked, this, [this](const QModelIndex &Index) {
        if (Index.column() == FilterColumn && CanFilter())
            ShowValueFilter();
    });
}

void TTfFrameProductAttr::CreateActions()
{
    aClipbrdCopy = NewFrameAction(this, QStringLiteral("aClipbrdCopy"), sCopy.Text(),
                                  {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    aFilterColumn = NewFrameAction(this, QStringLiteral("aFilterColumn"), sFilterColumn.Text());
    aFilterClear = NewFrameAction(this, QStringLiteral("aFilterClear"), sFilterClear.Text());
    connect(aClipbrdCopy, &QAction::triggered, this, [this] { FGrid->CopyCellToClipboard(); });
    connect(aFilterColumn, &QAction::triggered, this, &TTfFrameProductAttr::aFilterColumnExecute);
    connect(aFilterClear, &QAction::triggered, this, &TTfFrameProductAttr::aFilterClearExecute);
    AttrPopupMenu = new QMenu(this);
    AttrPopupMenu->setObjectName(QStringLiteral("AttrPopupMenu"));
    AttrPopupMenu->addAction(aFilterColumn);
    AttrPopupMenu->addAction(aFilterClear);
    miFilterColumnSep = AttrPopupMenu->addSeparator();
    AttrPopupMenu->addAction(aClipbrdCopy);
    // The owner grid can change between two openings, so visibility is worked out each time the
    // menu is about to show. For the cart, for example, both filter items and their separator
    // disappear and only the copy item remains.
    connect(AttrPopupMenu, &QMenu::aboutToShow, this, [this] {
        const bool Filtering = CanFilter();
        aFilterColumn->setVisible(Filtering);
        aFilterClear->setVisible(Filtering);
        miFilterColumnSep->setVisible(Filtering);
        UpdateActions();
    });
    // For a scroll area Qt reports this position in viewport coordinates, so it is mapped from the
    // viewport; mapping from the grid would shift the menu by the height of the column header.
    connect(FGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &Pos) { AttrPopupMenu->popup(FGrid->viewport()->mapToGlobal(Pos)); });
    UpdateActions();
}

// The toolbar and icon lists are kept as plain pointers and used again whenever a row is painted,
// so they must live as long as the frame shows rows. Null lists leave the two filter actions
// without an icon.
void TTfFrameProductAttr::SetImages(TImageList *Toolbar16, TImageList *Icons16, TImageList *Loading)
{
    FToolbar16 = Toolbar16;
    FIcons16 = Icons16;
    FrameCaption->SetImages(Toolbar16);
    FGrid->SetImages(Icons16);
    FGrid->SetLoadingImages(Loading);
    // The same picture as FilteringImage, so the menu item and the mark on a filtering row look
    // alike.
    aFilterColumn->setIcon(Icon(Toolbar16, 12));
    aFilterClear->setIcon(Icon(Toolbar16, 11));
}

void TTfFrameProductAttr::TitleChanging(QString &NewTitle)
{
    FrameCaption->SetCaption(FrameHeaderCaption(HeaderIcon, NewTitle));
}

void TTfFrameProductAttr::ShowHeaderChanged(bool Value)
{
    pHeader->setVisible(Value);
}

// The owner is stored before the test for an unchanged product: when the same product is focused
// in another grid, the rows are not read again but filtering already refers to the new grid. For a
// new product the old rows are closed first, so they don't remain under it, and with -1 the grid
// simply stays closed.
void TTfFrameProductAttr::ShowProduct(int ProductId, QObject *OwnerGrid)
{
    FOwnerGrid = qobject_cast<TVTGrid *>(OwnerGrid);
    if (ProductId == FProductId)
        return;
    FProductId = ProductId;
    FGrid->CloseData();
    if (ProductId != -1) {
        // The attributes are completed from the owner's row as it is now.
        const TProductAttrOwner Owner = OwnerOf(FOwnerGrid);
        // Owner and ProductId are captured by value, so building the query on behalf of the data
        // thread touches neither this frame nor the owner grid, whose focus may have moved on by
        // then.
        FGrid->OnCreateNativeQuery = [Owner, ProductId](TVTGridDataThread &, std::unique_ptr<TNativeQuery> &Query) {
            Query = std::make_unique<TNativeQueryProductAttrlist>(Owner, ProductId);
        };
        FGrid->RefreshData(-1);
    }
    UpdateActions();
}

void TTfFrameProductAttr::ShowProductDetails(const TFocusedProduct &Product)
{
    ShowProduct(Product.ProductId, Product.Grid);
}

// A changed focus or filter in the product list doesn't alter the attributes themselves, so
// nothing is read again. The repaint makes the paint handlers ask once more which attributes
// filter.
void TTfFrameProductAttr::Notify(int Code, QObject *Data)
{
    Q_UNUSED(Data);
    if (Code == fmProductFocusChanged && FGrid->DataLoaded() && FGrid->window()) {
        FGrid->viewport()->update();
        UpdateActions();
    }
}

// Climbs the parents of the owner grid to the nearest products frame and lets that one decide: it
// must be the main list and the owner must be its own grid. The search doesn't go on above it.
// Null therefore means that filtering is unavailable, as for a cart or for an owner that has been
// destroyed, which the QPointer turns into null.
TfFrameProducts *TTfFrameProductAttr::ProductList() const
{
    for (QObject *Owner = FOwnerGrid ? FOwnerGrid->parent() : nullptr; Owner; Owner = Owner->parent())
        if (auto *List = qobject_cast<TfFrameProducts *>(Owner))
            return List->IsMainList() && List->Grid() == FOwnerGrid ? List : nullptr;
    return nullptr;
}

bool TTfFrameProductAttr::CanFilter() const
{
    return ProductList() != nullptr;
}

// The item belongs to the shared attribute list, so callers use it at once and don't keep it.
TAttrSetupItem *TTfFrameProductAttr::AttributeOfNode(int NodeIndex) const
{
    const TVTGridDataClass *Row = NodeIndex >= 0 ? FGrid->NodeData(NodeIndex) : nullptr;
    return Row ? AttrSetupList()->FindById(Row->ID()) : nullptr;
}

TAttrSetupItem *TTfFrameProductAttr::FocusedAttribute() const
{
    return FGrid->DataLoaded() ? AttributeOfNode(FGrid->FocusedNode()) : nullptr;
}

// The column is found by field name, so an attribute without one can't have a column. With Create
// the call changes the product grid, which is why painting and clearing don't use that mode.
int TTfFrameProductAttr::OwnerColumn(TAttrSetupItem &Attribute, bool Create)
{
    TVTGrid *Products = FOwnerGrid;
    if (!Products || Attribute.FieldName.isEmpty())
        return -1;
    const int Existing = Products->GridColumnIndexByField(Attribute.FieldName);
    // Covers three cases at once: the column exists, or it is missing and must not be added, or it
    // is missing and there are no rows to fill. The last two return the negative search result.
    if (Existing >= 0 || !Create || !Products->DataLoaded())
        return Existing;
    // The rows get the attribute's value as a field of their own, read from each row's attribute list.
    if (Products->FieldIndexByName(Attribute.FieldName) < 0) {
        // A field definition and the rows' values must stay in step, so each row gets one string
        // appended, an empty one when the grid has no attribute list field. The step is skipped
        // when the field is already there and just lacks a column; appending again would put the
        // values out of line with the definitions.
        const int List = Products->FieldIndexByName(QStringLiteral("fattrlist"));
        Products->AddFieldDef(Attribute.FieldName, NativeFieldType::Text, 0, false);
        for (int Node = 0; Node < Products->GetRecordCount(); ++Node)
            if (TVTGridDataClass *Row = Products->NodeData(Node))
                Row->AddString(List >= 0 ? AttrListValue(Row->AsString(List), Attribute.Id) : QString());
    }
    TVTGridColumn *Column = Products->AddColumn(Attribute.Name, Attribute.FieldName, Qt::AlignLeft, 100, false);
    Column->SetValuesType(Attribute.ValuesType);
    // Only value types above 1 hand a list of values to the column.
    if (Attribute.ValuesType > 1)
        Column->SetValueList(Attribute.Values());
    Products->PlaceColumnControls();
    return Column->Index();
}

// Looks the column up without adding one, because this runs while rows are being painted. Either
// kind of filter counts: the column's filter text or a checked-values window that is active.
bool TTfFrameProductAttr::AttributeFilters(const TAttrSetupItem &Attribute) const
{
    const TVTGrid *Products = FOwnerGrid;
    const TVTGridColumn *Column =
        Products ? Products->GridColumnByIndex(Products->GridColumnIndexByField(Attribute.FieldName)) : nullptr;
    return Column && (!Column->FilterText().isEmpty() || (Column->FilterWindow() && Column->FilterWindow()->Active()));
}

// The attribute comes from this frame's focused row, but the value comes from the focused
// product's cell in the product grid. Without a focused product there is no value to filter by,
// and the method stops.
void TTfFrameProductAttr::aFilterColumnExecute()
{
    TfFrameProducts *List = ProductList();
    TAttrSetupItem *Attribute = FocusedAttribute();
    if (!List || !Attribute)
        return;
    const int Column = OwnerColumn(*Attribute, true);
    TVTGrid *Products = List->Grid();
    const int Node = Products->FocusedNode();
    if (Column < 0 || Node < 0)
        return;
    const QString Value = Products->GetCellText(Node, Column);
    // When the list has an edit field for this column, the value goes through that field, so the
    // field shows what is being filtered. Otherwise the filter is set on the grid directly,
    // keeping the column's operator, and the footer has to be updated by hand.
    if (TEditButtonEx *Field = List->ColumnFilterField(Column)) {
        Field->SetText(Value);
        List->ApplyColumnFilter(Column);
    } else {
        Products->SetColumnFilter(Column, Value, false, Products->GridColumnByIndex(Column)->FilterOperator());
        List->UpdateFilterFooter();
    }
    FGrid->viewport()->update();
    UpdateActions();
}

void TTfFrameProductAttr::ShowValueFilter()
{
    TfFrameProducts *List = ProductList();
    TAttrSetupItem *Attribute = FocusedAttribute();
    if (!List || !Attribute)
        return;
    const int Column = OwnerColumn(*Attribute, true);
    if (Column < 0)
        return;
    TVTGrid *Products = List->Grid();
    QPointer<TTfFrameProductAttr> Self(this);
    // The callback holds guarded pointers because the window is attached to the product grid's
    // column and may still report after this frame or the list is gone.
    TCheckedFilterWindow *Window = CreateCheckedFilterWindow(
        *Products, Column, [List = QPointer<TfFrameProducts>(List), Self](TVTGrid &, int, bool) {
            if (List)
                List->UpdateFilterFooter();
            if (Self) {
                Self->FGrid->viewport()->update();
                Self->UpdateActions();
            }
        });
    Products->GridColumnByIndex(Column)->SetFilterWindow(Window);
    // The window opens flush below the focused row and as wide as this grid. QRect::bottom is the
    // last pixel inside the row, hence the + 1: a row from y 40 with height 20 has bottom 59, and
    // the window starts at 60.
    const QRect Row = FGrid->visualRect(FGrid->GridModel()->index(FGrid->RowOfNode(FGrid->FocusedNode()), 0));
    const QPoint At = FGrid->viewport()->mapToGlobal(QPoint(0, Row.bottom() + 1));
    Window->PopupAt(At.x(), At.y(), FGrid->width());
}

void TTfFrameProductAttr::aFilterClearExecute()
{
    TfFrameProducts *List = ProductList();
    TAttrSetupItem *Attribute = FocusedAttribute();
    if (!List || !Attribute)
        return;
    // Clearing must not create anything: if the list has no column for the attribute, there is no
    // filter to remove.
    const int Column = OwnerColumn(*Attribute, false);
    if (Column < 0)
        return;
    if (List->ColumnFilterField(Column)) {
        List->ClearColumnFilter(Column);
    } else {
        TVTGrid *Products = List->Grid();
        TVTGridColumn *Owner = Products->GridColumnByIndex(Column);
        // Both kinds of filter are removed, the window and the text, since AttributeFilters would
        // report the attribute as filtering if either one remained.
        Owner->SetFilterWindow(nullptr);
        Products->SetColumnFilter(Column, QString(), false, Owner->FilterOperator());
        List->UpdateFilterFooter();
    }
    FGrid->viewport()->update();
    UpdateActions();
}

// Must be called after each change of focus, data or filter, as nothing else enables the actions.
// Filtering by value also requires that this grid has the keyboard focus, and clearing is offered
// only while the focused attribute really filters.
void TTfFrameProductAttr::UpdateActions()
{
    const TAttrSetupItem *Attribute = FocusedAttribute();
    const bool Filtering = CanFilter();
    aClipbrdCopy->setEnabled(FGrid->DataLoaded() && FGrid->FocusedData());
    aFilterColumn->setEnabled(Filtering && Attribute && FGrid->hasFocus());
    aFilterClear->setEnabled(Filtering && Attribute && AttributeFilters(*Attribute));
}

// Reads the field by name, so a double click on any column of the row opens the link in its value.
void TTfFrameProductAttr::OpenValueLink()
{
    const QString Value = FGrid->FocusedAsString(QStringLiteral("value"));
    // Only web addresses are opened; OpenUrl refuses any other scheme.
    if (Value.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        OpenUrl(Value.trimmed());
}

TTfFrameProductAttr *CreateFrameProductAttr(QWidget *Parent)
{
    return new TTfFrameProductAttr(Parent);
}
