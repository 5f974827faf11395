// Tests of the exchange server: its tasks, device tokens, byte ranges, fault knobs, the data folder and the
// standalone program.
#include "BuildConstants.h"
#include "ExchangeServer.h"
#include "MultipartForm.h"
#include "core/support/http_test_support.h"
#include "core/uHttpRequest.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

using exchange::TExchangeServer;
using exchange::TFault;
using exchange::THashMode;
using nlohmann::ordered_json;

namespace
{

// googletest builds a new fixture object for each test, so device ids, sessions, queued events,
// faults and the request log start afresh with the Server member and nothing one test sets can
// reach the next.
class ExchangeServerTest : public ::testing::Test
{
protected:
    void SetUp() override { Server.Start(); }

    // Posts the fields (task first) and returns the parsed answer; a non-object answer fails the test.
    ordered_json Post(const std::vector<std::pair<QString, QString>> &Fields)
    {
        THTTPRequest Request(QStringLiteral("POST"));
        Request.SetURL(QString::fromStdString(Server.EndpointUrl()));
        // Fields go out in the order given. The sync test compares the logged field names as a
        // sequence and so relies on this.
        for (const auto &[Name, Value] : Fields)
            Request.AddFormField(Name, Value);
        // These checks are EXPECT, not ASSERT, because googletest's fatal assertions return
        // without a value and do not compile in a function that returns one.
        EXPECT_TRUE(Request.Execute());
        EXPECT_EQ(Request.ResultCode(), 200) << Request.ResponseText().toStdString();
        // With exceptions turned off, a text that is not JSON gives a discarded value. It is not
        // an object, so the next check fails and prints the raw answer.
        const auto Answer = ordered_json::parse(Request.ResponseText().toStdString(), nullptr, false);
        EXPECT_TRUE(Answer.is_object()) << Request.ResponseText().toStdString();
        return Answer;
    }

    // Registers a device and returns its id.
    int Register(const QString &Uid = QStringLiteral("UID-1"))
    {
        const auto Answer = Post({{QStringLiteral("task"), QStringLiteral("device_register")},
                                  {QStringLiteral("pass"), QStringLiteral("demo-key")},
                                  {QStringLiteral("dev_uid"), Uid},
                                  {QStringLiteral("dev_type"), QStringLiteral("WINDOWS")},
                                  {QStringLiteral("dev_info"), QString()}});
        // An answer object without device_id gives 0, which is why callers test the id for being
        // greater than 0.
        return Answer.value("device_id", 0);
    }

    TExchangeServer Server;
};

TEST(MultipartFormReader, AcceptsOnlyTheClientsFraming)
{
    const std::string B = "VelcABCDEF01";
    // Two parts: a holds "1" and b is empty. An empty value still needs the blank line after its
    // header and the CR LF before the next delimiter, hence three CR LF in a row after the name b.
    const std::string Good = "--" + B + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + B +
                             "\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\n\r\n--" + B + "--\r\n";
    const auto Form = exchange::ParseMultipartForm(Good, B);
    EXPECT_TRUE(Form.WellFormed);
    // Fatal, because the lines below index into the fields.
    ASSERT_EQ(Form.Fields.size(), 2u);
    EXPECT_EQ(Form.Fields[0].Name, "a");
    EXPECT_EQ(Form.Fields[0].Value, "1");
    EXPECT_EQ(Form.Fields[1].Value, "");
    // Each body differs from Good in one respect, so a failure points at one framing rule. The
    // closing line is two dashes, the 12 characters of B, two dashes and CR LF, 18 bytes in all;
    // cutting B.size() + 6 bytes therefore removes exactly that line and leaves both parts whole.
    const std::string Broken[] = {
        Good.substr(0, Good.size() - 2),                                         // closing line without CR LF
        Good.substr(0, Good.size() - B.size() - 6),                              // no closing delimiter
        "--" + B + "\r\nContent-Type: text/plain\r\n\r\n1\r\n--" + B + "--\r\n", // no disposition line
        Good + "x",                                                              // bytes after the end
    };
    for (const std::string &Body : Broken)
        EXPECT_FALSE(exchange::ParseMultipartForm(Body, B).WellFormed) << Body;
    EXPECT_EQ(exchange::BoundaryOf("multipart/form-data; boundary=" + B), B);
}

// The token the client computes: MD5 of session, uid, id, type and task key joined by the shared separator.
std::string ClientToken(const std::string &Session, const std::string &Uid, int Id, const std::string &TaskKey)
{
    const char Sep = BuildConstants::TokenSeparator;
    // Computed here from its parts rather than taken from TokenFor, so the two can be compared and
    // the standalone program can be addressed without a server object. The type is fixed, so the
    // result fits devices registered as WINDOWS and no others.
    return TExchangeServer::Md5Hex(Session + Sep + Uid + Sep + std::to_string(Id) + Sep + "WINDOWS" + Sep + TaskKey);
}

TEST_F(ExchangeServerTest, DeviceRegistrationAndSession)
{
    const int Id = Register();
    ASSERT_GT(Id, 0);
    EXPECT_EQ(Register(), Id); // the same machine keeps its id
    EXPECT_NE(Register(QStringLiteral("UID-2")), Id);
    // Kept before the next request, because asking for a session token replaces the device's
    // session.
    const std::string FirstSession = Server.SessionOf(Id);

    const auto Session = Post({{QStringLiteral("task"), QStringLiteral("get_session_token")},
                               {QStringLiteral("pass"), QStringLiteral("demo-key")},
                               {QStringLiteral("dev_id"), QString::number(Id)}});
    // SessionOf is read after the request, so it must give the new session the client was just
    // told, and the next line shows that the one from registration is gone.
    EXPECT_EQ(Session.value("session_id", ""), Server.SessionOf(Id));
    EXPECT_NE(Server.SessionOf(Id), FirstSession);
    // TokenFor has to follow the current session: a token built from FirstSession would no longer
    // match.
    EXPECT_EQ(Server.TokenFor(Id, "device_sync"), ClientToken(Server.SessionOf(Id), "UID-1", Id, "device_sync"));

    // A refusal is not an HTTP error: Post still expects status 200 and a JSON object, and the
    // refusal shows in error_text.
    const auto Unknown = Post({{QStringLiteral("task"), QStringLiteral("get_session_token")},
                               {QStringLiteral("pass"), QStringLiteral("demo-key")},
                               {QStringLiteral("dev_id"), QStringLiteral("999")}});
    EXPECT_TRUE(Unknown.contains("error_text"));
    const auto WrongKey = Post({{QStringLiteral("task"), QStringLiteral("device_register")},
                                {QStringLiteral("pass"), QStringLiteral("other")},
                                {QStringLiteral("dev_uid"), QStringLiteral("UID-1")}});
    EXPECT_TRUE(WrongKey.contains("error_text"));
    // A refused registration must not give away the id, although UID-1 is already registered.
    EXPECT_FALSE(WrongKey.contains("device_id"));
}

TEST_F(ExchangeServerTest, SyncEventsAreHandedOutOnceAndNeedAValidToken)
{
    const int Id = Register();
    Server.AddSyncEvent({{"sync_type", "100"}, {"order_id", 5001}, {"status_name", "В работе"}});
    Server.AddSyncEvent({{"sync_type", "102"}, {"order_id", 5001}, {"filename", "invoice.pdf"}});
    // The token is a parameter so that the same request can be sent with a wrong and a right one.
    // TokenFor is called anew for each valid request.
    auto Sync = [&](const std::string &Token) {
        return Post({{QStringLiteral("task"), QStringLiteral("device_sync")},
                     {QStringLiteral("pass"), QStringLiteral("demo-key")},
                     {QStringLiteral("dev_id"), QString::number(Id)},
                     {QStringLiteral("dev_token"), QString::fromStdString(Token)}});
    };
    // The wrong token has the length and digits of an MD5 text, so it is refused for its value and
    // not its form. It is sent before the valid one on purpose: the refused request must leave
    // both events in the queue for the next.
    EXPECT_TRUE(Sync("0123456789abcdef0123456789abcdef").contains("error_text"));
    const auto First = Sync(Server.TokenFor(Id, "device_sync"));
    ASSERT_EQ(First["sync_data"].size(), 2u);
    // Events come back in the order they were added, and the Cyrillic status text survives the
    // trip through JSON unchanged.
    EXPECT_EQ(First["sync_data"][0]["status_name"], "В работе");
    EXPECT_EQ(First["sync_data"][1]["sync_type"], "102");
    EXPECT_TRUE(Sync(Server.TokenFor(Id, "device_sync"))["sync_data"].empty());
    // The log's last entry is the sync just made; its names stand in the order they were posted.
    EXPECT_EQ(Server.Log().back().FieldNames(), (std::vector<std::string>{"task", "pass", "dev_id", "dev_token"}));
}

TEST_F(ExchangeServerTest, FileHashFollowsTheHashMode)
{
    const int Id = Register();
    const std::string Package = httptest::Payload(2000);
    const std::string Md5 = TExchangeServer::Md5Hex(Package);
    Server.SetPackage("cpcatalog.zip", Package);
    struct Case {
        THashMode Mode;
        std::string File;
        std::string Hash;
    };
    std::string Upper = Md5;
    // The lambda takes unsigned char because std::toupper is undefined for negative values other
    // than EOF.
    std::transform(Upper.begin(), Upper.end(), Upper.begin(), [](unsigned char C) { return std::toupper(C); });
    // In the last case the mode is Normal but no package of that name was set: the answer is an
    // empty hash, not an error.
    const Case Cases[] = {
        {THashMode::Normal, "cpcatalog.zip", Md5},
        {THashMode::UpperCase, "cpcatalog.zip", Upper},
        {THashMode::Empty, "cpcatalog.zip", ""},
        {THashMode::Normal, "win32appupdate.zip", ""},
    };
    for (const Case &C : Cases) {
        // The mode stays in force until it is set again, so each case sets its own.
        Server.SetHashMode(C.Mode);
        // The token covers the file name as well as the task, so it is computed again for each
        // file. For the first case its key is get_file_hash_cpcatalog.zip.
        const auto Answer = Post(
            {{QStringLiteral("task"), QStringLiteral("get_file_hash")},
             {QStringLiteral("pass"), QStringLiteral("demo-key")},
             {QStringLiteral("filename"), QString::fromStdString(C.File)},
             {QStringLiteral("dev_id"), QString::number(Id)},
             {QStringLiteral("dev_token"), QString::fromStdString(Server.TokenFor(Id, "get_file_hash_" + C.File))}});
        // The fallback "?" tells an answer without a hash from one whose hash is empty, which two
        // of the cases expect.
        EXPECT_EQ(Answer.value("hash", "?"), C.Hash) << C.File;
    }
    Server.SetHashMode(THashMode::Wrong);
    const auto Wrong = Post(
        {{QStringLiteral("task"), QStringLiteral("get_file_hash")},
         {QStringLiteral("pass"), QStringLiteral("demo-key")},
         {QStringLiteral("filename"), QStringLiteral("cpcatalog.zip")},
         {QStringLiteral("dev_id"), QString::number(Id)},
         {QStringLiteral("dev_token"), QString::fromStdString(Server.TokenFor(Id, "get_file_hash_cpcatalog.zip"))}});
    // The wrong hash has no fixed value to compare with, so it is checked for the length of an MD5
    // text and for differing from the real one. The length check matters: a missing hash would
    // read as "" and pass the second check alone.
    EXPECT_EQ(Wrong.value("hash", "").size(), 32u);
    EXPECT_NE(Wrong.value("hash", ""), Md5);
}

TEST_F(ExchangeServerTest, PackageDownloadHonoursRangesAndTokens)
{
    QTemporaryDir Dir;
    const int Id = Register();
    const std::string Package = httptest::Payload(5000);
    Server.SetPackage("cpcatalog.zip", Package);
    const QString Target = Dir.filePath(QStringLiteral("cpcatalog.zip"));
    auto Download = [&](const std::string &Token, bool Resume) {
        THTTPRequest Request(QStringLiteral("GET"));
        // For GET requests the task is appended to the route and its arguments follow as further
        // query parameters. The token goes in as given, so a bad one can be sent.
        Request.SetURL(QString::fromStdString(Server.EndpointUrl() + "/get_file_data&pass=demo-key&filename=" +
                                              "cpcatalog.zip&dev_id=" + std::to_string(Id) + "&dev_token=" + Token));
        Request.SetResume(Resume);
        // The returned success flag is ignored since some calls are meant to fail; the callers
        // compare the HTTP status.
        Request.DownloadToFile(Target, false);
        return Request.ResultCode();
    };
    const std::string Token = Server.TokenFor(Id, "get_file_data_cpcatalog.zip");
    EXPECT_EQ(Download("bad", false), 403);
    EXPECT_EQ(Download(Token, false), 200);
    EXPECT_EQ(ReadFile(Target), httptest::Bytes(Package));
    // Leaves a partial file of 1234 bytes. The resumed request must ask for bytes=1234- and append
    // the remaining 3766, so that the file equals the package again.
    WriteFile(Target, httptest::Bytes(Package.substr(0, 1234)));
    EXPECT_EQ(Download(Token, true), 206);
    EXPECT_EQ(Server.Log().back().Range, "bytes=1234-");
    EXPECT_EQ(ReadFile(Target), httptest::Bytes(Package));
    // The target now holds all 5000 bytes, so a resume would start at offset 5000, one past the
    // last byte.
    EXPECT_EQ(Download(Token, true), 416); // nothing left beyond the end
    WriteFile(Target, httptest::Bytes(Package.substr(0, 1234)));
    // The server now answers a range request with 200 and the whole package. The client has to
    // start the file over: appending to the 1234 bytes already there would give 6234.
    Server.SetIgnoreRange(true);
    EXPECT_EQ(Download(Token, true), 200);
    EXPECT_EQ(ReadFile(Target), httptest::Bytes(Package));
}

TEST_F(ExchangeServerTest, FaultsReplaceTheAnswer)
{
    struct Case {
        const char *Name;
        TFault Fault;
        int Status;
        std::string Body;
    };
    // The body is compared for status 200 alone, so the empty bodies of the first and last case
    // are not checked. The delayed answer is an ordinary one; its start is enough, because the
    // session id after it changes with each request. A dropped connection gives the client no
    // status, which reads as 0.
    const Case Cases[] = {
        {"forced status", TFault{.Status = 500}, 500, ""},
        {"raw body", TFault{.Body = std::string("not json")}, 200, "not json"},
        {"delay", TFault{.DelayMs = 50}, 200, "{\"session_id\":"},
        {"drop", TFault{.Drop = true}, 0, ""},
    };
    const int Id = Register();
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Without this the fault of the case before could still be set for the same task.
        Server.ClearFaults();
        Server.SetFault("get_session_token", C.Fault);
        // Built by hand because Post insists on status 200 and a JSON object, which most of these
        // faults prevent.
        THTTPRequest Request(QStringLiteral("POST"));
        Request.SetURL(QString::fromStdString(Server.EndpointUrl()));
        Request.AddFormField(QStringLiteral("task"), QStringLiteral("get_session_token"));
        Request.AddFormField(QStringLiteral("pass"), QStringLiteral("demo-key"));
        Request.AddFormField(QStringLiteral("dev_id"), QString::number(Id));
        Request.Execute();
        EXPECT_EQ(Request.ResultCode(), C.Status);
        if (C.Status == 200)
            EXPECT_TRUE(Request.ResponseText().startsWith(QString::fromStdString(C.Body)));
        // The log must record what the client saw, including 0 for the dropped connection.
        EXPECT_EQ(Server.Log().back().Status, C.Status);
        EXPECT_EQ(Server.Log().back().Task, "get_session_token");
    }
}

TEST_F(ExchangeServerTest, PicturesComeFromTheDataFolderAndMemory)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("images/product")));
    WriteFile(Dir.filePath(QStringLiteral("images/product/1001.jpg")), "picture one");
    WriteFile(Dir.filePath(QStringLiteral("secret.txt")), "not a picture");
    exchange::TServerOptions Options;
    Options.DataDir = Dir.path().toStdString();
    // A second server beside the fixture's own, because the data folder is passed in through the
    // options at construction.
    TExchangeServer Files(Options);
    Files.Start();
    // This picture exists in memory and not in the folder; the list and the downloads below must
    // serve both kinds alike.
    Files.SetImage("2002.jpg", "picture two");
    // Registers directly on the object instead of over HTTP; the id is as good for TokenFor as one
    // from a request.
    const int Id = Files.RegisterDevice("UID-1", "WINDOWS");

    THTTPRequest List(QStringLiteral("GET"));
    List.SetURL(QString::fromStdString(Files.EndpointUrl() + "/get_image_list&pass=demo-key&dev_id=" +
                                       std::to_string(Id) + "&dev_token=" + Files.TokenFor(Id, "get_image_list")));
    ASSERT_TRUE(List.Execute());
    const auto Answer = ordered_json::parse(List.ResponseText().toStdString());
    // A list of pairs that each begin with a string becomes a JSON object, here file name to MD5
    // of the content. ordered_json compares members in sequence, so 1001.jpg also has to come
    // before 2002.jpg.
    EXPECT_EQ(Answer["fileslist"], (ordered_json{{"1001.jpg", TExchangeServer::Md5Hex("picture one")},
                                                 {"2002.jpg", TExchangeServer::Md5Hex("picture two")}}));

    struct Case {
        std::string Name;
        int Status;
        std::string Body;
    };
    const Case Cases[] = {
        {"1001.jpg", 200, "picture one"},
        {"2002.jpg", 200, "picture two"},
        {"..%2Fsecret.txt", 404, ""},
        {"missing.jpg", 404, ""},
    };
    for (const Case &C : Cases) {
        THTTPRequest Picture(QStringLiteral("GET"));
        // Unlike the list, a single picture is requested without dev_token.
        Picture.SetURL(QString::fromStdString(Files.EndpointUrl() + "/get_image&pass=demo-key&d=" + std::to_string(Id) +
                                              "&w=-1&n=" + C.Name));
        Picture.Execute();
        EXPECT_EQ(Picture.ResultCode(), C.Status) << C.Name;
        if (C.Status == 200)
            EXPECT_EQ(Picture.ResponseText().toStdString(), C.Body);
    }
}

TEST_F(ExchangeServerTest, MalformedRequestsGetAnAnswerAndTheServerKeepsServing)
{
    const std::string B = "VelcABCDEF01";
    // Ends with the CR LF that belongs before the next delimiter, so parts can be joined directly
    // and a body is complete once the closing line is added.
    auto Part = [&B](const std::string &Name, const std::string &Value) {
        return "--" + B + "\r\nContent-Disposition: form-data; name=\"" + Name + "\"\r\n\r\n" + Value + "\r\n";
    };
    const std::string Form = "multipart/form-data; boundary=" + B;
    struct PostCase {
        const char *Name;
        std::string ContentType;
        std::string Body;
        std::string Answer; // start of the answer text
        bool WellFormed = false;
    };
    // WellFormed is about framing and not content, so the last two cases are well formed and still
    // refused. The cut in a value keeps 70 bytes: 63 of delimiter, header and blank line, then
    // "device_". Each of the two bytes that are not UTF-8 comes back as one replacement character,
    // EF BF BD. The text before the NUL is complete JSON by itself, so a reader stopping there
    // would not notice the rest.
    const PostCase Posts[] = {
        {"empty body", Form, "", "{\"error_text\":"},
        {"no boundary", "multipart/form-data", Part("task", "x") + "--" + B + "--\r\n", "{\"error_text\":"},
        {"empty boundary", "multipart/form-data; boundary=", "--\r\n", "{\"error_text\":"},
        {"cut in a name", Form, "--" + B + "\r\nContent-Disposition: form-data; name=\"ta", "{\"error_text\":"},
        {"cut in a value", Form, Part("task", "device_register").substr(0, 70), "{\"error_text\":"},
        {"only the closing line", Form, "--" + B + "--\r\n", "{\"error_text\":"},
        {"task not UTF-8", Form, Part("task", "\xff\xfe") + Part("pass", "demo-key") + "--" + B + "--\r\n",
         "{\"error_text\":\"Неизвестная задача: \xef\xbf\xbd\xef\xbf\xbd\"}", true},
        // The upload is read as every outside JSON text is: a NUL byte does not end it early.
        {"an order cut by a NUL byte", Form,
         Part("task", "order_create") + Part("pass", "demo-key") +
             Part("jsondata", std::string(R"({"header":[{}],"products":[{}]})") + '\0' + "garbage") + "--" + B +
             "--\r\n",
         "{\"error_msg\":\"Неверные данные заказа\"}", true},
    };
    // A plain HTTP client, since these bodies and content types must go out exactly as written,
    // while THTTPRequest builds its form from fields.
    httplib::Client Client("127.0.0.1", Server.Port());
    const std::string Path = "/index.php?route=update/exchange2";
    for (const PostCase &C : Posts) {
        SCOPED_TRACE(C.Name);
        // Cleared so that the count of 1 below shows that this very request was logged, and logged
        // once.
        Server.ClearLog();
        const auto Answer = Client.Post(Path.c_str(), C.Body, C.ContentType.c_str());
        // The result is empty when no response arrived, for instance after a closed connection; it
        // must not be dereferenced then.
        ASSERT_TRUE(Answer);
        EXPECT_EQ(Answer->status, 200);
        // rfind with position 0 can match at the start alone, so this tests for a prefix.
        EXPECT_EQ(Answer->body.rfind(C.Answer, 0), 0u) << Answer->body;
        ASSERT_EQ(Server.Log().size(), 1u);
        EXPECT_EQ(Server.Log()[0].FormWellFormed, C.WellFormed);
    }

    Server.SetImage("p.jpg", httptest::Payload(5000));
    struct RangeCase {
        std::string Range;
        int Status;
        size_t Size;
    };
    // The picture has 5000 bytes, so 4999 is the last valid offset and yields one byte, while 5000
    // is already out of range. An end before the start, a start that is no number and one too
    // large for 64 bits are all answered with 416 and an empty body. Of 0-1,3-4 bytes 0 and 1 are
    // sent.
    const RangeCase Ranges[] = {
        {"bytes=4999-", 206, 1},
        {"bytes=5000-", 416, 0},
        {"bytes=-5", 200, 5000}, // suffix ranges are not honoured: the whole file
        {"bytes=5-1", 416, 0},
        {"bytes=a-", 416, 0},
        {"bytes=99999999999999999999999-", 416, 0},
        {"bytes=0-1,3-4", 206, 2}, // the first range only
    };
    for (const RangeCase &C : Ranges) {
        SCOPED_TRACE(C.Range);
        const auto Answer = Client.Get((Path + "/get_image&pass=demo-key&w=-1&n=p.jpg").c_str(), {{"Range", C.Range}});
        ASSERT_TRUE(Answer);
        EXPECT_EQ(Answer->status, C.Status);
        EXPECT_EQ(Answer->body.size(), C.Size);
    }
    // After all the malformed requests an ordinary registration must still succeed.
    EXPECT_GT(Register(), 0);
}

TEST(ExchangeServerProgram, ServesTheDataFolderWithItsKeyAndStopsOnSigterm)
{
    QTemporaryDir Dir;
    const std::string Package = httptest::Payload(3000);
    WriteFile(Dir.filePath(QStringLiteral("cpcatalog.zip")), httptest::Bytes(Package));
    // Replaces the key: the requests below use key-2 where the other tests use demo-key.
    WriteFile(Dir.filePath(QStringLiteral("server.json")), "{\"pass\": \"key-2\"}");
    // If an assertion below ends the test early, the QProcess destructor kills the program, so it
    // does not outlive the test.
    QProcess Program;
    // The path is relative to the folder of the test executable, so the program must have been
    // built into the bin folder beside it.
    Program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/exchange-server"),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), Dir.path()});
    ASSERT_TRUE(Program.waitForStarted(10000));
    // Waiting for the first output also makes sure the port is known before a request is sent.
    ASSERT_TRUE(Program.waitForReadyRead(10000));
    // Port 0 takes any free port; the first line tells which.
    const QString Started = QString::fromUtf8(Program.readAllStandardOutput());
    const auto Match = QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/\\S* serving")).match(Started);
    ASSERT_TRUE(Match.hasMatch()) << Started.toStdString();
    const int Port = Match.captured(1).toInt();

    const QString Endpoint = QStringLiteral("http://127.0.0.1:%1/index.php?route=update/exchange2").arg(Port);
    THTTPRequest Register(QStringLiteral("POST"));
    Register.SetURL(Endpoint);
    Register.AddFormField(QStringLiteral("task"), QStringLiteral("device_register"));
    Register.AddFormField(QStringLiteral("pass"), QStringLiteral("key-2"));
    Register.AddFormField(QStringLiteral("dev_uid"), QStringLiteral("UID-9"));
    // Must be WINDOWS, the type ClientToken puts into the token.
    Register.AddFormField(QStringLiteral("dev_type"), QStringLiteral("WINDOWS"));
    ASSERT_TRUE(Register.Execute());
    const auto Device = ordered_json::parse(Register.ResponseText().toStdString(), nullptr, false);
    ASSERT_TRUE(Device.contains("device_id")) << Register.ResponseText().toStdString();
    const int Id = Device["device_id"];
    // The server runs in another process, so TokenFor is out of reach. The token is computed as a
    // client would, from the session and id in the registration answer.
    const std::string Token =
        ClientToken(Device["session_id"].get<std::string>(), "UID-9", Id, "get_file_data_cpcatalog.zip");

    THTTPRequest Download(QStringLiteral("GET"));
    Download.SetURL(Endpoint +
                    QStringLiteral("/get_file_data&pass=key-2&filename=cpcatalog.zip&dev_id=%1&dev_token=").arg(Id) +
                    QString::fromStdString(Token));
    // A name of its own in the same folder, so the download does not overwrite the package being
    // served.
    const QString Target = Dir.filePath(QStringLiteral("downloaded.zip"));
    EXPECT_TRUE(Download.DownloadToFile(Target, false)) << Download.ResponseText().toStdString();
    EXPECT_EQ(ReadFile(Target), httptest::Bytes(Package));

    ::kill(static_cast<pid_t>(Program.processId()), SIGTERM);
    ASSERT_TRUE(Program.waitForFinished(10000));
    // A process ended by the signal's default action would be reported as CrashExit. NormalExit
    // with code 0 shows that the program handles SIGTERM and leaves by itself.
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Program.exitCode(), 0);
}

} // namespace
