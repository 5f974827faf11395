// The order window: header, lines, history, re-pricing, the checks before sending and the send.
#include "app/dialogs/uCustomerOrder.h"

#include "app/dialogs/uCustomerDetail.h"
#include "app/dialogs/uCustomerOrderSend.h"
#include "app/dialogs/uDialogAddToCart.h"
#include "app/dialogs/uOrderImages.h"
#include "app/dialogs/uVocab.h"
#include "app/frames/uFrameBase.h"
#include "app/frames/uFrameDownloads.h"
#include "app/main/uMain.h"
#include "controls/KoTabs.h"
#include "controls/VelFlowPanel.h"
#include "controls/htmlmarkup.h"
#include "controls/htmlviewer.h"
#include "controls/uAppEnvWindows.h"
#include "controls/uEditBtnEx.h"
#include "controls/uImageList.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridColumn.h"
#include "controls/uVTGridDataThread.h"
#include "controls/uVTGridFooterLabel.h"
#include "controls/udialoghtml.h"
#include "controls/usHtmlLabel.h"
#include "core/uAppEnv.h"
#include "core/uCalcPrice.h"
#include "core/uConst.h"
#include "core/uIniFile.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrderChecks.h"
#include "core/uOrderReprice.h"
#include "core/uOrdersData.h"
#include "core/uResourceStrings.h"
#include "core/uSettingsKeys.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Each text is declared with a key and its Russian default. Text() is called where the text is
// used, and the %1 and %2 places are filled there with arg(), so a changed text must keep the same
// numbered places.
const TResourceString sOrderSend("ucustomerorder.sordersend", "Отправить заказ");
const TResourceString sOrderPrint("ucustomerorder.sorderprint", "Печать заказа");
const TResourceString sEditQty("ucustomerorder.seditqty", "Изменить количество");
const TResourceString sLineDelete("ucustomerorder.slinedelete", "Удалить из заказа");
const TResourceString sClipbrdCopy("ucustomerorder.sclipbrdcopy", "Копировать значение");
const TResourceString sExport("ucustomerorder.sexport", "Экспорт таблицы заказа");
const TResourceString sClose("ucustomerorder.sclose", "Закрыть");
const TResourceString sCustomer("ucustomerorder.scustomer", "Клиент:");
const TResourceString sPayment("ucustomerorder.spayment", "Оплата:");
const TResourceString sShipping("ucustomerorder.sshipping", "Доставка:");
const TResourceString sShippingAddress("ucustomerorder.sshippingaddress", "Адрес доставки:");
const TResourceString sContract("ucustomerorder.scontract", "Договор:");
const TResourceString sShippingDate("ucustomerorder.sshippingdate", "Дата отгрузки:");
const TResourceString sBonusesSpend("ucustomerorder.sbonusesspend", "Сколько списать:");
const TResourceString sAnnotation("ucustomerorder.sannotation", "Примечание:");
const TResourceString sTabProducts("ucustomerorder.stabproducts", "Товары");
const TResourceString sTabHistory("ucustomerorder.stabhistory", "История");
const TResourceString sTabFiles("ucustomerorder.stabfiles", "Файлы");
// Takes the order number, or sNoNumber when the order has none yet, and the date. The state is a
// separate text so that LoadHeader can leave out the brackets when the state has no name.
const TResourceString sOrderCaption("ucustomerorder.sordercaption", "Заказ № %1 от %2.");
const TResourceString sOrderStateCaption("ucustomerorder.sorderstatecaption", " (%1)");
const TResourceString sNoNumber("ucustomerorder.snonumber", "б/н");
const TResourceString sCreatedState("ucustomerorder.screatedstate", "Заказ создан");
// UpdateCustomerBonuses fills %1 with an image index, %2 with the balance and %3 with the part
// that this order may use.
const TResourceString stxtcustomerbonuses(
    "ucustomerorder.stxtcustomerbonuses",
    "<img src=\"idx:%1\" align=\"middle\"></img> У вас сейчас <font color=\"clblue\" size=\"2\"><b>%2</b></font> "
    "бонусов.<br>На этот заказ вы можете потратить <font color=\"clgreen\" size=\"2\"><b>%3</b></font>.");
// These messages carry markup, so values put into them are escaped first by the caller.
const TResourceString sPriceChanged(
    "ucustomerorder.spricechanged",
    "Внимание!<br>В связи с изменением цен в каталоге, сумма заказа изменилась c <b>%1</b> на <b>%2</b>.");
const TResourceString sBonusesExceeded("ucustomerorder.sbonusesexceeded",
                                       "Ваш заказ превышает сумму доступных бонусов");
const TResourceString sLineDeleteQuestion("ucustomerorder.slinedeletequestion",
                                          "Вы действительно хотите <b>удалить</b> позицию <b>«%1»</b> из заказа?<br>");
const TResourceString sExportFileName("ucustomerorder.sexportfilename", "заказ.csv");
const TResourceString sExportTitle("ucustomerorder.sexporttitle", "Сохранить таблицу заказа");
const TResourceString sExportFilter("ucustomerorder.sexportfilter", "Текстковый файл с разделителем ; (*.csv)");
const TResourceString sExported("ucustomerorder.sexported", "Файл \"%1\" сохранен по пути: \"%2\"");
const TResourceString sSelectShipping("ucustomerorder.sselectshipping", "Выберите способ доставки");
const TResourceString sColumnName("ucustomerorder.scolumnname", "Наименование");
const TResourceString sSelectPayment("ucustomerorder.sselectpayment", "Выберите способ оплаты");
const TResourceString sSelectAddress("ucustomerorder.sselectaddress", "Выберите адрес доставки");
const TResourceString sNewAddress("ucustomerorder.snewaddress", "Новый адрес");
const TResourceString sSelectContract("ucustomerorder.sselectcontract", "Выберите договор");

} // namespace

// Handler for printing, shared by all order windows. The constructor looks at it once to show or
// hide the print button, so it has to be set before a window is created.
TOrderPrint TfCustomerOrder::PrintOrder;

namespace
{

// Width given to the header editors by FieldPanel. BuildHeader widens the note afterwards.
constexpr int FieldWidth = 250;
// Background of a field that the check before sending found missing; SetFieldError puts it on and
// takes it off.
const QColor ErrorColor(255, 210, 210);

// Puts this window's settings under one name. The export path and the last choices are written and
// read back through the same keys, so changing the prefix would orphan the values already saved.
QString WindowKey(const QString &Name)
{
    return WindowSettingKey(QStringLiteral("fCustomerOrder"), Name);
}

// Builds one header row, a right-aligned caption followed by the editor. Made arrives without a
// parent and is owned by the new panel from here on; Field receives the same pointer. Having a
// panel for each row lets LoadHeader hide a caption together with its editor.
QWidget *FieldPanel(QWidget *Parent, const QString &Name, const QString &Caption, QWidget *&Field, QWidget *Made)
{
    auto *Panel = new QWidget(Parent);
    Panel->setObjectName(Name);
    auto *Layout = new QHBoxLayout(Panel);
    Layout->setContentsMargins(4, 2, 4, 2);
    auto *Label = new QLabel(Caption, Panel);
    Label->setFixedWidth(110);
    Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Layout->addWidget(Label);
    Made->setParent(Panel);
    Made->setFixedWidth(FieldWidth);
    Layout->addWidget(Made);
    Field = Made;
    Panel->adjustSize();
    return Panel;
}

// The field is created without a parent, because FieldPanel gives it one. Direct input is off: the
// text is set from the stored order, a picker or a remembered choice.
TEditButtonEx *PickerField(const QString &Name)
{
    auto *Field = new TEditButtonEx;
    Field->setObjectName(Name);
    Field->SetDirectInput(false);
    Field->setAutoFillBackground(true);
    // The side button opens the field's picker: it shows its three dots at all times, not only under the mouse.
    Field->LoadGlyphFromResource(QStringLiteral("VTG_BTNSELECT"));
    return Field;
}

// Formats an amount with the configured number of decimals and the currency symbol. The result is
// plain text, so Reprice escapes it before putting it into a message.
QString Money(TMoney Value)
{
    return MoneyText(Value, AppConst->CurrencyDecimals()) + AppConst->CurrencySymbol();
}

} // namespace

// Builds an empty window; no order is read until OpenOrder. The actions are created first because
// BuildTabs and BuildGrid put them on the line buttons and into the popup menu.
TfCustomerOrder::TfCustomerOrder(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("fCustomerOrder"));
    resize(DesignWidth, DesignHeight);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);

    aOrderSend = new QAction(QIcon(OrderToolbarImages32()->Pixmap(OrderImage::Send)), sOrderSend.Text(), this);
    aOrderPrint = new QAction(QIcon(OrderToolbarImages32()->Pixmap(OrderImage::Print)), sOrderPrint.Text(), this);
    aCartEditQty = new QAction(sEditQty.Text(), this);
    aCartPosDelete = new QAction(QIcon(OrderImages16()->Pixmap(OrderImage::LineDelete)), sLineDelete.Text(), this);
    aClipbrdCopy = new QAction(sClipbrdCopy.Text(), this);
    aClipbrdCopy->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    // The action is added to the grid in BuildGrid, so with this context its shortcuts work only
    // while the grid or a child of it has the focus. Ctrl+C in the note still copies the note's
    // own text.
    aClipbrdCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    aExportCSV = new QAction(QIcon(OrderImages16()->Pixmap(OrderImage::Export)), sExport.Text(), this);
    aClose = new QAction(sClose.Text(), this);
    aClose->setShortcut(Qt::Key_Escape);
    // There is no button or menu entry for closing. A shortcut works only if its action belongs to
    // a widget, so the action is added to the window itself.
    addActions({aClose});
    aOrderPrint->setVisible(bool(PrintOrder));
    connect(aOrderSend, &QAction::triggered, this, &TfCustomerOrder::aOrderSendExecute);
    connect(aCartEditQty, &QAction::triggered, this, &TfCustomerOrder::aCartEditQtyExecute);
    connect(aCartPosDelete, &QAction::triggered, this, &TfCustomerOrder::aCartPosDeleteExecute);
    connect(aExportCSV, &QAction::triggered, this, &TfCustomerOrder::aExportCSVExecute);
    connect(aOrderPrint, &QAction::triggered, this, &TfCustomerOrder::aOrderPrintExecute);
    connect(aClose, &QAction::triggered, this, &QDialog::close);

    Toolbar = new QWidget(this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    auto *Bar = new QHBoxLayout(Toolbar);
    Bar->setContentsMargins(2, 2, 2, 2);
    for (QAction *Action : {aOrderSend, aOrderPrint}) {
        auto *Button = new QToolButton(Toolbar);
        Button->setDefaultAction(Action);
        Button->setAutoRaise(true);
        Button->setIconSize(QSize(32, 32));
        Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // A tool button does not follow the visibility of its default action, so it is copied
        // here, after aOrderPrint has been shown or hidden.
        Button->setVisible(Action->isVisible());
        Bar->addWidget(Button);
    }
    Bar->addStretch();
    Layout->addWidget(Toolbar);

    BuildHeader();
    Layout->addWidget(PHEADER);
    BuildTabs();
    Layout->addWidget(TABSPANEL, 1);
    // View id that LoadLines applies to the grid before loading.
    FViewId = AppConst->OrderViewId();
}

// The grid is a child widget and is destroyed later, by the base class destructor, when the
// members of this class are already gone. Its callbacks capture this, so loaded data is closed
// while those members still exist.
TfCustomerOrder::~TfCustomerOrder()
{
    if (Grid->DataLoaded())
        Grid->CloseData();
}

// Creates the header rows and connects their editors; LoadHeader later decides which rows are
// visible and puts the values in.
void TfCustomerOrder::BuildHeader()
{
    PHEADER = new TVelFlowPanel(this);
    PHEADER->setObjectName(QStringLiteral("PHEADER"));
    PHEADER->setMaximumWidth(1049);
    POrderNum = new QWidget(PHEADER);
    POrderNum->setObjectName(QStringLiteral("POrderNum"));
    auto *NumLayout = new QHBoxLayout(POrderNum);
    NumLayout->setContentsMargins(4, 2, 4, 2);
    LaberOrderNum = new TsHtmlLabel(POrderNum);
    LaberOrderNum->setObjectName(QStringLiteral("LaberOrderNum"));
    LaberOrderNum->SetImages(OrderImages16());
    LaberOrderNum->setFixedSize(700, 24);
    NumLayout->addWidget(LaberOrderNum);
    POrderNum->adjustSize();

    // Only receives FieldPanel's output argument. The editors are already held by their own
    // members.
    QWidget *Made = nullptr;
    OrderCustomer = PickerField(QStringLiteral("OrderCustomer"));
    POrderCustomer = FieldPanel(PHEADER, QStringLiteral("POrderCustomer"), sCustomer.Text(), Made, OrderCustomer);
    OrderPayment = PickerField(QStringLiteral("OrderPayment"));
    POrderPayment = FieldPanel(PHEADER, QStringLiteral("POrderPayment"), sPayment.Text(), Made, OrderPayment);
    OrderShipping = PickerField(QStringLiteral("OrderShipping"));
    POrderShipping = FieldPanel(PHEADER, QStringLiteral("POrderShipping"), sShipping.Text(), Made, OrderShipping);
    OrderShippingAddress = PickerField(QStringLiteral("OrderShippingAddress"));
    POrderShippingAddress = FieldPanel(PHEADER, QStringLiteral("POrderShippingAddress"), sShippingAddress.Text(), Made,
                                       OrderShippingAddress);
    OrderShippingContract = PickerField(QStringLiteral("OrderShippingContract"));
    POrderShippingContract =
        FieldPanel(PHEADER, QStringLiteral("POrderShippingContract"), sContract.Text(), Made, OrderShippingContract);
    // The date editor is also a TEditButtonEx, which lets LoadHeader, SetFieldError and the check
    // before sending treat it like the pickers.
    OrderShippingDate = new TEditButtonDate;
    OrderShippingDate->setObjectName(QStringLiteral("OrderShippingDate"));
    OrderShippingDate->setAutoFillBackground(true);
    POrderShippingDate =
        FieldPanel(PHEADER, QStringLiteral("POrderShippingDate"), sShippingDate.Text(), Made, OrderShippingDate);

    POrderBonuses = new QWidget(PHEADER);
    POrderBonuses->setObjectName(QStringLiteral("POrderBonuses"));
    auto *BonusLayout = new QHBoxLayout(POrderBonuses);
    BonusLayout->setContentsMargins(4, 2, 4, 2);
    CustomerBonuses = new TsHtmlLabel(POrderBonuses);
    CustomerBonuses->setObjectName(QStringLiteral("CustomerBonuses"));
    CustomerBonuses->SetImages(OrderImages16());
    CustomerBonuses->setFixedSize(330, 36);
    BonusLayout->addWidget(CustomerBonuses);
    BonusLayout->addWidget(new QLabel(sBonusesSpend.Text(), POrderBonuses));
    EditBonusesValue = new QDoubleSpinBox(POrderBonuses);
    EditBonusesValue->setObjectName(QStringLiteral("EditBonusesValue"));
    // The upper limit is set by UpdateCustomerBonuses from the balance and the order amount. Until
    // then Qt's default maximum of 99.99 applies, so a stored debit must not be put in before that
    // call.
    EditBonusesValue->setMinimum(0);
    EditBonusesValue->setDecimals(2);
    BonusLayout->addWidget(EditBonusesValue);
    POrderBonuses->adjustSize();

    OrderAnnotation = new QPlainTextEdit;
    OrderAnnotation->setObjectName(QStringLiteral("OrderAnnotation"));
    OrderAnnotation->setFixedHeight(44);
    OrderAnnotation->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    POrderAnnotation =
        FieldPanel(PHEADER, QStringLiteral("POrderAnnotation"), sAnnotation.Text(), Made, OrderAnnotation);
    // FieldPanel has just fixed the width at FieldWidth, so the wider value must come after it,
    // and the panel has to be measured again.
    OrderAnnotation->setFixedWidth(620);
    POrderAnnotation->adjustSize();

    OrderCustomer->OnButtonClick = [this](TEditButtonEx &) { EditCustomer(); };
    OrderShipping->OnButtonClick = [this](TEditButtonEx &) { PickShipping(); };
    OrderPayment->OnButtonClick = [this](TEditButtonEx &) { PickPayment(); };
    OrderShippingAddress->OnButtonClick = [this](TEditButtonEx &) { PickAddress(); };
    OrderShippingContract->OnButtonClick = [this](TEditButtonEx &) { PickContract(); };
    // A new date both needs saving and answers a complaint about a missing date, so the error mark
    // goes at once. The pickers do the same after a choice.
    OrderShippingDate->OnChange = [this](TEditButtonEx &) {
        FModified = true;
        SetFieldError(OrderShippingDate, false);
    };
    connect(OrderAnnotation, &QPlainTextEdit::textChanged, this, [this] { FModified = true; });
    // The debit is part of the header: changing it must be saved with it.
    connect(EditBonusesValue, &QDoubleSpinBox::valueChanged, this, [this] { FModified = true; });
}

// The three pages share one layout and ShowPage leaves one of them visible. The order products,
// history, files is relied on elsewhere: LoadHistory updates the caption of tab 1 and
// UpdateFilesCaption that of tab 2.
void TfCustomerOrder::BuildTabs()
{
    TABSPANEL = new QWidget(this);
    TABSPANEL->setObjectName(QStringLiteral("TABSPANEL"));
    auto *Layout = new QVBoxLayout(TABSPANEL);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Tabs = new TKoTabs(TABSPANEL);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs->setFixedHeight(28);
    Tabs->Images = OrderImages16();
    // The set of tabs is fixed. Adding, closing and dragging are switched off so that a tab's
    // index keeps matching its page in ShowPage.
    Tabs->TabShowPlus = false;
    Tabs->TabShowClose = 0;
    Tabs->TabShowMenu = false;
    Tabs->TabDragEnabled = false;
    Tabs->TabDoubleClickClose = false;
    Tabs->TabWidthMax = 200;
    // The strip in the window's colours, as the main window's strips: no dark band behind the tabs.
    Tabs->UseWindowColors();
    QPalette TabColors = Tabs->palette();
    TabColors.setColor(QPalette::WindowText, HTMLColorToQColor(HTMLColorByName(QStringLiteral("clwindowtext"))));
    Tabs->setPalette(TabColors);
    Layout->addWidget(Tabs);

    pOrderProducts = new QWidget(TABSPANEL);
    pOrderProducts->setObjectName(QStringLiteral("pOrderProducts"));
    pOrderState = new QWidget(TABSPANEL);
    pOrderState->setObjectName(QStringLiteral("pOrderState"));
    pOrderFiles = new QWidget(TABSPANEL);
    pOrderFiles->setObjectName(QStringLiteral("pOrderFiles"));
    for (QWidget *Page : {pOrderProducts, pOrderState, pOrderFiles})
        Layout->addWidget(Page, 1);

    auto *ProductsLayout = new QVBoxLayout(pOrderProducts);
    ProductsLayout->setContentsMargins(0, 0, 0, 0);
    ProductsLayout->setSpacing(0);
    auto *LinesBar = new QWidget(pOrderProducts);
    auto *LinesBarLayout = new QHBoxLayout(LinesBar);
    LinesBarLayout->setContentsMargins(2, 2, 2, 2);
    for (QAction *Action : {aCartEditQty, aCartPosDelete, aExportCSV}) {
        auto *Button = new QToolButton(LinesBar);
        Button->setDefaultAction(Action);
        Button->setAutoRaise(true);
        Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        LinesBarLayout->addWidget(Button);
    }
    LinesBarLayout->addStretch();
    ProductsLayout->addWidget(LinesBar);
    // The footer callback set in BuildGrid reads pFooter through this when it runs, so the panel
    // may be created just after the grid, but it must exist before lines are loaded.
    BuildGrid();
    ProductsLayout->addWidget(Grid, 1);
    pFooter = new QWidget(pOrderProducts);
    pFooter->setObjectName(QStringLiteral("pFooter"));
    pFooter->setFixedHeight(24);
    ProductsLayout->addWidget(pFooter);

    auto *StateLayout = new QVBoxLayout(pOrderState);
    StateLayout->setContentsMargins(0, 0, 0, 0);
    History = new THtmlViewer(pOrderState);
    History->setObjectName(QStringLiteral("History"));
    History->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StateLayout->addWidget(History);

    // The order's files frame joins once the order is known.
    auto *FilesLayout = new QVBoxLayout(pOrderFiles);
    FilesLayout->setContentsMargins(0, 0, 0, 0);

    // The counts start at 0, which shows no number. LoadHistory and UpdateFilesCaption replace
    // their captions once the order is known.
    Tabs->AddTab(-1, TabCaption(OrderImage::Cart, sTabProducts.Text(), 0), pOrderProducts);
    Tabs->AddTab(-1, TabCaption(OrderImage::History, sTabHistory.Text(), 0), pOrderState);
    Tabs->AddTab(-1, TabCaption(OrderImage::Files, sTabFiles.Text(), 0), pOrderFiles);
    Tabs->OnTabClick = [this](TKoTabs *Sender) { ShowPage(Sender->TabIndex()); };
    Tabs->SetTabIndex(0);
    // Called directly so that the first page does not depend on whether setting the index also
    // runs the click callback.
    ShowPage(0);
}

// Builds the markup of one tab: icon, bold caption and, when Count is above 0, the number in
// brackets. A Count of 3 adds " (3)" in blue after the caption; 0 adds nothing. The caption goes
// in unescaped, so it must be one of the program's own texts and not data from an order.
QString TfCustomerOrder::TabCaption(int Icon, const QString &Caption, int Count) const
{
    QString Text = QStringLiteral("<p align=\"left\"><IMG src=\"idx:%1\" align=\"middle\"></img><font size=\"9px\"> "
                                  "<b>%2</b></font>")
                       .arg(Icon)
                       .arg(Caption);
    if (Count > 0)
        Text += QStringLiteral(" <font color=\"clblue\">(%1)</font>").arg(Count);
    return Text + QStringLiteral("</p>");
}

// Shows the page whose place in the array equals Index and hides the others: 1 shows the history.
// An index outside 0 to 2 would hide all three.
void TfCustomerOrder::ShowPage(int Index)
{
    QWidget *Pages[] = {pOrderProducts, pOrderState, pOrderFiles};
    for (int I = 0; I < 3; ++I)
        Pages[I]->setVisible(I == Index);
}

// Sets up the grid of order lines and its callbacks without loading anything. The load starts in
// LoadLines, when FOrderId is known; the callbacks supply the SQL, the query with calculated
// prices and the footer labels, and refresh the actions afterwards.
void TfCustomerOrder::BuildGrid()
{
    Grid = new TVTGrid(pOrderProducts);
    Grid->setObjectName(QStringLiteral("orderproducts"));
    Grid->SetIniFile(&ConfigIni());
    Grid->SetDelayOpen(false);
    Grid->SetFilterSupport(true);
    Grid->SetSortSupport(true);
    Grid->SetImages(OrderImages16());
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    GridPopupMenu = new QMenu(this);
    GridPopupMenu->addActions({aCartEditQty, aCartPosDelete});
    GridPopupMenu->addSeparator();
    GridPopupMenu->addActions({aClipbrdCopy, aExportCSV});
    // Gives the copy shortcut its scope: the action belongs to the grid and not to the whole
    // window.
    Grid->addAction(aClipbrdCopy);
    connect(aClipbrdCopy, &QAction::triggered, this, [this] { Grid->CopyCellToClipboard(); });
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &At) {
        // Refreshes the enabled states first, so the menu matches the line that has the focus now.
        UpdateActions();
        GridPopupMenu->popup(Grid->viewport()->mapToGlobal(At));
    });
    // FOrderId is read when the callback runs, not when it is set, because the order is still
    // unknown here. The three 0.0 columns make room in the result for the calculated values.
    // Sorting by _id keeps the lines in the order of their ids.
    Grid->OnGetSQL = [this](TVTGrid &, QString &SQL) {
        SQL = QStringLiteral("select op.*, 0.0 as FAMOUNTBASECALC,0.0 as FAMOUNTDISCCALC,0.0 as FAMOUNTDISPCALC from "
                             "customer_order_product op where op.forder_id=%1 order by op._id ")
                  .arg(FOrderId);
    };
    // The price calculator fills the base amount, the discount and its percentage of every line.
    Grid->OnCreateNativeQuery = [](TVTGridDataThread &Load, std::unique_ptr<TNativeQuery> &Query) {
        // Nothing of the window is captured: the view id comes from the load itself and the query
        // is a new one.
        Query = WithCalcPrice(NewOrdersQuery(), Load.IDViewPort());
    };
    Grid->OnFooterControlCreate = [this](TVTGrid &, TVTGridColumn &Column, QWidget *&Control) {
        FooterControl(Column, Control);
    };
    Grid->OnAfterDataLoad = [this](TVTGrid &) {
        // The footer shows the totals of the lines just loaded.
        Grid->PlaceColumnControls();
        UpdateActions();
    };
    Grid->OnFocusChange = [this](TVTGrid &, TVTGridDataClass *, int) { UpdateActions(); };
    // Goes through the action instead of calling the method, so a double click does nothing on an
    // order that has been sent.
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (aCartEditQty->isEnabled())
            aCartEditQty->trigger();
    });
    // Lets eventFilter see Enter before the grid does.
    Grid->installEventFilter(this);
}

// Makes the footer label of one column. The name column shows the order's state, columns with
// totals show their sum, and for other columns no label is asked for. The state comes from
// FStateName, so LoadHeader must run before the lines are loaded.
void TfCustomerOrder::FooterControl(TVTGridColumn &Column, QWidget *&Control)
{
    const bool IsName = Column.FieldName().compare(QLatin1String("fname"), Qt::CaseInsensitive) == 0;
    TsHtmlLabel *Label = GridFooterLabel(*Grid, pFooter, Column, Control, IsName || Column.Totals());
    if (!Label)
        return;
    Label->SetImages(OrderImages16());
    if (IsName) {
        Label->SetCaption(QStringLiteral("<p align=\"left\"><IMG src=\"idx:%1\" align=\"middle\"></img><font "
                                         "size=\"9px\" color=\"#136DB1\"> <b>%2</b></font></p>")
                              .arg(OrderImage::State)
                              .arg(HTMLEscape(FStateName)));
        return;
    }
    // The vertical part of the alignment is masked off before comparing. Right combined with
    // vertical centre thus gives "right", and whatever is neither left nor right becomes "center".
    const Qt::Alignment Align = Column.Alignment() & Qt::AlignHorizontal_Mask;
    const QString Word = Align == Qt::AlignLeft    ? QStringLiteral("left")
                         : Align == Qt::AlignRight ? QStringLiteral("right")
                                                   : QStringLiteral("center");
    // The total is written with the grid's number of decimals: 1234.5 with two decimals becomes
    // 1234.50.
    Label->SetCaption(QStringLiteral("<p align=\"%1\"><font size=\"9px\"><b>%2  </b></font></p>")
                          .arg(Word, QString::number(Column.Total(), 'f', Grid->Decimals())));
}

// Opens an existing order when OrderId is above 0, otherwise creates one from the cart. The order
// of steps matters: the header supplies the state and amount that Reprice needs, and the lines are
// loaded after re-pricing so that the grid shows the new prices.
void TfCustomerOrder::OpenOrder(int OrderId, int CartOrderId, const QString &CartType, bool SendNow)
{
    RestoreFormPosition(this);
    FSendNow = SendNow;
    if (OrderId > 0) {
        FOrderId = OrderId;
    } else {
        FOrderId = CreateOrderFromCart(CartOrderId, AppConst->CurrentCustomerId(), CartType);
        // The totals are stored before LoadHeader, which reads the amount back from the order.
        UpdateOrderTotals(FOrderId);
        FIsNewOrder = true;
    }
    LoadHeader();
    // State 0 is an order not yet sent. Once an order has another state its prices are left as
    // they were.
    if (FStateId == 0)
        Reprice();
    // Sending at once needs neither lines on screen nor history, files or remembered choices. The
    // header keeps the values stored with the order, and UpdateActions is first called after a
    // successful send.
    if (SendNow)
        return;
    LoadLines();
    LoadHistory();
    // Must follow LoadHeader, which would overwrite the restored choices and clear the flag.
    // Setting FModified makes SaveHeader store these choices even if the user changes nothing.
    if (FIsNewOrder) {
        RestoreLastChoices();
        FModified = true;
    }
    CreateFilesTab();
    UpdateActions();
}

// Called once, from OpenOrder, because the frame is created for a known order id. A second call
// would add another frame to the page.
void TfCustomerOrder::CreateFilesTab()
{
    Files = CreateDownloadsFrame(pOrderFiles, FOrderId);
    pOrderFiles->layout()->addWidget(Files);
    // The main window learns of downloaded files through the frame that opened this window.
    Files->SetOnFrameEvent([this](TfFrameBase *, int Code, QObject *Data) {
        if (FEventFrame)
            FEventFrame->DoFrameEvent(Code, Data);
        UpdateFilesCaption();
    });
    UpdateFilesCaption();
}

// Asks the frame for its file count; without a frame the count is 0 and the caption shows no
// number.
void TfCustomerOrder::UpdateFilesCaption()
{
    if (TKoTabData *Tab = Tabs->GetTabData(2))
        Tab->Caption = TabCaption(OrderImage::Files, sTabFiles.Text(),
                                  Files ? Files->GetIntValue(QStringLiteral("FileCount")) : 0);
    Tabs->update();
}

// Reads the order with its customer and state, fills the header, and shows, hides or locks its
// rows. It runs on opening and again after a send, when the new state locks the fields. The left
// joins keep the order readable when its customer or state has no row. If the statement cannot be
// opened, the header and the members stay as they were.
void TfCustomerOrder::LoadHeader()
{
    auto Query = NewOrdersQuery();
    if (!OpenStatement(
            *Query,
            "select o.*, c.fname as fcustomer_name, c.fcompany as fcustomer_company, s.fname as fstate_name, "
            "c.fbonuses as fcustomer_bonuses from  customer_order  o left join  customer c on "
            "c._id=o.fcustomer_id left join  customer_order_state  s on s._id=o.fstate_id where o._id=?",
            {FOrderId}))
        return;
    auto Field = [&](const char *Name) {
        const int Index = Query->FieldIndex(QString::fromLatin1(Name));
        return Index >= 0 ? Query->AsString(Index) : QString();
    };
    FSyncState = Field("fsync_state").toInt();
    FStateId = Field("fstate_id").toInt();
    FAmount = RoundMoney(MoneyFromDouble(Field("famount").toDouble()), MoneyDecimals);
    // The company name is preferred; the customer's own name is used when there is no company.
    const QString Company = Field("fcustomer_company");
    OrderCustomer->SetText(Company.isEmpty() ? Field("fcustomer_name") : Company);
    FCustomerId = Field("fcustomer_id").toInt();
    FStateName = Field("fstate_name");
    // Any state other than 0 counts as sent and locks the header.
    const bool Sent = FStateId != 0;

    // A setting of 0 hides its row; a value above 0 shows it.
    POrderPayment->setVisible(AppConst->PaymentRequired() > 0);
    POrderShipping->setVisible(AppConst->ShippingRequired() > 0);
    POrderShippingAddress->setVisible(AppConst->AddressRequired() > 0);
    POrderShippingContract->setVisible(AppConst->ContractRequired() > 0);
    POrderShippingDate->setVisible(AppConst->ShippingDateRequired() > 0);
    OrderShipping->SetText(Field("fshipping_name"));
    // The chosen method's id travels with the field in the "Tag" property. SaveHeader and
    // StoreLastChoices read it from there, so text and Tag must be changed together.
    OrderShipping->setProperty("Tag", Field("fshipping_id").toInt());
    OrderShippingAddress->SetText(Field("fcustomer_addr"));
    FAddressUid = Field("fcustomer_addr_uid");
    OrderShippingDate->SetText(Field("fshipping_date"));
    OrderShippingContract->SetText(Field("fcustomer_contract"));
    FContractUid = Field("fcustomer_contract_uid");
    OrderPayment->SetText(Field("fpayment_name"));
    OrderPayment->setProperty("Tag", Field("fpayment_id").toInt());
    {
        // Without the blocker, putting in the stored note would emit textChanged and mark the
        // header as modified.
        const QSignalBlocker Block(OrderAnnotation);
        OrderAnnotation->setPlainText(Field("fannotation"));
    }
    // The cast gives the list a single element type; the date editor is locked together with the
    // pickers.
    for (TEditButtonEx *Picker : {OrderCustomer, OrderPayment, OrderShipping, OrderShippingAddress,
                                  OrderShippingContract, static_cast<TEditButtonEx *>(OrderShippingDate)})
        Picker->GetButton()->setEnabled(!Sent);
    // Must follow the loop, which has just enabled this button for an unsent order. With a fixed
    // dealer it stays disabled, in line with the check in EditCustomer.
    OrderCustomer->GetButton()->setEnabled(!Sent && AppConst->FixedDealerId() == 0);
    OrderShippingDate->Edit()->setReadOnly(Sent);
    OrderAnnotation->setReadOnly(Sent);

    const double Balance = Field("fcustomer_bonuses").toDouble();
    // The row is shown only when bonuses are switched on, the order is unsent and the customer has
    // some. SaveHeader relies on this visibility: with a hidden row it stores a debit of 0.
    POrderBonuses->setVisible(AppConst->BonusesEnabled() && !Sent && Balance > 0);
    FOrderNumber = Field("fnumber");
    // A new order's state (0) has no name: no brackets then.
    QString Caption =
        sOrderCaption.Text().arg(FOrderNumber.isEmpty() ? sNoNumber.Text() : FOrderNumber, Field("fdate"));
    if (!FStateName.trimmed().isEmpty())
        Caption += sOrderStateCaption.Text().arg(FStateName);
    setWindowTitle(Caption);
    // The label takes markup, so the caption is escaped here, while the window title above gets it
    // as plain text.
    LaberOrderNum->SetCaption(QStringLiteral("<p align=\"left\"><IMG src=\"idx:%1\" align=\"middle\"></img><font "
                                             "size=\"10px\"> <b>%2</b></font></p>")
                                  .arg(OrderImage::History)
                                  .arg(HTMLEscape(Caption)));
    if (AppConst->BonusesEnabled()) {
        // Loading the debit is not an edit by the user, so valueChanged must not set FModified.
        // The blocker also covers the changes made inside UpdateCustomerBonuses.
        const QSignalBlocker Block(EditBonusesValue);
        if (Sent) {
            EditBonusesValue->setValue(0);
        } else {
            // Sets the maximum that the next line reads. A stored debit above it is cut down: 500
            // with a maximum of 300 is shown as 300.
            UpdateCustomerBonuses();
            EditBonusesValue->setValue(std::min(Field("fdebit_bonuses").toDouble(), EditBonusesValue->maximum()));
        }
    }
    // Cleared last, so that nothing filled in above leaves a freshly loaded header marked as
    // modified.
    FModified = false;
    // Rows may just have appeared or disappeared, so the panel arranges them again.
    PHEADER->AlignControls();
}

// Reads the balance anew and limits the debit by balance and order amount. FAmount must be current
// before the call. Lowering the maximum also lowers a value already entered: 150 with a new
// maximum of 100 becomes 100, and that change marks the header as modified unless signals are
// blocked, as in LoadHeader.
void TfCustomerOrder::UpdateCustomerBonuses()
{
    TCustomerRecord Customer;
    LoadCustomer(FCustomerId, Customer);
    const TMoney Balance = MoneyFromDouble(Customer.Bonuses);
    const TMoney Spendable = SpendableBonuses(Balance, FAmount);
    EditBonusesValue->setMaximum(MoneyToDouble(Spendable));
    CustomerBonuses->SetCaption(stxtcustomerbonuses.Text()
                                    .arg(OrderImage::Bonuses)
                                    .arg(MoneyText(Balance), QString::number(MoneyToDouble(Spendable))));
}

// Brings the lines of an unsent order to the current catalogue prices. If nothing changed, neither
// the totals nor the user are bothered. Otherwise the totals are stored, FAmount is refreshed and
// the user sees both amounts.
void TfCustomerOrder::Reprice()
{
    TCatalogPriceLookup Lookup;
    // Kept for the message, because FAmount is overwritten below.
    const TMoney Old = FAmount;
    // std::ref passes this very Lookup object instead of a copy of it.
    const TRepriceResult Result = RepriceOrderLines(FOrderId, std::ref(Lookup));
    if (!Result.Changed)
        return;
    FAmount = RoundMoney(MoneyFromDouble(UpdateOrderTotals(FOrderId)), MoneyDecimals);
    MsgInformation(sPriceChanged.Text().arg(HTMLEscape(Money(Old)), HTMLEscape(Money(FAmount))));
}

// The view is applied before the refresh, since the price query takes its view id from the load.
void TfCustomerOrder::LoadLines()
{
    Grid->ApplyViewport(FViewId);
    Grid->RefreshData(-1);
}

// Builds the history as one HTML page, newest change first, and puts the number of entries on the
// tab. The count starts from 0 on each call because the method runs again after a send. If the
// query fails, the page is empty and the tab shows no number.
void TfCustomerOrder::LoadHistory()
{
    QString Html = QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" "
                                  "/></head><body bgcolor=\"#FFFFFF\"  style=\"margin:5px\">");
    auto Query = NewOrdersQuery();
    FHistoryCount = 0;
    if (OpenStatement(
            *Query,
            "select sh.fdate_added, sh.fcomment, os.fname from customer_order_state_history sh  left join "
            "customer_order_state os on (sh.forder_state_id=os._id)  where sh.forder_id=? order by sh._id desc",
            {FOrderId}))
        for (; !Query->Eof(); Query->Next()) {
            ++FHistoryCount;
            // Names and comments come from the server: shown as text, never as markup. The first change of a new
            // order (state 0) has no name of its own.
            const QString State = Query->AsString(2).trimmed();
            Html += QStringLiteral("<p><font color=\"#0000ff\"><b>%1</b></font> <font color=\"#9E9E9E\">(%2)</font> "
                                   "</p>")
                        .arg(HTMLEscape(State.isEmpty() ? sCreatedState.Text() : State),
                             HTMLEscape(Query->AsString(0).trimmed()));
            // A change without a comment shows just its state, its date and the dividing line.
            if (!Query->AsString(1).isEmpty())
                Html += QStringLiteral("<p>%1</p>").arg(HTMLEscape(Query->AsString(1)));
            Html += QStringLiteral("<hr>");
        }
    History->LoadFromString(Html + QStringLiteral("</body>"));
    if (TKoTabData *Tab = Tabs->GetTabData(1))
        Tab->Caption = TabCaption(OrderImage::History, sTabHistory.Text(), FHistoryCount);
    Tabs->update();
}

// Reads the note straight from the editor. ShowCustomerOrder calls it after the window has closed,
// which works because the window object still exists then.
QString TfCustomerOrder::Annotation() const
{
    return OrderAnnotation->toPlainText();
}

// Puts the error colour on a field, or restores the application's normal background. The line edit
// inside a TEditButtonEx is a widget of its own, so it gets the palette too; other widgets take
// just the first part.
void TfCustomerOrder::SetFieldError(QWidget *Field, bool Error)
{
    QPalette Colors = Field->palette();
    Colors.setColor(QPalette::Base, Error ? ErrorColor : QApplication::palette().color(QPalette::Base));
    Field->setPalette(Colors);
    if (auto *Edit = qobject_cast<TEditButtonEx *>(Field)) {
        Edit->Edit()->setPalette(Colors);
        Edit->SetShowError(Error);
    }
}

// Covers the five fields that the check before sending can mark. Customer and note are not among
// them.
void TfCustomerOrder::ClearFieldErrors()
{
    for (QWidget *Field : std::initializer_list<QWidget *>{OrderPayment, OrderShipping, OrderShippingAddress,
                                                           OrderShippingContract, OrderShippingDate})
        SetFieldError(Field, false);
}

// Writes the header only when something was changed and the order is unsent; the flag and the
// error marks are cleared in either case. isVisible() is false for all rows of a hidden window, so
// the header has to be saved before the window is hidden or the debit would be stored as 0.
void TfCustomerOrder::SaveHeader()
{
    if (FModified && FStateId == 0)
        SaveOrderHeader(FOrderId, OrderPayment->property("Tag").toInt(), OrderShipping->property("Tag").toInt(),
                        OrderPayment->Text(), OrderShipping->Text(), OrderShippingAddress->Text(), FAddressUid,
                        OrderShippingContract->Text(), FContractUid, OrderShippingDate->DateText(), Annotation(),
                        POrderBonuses->isVisible() ? EditBonusesValue->value() : 0.0);
    FModified = false;
    ClearFieldErrors();
}

// Checks the bonuses, saves the header, checks the required fields, sends, then reloads the window
// in its sent state. Returns true only after a successful send; each refusal leaves the window
// open for another try.
bool TfCustomerOrder::aOrderSendExecute()
{
    if (AppConst->BonusesEnabled()) {
        // Rounded to the stored precision, so the debit is compared with the same amount that the
        // order holds.
        FAmount = RoundMoney(FAmount, MoneyDecimals);
        // Comes before SaveHeader, so a refused debit is not stored. It is reset to 0 and the user
        // has to enter it again.
        if (BonusDebitRefused(MoneyFromDouble(EditBonusesValue->value()), FAmount)) {
            MsgError(sBonusesExceeded.Text());
            EditBonusesValue->setValue(0);
            return false;
        }
    }
    // SendOrder is given just the order id, so what is on screen must be stored first. This also
    // removes the mark left by an earlier refusal.
    SaveHeader();
    TOrderHeaderInput Header;
    Header.CustomerId = FCustomerId;
    Header.Shipping = OrderShipping->Text();
    Header.Address = OrderShippingAddress->Text();
    Header.AddressUid = FAddressUid;
    Header.Payment = OrderPayment->Text();
    Header.Contract = OrderShippingContract->Text();
    Header.ContractUid = FContractUid;
    Header.ShippingDate = OrderShippingDate->DateText();
    // One missing field is reported at a time; the next one shows up at the next attempt.
    const TOrderField Missing = FirstMissingField(Header, TOrderRequirements::FromAppConst());
    if (Missing != TOrderField::None) {
        // Indexed by the value of TOrderField, so the entries must stay in the order of that enum:
        // 0 is None and has no field, 1 is the shipping method. Changing one without the other
        // would mark the wrong field.
        QWidget *Fields[] = {nullptr,      OrderShipping,         OrderShippingAddress,
                             OrderPayment, OrderShippingContract, OrderShippingDate};
        QWidget *Field = Fields[int(Missing)];
        // The cast holds because entries 1 to 5 are all TEditButtonEx or derived from it. A new
        // entry must be one as well.
        if (MissingFieldIsCleared(Missing))
            static_cast<TEditButtonEx *>(Field)->SetText(QString());
        SetFieldError(Field, true);
        MsgError(MissingFieldText(Missing));
        return false;
    }
    QString Number;
    // On failure the fields keep what the user entered, and the header is already saved.
    if (!SendOrder(FOrderId, Number))
        return false;
    FOrderNumber = Number;
    // Done before LoadHeader, while the fields still hold the choices that were sent.
    StoreLastChoices();
    // Reads the new state back, which locks the header and makes UpdateActions disable sending and
    // editing.
    LoadHeader();
    // A window that sends at once never loaded its lines or history and is not shown, so there is
    // nothing to refresh.
    if (!FSendNow) {
        LoadLines();
        LoadHistory();
    }
    UpdateActions();
    return true;
}

// Opens the quantity dialog with the focused line's values. After it is confirmed, the order's
// totals are recalculated and the line is updated in the grid without reloading the lines.
void TfCustomerOrder::aCartEditQtyExecute()
{
    if (!Grid->FocusedData())
        return;
    QString Options = Grid->FocusedAsString(QStringLiteral("foptions"));
    int OptionsId = Grid->FocusedAsString(QStringLiteral("foptions_id")).toInt();
    double Amount = Grid->FocusedAsFloat(QStringLiteral("FAMOUNT"));
    double Price = Grid->FocusedAsFloat(QStringLiteral("FPRICE"));
    double BasePrice = Grid->FocusedAsFloat(QStringLiteral("FBASEPRICE"));
    double Quantity = Grid->FocusedAsFloat(QStringLiteral("FQTY"));
    if (!ShowAddToCart(1, *Grid, Grid->FocusedAsString(QStringLiteral("fproduct_id")).toInt(), Options, OptionsId,
                       Amount, Price, BasePrice, Quantity, FOrderId))
        return;
    FAmount = RoundMoney(MoneyFromDouble(UpdateOrderTotals(FOrderId)), MoneyDecimals);
    ShowChangedLine(*Grid, Price, Quantity, Amount, BasePrice);
    // The totals come before the footer: FooterControl writes Column.Total() into its labels.
    Grid->CalcTotals();
    Grid->PlaceColumnControls();
    // The bonus limit depends on FAmount, which was refreshed above.
    if (AppConst->BonusesEnabled())
        UpdateCustomerBonuses();
}

// Deletes the focused line after a question. The stored line goes first, by the id of the focused
// row, then the totals are recalculated, and only then is the row removed from the grid.
void TfCustomerOrder::aCartPosDeleteExecute()
{
    TVTGridDataClass *Row = Grid->FocusedData();
    if (!Row)
        return;
    // The question contains markup, so the product name is escaped. Any answer other than yes
    // leaves the order untouched.
    if (MsgQuestion(sLineDeleteQuestion.Text().arg(HTMLEscape(Grid->FocusedAsString(QStringLiteral("fname"))))) !=
        mrYes)
        return;
    DeleteOrderLine(Row->ID(), FOrderId);
    FAmount = RoundMoney(MoneyFromDouble(UpdateOrderTotals(FOrderId)), MoneyDecimals);
    Grid->DeleteFocusedRecord();
    Grid->CalcTotals();
    Grid->PlaceColumnControls();
    if (AppConst->BonusesEnabled())
        UpdateCustomerBonuses();
    // The last line may have gone, in which case sending, editing, deleting and exporting must be
    // disabled.
    UpdateActions();
}

// Suggests the path used last time, or the default name in DataDir when none was saved. Cancelling
// the dialog gives an empty name, and then neither the setting nor a file is written.
void TfCustomerOrder::aExportCSVExecute()
{
    const QString Key = WindowKey(QStringLiteral("ExportDialog/FileName"));
    const QString Saved = ConfigIni().ReadString(QStringLiteral("config"), Key, DataDir + sExportFileName.Text());
    const QString FileName = QFileDialog::getSaveFileName(this, sExportTitle.Text(), Saved, sExportFilter.Text());
    if (FileName.isEmpty())
        return;
    ConfigIni().WriteString(QStringLiteral("config"), Key, FileName);
    Grid->ExportToCSV(FileName);
    const QFileInfo Info(FileName);
    MsgInformation(sExported.Text().arg(HTMLEscape(Info.fileName()), HTMLEscape(Info.absolutePath())));
}

// The handler gets just the order id, so unsaved header changes are stored first to be part of the
// printout.
void TfCustomerOrder::aOrderPrintExecute()
{
    SaveHeader();
    if (PrintOrder)
        PrintOrder(FOrderId);
}

// Derives the enabled states from the order's state, the loaded lines and the focus. A sent order
// with three lines, one of them focused, can still be copied from and exported, but not sent,
// edited or shortened. It has to be called after each change to one of these.
void TfCustomerOrder::UpdateActions()
{
    const bool NotSent = FStateId == 0;
    const bool Rows = Grid->DataLoaded() && Grid->GetRecordCount() > 0;
    const bool Focused = Rows && Grid->FocusedData();
    // When sending at once no lines are loaded, so the check for rows is skipped.
    aOrderSend->setEnabled(FSendNow || (Rows && NotSent));
    aCartEditQty->setEnabled(NotSent && Focused);
    aCartPosDelete->setEnabled(NotSent && Focused);
    aClipbrdCopy->setEnabled(Focused);
    aExportCSV->setEnabled(Rows);
}

void TfCustomerOrder::EditCustomer()
{
    // A dealer installation keeps its customers' cards to the dealer.
    if (AppConst->FixedDealerId() != 0)
        return;
    QString Name;
    // Only the name on screen is replaced. FModified stays as it is, because SaveHeader does not
    // write the customer.
    if (ShowCustomerDetail(FCustomerId, Name))
        OrderCustomer->SetText(Name);
}

// Lets the user choose a shipping method. The three empty strings stand where PickAddress passes
// its insert, update and delete statements, so this list is for choosing only. Cancelling leaves
// the field as it was.
void TfCustomerOrder::PickShipping()
{
    std::unique_ptr<TfVocab> Picker(
        CreateVocab(QStringLiteral("selectshippingmethod"), sSelectShipping.Text(),
                    QStringLiteral("select _id, sm_name, sm_need_addr from shipping_method  "
                                   "order by sm_order"),
                    QString(), QString(), QString()));
    Picker->AddVocabColumn(sColumnName.Text(), QStringLiteral("sm_name"), Qt::AlignLeft, 300, QString());
    if (Picker->ShowSelect(true)) {
        OrderShipping->SetText(Picker->Grid->FocusedAsString(QStringLiteral("sm_name")));
        // Kept in step with the text above, as the two are saved together.
        OrderShipping->setProperty("Tag", Picker->SelectedId());
        SetFieldError(OrderShipping, false);
        FModified = true;
    }
}

// Works like PickShipping, for payment methods.
void TfCustomerOrder::PickPayment()
{
    std::unique_ptr<TfVocab> Picker(CreateVocab(QStringLiteral("selectpaymentmethod"), sSelectPayment.Text(),
                                                QStringLiteral("select _id, pm_name, pm_need_shipping from "
                                                               "payment_method  order by pm_order"),
                                                QString(), QString(), QString()));
    Picker->AddVocabColumn(sColumnName.Text(), QStringLiteral("pm_name"), Qt::AlignLeft, 300, QString());
    if (Picker->ShowSelect(true)) {
        OrderPayment->SetText(Picker->Grid->FocusedAsString(QStringLiteral("pm_name")));
        OrderPayment->setProperty("Tag", Picker->SelectedId());
        SetFieldError(OrderPayment, false);
        FModified = true;
    }
}

// Lets the user choose one of this customer's addresses. When the setting is exactly 1, the picker
// also gets statements to add, change and delete addresses; with other values these are empty. A
// new row is tied to the customer by the id written into the INSERT, and its uid comes from the
// :gen_guid_str parameter.
void TfCustomerOrder::PickAddress()
{
    const bool Editable = AppConst->AddressRequired() == 1;
    const QString Customer = QString::number(FCustomerId);
    std::unique_ptr<TfVocab> Picker(CreateVocab(
        QStringLiteral("selectaddr"), sSelectAddress.Text(),
        QStringLiteral("select _id, faddress, faddress_uid, fcity from customer_address where fcustomer_id=") +
            Customer,
        Editable ? QStringLiteral("INSERT INTO customer_address (fcustomer_id,faddress,faddress_uid) VALUES(") +
                       Customer + QStringLiteral(",:faddress,:gen_guid_str)")
                 : QString(),
        Editable ? QStringLiteral("UPDATE customer_address SET faddress=:faddress WHERE _id=:_id") : QString(),
        Editable ? QStringLiteral("DELETE FROM customer_address WHERE _ID=:_id") : QString()));
    Picker->AddVocabColumn(sColumnName.Text(), QStringLiteral("faddress"), Qt::AlignLeft, 300, sNewAddress.Text());
    if (Picker->ShowSelect(true)) {
        OrderShippingAddress->SetText(Picker->Grid->FocusedAsString(QStringLiteral("faddress")));
        OrderShippingAddress->setProperty("Tag", Picker->SelectedId());
        // An address is kept under two ids: SaveHeader stores the uid with the order, while the
        // Tag is remembered as the last choice.
        GetAddressUid(Picker->SelectedId(), FAddressUid);
        SetFieldError(OrderShippingAddress, false);
        FModified = true;
    }
}

// Offers the contracts of this customer only, without editing. As with addresses, the uid goes to
// the order and the Tag to the settings.
void TfCustomerOrder::PickContract()
{
    std::unique_ptr<TfVocab> Picker(CreateVocab(
        QStringLiteral("selectcontract"), sSelectContract.Text(),
        QStringLiteral("select _id, fcontract_number, fcontract_uid from customer_contract where fcustomer_id=") +
            QString::number(FCustomerId),
        QString(), QString(), QString()));
    Picker->AddVocabColumn(sColumnName.Text(), QStringLiteral("fcontract_number"), Qt::AlignLeft, 300, QString());
    if (Picker->ShowSelect(true)) {
        OrderShippingContract->SetText(Picker->Grid->FocusedAsString(QStringLiteral("fcontract_number")));
        OrderShippingContract->setProperty("Tag", Picker->SelectedId());
        GetContractUid(Picker->SelectedId(), FContractUid);
        SetFieldError(OrderShippingContract, false);
        FModified = true;
    }
}

// Fills a new order with the choices used last time. A choice is taken over only if its saved id
// is not 0 and the lookup still finds it; otherwise the field stays as LoadHeader left it. Address
// and contract are looked up together with the customer, since they belong to one.
void TfCustomerOrder::RestoreLastChoices()
{
    auto Read = [](const QString &Name) {
        return ConfigIni().ReadInteger(QStringLiteral("config"), WindowKey(Name + QStringLiteral("/Id")), 0);
    };
    // Shared by the lookups below and read only after one has succeeded.
    QString Name, Uid;
    if (const int Id = Read(QStringLiteral("Shipping")); Id && GetShippingMethodName(Id, Name)) {
        OrderShipping->SetText(Name);
        OrderShipping->setProperty("Tag", Id);
    }
    if (const int Id = Read(QStringLiteral("Payment")); Id && GetPaymentMethodName(Id, Name)) {
        OrderPayment->SetText(Name);
        OrderPayment->setProperty("Tag", Id);
    }
    if (const int Id = Read(QStringLiteral("ShippingAddress")); Id && GetAddressById(FCustomerId, Id, Uid, Name)) {
        OrderShippingAddress->SetText(Name);
        OrderShippingAddress->setProperty("Tag", Id);
        FAddressUid = Uid;
    }
    if (const int Id = Read(QStringLiteral("ShippingContract")); Id && GetContractById(FCustomerId, Id, Uid, Name)) {
        OrderShippingContract->SetText(Name);
        OrderShippingContract->setProperty("Tag", Id);
        FContractUid = Uid;
    }
}

// Saves the ids held in the fields' Tag properties. A field without a Tag gives 0, which
// RestoreLastChoices treats as no choice.
void TfCustomerOrder::StoreLastChoices()
{
    auto Write = [](const QString &Name, QWidget *Field) {
        ConfigIni().WriteInteger(QStringLiteral("config"), WindowKey(Name + QStringLiteral("/Id")),
                                 Field->property("Tag").toInt());
    };
    Write(QStringLiteral("Shipping"), OrderShipping);
    Write(QStringLiteral("Payment"), OrderPayment);
    Write(QStringLiteral("ShippingAddress"), OrderShippingAddress);
    Write(QStringLiteral("ShippingContract"), OrderShippingContract);
}

// Does the saving that belongs to closing, once per window, whichever way it is closed. For an
// order already sent, SaveHeader writes nothing.
void TfCustomerOrder::Closing()
{
    if (FClosed)
        return;
    FClosed = true;
    SaveHeader();
    if (FSyncState > 0)
        ClearOrderSyncState(FOrderId);
    // The choices of a new order are remembered even if it was not sent. For an existing order
    // they are stored only by a send.
    if (FIsNewOrder)
        StoreLastChoices();
    SaveFormPosition(this);
}

// Runs before the window is hidden, which SaveHeader needs to see whether the bonus row is
// visible. QDialog::closeEvent then calls reject() for a visible dialog, so Closing is reached
// twice and FClosed stops the second run.
void TfCustomerOrder::closeEvent(QCloseEvent *Event)
{
    Closing();
    QDialog::closeEvent(Event);
}

// Saves first and hides afterwards, for the same reason as closeEvent.
void TfCustomerOrder::reject()
{
    Closing();
    QDialog::reject();
}

// Makes Enter on a line open the quantity dialog. While a cell is being edited the key is left to
// the editor. Otherwise it is consumed even when editing is disabled, so it does not travel on to
// the dialog.
bool TfCustomerOrder::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == Grid && Event->type() == QEvent::KeyPress && !Grid->IsEditing()) {
        const int Key = static_cast<QKeyEvent *>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            if (aCartEditQty->isEnabled())
                aCartEditQty->trigger();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// Opens the order, waits until the user closes the window or sends at once without showing it, and
// passes the results back through the reference arguments. OrderId returns the id of an order
// newly created from the cart. The result is true when the order has a state above 0, whether it
// was sent now or earlier.
bool ShowCustomerOrder(TfFrameBase *EventFrame, int &OrderId, QString &OrderNumber, QString &Annotation, bool SendNow,
                       int CartOrderId, const QString &CartType)
{
    TfCustomerOrder Window(QApplication::activeWindow());
    Window.SetEventFrame(EventFrame);
    Window.OpenOrder(OrderId, CartOrderId, CartType, SendNow);
    if (SendNow) {
        Window.aOrderSendExecute();
        // A window that was never shown gets no close event, so reject() is called to run Closing.
        // The outcome of the send is taken from the state below.
        Window.reject();
    } else {
        Window.exec();
    }
    // Window is a local object, so its results are read here, after closing but before it is
    // destroyed.
    OrderId = Window.OrderId();
    OrderNumber = Window.OrderNumber();
    Annotation = Window.Annotation();
    // A send may have spent bonuses: the main window's notice shows the balance.
    if (AppConst->BonusesEnabled() && fMain)
        fMain->UpdateCustomerNotify();
    return Window.StateId() > 0;
}
