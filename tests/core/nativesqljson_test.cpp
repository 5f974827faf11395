// Tests of the server table query: reading answers, and opening it against the local exchange server directly and
// on a request thread, including a query freed or reopened while its request runs.
#include "ExchangeServer.h"
#include "core/uHttpRequest.h"
#include "core/uJsonParse.h"
#include "core/uNativeSQLJson.h"
#include "platform/uThread.h"

#include <gtest/gtest.h>

// Readable texts in failure messages.
static void PrintTo(const QString &Text, std::ostream *Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

namespace
{

// Every row of the query as "field=value" texts joined by ";".
QStringList Rows(TNativeQuery &Query)
{
    // Reading starts at the current row and nothing rewinds afterwards, so a second call on the
    // same answer yields an empty list. A null cell shows up as an empty value, as in "n=".
    QStringList rows;
    while (!Query.Eof()) {
        QStringList row;
        for (int i = 0; i < Query.FieldCount(); ++i)
            row << Query.FieldName(i) + QLatin1Char('=') + Query.AsString(i);
        rows << row.join(QLatin1Char(';'));
        Query.Next();
    }
    return rows;
}

} // namespace

TEST(NativeQueryJsonAnswer, ReadsTotalTagAndRowsTypedByName)
{
    TNativeQueryJSON q;
    // The total is sent as quoted text and is larger than the two rows given, so TotalCount() has
    // to come from the answer and not from counting rows. Both cells are quoted too: "7" is
    // expected to be typed Integer and the title Text although their JSON types are the same.
    q.LoadAnswer(QStringLiteral(R"({"total":"25","tag_data":"t","table_data":[)"
                                R"({"fid":"7","title":"Новости"},{"fid":"8","title":"Акция"}]})"));
    EXPECT_FALSE(q.HasError);
    EXPECT_EQ(q.TotalCount(), 25);
    EXPECT_EQ(q.TagData, QStringLiteral("t"));
    EXPECT_EQ(q.RecordCount(), 2);
    ASSERT_FALSE(q.Eof());
    ASSERT_EQ(q.FieldCount(), 2);
    EXPECT_EQ(q.FieldType(0), NativeFieldType::Integer);
    EXPECT_EQ(q.FieldType(1), NativeFieldType::Text);
    EXPECT_EQ(q.AsInteger(0), 7);
    EXPECT_EQ(q.AsString(1), QStringLiteral("Новости"));
    q.Next();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.AsInteger(0), 8);
    // The member is sent as "title"; asking for "TITLE" shows that the lookup by name ignores
    // case.
    EXPECT_EQ(q.FieldByNameAsString(QStringLiteral("TITLE")), QStringLiteral("Акция"));
    q.Next();
    EXPECT_TRUE(q.Eof());
    // Past the last row, reads give empty text and 0 instead of repeating the values of the last
    // row.
    EXPECT_EQ(q.AsString(1), QString());
    EXPECT_EQ(q.AsInteger(0), 0);
}

TEST(NativeQueryJsonAnswer, AnswersWithoutRows)
{
    // An expected total of -1 stands for a total that is present but unusable: not a number,
    // fractional, or beyond a 32-bit int like 99999999999. A missing total and a failed answer
    // both give 0. 7.0 counts as the whole number 7, and error_text overrides both the total and
    // the row that come with it.
    const struct {
        const char *answer;
        bool error;
        const char *errorText;
        int total;
    } cases[] = {
        {R"({"error_text":"x","total":3,"table_data":[{"a":1}]})", true, "x", 0},
        {R"({"total":"abc","table_data":[]})", false, "", -1},
        {R"({"total":2.5})", false, "", -1},
        {R"({"total":"99999999999"})", false, "", -1},
        {R"({"total":1e30})", false, "", -1},
        {R"({"total":7.0})", false, "", 7},
        {R"({"total":30,"table_data":"none"})", false, "", 30},
        {R"({"tag_data":"only"})", false, "", 0},
        {R"({"total":)", true, "", 0},
        {R"(["not", "an", "object"])", true, "", 0},
        {"", true, "", 0},
    };
    for (const auto &c : cases) {
        TNativeQueryJSON q;
        q.LoadAnswer(QString::fromUtf8(c.answer));
        EXPECT_EQ(q.HasError, c.error) << c.answer;
        // Malformed JSON sets HasError with an empty ErrorText, so callers can't detect failure by
        // looking at the text alone.
        EXPECT_EQ(q.ErrorText, QString::fromUtf8(c.errorText)) << c.answer;
        EXPECT_EQ(q.TotalCount(), c.total) << c.answer;
        EXPECT_TRUE(q.Eof()) << c.answer;
        EXPECT_EQ(q.RecordCount(), 0) << c.answer;
    }
}

TEST(NativeQueryJsonAnswer, RowsAreReadByMemberPosition)
{
    TNativeQueryJSON q;
    // The first row fixes the field names and their order; later rows are matched by position. The
    // second row lists title first, so its "b" lands under _id and its 2 under title. The third
    // row has a single member, and the remaining fields read as empty.
    q.LoadAnswer(QStringLiteral(R"({"table_data":[{"_id":1,"title":"a","n":null},)"
                                R"({"title":"b","_id":2,"n":1.5},{"_id":"3"}]})"));
    EXPECT_EQ(Rows(q), QStringList({"_id=1;title=a;n=", "_id=b;title=2;n=1.5", "_id=3;title=;n="}));
}

TEST(NativeQueryJsonAnswer, DeeplyNestedValuesReadAsTextCutAtTheNestingBound)
{
    // 100 000 levels in 200 KB: a broken or hostile server can send this in a cell or as the tag text.
    const QString deepArray = QString(100000, u'[') + QString(100000, u']');
    // Objects get their own deep value because they are cut differently from arrays: each level
    // carries a member name, and the innermost value is a plain 0.
    const QString deepObject = QStringLiteral("{\"a\":").repeated(50000) + QStringLiteral("0") + QString(50000, u'}');
    TNativeQueryJSON q;
    q.LoadAnswer(QStringLiteral(R"({"tag_data":)") + deepObject + QStringLiteral(R"(,"table_data":[{"deep":)") +
                 deepArray + QStringLiteral(R"(,"mixed":{"a" : [1, 2.5, "x\"y", null, true, {"b":{}}, []]}}]})"));
    ASSERT_FALSE(q.HasError);
    ASSERT_EQ(q.RecordCount(), 1);
    ASSERT_EQ(q.FieldCount(), 2);
    // What lies deeper than the bound is left out; the levels above it keep their shape.
    const QString cell = q.AsString(0);
    // Each level opens exactly one bracket, so counting them gives the depth that was kept. The
    // test accepts a depth from 11 up to MaxJsonNesting, then rebuilds the expected text from the
    // depth it found.
    const qsizetype levels = cell.count(u'[');
    EXPECT_GT(levels, 10);
    EXPECT_LE(levels, MaxJsonNesting);
    EXPECT_EQ(cell, QString(levels, u'[') + QString(levels, u']'));
    const qsizetype objects = q.TagData.count(u'{');
    EXPECT_GT(objects, 10);
    EXPECT_LE(objects, MaxJsonNesting);
    // The innermost object that is kept loses its member and becomes "{}", hence one name fewer
    // than objects. With three levels the text would be {"a":{"a":{}}}.
    EXPECT_EQ(q.TagData,
              QStringLiteral("{\"a\":").repeated(objects - 1) + QStringLiteral("{}") + QString(objects - 1, u'}'));
    // Nested values within the bound are written back compactly: the spaces of the source
    // disappear, while the escaped quote, null, and the empty object and array survive.
    EXPECT_EQ(q.AsString(1), QStringLiteral(R"({"a":[1,2.5,"x\"y",null,true,{"b":{}},[]]})"));
}

TEST(NativeQueryJsonAnswer, TheWholeAnswerIsParsedPastANulCharacter)
{
    TNativeQueryJSON q;
    // A parser that treated the text as NUL-terminated would stop after {"total":1} and report
    // success with a total of 1.
    q.LoadAnswer(QStringLiteral(R"({"total":1})") + QChar(u'\0') + QStringLiteral("garbage"));
    EXPECT_TRUE(q.HasError);
    EXPECT_EQ(q.TotalCount(), 0);
    // A NUL inside a string is an escape, which JSON allows.
    q.LoadAnswer(QStringLiteral(R"({"tag_data":"a\u0000b"})"));
    // The query still carried the error of the previous answer, so this also shows that
    // LoadAnswer() resets HasError.
    EXPECT_FALSE(q.HasError);
    EXPECT_EQ(q.TagData, QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"));
}

TEST(NativeQueryJsonAnswer, CloseKeepsRowsAndClearsTheError)
{
    TNativeQueryJSON q;
    q.LoadAnswer(QStringLiteral(R"({"tag_data":"t","table_data":[{"fid":5}]})"));
    // The answer was read without error, so the flag is raised by hand; otherwise the check after
    // Close() would pass without Close() doing anything.
    q.HasError = true;
    q.Close();
    EXPECT_FALSE(q.HasError);
    EXPECT_EQ(q.TagData, QString());
    EXPECT_EQ(q.FieldCount(), 1);
    // The cursor has not moved since loading, so the row can still be read in full after Close().
    EXPECT_EQ(Rows(q), QStringList({"fid=5"}));
}

class NativeQueryJsonServer : public ::testing::Test
{
protected:
    exchange::TExchangeServer server;

    void SetUp() override { server.Start(); }

    // The caller owns the returned request, and the tests pass it straight on to SetRequest(). The
    // order of the form fields matters, since OpensOnTheCallingThread compares the logged names
    // with "task", "pass".
    std::unique_ptr<THTTPRequest> Request(const char *Task)
    {
        auto request = std::make_unique<THTTPRequest>(QStringLiteral("POST"));
        request->SetURL(QString::fromStdString(server.EndpointUrl()));
        request->AddFormField(QStringLiteral("task"), QString::fromLatin1(Task));
        request->AddFormField(QStringLiteral("pass"), QStringLiteral("demo-key"));
        return request;
    }

    // Makes the server answer Task with Body until the fault is replaced. With the default Status
    // of 0 the request still succeeds, so the body is read as a normal answer.
    void Answer(const char *Task, const std::string &Body, int Status = 0, int DelayMs = 0)
    {
        exchange::TFault fault;
        fault.Body = Body;
        fault.Status = Status;
        fault.DelayMs = DelayMs;
        server.SetFault(Task, fault);
    }

    // ASSERT_TRUE needs a function returning void, and a failure leaves this helper alone: the
    // calling test goes on to its own checks.
    static void WaitForRequestThreads()
    {
        ASSERT_TRUE(WaitWhile([] { return RequestThreadCount() > 0; }, 10, 1000));
    }
};

TEST_F(NativeQueryJsonServer, OpensOnTheCallingThread)
{
    Answer("banners_list", R"({"total":1,"table_data":[{"_id":"4","file_name":"b.png"}]})");
    TNativeQueryJSON q;
    // Without a request Open() reports an error and sends nothing, which the log size of 1 further
    // down confirms.
    q.Open();
    EXPECT_TRUE(q.HasError) << "no request";
    q.SetRequest(Request("banners_list"));
    // No OnLoaded is set, so Open() returns with the answer already read and the rows can be
    // checked at once.
    q.Open();
    EXPECT_FALSE(q.HasError);
    EXPECT_EQ(Rows(q), QStringList({"_id=4;file_name=b.png"}));
    ASSERT_EQ(server.Log().size(), 1u);
    EXPECT_EQ(server.Log()[0].FieldNames(), std::vector<std::string>({"task", "pass"}));

    Answer("banners_list", "Internal trouble", 500);
    q.SetRequest(Request("banners_list"));
    q.Open();
    EXPECT_TRUE(q.HasError);
    EXPECT_EQ(q.ErrorText, QStringLiteral("500 Internal Server Error")) << "the request's failure text, not the body";
    EXPECT_TRUE(q.Eof());
}

TEST_F(NativeQueryJsonServer, ReportsOnTheMainThreadWhenLoadedEventIsSet)
{
    Answer("news_list", R"({"total":"2","tag_data":"12.05.2024","table_data":[{"_id":1},{"_id":2}]})");
    TNativeQueryJSON q;
    int loaded = 0;
    // Setting OnLoaded before Open() is what moves the request to another thread. The handler runs
    // on the main thread, the same one as the test body, so the plain int counter needs no lock.
    q.OnLoaded = [&](TNativeQueryJSON *Sender) {
        EXPECT_EQ(Sender, &q);
        EXPECT_TRUE(IsMainThread());
        ++loaded;
    };
    q.SetRequest(Request("news_list"));
    q.Open();
    // Until the answer arrives the query counts as failed, so code that reads it too early sees an
    // error and not an empty but valid table.
    EXPECT_TRUE(q.HasError) << "nothing read before the answer";
    ASSERT_TRUE(WaitWhile([&] { return loaded == 0; }, 10, 1000));
    EXPECT_EQ(loaded, 1);
    EXPECT_FALSE(q.HasError);
    EXPECT_EQ(q.TagData, QStringLiteral("12.05.2024"));
    EXPECT_EQ(q.TotalCount(), 2);
    EXPECT_EQ(Rows(q), QStringList({"_id=1", "_id=2"}));
}

TEST_F(NativeQueryJsonServer, AnswersForAFreedOrReopenedQueryAreDropped)
{
    // The delay keeps this request running while its query is freed or reopened. The two tasks
    // return different ids, so the final rows tell which answer was applied.
    Answer("slow", R"({"table_data":[{"_id":1}]})", 0, 200);
    Answer("fast", R"({"table_data":[{"_id":2}]})");
    // Declared outside the block because the handler holds a reference to it and must still have a
    // valid target if it were called after the query is gone.
    int freedLoaded = 0;
    {
        TNativeQueryJSON gone;
        gone.OnLoaded = [&](TNativeQueryJSON *) { ++freedLoaded; };
        gone.SetRequest(Request("slow"));
        gone.Open();
    }
    TNativeQueryJSON q;
    int loaded = 0;
    q.OnLoaded = [&](TNativeQueryJSON *) { ++loaded; };
    q.SetRequest(Request("slow"));
    q.Open();
    q.SetRequest(Request("fast"));
    q.Open();
    // Waiting for loaded to reach 1 would end with the fast answer. Waiting for all request
    // threads gives the slow answers time to arrive and be dropped.
    WaitForRequestThreads();
    EXPECT_EQ(freedLoaded, 0);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(Rows(q), QStringList({"_id=2"}));
}

TEST_F(NativeQueryJsonServer, FreeingOrReopeningAbortsTheRunningRequest)
{
    // "stall" never finishes its answer: only an abort ends these request threads before their time-out.
    server.SetFault("stall", exchange::TFault{.Stall = true});
    int loaded = 0;
    {
        TNativeQueryJSON gone;
        gone.OnLoaded = [&](TNativeQueryJSON *) { ++loaded; };
        gone.SetRequest(Request("stall"));
        gone.Open();
        // The request must have reached the server before the block ends; otherwise the query
        // might be freed before there is a running request to abort.
        ASSERT_TRUE(server.WaitForRequests(1, 10000));
    }
    TNativeQueryJSON q;
    q.OnLoaded = [&](TNativeQueryJSON *) { ++loaded; };
    q.SetRequest(Request("stall"));
    q.Open();
    // The count is cumulative: the freed query's request was the first, this one is the second.
    ASSERT_TRUE(server.WaitForRequests(2, 10000));
    q.Open(); // no new request: the running one is given up all the same
    WaitForRequestThreads();
    // An aborted request is not reported through OnLoaded, neither for the freed query nor for the
    // one that still exists.
    EXPECT_EQ(loaded, 0);
    EXPECT_TRUE(q.HasError);
    EXPECT_TRUE(q.Eof());
}

TEST_F(NativeQueryJsonServer, LoadedHandlerMayFreeTheQuery)
{
    Answer("banners_list", R"({"table_data":[{"_id":1}]})");
    // Allocated on the heap because the handler deletes it.
    auto *q = new TNativeQueryJSON;
    QStringList rows;
    q->OnLoaded = [&](TNativeQueryJSON *Sender) {
        // The rows are copied out first, since Sender and its data are gone after the delete. From
        // then on q dangles, which is why the test waits on the thread count and not on the query.
        rows = Rows(*Sender);
        delete Sender;
    };
    q->SetRequest(Request("banners_list"));
    q->Open();
    WaitForRequestThreads();
    EXPECT_EQ(rows, QStringList({"_id=1"}));
}
