// A product's HTML description (see uProductDescr.h).
#include "core/uProductDescr.h"

#include "core/uAppEnv.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"

// Each call gets its own catalog query, and the product id enters the text as a formatted integer,
// so it needs no quoting.
QString ReadProductDescription(int ProductId)
{
    auto Query = NewCatalogQuery();
    return QueryText(*Query, QStringLiteral("select fdescr from products_descr where product_id=") +
                                 QString::number(ProductId) + QStringLiteral(" and language_id=0 limit 1"));
}
