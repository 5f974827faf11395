// What the main window tells the frames that show details of the focused product (its pictures, its attributes,
// its description) when the focus of a product grid settles: such a frame implements TProductDetailsView.
#pragma once

#include <QString>

class TVTGrid;

// The focused product of a product grid.
struct TFocusedProduct {
    int ProductId = -1;      // -1: no product
    QString Number;          // "FNUMBER" of the row
    QString Pictures;        // the row's picture list ("fimages"), or the product's own when the row has none
    TVTGrid *Grid = nullptr; // the grid whose row it is (null when emptied)
};

class TProductDetailsView
{
public:
    virtual ~TProductDetailsView() = default;
    // Shows the details of Product; a ProductId of -1 empties the view.
    virtual void ShowProductDetails(const TFocusedProduct &Product) = 0;
    // True while the view shows a product.
    virtual bool ShowsProductDetails() const = 0;
};
