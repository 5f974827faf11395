// Tests of the product's description read from the catalog and of a query row read as a template record.
#include "core/uLocalQuery.h"
#include "core/uProductDescr.h"
#include "core/uQueryTemplateRow.h"
#include "support/tinycatalog.h"

namespace
{

using ProductDescrTest = TTinyCatalogTest;

TEST_F(ProductDescrTest, DescriptionOfLanguageZero)
{
    RawExec(CatalogDBFile, {"UPDATE products_descr SET fdescr='<p>Пишет <b>синим</b></p>' WHERE product_id=1",
                            "INSERT INTO products_descr (product_id, language_id, fdescr) VALUES (2, 1, 'English')"});
    EXPECT_EQ(ReadProductDescription(1), "<p>Пишет <b>синим</b></p>");
    // Only language 0 is read; a product without a row, or with an empty text, has no description.
    EXPECT_EQ(ReadProductDescription(2), "");
    EXPECT_EQ(ReadProductDescription(999), "");
    RawExec(CatalogDBFile, {"DELETE FROM products_descr WHERE product_id=3"});
    EXPECT_EQ(ReadProductDescription(3), "");
}

TEST_F(ProductDescrTest, QueryRowAsTemplateRecord)
{
    auto Query = NewCatalogQuery();
    ASSERT_TRUE(OpenStatement(*Query, "select * from products where _id=?", {5}));
    const TQueryTemplateRow Row(*Query);
    TTemplateFieldKind Kind;
    const struct {
        const char *Name;
        TTemplateFieldKind Kind;
        QVariant Value;
    } Cases[] = {
        {"_id", TTemplateFieldKind::Integer, 5},
        {"FNAME", TTemplateFieldKind::Text, QString("Бумага d'Artagnan 3x2,5")},
        {"fnumber", TTemplateFieldKind::Text, QString("B-2")},
        {"FPRICE", TTemplateFieldKind::Float, 50.0},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ASSERT_TRUE(Row.FindField(Case.Name, Kind));
        EXPECT_EQ(Kind, Case.Kind);
        EXPECT_EQ(Row.FieldValue(Case.Name), Case.Value);
    }
    EXPECT_EQ(Row.FieldText("fprice"), "50");
    EXPECT_FALSE(Row.FindField("nosuchfield", Kind));
    EXPECT_FALSE(Row.FieldValue("nosuchfield").isValid());
}

} // namespace
