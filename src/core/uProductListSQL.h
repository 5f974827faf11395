// The product list's statements: a category's products, the favourites, the general list or search result and the
// related products of a product, with the stock and sub-category rules, the catalog filter and the full-text search.
// Column names that come from the catalog or the customer reach the text only after they were found among the real
// columns of "products"; the user's search words reach the statement only as a bound parameter.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class TNativeQuerySqlite3;

// What a product list shows.
enum class TProductListKind {
    Category,    // a category's products (the main list)
    Favorites,   // the favourites (-10)
    GeneralList, // the general list or the search result (-100)
    Related      // the related products of a product (module Index)
};

// Everything one statement is built from.
struct TProductListSource {
    TProductListKind Kind = TProductListKind::Category;
    int CategoryId = -1;
    // The category row's sub-category id list ("," and ids), empty for a category without sub-categories.
    QString SubCategoryIds;
    bool IncludeSubcategories = false; // categories show the products of their sub-categories
    // The products of the category (its count in the tree) and of the catalog, 0 when not counted: a category that
    // holds a large part of the catalog is read along the order's index (see ProductListSQL).
    int CategoryProducts = 0;
    int CatalogProducts = 0;
    int RelatedProductId = -1;
    int RelatedIndex = 0;
    // The columns of "products" in their order (ProductColumns()).
    QStringList ProductColumns;
    QString StockColumn = QStringLiteral("fstate");
    QString PriceColumn = QStringLiteral("FPRICE");
    // The applied view's order ("field ASC" or "field DESC"); empty: by product number.
    QString ViewOrder;
    bool HideOutOfStock = false;
    int SearchMode = 0;         // the general list: 1 catalog filter, 2 full-text search
    int CategoryVariantId = -1; // the catalog filter's variant (-1 none)
    // The full-text search text last applied, and whether the catalog has its full-text table.
    QString SearchText;
    bool FullTextTable = true;

    // The settings of the application constants and the catalog's product columns, for Kind.
    static TProductListSource FromAppConst(TProductListKind Kind);
};

// A statement and the texts to bind to its "?" parameters, in order.
struct TProductListStatement {
    QString SQL;
    QStringList Params;
};

// A category holding at least a twentieth of the catalog's products is read along the index of the order (when the
// order column has one, as the product number has), testing each product against the category's product list: its
// first rows come as soon as the walk meets them, instead of after a sort of all its rows; a smaller category is
// read by its product list and sorted, which is quicker than a walk over the whole catalog.
TProductListStatement ProductListSQL(const TProductListSource &Source);

// The columns of the catalog's "products" table, in their order (empty when the catalog has none).
QStringList ProductColumns();
// Name when it is one of Columns (ASCII letter case ignored), in the letter case of the column; else empty.
QString FindProductColumn(const QString &Name, const QStringList &Columns);
// A column as SQL after "p.": plain identifiers as they are, any other name quoted.
QString ProductColumnSQL(const QString &Column);
// The stock column a statement reads: Name when it is a column, else "fstate" when that is one, else empty.
QString CheckedStockColumn(const QString &Name, const QStringList &Columns);
// A query on the catalog for a product list of Kind; the favourites list gets the local database attached as
// "ordersDB" (its file name bound, never spliced).
std::unique_ptr<TNativeQuerySqlite3> NewProductListQuery(TProductListKind Kind);

// The title of related-product module Index (0 to 4): the entries of the catalog's module titles ("~"-separated,
// blanks also separate unless an entry is in double quotes), filled up to five with "Сопутсвующие товары " and the
// position number.
QString RelatedListTitle(int Index, const QString &Titles);
