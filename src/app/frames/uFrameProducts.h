// TfFrameProducts: the product grid of the main window. The main list shows a category's products, the favourites or
// the general list (the search result in full-text search), with the search bar, a filter field per column, the
// filter footer and the choice of view; a related-products frame shows the related products of the focused product.
// Both show the customer's prices and what the current cart holds of each product, and offer adding to the cart, the
// favourites and "show in catalog".
#pragma once

#include "app/frames/uFrameBase.h"
#include "core/uProductListSQL.h"
#include "core/uSettingsKeys.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QMenu;
class QLabel;
class TCategoryDataClass;
class TEditButtonEx;
class TImageList;
class TSpeedButtonEx;
class TVTGrid;
class TVTGridColumn;
class TVTGridDataClass;
class TVTGridFilterWindow;
class TsHtmlLabel;

// Told when the grid's focused row changes (the main window refreshes the product details).
using TProductFocusEvent = std::function<void(TVTGrid &Grid)>;
// The add-to-cart dialog in its catalog mode for the focused product of Grid: true when confirmed, with the quantity
// the cart now holds.
using TAddToCartDialog = std::function<bool(TVTGrid &Grid, int ProductId, double Amount, double Price, double BasePrice,
                                            double &Quantity, int CartOrderId)>;
// The column setup dialog of a grid.
using TColumnsSetupDialog = std::function<void(TVTGrid &Grid)>;

class TfFrameProducts : public TfFrameBase
{
    Q_OBJECT

public:
    // The settings key of the main list's view.
    static constexpr const char *ViewSettingsKey = Settings::ProductListView.Name;
    // Colours of the filter fields, of rows in the cart and of the text of products out of stock.
    static const QColor FoundColor;
    static const QColor NotFoundColor;
    static const QColor InCartColor;
    static const QColor OutOfStockTextColor;

    // RelatedIndex -1 makes the main list, 0 to 4 a related-products frame for that module.
    TfFrameProducts(QWidget *Parent, int RelatedIndex);
    // Keeps or drops the loaded rows as CloseList does.
    ~TfFrameProducts() override;

    // Shows a category, the favourites (-10) or the general list (-100) in the view ViewId (-1: the main list's
    // chosen view), focusing the row SelectId after loading; CategoryRow is the tree's row (not owned).
    void ShowCategory(int CategoryId, int ViewId, int SelectId, TCategoryDataClass *CategoryRow);
    // Related frames: the related products of ProductId; -1 empties the grid.
    void ShowRelated(int ProductId);
    // Keeps the loaded rows in the category row (when the catalog asks for it and Keep is true), hides the filter
    // footer and closes the grid's data.
    void CloseList(bool Keep = true);
    // (Re)loads the grid for the current category or product, focusing the row SelectId afterwards (-1 none).
    void LoadList(int SelectId);
    // 102 the cart quantities of the rows; 111 a fresh load.
    void Notify(int Code, QObject *Data) override;
    // "productid": the id of the focused row (-1 none).
    int GetIntValue(const QString &Name) override;

    // The title of related-products module Index.
    static QString GetRelatedTitle(int Index);

    // The search field's Enter: the catalog filter (search mode 1) or the full-text search (search mode 2).
    void ApplySearch(const QString &Text);
    // The search field emptied.
    void ClearSearch();
    // Fills FQTY and FAMOUNT of every row from the current cart.
    void UpdateCartQuantities();
    // Applies the text of a column's filter field with the column's condition; the field is coloured by the result.
    void ApplyColumnFilter(int Column);
    // Empties a column's filter field, frees its value filter window and removes its filter.
    void ClearColumnFilter(int Column);
    // Opens the value filter window of a column below Anchor, filled from the rows on first use.
    void ShowValueFilter(int Column, QWidget *Anchor);
    // Removes every filter (the search field's catalog filter and all column filters).
    void ClearAllFilters();
    // Shows the filter footer while a filter is active and tells the owner (109).
    void UpdateFilterFooter();
    // Applies a view from the view menu (writes the settings key in the main list).
    void SelectViewPort(int ViewId);

    void SetOnFocus(TProductFocusEvent Handler) { FOnFocus = std::move(Handler); }
    // Each load waits a moment before reading (on by default), so that quick clicks and keys read only their last
    // list; off, a load reads at once.
    void SetDelayOpen(bool Value) { FDelayOpen = Value; }
    // The dialogs the frame opens: the add-to-cart dialog is set by its module (without it the action stays
    // disabled); the column setup is the grid columns window unless replaced.
    static TAddToCartDialog AddToCartDialog;
    static TColumnsSetupDialog ColumnsSetupDialog;
    // Pictures of the buttons, menus and captions (the 16-pixel toolbar list) and of the loading animation.
    void SetImages(TImageList *Toolbar16, TImageList *Loading);

    TVTGrid *Grid() const { return FGrid; }
    int CategoryId() const { return FCategoryId; }
    int ViewId() const { return FViewId; }
    int RelatedIndex() const { return FRelatedIndex; }
    int RelatedProductId() const { return FRelatedProductId; }
    bool IsMainList() const { return FRelatedIndex < 0; }
    const QString &SearchText() const { return FSearchText; }
    // The statement and its values for the current list (as the grid gets them).
    TProductListStatement CurrentStatement();
    // The column filter field of a grid column and the button at its left (null when it has none).
    TEditButtonEx *ColumnFilterField(int Column) const;
    TSpeedButtonEx *ColumnFilterButton(int Column) const;

    // The form's parts, named as their object names.
    QWidget *pTopFilterSimple;
    QWidget *pTopFilter;
    QWidget *pHeaderTitle;
    TsHtmlLabel *FrameCaption;
    QWidget *pFooter;
    TsHtmlLabel *pFilterResult;
    TSpeedButtonEx *bClearFilter;
    TSpeedButtonEx *BtnSelectViewPort;
    TEditButtonEx *SearchEdit = nullptr;
    TSpeedButtonEx *SearchButton = nullptr;
    QCheckBox *SearchInGroup = nullptr;
    QAction *aAddToCart, *aAddToFavorite, *aDelFromFavorite, *aClipbrdCopy, *aColumnsSetup, *aSelectViewPort,
        *aShowinCatalog, *aSimpleSearch, *aFilterColumn, *aFilterClear, *aSearchBeginLine;
    QMenu *ProductsPopupMenu = nullptr, *ViewPortPopupMenu = nullptr, *NumberPopupMenu = nullptr,
          *StringPopupMenu = nullptr;

protected:
    void TitleChanging(QString &NewTitle) override;
    void ShowHeaderChanged(bool Value) override;

private:
    void CreateGrid();
    void CreateActions();
    void CreateMenus();
    void CreateSearchField();
    void UpdateActions();
    // Whether the product is among the favourites: asked once per focused product and load, and again after a change
    // of the favourites.
    bool IsFavorite(int ProductId);
    // "Фильтр по значению" follows the focused cell.
    void UpdateFilterColumnAction();
    TProductListKind Kind() const;
    // The data index of a field of the loaded rows, looked up once per load into Index (-1 without such a field).
    int FieldIndex(int &Index, const char *Name) const;
    // The category row while it still exists.
    TCategoryDataClass *CategoryRow() const;
    // The main list may keep its rows for the shown item.
    bool MayKeepRows() const;
    // What the kept rows of a category must have been read with to be shown again.
    QString KeptRowsKey() const;
    void GetSQL(QString &SQL);
    void AfterDataLoad();
    void FocusChanged(TVTGridDataClass *Data);
    // Colours a filter field by whether rows remain visible (default colour for an empty text).
    void ColourField(TEditButtonEx *Field, bool HasText);
    // A filter was applied (also one that ran on its thread): the fields are coloured and the footer updated.
    void FilterApplied();
    QWidget *CreateColumnField(TVTGridColumn &Column, QWidget *Existing);
    void PopupConditionMenu(int Column, QWidget *Button);
    // Text columns with a value filter mode filter through their value filter window instead of typed text.
    bool HasValueFilter(int Column) const;
    // The column's value filter window, created and filled when missing.
    TVTGridFilterWindow *ValueFilterWindow(int Column);
    // The value filter window of a column chose values (Active) or none.
    void ValueFilterChanged(int Column, bool Active);
    // The condition button of a column's field shows picture Image (-1: keeps its picture) and Hint.
    void SetConditionLook(int Column, int Image, const QString &Hint);
    void PopupViewMenu();
    void AddToCart();
    void AddToFavorites();
    void DeleteFromFavorites();
    void FilterByFocusedValue();
    bool FilterActive() const;
    // The search field's words filter the list shown (search mode 1).
    bool SearchFilters() const;

    TVTGrid *FGrid = nullptr;
    int FRelatedIndex;
    int FCategoryId = -1;
    int FViewId = -1;
    int FRelatedProductId = -1;
    QString FSearchText;
    bool FSearchTextValid = false;
    bool FDelayOpen = true;
    TCategoryDataClass *FCategoryRow = nullptr;
    std::weak_ptr<const int> FCategoryRowAlive;
    TProductFocusEvent FOnFocus;
    QStringList FProductColumns;
    // Some row may show a quantity of the cart (rows read afresh show none).
    bool FRowsMayHoldCart = true;
    mutable int FQtyIndex = -1, FAmountIndex = -1, FStateIndex = -1;
    // The favourites state last asked (product -1: none).
    int FFavoriteProductId = -1;
    int FFavoriteVersion = 0;
    bool FFavorite = false;
    TImageList *FToolbar16 = nullptr;
    // The column whose condition menu is open.
    int FMenuColumn = -1;
    // The filter fields by column index, kept when the grid rebuilds its columns.
    std::vector<QPointer<QWidget>> FColumnFields;
};

// The main product list on Parent; FocusHandler follows the grid's focused row.
TfFrameProducts *CreateFrameProducts(QWidget *Parent, TProductFocusEvent FocusHandler);
// The related-products frame of module Index (0 to 4) on Parent, titled with the module's title.
TfFrameProducts *CreateFrameProductsRelated(QWidget *Parent, TProductFocusEvent FocusHandler, int Index);
