// Re-pricing the lines of a cart or an order from the catalog's current prices: what each line's price, amount and
// stock become, written in one transaction with one compiled statement; amounts on the money rule.
#pragma once

#include "core/uMoney.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TNativeQuery;

// A product's current values, as the catalog gives them.
struct TLinePrice {
    double Price = 0;                // the computed price
    double State = 0;                // the stock value
    std::optional<QString> AttrList; // the product's attribute list text; none: the line keeps its own
};

// Looks a product up: true with Out filled when the catalog holds it.
using TPriceLookup = std::function<bool(int ProductId, TLinePrice &Out)>;

// A stored line of a cart or order, as re-pricing needs it.
struct TOrderLine {
    int LineId = 0;
    int ProductId = 0;
    double Qty = 0;
    double Price = 0;
    double Amount = 0;
    QString AttrList;
};

// The lines of a cart or order in line order.
std::vector<TOrderLine> ReadOrderLines(int OrderId);

// One line after re-pricing.
struct TRepricedLine {
    int LineId = 0;
    int ProductId = 0;
    TMoney Qty = 0;
    TMoney Price = 0;
    TMoney Amount = 0;
    double State = 0;
    QString AttrList;
    bool Found = false;   // the catalog holds the product
    bool Changed = false; // the line was written
};

struct TRepriceResult {
    TMoney OldTotal = 0; // the lines' amounts before, rounded to two decimals
    TMoney NewTotal = 0; // after, rounded to two decimals
    bool Changed = false;
    std::vector<TRepricedLine> Lines;
};

// Cart lines (OrderId < 0): every line whose product is found gets the price rounded to two decimals, the amount
// quantity × price, the stock value and the attribute text. Lines of products the catalog no longer holds keep their
// values. Changed: at least one line was written.
TRepriceResult RepriceCartLines(int OrderId, const TPriceLookup &Lookup);
// The same for lines the caller already holds (the cart's grid rows), written through Writer, a local database query
// the caller keeps open for its writes (a new one when null).
TRepriceResult RepriceCartLines(const std::vector<TOrderLine> &Lines, const TPriceLookup &Lookup,
                                TNativeQuery *Writer = nullptr);
// Order lines: a line whose price (on four decimals) differs gets the new price and amount; then the order's totals
// are stored with its lines (UpdateOrderTotals). Lines of products the catalog no longer holds add nothing to the new
// total and stay as they are.
TRepriceResult RepriceOrderLines(int OrderId, const TPriceLookup &Lookup);

// Catalog look-ups with one compiled statement: the price column of the application constants (or the customer's),
// the current stock column; columns that "products" does not have read as 0. Opened on first use.
class TCatalogPriceLookup
{
public:
    TCatalogPriceLookup();
    ~TCatalogPriceLookup();
    bool operator()(int ProductId, TLinePrice &Out);

private:
    struct TState;
    std::shared_ptr<TState> FState;
};
