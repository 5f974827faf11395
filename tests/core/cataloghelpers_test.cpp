// Tests of the catalog query helpers: the full-text table and its search expression, option counts, product
// pictures and variant counts, over a small demo catalog.
#include "DemoCatalog.h"
#include "core/uCatalogHelpers.h"
#include "support/localdb_fixture.h"

namespace
{

// Runs the catalog query helpers against a small demo catalog that is built afresh for each test.
// BuildFullTextIndex picks its columns from the attribute setup and fills products_fts5, and
// FullTextSearchExpression turns typed words into the match expression used on that table. Tests
// change the setup or the products first and build the index afterwards, since a table that
// already exists is not rebuilt. The last test covers the counts and picture lookups, which need
// no index.
class CatalogHelpersTest : public TLocalDbTest
{
protected:
    void SetUp() override
    {
        TLocalDbTest::SetUp();
        TDemoCatalogOptions options = TDemoCatalogOptions::Small();
        options.WritePictures = false;
        BuildDemoCatalog(DataDir, options);
    }

    static bool HasFullTextTable()
    {
        // The name comes back empty when sqlite_master has no such row, which stands for a missing
        // table.
        return !RawValue(CatalogDBFile, "select name from sqlite_master where name='products_fts5'").isEmpty();
    }

    static QStringList Search(const QString &Text)
    {
        // The expression sits inside an SQL literal, so its apostrophes are doubled; a word such
        // as it's would otherwise end the literal early.
        return RawRows(CatalogDBFile, "select rowid from products_fts5 where products_fts5 match '" +
                                          FullTextSearchExpression(Text).replace("'", "''") + "' order by rowid");
    }
};

TEST_F(CatalogHelpersTest, FullTextTableHoldsTheTextColumnsAndAnswersPrefixSearches)
{
    BuildFullTextIndex();
    ASSERT_TRUE(HasFullTextTable());
    EXPECT_EQ(Columns(CatalogDBFile, "products_fts5"),
              QStringList({"fnumber", "fname", "fatt_str1", "fatt_str2", "fatt_str3"}));
    EXPECT_EQ(RawValue(CatalogDBFile, "select count(*) from products_fts5"),
              RawValue(CatalogDBFile, "select count(*) from products"));
    // Two word prefixes, either case, against the names that hold both words.
    const QStringList expected = RawRows(
        CatalogDBFile,
        "select _id from products where lower(fname) like '%ручка%' and lower(fname) like '%шариков%' order by _id");
    ASSERT_FALSE(expected.isEmpty());
    // Both words must match as prefixes, in either order and letter case.
    EXPECT_EQ(Search("РУЧ шари"), expected);
    // The hyphen separates words, so this searches for ka and 000001, each as a prefix.
    EXPECT_EQ(Search("ka-000001"), QStringList({"1"}));
    EXPECT_TRUE(Search("несуществующее").isEmpty());
}

TEST_F(CatalogHelpersTest, ExistingTableIsLeftAlone)
{
    // This table has one column and no rows, so a rebuild would show up in both checks below.
    RawExec(CatalogDBFile, {"CREATE VIRTUAL TABLE products_fts5 USING FTS5 (fname)"});
    BuildFullTextIndex();
    EXPECT_EQ(Columns(CatalogDBFile, "products_fts5"), QStringList({"fname"}));
    EXPECT_EQ(RawValue(CatalogDBFile, "select count(*) from products_fts5"), "0");
}

TEST_F(CatalogHelpersTest, AttributeNamesAreCheckedBeforeTheyReachSql)
{
    // Only row 2 may survive. Row 1 is SQL and not a column name, row 4 names the column of row 2
    // again in capitals, and row 5 has field type 2, which is not taken as text.
    RawExec(CatalogDBFile, {"DELETE FROM attrsetup",
                            "INSERT INTO attrsetup (_id, fname, ffieldname, ffieldtype, fdatatype) VALUES "
                            "(1, 'a', 'fname) ; DROP TABLE products; --', 0, -1), (2, 'b', 'fatt_str1', 0, -1), "
                            "(3, 'c', 'fatt_str9', 0, -1), (4, 'd', 'FATT_STR1', 0, -3), (5, 'e', 'fnumber', 2, -1)"});
    EXPECT_EQ(FullTextColumns(), QStringList({"fatt_str1"}));
    BuildFullTextIndex();
    EXPECT_EQ(Columns(CatalogDBFile, "products_fts5"), QStringList({"fatt_str1"}));
    // A count returns a row even for an empty table, so an empty value here would mean that
    // products is gone.
    EXPECT_FALSE(RawValue(CatalogDBFile, "select count(*) from products").isEmpty());
}

TEST_F(CatalogHelpersTest, NoTextColumnsNoTable)
{
    RawExec(CatalogDBFile, {"UPDATE attrsetup SET ffieldtype=2"});
    BuildFullTextIndex();
    EXPECT_FALSE(HasFullTextTable());
}

TEST_F(CatalogHelpersTest, FailedFillLeavesNoTableBehind)
{
    // A row id that is not a number makes the fill fail after the table was created.
    RawExec(CatalogDBFile, {"ALTER TABLE products RENAME TO products_real", "CREATE TABLE products (_id, fnumber TEXT)",
                            "INSERT INTO products VALUES (1, 'A'), ('x', 'B')"});
    // The first row can be stored, but 'x' cannot become a row id, so the fill breaks off halfway.
    // A table left behind would count as existing, and later calls would leave it incomplete.
    EXPECT_THROW(BuildFullTextIndex(), EDatabaseError);
    EXPECT_FALSE(HasFullTextTable());
}

TEST_F(CatalogHelpersTest, SearchExpressionQuotesEveryWord)
{
    // Quotes turn OR into a plain word instead of an operator, and the star after them asks for a
    // prefix. A double quote or comma splits words, while an apostrophe stays inside one. A word
    // repeated in another letter case is dropped, and text made only of separators gives an empty
    // expression.
    const std::pair<const char *, const char *> cases[] = {
        {"руч шар", R"("руч"* AND "шар"*)"},
        {"  ", ""},
        {"OR", R"("OR"*)"},
        {"a\"b it's", R"("a"* AND "b"* AND "it's"*)"},
        {"слово 3x2,5 СЛОВО", R"("слово"* AND "3x2"* AND "5"*)"},
        {"(руч*) | {шар}", R"("руч"* AND "шар"*)"},
        {"~}|{`_]\\[@?>=<;:/.-,+*)(&%$#\"! ", ""},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(FullTextSearchExpression(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
    BuildFullTextIndex();
    // Here AND and OR are words to look for, and the apostrophe has to pass through the SQL
    // literal as well.
    EXPECT_NO_THROW(Search("it's AND \"OR"));
}

TEST_F(CatalogHelpersTest, OptionCountsPicturesAndVariants)
{
    // One product has rows in product_options_related and the other has options but no such rows,
    // which is why its value count below is 0.
    const QString combination =
        RawValue(CatalogDBFile, "select product_id from product_options_related group by product_id limit 1");
    const QString simple = RawValue(CatalogDBFile, "select product_id from product_options where product_id not in "
                                                   "(select product_id from product_options_related) limit 1");
    ASSERT_FALSE(combination.isEmpty());
    ASSERT_FALSE(simple.isEmpty());
    EXPECT_EQ(CountOptions(combination.toInt()), 4);
    EXPECT_EQ(CountOptionValues(combination.toInt()), 8);
    EXPECT_EQ(CountOptions(simple.toInt()), 3);
    EXPECT_EQ(CountOptionValues(simple.toInt()), 0);
    EXPECT_EQ(CountOptions(999999), 0);

    QString number;
    QString images;
    EXPECT_TRUE(GetProductNumberAndImages(1, number, images));
    EXPECT_EQ(number, "KA-000001");
    EXPECT_FALSE(GetProductNumberAndImages(999999, number, images));
    // The strings still held the data of product 1, so a failed lookup must clear them.
    EXPECT_TRUE(number.isEmpty() && images.isEmpty());
    RawExec(CatalogDBFile, {"UPDATE products SET fimages='KA-000001.jpg|0' WHERE _id=1"});
    GetProductImages(1, images);
    EXPECT_EQ(images, "KA-000001.jpg|0");
    GetProductImages(999999, images);
    EXPECT_TRUE(images.isEmpty());

    // -1 stands for no variant and counts the whole catalog. For a variant, a product that lies in
    // several of its categories counts once, hence the distinct in the comparison.
    EXPECT_EQ(CountProductsOfVariant(-1), 60);
    EXPECT_EQ(QString::number(CountProductsOfVariant(1)),
              RawValue(CatalogDBFile, "select count(distinct p2c.product_id) from product_to_category p2c join "
                                      "variant_to_category v on v.category_id=p2c.category_id where v.variant_id=1"));
    EXPECT_LT(CountProductsOfVariant(1), 60);
    EXPECT_EQ(CountProductsOfVariant(77), 0);
}

} // namespace
