// TTfFrameProductAttr: the attributes of the product focused in another grid (the product list, the cart, the order
// window), one row of name and value each; in the main product list an attribute can filter the list by its value,
// through a column of the product grid that the frame adds when the grid has none for it.
#pragma once

#include "app/frames/uFrameBase.h"
#include "app/frames/uProductDetailsView.h"
#include "controls/uVTGrid.h"
#include "core/uProductAttrList.h"

#include <QColor>
#include <QPointer>

class QAction;
class QMenu;
class TAttrSetupItem;
class TImageList;
class TVTGrid;
class TfFrameProducts;
class TsHtmlLabel;

class TTfFrameProductAttr : public TfFrameBase, public TProductDetailsView
{
    Q_OBJECT

public:
    static constexpr int TitleColumn = 0;
    static constexpr int ValueColumn = 1;
    static constexpr int FilterColumn = 2;
    static constexpr int FilterColumnWidth = 22;
    static constexpr int HeaderIcon = 7;
    // Toolbar pictures: an attribute that filters the list, and the filter column's button.
    static constexpr int FilteringImage = 12;
    static constexpr int FilterButtonImage = 6;
    // Rows of attributes that filter the product list.
    static const QColor FilteringRowColor;

    explicit TTfFrameProductAttr(QWidget *Parent = nullptr);

    // Remembers the owner grid (a TVTGrid or null) and, when ProductId is not the shown one, reads the product's
    // attributes anew (-1 empties the frame).
    Q_INVOKABLE void ShowProduct(int ProductId, QObject *OwnerGrid);
    void ShowProductDetails(const TFocusedProduct &Product) override;
    bool ShowsProductDetails() const override { return FProductId != -1; }
    // 109 (the product list's focus or filter changed): the rows are drawn again.
    void Notify(int Code, QObject *Data) override;
    // Pictures: the toolbar list (header, filter pictures), the 16-pixel icons (the attributes' own), the loading
    // animation.
    void SetImages(TImageList *Toolbar16, TImageList *Icons16, TImageList *Loading);

    // The owner grid belongs to the main product list, whose products an attribute can filter.
    bool CanFilter() const;
    // The attribute shown on a row of the frame's grid (null without one or without a definition).
    TAttrSetupItem *AttributeOfNode(int NodeIndex) const;
    // The product grid's column of an attribute; with Create, a column (and a data field read from each row's
    // attribute list) is added when the grid has none. -1 when there is none.
    int OwnerColumn(TAttrSetupItem &Attribute, bool Create);
    // The attribute filters the product list: its column there has a filter text or an active value filter.
    bool AttributeFilters(const TAttrSetupItem &Attribute) const;
    // The product list shows only products with the focused attribute's value of the focused product.
    void aFilterColumnExecute();
    // The product list's value filter of the focused attribute, opened below its row.
    void ShowValueFilter();
    // The focused attribute no longer filters the product list.
    void aFilterClearExecute();
    // Enables the actions for the focused row.
    void UpdateActions();

    int ProductId() const { return FProductId; }
    TVTGrid *Grid() const { return FGrid; }
    TVTGrid *OwnerGrid() const { return FOwnerGrid; }

    QWidget *pHeader = nullptr;
    TsHtmlLabel *FrameCaption = nullptr;
    QAction *aClipbrdCopy = nullptr, *aFilterColumn = nullptr, *aFilterClear = nullptr;
    QMenu *AttrPopupMenu = nullptr;
    QAction *miFilterColumnSep = nullptr;

protected:
    void TitleChanging(QString &NewTitle) override;
    void ShowHeaderChanged(bool Value) override;

private:
    void CreateGrid();
    void CreateActions();
    TfFrameProducts *ProductList() const;
    TAttrSetupItem *FocusedAttribute() const;
    void OpenValueLink();

    TVTGrid *FGrid = nullptr;
    int FProductId = -1;
    QPointer<TVTGrid> FOwnerGrid;
    TImageList *FToolbar16 = nullptr;
    TImageList *FIcons16 = nullptr;
};

// The attributes frame on Parent.
TTfFrameProductAttr *CreateFrameProductAttr(QWidget *Parent);
