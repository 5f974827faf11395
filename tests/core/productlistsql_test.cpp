// Tests of the product list's statements: their text in the four kinds of list, the checks of catalog column
// names, and the rows they give on a tiny catalog for category, favourites, related products and search texts.
#include "core/uCalcPrice.h"
#include "core/uCatalogHelpers.h"
#include "core/uCustomer.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "core/uProductListSQL.h"
#include "support/tinycatalog.h"

#include <QDir>

namespace
{

// Pins the product list statements in two stages. The plain tests fill a source by hand and
// compare the SQL text, where even double spaces count, so reformatting a statement breaks them.
// The fixture tests take the source from the application's settings, run the same statement on the
// tiny catalog and compare the ids in row order. The columns below feed the hand-made sources: the
// stock column is moved to the front of the select, and the others keep this order.
const QStringList Columns = {"_id", "fnumber", "fname", "fstate", "fprice"};
// Fits only the category and general lists with the default stock column. Favourites and related
// products alias it as "p.fstate as fstate", so those tests spell out their own beginning.
const QString Head = "select p.fstate,p._id,p.fnumber,p.fname,p.fprice,";
// The constants only reserve columns in the result: the price test below reads 10.0000 for product
// 1 from FPRICECALC, not this 1.0, because the calculator supplies the value.
const QString Placeholders = "1.0 as FPRICECALC, p.fprice as  FBASEPRICE, 0.0 as FQTY, 0.0 as FAMOUNT, "
                             "m.fname as fmanufacturer, pd.fattrlist";

// Leaves the stock column, price column, view order and search fields at their defaults, so each
// test sets just what it is about. The defaults give fstate, fprice and the order by p.fnumber.
TProductListSource Source(TProductListKind Kind)
{
    TProductListSource source;
    source.Kind = Kind;
    source.ProductColumns = Columns;
    return source;
}

TEST(ProductListSQL, FourKindsOfList)
{
    TProductListSource category = Source(TProductListKind::Category);
    category.CategoryId = 12;
    EXPECT_EQ(ProductListSQL(category).SQL,
              Head + "  " + Placeholders +
                  " from products p inner join products_descr pd on  (pd.product_id=p._id) inner join manufacturer m "
                  "on  (m._id=p.fidmanufacturer) LEFT JOIN product_to_category p2c ON (p._id = p2c.product_id)  "
                  "where p2c.category_id=12  order by p.fnumber ");

    TProductListSource favorites = Source(TProductListKind::Favorites);
    favorites.HideOutOfStock = true; // never applied to the favourites
    // The chosen order is only the second sort key here. It follows p2c.forder desc and gets the
    // p. prefix.
    favorites.ViewOrder = "fname DESC";
    EXPECT_EQ(ProductListSQL(favorites).SQL,
              "select p.fstate as fstate,p._id,p.fnumber,p.fname,p.fprice, " + Placeholders +
                  "  from products p inner join products_descr pd on  (pd.product_id=p._id)  inner join manufacturer "
                  "m on  (m._id=p.fidmanufacturer)  LEFT JOIN ordersDB.favorite_product p2c ON (p._id = "
                  "p2c.fproduct_id)  where p2c.forder>0  order by p2c.forder desc, p.fname DESC ");

    // The condition p._id<>0 gives the where clause a fixed start, so each further filter can
    // simply be appended with "and".
    TProductListSource general = Source(TProductListKind::GeneralList);
    EXPECT_EQ(ProductListSQL(general).SQL,
              Head + " " + Placeholders +
                  "  from products p  inner join manufacturer m on  (m._id=p.fidmanufacturer) inner join "
                  "products_descr pd on  (pd.product_id=p._id)  where (p._id<>0)    order by p.fnumber ");

    TProductListSource related = Source(TProductListKind::Related);
    related.RelatedProductId = 7;
    // The index goes straight into related_type. Unlike the favourites, this list does apply the
    // out-of-stock filter.
    related.RelatedIndex = 2;
    related.HideOutOfStock = true;
    EXPECT_EQ(ProductListSQL(related).SQL,
              "select p.fstate as fstate,p._id,p.fnumber,p.fname,p.fprice, " + Placeholders +
                  "  from products p inner join products_descr pd on  (pd.product_id=p._id)  inner join manufacturer "
                  "m on  (m._id=p.fidmanufacturer)  LEFT JOIN related_products r2p2 ON (p._id = r2p2.related_id)  "
                  "where r2p2.product_id=7 and r2p2.related_type=2 and (p.fstate<>0)   order by p.fnumber ");
}

TEST(ProductListSQL, SearchConditionsOfTheGeneralList)
{
    // The run of blanks comes from optional parts that stayed empty, so the comparison depends on
    // its exact length.
    const QString tail = "   order by p.fnumber ";
    TProductListSource general = Source(TProductListKind::GeneralList);
    // Mode 1 filters by category variant. The filter is an exists subquery and not a join, so a
    // product in several categories of the variant still gives one row.
    general.SearchMode = 1;
    general.CategoryVariantId = 3;
    general.HideOutOfStock = true;
    TProductListStatement statement = ProductListSQL(general);
    EXPECT_TRUE(statement.SQL.endsWith(
        " where (p._id<>0)  and exists (select 1 from product_to_category p2c inner join variant_to_category vc on "
        "(vc.category_id = p2c.category_id) where p2c.product_id = p._id and vc.variant_id = 3)  and "
        "(p.fstate<>0) " +
        tail))
        << statement.SQL.toStdString();
    // The variant id is written into the text as a number; only a search text becomes a parameter.
    EXPECT_TRUE(statement.Params.isEmpty());

    // With -1 the category condition disappears, while the stock filter stays.
    general.CategoryVariantId = -1;
    EXPECT_TRUE(ProductListSQL(general).SQL.endsWith(" where (p._id<>0)  and (p.fstate<>0) " + tail));

    general.SearchMode = 2;
    general.HideOutOfStock = false;
    // Each word is put in double quotes, gets a star for prefix search and is joined with AND. The
    // quotes make OR an ordinary word here instead of an operator of the full-text query.
    general.SearchText = "o'Neil OR";
    statement = ProductListSQL(general);
    EXPECT_TRUE(statement.SQL.endsWith(" where (p._id<>0)  and (p._id in (select rowid from products_fts5 where "
                                       "products_fts5 match ?)) " +
                                       tail))
        << statement.SQL.toStdString();
    EXPECT_FALSE(statement.SQL.contains("Neil"));
    EXPECT_EQ(statement.Params, QStringList({R"("o'Neil"* AND "OR"*)"}));

    // Texts without a single word must not reach the match operator. They give p._id=0, which
    // contradicts p._id<>0, so the list is empty and there is no parameter to bind.
    for (const QString text : {"", " !?* ", "(("}) {
        general.SearchText = text;
        statement = ProductListSQL(general);
        EXPECT_TRUE(statement.SQL.endsWith(" where (p._id<>0)  and p._id=0     order by p.fnumber "))
            << text.toStdString();
        EXPECT_TRUE(statement.Params.isEmpty());
    }
    general.SearchText = "ручка";
    // Without the full-text table even a usable word gives the condition that matches nothing, so
    // the statement does not name products_fts5.
    general.FullTextTable = false;
    EXPECT_TRUE(ProductListSQL(general).SQL.contains(" and p._id=0  "));
}

TEST(ProductListSQL, SubCategoriesAreListedEachProductOnce)
{
    TProductListSource category = Source(TProductListKind::Category);
    category.CategoryId = 1;
    // The list starts with a comma because it is appended to the category's own id: "1" and
    // ",2,3,1,2,3,4" make "1,2,3,1,2,3,4". Repeated ids do no harm inside "in", and the subquery
    // keeps each product to one row.
    category.SubCategoryIds = ",2,3,1,2,3,4";
    category.IncludeSubcategories = true;
    EXPECT_TRUE(ProductListSQL(category).SQL.contains(
        "where  (p._id in (select p2c.product_id from product_to_category p2c where p2c.category_id in "
        "(1,2,3,1,2,3,4)))  order by"));
    // Without sub-categories, with the setting off or with a list that is not ids: the category alone.
    for (const auto &[ids, include] :
         {std::pair{QString(), true}, std::pair{QString(",2,3"), false}, std::pair{QString(",2) or (1=1"), true}}) {
        category.SubCategoryIds = ids;
        category.IncludeSubcategories = include;
        EXPECT_TRUE(ProductListSQL(category).SQL.contains("where p2c.category_id=1  order by")) << ids.toStdString();
    }
}

TEST(ProductListSQL, CatalogAndCustomerNamesAreCheckedAgainstTheColumns)
{
    // The last two names need quoting in SQL: one holds a blank, the other a double quote.
    const QStringList columns = {"_id", "fnumber", "fname", "fstate", "fstate2", "fprice", "fprice2", "a b", "x\"y"};
    struct TCase {
        QString Stock, Price, Order;
        bool Hide;
        // Fragments that the statement must contain. Names are matched without regard to case and
        // written as the column list spells them, so FSTATE2 becomes p.fstate2. An unknown column
        // falls back to its default, and an order with an unknown column or direction falls back
        // to p.fnumber; FPRICECALC counts as unknown because it is not a catalog column.
        QStringList Expected;
    } cases[] = {
        {"FSTATE2",
         "FPRICE2",
         "fname ASC",
         false,
         {"select p.fstate2 as fstate,", "p.fprice2 as  FBASEPRICE", "order by p.fname ASC "}},
        {"fstate) union select 1 --",
         "fprice; drop table products",
         "fname; drop ASC",
         true,
         {"select p.fstate as fstate,", "p.fprice as  FBASEPRICE", " and (p.fstate<>0) ", "order by p.fnumber "}},
        {"fstate", "FPRICE", "FPRICECALC DESC", false, {"select p.fstate,", "order by p.fnumber "}},
        {"fstate", "FPRICE", "fname sideways", false, {"order by p.fnumber "}},
        {"a b", "FPRICE", "x\"y DESC", false, {"select p.\"a b\" as fstate,"}},
    };
    for (const TCase &c : cases) {
        TProductListSource source = Source(TProductListKind::Category);
        source.ProductColumns = columns;
        source.StockColumn = c.Stock;
        source.PriceColumn = c.Price;
        source.ViewOrder = c.Order;
        source.HideOutOfStock = c.Hide;
        const QString sql = ProductListSQL(source).SQL;
        for (const QString &part : c.Expected)
            EXPECT_TRUE(sql.contains(part)) << part.toStdString() << "\n" << sql.toStdString();
        // Holds for the case with "a b" as stock column too: that column is then selected twice,
        // once as fstate and once under its own name. A double quote inside a name is doubled.
        EXPECT_TRUE(sql.contains("p.\"a b\",p.\"x\"\"y\",")) << sql.toStdString();
        // A rejected name must be dropped whole, with no piece of it left in the text.
        EXPECT_FALSE(sql.contains("union") || sql.contains("drop")) << sql.toStdString();
    }
}

TEST(ProductListSQL, RelatedListTitles)
{
    // Entries are separated by "~", and the quotes keep the blank inside the first title.
    const QString titles = "\"Похожие товары\"~Аксессуары";
    EXPECT_EQ(RelatedListTitle(0, titles), "Похожие товары");
    EXPECT_EQ(RelatedListTitle(1, titles), "Аксессуары");
    // Indexes past the end of the list get a default title numbered from one, so index 2 ends in
    // 3.
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(RelatedListTitle(i, titles), "Сопутсвующие товары " + QString::number(i + 1));
    // Blanks separate entries that are not quoted.
    EXPECT_EQ(RelatedListTitle(1, "Похожие товары~Аксессуары"), "товары");
    EXPECT_EQ(RelatedListTitle(0, ""), "Сопутсвующие товары 1");
}

// The statements run on the tiny catalog.
class ProductListRows : public TTinyCatalogTest
{
protected:
    // Runs the statement as it was built and returns the ids in the order of the rows, so a wrong
    // order or a product listed twice fails the comparison.
    QList<int> Rows(const TProductListSource &Source)
    {
        const TProductListStatement statement = ProductListSQL(Source);
        auto query = NewProductListQuery(Source.Kind);
        query->SetSQL(statement.SQL);
        // Parameter positions count from zero, in the order of Params.
        for (int i = 0; i < statement.Params.size(); ++i)
            query->BindString(i, statement.Params[i]);
        QList<int> ids;
        for (query->Open(); !query->Eof(); query->Next())
            ids << query->FieldByNameAsInteger("_id");
        return ids;
    }

    // Takes the settings as they are at the moment of the call, so a test has to change AppConst
    // before calling it.
    TProductListSource FromApp(TProductListKind Kind) { return TProductListSource::FromAppConst(Kind); }
};

TEST_F(ProductListRows, CategoriesFavoritesAndRelatedProducts)
{
    TProductListSource category = FromApp(TProductListKind::Category);
    category.CategoryId = 2;
    EXPECT_EQ(Rows(category), QList<int>({1, 7}));
    category.CategoryId = 999; // gone after a catalog update
    EXPECT_TRUE(Rows(category).isEmpty());

    // Product 7 lies in 2 and in 5: listed once for the whole branch of 1.
    RawExec(CatalogDBFile, {"INSERT INTO product_to_category VALUES (7, 3)"});
    category.CategoryId = 1;
    category.IncludeSubcategories = true;
    category.SubCategoryIds = ",2,3,1,2,3,4";
    // Product 7 now matches through categories 2 and 3, and the id list repeats both, yet it
    // appears once.
    EXPECT_EQ(Rows(category), QList<int>({1, 2, 3, 4, 5, 7}));

    AddFavorite(3);
    AddFavorite(6);
    EXPECT_EQ(Rows(FromApp(TProductListKind::Favorites)), QList<int>({3, 6}));

    TProductListSource related = FromApp(TProductListKind::Related);
    related.RelatedProductId = 1;
    EXPECT_EQ(Rows(related), QList<int>({2, 3}));
    // The index selects another list of the same product 1: products 2 and 3 are in the first,
    // product 4 in the second.
    related.RelatedIndex = 1;
    EXPECT_EQ(Rows(related), QList<int>({4}));
}

// Without a logged-in customer the price column shows the catalog's price exactly, a price of odd cents too.
TEST_F(ProductListRows, WithoutACustomerThePriceColumnIsTheBasePrice)
{
    // The price calculator must find no customer, or its prices could differ from the catalog's.
    FreeCustomer();
    RawExec(CatalogDBFile,
            {"UPDATE products SET fprice=19.99 WHERE _id=2", "UPDATE products SET fprice=0.01 WHERE _id=6"});
    const TProductListSource source = FromApp(TProductListKind::GeneralList);
    const TProductListStatement statement = ProductListSQL(source);
    // the product list's grid reads its rows with the price calculator
    auto query = WithCalcPrice(NewProductListQuery(source.Kind), 0);
    query->SetSQL(statement.SQL);
    // Four decimals make a rounding or conversion error visible that two would hide, for instance
    // in 19.99, which a binary float cannot hold exactly.
    QStringList prices;
    for (query->Open(); !query->Eof(); query->Next())
        prices << QString::number(query->FieldByNameAsInteger("_id")) + "=" +
                      QString::number(query->FieldByNameAsFloat("FPRICECALC"), 'f', 4);
    EXPECT_EQ(prices,
              QStringList({"1=10.0000", "2=19.9900", "3=30.0000", "4=40.0000", "5=50.0000", "6=0.0100", "7=70.0000"}));
}

TEST_F(ProductListRows, FavoritesFromADataFolderWithAnApostrophe)
{
    QTemporaryDir root;
    const QString folder = root.path() + "/o'neil";
    // The folder has to exist before InitAppEnv, which would otherwise choose another data folder.
    ASSERT_TRUE(QDir().mkpath(folder));
    // InitAppEnv points CatalogDBFile at the new folder, so the old path is kept here as the
    // source of the copy.
    const QString catalog = CatalogDBFile;
    InitAppEnv(folder);
    ASSERT_TRUE(QFile::copy(catalog, CatalogDBFile));
    AppConst->LoadLocalConst();
    AddFavorite(5);
    // The favourites come from ordersDB, a database attached to the catalog's connection, so
    // product 5 appears only if attaching copes with the apostrophe in the path.
    EXPECT_EQ(Rows(FromApp(TProductListKind::Favorites)), QList<int>({5}));
}

TEST_F(ProductListRows, StockColumnsAndTheCatalogFilter)
{
    SetCatalogConst(TCatalogConst::HideOutOfStock, "1");
    AppConst->SetSearchMode(1);
    AppConst->SetCategoryVariantId(1);
    // Variant 1 holds categories 1 to 3; in stock there: 1, 3 and 7.
    EXPECT_EQ(Rows(FromApp(TProductListKind::GeneralList)), QList<int>({1, 3, 7}));
    // The filter follows the chosen stock column: by fstate2 product 3 drops out and product 2
    // comes in, while the variant's categories stay the same.
    AppConst->SetStockField("fstate2");
    EXPECT_EQ(Rows(FromApp(TProductListKind::GeneralList)), QList<int>({1, 2, 7}));
}

TEST_F(ProductListRows, SearchTextsAgainstTheirHits)
{
    // The searches match against products_fts5, so the index has to be built before they run.
    BuildFullTextIndex();
    AppConst->SetSearchMode(2);
    // All words must match, each as a prefix, whatever their case or order: "гел руч син" leaves
    // only product 3. Punctuation around words is ignored, and NOT and OR are searched as words,
    // which is why they have hits of their own. The last two cases check that a single huge word
    // and 2500 repeated words still give a statement that runs.
    const std::pair<QString, QList<int>> cases[] = {
        {"ручка", {1, 2, 3}},
        {"РУЧ гел", {2, 3}},
        {"гел руч син", {3}},
        {"  руч   ", {1, 2, 3}},
        {"(ручка", {1, 2, 3}},
        {"\"ручка\" \"синяя", {1, 3}},
        {"d'Artagnan", {5}},
        {"бумага 3x2,5", {5}},
        {"NOT", {6}},
        {"OR", {6, 7}},
        {"NEAR orange", {7}},
        {"ручка AND NOT синяя", {}},
        {"*", {}},
        {"   ", {}},
        {"—", {}},
        {"^руч", {1, 2, 3}},
        {"a-1", {1}},
        {"несуществующее", {}},
        {QString(10000, 'x'), {}},
        {QString("руч ").repeated(2500), {1, 2, 3}},
    };
    for (const auto &[text, expected] : cases) {
        TProductListSource source = FromApp(TProductListKind::GeneralList);
        source.SearchText = text;
        // Shortens the message, since two of the texts are 10000 characters long.
        EXPECT_EQ(Rows(source), expected) << text.left(40).toStdString();
    }
}

} // namespace
