// A tiny hand-made catalog whose categories, products and expected rows are known by heart, for the tests of the
// category tree, the product counts and the product list statements.
//
//   1 Канцелярия (directory)           products of each category:
//     2 Ручки                            2: 1, 7      3: 2, 3
//       3 Гелевые                        4: 4, 5      5: 6, 7
//     4 Бумага (not added to parents)    stock (fstate) 0: products 2 and 5
//   5 Химия
// Variant 0 holds every category, variant 1 only 1, 2 and 3.
#pragma once

#include "core/uCipher.h"
#include "core/uConst.h"
#include "localdb_fixture.h"

// Builds a small catalog database afresh for each test and gives the constants known starting
// values, so expected rows and counts can be worked out by hand. SetUp lets the base class prepare
// the data folder, writes the tables through RawExec, loads the constants and then overrides the
// ones the tests depend on. SetCatalogConst may be called afterwards to store one more constant,
// and it reloads the catalog constants so that the change takes effect.
class TTinyCatalogTest : public TLocalDbTest
{
protected:
    void SetUp() override
    {
        // Must run first: it initialises the data folder in which the catalog database is written.
        TLocalDbTest::SetUp();
        // RawExec runs the list on one connection, so BEGIN and COMMIT enclose the whole catalog
        // in one transaction. Product 7 lies in categories 2 and 5, so their 2 + 2 rows are 3
        // distinct products (1, 6, 7). Some names hold an apostrophe or the words NOT, OR and
        // NEAR, which are operators in SQLite full-text queries. Changing a row here changes the
        // results the tests expect.
        RawExec(
            CatalogDBFile,
            {"BEGIN",
             "CREATE TABLE products (_id INTEGER PRIMARY KEY, fnumber TEXT NOT NULL DEFAULT '', fname TEXT NOT "
             "NULL DEFAULT '', fidmanufacturer INTEGER NOT NULL DEFAULT 1, fprice REAL NOT NULL DEFAULT 0, "
             "fprice2 REAL NOT NULL DEFAULT 0, fstate INTEGER NOT NULL DEFAULT 0, fstate2 INTEGER NOT NULL "
             "DEFAULT 0, fimages TEXT NOT NULL DEFAULT '', fpricing TEXT NOT NULL DEFAULT '')",
             "CREATE TABLE products_descr (product_id INTEGER, language_id INTEGER DEFAULT 0, fattrlist TEXT "
             "DEFAULT '', fdescr TEXT DEFAULT '')",
             "CREATE TABLE manufacturer (_id INTEGER PRIMARY KEY, fname TEXT)",
             "CREATE TABLE category (_id INTEGER PRIMARY KEY, fparent INTEGER, flevel INTEGER, forder INTEGER, "
             "fname TEXT, fimageindex INTEGER DEFAULT 3, fprodvidlist INTEGER DEFAULT -1, fdirtype INTEGER "
             "DEFAULT 0, fpcount INTEGER DEFAULT 0)",
             "CREATE TABLE product_to_category (product_id INTEGER, category_id INTEGER)",
             "CREATE TABLE variant_to_category (category_id INTEGER, variant_id INTEGER)",
             "CREATE TABLE related_products (product_id INTEGER, related_id INTEGER, related_type INTEGER)",
             "CREATE TABLE attrsetup (_id INTEGER PRIMARY KEY, fname TEXT, ffieldname TEXT, ffieldtype INTEGER, "
             "fdatatype INTEGER)",
             "INSERT INTO manufacturer VALUES (1, 'Фабрика')",
             "INSERT INTO category (_id, fparent, flevel, forder, fname, fdirtype, fprodvidlist) VALUES "
             "(1, 0, 1, 1, 'Канцелярия', 1, -1), (2, 1, 2, 2, 'Ручки', 0, 5), (3, 2, 3, 3, 'Гелевые', 0, -1), "
             "(4, 1, 2, 4, 'Бумага', 2, -1), (5, 0, 1, 5, 'Химия', 0, -1)",
             "INSERT INTO products (_id, fnumber, fname, fprice, fstate, fstate2) VALUES "
             "(1, 'A-1', 'Ручка шариковая синяя', 10, 5, 1), (2, 'A-2', 'Ручка гелевая чёрная', 20, 0, 1), "
             "(3, 'A-3', 'Ручка гелевая синяя', 30, 3, 0), (4, 'B-1', 'Бумага офисная А4', 40, 10, 0), "
             "(5, 'B-2', 'Бумага d''Artagnan 3x2,5', 50, 0, 1), (6, 'C-1', 'Порошок стиральный NOT OR', 60, 2, 0), "
             "(7, 'C-2', 'Orange NEAR средство', 70, 1, 1)",
             "INSERT INTO products_descr (product_id, fattrlist) SELECT _id, '1~t' || fname FROM products",
             "INSERT INTO product_to_category VALUES (1, 2), (7, 2), (2, 3), (3, 3), (4, 4), (5, 4), (6, 5), (7, 5)",
             "INSERT INTO variant_to_category SELECT _id, 0 FROM category",
             "INSERT INTO variant_to_category VALUES (1, 1), (2, 1), (3, 1)",
             "INSERT INTO related_products VALUES (1, 2, 0), (1, 3, 0), (1, 4, 1)",
             "INSERT INTO attrsetup VALUES (1, 'Название', 'fname', 0, -1), (2, 'Номер', 'fnumber', 0, -1)",
             "CREATE TABLE const (_id INTEGER PRIMARY KEY, fvalue TEXT)",
             "CREATE TABLE currency (_id INTEGER PRIMARY KEY, fname TEXT, fcode TEXT, fsymbol_righ TEXT, "
             "fdecimal_place INTEGER, fstatus INTEGER, fvalue REAL)",
             "COMMIT"});
        // The loads come after the tables exist, and the setters after the loads, so loaded values
        // can't replace the ones set here.
        AppConst->LoadLocalConst();
        AppConst->LoadCatalogConst();
        AppConst->SetCategoryVariantId(-1);
        // With fstate products 2 and 5 have no stock; with fstate2 it would be 3, 4 and 6.
        AppConst->SetStockField("fstate");
        // SQLite ignores the case of column names, so this selects the fprice column.
        AppConst->SetPriceField("FPRICE");
        AppConst->SetCalcCategoryTree(1);
        AppConst->SetSearchMode(0);
    }

    // Stores an enciphered catalog constant and reads the catalog constants again.
    static void SetCatalogConst(TCatalogConst Id, const QString &Value)
    {
        TNativeQuerySqlite3 query(CatalogDBFile);
        // The id is the primary key, so a second call for the same constant replaces its value
        // instead of failing.
        query.SetSQL("INSERT OR REPLACE INTO const (_id, fvalue) VALUES (?, ?)");
        // Parameters are bound from 0, so 0 and 1 are the first and second question mark.
        query.BindInteger(0, ConstId(Id));
        query.BindString(1, EncryptStoredText(Value));
        query.ExecSQL();
        AppConst->LoadCatalogConst();
    }
};
