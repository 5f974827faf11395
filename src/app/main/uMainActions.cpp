// The main window's commands: the actions, the drop-down main menu whose items plug-ins find by name, the account
// commands with the login gate, order creation from the cart, and the last steps of the shut-down (see uMain.h).
#include "app/main/uMain.h"

#include "app/dialogs/uAppAbout.h"
#include "app/dialogs/uCustomerAuthValidate.h"
#include "app/dialogs/uCustomerDetail.h"
#include "app/dialogs/uCustomerDiscount.h"
#include "app/dialogs/uCustomerLogin.h"
#include "app/dialogs/uDialogImages.h"
#include "app/dialogs/uImportFavorites.h"
#include "app/frames/uFrameBase.h"
#include "app/frames/uFrameProducts.h"
#include "app/main/uAppSetup.h"
#include "app/main/uMainServices.h"
#include "controls/uImageList.h"
#include "controls/uSpeedButtonEx.h"
#include "controls/udialoghtml.h"
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uConstModes.h"
#include "core/uCustomer.h"
#include "core/uFreshen.h"
#include "core/uOrderCreate.h"
#include "core/uOrdersData.h"
#include "core/uResourceStrings.h"
#include "core/udiskcache.h"
#include "extensions/PluginManager.h"
#include "extensions/PluginMenus.h"
#include "extensions/udmData.h"
#include "platform/uPlatform.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <algorithm>

namespace
{

// The %1 is filled with the favourites title in pmMainPopup, so a changed title shows the next
// time the menu opens.
const TResourceString sImportFavorites("umain.simportfavorites", "Импорт списка товаров в «%1»");
const TResourceString sClearCartQuestion("umain.sclearcartquestion", "<b>Очистить</b> содержимое корзины?");

} // namespace

namespace
{

const TResourceString sMenuFile("umain.smenufile", "Файл");
const TResourceString sMenuAccount("umain.smenuaccount", "Личный кабинет");
const TResourceString sMenuEdit("umain.smenuedit", "Правка");
const TResourceString sMenuService("umain.smenuservice", "Сервис");
const TResourceString sMenuHelp("umain.smenuhelp", "Справка");

// How often the actions' enabled states are brought up to date while the program is idle.
constexpr int ActionUpdateInterval = 250;

// Makes one command of the window. The action is a child of Owner and is freed with it. Name
// becomes the object name, and Category is kept as a dynamic property, read as UTF-8 because the
// categories are Cyrillic. Picture -1 means no icon, while 0 is a valid picture index.
QAction *MakeAction(TfMain *Owner, const char *Name, const char *Category, const QString &Caption, int Picture = -1,
                    const QKeySequence &Shortcut = {})
{
    auto *Action = new QAction(Caption, Owner);
    Action->setObjectName(QString::fromLatin1(Name));
    Action->setProperty("Category", QString::fromUtf8(Category));
    if (Picture >= 0)
        Action->setIcon(QIcon(ToolbarImages32()->Pixmap(Picture)));
    if (!Shortcut.isEmpty()) {
        Action->setShortcut(Shortcut);
        Action->setShortcutContext(Qt::WindowShortcut);
    }
    // Registering the action with the window makes its shortcut work while the menu is closed. Esc
    // and F1 depend on this, because their menu items carry the keys for display only.
    Owner->addAction(Action);
    return Action;
}

// The folder name is appended without a separator, so ReportsDir must end with one. A plain file
// named "catalog" does not count. The answer is taken when the actions are made and when the menu
// is built, not each time the menu opens.
bool CatalogReportsExist()
{
    return QFileInfo(ReportsDir + QStringLiteral("catalog")).isDir();
}

} // namespace

// The one set of service hooks, made on the first call and kept until the program ends. A hook can
// be empty, so the commands here test the hooks they use before calling them.
TMainServices &MainServices()
{
    static TMainServices Services;
    return Services;
}

void TfMain::CreateActions()
{
    // aOrderCreate is the first action made and so serves as the "already done" mark. Without this
    // check a second BuildMainMenu would double the actions, their connections and the timer.
    if (aOrderCreate)
        return;
    aOrderCreate =
        MakeAction(this, "aOrderCreate", "Правка", QStringLiteral("Оформить заказ"), ToolbarImage::OrderCreate);
    aOrderClear =
        MakeAction(this, "aOrderClear", "Правка", QStringLiteral("Очистить корзину"), ToolbarImage::OrderClear);
    aFreshen = MakeAction(this, "aFreshen", "Правка", QStringLiteral("Обновить каталог"), ToolbarImage::Freshen);
    aCatalogPrint =
        MakeAction(this, "aCatalogPrint", "Правка", QStringLiteral("Печать каталога"), ToolbarImage::CatalogPrint);
    aCloseApp = MakeAction(this, "aCloseApp", "Файл", QStringLiteral("Выход"), -1, QKeySequence(Qt::Key_Escape));
    // The caption stays empty until pmMainPopup sets it with the current favourites title.
    aImportFavoriteProducts = MakeAction(this, "aImportFavoriteProducts", "Файл", QString());
    aAppSetup = MakeAction(this, "aAppSetup", "Сервис", QStringLiteral("Настройки"));
    aClientDiscount = MakeAction(this, "aClientDiscount", "Сервис", QStringLiteral("Настройка дополнительной скидки"));
    aAppHelp = MakeAction(this, "aAppHelp", "Справка", QStringLiteral("Документация"), -1, QKeySequence(Qt::Key_F1));
    aAppAbout = MakeAction(this, "aAppAbout", "Справка", QStringLiteral("О программе"));
    aAccount = MakeAction(this, "aAccount", "Личный кабинет", QStringLiteral("Карточка клиента"));
    aAccountLogin = MakeAction(this, "aAccountLogin", "Личный кабинет", QStringLiteral("Вход"));
    // "Выход" alone leaves the program (Esc); leaving the account says so.
    aAccountLogout = MakeAction(this, "aAccountLogout", "Личный кабинет", QStringLiteral("Выйти из кабинета"));

    connect(aOrderCreate, &QAction::triggered, this, &TfMain::aOrderCreateExecute);
    connect(aOrderClear, &QAction::triggered, this, &TfMain::aOrderClearExecute);
    // UpdateNotify is called anew for each check, so every check gets a handler of its own.
    connect(aFreshen, &QAction::triggered, this, [this] { StartUpdateCheck(UpdateNotify(), true); });
    connect(aCatalogPrint, &QAction::triggered, this, [] {
        if (MainServices().ShowReportSelect)
            MainServices().ShowReportSelect();
    });
    // Goes through close and therefore closeEvent, like closing the window by its frame.
    connect(aCloseApp, &QAction::triggered, this, &QWidget::close);
    connect(aImportFavoriteProducts, &QAction::triggered, this, [] { ShowImportFavorites(); });
    connect(aAppSetup, &QAction::triggered, this, &TfMain::aAppSetupExecute);
    connect(aClientDiscount, &QAction::triggered, this, &TfMain::aClientDiscountExecute);
    connect(aAppHelp, &QAction::triggered, this, [] {
        if (!ManualFile.isEmpty())
            OpenDocument(ManualFile);
    });
    connect(aAppAbout, &QAction::triggered, this, [] { ShowAppAbout(dmData ? dmData->Icons16 : nullptr); });
    connect(aAccount, &QAction::triggered, this, &TfMain::aAccountExecute);
    connect(aAccountLogin, &QAction::triggered, this, &TfMain::aAccountLoginExecute);
    connect(aAccountLogout, &QAction::triggered, this, &TfMain::aAccountLogoutExecute);

    // The catalog toolbar's buttons show their actions.
    bOrderCreate->SetAction(aOrderCreate);
    bOrderClear->SetAction(aOrderClear);
    bCatalogPrint->SetAction(aCatalogPrint);
    // Drops the connections the button already has to this window, so that a click is not handled
    // both by an earlier handler and by aFreshen.
    bFreshen->disconnect(this);
    bFreshen->SetAction(aFreshen);
    bCatalogPrint->setVisible(CatalogReportsExist());

    ActionUpdateTimer = new QTimer(this);
    ActionUpdateTimer->setObjectName(QStringLiteral("ActionUpdateTimer"));
    connect(ActionUpdateTimer, &QTimer::timeout, this, &TfMain::UpdateActions);
    ActionUpdateTimer->start(ActionUpdateInterval);
    connect(pmMain, &QMenu::aboutToShow, this, &TfMain::pmMainPopup);
    // Sets the states at once, as the timer's first tick comes only after 250 ms.
    UpdateActions();
}

// The kind of item is chosen in this order: a caption of "-" gives a separator, an Action gives a
// mirror of that action, anything else a submenu. With an Action the Caption is ignored: an empty
// caption with aCatalogPrint shows "Печать каталога". For a submenu the returned item is its menu
// action, so the caller reaches the submenu through menu().
QAction *TfMain::AddMenuItem(const QString &Caption, QAction *Action, const QString &Name, QMenu *Parent)
{
    QMenu *Menu = Parent ? Parent : pmMain;
    QAction *Item;
    if (Caption == QLatin1String("-")) {
        Item = Menu->addSeparator();
    } else if (Action) {
        // A menu item of its own, named for plug-ins, that shows the action and runs it.
        Item = new QAction(Menu);
        auto Show = [Item, Action] {
            Item->setText(Action->text());
            Item->setIcon(Action->icon());
            Item->setEnabled(Action->isEnabled());
            Item->setVisible(Action->isVisible());
            Item->setShortcut(Action->shortcut());
        };
        // Two window-wide shortcuts on the same key would be ambiguous to Qt, and neither action
        // would run.
        Item->setShortcutContext(Qt::WidgetShortcut); // shown in the menu; the action's own shortcut does the work
        // The changed signal reports later changes only, so the present state is copied once by
        // hand.
        Show();
        // Item is the context object, so the connection ends when a menu rebuild frees the item
        // while the action lives on.
        connect(Action, &QAction::changed, Item, Show);
        connect(Item, &QAction::triggered, Action, [Action] { Action->trigger(); });
        Menu->addAction(Item);
    } else {
        // A caption item holds the items added under it.
        auto *Sub = new QMenu(Caption, Menu);
        Sub->setObjectName(Name);
        // addMenu does not take ownership; Sub belongs to Menu through its constructor, which is
        // how BuildMainMenu finds and frees it later.
        Item = Menu->addMenu(Sub);
    }
    if (!Name.isEmpty())
        Item->setObjectName(Name);
    return Item;
}

// Can be called again: the actions are kept, while the menu items, submenus and plug-in anchors
// are freed and made anew. Pointers to old items are invalid afterwards.
void TfMain::BuildMainMenu()
{
    CreateActions();
    // The plug-ins' anchors go before the entries they stand on.
    for (auto *Anchor :
         {PluginManager::PluginAnchors().FileMenu.data(), PluginManager::PluginAnchors().ServiceMenu.data()})
        delete Anchor;
    // clear frees the menu's own items but not the submenus, which are separate child widgets and
    // are deleted next. Only direct children are listed there, since a nested submenu dies with
    // its parent and would otherwise be deleted twice.
    pmMain->clear();
    for (QMenu *Old : pmMain->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly))
        delete Old;
    auto SubMenu = [](QAction *Item) { return Item->menu(); };
    QMenu *File = SubMenu(AddMenuItem(sMenuFile, nullptr, QStringLiteral("MENU_ITEM_FILE"), nullptr));
    AddMenuItem(QString(), aCatalogPrint, QStringLiteral("MENU_ITEM_PRINT"), File);
    AddMenuItem(QString(), aImportFavoriteProducts, QStringLiteral("MENU_ITEM_FAVPRODUCTS"), File);
    QMenu *Account = SubMenu(AddMenuItem(sMenuAccount, nullptr, QStringLiteral("MENU_ITEM_ACCOUNT"), nullptr));
    AddMenuItem(QString(), aAccountLogin, QStringLiteral("MENU_ITEM_ACCOUNT_LOGIN"), Account);
    AddMenuItem(QString(), aAccountLogout, QStringLiteral("MENU_ITEM_ACCOUNT_LOGOUT"), Account);
    QMenu *Edit = SubMenu(AddMenuItem(sMenuEdit, nullptr, QStringLiteral("MENU_ITEM_EDIT"), nullptr));
    AddMenuItem(QString(), aOrderCreate, QStringLiteral("MENU_ITEM_ORDER_CREATE"), Edit);
    AddMenuItem(QString(), aOrderClear, QStringLiteral("MENU_ITEM_ORDERCLEAR"), Edit);
    QMenu *Service = SubMenu(AddMenuItem(sMenuService, nullptr, QStringLiteral("MENU_ITEM_SERVICE"), nullptr));
    AddMenuItem(QString(), aAppSetup, QStringLiteral("MENU_ITEM_APP_SETUP"), Service);
    AddMenuItem(QString(), aClientDiscount, QStringLiteral("MENU_ITEM_CLIENTDISCOUNT"), Service);
    QMenu *Help = SubMenu(AddMenuItem(sMenuHelp, nullptr, QStringLiteral("MENU_ITEM_HELP"), nullptr));
    AddMenuItem(QString(), aAppHelp, QStringLiteral("MENU_ITEM_MANUAL"), Help);
    // The old separator was freed with its submenu, so this pointer must be renewed before
    // pmMainPopup reads it below.
    ManualSeparator = AddMenuItem(QStringLiteral("-"), nullptr, QStringLiteral("MENU_ITEM_MANUAL_SEP"), Help);
    AddMenuItem(QString(), aAppAbout, QStringLiteral("MENU_ITEM_ABOUT"), Help);
    AddMenuItem(QStringLiteral("-"), nullptr, QStringLiteral("MENU_ITEM_SEP"), nullptr);
    AddMenuItem(QString(), aCloseApp, QStringLiteral("MENU_ITEM_EXIT"), nullptr);
    // Hiding the action also hides its item under "Файл", through the changed connection made in
    // AddMenuItem.
    aCatalogPrint->setVisible(CatalogReportsExist());
    FileMenu = File;
    ServiceMenu = Service;
    PluginManager::PluginAnchors().FileMenu = new PluginManager::TPluginMenuItem(nullptr, this, File->menuAction());
    PluginManager::PluginAnchors().ServiceMenu =
        new PluginManager::TPluginMenuItem(nullptr, this, Service->menuAction());
    // Run once now, so that captions and visibility are right before the menu is first opened.
    pmMainPopup();
}

// The actions are updated first and their items follow at once through the changed signal. The
// loop over the top entries must stay last, because it judges by the items' visibility.
void TfMain::pmMainPopup()
{
    UpdateActions();
    aImportFavoriteProducts->setText(sImportFavorites.Text().arg(AppConst->FavoritesTitle()));
    aImportFavoriteProducts->setVisible(AppConst->FavoritesEnabled());
    // Only the value 1 shows the command; any other value hides it.
    aClientDiscount->setVisible(AppConst->ClientDiscountAllowed() == 1);
    const bool Manual = !ManualFile.isEmpty() && QFileInfo(ManualFile).isFile();
    aAppHelp->setVisible(Manual);
    if (ManualSeparator)
        ManualSeparator->setVisible(Manual);
    // A top entry shows only while it holds a visible item (plug-ins add theirs under "Файл" and "Сервис").
    for (QMenu *Entry : pmMain->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly)) {
        // For example, without catalog reports and with favourites off, both built-in items of
        // "Файл" are hidden, so the entry disappears unless a plug-in has added a visible item. An
        // entry without items is hidden too.
        const QList<QAction *> Items = Entry->actions();
        Entry->menuAction()->setVisible(
            std::any_of(Items.begin(), Items.end(), [](QAction *Item) { return Item->isVisible(); }));
    }
}

void TfMain::UpdateActions()
{
    // Nothing to update before CreateActions has run.
    if (!aOrderCreate)
        return;
    TMainServices &Services = MainServices();
    // FrameCart is null while the cart frame does not exist; both cart commands are then disabled.
    const bool CartRows = FrameCart && Services.CartHasRows && Services.CartHasRows(*FrameCart);
    aOrderCreate->setEnabled(CartRows && Services.RecalcCart && Services.ShowCustomerOrder);
    aOrderClear->setEnabled(CartRows);
    aCatalogPrint->setEnabled(bool(Services.ShowReportSelect));
    // The disk is asked on every update, so a manual that appears or vanishes while the program
    // runs switches the command, and F1 with it.
    aAppHelp->setEnabled(!ManualFile.isEmpty() && QFileInfo(ManualFile).isFile());
    const bool LoggedIn = IsCustomerLoggedIn();
    aAccount->setEnabled(LoggedIn);
    aAccountLogout->setEnabled(LoggedIn);
    aAccountLogin->setEnabled(!LoggedIn);
}

// A customer already logged in passes only with lock value 0 and sees no window. Otherwise the
// login window opens, and a fresh login with a lock must also pass the activation check; if that
// fails, the window closes and the result is false. A caller must stop on false.
bool TfMain::EnsureCustomerLogin()
{
    bool Result;
    if (IsCustomerLoggedIn()) {
        Result = GetCustomer()->RightLocked() == 0;
    } else {
        ShowCustomerLogin();
        Result = IsCustomerLoggedIn();
        if (Result) {
            RefreshCustomerInfo();
            // Any lock but 0 keeps the account from ordering, as at start.
            if (GetCustomer()->RightLocked() != 0 && !ShowCustomerAuthValidate()) {
                CloseWithoutQuestion();
                Result = false;
            }
        }
    }
    // Sent after every successful call, also when the customer was already logged in.
    if (Result && AppConst->HideOutOfStock())
        FrameNotify(nullptr, fmPricesChanged, nullptr);
    return Result;
}

void TfMain::aOrderClearExecute()
{
    if (MsgQuestion(sClearCartQuestion.Text()) != mrYes)
        return;
    // The cart is emptied before the frames are told, so that a frame reading it in response does
    // not find the old rows.
    ClearOrderProducts(AppConst->CurrentCart());
    FrameNotify(nullptr, fmCartChanged, nullptr);
}

void TfMain::aOrderCreateExecute()
{
    TMainServices &Services = MainServices();
    // The same needs as in UpdateActions, tested again because the enabled state can be up to one
    // timer interval old.
    if (!FrameCart || !Services.RecalcCart || !Services.ShowCustomerOrder)
        return;
    TfFrameBase &Cart = *FrameCart;
    // Must be read before RecalcCart, which can change the total. If it goes from 1000 to 1050,
    // the customer may be told of both values, and the minimum and the question below use 1050.
    const double OldTotal = Cart.GetFloatValue(QStringLiteral("total"));
    const bool Changed = Services.RecalcCart(Cart);
    const double Quantity = Cart.GetFloatValue(QStringLiteral("quantity"));
    const double Total = Cart.GetFloatValue(QStringLiteral("total"));
    // The cart id and the stock column are taken now; after the login step the cart frame is not
    // read again.
    const int CartId = Cart.GetIntValue(QStringLiteral("cartid"));
    const QString StockColumn = Services.CartStockColumn ? Services.CartStockColumn(Cart) : QString();
    if (Changed && CartTotalsDiffer(OldTotal, Total))
        MsgInformation(CartPriceChangedText(OldTotal, Total));
    // An empty text means the minimum is met. Testing this before the login spares the customer a
    // login for an order that would be refused.
    const QString BelowMinimum = MinimumOrderError(Total, AppConst->MinOrderAmount());
    if (!BelowMinimum.isEmpty()) {
        MsgError(BelowMinimum);
        return;
    }
    if (!EnsureCustomerLogin())
        return;
    if (MsgQuestion(OrderCreateQuestion(Quantity, Total)) != mrYes)
        return;
    const int OrderId = Services.ShowCustomerOrder(FrameOrders, CartId, StockColumn);
    // Sent whatever ShowCustomerOrder returned; only a positive order id goes on to the
    // favourites.
    FrameNotify(nullptr, fmOrdersChanged, nullptr);
    if (AppConst->FavoritesEnabled() && OrderId > 0) {
        AddOrderToFavorites(OrderId);
        FrameNotify(nullptr, fmOrderToFavorites, nullptr);
    }
}

void TfMain::aAppSetupExecute()
{
    // The periodic check rests while the settings window is open. Switching it on again reads the
    // interval anew, so a changed one takes effect at once.
    SetUpdateTimer(false);
    ShowAppSetup();
    SetUpdateTimer(true);
}

void TfMain::aClientDiscountExecute()
{
    if (!ShowCustomerDiscount())
        return;
    // The product list is loaded anew, so that its prices are computed with the new discount.
    if (auto *Products = qobject_cast<TfFrameProducts *>(FrameProducts.data())) {
        // The open list is closed before loading. When the products frame does not exist, the cast
        // gives null and nothing is reloaded.
        Products->CloseList(false);
        Products->LoadList(-1);
    }
}

void TfMain::aAccountExecute()
{
    QString DisplayName;
    if (ShowCustomerDetail(GetCustomer()->Id(), DisplayName)) {
        // Reads the same customer again, so that the object in memory matches the stored card
        // before the status line is refreshed from it.
        GetCustomer()->LoadFromDB(GetCustomer()->Id());
        RefreshCustomerInfo();
    }
}

void TfMain::aAccountLoginExecute()
{
    EnsureCustomerLogin();
    // EnsureCustomerLogin is also false for a logged-in but locked customer, so the login itself
    // is asked here. Only the mode lmCustomerLogin closes the window without a login; in other
    // modes it stays open.
    if (AppConst->LoginMode() == lmCustomerLogin && !IsCustomerLoggedIn())
        CloseWithoutQuestion();
}

void TfMain::aAccountLogoutExecute()
{
    // The logout comes first, so that the refresh shows no customer and EnsureCustomerLogin offers
    // the login window.
    GetCustomer()->Logout();
    RefreshCustomerInfo();
    EnsureCustomerLogin();
    if (AppConst->LoginMode() == lmCustomerLogin && !IsCustomerLoggedIn())
        CloseWithoutQuestion();
}

void TfMain::FormDestroy()
{
    if (FDestroyed)
        return;
    // Set before the work, so that a call arriving while plug-ins unload returns at once.
    FDestroyed = true;
    // Plug-ins are told of the shut-down first, the last loaded first; then the disk cache writes its index.
    if (dmData)
        dmData->UnloadPlugins();
    FreeDiskCache();
}
