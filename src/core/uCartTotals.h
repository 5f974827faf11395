// What a cart holds of each product: the quantity and amount per product id of one cart, read in one statement, so
// that a list of products shows them without a look-up per product.
#pragma once

#include <QHash>

struct TCartProductTotal {
    double Qty = 0;
    double Amount = 0;
};

// The lines of the cart (or order) OrderId summed per product; empty for 0 or a cart without lines.
QHash<int, TCartProductTotal> CartProductTotals(int OrderId);
