// The orders journal frame: the grid over the local orders, its actions and the in-place row updates after the order
// window.
#include "app/frames/uFrameOrders.h"

#include "app/dialogs/uCustomerOrder.h"
#include "app/dialogs/uOrderImages.h"
#include "controls/htmlmarkup.h"
#include "controls/uImageList.h"
#include "controls/uVTGrid.h"
#include "controls/udialoghtml.h"
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "core/uResourceStrings.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Lists the local orders in a grid and lets the user open, send, delete or copy the focused one.
// The constructor wires the toolbar, the popup menu, double click and Enter to the same actions,
// and UpdateActions() enables them by the focused row. After the order window or a deletion the
// row is patched in place and the totals are calculated again, without reading the list anew. A
// full read happens in Reload(), at creation and on the orders-changed notification. The grid's
// handlers capture the frame, so its data is closed before the frame goes.
const TResourceString sOrderToCart("uframeorders.sordertocart", "Копировать в корзину");
const TResourceString sOrderSend("uframeorders.sordersend", "Отправить заказ");
const TResourceString sOrderOpen("uframeorders.sorderopen", "Открыть заказ");
const TResourceString sOrderDelete("uframeorders.sorderdelete", "Удалить заказ");
const TResourceString sOrderDeleteQuestion("uframeorders.sorderdeletequestion", "<b>Удалить</b> заказ № %1 от %2?");

} // namespace

// Empty until the program assigns a dialog; until then UpdateActions() keeps the copy action
// disabled and CopyToCart() does nothing.
TOrderToCartDialog TfFrameOrders::OrderToCartDialog;

namespace
{

// Owner becomes the action's parent and deletes it. Picture is an index into the 32-pixel toolbar
// list.
QAction *NewAction(QObject *Owner, const QString &Name, const QString &Caption, int Picture)
{
    auto *Action = new QAction(Caption, Owner);
    Action->setObjectName(Name);
    Action->setIcon(QIcon(OrderToolbarImages32()->Pixmap(Picture)));
    return Action;
}

// Bar must have its layout already, since the button is added through Bar->layout(). Caption, icon
// and enabled state follow the action.
QToolButton *ToolButton(QWidget *Bar, QAction *Action)
{
    auto *Button = new QToolButton(Bar);
    Button->setDefaultAction(Action);
    Button->setAutoRaise(true);
    Button->setIconSize(QSize(32, 32));
    Button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Bar->layout()->addWidget(Button);
    return Button;
}

// Reads the state's name from the order store, so that OpenOrder() can write it into the row where
// the grid's statement would have joined it.
QString StateName(int StateId)
{
    auto Query = NewOrdersQuery();
    return QueryText(*Query, "select fname from customer_order_state where _id=?", {StateId});
}

} // namespace

TfFrameOrders::TfFrameOrders(QWidget *Parent) : TfFrameBase(Parent)
{
    setObjectName(QStringLiteral("FrameOrders"));
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);

    aOrderToCart = NewAction(this, QStringLiteral("aOrderToCart"), sOrderToCart.Text(), OrderImage::Copy);
    aOrderSend = NewAction(this, QStringLiteral("aOrderSend"), sOrderSend.Text(), OrderImage::Send);
    aOrderOpen = NewAction(this, QStringLiteral("aOrderOpen"), sOrderOpen.Text(), OrderImage::Open);
    aOrderDelete = NewAction(this, QStringLiteral("aOrderDelete"), sOrderDelete.Text(), OrderImage::Delete);
    connect(aOrderToCart, &QAction::triggered, this, &TfFrameOrders::CopyToCart);
    connect(aOrderSend, &QAction::triggered, this, [this] { OpenOrder(true); });
    connect(aOrderOpen, &QAction::triggered, this, [this] { OpenOrder(false); });
    connect(aOrderDelete, &QAction::triggered, this, &TfFrameOrders::DeleteOrderRow);

    ORDERS_TOOLBAR = new QWidget(this);
    ORDERS_TOOLBAR->setObjectName(QStringLiteral("ORDERS_TOOLBAR"));
    ORDERS_TOOLBAR->setFixedHeight(40);
    auto *Bar = new QHBoxLayout(ORDERS_TOOLBAR);
    Bar->setContentsMargins(2, 2, 2, 2);
    Bar->setSpacing(2);
    for (QAction *Action : {aOrderToCart, aOrderSend, aOrderOpen, aOrderDelete})
        ToolButton(ORDERS_TOOLBAR, Action);
    Bar->addStretch();
    Layout->addWidget(ORDERS_TOOLBAR);
    auto *Bevel = new QFrame(this);
    Bevel->setFrameShape(QFrame::HLine);
    Bevel->setFrameShadow(QFrame::Sunken);
    Layout->addWidget(Bevel);

    CustomerOrderPopupMenu = new QMenu(this);
    CustomerOrderPopupMenu->setObjectName(QStringLiteral("CustomerOrderPopupMenu"));
    // Copying to the cart is left to the toolbar; the menu has the other three actions.
    CustomerOrderPopupMenu->addActions({aOrderSend, aOrderOpen, aOrderDelete});

    OrdersGrid = new TVTGrid(this);
    OrdersGrid->setObjectName(QStringLiteral("orders"));
    OrdersGrid->SetIniFile(&ConfigIni());
    OrdersGrid->SetFilterSupport(true);
    OrdersGrid->SetSortSupport(true);
    OrdersGrid->SetImages(OrderImages16());
    OrdersGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(OrdersGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &At) {
        // Brings the enabled states up to date before the menu appears, as the menu shares its
        // actions with the toolbar.
        UpdateActions();
        CustomerOrderPopupMenu->popup(OrdersGrid->viewport()->mapToGlobal(At));
    });
    // Left joins keep an order in the list when its customer or state row is missing. The subquery
    // stops at the first file: an order with three files gives order_files 1, one without files
    // gives NULL, which ifnull turns into 0. The row with _id 0 is left out.
    OrdersGrid->OnGetSQL = [](TVTGrid &, QString &SQL) {
        SQL = QStringLiteral(
            "select o.*,  c.fname as fcustomer_name, c.fcompany as fcustomer_company, s.fname as fstate_name, "
            "ifnull((select 1 from customer_order_files cof where (cof.forder_id=o._id) limit 1),0) as order_files "
            "from  customer_order  o left join  customer c on c._id=o.fcustomer_id left join  customer_order_state  s "
            "on s._id=o.fstate_id where o._id<>0 order by o.fnumber,o.fdate");
    };
    OrdersGrid->OnCreateNativeQuery = [](TVTGridDataThread &, std::unique_ptr<TNativeQuery> &Query) {
        Query = NewOrdersQuery();
        // The order store keeps an order's date without a time: the journal shows the date alone.
        Query->SetFieldDateKind(QStringLiteral("fdate"), NativeDateKind::Date);
    };
    OrdersGrid->OnPainTextData = [this](TVTGrid &Grid, int, TVTGridDataClass *Data, int, QPainter &Canvas) {
        // The field position is looked up once and then reused, because this handler runs while
        // cells are painted. Reload() sets it back to -1, since another load may place the fields
        // differently.
        if (FSyncStateIndex < 0)
            FSyncStateIndex = Grid.FieldIndexByName(QStringLiteral("fsync_state"));
        if (Data && FSyncStateIndex >= 0 && Data->AsInteger(FSyncStateIndex) == 1) {
            QFont Font = Canvas.font();
            Font.setBold(true);
            Canvas.setFont(Font);
        }
    };
    // Sets a picture for column 0 alone; in other columns Index keeps the value the grid passed.
    OrdersGrid->OnDataImageIndex = [](TVTGrid &, TVTGridDataClass *, int Column, int &Index, TImageList *&) {
        if (Column == 0)
            Index = RowPicture;
    };
    OrdersGrid->OnFocusChange = [this](TVTGrid &, TVTGridDataClass *, int) { UpdateActions(); };
    OrdersGrid->OnAfterDataLoad = [this](TVTGrid &) { UpdateActions(); };
    // Going through the action, not straight to OpenOrder(), makes a double click respect the
    // enabled state.
    connect(OrdersGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (aOrderOpen->isEnabled())
            aOrderOpen->trigger();
    });
    // Lets eventFilter() see the grid's key presses before the grid does.
    OrdersGrid->installEventFilter(this);
    Layout->addWidget(OrdersGrid, 1);
    // Comes last because it loads through the handlers set above and ends in UpdateActions(),
    // which needs both the grid and the actions.
    Reload();
}

TfFrameOrders::~TfFrameOrders()
{
    // The grid is a child widget and is deleted later, by the base destructor. Its data is closed
    // here while the members used by its handlers still exist.
    OrdersGrid->CloseData();
}

void TfFrameOrders::Notify(int Code, QObject *)
{
    if (Code == fmOrdersChanged)
        Reload();
}

void TfFrameOrders::Reload()
{
    // The old rows are closed before the cached field position and the view change, and the view
    // is applied before the refresh so that the load uses it.
    OrdersGrid->CloseData();
    FSyncStateIndex = -1;
    OrdersGrid->ApplyViewport(ViewId);
    OrdersGrid->RefreshData(-1);
    UpdateActions();
}

void TfFrameOrders::UpdateActions()
{
    const bool Focused = OrdersGrid->GetRecordCount() > 0 && OrdersGrid->FocusedData();
    aOrderOpen->setEnabled(Focused);
    aOrderDelete->setEnabled(Focused);
    aOrderToCart->setEnabled(Focused && OrderToCartDialog);
    // An order counts as unsent when its state is 0. Empty text also converts to 0, so a row
    // without a state can be sent, while state 1 disables the action.
    aOrderSend->setEnabled(Focused && OrdersGrid->FocusedAsString(QStringLiteral("fstate_id")).toInt() == 0);
}

// Runs the order window for the focused row and then writes the outcome back into that row, so the
// list keeps its place and need not be loaded again. SendNow is passed on to the window.
void TfFrameOrders::OpenOrder(bool SendNow)
{
    TVTGridDataClass *Row = OrdersGrid->FocusedData();
    if (!Row)
        return;
    int OrderId = Row->ID();
    // Read before the window runs, as sending changes the state; it decides below whether number,
    // state and totals may still change.
    const bool WasSent = OrdersGrid->FocusedAsString(QStringLiteral("fstate_id")).toInt() != 0;
    QString Number, Annotation;
    const bool Sent = ShowCustomerOrder(this, OrderId, Number, Annotation, SendNow, 0, QString());
    // Row is compared by address and not read, because a reload during the window may have freed
    // it.
    if (OrdersGrid->FocusedData() != Row)
        return; // the journal was reloaded meanwhile
    // The field is written only if the loaded data has it.
    const bool HasAnnotation = OrdersGrid->FieldIndexByName(QStringLiteral("fannotation")) >= 0;

    // An order sent earlier keeps its quantity and amount. One that was unsent gets fresh totals
    // even if it was merely edited; if it was sent now, it also goes from state 0 to 1 with its
    // new number and state name.
    if (!WasSent) {
        double Qty = 0, Amount = 0;
        GetOrderTotals(OrderId, Qty, Amount);
        if (Sent) {
            OrdersGrid->SetFocusedAsInteger(QStringLiteral("fstate_id"), 1);
            OrdersGrid->SetFocusedAsString(QStringLiteral("fnumber"), Number);
            OrdersGrid->SetFocusedAsString(QStringLiteral("fstate_name"), StateName(1));
        }
        OrdersGrid->SetFocusedAsFloat(QStringLiteral("FQTY"), Qty);
        OrdersGrid->SetFocusedAsFloat(QStringLiteral("FAMOUNT"), Amount);
    }
    // The order has now been opened, so the value 1 that makes OnPainTextData draw it bold is
    // taken back.
    OrdersGrid->SetFocusedAsInteger(QStringLiteral("fsync_state"), 0);
    if (HasAnnotation)
        OrdersGrid->SetFocusedAsString(QStringLiteral("fannotation"), Annotation);

    OrdersGrid->CalcTotals();
    UpdateActions();
}

void TfFrameOrders::DeleteOrderRow()
{
    TVTGridDataClass *Row = OrdersGrid->FocusedData();
    if (!Row)
        return;
    // The question is markup, so number and date are escaped. Both go into one arg() call: a
    // number that contained "%2" would not be taken for the place of the date.
    if (MsgQuestion(
            sOrderDeleteQuestion.Text().arg(HTMLEscape(OrdersGrid->FocusedAsString(QStringLiteral("fnumber"))),
                                            HTMLEscape(OrdersGrid->FocusedAsString(QStringLiteral("fdate"))))) != mrYes)
        return;
    // The order leaves the store while the row still exists to give its id; the row is removed
    // afterwards.
    DeleteOrder(Row->ID());
    OrdersGrid->DeleteFocusedRecord();
    OrdersGrid->CalcTotals();
    UpdateActions();
}

void TfFrameOrders::CopyToCart()
{
    // Checked here as well as in UpdateActions(), because this method is public and can be called
    // without the action.
    if (OrderToCartDialog && OrdersGrid->FocusedData())
        OrderToCartDialog(this, OrdersGrid->FocusedData()->ID(), AppConst->CurrentCart());
}

bool TfFrameOrders::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == OrdersGrid && Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent *>(Event)->key();
        // Both the main and the keypad Enter open the order. While a cell is being edited the key
        // passes on to the grid, which needs it to end the edit.
        if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !OrdersGrid->IsEditing()) {
            if (aOrderOpen->isEnabled())
                aOrderOpen->trigger();
            // The key is consumed even when the open action is disabled, so the grid does not act
            // on it.
            return true;
        }
    }
    return TfFrameBase::eventFilter(Watched, Event);
}

TfFrameOrders *CreateOrdersFrame(QWidget *Parent)
{
    return new TfFrameOrders(Parent);
}
