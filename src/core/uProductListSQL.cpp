// The product list's statements for its four kinds of list.
#include "core/uProductListSQL.h"

#include "core/uAppEnv.h"
#include "core/uCatalogHelpers.h"
#include "core/uConst.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uResourceStrings.h"
#include "core/uTextParse.h"
#include "core/uVTGridViewport.h"
#include "platform/uExceptions.h"

namespace
{

// Builds the SELECT behind a product list together with the texts to bind to it. FromAppConst
// fills a source from the settings and the real columns of "products", the caller adds the
// category, order or search text, and ProductListSQL turns the result into one statement. Its
// parts are joined by plain concatenation, so the trailing commas and leading blanks in the
// helpers matter. An empty column name stands for a column the catalog does not have, and the
// helpers then use a constant or a fallback. The favourites statement reads ordersDB and therefore
// has to run on a query from NewProductListQuery.
const TResourceString sdefrelatedproductsmodulename("uframeproducts.sdefrelatedproductsmodulename",
                                                    "Сопутсвующие товары ");

// "p.fstate," or "p.<stock> as fstate," (or a constant 0 when the catalog has no stock column at all).
QString StockSelect(const TProductListSource &Source, const QString &Stock)
{
    // The constant keeps a field named fstate in the result even when there is no column to read
    // it from.
    if (Stock.isEmpty())
        return QStringLiteral("0 as fstate,");
    // The alias gives the chosen column the fixed name fstate, so "fstock" becomes "p.fstock as
    // fstate," and readers of the rows need not know which column was configured.
    if (Source.HideOutOfStock || !SameTextAscii(Stock, u"fstate"))
        return QStringLiteral("p.") + ProductColumnSQL(Stock) + QStringLiteral(" as fstate,");
    return QStringLiteral("p.fstate,");
}

// Leaves out fstate in any letter case, because StockSelect already delivers a field of that name
// and a second one would make it ambiguous. Each column ends with a comma, since the placeholders
// follow directly in the select list.
QString ProductColumnsSelect(const QStringList &Columns)
{
    QString text;
    for (const QString &column : Columns)
        if (column.toLower() != u"fstate")
            text += QStringLiteral("p.") + ProductColumnSQL(column) + QLatin1Char(',');
    return text;
}

// The applied view's order when its field is a column of the products (and its direction ASC or DESC), else the
// product number.
QString OrderField(const TProductListSource &Source)
{
    // Exactly two words are accepted: " fname   desc " gives "fname" and "desc" and ends as "fname
    // DESC", while "fname" alone or a list of several fields falls through to the product number.
    const QStringList parts = Source.ViewOrder.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() == 2) {
        const QString column = FindProductColumn(parts[0], Source.ProductColumns);
        const QString direction = parts[1].toUpper();
        // Both words are checked before they enter the SQL: the column has to be a real one and
        // the direction one of two keywords. The "p." in front is added by the caller.
        if (!column.isEmpty() && (direction == u"ASC" || direction == u"DESC"))
            return ProductColumnSQL(column) + QLatin1Char(' ') + direction;
    }
    // Without an fnumber column the order falls back to _id, so the "order by p." of the callers
    // is always completed.
    const QString number = FindProductColumn(QStringLiteral("fnumber"), Source.ProductColumns);
    return number.isEmpty() ? QStringLiteral("_id") : ProductColumnSQL(number);
}

// Tries the configured price column, then FPRICE, then the constant 0.0, so that FBASEPRICE exists
// in the result whatever columns the catalog has.
QString PriceSelect(const TProductListSource &Source)
{
    QString price = FindProductColumn(Source.PriceColumn, Source.ProductColumns);
    if (price.isEmpty())
        price = FindProductColumn(QStringLiteral("FPRICE"), Source.ProductColumns);
    return price.isEmpty() ? QStringLiteral("0.0") : QStringLiteral("p.") + ProductColumnSQL(price);
}

// The returned text starts with " and", so it can only follow an existing where condition. It
// tests for a value other than zero, which also drops rows whose stock is NULL and keeps negative
// stock.
QString StockCondition(const TProductListSource &Source, const QString &Stock)
{
    if (!Source.HideOutOfStock)
        return QString();
    // With hiding switched on but no stock column, the condition is false for every row and the
    // list comes out empty.
    return Stock.isEmpty() ? QStringLiteral(" and (0<>0) ")
                           : QStringLiteral(" and (p.") + ProductColumnSQL(Stock) + QStringLiteral("<>0) ");
}

// The sub-category id list holds "," and integers only; anything else falls back to the category alone.
bool IsIdList(const QString &Ids)
{
    // The leading comma is required because the list is appended straight to the category id: 7
    // and ",12,15" give "7,12,15". An empty list is refused here too, which leaves the category
    // alone.
    if (!Ids.startsWith(QLatin1Char(',')))
        return false;
    // Empty entries fail the integer test, so "," and ",12,,15" are both refused as a whole rather
    // than used in part.
    for (const QString &id : Ids.mid(1).split(QLatin1Char(','))) {
        bool ok = false;
        id.toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QStringList ProductColumns()
{
    auto query = NewCatalogQuery();
    QStringList columns;
    try {
        // Only the column names are wanted, so the condition and the limit hold the read to one
        // row at most.
        PrepareStatement(*query, "select * from products where _id=0 limit 1");
        query->Open();
        query->Eof();
        for (int i = 0; i < query->FieldCount(); ++i)
            columns << query->FieldName(i);
    } catch (const Exception &) {
        columns.clear(); // no products table: the statements then fail in the grid, which reports it
    }
    return columns;
}

// The result is the catalog's own spelling, not the caller's text, so what goes on into a
// statement comes from the table itself. The first match wins, and callers test for the empty
// result to choose their fallback.
QString FindProductColumn(const QString &Name, const QStringList &Columns)
{
    for (const QString &column : Columns)
        if (SameTextAscii(column, Name))
            return column;
    return QString();
}

QString ProductColumnSQL(const QString &Column)
{
    if (IsPlainFieldName(Column))
        return Column;
    QString quoted = Column;
    // A double quote inside a quoted SQL identifier is written twice: the column a"b becomes
    // "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CheckedStockColumn(const QString &Name, const QStringList &Columns)
{
    const QString column = FindProductColumn(Name, Columns);
    return column.isEmpty() ? FindProductColumn(QStringLiteral("fstate"), Columns) : column;
}

TProductListSource TProductListSource::FromAppConst(TProductListKind Kind)
{
    TProductListSource source;
    source.Kind = Kind;
    source.IncludeSubcategories = AppConst->CategoriesIncludeSubcategories();
    // The leading :: is needed because inside this struct the plain name means the ProductColumns
    // field, which hides the function. The call queries the catalog each time a source is made.
    source.ProductColumns = ::ProductColumns();
    source.StockColumn = AppConst->StockField().isEmpty() ? QStringLiteral("fstate") : AppConst->StockField();
    source.PriceColumn = AppConst->PriceField().isEmpty() ? QStringLiteral("FPRICE") : AppConst->PriceField();
    source.HideOutOfStock = AppConst->HideOutOfStock();
    source.SearchMode = AppConst->SearchMode();
    source.CategoryVariantId = AppConst->CategoryVariantId();
    // Depends on SearchMode being set above. The table is looked for only when a general list is
    // in full-text mode; otherwise the field becomes false, replacing its default of true.
    source.FullTextTable = Kind == TProductListKind::GeneralList && source.SearchMode == 2 && HasFullTextTable();
    return source;
}

TProductListStatement ProductListSQL(const TProductListSource &Source)
{
    const QString stock = CheckedStockColumn(Source.StockColumn, Source.ProductColumns);
    // The select list opens with the stock field and the table's columns and ends in a comma,
    // which the placeholders continue.
    const QString head =
        QStringLiteral("select ") + StockSelect(Source, stock) + ProductColumnsSelect(Source.ProductColumns);
    // The constants reserve the fields FPRICECALC, FQTY and FAMOUNT, so the four kinds of list
    // return the same set of fields.
    const QString placeholders =
        QStringLiteral("1.0 as FPRICECALC, ") + PriceSelect(Source) +
        QStringLiteral(" as  FBASEPRICE, 0.0 as FQTY, 0.0 as FAMOUNT, m.fname as fmanufacturer, "
                       "pd.fattrlist");
    const QString order = QStringLiteral("order by p.") + OrderField(Source) + QLatin1Char(' ');
    const QString stockCondition = StockCondition(Source, stock);

    TProductListStatement statement;
    switch (Source.Kind) {
    case TProductListKind::GeneralList: {
        QString search;
        if (Source.SearchMode == 2) {
            const QString expression = FullTextSearchExpression(Source.SearchText);
            // Together with "p._id<>0" in the statement below, this condition can match no row. A
            // search without a usable expression, or without the full-text table, thus shows an
            // empty list instead of the whole catalog.
            if (expression.isEmpty() || !Source.FullTextTable)
                search = QStringLiteral(" and p._id=0  ");
            else {
                search =
                    QStringLiteral(" and (p._id in (select rowid from products_fts5 where products_fts5 match ?)) ");
                statement.Params << expression;
            }
        } else if (Source.SearchMode == 1 && Source.CategoryVariantId != -1)
            // Tested row by row, so that the rows come in the order's index order from the first on; a list of the
            // variant's products would be built, and every row sorted, before the first row.
            search = QStringLiteral(" and exists (select 1 from product_to_category p2c inner join "
                                    "variant_to_category vc on (vc.category_id = p2c.category_id) where "
                                    "p2c.product_id = p._id and vc.variant_id = ") +
                     QString::number(Source.CategoryVariantId) + QStringLiteral(") ");
        statement.SQL = head + QLatin1Char(' ') + placeholders +
                        QStringLiteral("  from products p  inner join manufacturer m on  (m._id=p.fidmanufacturer) "
                                       "inner join products_descr pd on  (pd.product_id=p._id)  where (p._id<>0) ") +
                        search + stockCondition + QStringLiteral("   ") + order;
        break;
    }
    // The join is a LEFT JOIN, but "p2c.forder>0" rejects the NULLs of products without a
    // favourite row, so only favourites remain. The stock condition is not added here: products
    // with zero stock stay listed even when HideOutOfStock is set.
    case TProductListKind::Favorites:
        statement.SQL =
            head + QLatin1Char(' ') + placeholders +
            QStringLiteral("  from products p inner join products_descr pd on  (pd.product_id=p._id)  "
                           "inner join manufacturer m on  (m._id=p.fidmanufacturer)  LEFT JOIN "
                           "ordersDB.favorite_product p2c ON (p._id = p2c.fproduct_id)  where p2c.forder>0  "
                           "order by p2c.forder desc, p.") +
            OrderField(Source) + QLatin1Char(' ');
        break;
    case TProductListKind::Category: {
        const QString joins = QStringLiteral(" from products p inner join products_descr pd on  (pd.product_id=p._id) "
                                             "inner join manufacturer m on  (m._id=p.fidmanufacturer) ");
        // With 10000 products in the catalog, 500 in the category give 500 * 20 = 10000 and count
        // as dense, while 499 give 9980 and do not. The product is computed in 64 bits so that it
        // cannot overflow an int, and an uncounted catalog (0) is never dense.
        const bool dense = Source.CatalogProducts > 0 && qint64(Source.CategoryProducts) * 20 >= Source.CatalogProducts;
        const bool branch = Source.IncludeSubcategories && IsIdList(Source.SubCategoryIds);
        // A refused or disabled sub-category list leaves just the category's own number, so the
        // text placed inside "in (...)" consists of integers and commas.
        const QString ids = QString::number(Source.CategoryId) + (branch ? Source.SubCategoryIds : QString());
        QString condition;
        if (dense)
            // "+" keeps the product id from choosing the plan, so that the order's index does.
            condition = joins +
                        QStringLiteral("where  (+p._id in (select p2c.product_id from product_to_category p2c "
                                       "where p2c.category_id in (") +
                        ids + QStringLiteral(")))");
        else if (branch)
            // A product linked to two categories of the branch is listed once.
            condition = joins +
                        QStringLiteral("where  (p._id in (select p2c.product_id from product_to_category p2c "
                                       "where p2c.category_id in (") +
                        ids + QStringLiteral(")))");
        else
            condition = joins +
                        QStringLiteral("LEFT JOIN product_to_category p2c ON (p._id = p2c.product_id)  where "
                                       "p2c.category_id=") +
                        ids;
        statement.SQL =
            head + QStringLiteral("  ") + placeholders + condition + stockCondition + QStringLiteral("  ") + order;
        break;
    }
    // The link row is matched by related_id, so the rows are the products that RelatedProductId
    // points to, not that product itself. RelatedIndex selects the module through related_type.
    case TProductListKind::Related:
        statement.SQL = head + QLatin1Char(' ') + placeholders +
                        QStringLiteral("  from products p inner join products_descr pd on  (pd.product_id=p._id)  "
                                       "inner join manufacturer m on  (m._id=p.fidmanufacturer)  LEFT JOIN "
                                       "related_products r2p2 ON (p._id = r2p2.related_id)  where r2p2.product_id=") +
                        QString::number(Source.RelatedProductId) + QStringLiteral(" and r2p2.related_type=") +
                        QString::number(Source.RelatedIndex) + stockCondition + QStringLiteral("  ") + order;
        break;
    }
    return statement;
}

std::unique_ptr<TNativeQuerySqlite3> NewProductListQuery(TProductListKind Kind)
{
    auto query = NewCatalogQuery();
    // The attachment has to be in place before the favourites statement is prepared, since its SQL
    // names ordersDB.favorite_product.
    if (Kind == TProductListKind::Favorites)
        ExecStatement(*query, "ATTACH DATABASE ? AS ordersDB", {OrdersDBFile});
    return query;
}

QString RelatedListTitle(int Index, const QString &Titles)
{
    QStringList entries = SplitDelimitedText(Titles, QLatin1Char('~'), QLatin1Char('"'));
    // The number follows the position, so with two titles in the catalog the added ones end in 3,
    // 4 and 5. More than five entries are kept as they are.
    while (entries.size() < 5)
        entries << sdefrelatedproductsmodulename.Text() + QString::number(entries.size() + 1);
    // An index outside the list gives an empty title instead of an out-of-range access.
    return Index >= 0 && Index < entries.size() ? entries[Index] : QString();
}
