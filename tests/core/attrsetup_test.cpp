// Tests of the attribute definitions: loading, look-ups, value names, the attribute list text built from a row, and
// the process-wide list shared with other threads.
#include "core/uAttrSetup.h"
#include "support/localdb_fixture.h"

#include <thread>

namespace
{

class AttrSetupTest : public TLocalDbTest
{
protected:
    // The base class goes first, because CatalogDBFile is used below. The shared list is dropped
    // before the tables are filled, so that the first AttrSetupList call of a test loads these
    // rows and not those of an earlier test. Ids and value numbers are inserted out of order to
    // make sorting visible, and attributes 21 and 22 name columns that products lacks.
    void SetUp() override
    {
        TLocalDbTest::SetUp();
        FreeAttrSetupList();
        RawExec(CatalogDBFile,
                {"CREATE TABLE attrsetup (_id INTEGER PRIMARY KEY, fname TEXT, ffieldname TEXT, fdatatype INTEGER, "
                 "ffieldtype INTEGER, fimageindex INTEGER, fvaluestype INTEGER, fsuffix TEXT, fdescr TEXT)",
                 "INSERT INTO attrsetup VALUES (20, 'Материал', 'fmat', -1, 0, 4, 2, '', 'Из чего')",
                 "INSERT INTO attrsetup VALUES (12, 'Цвет', 'fcolor', -1, 2, -1, 3, '', '')",
                 "INSERT INTO attrsetup VALUES (15, 'Размер', 'fsize', 2, 2, -1, 3, 'см', '')",
                 "INSERT INTO attrsetup VALUES (21, 'Нет в строке', 'fnone', 0, 0, -1, 0, '', '')",
                 "INSERT INTO attrsetup VALUES (22, 'Кириллица', 'поле', 0, 0, -1, 0, '', '')",
                 "CREATE TABLE attrvalue (fidattrsetup INTEGER, fnumber INTEGER, fvalue TEXT)",
                 "INSERT INTO attrvalue VALUES (15, 3, 'XL'), (15, 1, 'S'), (15, 2, 'M'), (20, 2, 'Шерсть'), "
                 "(20, 1, 'Хлопок')",
                 "CREATE TABLE products (_id INTEGER, fcolor TEXT, fsize TEXT, fmat TEXT)",
                 "INSERT INTO products VALUES (1, 'Red', '', 'Wool')"});
    }
    void TearDown() override { FreeAttrSetupList(); }

    // The attribute list text of Text completed from the product row.
    static QString WithRow(const QString &Text)
    {
        // The text is built while the query stands on its first row, since the missing values are
        // taken from the current row.
        TNativeQuerySqlite3 query(CatalogDBFile);
        query.SetSQL("select * from products");
        query.Open();
        EXPECT_FALSE(query.Eof());
        return BuildAttrListText(Text, &query);
    }
};

TEST_F(AttrSetupTest, DefinitionsLoadInIdOrderAndAreFoundByIdOrColumn)
{
    const auto list = AttrSetupList();
    ASSERT_EQ(list->Count(), 5);
    EXPECT_EQ(list->GetItem(0)->Id, 12);
    EXPECT_EQ(list->GetItem(4)->Id, 22);
    const TAttrSetupItem *material = list->FindById(20);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->Name, "Материал");
    EXPECT_EQ(material->FieldName, "fmat");
    EXPECT_EQ(material->DataType, -1);
    EXPECT_EQ(material->ImageIndex, 4);
    EXPECT_EQ(material->ValuesType, 2);
    EXPECT_EQ(material->Descr, "Из чего");
    EXPECT_EQ(list->FindById(15)->Suffix, "см");
    EXPECT_EQ(list->FindById(99), nullptr);
    // Both look-ups must give the same object, not an equal copy.
    EXPECT_EQ(list->FindByFieldName("FCOLOR"), list->FindById(12));
    EXPECT_EQ(list->FindByFieldName("ПОЛЕ"), nullptr) << "only ASCII letters ignore case";
    EXPECT_EQ(list->FindByFieldName("поле"), list->FindById(22));
    EXPECT_EQ(list->FindByFieldName("fcolo"), nullptr);
    EXPECT_EQ(AttrSetupList(), list) << "loaded once";
}

TEST_F(AttrSetupTest, SuffixIsOptional)
{
    // The table can still be swapped here because nothing has asked for the list since SetUp
    // dropped it.
    RawExec(CatalogDBFile, {"DROP TABLE attrsetup",
                            "CREATE TABLE attrsetup (_id INTEGER PRIMARY KEY, fname TEXT, ffieldname TEXT, "
                            "fdatatype INTEGER, ffieldtype INTEGER, fimageindex INTEGER, fvaluestype INTEGER, "
                            "fdescr TEXT)",
                            "INSERT INTO attrsetup VALUES (1, 'Вес', 'fweight', 2, 0, 3, 0, '')"});
    const auto list = AttrSetupList();
    ASSERT_EQ(list->Count(), 1);
    EXPECT_TRUE(list->GetItem(0)->Suffix.isEmpty());
    EXPECT_EQ(list->GetItem(0)->ImageIndex, 3);
}

TEST_F(AttrSetupTest, ValueNamesByTypeAndNumber)
{
    const auto list = AttrSetupList();
    TAttrSetupItem *size = list->FindById(15);
    // The values type decides the form: attribute 15 has type 3 and lists "number=name", while
    // attribute 20 has type 2 and lists bare names. Both come in number order.
    EXPECT_EQ(size->Values(), QStringList({"1=S", "2=M", "3=XL"}));
    // An empty entry between two numbers keeps its place, so "1;;3" gives "S; ; XL", but a
    // trailing ";" adds nothing. The order asked for is kept, and an unknown number gives empty
    // text.
    const struct {
        const char *Numbers;
        const char *Text;
    } cases[] = {{"1;3", "S; XL"}, {"1;;3", "S; ; XL"}, {"3;1;", "XL; S"}, {"2", "M"}, {"7", ""}, {"", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(size->ValuesText(c.Numbers), c.Text) << c.Numbers;
    EXPECT_EQ(list->FindById(20)->Values(), QStringList({"Хлопок", "Шерсть"}));
    TAttrSetupItem *none = list->FindById(21);
    // The result tells whether the values had been loaded before the call, not whether there are
    // any: attribute 21 has none and still gives true the second time.
    EXPECT_FALSE(none->LoadValues());
    EXPECT_TRUE(none->LoadValues()) << "loaded values count as loaded";
    EXPECT_TRUE(none->Values().isEmpty());
}

TEST_F(AttrSetupTest, AttributeListTextIsCompletedFromTheRow)
{
    // "~t" parts an id from its value and "~n" parts the pairs. With a row, "12~t~n15~tL" gets Red
    // for the empty 12, keeps L and gains 20 with Wool. A value already given wins over the row,
    // and pairs left empty are dropped, as is "bad". Without a row nothing is added, and the
    // unknown id 7 stays.
    const struct {
        const char *Text;
        bool Row;
        const char *Expected;
    } cases[] = {
        {"12~t~n15~tL", true, "12~tRed~n15~tL~n20~tWool"},
        {"", false, ""},
        {"", true, "12~tRed~n20~tWool"},
        {"15~t~n12~tBlue", true, "12~tBlue~n20~tWool"},
        {"bad~n21~t~n22~t", true, "12~tRed~n20~tWool"},
        {"12~tRed~n15~t", false, "12~tRed"},
        {"7~tнет~n12~tRed", false, "7~tнет~n12~tRed"},
    };
    for (const auto &c : cases) {
        const QString result =
            c.Row ? WithRow(c.Text) : BuildAttrListText(c.Text, static_cast<TNativeQuery *>(nullptr));
        EXPECT_EQ(result, c.Expected) << c.Text << (c.Row ? " with row" : "");
    }
}

TEST(AttrListText, MarkersAndPairs)
{
    // Positions count from 1, so the marker after "12" is at 3, and 0 means not found.
    EXPECT_EQ(AttrMarkerPos("~t", "12~tRed"), 3);
    EXPECT_EQ(AttrMarkerPos("~n", "12~tRed"), 0);
    QString id, value;
    // The split is at the first marker; a later one belongs to the value.
    EXPECT_TRUE(SplitAttrPair("12~tRed~tBlue", id, value));
    EXPECT_EQ(id, "12");
    EXPECT_EQ(value, "Red~tBlue");
    // Both outputs still hold the results of the previous call, so this also shows that a failed
    // split clears them.
    EXPECT_FALSE(SplitAttrPair("12Red", id, value));
    EXPECT_TRUE(id.isEmpty());
    EXPECT_TRUE(value.isEmpty());
}

TEST_F(AttrSetupTest, AHolderKeepsItsListWhenTheListIsFreed)
{
    // Two threads take the list at once: one load, one list.
    std::shared_ptr<TAttrSetupList> first, second;
    std::thread a([&first] { first = AttrSetupList(); });
    std::thread b([&second] { second = AttrSetupList(); });
    a.join();
    b.join();
    // Two empty pointers would compare equal as well, so one is checked first.
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);

    FreeAttrSetupList();
    RawExec(CatalogDBFile, {"DELETE FROM attrsetup WHERE _id<>12"});
    EXPECT_EQ(first->Count(), 5) << "the freed list stays whole for its holders";
    // The value names are asked for here for the first time in this test, after the list was
    // freed, and an item kept alive by its holder must still answer.
    EXPECT_EQ(first->FindById(15)->ValuesText("1;3"), "S; XL");
    // Only attribute 12 is left in the table, so a count of 1 proves a new load.
    EXPECT_EQ(AttrSetupList()->Count(), 1) << "the next call loads again";
}

} // namespace
