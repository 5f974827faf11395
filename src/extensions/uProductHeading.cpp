// The heading of the product detail window (see uProductHeading.h).
#include "extensions/uProductHeading.h"

#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uQueryTemplateRow.h"
#include "extensions/uIFF.h"

// Opens a query for the one product row and evaluates the catalog's heading template with that row
// as its source; when the query does not open, it returns an empty string without touching the
// template.
QString ProductHeadingText(int ProductId)
{
    auto Query = NewCatalogQuery();
    if (!OpenStatement(*Query, QStringLiteral("select * from products where _id=? limit 1"), {ProductId}))
        return QString();
    const TQueryTemplateRow Row(*Query);
    return EvaluateTemplate(&Row, AppConst->DetailCaptionTemplate(), nullptr, false, QString(), nullptr, nullptr);
}
