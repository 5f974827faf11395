// Tests of the product detail window's heading: the catalog's template evaluated against the product's row.
#include "core/uAppEnv.h"
#include "core/uCipher.h"
#include "core/uConst.h"
#include "core/uNativeSQLLite3.h"
#include "extensions/uProductHeading.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Each test gets a catalog database of its own in a temporary folder, with one product.
class ProductHeadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        // The environment is pointed at the temporary folder before the catalog database is
        // opened.
        InitAppEnv(FDir.path());
        TNativeQuerySqlite3 Query(CatalogDBFile);
        for (const char *Sql :
             {"CREATE TABLE products (_id INTEGER PRIMARY KEY, fnumber TEXT, fname TEXT, fprice REAL)",
              "CREATE TABLE const (_id INTEGER PRIMARY KEY, fvalue TEXT)",
              "CREATE TABLE currency (_id INTEGER PRIMARY KEY, fname TEXT, fcode TEXT, fsymbol_righ TEXT, "
              "fdecimal_place INTEGER, fstatus INTEGER, fvalue REAL)",
              "INSERT INTO products VALUES (1, 'A-1', 'Ручка <синяя>', 12.5)"}) {
            Query.SetSQL(Sql);
            Query.ExecSQL();
        }
        AppConst->LoadLocalConst();
        // Read once the tables exist. The const table is still empty, so the default template
        // applies until SetTemplate() stores another.
        AppConst->LoadCatalogConst();
    }
    void SetTemplate(const QString &Template)
    {
        TNativeQuerySqlite3 Query(CatalogDBFile);
        Query.SetSQL("INSERT OR REPLACE INTO const (_id, fvalue) VALUES (?, ?)");
        // Parameters are counted from 0 here, not from 1 as in SQLite's own interface.
        Query.BindInteger(0, ConstId(TCatalogConst::DetailCaptionTemplate));
        Query.BindString(1, EncryptStoredText(Template));
        Query.ExecSQL();
        // The constants are held in memory, so the stored template takes effect only after they
        // are loaded again.
        AppConst->LoadCatalogConst();
    }

    QTemporaryDir FDir;
};

TEST_F(ProductHeadingTest, DefaultTemplateShowsTheName)
{
    EXPECT_EQ(ProductHeadingText(1), "Ручка <синяя>");
    // A product that no longer exists has no heading.
    EXPECT_EQ(ProductHeadingText(2), "");
}

TEST_F(ProductHeadingTest, CatalogTemplateReadsTheRow)
{
    // The markers name columns in capitals though the table has them in small letters. Values go
    // in as they are: the angle brackets stay unescaped.
    SetTemplate("[@FNUMBER] - [@FNAME], [@FPRICE]");
    EXPECT_EQ(ProductHeadingText(1), "A-1 - Ручка <синяя>, 12.5");
}

} // namespace
