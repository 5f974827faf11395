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
    double Price = 0; // the computed price
    double State = 0; // the stock value
    // The product's attribute list text; none: the line keeps its own. Entries of the line's own text that it lacks
    // (the line's options, for example) stay in the line.
    std::optional<QString> AttrList;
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
    double State = 0;
    int OptionsId = 0; // the chosen product option; 0 for none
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
    bool Changed = false; // the line was written: a value differs from what it held
};

struct TRepriceResult {
    TMoney OldTotal = 0; // the lines' amounts before, rounded to two decimals
    TMoney NewTotal = 0; // after, rounded to two decimals
    bool Changed = false;
    std::vector<TRepricedLine> Lines;
};

// Cart lines (OrderId < 0): every line whose product is found gets the price rounded to two decimals, the amount
// quantity × price (the quantity on four decimals), the stock value and the attribute text; only lines where one of
// them differs are written. A line with a chosen option keeps its price, the option's price the customer was shown
// when adding it (the catalog's price is the base product's). Lines of products the catalog no longer holds keep their
// values. Changed: at least one line was written.
TRepriceResult RepriceCartLines(int OrderId, const TPriceLookup &Lookup);
// The same for lines the caller already holds (the cart's grid rows), written through Writer, a local database query
// the caller keeps open for its writes (a new one when null).
TRepriceResult RepriceCartLines(const std::vector<TOrderLine> &Lines, const TPriceLookup &Lookup,
                                TNativeQuery *Writer = nullptr);
// Order lines: a line whose price (on four decimals) differs gets the new price and amount (a line with a chosen
// option keeps its price, as cart lines do); the order's totals are stored in the same transaction as its lines. Lines
// of products the catalog no longer holds add nothing to the new total and stay as they are.
TRepriceResult RepriceOrderLines(int OrderId, const TPriceLookup &Lookup);

// Catalog look-ups through the price calculator: the customer's price of each product as the product lists show it
// (TCalcPrice), the stock of the current stock column and the product's attribute list text; a stock column that
// "products" does not have reads as 0. The products named at construction are read with one statement at the first
// look-up, any other product on its own. The connection and the statement stay for the next Reset.
class TCatalogPriceLookup
{
public:
    explicit TCatalogPriceLookup(std::vector<int> ProductIds = {});
    ~TCatalogPriceLookup();
    // The next look-up gives ProductIds' values with the customer's prices, price and stock columns of then. It reads
    // them from the catalog, unless the same products were read last and neither the catalog (changed by any
    // connection), the price and stock columns nor the attribute definitions changed since: then only the customer's
    // prices are computed again, from what was read.
    void Reset(std::vector<int> ProductIds);
    bool operator()(int ProductId, TLinePrice &Out);

private:
    struct TState;
    std::shared_ptr<TState> FState;
};

// The product ids of Lines, each once, in ascending order.
std::vector<int> LineProductIds(const std::vector<TOrderLine> &Lines);
