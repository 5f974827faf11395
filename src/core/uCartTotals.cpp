// Quantities and amounts of the products of a cart.
#include "core/uCartTotals.h"

#include "core/uAppEnv.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"

// One grouped statement sums the quantity and amount of an order's lines, and each result row
// becomes a hash entry keyed by product id, so a product without lines has no entry.
QHash<int, TCartProductTotal> CartProductTotals(int OrderId)
{
    QHash<int, TCartProductTotal> totals;
    if (OrderId == 0)
        return totals;
    auto query = NewOrdersQuery();
    PrepareStatement(*query,
                     "select fproduct_id, sum(fqty), sum(famount) from customer_order_product where forder_id=? "
                     "group by fproduct_id",
                     {OrderId});
    for (query->Open(); !query->Eof(); query->Next())
        totals.insert(query->AsInteger(0), {query->AsFloat(1), query->AsFloat(2)});
    return totals;
}
