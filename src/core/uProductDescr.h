// A product's HTML description as the catalog holds it (language 0).
#pragma once

#include <QString>

// "select fdescr from products_descr where product_id=" ProductId " and language_id=0 limit 1" on a new catalog
// query: the first column of the first row, empty without a row.
QString ReadProductDescription(int ProductId);
