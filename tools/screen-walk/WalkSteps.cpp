// The steps of the screen walk: the catalog with its frames and region pages, the product's windows, the cart and
// the order, the top tabs, the questions, and the menu with every command it offers.
#include "ScreenWalk.h"

#include "ExchangeServer.h"
#include "app/dialogs/uCustomerOrderSend.h"
#include "app/dialogs/uProductDetail.h"
#include "app/frames/uFrameOrders.h"
#include "app/frames/uFrameProductImage.h"
#include "app/frames/uFrameProducts.h"
#include "app/frames/uFrameTickets.h"
#include "app/frames/uframecategory.h"
#include "app/main/uMain.h"
#include "controls/KoTabs.h"
#include "controls/uVTGrid.h"
#include "controls/udialoghtml.h"
#include "controls/usImageSlider.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>

namespace
{

QString PageName(TfMain &Main, int Index)
{
    if (Index == Main.CatalogTabIndex())
        return QStringLiteral("catalog");
    if (Index == Main.OrdersTabIndex())
        return QStringLiteral("orders");
    if (Index == Main.DocumentsTabIndex())
        return QStringLiteral("documents");
    if (Index == Main.InformationTabIndex())
        return QStringLiteral("information");
    if (Index == Main.ContactTabIndex())
        return QStringLiteral("contact");
    return QStringLiteral("tab%1").arg(Index + 1);
}

} // namespace

void TScreenWalk::Walk()
{
    TfMain &Main = *fMain;
    if (!WaitFor([&] { return Main.CatalogBuilt() && Main.FrameProducts; }, 60000)) {
        FOut << "screen-walk: the catalog was not installed: " << Main.CatalogProblem() << "\n";
        FFailed = true;
        return;
    }
    Main.resize(FOptions.Size);
    Settle(500);
    ShootMain(QStringLiteral("main-first-start"));
    // Logging in, as the menu's "Вход" does it.
    if (Main.aAccountLogin->isEnabled())
        Main.aAccountLogin->trigger();
    Settle(300);
    WalkCatalog();
    WalkProductWindows();
    WalkCartAndOrder();
    WalkTopTabs();
    WalkTickets();
    WalkMenu();
}

void TScreenWalk::WalkCatalog()
{
    TfMain &Main = *fMain;
    if (Main.TopTabs && Main.CatalogTabIndex() >= 0)
        ClickTab(Main.TopTabs, Main.CatalogTabIndex());
    // A category with products: the first one whose list is not empty.
    auto *Category = qobject_cast<TfFrameCategory *>(Main.FrameCategory.data());
    auto *Products = qobject_cast<TfFrameProducts *>(Main.FrameProducts.data());
    if (Category && Products) {
        QTreeView *Tree = Category->vstCategory;
        QList<QModelIndex> Pending{QModelIndex()};
        bool Found = false;
        for (int Guard = 0; !Pending.isEmpty() && !Found && Guard < 50; ++Guard) {
            const QModelIndex Parent = Pending.takeFirst();
            for (int Row = 0; Row < Tree->model()->rowCount(Parent) && !Found; ++Row) {
                const QModelIndex Index = Tree->model()->index(Row, 0, Parent);
                Tree->setCurrentIndex(Index);
                Found =
                    WaitFor([&] { return Products->Grid()->DataLoaded() && Products->Grid()->FocusedData(); }, 3000);
                Pending << Index;
            }
        }
        Settle(1200); // the details follow the focused product
    }
    ShootMain(QStringLiteral("main-catalog"));
    // Each page of the catalog's region tab strips.
    QList<TKoTabs *> Strips;
    for (TKoTabs *Tabs : Main.PCATALOG->findChildren<TKoTabs *>())
        if (Tabs->isVisible() && Tabs->TabCount() > 1)
            Strips << Tabs;
    int Number = 0;
    for (TKoTabs *Tabs : Strips) {
        ++Number;
        const int Start = Tabs->TabIndex();
        for (int I = 0; I < Tabs->TabCount(); ++I) {
            if (I == Start)
                continue;
            ClickTab(Tabs, I);
            Settle(300);
            ShootMain(QStringLiteral("main-catalog-%1-%2").arg(Tabs->objectName().toLower()).arg(I + 1));
        }
        ClickTab(Tabs, Start);
        // The strip's menu of every tab, from a click on its arrow.
        if (Tabs->TabShowMenu) {
            Click(Tabs, Tabs->MenuArrowRect().center());
            if (WaitFor([&] { return Tabs->TabMenu() && Tabs->TabMenu()->isVisible(); }, 2000))
                Shoot(Tabs->TabMenu(), ScreenName(QStringLiteral("menu-") + Tabs->objectName().toLower()));
            if (Tabs->TabMenu())
                Tabs->TabMenu()->hide();
        }
    }
    Q_UNUSED(Number);
}

void TScreenWalk::WalkCartAndOrder()
{
    TfMain &Main = *fMain;
    auto *Products = qobject_cast<TfFrameProducts *>(Main.FrameProducts.data());
    if (Products && Products->aAddToCart->isEnabled()) {
        Products->aAddToCart->trigger();
        Settle(800);
        ShootMain(QStringLiteral("main-catalog-cart"));
    } else {
        FOut << "screen-walk: no product could be put into the cart\n";
    }
    // The order: the question, the order window, the send.
    Main.UpdateActions();
    if (Main.aOrderCreate->isEnabled()) {
        FMessageName = QStringLiteral("message-order-create");
        FMessageAnswer = mrYes;
        Main.aOrderCreate->trigger();
        Settle(300);
    } else {
        FOut << "screen-walk: no order could be made\n";
    }
    // The send dialog with a failure: the order of the journal sent while the server answers with an error.
    if (auto *Orders = qobject_cast<TfFrameOrders *>(Main.FrameOrders.data()))
        if (Orders->Grid() && Orders->Grid()->FocusedData()) {
            exchange::TFault Fault;
            Fault.Status = 500;
            FServer->SetFault("order_create", Fault);
            FMessageName = QStringLiteral("message-order-send-again");
            FMessageAnswer = mrYes;
            QString Number;
            SendOrder(Orders->Grid()->FocusedData()->ID(), Number);
            FServer->ClearFaults();
        }
}

void TScreenWalk::WalkTopTabs()
{
    TfMain &Main = *fMain;
    if (!Main.TopTabs)
        return;
    for (int I = 0; I < Main.TopTabs->TabCount(); ++I) {
        if (I == Main.CatalogTabIndex())
            continue;
        ClickTab(Main.TopTabs, I);
        Settle(800);
        ShootMain(QStringLiteral("main-") + PageName(Main, I));
    }
    if (Main.CatalogTabIndex() >= 0)
        ClickTab(Main.TopTabs, Main.CatalogTabIndex());
}

void TScreenWalk::WalkMenu()
{
    TfMain &Main = *fMain;
    // The menu itself, as its button opens it, and each of its submenus.
    Main.pmMainPopup();
    ShootMenu(Main.pmMain, Main.bMainMenu, QPoint(0, Main.bMainMenu->height()), QStringLiteral("menu"));
    for (QAction *Item : Main.pmMain->actions())
        if (Item->menu() && Item->isVisible())
            ShootMenu(Item->menu(), Main.bMainMenu, QPoint(Main.pmMain->sizeHint().width(), Main.bMainMenu->height()),
                      QStringLiteral("menu-") +
                          (Item->objectName().isEmpty() ? QStringLiteral("submenu") : Item->objectName().toLower()));
    // Commands that end the program or the session, that the walk did already, or that open other programs.
    const QStringList Skipped{QStringLiteral("MENU_ITEM_EXIT"), QStringLiteral("MENU_ITEM_ACCOUNT_LOGIN"),
                              QStringLiteral("MENU_ITEM_ACCOUNT_LOGOUT"), QStringLiteral("MENU_ITEM_ORDER_CREATE"),
                              QStringLiteral("MENU_ITEM_MANUAL")};
    QList<QMenu *> Menus{Main.pmMain};
    while (!Menus.isEmpty()) {
        QMenu *Menu = Menus.takeFirst();
        for (QAction *Item : Menu->actions()) {
            if (Item->menu()) {
                Menus << Item->menu();
                continue;
            }
            if (Item->isSeparator() || !Item->isVisible() || !Item->isEnabled() || Skipped.contains(Item->objectName()))
                continue;
            Trace(QStringLiteral("menu ") + Item->objectName() + QLatin1Char(' ') + Item->text());
            FMessageName = QStringLiteral("message-") +
                           (Item->objectName().isEmpty() ? QStringLiteral("menu") : Item->objectName().toLower());
            Item->trigger();
            Settle(300);
            Main.UpdateActions();
        }
    }
}

void TScreenWalk::ShootMenu(QMenu *Menu, QWidget *Owner, QPoint At, const QString &Screen)
{
    if (!Menu || !Owner)
        return;
    // Shown without its own event loop, so that the walk goes on while it is open.
    Menu->popup(Owner->mapToGlobal(At));
    if (WaitFor([&] { return Menu->isVisible(); }, 2000))
        Shoot(Menu, ScreenName(Screen));
    Menu->hide();
    Settle(50);
}

void TScreenWalk::WalkProductWindows()
{
    TfMain &Main = *fMain;
    auto *Products = qobject_cast<TfFrameProducts *>(Main.FrameProducts.data());
    if (Products && Products->ProductsPopupMenu) {
        // The product list's context menu, and the column setup it offers.
        TVTGrid *Grid = Products->Grid();
        const QPoint At = Grid->visualRect(Grid->currentIndex()).center();
        ShootMenu(Products->ProductsPopupMenu, Grid->viewport(), At, QStringLiteral("menu-products"));
        if (Products->aColumnsSetup->isEnabled()) {
            Products->aColumnsSetup->trigger();
            Settle(200);
        }
    }
    // The product card, from a click on the product's picture; its own handler walks through it.
    auto *Images = qobject_cast<TfFrameProductImage *>(Main.FrameImages.data());
    if (Images && Images->Slider() && Images->Slider()->isVisible()) {
        Click(Images->Slider(), Images->Slider()->rect().center());
        if (!WaitFor([] { return QApplication::activeModalWidget() || IsProductDetailVisible(); }, 3000))
            FOut << "screen-walk: the product card did not open\n";
        Settle(500);
    }
}

void TScreenWalk::WalkTickets()
{
    TfMain &Main = *fMain;
    auto *Tickets = qobject_cast<TfFrameTickets *>(Main.FrameTickets.data());
    if (!Main.TopTabs || Main.ContactTabIndex() < 0 || !Tickets)
        return;
    ClickTab(Main.TopTabs, Main.ContactTabIndex());
    Settle(300);
    // A new question, from the frame's button.
    if (Tickets->aNewTicket->isEnabled()) {
        Tickets->aNewTicket->trigger();
        Settle(300);
    }
    if (Main.CatalogTabIndex() >= 0)
        ClickTab(Main.TopTabs, Main.CatalogTabIndex());
}
