// The content frame factories of the program (see uCatalogFrames.h).
#include "app/main/uCatalogFrames.h"

#include "app/dialogs/uCustomerOrder.h"
#include "app/dialogs/uDialogAddToCart.h"
#include "app/dialogs/uOrderToCart.h"
#include "app/dialogs/uformreportselect.h"
#include "app/frames/uFrameCart.h"
#include "app/frames/uFrameDownloads.h"
#include "app/frames/uFrameInformation.h"
#include "app/frames/uFrameOrders.h"
#include "app/frames/uFrameProducts.h"
#include "app/frames/uFrameTickets.h"
#include "app/frames/uframecategory.h"
#include "app/main/uMain.h"
#include "app/main/uMainServices.h"
#include "app/main/uProductFrames.h"
#include "controls/uVTGrid.h"
#include "core/uConst.h"
#include "extensions/PluginControls.h"
#include "extensions/ureport.h"
#include "extensions/uvtgridprint.h"

TCatalogFrameFactories &CatalogFrameFactories()
{
    static TCatalogFrameFactories Factories;
    return Factories;
}

void InstallCatalogFrames()
{
    // Each frame module adds its creation function here as it joins the program, for example
    // CatalogFrameFactories().Cart = [](QWidget *Parent, int) { return CreateFrameCart(Parent); };
    CatalogFrameFactories() = TCatalogFrameFactories();
    TCatalogFrameFactories &F = CatalogFrameFactories();
    InstallProductFrames(F);
    // The category tree and the product lists report to the main window.
    const TProductFocusEvent ProductFocus = [](TVTGrid &Grid) {
        if (fMain)
            fMain->ProductFocusChanged(&Grid);
    };
    TfFrameCart::PrintDialog = [](TVTGrid &Grid, const QString &Title) { PrintGrid(Title, Grid); };
    MainServices().ShowReportSelect = ShowReportSelect;
    TfCustomerOrder::PrintOrder = [](int OrderId) {
        ShowReport(ReportKindOrder, QStringLiteral("order.fr3"), OrderId);
    };
    // The main window's order command opens the order window for a new order made from the cart.
    MainServices().ShowCustomerOrder = [](TfFrameBase *Orders, int CartId, const QString &StockColumn) {
        int OrderId = 0;
        QString Number, Annotation;
        ShowCustomerOrder(Orders, OrderId, Number, Annotation, false, CartId, StockColumn);
        return OrderId;
    };
    // What the main window's order command asks of the cart.
    MainServices().CartHasRows = [](TfFrameBase &Cart) {
        auto *Frame = qobject_cast<TfFrameCart *>(&Cart);
        return Frame && Frame->Grid()->DataLoaded() && Frame->Grid()->GetRecordCount() > 0;
    };
    MainServices().RecalcCart = [](TfFrameBase &Cart) {
        auto *Frame = qobject_cast<TfFrameCart *>(&Cart);
        return Frame && Frame->RecalcCart();
    };
    MainServices().CartStockColumn = [](TfFrameBase &Cart) {
        QString Column;
        if (auto *Frame = qobject_cast<TfFrameCart *>(&Cart))
            Frame->GetCartStockColumn(Column);
        return Column;
    };
    F.Cart = [ProductFocus](QWidget *Parent, int) -> TfFrameBase * {
        TfFrameCart *Frame = CreateFrameCart(Parent, ProductFocus);
        if (fMain)
            Frame->SetImages(fMain->Toolbar16);
        return Frame;
    };
    F.Category = [](QWidget *Parent, int) -> TfFrameBase * {
        return CreateFrameCategory(Parent, [](TfFrameCategory *Sender) {
            if (fMain)
                fMain->CategoryChanged(Sender->GetSelectedCategory());
        });
    };
    auto WithImages = [](TfFrameProducts *Frame) -> TfFrameBase * {
        if (fMain)
            Frame->SetImages(fMain->Toolbar16, fMain->LoadingImages);
        return Frame;
    };
    F.Products = [ProductFocus, WithImages](QWidget *Parent, int) {
        return WithImages(CreateFrameProducts(Parent, ProductFocus));
    };
    F.Related = [ProductFocus, WithImages](QWidget *Parent, int Number) {
        return WithImages(CreateFrameProductsRelated(Parent, ProductFocus, Number - 1));
    };
    F.Orders = [](QWidget *Parent, int) -> TfFrameBase * { return CreateOrdersFrame(Parent); };
    TfFrameProducts::AddToCartDialog = AddToCartInCatalogMode;
    // The plug-ins' product grids add to the current cart through the same dialog and report to the main window.
    PluginManager::TvelpGridProducts::AddToCart = [](PluginManager::TvelpGridProducts &Grid, int ProductId,
                                                     double BasePrice, double Price, double Quantity, double Amount) {
        return AddToCartInCatalogMode(Grid, ProductId, Amount, Price, BasePrice, Quantity, AppConst->CurrentCart())
                   ? Quantity
                   : -1.0;
    };
    PluginManager::TvelpGridProducts::CartChanged = [](PluginManager::TvelpGridProducts &Grid) {
        if (fMain)
            fMain->FrameNotify(nullptr, fmCartChanged, &Grid);
    };
    // The journal's copy of an order and the cart's import from a spreadsheet.
    TfFrameOrders::OrderToCartDialog = [](TfFrameBase *Frame, int SourceOrderId, int CartOrderId) {
        ShowOrderToCart(Frame, SourceOrderId, CartOrderId, nullptr);
    };
    TfFrameCart::ImportDialog = [](TfFrameBase *EventFrame, int CartOrderId, TVTGrid &Grid) {
        ShowImportToCart(EventFrame, CartOrderId, &Grid);
    };
    // The pages of order files (of every order), news and tickets.
    F.FileDownload = [](QWidget *Parent, int) { return CreateDownloadsFrame(Parent, 0); };
    F.Information = [](QWidget *Parent, int) { return CreateInformationFrame(Parent); };
    F.Tickets = [](QWidget *Parent, int) -> TfFrameBase * {
        auto *Frame = qobject_cast<TfFrameTickets *>(CreateTicketsFrame(Parent));
        // A ticket is written by a logged-in customer only.
        Frame->OnEnsureLogin = [] { return fMain && fMain->EnsureCustomerLogin(); };
        return Frame;
    };
}
