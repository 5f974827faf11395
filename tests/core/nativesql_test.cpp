// Tests of the row-set base: parameter parsing, binding by name, field definitions, computed columns, JSON export.
#include "core/uNativeSQL.h"
#include "core/uNativeSQLLite3.h"
#include "platform/uExceptions.h"

#include <gtest/gtest.h>

// Readable texts in failure messages.
static void PrintTo(const QString &Text, std::ostream *Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

namespace
{

// A small in-memory row set: fixed columns, rows of texts, and a log of positional binds.
class TListQuery : public TNativeQuery
{
public:
    using TNativeQuery::AsString;

    // Names starting with "n" are declared Integer and all others Text; see LoadFieldDefs.
    QStringList Columns;
    QList<QStringList> Rows;
    // One "position=value" entry per bind, in call order, with positions counted from 0.
    QStringList Binds;
    // Stands before the first row; the first DoEof moves it to 0.
    int Row = -1;

    // Moves first and answers afterwards, so every call uses up a row. The base class must
    // therefore call it once per row, however often Eof is asked.
    bool DoEof() override { return ++Row >= Rows.size(); }
    bool LoadFieldDefs() override
    {
        for (const QString &name : Columns)
            FieldDefs().Add(name, name.startsWith(QLatin1Char('n')) ? NativeFieldType::Integer : NativeFieldType::Text);
        return !Columns.isEmpty();
    }
    // Computed columns are passed to the base class, which gets them from the calculator; the text
    // stored in Rows is then ignored. AsInteger below divides the work in the same way.
    void AsString(int Index, QString &Text) override
    {
        if (IsCalcField(Index))
            TNativeQuery::AsString(Index, Text);
        else
            Text = Rows[Row][Index];
    }
    int AsInteger(int Index) override
    {
        return IsCalcField(Index) ? TNativeQuery::AsInteger(Index) : Rows[Row][Index].toInt();
    }
    void BindString(int Index, const QString &Value) override
    {
        Binds << QStringLiteral("%1=%2").arg(Index).arg(Value);
    }
    void BindInteger(int Index, int Value) override { Binds << QStringLiteral("%1=%2").arg(Index).arg(Value); }
};

// Computes "totalcalc" as twice the first column and counts the rows it saw.
class TDoubleCalc : public TNativeQueryCalcRow
{
public:
    // The counter belongs to the test, which reads it after the loop; the query owns only the
    // calculator.
    explicit TDoubleCalc(int *Calls) : FCalls(Calls) {}
    void CalcRow() override { ++*FCalls; }
    // Ignores the index and reads the first column through the query. That column must not be a
    // computed one itself, or the call would come back here without end.
    int GetInteger(int) override { return Query()->AsInteger(0) * 2; }
    void GetText(int Index, QString &Text) override { Text = QString::number(GetInteger(Index)); }

private:
    int *FCalls;
};

// The names are expected in upper case, one for each occurrence, repeats included.
struct ParseCase {
    const char *sql;
    const char *rewritten;
    QStringList names;
};

} // namespace

TEST(NativeQueryParams, RewritesNamedParametersAndListsTheirNames)
{
    const ParseCase cases[] = {
        {"select * from t where a=:A and b=:b_2", "select * from t where a=? and b=?", {"A", "B_2"}},
        {"where id=:id, x", "where id=?, x", {"ID"}},
        {":a + :A + :b", "? + ? + ?", {"A", "A", "B"}},
        {"  \t select :x \n ", "select ?", {"X"}},
        {"select 1 :", "select 1 ?", {}},
        {"a::b", "a??", {"B"}},
        {"select :имя", "select ?имя", {}},
        {"where d<>'10:30' and id=:id", "where d<>'10?' and id=?", {"30", "ID"}},
        {"select max(fmodifydate) from content where fmodifydate<>'30.11.-0001 00:00:00'  limit 1",
         "select max(fmodifydate) from content where fmodifydate<>'30.11.-0001 00?\?'  limit 1",
         {"00", "00"}},
    };
    for (const ParseCase &c : cases) {
        TListQuery q;
        q.SetSQL(QString::fromUtf8(c.sql));
        EXPECT_EQ(q.SQL(), QString::fromUtf8(c.rewritten)) << c.sql;
        EXPECT_EQ(q.ParamNames(), c.names) << c.sql;
    }
}

TEST(NativeQueryParams, BindsByNameAtTheFirstOccurrenceAndRejectsUnknownNames)
{
    TListQuery q;
    // Positions are 0 for A, 1 for B and 2 for A again. Binding "A" logs only "0=x", never "2=x";
    // a query that needs all occurrences bound has to see to that itself.
    q.SetSQL(QStringLiteral("select :a, :b, :a"));
    q.SetParamInteger(QStringLiteral("b"), 5);
    q.SetParamString(QStringLiteral("A"), QStringLiteral("x"));
    EXPECT_EQ(q.Binds, QStringList({"1=5", "0=x"}));
    try {
        q.SetParamInteger(QStringLiteral("Missing"), 1);
        FAIL() << "no exception";
    } catch (const EDatabaseError &e) {
        // Names are matched without regard to case, but the message repeats the caller's spelling.
        EXPECT_EQ(e.Message(), QStringLiteral("Неизвестный параметр запроса Missing"));
    }
}

TEST(NativeQueryFields, ReadLoopLoadsDefinitionsOnceAndRunsTheCalculatorPerRow)
{
    TListQuery q;
    q.Columns = {"nqty", "Title", "TotalCalc"};
    q.Rows = {{"3", "a", ""}, {"4", "b", ""}};
    int calls = 0;
    q.SetCalcRow(std::make_unique<TDoubleCalc>(&calls));
    QStringList seen;
    // Eof brings the query onto a row and Next releases it. For the first row the text is "a" plus
    // the computed 3 * 2, hence "a6".
    while (!q.Eof()) {
        seen << q.AsString(1) + q.AsString(2);
        q.Next();
    }
    EXPECT_EQ(seen, QStringList({"a6", "b8"}));
    // One calculation per row: neither the reads nor the final Eof add to it.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(q.FieldCount(), 3);
    EXPECT_FALSE(q.IsCalcField(0));
    EXPECT_TRUE(q.IsCalcField(2));
    // An index just past the last column is answered with false, not with an error.
    EXPECT_FALSE(q.IsCalcField(3));
    EXPECT_EQ(q.FieldIndex(QStringLiteral("TITLE")), 1);
    EXPECT_EQ(q.FieldIndex(QStringLiteral("none")), -1);

    // Without a calculator a "calc" column is an ordinary one.
    TListQuery plain;
    plain.Columns = {"nqty", "TotalCalc"};
    plain.Rows = {{"3", "own"}};
    ASSERT_FALSE(plain.Eof());
    EXPECT_FALSE(plain.IsCalcField(1));
    EXPECT_EQ(plain.AsString(1), QStringLiteral("own"));
}

TEST(NativeQueryFields, EmptyResultStillGetsDefinitionsAndMissingNamesReadEmpty)
{
    TListQuery q;
    q.Columns = {"nid", "name"};
    // Even with no rows, the first Eof loads the definitions, so a caller can still show the
    // column headings.
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.FieldCount(), 2);
    EXPECT_EQ(q.FieldByNameAsString(QStringLiteral("nothing")), QString());
    EXPECT_EQ(q.FieldByNameAsInteger(QStringLiteral("nothing")), 0);
    EXPECT_EQ(q.FieldByNameAsFloat(QStringLiteral("nothing")), 0.0);
    q.Close();
    // Close drops the definitions along with the result.
    EXPECT_EQ(q.FieldCount(), 0);
}

TEST(NativeQueryFields, CalcMarkFollowsTheNameAndSurvivesRenaming)
{
    TNativeFieldDef def;
    def.SetName(QStringLiteral("fPriceCalc"));
    EXPECT_TRUE(def.IsCalc);
    // The mark is only ever set by a name, not cleared: the new name has no "calc" in it, yet the
    // column stays computed.
    def.SetName(QStringLiteral("fprice"));
    EXPECT_TRUE(def.IsCalc);
    TNativeFieldDef plain;
    plain.SetName(QStringLiteral("fprice"));
    EXPECT_FALSE(plain.IsCalc);
    EXPECT_EQ(plain.FieldType, NativeFieldType::Text);
}

TEST(NativeQueryBase, AbstractOperationsRaise)
{
    TNativeQuery q;
    EXPECT_THROW(q.Open(), EAbstractError);
    EXPECT_THROW(q.ExecSQL(), EAbstractError);
    EXPECT_THROW(q.RecordCount(), EAbstractError);
    // Eof is the exception among these calls: it answers true, so a read loop over a bare base
    // object ends at once.
    EXPECT_TRUE(q.Eof());
}

TEST(NativeQueryBase, CreateWithTagStoresTheTag)
{
    auto q = TNativeQuery::CreateWithTag<TListQuery>(42);
    EXPECT_EQ(q->Tag(), 42);
}

TEST(NativeQueryJson, ExportsRemainingRowsTypedAndInFieldOrder)
{
    // Uses the real engine because the export depends on the types that SQLite reports.
    TNativeQuerySqlite3 q(QStringLiteral(":memory:"));
    q.SetSQL(QStringLiteral("select 7 as zid, 12.5 as price, 'Чай' as name, 100000.0 as big, 0.1 as small "
                            "union all select 8, 3, NULL, 1e20, 2.5e-7"));
    q.Open();
    // Integers are exported as JSON numbers, floats as strings and NULL as "". The first row sets
    // the types, so the whole number 3 in the second row still comes out as "3". Keys follow the
    // select list: zid stays in front of big.
    const nlohmann::ordered_json rows = QueryToJSONArray(q);
    EXPECT_EQ(rows.dump(), R"([{"zid":7,"price":"12.5","name":"Чай","big":"100000","small":"0.1"},)"
                           R"({"zid":8,"price":"3","name":"","big":"1E20","small":"2.5E-7"}])");

    q.SetSQL(QStringLiteral("select 1 as a, 'b' as b union all select 2, 'c' union all select 3, 'd'"));
    // Eof stands on row 1 and Next leaves it, so the export starts with a=2.
    ASSERT_FALSE(q.Eof());
    q.Next();
    EXPECT_EQ(QueryToJSONArray(q).dump(), R"([{"a":2,"b":"c"},{"a":3,"b":"d"}])") << "the rows not yet passed";
    q.SetSQL(QStringLiteral("select 1 as a where 0"));
    EXPECT_EQ(QueryToJSONArray(q).dump(), "[]");
}
