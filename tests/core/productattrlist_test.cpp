// Tests of a product's attribute rows: names and pictures from the definitions, numbered values by their names,
// suffixes, price attributes with the currency, values completed from the owner's row or a cart line's product,
// repeated and malformed entries, a product without a description row; and the value of one attribute in an
// attribute list text.
#include "core/uAttrSetup.h"
#include "core/uProductAttrList.h"
#include "support/localdb_fixture.h"

namespace
{

struct TAttrRowText {
    int Id;
    QString Title;
    QString Value;
    int ImageIndex;
    bool operator==(const TAttrRowText &) const = default;
};

void PrintTo(const TAttrRowText &Row, std::ostream *Out)
{
    *Out << Row.Id << " " << Row.Title.toStdString() << "=" << Row.Value.toStdString() << " (" << Row.ImageIndex << ")";
}

class ProductAttrListTest : public TLocalDbTest
{
protected:
    void SetUp() override
    {
        TLocalDbTest::SetUp();
        FreeAttrSetupList();
        RawExec(CatalogDBFile,
                {"CREATE TABLE attrsetup (_id INTEGER PRIMARY KEY, fname TEXT, ffieldname TEXT, fdatatype INTEGER, "
                 "ffieldtype INTEGER, fimageindex INTEGER, fvaluestype INTEGER, fsuffix TEXT, fdescr TEXT)",
                 "INSERT INTO attrsetup VALUES (1, 'Материал', 'fmat', -1, 0, 4, 0, '', '')",
                 "INSERT INTO attrsetup VALUES (2, 'Цвет', 'fcolor', -1, 2, -1, 3, '', '')",
                 "INSERT INTO attrsetup VALUES (3, 'Вес', 'fweight', 2, 2, -1, 0, 'кг', '')",
                 "INSERT INTO attrsetup VALUES (4, 'Оптовая цена', 'FPRICE2', 2, 0, -1, 0, '', '')",
                 "INSERT INTO attrsetup VALUES (5, 'Остаток', 'fstate', 1, 0, -1, 0, '', '')",
                 "CREATE TABLE attrvalue (fidattrsetup INTEGER, fnumber INTEGER, fvalue TEXT)",
                 "INSERT INTO attrvalue VALUES (2, 1, 'Белый'), (2, 2, 'Чёрный'), (2, 3, 'Красный')",
                 "CREATE TABLE products (_id INTEGER, fmat TEXT, fstate INTEGER, fprice2 REAL)",
                 "INSERT INTO products VALUES (1, 'Сталь', 42, 15.5)",
                 "CREATE TABLE products_descr (product_id INTEGER, language_id INTEGER, fattrlist TEXT)",
                 "INSERT INTO products_descr VALUES (2, 1, '1~tДругой язык')"});
    }
    void TearDown() override { FreeAttrSetupList(); }

    // The rows of product 1 whose attribute list text is Text, for the owner row Owner.
    static QList<TAttrRowText> Rows(const QString &Text, const TProductAttrOwner &Owner = {}, int ProductId = 1)
    {
        RawExec(CatalogDBFile, {"DELETE FROM products_descr WHERE language_id=0"});
        TNativeQuerySqlite3 insert(CatalogDBFile);
        insert.SetSQL("INSERT INTO products_descr VALUES (1, 0, ?)");
        insert.BindString(0, Text);
        insert.ExecSQL();
        TNativeQueryProductAttrlist query(Owner, -1);
        query.BindInteger(0, ProductId);
        query.Open();
        QList<TAttrRowText> rows;
        for (; !query.Eof(); query.Next())
            rows << TAttrRowText{query.AsInteger(0), query.AsString(1), query.AsString(2), query.AsInteger(3)};
        EXPECT_EQ(query.FieldName(3), "imageindex");
        return rows;
    }
    static TProductAttrOwner Owner(bool IsCart, const QHash<QString, QString> &Fields)
    {
        TProductAttrOwner owner;
        owner.IsCart = IsCart;
        owner.HasRow = true;
        owner.Fields = Fields;
        return owner;
    }
};

TEST_F(ProductAttrListTest, ValuesByTheirDefinitions)
{
    EXPECT_EQ(Rows("1~tШерсть~n2~t1;3~n3~t1.5~n9~tзагадка"), QList<TAttrRowText>({{1, "Материал", "Шерсть", 4},
                                                                                  {2, "Цвет", "Белый; Красный", -1},
                                                                                  {3, "Вес", "1.5 кг", -1},
                                                                                  {9, "9", "загадка", -1}}));
    // The same attribute twice shows once, with the later value; entries without an id or a separator are left
    // out.
    EXPECT_EQ(Rows("1~tA~nмусор~n~t5~n3~t2~n1~tB"),
              QList<TAttrRowText>({{1, "Материал", "B", 4}, {3, "Вес", "2 кг", -1}}));
    EXPECT_TRUE(Rows("").isEmpty());
    // Product 2 has a description only in another language.
    EXPECT_TRUE(Rows("1~tШерсть", {}, 2).isEmpty());
}

TEST_F(ProductAttrListTest, MissingAndPriceValuesComeFromTheOwnersRow)
{
    struct TCase {
        const char *Name;
        QString Text;
        TProductAttrOwner Owner;
        QString Price; // attribute 4
        QString Stock; // attribute 5
    };
    const QHash<QString, QString> listRow = {{"FPRICECALC", "99.90"}, {"FSTATE", "7"}};
    const TCase cases[] = {
        {"no owner", "4~t12.5~n5~t", {}, "12.5 р.", ""},
        {"no owner, no stored price", "4~t~n5~t", {}, "0 р.", ""},
        {"product list row", "4~t12.5~n5~t", Owner(false, listRow), "99.90 р.", "7"},
        {"a stored value stays", "4~t12.5~n5~t3", Owner(false, listRow), "99.90 р.", "3"},
        {"row without a calculated price", "4~t12.5~n5~t", Owner(false, {{"FSTATE", "7"}}), "12.5 р.", "7"},
        // A cart line holds its price, not a calculated one.
        {"cart line", "4~t~n5~t", Owner(true, {{"FPRICE", "15.50"}, {"FSTATE", "7"}}), "15.50 р.", "7"},
        // A line without either field: the stock comes from the product itself.
        {"cart line without price and stock", "4~t~n5~t", Owner(true, {{"FQTY", "2"}}), "0 р.", "42"},
        // A product row's own price column is the catalog's, never the customer's price.
        {"product row with its catalog price", "4~t~n5~t", Owner(false, {{"FPRICE", "15.50"}}), "0 р.", ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QList<TAttrRowText> rows = Rows(c.Text, c.Owner);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0].Value, c.Price);
        EXPECT_EQ(rows[1].Value, c.Stock);
    }
}

TEST_F(ProductAttrListTest, TheCustomersPriceAndStockShowUnderTheirOwnColumnsNames)
{
    RawExec(CatalogDBFile, {"INSERT INTO attrsetup VALUES (6, 'Розничная цена', 'fprice', 2, 0, -1, 0, '', '')",
                            "INSERT INTO attrsetup VALUES (7, 'Склад СПб', 'fstate2', 1, 0, -1, 0, 'шт', '')"});
    FreeAttrSetupList();
    struct TCase {
        const char *Name;
        QString Text;
        bool IsCart;
        QString PriceColumn, StockColumn;
        QList<TAttrRowText> Rows;
    };
    const QHash<QString, QString> row = {{"FPRICECALC", "99.90"}, {"FPRICE", "120"}, {"FSTATE", "210"}};
    const TCase cases[] = {
        {"retail customer",
         "6~t~n5~t",
         false,
         "fprice",
         "fstate",
         {{6, "Розничная цена", "99.90 р.", -1}, {5, "Остаток", "210", -1}}},
        {"wholesale customer of the second warehouse",
         "6~t~n5~t",
         false,
         "FPRICE2",
         "FSTATE2",
         {{4, "Оптовая цена", "99.90 р.", -1}, {7, "Склад СПб", "210 шт", -1}}},
        {"cart line of that customer",
         "6~t~n5~t",
         true,
         "fprice2",
         "fstate2",
         {{4, "Оптовая цена", "120 р.", -1}, {7, "Склад СПб", "210 шт", -1}}},
        // Both price attributes, and the second warehouse's stock listed itself: one row each.
        {"entries of both columns",
         "6~t~n4~t~n7~t~n5~t",
         false,
         "fprice2",
         "fstate2",
         {{4, "Оптовая цена", "99.90 р.", -1}, {7, "Склад СПб", "210 шт", -1}}},
        // A column that no attribute describes keeps the attribute's own name.
        {"column without attribute",
         "6~t~n5~t",
         false,
         "fprice9",
         "fstate9",
         {{6, "Розничная цена", "99.90 р.", -1}, {5, "Остаток", "210", -1}}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TProductAttrOwner owner = Owner(c.IsCart, row);
        owner.PriceColumn = c.PriceColumn;
        owner.StockColumn = c.StockColumn;
        EXPECT_EQ(Rows(c.Text, owner), c.Rows);
    }
    // Values stored in the product's list are the catalog's: they keep their attribute's name.
    TProductAttrOwner listed;
    listed.PriceColumn = "fprice2";
    listed.StockColumn = "fstate2";
    EXPECT_EQ(Rows("6~t12.5~n5~t3", listed),
              QList<TAttrRowText>({{6, "Розничная цена", "12.5 р.", -1}, {5, "Остаток", "3", -1}}));
}

TEST_F(ProductAttrListTest, AttrListValueFindsEveryEntry)
{
    const QString text = "12~tRed~n15~t40~n120~tx~n12~tBlue";
    EXPECT_EQ(AttrListValue(text, 12), "Blue"); // the first entry counts too, the later one wins
    EXPECT_EQ(AttrListValue(text, 15), "40");
    EXPECT_EQ(AttrListValue(text, 120), "x");
    EXPECT_EQ(AttrListValue(text, 1), "");
    EXPECT_EQ(AttrListValue("15~t40", 15), "40");
    EXPECT_EQ(AttrListValue("", 15), "");
}

} // namespace
