// The cart frame: the tab strip of carts, the lines grid with its totals footer, the line and cart commands and the
// dealer's customer panel.
#include "app/frames/uFrameCart.h"

#include "app/dialogs/uDialogAddToCart.h"
#include "app/dialogs/uVocab.h"

#include "controls/KoTabs.h"
#include "controls/htmlcolors.h"
#include "controls/htmlmarkup.h"
#include "controls/uEditBtnEx.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridColumn.h"
#include "controls/uVTGridDataThread.h"
#include "controls/uVTGridFooterLabel.h"
#include "controls/udialoghtml.h"
#include "controls/usHtmlLabel.h"
#include "core/uAppEnv.h"
#include "core/uCalcPrice.h"
#include "core/uConst.h"
#include "core/uCustomer.h"
#include "core/uFreshenAccount.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "core/uResourceStrings.h"
#include "core/uSettingsKeys.h"
#include "core/uresourcestring.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace
{

// Shows the carts as tabs above a single lines grid and keeps the program's current cart in step
// with the chosen tab. FCarts owns the cart objects, while each tab holds a plain pointer to its
// own. ReloadCart makes the tab's cart current and refreshes the grid; AfterDataLoad then settles
// the stock column, reprices the lines and reports fmCartSwitched to the owner. Editing, picking,
// importing, printing, file choice and text input go through static function objects that can be
// replaced, and an empty one turns its command off.
const TResourceString sCustomerCaption("uframecart.scustomercaption", "Клиент:");
const TResourceString sCartEditQty("uframecart.scarteditqty", "Изменить количество");
const TResourceString sCartPosDelete("uframecart.scartposdelete", "Удалить из корзины");
const TResourceString sClipbrdCopy("uframecart.sclipbrdcopy", "Копировать значение");
const TResourceString sCartExport("uframecart.scartexport", "Экспорт корзины в файл");
const TResourceString sCartImport("uframecart.scartimport", "Импорт корзины из файла");
const TResourceString sCartPrint("uframecart.scartprint", "Печать корзины");
const TResourceString sCartRename("uframecart.scartrename", "Изменить название");
const TResourceString sPrintTitle("uframecart.sprinttitle", "Корзина ");
const TResourceString sCartExportCsv("uframecart.scartexportcsv", "Экспорт корзины в csv файл");
const TResourceString sExportFileName("uframecart.sexportfilename", "Корзина");
const TResourceString sExportTitle("uframecart.sexporttitle", "Сохранить таблицу заказа");
const TResourceString sExportFilter("uframecart.sexportfilter", "Текстковый файл с разделителем ; (*.csv)");

const TResourceString msgerrorlastcartdelete("uframecart.msgerrorlastcartdelete", "Нельзя удалить последнюю корзину!");
const TResourceString msgquestioncartdelete("uframecart.msgquestioncartdelete",
                                            "<b>Удалить</b> корзину: «%1» <br>и ее содержимое?");
const TResourceString msgquestioncartrename("uframecart.msgquestioncartrename", "Изменить название");
const TResourceString msgquestioncartrenamecaption("uframecart.msgquestioncartrenamecaption", "Название");
const TResourceString smsgcartsavedtofile("uframecart.smsgcartsavedtofile", "Файл «%1» сохранен по пути: «%2»");
const TResourceString smsgcartexportfailed("uframecart.smsgcartexportfailed", "Не удалось сохранить файл «%1»: %2");

constexpr int TabStripHeight = 28;
constexpr int FooterHeight = 22;
constexpr int ClientPanelWidth = 220;
constexpr int LoginModeDealer = 3;

// Created on first use. The QPointer becomes null by itself when the frame is deleted, so
// ActiveFrameCart returns either a live frame or null.
QPointer<TfFrameCart> &Instance()
{
    static QPointer<TfFrameCart> frame;
    return frame;
}

// The shortcuts work while the focus is in Owner or one of its children. For that the action has
// to be added to Owner; being its child object is not enough.
QAction *CartAction(QWidget *Owner, const char *Name, const QString &Caption, QList<QKeySequence> Keys = {})
{
    auto *action = new QAction(Caption, Owner);
    action->setObjectName(QLatin1String(Name));
    action->setShortcuts(Keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Owner->addAction(action);
    return action;
}

// Decimals of a float format such as "0.00".
int FormatDecimals(const QString &Format)
{
    // Counts the characters after the point: "0.00" has size 4 and its point at 1, which gives 2.
    // A format without a point gives 0.
    const qsizetype dot = Format.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : int(Format.size() - dot - 1);
}

} // namespace

TCartLineDialog TfFrameCart::LineDialog = [](TVTGrid &Grid, int ProductId, QString &OptionsText, int &OptionsId,
                                             double &Amount, double &Price, double &BasePrice, double &Quantity,
                                             int CartOrderId) {
    return ShowAddToCart(TfDialogAddToCart::CartMode, Grid, ProductId, OptionsText, OptionsId, Amount, Price, BasePrice,
                         Quantity, CartOrderId);
};
// ChosenId is written only when the picker was accepted, so the caller's value survives a cancel.
// The picker is freed on both returns.
TPickerDialog TfFrameCart::PickerDialog = [](const TPickerRequest &Request, int &ChosenId) {
    std::unique_ptr<TfVocab> picker(CreateVocab(Request.Name, Request.Caption, Request.SelectSQL, Request.InsertSQL,
                                                Request.UpdateSQL, Request.DeleteSQL));
    for (const TPickerColumn &column : Request.Columns)
        picker->AddVocabColumn(column.Caption, column.Field, Qt::AlignLeft, column.Width, column.Default);
    if (!picker->ShowSelect(true))
        return false;
    ChosenId = picker->SelectedId();
    return true;
};
// Empty until set from outside; UpdateActions keeps the import command disabled for as long, and
// the print command likewise for PrintDialog.
TCartImportDialog TfFrameCart::ImportDialog;
TGridPrintDialog TfFrameCart::PrintDialog;
TSaveFileDialog TfFrameCart::SaveFileDialog = [](QWidget *Parent, const QString &Caption, const QString &Start,
                                                 const QString &Filter) {
    return QFileDialog::getSaveFileName(Parent, Caption, Start, Filter);
};
// Text is both the starting value and the result, and it changes only when the user confirms.
TTextInputDialog TfFrameCart::TextInputDialog = [](QWidget *Parent, const QString &Caption, const QString &Prompt,
                                                   QString &Text) {
    bool ok = false;
    const QString answer = QInputDialog::getText(Parent, Caption, Prompt, QLineEdit::Normal, Text, &ok);
    if (ok)
        Text = answer;
    return ok;
};

TfFrameCart *ActiveFrameCart()
{
    return Instance().data();
}

TfFrameCart::TfFrameCart(QWidget *Parent, TCartFocusEvent FocusHandler)
    : TfFrameBase(Parent), FOnFocus(std::move(FocusHandler))
{
    setObjectName(QStringLiteral("FRAME_CART"));
    FViewId = AppConst->CartViewId();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateTabs();
    layout->addWidget(FTabs);

    auto *body = new QWidget(this);
    auto *bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    CartTab = new QWidget(body);
    CartTab->setObjectName(QStringLiteral("CartTab"));
    auto *cartLayout = new QVBoxLayout(CartTab);
    cartLayout->setContentsMargins(0, 0, 0, 0);
    cartLayout->setSpacing(0);
    CreateGrid();
    cartLayout->addWidget(FGrid, 1);
    pFooter = new QWidget(CartTab);
    pFooter->setObjectName(QStringLiteral("pFooter"));
    pFooter->setFixedHeight(FooterHeight);
    cartLayout->addWidget(pFooter);
    bodyLayout->addWidget(CartTab, 1);
    CreateClientPanel();
    bodyLayout->addWidget(pClientData);
    pCartData = new QWidget(body);
    pCartData->setObjectName(QStringLiteral("pCartData"));
    pCartData->hide();
    layout->addWidget(body, 1);

    // The actions need the grid, the tabs and the customer widgets' frame to exist, because
    // UpdateActions reads the grid's focus and the current tab at once.
    CreateActions();
    Instance() = this;
    LoadCarts();
    // The first cart at start; a frame made anew while the program runs (after a catalog installation) keeps the
    // cart the user was working in.
    int current = 0;
    // Finds the tab whose order is the program's current cart; without a match the first tab is
    // used.
    for (int i = 0; i < FTabs->TabCount(); ++i)
        if (static_cast<TCartObject *>(FTabs->GetTabData(i)->Object)->OrderId == AppConst->CurrentCart())
            current = i;
    if (FTabs->TabCount() > 0)
        FTabs->SetTabIndex(current);
    UpdateMargin();
}

TfFrameCart::~TfFrameCart()
{
    // The running customer check is stopped first, so that it does not report into a frame being
    // taken down.
    FCustomerCheck.Cancel();
    // A newer frame may already have registered itself before this one is destroyed; its entry
    // must stay.
    if (Instance() == this)
        Instance() = nullptr;
    FGrid->CloseData();
    // The tabs point into FCarts, which is destroyed only after this body, so they are emptied
    // while the carts still exist.
    FTabs->ClearTabs();
}

void TfFrameCart::CreateTabs()
{
    FTabs = new TKoTabs(this);
    FTabs->setObjectName(QStringLiteral("CartTabs"));
    FTabs->setFixedHeight(TabStripHeight);
    QFont font = FTabs->font();
    font.setPointSize(9);
    FTabs->setFont(font);
    QPalette palette = FTabs->palette();
    palette.setColor(QPalette::WindowText, HTMLColorToQColor(HTMLColorByName(QStringLiteral("clwindowtext"))));
    FTabs->setPalette(palette);
    FTabs->TabAngle = 0;
    FTabs->TabIndentXInner = 2;
    FTabs->TabIndentInit = 2;
    FTabs->TabIndentTop = 1;
    FTabs->TabIndentXSize = 13;
    FTabs->TabWidthMin = 18;
    FTabs->TabDragEnabled = true;
    FTabs->TabDragOutEnabled = false;
    FTabs->TabDoubleClickClose = false;
    FTabs->TabDoubleClickPlus = false;
    FTabs->ColorBg = HTMLColorByName(QStringLiteral("clwindow"));
    FTabs->ColorBorderActive = HTMLColorByName(QStringLiteral("clactiveborder"));
    FTabs->ColorBorderPassive = HTMLColorByName(QStringLiteral("clactiveborder"));
    FTabs->ColorTabActive = HTMLColorByName(QStringLiteral("clwindow"));
    FTabs->ColorTabPassive = HTMLColorByName(QStringLiteral("clbtnface"));
    FTabs->ColorTabOver = HTMLColorByName(QStringLiteral("clbtnface"));
    FTabs->ColorCloseBg = clNone;
    // The bytes stand in the order blue, green, red: D5 is 213, C9 is 201 and BD is 189, which
    // makes RGB(189,201,213).
    FTabs->ColorCloseBgOver = 0xD5C9BD;     // RGB(189,201,213)
    FTabs->ColorCloseBorderOver = 0xB0B0B0; // RGB(176,176,176)
    FTabs->ColorCloseX = FTabs->ColorCloseXOver = 0x808080;
    FTabs->ColorArrow = FTabs->ColorArrowOver = 0x808080;

    // Read once when the frame is made and captured by value below, so a later change of the
    // setting takes effect only in a new frame. A single cart has no plus button, close button or
    // tab menu.
    const bool several = AppConst->MultipleCarts() == 1;
    FTabs->TabShowPlus = several;
    if (!several)
        FTabs->TabShowClose = 0;
    FTabs->OnTabPlusClick = [this](TKoTabs *) { NewCartTab(); };
    FTabs->OnTabRightClick = [this, several](TKoTabs *Sender, int X, int Y, int) {
        if (several)
            CartTabsPopupMenu->popup(Sender->mapToGlobal(QPoint(X, Y)));
    };
    FTabs->OnTabClick = [this](TKoTabs *Sender) {
        if (Sender->GetTabData(Sender->TabIndex()))
            ReloadCart();
    };
    // DeleteCartTab removes the cart but not the tab; its result tells the strip whether the tab
    // may go.
    FTabs->OnTabClose = [this](TKoTabs *, int Index, bool &CanClose, bool &) { CanClose = DeleteCartTab(Index); };
    // A move with a negative position on either side is not stored.
    FTabs->OnTabMove = [this](TKoTabs *, int From, int To) {
        if (From >= 0 && To >= 0)
            StoreTabOrder();
    };
}

void TfFrameCart::CreateGrid()
{
    FGrid = new TVTGrid(this);
    FGrid->setObjectName(QStringLiteral("cart"));
    // Without the application environment there is no settings file to hand over, and the grid
    // works without one.
    if (AppEnvReady())
        FGrid->SetIniFile(&ConfigIni());
    FGrid->SetDelayOpen(false);
    FGrid->SetFilterSupport(true);
    FGrid->SetSortSupport(true);
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so it is mapped from the viewport and not from
    // the grid, whose header would shift it.
    connect(FGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &At) { CartPopupMenu->popup(FGrid->viewport()->mapToGlobal(At)); });
    // Reads the cart that is current when the grid asks, so switching tabs needs no new handler.
    // Without a cart the order id is 0. Lines come in the order of their _id.
    FGrid->OnGetSQL = [this](TVTGrid &, QString &SQL) {
        const TCartObject *cart = CurrentCart();
        SQL = QStringLiteral("select op.*, 0.0 as FAMOUNTBASECALC,0.0 as FAMOUNTDISCCALC,0.0 as FAMOUNTDISPCALC from "
                             "customer_order_product op where op.forder_id=%1 order by op._id ")
                  .arg(cart ? cart->OrderId : 0);
    };
    // Captures nothing from the frame; the view it needs comes with Load, where ReloadCart put it
    // through SetIDViewPort.
    FGrid->OnCreateNativeQuery = [](TVTGridDataThread &Load, std::unique_ptr<TNativeQuery> &Query) {
        Query = WithCalcPrice(NewOrdersQuery(), Load.IDViewPort());
    };
    FGrid->OnFocusChange = [this](TVTGrid &Grid, TVTGridDataClass *, int) {
        UpdateActions();
        if (FOnFocus)
            FOnFocus(Grid);
    };
    // Enter and a double click both run the edit action, so they obey the same enabled state as
    // the menu.
    FGrid->OnUTF8KeyPress = [this](TVTGrid &, QString &Key) {
        if (Key == QLatin1String("\r") && aCartEditQty->isEnabled())
            aCartEditQty->trigger();
    };
    connect(FGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (aCartEditQty->isEnabled())
            aCartEditQty->trigger();
    });
    FGrid->OnFooterControlCreate = [this](TVTGrid &, TVTGridColumn &Column, QWidget *&Control) {
        FooterControl(Column, Control);
    };
    FGrid->OnAfterDataLoad = [this](TVTGrid &) { AfterDataLoad(); };
    // Removing a row changes only the sums, so the remaining lines are not repriced.
    FGrid->OnAfterDataDelete = [this](TVTGrid &) { RefreshTotals(); };
}

void TfFrameCart::CreateClientPanel()
{
    pClientData = new QWidget(this);
    pClientData->setObjectName(QStringLiteral("pClientData"));
    pClientData->setFixedWidth(ClientPanelWidth);
    auto *layout = new QVBoxLayout(pClientData);
    layout->setContentsMargins(4, 4, 4, 4);
    // The dealer's customer field: its caption says what it is, its button always shows that it opens a picker.
    LabelCustomer = new QLabel(sCustomerCaption.Text(), pClientData);
    LabelCustomer->setObjectName(QStringLiteral("LabelCustomer"));
    layout->addWidget(LabelCustomer);
    EditCustomer = new TEditButtonEx(pClientData);
    EditCustomer->setObjectName(QStringLiteral("EditCustomer"));
    EditCustomer->SetDirectInput(false);
    EditCustomer->LoadGlyphFromResource(QStringLiteral("VTG_BTNSELECT"));
    EditCustomer->OnButtonClick = [this](TEditButtonEx &) { PickCustomer(); };
    layout->addWidget(EditCustomer);
    CustomerInfo = new TsHtmlLabel(pClientData);
    CustomerInfo->setObjectName(QStringLiteral("CustomerInfo"));
    CustomerInfo->SetWordWrap(true);
    layout->addWidget(CustomerInfo, 1);
    // Stays hidden until ReloadCart finds the dealer login mode.
    pClientData->hide();
}

void TfFrameCart::CreateActions()
{
    aCartEditQty = CartAction(this, "aCartEditQty", sCartEditQty.Text());
    // Delete and the copy keys are heard anywhere inside the frame; UpdateActions limits them to
    // moments when the grid itself has the focus.
    aCartPosDelete = CartAction(this, "aCartPosDelete", sCartPosDelete.Text(), {Qt::Key_Delete});
    aClipbrdCopy = CartAction(this, "aClipbrdCopy", sClipbrdCopy.Text(),
                              {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    aCartExport = CartAction(this, "aCartExport", sCartExport.Text());
    aCartImport = CartAction(this, "aCartImport", sCartImport.Text());
    aCartPrint = CartAction(this, "aCartPrint", sCartPrint.Text());
    aCartRename = CartAction(this, "aCartRename", sCartRename.Text());

    connect(aCartEditQty, &QAction::triggered, this, [this] { EditLine(); });
    connect(aCartPosDelete, &QAction::triggered, this, [this] { DeleteLine(); });
    connect(aClipbrdCopy, &QAction::triggered, this, [this] { FGrid->CopyCellToClipboard(); });
    connect(aCartExport, &QAction::triggered, this, [this] { ExportCart(); });
    connect(aCartImport, &QAction::triggered, this, [this] {
        if (ImportDialog && CurrentCart())
            ImportDialog(this, CurrentCart()->OrderId, *FGrid);
    });
    connect(aCartPrint, &QAction::triggered, this, [this] {
        if (PrintDialog)
            PrintDialog(*FGrid, sPrintTitle.Text());
    });
    connect(aCartRename, &QAction::triggered, this, [this] { RenameCurrentCart(); });

    CartPopupMenu = new QMenu(this);
    CartPopupMenu->setObjectName(QStringLiteral("CartPopupMenu"));
    CartPopupMenu->addAction(aCartEditQty);
    CartPopupMenu->addAction(aCartPosDelete);
    CartPopupMenu->addSeparator();
    CartPopupMenu->addAction(aClipbrdCopy);
    CartPopupMenu->addSeparator();
    CartPopupMenu->addAction(aCartImport);
    // The menu names the file kind.
    QAction *exportItem = CartPopupMenu->addAction(sCartExportCsv.Text());
    // The menu item has its own caption, so it is a separate action that passes its click on to
    // aCartExport. The connection after it copies the enabled state, which would otherwise not
    // follow.
    connect(exportItem, &QAction::triggered, aCartExport, &QAction::trigger);
    connect(aCartExport, &QAction::changed, exportItem,
            [this, exportItem] { exportItem->setEnabled(aCartExport->isEnabled()); });
    CartPopupMenu->addSeparator();
    CartPopupMenu->addAction(aCartPrint);
    // Rows can appear or vanish without a focus change, so the states are worked out again just
    // before the menu opens.
    connect(CartPopupMenu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });

    CartTabsPopupMenu = new QMenu(this);
    CartTabsPopupMenu->setObjectName(QStringLiteral("CartTabsPopupMenu"));
    CartTabsPopupMenu->addAction(aCartRename);

    // The grid's focus decides some of the actions.
    FFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this] { UpdateActions(); });
    UpdateActions();
}

void TfFrameCart::SetImages(TImageList *Toolbar16)
{
    FTabs->Images = Toolbar16;
    FGrid->SetImages(Toolbar16);
    CustomerInfo->SetImages(Toolbar16);
    FTabs->update();
}

// Deleting, copying, exporting and printing need the focus in the grid. Editing, importing and
// renaming do not, so they also work from elsewhere in the frame.
void TfFrameCart::UpdateActions()
{
    const bool focused = FGrid->hasFocus();
    const bool rows = FGrid->DataLoaded() && FGrid->GetRecordCount() > 0;
    // The focused row counts only when the data is loaded and has records.
    const bool row = rows && FGrid->FocusedData();
    aCartEditQty->setEnabled(row && LineDialog);
    aCartPosDelete->setEnabled(focused && row);
    aClipbrdCopy->setEnabled(focused && row);
    aCartExport->setEnabled(focused && rows);
    aCartImport->setEnabled(bool(ImportDialog));
    aCartPrint->setEnabled(focused && rows && PrintDialog);
    aCartRename->setEnabled(CurrentCart());
}

// ---- carts and tabs ----------------------------------------------------------------------------------------------

void TfFrameCart::LoadCarts()
{
    // Each cart is moved out of the loaded list, and AddCartTab passes it on to FCarts.
    for (std::unique_ptr<TCartObject> &cart : LoadCartObjects())
        AddCartTab(std::move(cart));
    // A first cart, so that what is added to "the cart" always has one.
    if (FCarts.empty())
        AddCartTab(CreateCartObject(NewCartTitle(0), AppConst->StockField(), AppConst->CurrentCustomerId()));
    RecolorTabs();
}

// The tab takes the plain pointer before the owner is moved. The cart itself does not move when
// FCarts grows, so the pointer in the tab stays good.
void TfFrameCart::AddCartTab(std::unique_ptr<TCartObject> Cart)
{
    FTabs->AddTab(-1, CartTabCaption(Cart->Title), Cart.get());
    FCarts.push_back(std::move(Cart));
}

// Null when there is no current tab, and also while DeleteCartTab has cleared the tab's object but
// the strip has not yet removed the tab.
TCartObject *TfFrameCart::CurrentCart() const
{
    TKoTabData *tab = FTabs->GetTabData(FTabs->TabIndex());
    return tab ? static_cast<TCartObject *>(tab->Object) : nullptr;
}

// Sets every tab, so it also takes away the colour DeleteCartTab puts on a tab while it asks.
void TfFrameCart::RecolorTabs()
{
    for (int i = 0; i < FTabs->TabCount(); ++i)
        FTabs->GetTabData(i)->Color = i == FTabs->TabIndex() ? CurrentCartTabColor : clNone;
    FTabs->update();
}

// Collects the carts' Id, not their OrderId, from left to right. Every tab must have its cart
// here, so it may not run between the clearing of a tab's object and the removal of the tab.
void TfFrameCart::StoreTabOrder()
{
    std::vector<int> ids;
    for (int i = 0; i < FTabs->TabCount(); ++i)
        ids.push_back(static_cast<TCartObject *>(FTabs->GetTabData(i)->Object)->Id);
    StoreCartOrder(ids);
}

void TfFrameCart::NewCartTab()
{
    // The count before adding is also the position of the new tab: with three tabs, 0 to 2, the
    // new one is 3.
    const int index = FTabs->TabCount();
    AddCartTab(CreateCartObject(NewCartTitle(index), AppConst->StockField(), AppConst->CurrentCustomerId()));
    StoreTabOrder();
    FTabs->SetTabIndex(index);
}

// True lets the strip remove the tab; on false the cart and its tab both stay.
bool TfFrameCart::DeleteCartTab(int Index)
{
    TKoTabData *tab = FTabs->GetTabData(Index);
    if (!tab)
        return false;
    // The last cart is kept, so there is always a current cart to add to, and the choice of a
    // neighbour below always finds one.
    if (FTabs->TabCount() < 2) {
        MsgError(msgerrorlastcartdelete);
        return false;
    }
    // Brings the tab to the front before asking, so the question is about the cart the user sees.
    if (FTabs->TabIndex() != Index)
        FTabs->SetTabIndex(Index);
    tab->Color = DeletingCartTabColor;
    FTabs->update();
    auto *cart = static_cast<TCartObject *>(tab->Object);
    // The question is markup, so the title is escaped; a name containing "<" would otherwise be
    // read as a tag.
    if (MsgQuestion(msgquestioncartdelete.arg(HTMLEscape(cart->Title))) != mrYes) {
        RecolorTabs();
        return false;
    }
    DeleteCart(cart->Id, cart->OrderId);
    // Nothing may be added under the deleted cart's id: the neighbour that becomes current is the program's cart at
    // once, and is loaded as soon as the strip has removed the tab.
    const int next = Index + 1 < FTabs->TabCount() ? Index + 1 : Index - 1;
    AppConst->SetCurrentCart(static_cast<TCartObject *>(FTabs->GetTabData(next)->Object)->OrderId);
    // Cleared before the cart is freed below, so that CurrentCart returns null instead of a
    // pointer to a destroyed cart.
    tab->Object = nullptr;
    auto owned = std::find_if(FCarts.begin(), FCarts.end(), [cart](const auto &Item) { return Item.get() == cart; });
    if (owned != FCarts.end())
        FCarts.erase(owned);
    // Runs from the event loop, after this handler has returned and the strip has dropped the tab.
    // The index is then fitted to the new count: with the last of three tabs gone, 2 becomes 1.
    // Having the frame as context cancels the call if the frame is destroyed first.
    QTimer::singleShot(0, this, [this] {
        FTabs->SetTabIndex(std::clamp(FTabs->TabIndex(), 0, FTabs->TabCount() - 1));
        StoreTabOrder();
    });
    return true;
}

void TfFrameCart::RenameCurrentCart()
{
    TCartObject *cart = CurrentCart();
    if (!cart || !TextInputDialog)
        return;
    // The dialog works on a copy, so a cancel leaves the cart's title as it was.
    QString title = cart->Title;
    if (!TextInputDialog(this, msgquestioncartrename, msgquestioncartrenamecaption, title))
        return;
    RenameCart(*cart, title);
    FTabs->GetTabData(FTabs->TabIndex())->Caption = CartTabCaption(title);
    FTabs->update();
}

// ---- lines ---------------------------------------------------------------------------------------------------------

int TfFrameCart::DataIndex(int &Cached, const char *Field) const
{
    // A negative value means not looked up yet. A field the data lacks stays negative and is
    // searched for again at the next call, and callers have to expect that.
    if (Cached < 0)
        Cached = FGrid->FieldIndexByName(QLatin1String(Field));
    return Cached;
}

// Starts the load of the current tab's cart. The work that needs the lines, including the
// fmCartSwitched report, waits for AfterDataLoad.
void TfFrameCart::ReloadCart()
{
    RecolorTabs();
    const bool dealer = AppConst->LoginMode() == LoginModeDealer;
    pClientData->setVisible(dealer);
    // The panel is filled once, as soon as a customer is known; later changes come through
    // PickCustomer.
    if (dealer && !FClientFilled && AppConst->CurrentCustomerId() != 0)
        FillClientData();
    // The positions belong to the previous result set. They are dropped before the refresh,
    // because AfterDataLoad looks them up again in the new one.
    FProductIdIndex = FQtyIndex = FPriceIndex = FAmountIndex = FStateIndex = -1;
    TCartObject *cart = CurrentCart();
    // No later load will report this case, so the empty grid and the null cart are reported here.
    if (!cart) {
        FGrid->CloseData();
        DoFrameEvent(fmCartSwitched, nullptr);
        return;
    }
    // Set before the refresh, so code that asks for the current cart during the load gets the one
    // being loaded.
    AppConst->SetCurrentCart(cart->OrderId);
    FGrid->SetIDViewPort(FViewId);
    FGrid->RefreshData();
}

void TfFrameCart::AfterDataLoad()
{
    TCartObject *cart = CurrentCart();
    if (cart) {
        // With fewer than two stock columns to choose from, the cart simply takes the program's.
        // Otherwise the cart's own column wins and becomes the program's, and the owner hears of
        // it only if the two differ by more than letter case. This comes before RecalcCart, so
        // both agree when the lines are repriced.
        if (GetCustomer()->StateTypes().size() < 2) {
            cart->StateType = AppConst->StockField();
        } else if (cart->StateType.compare(AppConst->StockField(), Qt::CaseInsensitive) != 0) {
            AppConst->SetStockField(cart->StateType);
            DoFrameEvent(fmPricesChanged, cart);
        }
        RecalcCart();
    }
    FGrid->PlaceColumnControls();
    UpdateActions();
    DoFrameEvent(fmCartSwitched, cart);
}

// Reprices the loaded lines and copies the changed results into the grid rows. Returns true when
// at least one line changed, and false also when nothing is loaded or a required field is missing.
bool TfFrameCart::RecalcCart()
{
    if (!FGrid->DataLoaded() || !CurrentCart())
        return false;
    const int productIndex = DataIndex(FProductIdIndex, "fproduct_id");
    const int qtyIndex = DataIndex(FQtyIndex, "FQTY");
    const int priceIndex = DataIndex(FPriceIndex, "FPRICE");
    const int amountIndex = DataIndex(FAmountIndex, "FAMOUNT");
    const int stateIndex = DataIndex(FStateIndex, "FSTATE");
    const int attrIndex = FGrid->FieldIndexByName(QStringLiteral("FATTRLIST"));
    const int optionsIndex = FGrid->FieldIndexByName(QStringLiteral("foptions_id"));
    // Product, quantity, price and amount are required. State, attributes and options may be
    // missing; they are then passed as 0 or empty and not written back.
    if (productIndex < 0 || qtyIndex < 0 || priceIndex < 0 || amountIndex < 0)
        return false;
    std::vector<TOrderLine> lines;
    std::vector<TVTGridDataClass *> rows;
    for (int node = 0; node < FGrid->GetRecordCount(); ++node) {
        TVTGridDataClass *row = FGrid->NodeData(node);
        if (!row)
            continue;
        // Both lists grow together and a null row is left out of both, so entry i of the result
        // belongs to rows[i] even where i is not the grid's node number.
        rows.push_back(row);
        lines.push_back({row->ID(), row->AsInteger(productIndex), row->AsFloat(qtyIndex), row->AsFloat(priceIndex),
                         row->AsFloat(amountIndex), attrIndex >= 0 ? row->AsString(attrIndex) : QString(),
                         stateIndex >= 0 ? row->AsFloat(stateIndex) : 0.0,
                         optionsIndex >= 0 ? row->AsInteger(optionsIndex) : 0});
    }
    // Made on the first recalculation and kept for the later ones.
    if (!FWriter)
        FWriter = NewOrdersQuery();
    // The lookup is set up for just the products in these lines, then passed by reference so that
    // the prepared object is used and not a copy.
    FLookup.Reset(LineProductIds(lines));
    const TRepriceResult result = RepriceCartLines(lines, std::ref(FLookup), FWriter.get());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TRepricedLine &line = result.Lines[i];
        if (!line.Changed)
            continue;
        TVTGridDataClass *row = rows[i];
        row->SetAsFloat(qtyIndex, MoneyToDouble(line.Qty));
        row->SetAsFloat(priceIndex, MoneyToDouble(line.Price));
        row->SetAsFloat(amountIndex, MoneyToDouble(line.Amount));
        // The state is set both as a float and as an integer, so either way of reading the cell
        // gives the new value; the integer drops any fraction.
        if (stateIndex >= 0) {
            row->SetAsFloat(stateIndex, line.State);
            row->SetAsInteger(stateIndex, int(line.State));
        }
        if (attrIndex >= 0)
            row->SetAsString(attrIndex, line.AttrList);
        // The values come from the repricing and not from typing, so the row is not left marked as
        // edited.
        row->SetModified(false);
    }
    // Unchanged lines leave the sums as they were, so the totals are worked out again only when
    // needed.
    if (result.Changed)
        RefreshTotals();
    return result.Changed;
}

void TfFrameCart::RefreshTotals()
{
    // The sums come first, because FooterControl prints Column.Total().
    FGrid->CalcTotals();
    FGrid->PlaceColumnControls();
    FGrid->viewport()->update();
}

// Only the name column and columns with totals ask for a label; the name column carries the
// caption and the others their sum.
void TfFrameCart::FooterControl(TVTGridColumn &Column, QWidget *&Control)
{
    const bool name = Column.FieldName().compare(QLatin1String("fname"), Qt::CaseInsensitive) == 0;
    TsHtmlLabel *label = GridFooterLabel(*FGrid, pFooter, Column, Control, name || Column.Totals());
    if (!label)
        return;
    // The caption of the totals stands whole even over a narrow name column.
    label->setProperty(GridControlGrowsLeft, name);
    // A sum is printed with as many decimals as the grid's float format has: with "0.00", 1234.5
    // is shown as 1234.50.
    if (name)
        label->SetCaption(CartFooterMarkup(Qt::AlignRight, sgridtotal));
    else
        label->SetCaption(CartFooterMarkup(Column.Alignment(),
                                           QString::number(Column.Total(), 'f', FormatDecimals(FGrid->FloatFormat()))));
}

void TfFrameCart::EditLine()
{
    TVTGridDataClass *row = FGrid->FocusedData();
    TCartObject *cart = CurrentCart();
    if (!row || !cart || !LineDialog)
        return;
    // The dialog gets copies by reference and may change them; the grid row stays as it was unless
    // the dialog is confirmed.
    QString options = FGrid->FocusedAsString(QStringLiteral("foptions"));
    int optionsId = FGrid->FocusedAsInteger(QStringLiteral("foptions_id"));
    double amount = FGrid->FocusedAsFloat(QStringLiteral("FAMOUNT"));
    double price = FGrid->FocusedAsFloat(QStringLiteral("FPRICE"));
    double basePrice = FGrid->FocusedAsFloat(QStringLiteral("FBASEPRICE"));
    double quantity = FGrid->FocusedAsFloat(QStringLiteral("FQTY"));
    if (!LineDialog(*FGrid, FGrid->FocusedAsInteger(QStringLiteral("fproduct_id")), options, optionsId, amount, price,
                    basePrice, quantity, cart->OrderId))
        return;
    // What the dialog stored is what counts: values a line cannot hold are never shown as the line's; the lines are
    // read again instead.
    if (!IsCartLineQuantity(quantity) || !std::isfinite(price) || !std::isfinite(amount) || !std::isfinite(basePrice)) {
        ReloadCart();
        return;
    }
    // Updates the one row in place, which keeps the focus and scroll position that a reload could
    // lose. The sums follow, and then the owner is told.
    ShowChangedLine(*FGrid, price, quantity, amount, basePrice);
    RefreshTotals();
    DoFrameEvent(fmCartSwitched, cart);
}

void TfFrameCart::DeleteLine()
{
    TVTGridDataClass *row = FGrid->FocusedData();
    TCartObject *cart = CurrentCart();
    if (!row || !cart)
        return;
    // The product name is escaped because the question is markup.
    if (MsgQuestion(msgquestioncartpositiondelete.arg(HTMLEscape(FGrid->FocusedAsString(QStringLiteral("fname"))))) !=
        mrYes)
        return;
    // The stored line goes first, while row still exists to give its ID; the grid record is
    // removed after it. The totals follow through OnAfterDataDelete.
    DeleteOrderLine(row->ID(), cart->OrderId);
    FGrid->DeleteFocusedRecord();
    DoFrameEvent(fmCartSwitched, cart);
}

void TfFrameCart::ExportCart()
{
    if (!SaveFileDialog)
        return;
    const QString key = WindowSettingKey(objectName(), QStringLiteral("ExportCartDialog/FileName"));
    // The last chosen file is offered again; the first time it is a default name in the data
    // folder.
    const QString saved = ConfigReadString(key, DataDir + sExportFileName.Text() + QStringLiteral(".csv"));
    QString fileName = SaveFileDialog(this, sExportTitle.Text(), saved, sExportFilter.Text());
    if (fileName.isEmpty())
        return;
    // Only a name without a suffix gets one: "order" becomes "order.csv", while "order.txt" stays.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".csv");
    // Stored before the export, so the next attempt starts from this name even if writing fails.
    ConfigWriteString(key, fileName);
    const QFileInfo file(fileName);
    try {
        FGrid->ExportToCSV(fileName);
    } catch (const std::exception &Error) {
        MsgError(smsgcartexportfailed.arg(HTMLEscape(file.fileName()), HTMLEscape(QString::fromUtf8(Error.what()))));
        return;
    }
    MsgInformation(smsgcartsavedtofile.arg(HTMLEscape(file.fileName()), HTMLEscape(file.absolutePath())));
}

// ---- values and messages -----------------------------------------------------------------------------------------

void TfFrameCart::Notify(int Code, QObject *)
{
    switch (Code) {
    case fmCartChanged:
    case fmReloadCart:
        ReloadCart();
        break;
    // Only the cart's stock column is updated, without a reload. AfterDataLoad itself sends
    // fmPricesChanged, so if the owner passes it back here, no new load starts.
    case fmPricesChanged:
        UpdateCartStockColumn();
        break;
    default:
        break;
    }
}

void TfFrameCart::UpdateCartStockColumn()
{
    if (TCartObject *cart = CurrentCart())
        UpdateCartStateType(*cart, AppConst->StockField());
}

// Offers the footer sums as "quantity" and "total", in any letter case. An unknown name, a missing
// column or a column without totals gives 0.
double TfFrameCart::GetFloatValue(const QString &Name)
{
    const char *field = nullptr;
    if (Name.compare(QLatin1String("quantity"), Qt::CaseInsensitive) == 0)
        field = "fqty";
    else if (Name.compare(QLatin1String("total"), Qt::CaseInsensitive) == 0)
        field = "famount";
    if (!field)
        return 0;
    const TVTGridColumn *column = FGrid->GridColumnByIndex(FGrid->GridColumnIndexByField(QLatin1String(field)));
    return column && column->Totals() ? column->Total() : 0;
}

int TfFrameCart::GetIntValue(const QString &Name)
{
    // The value is the cart's OrderId, the number its lines are selected by, and not its Id; 0
    // means no cart.
    if (Name.compare(QLatin1String("cartid"), Qt::CaseInsensitive) == 0)
        return CurrentCart() ? CurrentCart()->OrderId : 0;
    return 0;
}

void TfFrameCart::GetCartStockColumn(QString &Text) const
{
    const TCartObject *cart = CurrentCart();
    Text = cart ? cart->StateType : QString();
}

bool TfFrameCart::GetProductTotals(int ProductId, double &Qty, double &Amount) const
{
    // Cleared first, so the caller gets 0 and 0 together with every false result.
    Qty = 0;
    Amount = 0;
    if (!FGrid->DataLoaded() || FGrid->GetRecordCount() == 0)
        return false;
    const int productIndex = DataIndex(FProductIdIndex, "fproduct_id");
    const int qtyIndex = DataIndex(FQtyIndex, "FQTY");
    const int amountIndex = DataIndex(FAmountIndex, "FAMOUNT");
    for (int node = 0; node < FGrid->GetRecordCount(); ++node) {
        const TVTGridDataClass *row = FGrid->NodeData(node);
        // The search ends at the first line with this product, and the values are that line's.
        if (row && row->AsInteger(productIndex) == ProductId) {
            Qty = row->AsFloat(qtyIndex);
            Amount = row->AsFloat(amountIndex);
            return true;
        }
    }
    return false;
}

void TfFrameCart::UpdateMargin()
{
    // The strip and the footer, 28 and 22, make a margin of 50, so the frame turns into the
    // collapsed band once no height is left for the lines.
    SetMargin(FTabs->height() + pFooter->height());
}

void TfFrameCart::resizeEvent(QResizeEvent *Event)
{
    // The base sets the look for the new size first. SetMargin returns at once when the margin is
    // the same, so an ordinary resize costs no second pass.
    TfFrameBase::resizeEvent(Event);
    UpdateMargin();
}

// ---- the dealer's customer ---------------------------------------------------------------------------------------

void TfFrameCart::FillClientData()
{
    const TCustomer *customer = GetCustomer();
    // Keeps ReloadCart from filling the panel again at each tab switch.
    FClientFilled = true;
    FClientId = customer->Id();
    EditCustomer->SetText(customer->DisplayName());
    CustomerInfo->SetCaption(CartCustomerInfo(*customer));
}

void TfFrameCart::PickCustomer()
{
    if (!PickerDialog)
        return;
    const int dealer = AppConst->FixedDealerId();
    int chosen = 0;
    // A cancelled picker and an id of 0 or less both leave the current customer alone.
    if (!PickerDialog(DealerCustomerPicker(dealer, AppConst->CategoryVariantId()), chosen) || chosen <= 0)
        return;
    TCustomer *customer = GetCustomer();
    // Customers the dealer added in the picker join the list.
    customer->LoadDealerCustomers(dealer);
    // Has to follow the reload of the list, or a customer just added in the picker could not be
    // found.
    customer->SelectDealerCustomer(chosen);
    FillClientData();
    // An earlier check may still be running for the previous customer; its answer must not be
    // reported for the new one.
    FCustomerCheck.Cancel();
    // The check may finish after the frame is gone. The callback holds a QPointer instead of this
    // and does nothing when it is null. The owner hears of the new customer only when the check
    // calls back, not at the moment of choice.
    QPointer<TfFrameCart> self(this);
    FCustomerCheck = StartCustomerCheck([self](const TCustomerCheck &) {
        if (self)
            self->DoFrameEvent(fmCartCustomerChanged, nullptr);
    });
}

TfFrameCart *CreateFrameCart(QWidget *Parent, TCartFocusEvent FocusHandler)
{
    // The caller gets a plain pointer; with a Parent, Qt deletes the frame together with it.
    return new TfFrameCart(Parent, std::move(FocusHandler));
}
