// Tests of the server exchange envelope against the exchange server on 127.0.0.1: request fields, answer objects,
// device registration and session, tokens the server accepts, and the download addresses.
#include "ExchangeServer.h"
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uJsonParse.h"
#include "core/uServerExchange.h"
#include "support/http_test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using exchange::TExchangeServer;
using exchange::TFault;
using Json = nlohmann::ordered_json;

namespace
{

TEST(ServerAnswerObject, StatusAndTaskDecideTheAnswer)
{
    const std::string Failed = "Ошибка соединения с сервером. ";
    struct Case {
        int Status;
        QString Text;
        QString Task;
        std::optional<Json> Expected;
    };
    // With status 200 a JSON object is passed on unchanged, without an added http_result. Any
    // other status here gives an object with the status and the connection error, stored under
    // error_msg for customer_check and error_text for the device and file tasks. When the status
    // is 200 but the text is no JSON object, the customer and dealer tasks still get an object
    // with the status alone, while device_register and get_file_hash get no answer at all.
    const Case Cases[] = {
        {200, QStringLiteral("{\"a\":1}"), QStringLiteral("device_sync"), Json{{"a", 1}}},
        {500, QStringLiteral("500 Internal Server Error"), QStringLiteral("customer_check"),
         Json{{"http_result", 500}, {"error_msg", Failed}}},
        {0, QStringLiteral(" 7 Couldn't connect"), QStringLiteral("device_register"),
         Json{{"http_result", 0}, {"error_text", Failed}}},
        {404, QString(), QStringLiteral("get_image_list"), Json{{"http_result", 404}, {"error_text", Failed}}},
        {200, QStringLiteral("not json"), QStringLiteral("customer_login"), Json{{"http_result", 200}}},
        {200, QStringLiteral("[1,2]"), QStringLiteral("dealer_check"), Json{{"http_result", 200}}},
        {200, QStringLiteral("not json"), QStringLiteral("device_register"), std::nullopt},
        {200, QStringLiteral("[]"), QStringLiteral("get_file_hash"), std::nullopt},
    };
    for (const Case &C : Cases) {
        // Whether an answer exists is checked first, and the contents are compared only when both
        // sides have one, so a missing answer fails the case without an empty optional being read.
        const auto Answer = ServerAnswer(C.Status, C.Text, C.Task);
        EXPECT_EQ(Answer.has_value(), C.Expected.has_value()) << C.Task.toStdString();
        if (Answer && C.Expected)
            EXPECT_EQ(*Answer, *C.Expected) << C.Task.toStdString();
    }
    EXPECT_EQ(ServerErrorKey(QStringLiteral("customer_forgotten")), QStringLiteral("error_msg"));
    EXPECT_EQ(ServerErrorKey(QStringLiteral("get_file_hash")), QStringLiteral("error_text"));
}

TEST(ServerAnswerObject, MembersReadAsTextOrWholeNumbers)
{
    // A number sent as text is accepted, so "17" reads as 17. A fraction is not cut down to a
    // whole number: 2.5 reads as 0, the same as a missing member. Null reads as an empty text, not
    // as the word "null".
    const Json Answer = {{"n", 42}, {"s", "17"}, {"f", 2.5}, {"t", "abc"}, {"z", nullptr}};
    EXPECT_EQ(AnswerInteger(Answer, "n"), 42);
    EXPECT_EQ(AnswerInteger(Answer, "s"), 17);
    EXPECT_EQ(AnswerInteger(Answer, "f"), 0);
    EXPECT_EQ(AnswerInteger(Answer, "t"), 0);
    EXPECT_EQ(AnswerInteger(Answer, "missing"), 0);
    EXPECT_EQ(AnswerText(Answer, "n"), QStringLiteral("42"));
    EXPECT_EQ(AnswerText(Answer, "t"), QStringLiteral("abc"));
    EXPECT_EQ(AnswerText(Answer, "z"), QString());
    EXPECT_EQ(AnswerText(Answer, "missing"), QString());
}

TEST(ServerAnswerObject, NumbersOutsideTheIntegerRangeReadAsZero)
{
    // The values sit on both sides of the 64-bit limits. "above" is the highest value plus one,
    // and "floatAbove" is just past it as a float. Converting such numbers directly would
    // overflow, so they must be checked against the range first and read as 0.
    const auto Answer =
        ServerAnswer(200,
                     QStringLiteral(R"({"big":1e300,"small":-1e300,"above":9223372036854775808,)"
                                    R"("unsigned":18446744073709551615,"floatAbove":9.3e18,)"
                                    R"("text":"99999999999999999999","lowest":-9223372036854775808,)"
                                    R"("highest":9223372036854775807,"floatLowest":-9.2233720368547758e18,)"
                                    R"("whole":4.0})"),
                     QStringLiteral("device_register"));
    ASSERT_TRUE(Answer);
    for (const char *Name : {"big", "small", "above", "unsigned", "floatAbove", "text"})
        EXPECT_EQ(AnswerInteger(*Answer, Name), 0) << Name;
    EXPECT_EQ(AnswerInteger(*Answer, "lowest"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(AnswerInteger(*Answer, "highest"), std::numeric_limits<qint64>::max());
    // This float is exactly -2^63, which a double can hold, so it belongs to the range and must
    // not be refused with the ones below it.
    EXPECT_EQ(AnswerInteger(*Answer, "floatLowest"), std::numeric_limits<qint64>::min());
    // A float without a fraction counts as a whole number, unlike the 2.5 in the test above.
    EXPECT_EQ(AnswerInteger(*Answer, "whole"), 4);
}

TEST(ServerAnswerObject, DeepNestingAndStrayCharactersCannotBreakTheAnswer)
{
    // A hundred thousand nested arrays could exhaust the stack of a parser that recurses without a
    // bound. The device_id placed after them shows that the deep value is skipped to its end and
    // that parsing goes on from there.
    const QString Deep = QString(100000, u'[') + QString(100000, u']');
    const auto Answer = ServerAnswer(200, QStringLiteral("{\"deep\":") + Deep + QStringLiteral(",\"device_id\":5}"),
                                     QStringLiteral("device_register"));
    ASSERT_TRUE(Answer);
    EXPECT_EQ(AnswerInteger(*Answer, "device_id"), 5);
    // The text holds a complete object, then a zero character and more. It must be refused as a
    // whole, not cut at the zero character and taken as a good answer.
    EXPECT_FALSE(ServerAnswer(200, QStringLiteral("{\"device_id\":5}") + QChar(u'\0') + QStringLiteral("x"),
                              QStringLiteral("device_register")));
}

// Arrays and objects nest up to the bound, the answer's own level counted: a value exactly that deep is kept whole,
// one a level deeper is left out, so its parent reads as empty.
TEST(ServerAnswerObject, ValuesNestedToTheBoundAreKept)
{
    const auto Arrays = [](int Levels) { return QByteArray(Levels, '[') + QByteArray(Levels, ']'); };
    // Inner is itself the last level, so only Levels - 1 wrappers go around it. For example, 3
    // levels around {"a":0} give {"a":{"a":{"a":0}}}.
    const auto Objects = [](int Levels, const QByteArray &Inner) {
        return QByteArray("{\"a\":").repeated(Levels - 1) + Inner + QByteArray(Levels - 1, '}');
    };
    // One array level too many loses just the innermost pair of brackets. With objects the member
    // goes together with its key: the innermost {"a":0} is dropped, and its parent is left as {}
    // rather than with a null under "a".
    const struct {
        QByteArray Text;
        QByteArray Kept;
    } Cases[] = {
        {Arrays(MaxJsonNesting), Arrays(MaxJsonNesting)},
        {Arrays(MaxJsonNesting + 1), Arrays(MaxJsonNesting)},
        {Objects(MaxJsonNesting, "{\"a\":0}"), Objects(MaxJsonNesting, "{\"a\":0}")},
        {Objects(MaxJsonNesting + 1, "{\"a\":0}"), Objects(MaxJsonNesting, "{}")},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(QByteArray::fromStdString(ParseJsonText(Case.Text).dump()), Case.Kept) << Case.Text.size();
}

class ServerExchangeTest : public ::testing::Test
{
protected:
    // The application environment and its folder are set up once for the whole suite. AppConst
    // therefore carries its values from one test to the next, and SetUp has to reset those that
    // the tests depend on.
    static void SetUpTestSuite()
    {
        Folder = new QTemporaryDir;
        InitAppEnv(Folder->path());
        AppConst->LoadLocalConst();
    }
    static void TearDownTestSuite()
    {
        delete Folder;
        Folder = nullptr;
    }

    void SetUp() override
    {
        // GoogleTest creates a new fixture object for each test, so the server is new as well and
        // its address has to be stored again.
        Server.Start();
        AppConst->SetServerAddress(QString::fromStdString(Server.BaseUrl()));
        AppConst->SetServerKey(QStringLiteral("demo-key"));
        // Device id 0 together with an empty session is the unregistered state, in which
        // StartDeviceSession begins with a registration.
        AppConst->SetDeviceId(0);
        AppConst->SetDeviceUid(QStringLiteral("UID-TEST"));
        AppConst->SetSessionId(QString());
    }
    void TearDown() override
    {
        // Request threads are stopped and waited for here because Server, a member of the fixture,
        // is destroyed only after TearDown. A request still running would otherwise outlive the
        // server and reach into the next test.
        StopRequestThreads();
        WaitWhile([] { return RequestThreadCount() > 0; }, 10, 500);
    }

    // Runs one session step and waits for its result.
    TSessionResult Run(THTTPRequestThread *(*Start)(int, TSessionEvent))
    {
        std::optional<TSessionResult> Result;
        Start(ServerTimeout::Short, [&Result](const TSessionResult &Done) { Result = Done; });
        EXPECT_TRUE(WaitWhile([&Result] { return !Result; }, 10, 1000));
        return Result.value_or(TSessionResult{});
    }
    // Sends a request made by the envelope and returns the server's answer.
    std::optional<Json> Send(std::unique_ptr<THTTPRequest> Request, const QString &Task)
    {
        Request->Execute();
        return ServerAnswer(*Request, Task);
    }

    static QTemporaryDir *Folder;
    TExchangeServer Server;
};

QTemporaryDir *ServerExchangeTest::Folder = nullptr;

TEST_F(ServerExchangeTest, RegistrationStoresTheDeviceAndSessionOpensAFreshOne)
{
    // The stored id is 0, so this single call registers the device, and the one request in the log
    // brings both the device id and the session.
    const TSessionResult Registered = Run(&StartDeviceSession);
    EXPECT_EQ(Registered.Kind, TSessionResult::Opened);
    ASSERT_EQ(Server.Log().size(), 1u);
    const auto Register = Server.Log()[0];
    EXPECT_EQ(Register.Task, "device_register");
    // The names are compared as a list, so the order in which the fields were sent counts as well
    // as their presence.
    EXPECT_EQ(Register.FieldNames(), (std::vector<std::string>{"task", "pass", "dev_uid", "dev_type", "dev_info"}));
    EXPECT_EQ(Register.Field("pass"), "demo-key");
    EXPECT_EQ(Register.Field("dev_uid"), "UID-TEST");
    EXPECT_EQ(Register.Field("dev_type"), "WINDOWS");
    ASSERT_GT(AppConst->DeviceId(), 0);
    EXPECT_EQ(AppConst->SessionId().toStdString(), Server.SessionOf(AppConst->DeviceId()));

    // The same call now finds a stored id, so it sends just that id and no description of the
    // device. The session is compared with the one the server holds at that moment, which shows
    // that the new one was stored.
    const TSessionResult Session = Run(&StartDeviceSession);
    EXPECT_EQ(Session.Kind, TSessionResult::Opened);
    ASSERT_EQ(Server.Log().size(), 2u);
    EXPECT_EQ(Server.Log()[1].FieldNames(), (std::vector<std::string>{"task", "pass", "dev_id"}));
    EXPECT_EQ(Server.Log()[1].Field("dev_id"), std::to_string(AppConst->DeviceId()));
    EXPECT_EQ(AppConst->SessionId().toStdString(), Server.SessionOf(AppConst->DeviceId()));
}

TEST_F(ServerExchangeTest, DeviceTokensAreAcceptedByTheServer)
{
    // Registration comes first because the device fields of the later requests are built from the
    // stored device id and session.
    ASSERT_EQ(Run(&StartDeviceRegister).Kind, TSessionResult::Opened);
    std::unique_ptr<THTTPRequest> Sync = NewServerRequest(QStringLiteral("device_sync"), ServerTimeout::Short);
    // The second argument is the text the token is made for. For a plain task it is the task name;
    // for a file request further down, the file name is joined to it, so a token for one file does
    // not fit another.
    AddDeviceFields(*Sync, QStringLiteral("device_sync"));
    const auto Answer = Send(std::move(Sync), QStringLiteral("device_sync"));
    ASSERT_TRUE(Answer);
    EXPECT_TRUE(Answer->contains("sync_data")) << Answer->dump();
    EXPECT_EQ(Server.Log().back().FieldNames(), (std::vector<std::string>{"task", "pass", "dev_id", "dev_token"}));

    const std::string Package = httptest::Payload(3000);
    Server.SetPackage("cpcatalog.zip", Package);
    std::unique_ptr<THTTPRequest> HashRequest = NewServerRequest(QStringLiteral("get_file_hash"), ServerTimeout::Short);
    // The filename is added before the device fields, which is why it stands ahead of dev_id in
    // the expected list below.
    HashRequest->AddFormField(QStringLiteral("filename"), QStringLiteral("cpcatalog.zip"));
    AddDeviceFields(*HashRequest, QStringLiteral("get_file_hash_cpcatalog.zip"));
    const auto HashAnswer = Send(std::move(HashRequest), QStringLiteral("get_file_hash"));
    ASSERT_TRUE(HashAnswer);
    EXPECT_EQ(AnswerText(*HashAnswer, "hash").toStdString(), TExchangeServer::Md5Hex(Package));
    EXPECT_EQ(Server.Log().back().FieldNames(),
              (std::vector<std::string>{"task", "pass", "filename", "dev_id", "dev_token"}));

    QTemporaryDir Dir;
    THTTPRequest Download(QStringLiteral("GET"));
    Download.SetURL(PackageFileURL(QStringLiteral("cpcatalog.zip")));
    EXPECT_TRUE(Download.DownloadToFile(Dir.filePath(QStringLiteral("p.zip")), false))
        << Download.ResponseText().toStdString();
    EXPECT_EQ(ReadFile(Dir.filePath(QStringLiteral("p.zip"))), httptest::Bytes(Package));
    // A download is a GET request, so its token travels as a parameter of the address and not as a
    // form field. It is made for the get_file_data text, not for the one used to ask for the hash.
    EXPECT_EQ(Server.Log().back().Param("dev_token"),
              Server.TokenFor(AppConst->DeviceId(), "get_file_data_cpcatalog.zip"));
}

TEST_F(ServerExchangeTest, DownloadAddressesEscapeKeyAndNames)
{
    // The characters are chosen to break an unescaped address: & would start a new parameter, +
    // would be read as a space, and the # in the picture name would cut off the rest.
    AppConst->SetServerKey(QStringLiteral("k&y +1"));
    exchange::TServerOptions Options;
    Options.Key = "k&y +1";
    // The key is handed to a server when it is constructed, so a second server is needed here. The
    // address and the key in AppConst are both switched to match it.
    TExchangeServer Keyed(Options);
    Keyed.Start();
    AppConst->SetServerAddress(QString::fromStdString(Keyed.BaseUrl()));
    Keyed.SetImage("a&b #1.jpg", "picture");
    // The device is registered directly on the server and its id and session are copied into
    // AppConst, so the tokens fit without a registration request.
    const int Id = Keyed.RegisterDevice("UID-TEST", "WINDOWS");
    AppConst->SetDeviceId(Id);
    AppConst->SetSessionId(QString::fromStdString(Keyed.SessionOf(Id)));

    THTTPRequest Picture(QStringLiteral("GET"));
    Picture.SetURL(ProductImageURL(QStringLiteral("a&b #1.jpg")));
    ASSERT_TRUE(Picture.Execute());
    EXPECT_EQ(Picture.ResultCode(), 200);
    EXPECT_EQ(Picture.ResponseText(), QStringLiteral("picture"));
    EXPECT_EQ(Keyed.Log().back().Param("d"), std::to_string(Id));
    EXPECT_EQ(Keyed.Log().back().Param("w"), "-1");

    THTTPRequest List(QStringLiteral("GET"));
    List.SetURL(ImageListURL());
    List.SetTimeout(ServerTimeout::Default);
    ASSERT_TRUE(List.Execute());
    const auto Answer = ServerAnswer(List, QStringLiteral("get_image_list"));
    ASSERT_TRUE(Answer);
    // The list maps file names to the MD5 of their contents. Looking it up by the raw name shows
    // that the name came back unescaped.
    EXPECT_EQ((*Answer)["fileslist"]["a&b #1.jpg"], TExchangeServer::Md5Hex("picture")) << Answer->dump();
}

TEST_F(ServerExchangeTest, FailedAndUnusableAnswersStoreNothing)
{
    struct Case {
        const char *Name;
        TFault Fault;
        TSessionResult::TKind Kind;
        QString ErrorText;
        int HttpResult;
    };
    // A step fails when there is an error text to show, either the server's own or the general
    // connection text. An answer without an error but also without a usable id is ignored, with an
    // empty text. The session "s" next to the zero id must not be stored either, since half a
    // registration is of no use. A dropped connection has no HTTP status and reports 0.
    const Case Cases[] = {
        {"500", TFault{.Status = 500}, TSessionResult::Failed, ConnectionFailedText(), 500},
        {"error text", TFault{.Body = std::string("{\"error_text\":\"Нет доступа\"}")}, TSessionResult::Failed,
         QStringLiteral("Нет доступа"), 200},
        {"empty object", TFault{.Body = std::string("{}")}, TSessionResult::Ignored, QString(), 200},
        {"zero id", TFault{.Body = std::string("{\"device_id\":0,\"session_id\":\"s\"}")}, TSessionResult::Ignored,
         QString(), 200},
        {"not json", TFault{.Body = std::string("<html>")}, TSessionResult::Ignored, QString(), 200},
        {"dropped", TFault{.Drop = true}, TSessionResult::Failed, ConnectionFailedText(), 0},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        Server.ClearFaults();
        Server.SetFault("device_register", C.Fault);
        // No case stores a device id, so each one starts unregistered and sends device_register
        // again, which is the task the fault is set for.
        const TSessionResult Result = Run(&StartDeviceSession);
        EXPECT_EQ(Result.Kind, C.Kind);
        EXPECT_EQ(Result.ErrorText, C.ErrorText);
        EXPECT_EQ(Result.HttpResult, C.HttpResult);
        EXPECT_EQ(AppConst->DeviceId(), 0);
        EXPECT_EQ(AppConst->SessionId(), QString());
    }
    // With an id stored the step asks for get_session_token instead, so the fault has to be set on
    // that task. An empty session is ignored, just as a zero id is.
    AppConst->SetDeviceId(7);
    Server.SetFault("get_session_token", TFault{.Body = std::string("{\"session_id\":\"\"}")});
    EXPECT_EQ(Run(&StartDeviceSession).Kind, TSessionResult::Ignored);
    EXPECT_EQ(AppConst->SessionId(), QString());
}

TEST_F(ServerExchangeTest, AnAnswerThatCannotBeStoredFailsTheStep)
{
    // Without its table of constants the local database refuses to store the device id.
    AppConst->RunLocalSQL(QStringLiteral("alter table const rename to const_away"));
    const TSessionResult Result = Run(&StartDeviceRegister);
    // The table gets its name back before the checks, because the local database is shared by the
    // whole suite and later tests need to store their constants.
    AppConst->RunLocalSQL(QStringLiteral("alter table const_away rename to const"));
    EXPECT_EQ(Result.Kind, TSessionResult::Failed);
    EXPECT_FALSE(Result.ErrorText.isEmpty());
    // The status stays 200 because the server did answer and the failure happened while storing.
    // The values in memory must not run ahead of the database, so the id stays 0 and the session
    // empty.
    EXPECT_EQ(Result.HttpResult, 200);
    EXPECT_EQ(AppConst->DeviceId(), 0);
    EXPECT_EQ(AppConst->SessionId(), QString());
}

TEST_F(ServerExchangeTest, DeviceUidIsComputedOnceAndKept)
{
    // An empty stored value is what makes GetDeviceUid compute one. It writes the result back to
    // AppConst, so the second call returns the same text.
    AppConst->SetDeviceUid(QString());
    const QString Uid = GetDeviceUid();
    EXPECT_FALSE(Uid.isEmpty());
    EXPECT_EQ(AppConst->DeviceUid(), Uid);
    EXPECT_EQ(GetDeviceUid(), Uid);
    // Replacing the stored value shows that it takes precedence: the uid is not computed again
    // while something is stored.
    AppConst->SetDeviceUid(QStringLiteral("STORED"));
    EXPECT_EQ(GetDeviceUid(), QStringLiteral("STORED"));
}

} // namespace
