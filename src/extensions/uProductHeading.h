// The heading of the product detail window: the catalog's heading template evaluated against the product's row.
#pragma once

#include <QString>

// Evaluates the catalog's product heading template (default "[@FNAME]") against the row of
// "select * from products where _id=? limit 1"; empty when the product does not exist.
QString ProductHeadingText(int ProductId);
