// Catalog query helpers over "catalog.sqlite3".
#include "core/uCatalogHelpers.h"
#include "core/uAppEnv.h"
#include "core/uNativeSQLLite3.h"
#include "core/uResourceStrings.h"

#include "core/uLocalQuery.h"
#include "core/uTextParse.h"
#include "platform/uExceptions.h"

#include <QRegularExpression>
#include <QSet>

namespace
{

// The full-text table is built from the catalog's own attribute list, and search text is turned
// into an expression that matches it. Column names pass through FullTextColumnsOn before they are
// joined into SQL, where they cannot be bound as parameters. The index build uses one connection
// to the given file for its check, its column list and its transaction. The other functions each
// open a catalog query of their own for a count or a product's fields.
const TResourceString sIndexFailed("ucataloghelpers.sindexfailed", "Не удалось построить полнотекстовый индекс: %1");

const QString FullTextTable = QStringLiteral("products_fts5");

// Column names of "products", lower-cased.
QSet<QString> ProductColumns(TNativeQuery &Query)
{
    QSet<QString> columns;
    PrepareStatement(Query, "pragma table_info(products)");
    for (Query.Open(); !Query.Eof(); Query.Next())
        columns.insert(Query.FieldByNameAsString("name").toLower());
    return columns;
}

QStringList FullTextColumnsOn(TNativeQuery &Query)
{
    // Names come from the catalog and end up in statements: only plain identifiers that are real columns of
    // "products" pass, and never the names FTS5 keeps for itself.
    static const QRegularExpression identifier("^[A-Za-z_][A-Za-z0-9_]*$");
    const QSet<QString> existing = ProductColumns(Query);
    QStringList names;
    QSet<QString> seen;
    PrepareStatement(Query, "select ffieldname from attrsetup where ((fdatatype=-1 or fdatatype=-3) or ffieldname "
                            "like 'fatt_str%') and (ffieldtype<>2)  ");
    for (Query.Open(); !Query.Eof(); Query.Next()) {
        const QString name = Query.AsString(0).trimmed();
        const QString key = name.toLower();
        // Comparison is in lower case, but the name is kept as attrsetup spells it: of "fName" and
        // a later "fname", only "fName" stays.
        if (!identifier.match(name).hasMatch() || !existing.contains(key) || key == "rowid" || key == "rank" ||
            seen.contains(key))
            continue;
        seen.insert(key);
        names << name;
    }
    return names;
}

// Turns fname and fatt_str1 into "fname","fatt_str1". Quotes inside a name are not escaped, so
// callers must pass names that FullTextColumnsOn has let through.
QString QuotedList(const QStringList &Names)
{
    QStringList quoted;
    for (const QString &name : Names)
        quoted << '"' + name + '"';
    return quoted.join(',');
}

} // namespace

QStringList FullTextColumns()
{
    auto query = NewCatalogQuery();
    return FullTextColumnsOn(*query);
}

void BuildFullTextIndex()
{
    BuildFullTextIndex(CatalogDBFile);
}

void BuildFullTextIndex(const QString &CatalogFile)
{
    auto query = std::make_unique<TNativeQuerySqlite3>(CatalogFile);
    // An existing table ends the call: it is neither refreshed nor compared with the present
    // columns.
    if (OpenStatement(*query, "select name from sqlite_master where type = 'table' and name='products_fts5'"))
        return;
    const QStringList columns = FullTextColumnsOn(*query);
    // Without columns there is nothing to index, and the statements below would be built with an
    // empty list.
    if (columns.isEmpty())
        return;
    // The same list serves the create, the insert and the select, which keeps names and values in
    // matching positions.
    const QString list = QuotedList(columns);
    try {
        InTransaction(*query, [&] {
            ExecStatement(*query, "CREATE VIRTUAL TABLE " + FullTextTable + " USING FTS5 (" + list + ")");
            // ROWID takes the product's _id, so a full-text hit leads straight to its row in
            // "products".
            ExecStatement(*query, " insert into " + FullTextTable + " (ROWID," + list + ") SELECT _id," + list +
                                      " from products ");
        });
    } catch (const Exception &e) {
        // Raised after InTransaction has been left, with the original message placed in the
        // translated text.
        throw EDatabaseError(sIndexFailed.Text().arg(e.Message()));
    }
}

bool HasFullTextTable()
{
    auto query = NewCatalogQuery();
    return OpenStatement(*query, "select name from sqlite_master where type = 'table' and name='products_fts5'");
}

QStringList FullTextSearchWords(const QString &SearchText)
{
    static const QString separators = QStringLiteral("~}|{`_]\\[@?>=<;:/.-,+*)(&%$#\"! ");
    QStringList words;
    QString word;
    for (const QChar c : TrimControls(SearchText)) {
        if (separators.contains(c)) {
            // Adjacent separators leave an empty word, which is skipped: "M8-bolt, (zinc)" gives
            // M8, bolt and zinc.
            if (!word.isEmpty())
                words << word;
            word.clear();
        } else
            word += c;
    }
    // The last word has no separator after it to push it out of the loop.
    if (!word.isEmpty())
        words << word;
    return words;
}

QString FullTextSearchExpression(const QString &SearchText)
{
    // Each word is an FTS5 string (it never holds a double quote, a separator) with the prefix mark, so operators
    // and other FTS5 syntax in the user's text stay plain words. A repeated word adds nothing to the AND.
    QStringList terms;
    QSet<QString> seen;
    for (const QString &word : FullTextSearchWords(SearchText)) {
        // Repeats are found without regard to letter case and the first spelling is kept: "Bolt m8
        // bolt" becomes "Bolt"* AND "m8"*.
        if (seen.contains(word.toLower()))
            continue;
        seen.insert(word.toLower());
        terms << '"' + word + "\"*";
    }
    return terms.join(" AND ");
}

int CountOptions(int ProductId)
{
    auto query = NewCatalogQuery();
    // COUNT yields a row even when nothing matches, so an unknown product gives 0.
    return QueryInteger(*query, "SELECT COUNT(option_id) as total FROM product_options WHERE product_id =?",
                        {ProductId});
}

int CountOptionValues(int ProductId)
{
    auto query = NewCatalogQuery();
    return QueryInteger(*query,
                        "SELECT COUNT(options_value_id) as total FROM product_options_related WHERE product_id =?",
                        {ProductId});
}

bool GetProductNumberAndImages(int ProductId, QString &Number, QString &Images)
{
    // Cleared first, so that a false result leaves both texts empty rather than with the caller's
    // old values.
    Number.clear();
    Images.clear();
    auto query = NewCatalogQuery();
    if (!OpenStatement(*query, "select fnumber, fimages from products where _id=? limit 1", {ProductId}))
        return false;
    Number = query->AsString(0);
    Images = query->AsString(1);
    return true;
}

void GetProductImages(int ProductId, QString &Images)
{
    auto query = NewCatalogQuery();
    Images = QueryText(*query, "select fimages from products where _id=? limit 1", {ProductId});
}

int CountProductsOfVariant(int VariantId)
{
    QString sql = "select count(p._id) as total from products p ";
    // The "in" subquery counts a product once even if it is linked to several categories of the
    // variant, where a plain join would count it once per link. The condition on vc.variant_id
    // also drops rows for which the left join found no variant.
    if (VariantId != -1)
        sql += " where p._id in ( select p2c.product_id from product_to_category p2c  left  join variant_to_category "
               "vc on(p2c.category_id = vc.category_id ) where (vc.variant_id = " +
               QString::number(VariantId) + ")) ";
    auto query = NewCatalogQuery();
    return QueryInteger(*query, sql);
}
