// TfFrameCart: the user's carts as tabs and the lines of the current cart in a grid with their totals below; the
// lines are re-priced from the catalog at every load. In dealer mode a side panel shows, and lets the dealer change,
// the customer for whom the dealer orders. One cart frame exists at a time (ActiveFrameCart).
#pragma once

#include "app/frames/uFrameBase.h"
#include "core/uCartTabs.h"
#include "core/uHttpRequest.h"
#include "core/uOrderReprice.h"
#include "platform/uScopedConnection.h"

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class TEditButtonEx;
class TImageList;
class TKoTabs;
class TNativeQuerySqlite3;
class TVTGrid;
class TVTGridColumn;
class TsHtmlLabel;

// Told when the grid's focused row changes (the main window shows the focused product).
using TCartFocusEvent = std::function<void(TVTGrid &Grid)>;
// The add-to-cart dialog in its cart mode for a line: true when confirmed, with the line's new values (the dialog
// writes the line).
using TCartLineDialog =
    std::function<bool(TVTGrid &Grid, int ProductId, QString &OptionsText, int &OptionsId, double &Amount,
                       double &Price, double &BasePrice, double &Quantity, int CartOrderId)>;
// The reference list picker: true with the chosen row's id.
using TPickerDialog = std::function<bool(const TPickerRequest &Request, int &ChosenId)>;
// Importing into the cart, printing the grid, saving: dialogs of other modules.
using TCartImportDialog = std::function<void(TfFrameBase *EventFrame, int CartOrderId, TVTGrid &Grid)>;
using TGridPrintDialog = std::function<void(TVTGrid &Grid, const QString &Title)>;
using TSaveFileDialog =
    std::function<QString(QWidget *Parent, const QString &Caption, const QString &Start, const QString &Filter)>;
using TTextInputDialog =
    std::function<bool(QWidget *Parent, const QString &Caption, const QString &Prompt, QString &Text)>;

class TfFrameCart : public TfFrameBase
{
    Q_OBJECT

public:
    TfFrameCart(QWidget *Parent, TCartFocusEvent FocusHandler);
    ~TfFrameCart() override;

    // 100 and 110 reload the lines; 111 the current cart takes the program's stock column.
    void Notify(int Code, QObject *Data) override;
    // "quantity" and "total": the totals of the columns "fqty" and "famount".
    double GetFloatValue(const QString &Name) override;
    // "cartid": the current cart's order id.
    int GetIntValue(const QString &Name) override;
    // The current cart's stock column; empty without a current cart.
    void GetCartStockColumn(QString &Text) const;
    // The first line of ProductId in the current cart: its quantity and amount.
    bool GetProductTotals(int ProductId, double &Qty, double &Amount) const;
    // Re-prices the current cart's lines from the catalog; true when a line was written.
    bool RecalcCart();
    // Recolours the tabs and loads the current cart's lines.
    void ReloadCart();
    // The current cart takes the program's stock column when it differs.
    void UpdateCartStockColumn();

    // The cart of the current tab; null without one.
    TCartObject *CurrentCart() const;
    TKoTabs *Tabs() const { return FTabs; }
    TVTGrid *Grid() const { return FGrid; }
    // Pictures of the tabs, the grid and the menus (the 16-pixel toolbar list).
    void SetImages(TImageList *Toolbar16);

    // Tab commands, also run by the strip's events.
    void NewCartTab();
    // Asks, then deletes the cart of tab Index with its lines; false when it stays.
    bool DeleteCartTab(int Index);
    void RenameCurrentCart();
    void EditLine();
    void DeleteLine();
    void ExportCart();

    // The dialogs of other modules: the add-to-cart dialog in its cart mode and the reference list picker (set to
    // them), the cart import and the grid print (set by the program); without one its action stays disabled.
    static TCartLineDialog LineDialog;
    static TPickerDialog PickerDialog;
    static TCartImportDialog ImportDialog;
    static TGridPrintDialog PrintDialog;
    // Asking for a file name and a text: the standard dialogs. Tests replace these dialogs.
    static TSaveFileDialog SaveFileDialog;
    static TTextInputDialog TextInputDialog;

    // The form's parts, named as their object names.
    QWidget *CartTab, *pFooter, *pClientData, *pCartData;
    TEditButtonEx *EditCustomer;
    QLabel *LabelCustomer;
    TsHtmlLabel *CustomerInfo;
    QAction *aCartEditQty, *aCartPosDelete, *aClipbrdCopy, *aCartExport, *aCartImport, *aCartPrint, *aCartRename;
    QMenu *CartPopupMenu, *CartTabsPopupMenu;

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    void CreateTabs();
    void CreateGrid();
    void CreateClientPanel();
    void CreateActions();
    void LoadCarts();
    void AddCartTab(std::unique_ptr<TCartObject> Cart);
    void RecolorTabs();
    void StoreTabOrder();
    void AfterDataLoad();
    void UpdateActions();
    void UpdateMargin();
    // Totals again, shown in the footer.
    void RefreshTotals();
    void FooterControl(TVTGridColumn &Column, QWidget *&Control);
    int DataIndex(int &Cached, const char *Field) const;
    // The dealer's customer panel.
    void FillClientData();
    void PickCustomer();

    TKoTabs *FTabs = nullptr;
    TVTGrid *FGrid = nullptr;
    TCartFocusEvent FOnFocus;
    int FViewId = 0;
    mutable int FProductIdIndex = -1, FQtyIndex = -1, FPriceIndex = -1, FAmountIndex = -1, FStateIndex = -1;
    bool FClientFilled = false;
    int FClientId = 0;
    // The cart objects of the tabs (the tabs only point at them).
    std::vector<std::unique_ptr<TCartObject>> FCarts;
    // Kept for every re-pricing: the catalog look-up and the write query.
    TCatalogPriceLookup FLookup;
    std::unique_ptr<TNativeQuerySqlite3> FWriter;
    TRequestThreadRef FCustomerCheck;
    // Focus changes anywhere update the actions. Last member: it ends first, before the frame's widgets go.
    TScopedConnection FFocusWatch;
};

// The cart frame while one exists, else null.
TfFrameCart *ActiveFrameCart();
// Makes the cart frame on Parent; FocusHandler follows the grid's focused row.
TfFrameCart *CreateFrameCart(QWidget *Parent, TCartFocusEvent FocusHandler);
