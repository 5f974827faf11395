// The checks and texts of an order made from the cart: money as the program shows it, the notice of a total that
// re-pricing changed, the minimum order amount and the question before the order window opens.
#pragma once

#include <QString>

// A sum as fixed-point text with the catalog currency's decimals, a blank and the currency symbol.
QString CartMoneyText(double Value);
// Totals are compared as fixed-point values with four decimals.
bool CartTotalsDiffer(double A, double B);
// The notice that re-pricing changed the cart's total from Old to New.
QString CartPriceChangedText(double Old, double New);
// The error of a total below the catalog's minimum order amount; empty when the total may be ordered (also when
// there is no minimum: 0 or less).
QString MinimumOrderError(double Total, double Minimum);
// The question before the order window opens.
QString OrderCreateQuestion(double Quantity, double Total);
