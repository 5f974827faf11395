// Tests of the SQLite query: typed reads, field types, binding, Unicode lower and collations, checked writes,
// lock waits between connections and damaged or missing files.
#include "TestFiles.h"
#include "core/uNativeSQLLite3.h"
#include "platform/uExceptions.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

// Readable texts in failure messages.
static void PrintTo(const QString &Text, std::ostream *Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

namespace
{

// Gives the tests a database file in a temporary folder and short ways to run statements. Exec
// runs one for its effect, Column reads the first column of every row, and Expect turns an
// EDatabaseError into its message. Tests open file() when several connections, or a damaged or
// reopened file, must meet in the same database, and ":memory:" when one connection is enough. A
// query object holds its own connection, so two objects on file() compete for locks as two
// programs would.
class SqliteQueryTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("test.sqlite3")); }

    void Exec(TNativeQuery &q, const QString &sql)
    {
        q.SetSQL(sql);
        q.ExecSQL();
    }

    // Every row of the first column as text.
    static QStringList Column(TNativeQuery &q, const QString &sql)
    {
        // The usual order of a read: set the text, open, then ask Eof before each row and call
        // Next after it.
        q.SetSQL(sql);
        q.Open();
        QStringList values;
        while (!q.Eof()) {
            values << q.AsString(0);
            q.Next();
        }
        // Ends the read before the caller goes on with the same query.
        q.Close();
        return values;
    }

    // A missing error is recorded as a failure without stopping the test, and the empty result
    // then fails the caller's comparison too. Exceptions of other types pass through.
    static QString Expect(const char *what, const std::function<void()> &action)
    {
        try {
            action();
        } catch (const EDatabaseError &e) {
            return e.Message();
        }
        ADD_FAILURE() << "no EDatabaseError: " << what;
        return QString();
    }
};

class TCountCalc : public TNativeQueryCalcRow
{
public:
    int Rows = 0;
    void CalcRow() override { ++Rows; }
    // Works out every computed column as 1.5 times column 1, whatever index is asked for.
    double GetFloat(int) override { return Query()->AsFloat(1) * 1.5; }
};

} // namespace

// Rule: a text column whose name holds "date" in lower case is read as a date; other types come from the first row.
TEST_F(SqliteQueryTest, TypesComeFromTheFirstRowAndReadsConvert)
{
    TNativeQuerySqlite3 q(file());
    Exec(q, QStringLiteral("create table t (id integer, qty integer, price real, name text, fdate text, FDATEX text)"));
    // This row decides the types. Its NULL makes qty a Text field although the column is declared
    // integer, and the later 42 is then read through that type, as "42" or as 42.
    Exec(q, QStringLiteral("insert into t values (1, NULL, 2.25, 'Молоко', '05.03.2021', '05.03.2021')"));
    Exec(q, QStringLiteral("insert into t values (2, 42, 3, NULL, '05.03.2021 10:00:00', '')"));
    q.SetSQL(QStringLiteral("select id, qty, price, name, fdate, FDATEX from t order by id"));
    q.Open();
    ASSERT_FALSE(q.Eof());
    const int expectedTypes[] = {NativeFieldType::Integer, NativeFieldType::Text,     NativeFieldType::Float,
                                 NativeFieldType::Text,    NativeFieldType::DateTime, NativeFieldType::Text};
    ASSERT_EQ(q.FieldCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(q.FieldType(i), expectedTypes[i]) << i;
    EXPECT_EQ(q.FieldName(3), QStringLiteral("name"));
    EXPECT_EQ(q.AsInteger(0), 1);
    EXPECT_EQ(q.AsString(1), QString());
    EXPECT_EQ(q.AsInteger(1), 0);
    EXPECT_DOUBLE_EQ(q.AsFloat(2), 2.25);
    EXPECT_EQ(q.AsString(3), QStringLiteral("Молоко"));
    // Dates are numbers of days since 30.12.1899; 05.03.2021 is day 44260.
    EXPECT_DOUBLE_EQ(q.AsFloat(4), double(QDate(1899, 12, 30).daysTo(QDate(2021, 3, 5))));
    EXPECT_DOUBLE_EQ(q.AsFloat(5), 5.03); // no date field: the engine reads the number in front of the text
    q.Next();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.AsString(1), QStringLiteral("42"));
    EXPECT_EQ(q.AsInteger(1), 42);
    EXPECT_EQ(q.AsString(3), QString());
    // The time part makes this text no valid date, so the number is 0, while the text itself stays
    // readable.
    EXPECT_DOUBLE_EQ(q.AsFloat(4), 0.0);
    EXPECT_EQ(q.AsString(4), QStringLiteral("05.03.2021 10:00:00"));
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.Eof()) << "a finished statement does not start again";
    // The number of rows is not known in advance and is reported as -1.
    EXPECT_EQ(q.RecordCount(), -1);
}

// Rule: a date text is read only as "dd.MM.yyyy"; anything else (a time part too) reads as no date.
TEST_F(SqliteQueryTest, DateTextsParseStrictly)
{
    TNativeQuerySqlite3 q(QStringLiteral(":memory:"));
    // Day and month may have one digit, but the year needs four. An invalid QDate stands for "no
    // date", which reads as 0. The base date 30.12.1899 also gives 0, so the number alone cannot
    // tell the two apart.
    const struct {
        const char *text;
        QDate date;
    } cases[] = {{"01.01.2000", QDate(2000, 1, 1)},
                 {"1.2.2020", QDate(2020, 2, 1)},
                 {"30.12.1899", QDate(1899, 12, 30)},
                 {"", {}},
                 {"31.02.2020", {}},
                 {"2020-01-01", {}},
                 {"01.01.20", {}},
                 {"01.01.2000x", {}}};
    for (const auto &c : cases) {
        // The alias fdate is what makes the column a date field. The text is set anew in each
        // pass, so the type is worked out again for each value.
        q.SetSQL(QStringLiteral("select :d as fdate"));
        q.SetParamString(QStringLiteral("d"), QString::fromUtf8(c.text));
        q.Open();
        ASSERT_FALSE(q.Eof());
        const double expected = c.date.isValid() ? double(QDate(1899, 12, 30).daysTo(c.date)) : 0.0;
        EXPECT_DOUBLE_EQ(q.AsFloat(0), expected) << c.text;
        q.Close();
    }
}

TEST_F(SqliteQueryTest, NamedParametersBindEveryOccurrenceAndLiteralsStayIntact)
{
    TNativeQuerySqlite3 q(file());
    Exec(q, QStringLiteral("create table content (id integer, fmodifydate text)"));
    Exec(q, QStringLiteral("insert into content values (1, '30.11.-0001 00:00:00'), (2, '01.01.2020 10:00:00')"));
    // As texts, '30.11.…' sorts after '01.01.…', so max would return it if the comparison failed
    // to exclude it. The right answer thus shows that the colons inside the literal reached the
    // engine unchanged.
    EXPECT_EQ(Column(q, QStringLiteral("select max(fmodifydate) from content where "
                                       "fmodifydate<>'30.11.-0001 00:00:00'  limit 1")),
              QStringList({"01.01.2020 10:00:00"}));

    q.SetSQL(QStringLiteral("select :a + :b * 10 + :A * 100, 'at 10:30' where :b = 2"));
    // The list still names the "30" found inside the literal, because it comes from the simple
    // scan of the text. The engine knows no such parameter, so binding it below raises the
    // unknown-name error.
    EXPECT_EQ(q.ParamNames(), QStringList({"A", "B", "A", "30", "B"}));
    q.SetParamInteger(QStringLiteral("a"), 1);
    q.SetParamInteger(QStringLiteral("B"), 2);
    q.Open();
    ASSERT_FALSE(q.Eof());
    // 1 + 2 * 10 + 1 * 100 = 121: one call for "a" filled both of its places. With the second one
    // left unbound, the sum would be NULL and read as 0.
    EXPECT_EQ(q.AsInteger(0), 121);
    EXPECT_EQ(q.AsString(1), QStringLiteral("at 10:30"));
    EXPECT_EQ(Expect("name inside a literal", [&] { q.SetParamInteger(QStringLiteral("30"), 1); }),
              QStringLiteral("Неизвестный параметр запроса 30"));
    q.Close();

    q.SetSQL(QStringLiteral("select ?, ?"));
    q.BindString(0, QStringLiteral("x"));
    q.BindFloat(1, 0.5);
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.AsString(0), QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(q.AsFloat(1), 0.5);
    q.Close();
    q.SetSQL(QStringLiteral("select :v"));
    EXPECT_EQ(Expect("unknown name", [&] { q.SetParamString(QStringLiteral("w"), QString()); }),
              QStringLiteral("Неизвестный параметр запроса w"));
    // The statement has one parameter, at position 0, so position 5 is refused by the engine and
    // not silently ignored.
    EXPECT_TRUE(Expect("position out of range", [&] { q.BindInteger(5, 1); }).startsWith("SQLite3 error: "));
    EXPECT_TRUE(Expect("text position out of range", [&] { q.BindString(5, "x"); }).startsWith("SQLite3 error: "));
    q.Close();

    // Bound texts outlive the strings they came from; binding one parameter again keeps the others.
    q.SetSQL(QStringLiteral("select ? || '|' || ?"));
    // The repeated text is a temporary that is gone after this line, before the statement runs.
    q.BindString(0, QStringLiteral("аб").repeated(40));
    q.BindString(1, QString(QStringLiteral("в")));
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.AsString(0), QStringLiteral("аб").repeated(40) + QStringLiteral("|в"));
    q.BindString(1, QStringLiteral("где"));
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.AsString(0), QStringLiteral("аб").repeated(40) + QStringLiteral("|где"));
    q.Close();
    q.SetSQL(QStringLiteral("select ?"));
    // A null QString has to read back as an empty text.
    q.BindString(0, QString());
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.AsString(0), QString());
}

TEST_F(SqliteQueryTest, BoundTextsReachTheEngineAsTheirUtf8)
{
    TNativeQuerySqlite3 q(QStringLiteral(":memory:"));
    // hex shows the bytes the engine holds, so a wrong conversion cannot be hidden by an equally
    // wrong one on the way back.
    q.SetSQL(QStringLiteral("select hex(?)"));
    // One parameter bound again and again, longer and shorter texts in turn; what the engine holds is Qt's UTF-8
    // of the text, a lone surrogate included.
    const QString texts[] = {QStringLiteral("Товар № 12 ~t x"),
                             QStringLiteral("a"),
                             QString::fromUtf16(u"смайл \U0001F600 и ещё"),
                             QString::fromUtf16(u"a\xD800"
                                                u"b"),
                             QString::fromUtf16(u"\xDC00"),
                             QString::fromUtf16(u"в конце \xD83D"),
                             QString(),
                             QStringLiteral("я").repeated(300)};
    for (const QString &text : texts) {
        // Binding restarts the statement left standing on its row by the previous pass, so the
        // text need not be set again.
        q.BindString(0, text);
        ASSERT_FALSE(q.Eof());
        // SQLite's hex writes capital digits, hence toUpper.
        EXPECT_EQ(q.AsString(0), QString::fromLatin1(text.toUtf8().toHex().toUpper())) << text.toStdString();
    }
}

TEST_F(SqliteQueryTest, CalculatedColumnsComeFromTheCalculator)
{
    TNativeQuerySqlite3 q(QStringLiteral(":memory:"));
    auto owned = std::make_unique<TCountCalc>();
    // Taken before the move; the query owns the calculator from then on, so this pointer must not
    // be used after q is gone.
    TCountCalc *calc = owned.get();
    q.SetCalcRow(std::move(owned));
    // The computed column needs a place in the select list, but its 0 is never read: the
    // calculator supplies 10 * 1.5 = 15 and 20 * 1.5 = 30.
    q.SetSQL(QStringLiteral("select 1 as id, 10.0 as fprice, 0 as fpricecalc union all select 2, 20.0, 0"));
    q.Open();
    QList<double> values;
    while (!q.Eof()) {
        // Reads the same column by position and by name, the name in another case, which gives
        // each value twice.
        values << q.AsFloat(2) << q.FieldByNameAsFloat(QStringLiteral("FPRICECALC"));
        EXPECT_FALSE(q.Eof()) << "asking again neither moves nor recalculates";
        q.Next();
    }
    EXPECT_EQ(values, QList<double>({15.0, 15.0, 30.0, 30.0}));
    // Two reads and two Eof calls per row still lead to one calculation for each row.
    EXPECT_EQ(calc->Rows, 2);
}

TEST_F(SqliteQueryTest, UnicodeLowerAndCollations)
{
    TNativeQuerySqlite3 q(QStringLiteral(":memory:"));
    // SQLite's own lower changes only ASCII letters, so Cyrillic results show that the replacement
    // is in use.
    EXPECT_EQ(Column(q, QStringLiteral("select lower('ПРИВЕТ, Ёжик! ABC')")), QStringList({"привет, ёжик! abc"}));
    EXPECT_EQ(Column(q, QStringLiteral("select lower('MiXeD 123')")), QStringList({"mixed 123"}));
    EXPECT_EQ(Column(q, QStringLiteral("select lower(NULL) is NULL")), QStringList({"1"}));

    // UTF8_CIS treats "Ё" and "ё" as equal and UTF8_CS does not, yet both place letters by the
    // alphabet.
    const struct {
        const char *expr;
        const char *result;
    } cases[] = {
        {"'Ёлка' = 'ёлка' collate UTF8_CIS", "1"},
        {"'Ёлка' = 'ёлка' collate UTF8_CS", "0"},
        {"'Яблоко' > 'арбуз' collate UTF8_CIS", "1"},
        {"'Яблоко' > 'арбуз' collate UTF8_CS", "1"},
        {"'Яблоко' > 'арбуз'", "0"}, // the built-in binary order puts capitals first
        {"'ЖУК' = 'жук' collate UTF8_CIS", "1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Column(q, QStringLiteral("select ") + QString::fromUtf8(c.expr)), QStringList({c.result})) << c.expr;

    Exec(q, QStringLiteral("create table w (name text)"));
    Exec(q, QStringLiteral("insert into w values ('Яблоко'), ('Жук'), ('арбуз'), ('ёж'), ('Банан'), ('ель')"));
    // "ё" stands between "Б" and "ель". By code point it would follow all other small Russian
    // letters.
    const QStringList expected = {"арбуз", "Банан", "ёж", "ель", "Жук", "Яблоко"};
    EXPECT_EQ(Column(q, QStringLiteral("select name from w order by name collate UTF8_CIS")), expected);
    EXPECT_EQ(Column(q, QStringLiteral("select name from w order by name collate UTF8_CS")), expected);
    // LIKE folds only ASCII case, so "Жук" is found by '%ж%' only because lower is applied first.
    EXPECT_EQ(Column(q, QStringLiteral("select name from w where lower(name) like '%ж%' order by 1 collate UTF8_CIS")),
              QStringList({"ёж", "Жук"}));
}

TEST_F(SqliteQueryTest, LanguageSupportNeedsAnOpenConnection)
{
    // The null handle is turned into an exception before the engine is called with it.
    EXPECT_EQ(Expect("null handle", [] { SQLite3Dataset_LanguageSupport(nullptr); }),
              QStringLiteral("Unassigned handle in SQLite3Dataset_LanguageSupport"));
}

TEST_F(SqliteQueryTest, WritesReportFailuresAndInsertIds)
{
    TNativeQuerySqlite3 q(file());
    Exec(q, QStringLiteral("create table t (id integer primary key, name text not null)"));
    Exec(q, QStringLiteral("insert into t (name) values ('a')"));
    EXPECT_EQ(q.LastInsertId(), 1);
    q.SetSQL(QStringLiteral("insert into t (name) values (:name)"));
    q.SetParamString(QStringLiteral("name"), QStringLiteral("b"));
    q.ExecSQL();
    EXPECT_EQ(q.LastInsertId(), 2);

    EXPECT_TRUE(Expect("duplicate key", [&] {
                    Exec(q, QStringLiteral("insert into t values (1, 'c')"));
                }).startsWith(QStringLiteral("SQLite3 error: UNIQUE constraint failed")));
    EXPECT_TRUE(Expect("not null", [&] {
                    Exec(q, QStringLiteral("insert into t values (9, NULL)"));
                }).contains(QStringLiteral("NOT NULL constraint failed")));
    // The text is compiled inside SetSQL, so a syntax error appears there and not at the first
    // run.
    EXPECT_EQ(Expect("bad SQL", [&] { q.SetSQL(QStringLiteral("selec 1")); }),
              QStringLiteral("SQLite3 error: near \"selec\": syntax error"));
    // After a refused text no statement is left, so a later call cannot run the previous one by
    // mistake.
    EXPECT_EQ(q.Statement(), nullptr);
    // Refused as a whole: the first insert is not run either, which the final list shows by having
    // neither "c" nor "d".
    EXPECT_EQ(
        Expect(
            "two statements",
            [&] { q.SetSQL(QStringLiteral("insert into t (name) values ('c'); insert into t (name) values ('d')")); }),
        QStringLiteral("SQLite3 error: the text holds more than one statement"));
    EXPECT_EQ(q.Statement(), nullptr);
    // Only a second statement is an error; white space and a comment after the semicolon are
    // accepted.
    Exec(q, QStringLiteral("insert into t (name) values ('e'); \n -- the last line\n"));
    EXPECT_EQ(Column(q, QStringLiteral("select name from t order by id")), QStringList({"a", "b", "e"}));
}

TEST_F(SqliteQueryTest, WriterWaitsForAnotherConnectionsLock)
{
    TNativeQuerySqlite3 holder(file());
    Exec(holder, QStringLiteral("create table t (v integer)"));
    // Keeps other connections from writing until the commit further down.
    Exec(holder, QStringLiteral("begin exclusive"));
    Exec(holder, QStringLiteral("insert into t values (1)"));

    // Without waiting the locked file is an error, not a lost write.
    TNativeQuerySqlite3 impatient(file());
    // Set before the first SQL of this object; the error then comes at once instead of after the
    // normal waiting time.
    impatient.SetParamValue(QStringLiteral("BusyTimeout"), QStringLiteral("0"));
    EXPECT_EQ(Expect("locked", [&] { Exec(impatient, QStringLiteral("insert into t values (3)")); }),
              QStringLiteral("SQLite3 error: database is locked"));

    // The writer's connection keeps the program's time-out; its busy handler waits as SQLite's own does and tells
    // when it was first called, so the lock is released only once the writer really waits for it.
    struct TBusyState {
        // Not atomic: the writer thread sets it, and the main thread reads it only after join.
        int TimeoutMs = 0;
        // Atomic because the main thread watches it while the writer is still running.
        std::atomic<int> Calls = 0;
        QElapsedTimer Since;
    } busy;
    QString failure;
    // Lets the main thread stop waiting if the writer ends or fails without ever meeting the lock.
    std::atomic<bool> ended = false;
    std::thread writer([&] {
        try {
            TNativeQuerySqlite3 q(file());
            // Must be read before the handler is installed: a connection has a single busy
            // handler, and a new one replaces the time-out.
            busy.TimeoutMs = Column(q, QStringLiteral("pragma busy_timeout")).value(0).toInt();
            sqlite3_busy_handler(
                q.Handle(),
                [](void *State, int) -> int {
                    auto *state = static_cast<TBusyState *>(State);
                    // The clock starts with the first call, so the time spent opening the
                    // connection does not count.
                    if (state->Calls++ == 0)
                        state->Since.start();
                    // Returning 0 tells SQLite to give up with a busy error, and any other value
                    // to try again. Without this limit a lock that is never released would hang
                    // the test.
                    if (state->Since.elapsed() >= state->TimeoutMs)
                        return 0;
                    sqlite3_sleep(1);
                    return 1;
                },
                &busy);
            q.SetSQL(QStringLiteral("insert into t values (2)"));
            q.ExecSQL();
        } catch (const Exception &e) {
            // An exception that leaves a thread's function ends the whole program, so its message
            // is kept and checked after join.
            failure = e.Message();
        }
        ended = true;
    });
    // Waits for the writer's first busy call (the writer gives up by itself after its time-out, so this ends).
    while (busy.Calls == 0 && !ended)
        std::this_thread::yield();
    // Releases the lock; the waiting insert succeeds at one of its next tries.
    Exec(holder, QStringLiteral("commit"));
    // Has to come before the checks, which read failure and TimeoutMs without a lock.
    writer.join();
    EXPECT_EQ(busy.TimeoutMs, 5000);
    // Proves that the insert really met the lock. Otherwise the test could pass merely because the
    // commit came first.
    EXPECT_GT(busy.Calls, 0);
    EXPECT_EQ(failure, QString());
    // The 3 of the impatient connection is absent: its insert failed and was not done later.
    EXPECT_EQ(Column(holder, QStringLiteral("select v from t order by v")), QStringList({"1", "2"}));
}

TEST_F(SqliteQueryTest, MissingFilesAreCreatedOnlyWhenAllowed)
{
    const QString missing = dir.filePath(QStringLiteral("catalog.sqlite3"));
    {
        // The object can be built for a missing file; the error is raised when the first text is
        // set.
        TNativeQuerySqlite3 q(missing, TSqliteOpenMode::MustExist);
        const QString message = Expect("missing file", [&] { q.SetSQL(QStringLiteral("select 1")); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("SQLite3 error: unable to open database file")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(missing));
    }
    EXPECT_FALSE(QFile::exists(missing));
    {
        TNativeQuerySqlite3 q(missing, TSqliteOpenMode::ReadOnly);
        // Only the fact of an error matters here, so the message is dropped; Expect itself reports
        // a missing exception.
        Expect("missing read-only file", [&] { q.SetSQL(QStringLiteral("select 1")); });
    }
    EXPECT_FALSE(QFile::exists(missing));
    // Without a mode argument the file is created when it does not exist.
    TNativeQuerySqlite3 q(missing);
    EXPECT_EQ(Column(q, QStringLiteral("select 1")), QStringList({"1"}));
    EXPECT_TRUE(QFile::exists(missing));

    // The braces are needed: with round brackets the line would declare a function. SQLite takes
    // an empty name as a private temporary database, so without the class's own check the writes
    // would succeed and then vanish.
    TNativeQuerySqlite3 unnamed{QString()};
    EXPECT_EQ(Expect("no file name", [&] { Exec(unnamed, QStringLiteral("create table t (v integer)")); }),
              QStringLiteral("SQLite3 error: no database file given"));
    // After the failure Eof answers true and does not raise, so a read loop simply ends.
    EXPECT_TRUE(unnamed.Eof());
}

TEST_F(SqliteQueryTest, DamagedFilesGiveClearErrors)
{
    ASSERT_TRUE(WriteFile(file(), QByteArray(4096, '\x5a')));
    TNativeQuerySqlite3 q(file());
    // The table named here does not exist either; the message shows that the file is judged before
    // the text.
    EXPECT_EQ(Expect("garbage file", [&] { q.SetSQL(QStringLiteral("select * from const")); }),
              QStringLiteral("SQLite3 error: file is not a database"));
}

TEST_F(SqliteQueryTest, DamagedPagesStopTheReadLoopWithAnError)
{
    {
        // The inner block closes this connection, so the file is complete before its bytes are
        // changed.
        TNativeQuerySqlite3 q(file());
        Exec(q, QStringLiteral("create table t (v text)"));
        // One transaction for all inserts; otherwise each of the 2000 would be committed to disk
        // separately.
        Exec(q, QStringLiteral("begin"));
        for (int i = 0; i < 2000; ++i)
            Exec(q, QStringLiteral("insert into t values ('%1')").arg(QString(100, QLatin1Char('x'))));
        Exec(q, QStringLiteral("commit"));
    }
    QFile damaged(file());
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    // Makes sure that the bytes overwritten below lie inside the file.
    ASSERT_GT(damaged.size(), 4096 * 20);
    // Bytes 40960 to 61439 are overwritten. The start of the file, with its header and table
    // definition, stays whole, so setting the text and opening succeed and the damage is met only
    // while rows are read.
    damaged.seek(4096 * 10);
    damaged.write(QByteArray(4096 * 5, '\xff'));
    damaged.close();

    TNativeQuerySqlite3 q(file());
    q.SetSQL(QStringLiteral("select v from t"));
    q.Open();
    int rows = 0;
    // The loop runs inside Expect because the error may come from any step after the first rows.
    const QString message = Expect("damaged page", [&] {
        while (!q.Eof()) {
            ++rows;
            q.Next();
        }
    });
    EXPECT_EQ(message, QStringLiteral("SQLite3 error: database disk image is malformed"));
    // The damage must not pass for a normal end of data, nor may the full number of rows appear.
    EXPECT_LT(rows, 2000);
}

TEST_F(SqliteQueryTest, QueryIsReusedAfterClose)
{
    TNativeQuerySqlite3 q(QStringLiteral(":memory:"));
    q.SetSQL(QStringLiteral("select 1 as a, 'x' as b"));
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldCount(), 2);
    q.Close();
    q.SetSQL(QStringLiteral("select 'y' as c"));
    ASSERT_FALSE(q.Eof());
    // One field and not three: the new text's definitions replace the old ones.
    EXPECT_EQ(q.FieldCount(), 1);
    EXPECT_EQ(q.FieldName(0), QStringLiteral("c"));
    EXPECT_EQ(q.FieldType(0), NativeFieldType::Text);
}

// One query used for several statements and runs. Steps: "sql:<text>", "open", "next", "exec", "bind:<n>" (the first
// parameter), and the reporting steps "eof" (T or F), "read" (the first column, <> when empty), "all" (the rows
// still to read, joined by ",") and "fields" (the field names, joined by ",").
TEST_F(SqliteQueryTest, QueryObjectIsReusedSafely)
{
    const QString select = QStringLiteral("sql:select v from t order by v");
    // Only the reporting steps add to the result. In the second case two Next calls in a row lead
    // from row 1 to row 3. In the last two, the table starts with three rows: asking Eof after an
    // insert leaves the count at 4, while an explicit Open runs the insert once more and gives 5.
    const struct {
        const char *what;
        QStringList steps;
        const char *result;
    } cases[] = {
        {"asking Eof again keeps the row",
         {select, "eof", "eof", "eof", "read", "next", "eof", "eof", "read"},
         "F F F 1 F F 2"},
        {"Next moves without an Eof between", {select, "eof", "next", "next", "read", "eof", "read"}, "F 3 F 3"},
        {"Open again starts from the first row", {select, "open", "eof", "next", "read", "open", "all"}, "F 2 1,2,3"},
        {"a finished result stays finished", {select, "all", "eof", "next", "eof", "read"}, "1,2,3 T T <>"},
        {"no reads before the first Eof", {select, "read", "eof", "read"}, "<> F 1"},
        {"a new text names its own fields without Close",
         {"sql:select v as a from t", "eof", "fields", "sql:select 'x' as b, 2 as c", "eof", "fields", "read"},
         "F a F b,c x"},
        {"an empty result after another gets its own fields",
         {"sql:select v as a from t", "all", "sql:select 1 as z where 0", "eof", "fields"},
         "1,2,3 T z"},
        {"new values run the statement again",
         {"sql:select v from t where v >= :m order by v", "bind:2", "all", "bind:3", "all", "bind:1", "eof", "read",
          "bind:2", "open", "all"},
         "2,3 3 F 1 2,3"},
        {"a run statement is not run again by Eof",
         {"sql:insert into t values (9)", "exec", "eof", "eof", "sql:select count(*) from t", "all"},
         "T T 4"},
        {"Open runs a written statement again",
         {"sql:insert into t values (9)", "exec", "open", "eof", "sql:select count(*) from t", "all"},
         "T 5"},
    };
    for (const auto &c : cases) {
        // Each case gets a new database in memory, so the inserted 9 does not reach the next case.
        TNativeQuerySqlite3 q(QStringLiteral(":memory:"));
        Exec(q, QStringLiteral("create table t (v integer)"));
        Exec(q, QStringLiteral("insert into t values (1), (2), (3)"));
        QStringList out;
        for (const QString &step : c.steps) {
            if (step.startsWith(QLatin1String("sql:")))
                q.SetSQL(step.mid(4));
            else if (step.startsWith(QLatin1String("bind:")))
                q.BindInteger(0, step.mid(5).toInt());
            else if (step == QLatin1String("open"))
                q.Open();
            else if (step == QLatin1String("next"))
                q.Next();
            else if (step == QLatin1String("exec"))
                q.ExecSQL();
            else if (step == QLatin1String("eof"))
                out << (q.Eof() ? "T" : "F");
            else if (step == QLatin1String("read"))
                out << (q.AsString(0).isEmpty() ? QStringLiteral("<>") : q.AsString(0));
            else if (step == QLatin1String("all")) {
                QStringList rows;
                // Starts with Eof and not with Next, so a row the query already stands on is
                // included.
                for (; !q.Eof(); q.Next())
                    rows << q.AsString(0);
                out << rows.join(QLatin1Char(','));
            } else if (step == QLatin1String("fields")) {
                QStringList names;
                // The cases ask for fields only after Eof or a full read, since that is when the
                // definitions are loaded.
                for (int i = 0; i < q.FieldCount(); ++i)
                    names << q.FieldName(i);
                out << names.join(QLatin1Char(','));
            } else
                ADD_FAILURE() << "unknown step " << step.toStdString();
        }
        EXPECT_EQ(out.join(QLatin1Char(' ')), QString::fromUtf8(c.result)) << c.what;
    }
}
