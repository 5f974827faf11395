// Tests of the HTTP client against the exchange server on 127.0.0.1: encodings, the multipart body, answers,
// failures and their texts, time-outs, Abort, downloads with resume, and the proxy setting.
#include "ExchangeServer.h"
#include "core/uCurlHandle.h"
#include "core/uDiskSpace.h"
#include "core/uHttpRequest.h"
#include "platform/uExceptions.h"
#include "support/http_test_support.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

using exchange::TExchangeServer;
using exchange::TFault;
using httptest::Bytes;

namespace
{

// Each test gets its own server and its own folder, as gtest builds a new fixture object for every
// test. Pictures, faults and log entries therefore never carry over, and tests may compare the
// size of the whole log or the full listing of the folder.
class HttpRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Server.Start();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // folder.
        ASSERT_TRUE(Dir.isValid());
    }

    QString Endpoint() const { return QString::fromStdString(Server.EndpointUrl()); }
    QString Path(const QString &Name) const { return Dir.filePath(Name); }
    // A GET request for a picture the server holds.
    std::unique_ptr<THTTPRequest> ImageRequest(const QString &Name, int Timeout = 5000) const
    {
        auto Request = std::make_unique<THTTPRequest>(QStringLiteral("GET"));
        // The parameters go on with & and the name comes last, unescaped. SetURL leaves separators
        // alone, so a name containing & or # would split the query; the tests use plain names.
        Request->SetURL(Endpoint() + QStringLiteral("/get_image&pass=demo-key&w=-1&n=") + Name);
        Request->SetTimeout(Timeout);
        return Request;
    }

    TExchangeServer Server;
    QTemporaryDir Dir;
};

TEST(HttpRequestEncoding, SetUrlKeepsSeparatorsAndEscapesUnsafeBytes)
{
    struct Case {
        QString Given;
        QByteArray Sent;
        QString Read; // GetURL decodes every escape, also those the caller wrote
    };
    // The second case shows that GetURL is not the inverse of SetURL: %2B is sent as given, not
    // turned into %252B, yet it reads back as a plus sign. In the last case one Cyrillic letter
    // becomes its two UTF-8 bytes, %D1%84, and the control characters 7F and 09 are escaped too.
    const Case Cases[] = {
        {QStringLiteral("http://h/a b"), "http://h/a%20b", QStringLiteral("http://h/a b")},
        {QStringLiteral("http://h/?q=1&r=%2B#x"), "http://h/?q=1&r=%2B#x", QStringLiteral("http://h/?q=1&r=+#x")},
        {QStringLiteral("http://h/\"`<>[\\]^{|}"), "http://h/%22%60%3C%3E%5B%5C%5D%5E%7B%7C%7D",
         QStringLiteral("http://h/\"`<>[\\]^{|}")},
        {QStringLiteral("http://h/\u0444\x7f\t"), "http://h/%D1%84%7F%09", QStringLiteral("http://h/\u0444\x7f\t")},
    };
    for (const Case &C : Cases) {
        THTTPRequest Request(QStringLiteral("GET"));
        Request.SetURL(C.Given);
        EXPECT_EQ(Request.EncodedURL(), C.Sent) << C.Given.toStdString();
        EXPECT_EQ(Request.GetURL().toStdString(), C.Read.toStdString());
    }
}

TEST(HttpRequestEncoding, EncodeParamEscapesSeparatorsAndPercent)
{
    // Unlike SetURL, this escapes the separators and the percent sign itself, so a value can hold
    // any of them without ending its parameter early.
    EXPECT_EQ(THTTPRequest::EncodeParam(QStringLiteral("a b;/?:@=&#+%")),
              QStringLiteral("a%20b%3B%2F%3F%3A%40%3D%26%23%2B%25"));
    EXPECT_EQ(THTTPRequest::EncodeParam(QStringLiteral("Ключ-1_~.")), QStringLiteral("%D0%9A%D0%BB%D1%8E%D1%87-1_~."));
    // An encoded value passes SetURL unchanged.
    THTTPRequest Request(QStringLiteral("GET"));
    Request.SetURL(QStringLiteral("http://h/x&pass=") + THTTPRequest::EncodeParam(QStringLiteral("a&b c")));
    // If SetURL escaped percent signs as well, the value would arrive as a%2526b%2520c and the
    // server would decode it to the wrong text.
    EXPECT_EQ(Request.EncodedURL(), QByteArray("http://h/x&pass=a%26b%20c"));
}

TEST(HttpRequestBody, MultipartBodyIsBuiltByteForByte)
{
    THTTPRequest Request(QStringLiteral("POST"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Velc[0-9A-F]{8}$")).match(Request.Boundary()).hasMatch());
    // A fixed boundary would still match the pattern above, so two requests are compared as well.
    EXPECT_NE(Request.Boundary(), THTTPRequest(QStringLiteral("POST")).Boundary());
    Request.AddFormField(QStringLiteral("task"), QStringLiteral("x"));
    Request.AddFormField(QStringLiteral("pass"), QStringLiteral("y"));
    const QByteArray B = Request.Boundary().toLatin1();
    // Each field ends with CRLF so that the next delimiter starts on a line of its own. There is
    // no closing "--boundary--" at this stage, which is why AddFormField can simply append another
    // field.
    EXPECT_EQ(Request.Body(), "--" + B + "\r\nContent-Disposition: form-data; name=\"task\"\r\n\r\nx\r\n" + "--" + B +
                                  "\r\nContent-Disposition: form-data; name=\"pass\"\r\n\r\ny\r\n");
}

TEST_F(HttpRequestTest, PostSendsFieldsInOrderWithClosingDelimiter)
{
    THTTPRequest Request(QStringLiteral("POST"));
    Request.SetURL(Endpoint());
    // The value holds a line break followed by two dashes, just as a delimiter line begins. Only
    // the full boundary may end a field, so the text has to come back whole.
    const QString Value = QStringLiteral("Привет\r\n--не граница");
    Request.AddFormField(QStringLiteral("task"), QStringLiteral("device_register"));
    Request.AddFormField(QStringLiteral("pass"), QStringLiteral("demo-key"));
    Request.AddFormField(QStringLiteral("dev_uid"), Value);
    Request.AddFormField(QStringLiteral("dev_type"), QStringLiteral("WINDOWS"));
    // A null string must still be sent as a field with an empty value; the checks of the field
    // names and of dev_info below depend on it.
    Request.AddFormField(QStringLiteral("dev_info"), QString());
    ASSERT_TRUE(Request.Execute());
    EXPECT_EQ(Request.ResultCode(), 200);
    // Execute uses the form up, so the same object would need its fields added again before it
    // could post them once more.
    EXPECT_TRUE(Request.Body().isEmpty());

    const auto Log = Server.Log();
    // Fatal on purpose: the next line takes the first entry, which an empty log would not have.
    ASSERT_EQ(Log.size(), 1u);
    const auto &Entry = Log[0];
    EXPECT_EQ(Entry.Method, "POST");
    EXPECT_TRUE(Entry.FormWellFormed);
    EXPECT_EQ(Entry.FieldNames(), (std::vector<std::string>{"task", "pass", "dev_uid", "dev_type", "dev_info"}));
    EXPECT_EQ(Entry.Field("dev_uid"), Value.toStdString());
    EXPECT_EQ(Entry.Field("dev_info"), "");
    EXPECT_EQ(Entry.ContentType, "multipart/form-data; boundary=" + Request.Boundary().toStdString());
    EXPECT_EQ(Entry.UserAgent, "Mozilla/5.0 (Windows NT 6.1; WOW64)");
}

TEST_F(HttpRequestTest, SuccessfulAnswerIsDecodedAsUtf8)
{
    // The "*" key also catches the task "x" posted below. No status is given, and the answer is
    // expected to go out as 200.
    Server.SetFault("*", TFault{.Body = std::string("{\"error_text\":\"Ошибка\"}")});
    THTTPRequest Request(QStringLiteral("POST"));
    Request.SetURL(Endpoint());
    Request.AddFormField(QStringLiteral("task"), QStringLiteral("x"));
    ASSERT_TRUE(Request.Execute());
    EXPECT_EQ(Request.ResultCode(), 200);
    EXPECT_EQ(Request.ResponseText(), QStringLiteral("{\"error_text\":\"Ошибка\"}"));
    // The size counts bytes, not characters: the six Cyrillic letters take 12 bytes, so this
    // answer has 23 characters but 29 bytes.
    EXPECT_EQ(Request.DocumentSize(), QByteArray("{\"error_text\":\"Ошибка\"}").size());
}

TEST_F(HttpRequestTest, FailuresAreDescribedByStatusReasonAndTransferError)
{
    // Exchanged is the expected result of Execute. It is true for 404 and 503 too: it says that a
    // complete answer came back, not that the answer was a success.
    struct Case {
        const char *Name;
        TFault Fault;
        QString Url;
        int Code;
        QString Pattern;
        bool Exchanged;
        THTTPFailure Kind;
        QString Reason; // what the user reads
    };
    // Must outlive the loop, since its port is part of the URL used by the "unreachable" case.
    const httptest::TRefusingPort Refusing;
    const QString Unreachable = QStringLiteral("http://127.0.0.1:%1/index.php").arg(Refusing.Port());
    // With a complete answer the text is the status code and its reason. Without one the code is 0
    // and the text starts with a space, then libcurl's error number: 7 could not connect, 52 empty
    // reply, 28 timed out, 18 partial transfer. Both 52 and 18 become NoAnswer, because to the
    // user they are the same broken connection. The pair cut short after 5 bytes differs only in
    // the ending: a silent server gives 28, a closed connection gives 18.
    const Case Cases[] = {
        {"404", TFault{.Status = 404}, Endpoint(), 404, QStringLiteral("^404 Not Found$"), true,
         THTTPFailure::ServerError, QStringLiteral("Сервер ответил ошибкой 404.")},
        {"503", TFault{.Status = 503, .Body = std::string("down")}, Endpoint(), 503,
         QStringLiteral("^503 Service Unavailable$"), true, THTTPFailure::ServerError,
         QStringLiteral("Сервер ответил ошибкой 503.")},
        {"unreachable", TFault{}, Unreachable, 0, QStringLiteral("^ 7 \\S.* \\(.+\\)$"), false, THTTPFailure::Refused,
         QStringLiteral("Сервер 127.0.0.1 отказал в соединении.")},
        {"dropped", TFault{.Drop = true}, Endpoint(), 0, QStringLiteral("^ 52 "), false, THTTPFailure::NoAnswer,
         QStringLiteral("Сервер не ответил: соединение прервано.")},
        {"idle", TFault{.Stall = true}, Endpoint(), 0, QStringLiteral("^ 28 .*\\(no data for 300 ms\\)$"), false,
         THTTPFailure::TimedOut, QStringLiteral("Сервер не ответил за 0.3 с.")},
        // A 200 answer cut short is no answer: its beginning must not pass for the whole.
        {"cut short", TFault{.Stall = true, .StallAfter = 5}, Endpoint(), 0, QStringLiteral("^ 28 "), false,
         THTTPFailure::TimedOut, QStringLiteral("Сервер не ответил за 0.3 с.")},
        {"cut short, closed", TFault{.DropAfter = 5}, Endpoint(), 0, QStringLiteral("^ 18 "), false,
         THTTPFailure::NoAnswer, QStringLiteral("Сервер не ответил: соединение прервано.")},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        Server.ClearFaults();
        // The fault is keyed by the task name, so it strikes only because the form below posts the
        // task "x". The "unreachable" case never gets to this server and needs no fault.
        Server.SetFault("x", C.Fault);
        THTTPRequest Request(QStringLiteral("POST"));
        Request.SetURL(C.Url);
        // This value returns in the expected texts, as "no data for 300 ms" and as 0.3 seconds, so
        // it cannot be changed without changing the table. It also keeps the stalled cases short.
        Request.SetTimeout(300);
        Request.AddFormField(QStringLiteral("task"), QStringLiteral("x"));
        EXPECT_EQ(Request.Execute(), C.Exchanged);
        EXPECT_EQ(Request.ResultCode(), C.Code);
        EXPECT_TRUE(QRegularExpression(C.Pattern).match(Request.ResponseText()).hasMatch())
            << Request.ResponseText().toStdString();
        // The user reads a Russian reason; the transport's description stands whole on the line beneath it.
        EXPECT_EQ(Request.Failure().Kind, C.Kind);
        EXPECT_EQ(Request.FailureReason(), C.Reason);
        // The trimming removes the leading space that the text has when no status came. For the
        // first case the result is the Russian sentence, a line break and "404 Not Found".
        EXPECT_EQ(Request.FailureText(), C.Reason + QLatin1Char('\n') + Request.ResponseText().trimmed());
    }
    Server.ClearFaults();
    // The counterpart to the table: after a complete answer without an error status there is no
    // failure kind and no text to show.
    THTTPRequest Answered(QStringLiteral("POST"));
    Answered.SetURL(Endpoint());
    Answered.AddFormField(QStringLiteral("task"), QStringLiteral("x"));
    ASSERT_TRUE(Answered.Execute());
    EXPECT_EQ(Answered.Failure().Kind, THTTPFailure::None);
    EXPECT_TRUE(Answered.FailureText().isEmpty());
}

TEST_F(HttpRequestTest, AnAnswerPastItsLimitIsStoppedAndCountsAsNone)
{
    constexpr qint64 Limit = 1 << 20;
    // The most, apart from a few kilobytes, that may arrive before a refused answer is stopped.
    constexpr qint64 ReceiveBuffer = 512 * 1024;
    struct Case {
        const char *Name;
        std::string Body;
        qint64 MaxBytes; // 0: the default limit
        bool Taken;
    };
    // The limit is inclusive: 1048576 bytes pass and 1048577 do not. The 40 MB body makes a late
    // stop visible, because the count of arrived bytes would then be far above the bound checked
    // at the end.
    const Case Cases[] = {
        {"on the limit", std::string(Limit, 'a'), Limit, true},
        {"one byte past", std::string(Limit + 1, 'a'), Limit, false},
        {"far past", std::string(40 << 20, 'a'), Limit, false},
        {"past the default limit", std::string(THTTPRequest::DefaultAnswerLimit + 1, 'a'), 0, false},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        Server.SetFault("x", TFault{.Body = C.Body});
        THTTPRequest Request(QStringLiteral("POST"));
        Request.SetURL(Endpoint());
        Request.SetMaxBytes(C.MaxBytes);
        Request.AddFormField(QStringLiteral("task"), QStringLiteral("x"));
        qint64 Arrived = 0;
        // Keeps the highest count reported, which shows how far the transfer got before it was
        // stopped.
        Request.SetOnProgress([&](THTTPRequest *, int, qint64 Bytes, qint64) { Arrived = std::max(Arrived, Bytes); });
        EXPECT_EQ(Request.Execute(), C.Taken);
        EXPECT_EQ(Request.TooLarge(), !C.Taken);
        if (C.Taken) {
            EXPECT_EQ(Request.ResultCode(), 200);
            // Comparing with Limit works because the only case that is taken has a body of exactly
            // that size.
            EXPECT_EQ(Request.DocumentSize(), Limit);
            continue;
        }
        // The status line said 200, but the code is reset to 0, so a caller that looks only at the
        // code cannot take a stopped answer for a success.
        EXPECT_EQ(Request.ResultCode(), 0);
        // The status had already come, so it stands in front of the transfer error. 23 is
        // libcurl's write error, reported when the receiving side refuses a piece of data.
        EXPECT_TRUE(Request.ResponseText().startsWith(QStringLiteral("200 OK 23 ")))
            << Request.ResponseText().toStdString();
        EXPECT_EQ(Request.Failure().Kind, THTTPFailure::TooLarge);
        // A limit of 0 must be reported as the default that was really applied, not as zero.
        const QString Size = C.MaxBytes == 0 ? QStringLiteral("32 МБ") : QStringLiteral("1 МБ");
        EXPECT_EQ(Request.FailureReason(),
                  QStringLiteral("Ответ сервера больше допустимого размера (%1): загрузка остановлена.").arg(Size));
        // Stopped with its first piece, by the length the server announced.
        EXPECT_LE(Arrived, ReceiveBuffer + 4096);
    }
}

TEST_F(HttpRequestTest, TimeoutBoundsIdleWaitsNotTheWholeTransfer)
{
    struct Case {
        const char *Name;
        int Timeout;
        int PaceMs;    // pause of the server between pieces of 1000 bytes
        int HandlerMs; // time the first progress report takes (a busy main thread)
    };
    // In the first case 12000 bytes go out as 12 pieces with 11 pauses of 150 ms, about 1650 ms
    // against a time-out of 1000, so a limit on the whole transfer would fail it. In the second
    // the handler alone takes 600 ms against a time-out of 300, so time spent in the caller's own
    // code must not count as silence of the server.
    const Case Cases[] = {
        {"slow server", 1000, 150, 0}, // about 1.7 s in all, never more than 150 ms without data
        {"slow progress handler", 300, 20, 600},
    };
    const std::string Data = httptest::Payload(12000);
    Server.SetImage("slow.jpg", Data);
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        Server.SetPace(1000, C.PaceMs);
        const QString Target = Path(QStringLiteral("slow.jpg"));
        // Removes the file of the previous case, which would otherwise satisfy the comparison even
        // if nothing were downloaded.
        QFile::remove(Target);
        auto Request = ImageRequest(QStringLiteral("slow.jpg"), C.Timeout);
        bool First = true;
        Request->SetOnProgress([&](THTTPRequest *, int, qint64, qint64) {
            // std::exchange gives true on the first call only, so the handler sleeps once and not
            // on every report.
            if (std::exchange(First, false))
                std::this_thread::sleep_for(std::chrono::milliseconds(C.HandlerMs));
        });
        EXPECT_TRUE(Request->DownloadToFile(Target, false)) << Request->ResponseText().toStdString();
        EXPECT_EQ(ReadFile(Target), Bytes(Data));
    }
}

TEST_F(HttpRequestTest, DownloadReportsProgressAndTheAnswerSize)
{
    const std::string Data = httptest::Payload(300000);
    Server.SetImage("p.jpg", Data);
    auto Request = ImageRequest(QStringLiteral("p.jpg"));
    qint64 LastBytes = 0, LastExpected = 0;
    int Reports = 0;
    Request->SetOnProgress([&](THTTPRequest *Sender, int Reason, qint64 Bytes, qint64 Expected) {
        EXPECT_EQ(Sender, Request.get());
        EXPECT_EQ(Reason, THTTPRequest::ProgressReason);
        // The count may stand still between reports but must never go back, or a progress bar
        // would jump.
        EXPECT_GE(Bytes, LastBytes);
        LastBytes = Bytes;
        LastExpected = Expected;
        ++Reports;
    });
    ASSERT_TRUE(Request->DownloadToFile(Path(QStringLiteral("p.jpg")), false));
    EXPECT_GT(Reports, 0);
    // Only a lower bound is required here, while the expected size has to match exactly: the count
    // of arrived bytes may be above the size of the picture.
    EXPECT_GE(LastBytes, static_cast<qint64>(Data.size()));
    EXPECT_EQ(LastExpected, static_cast<qint64>(Data.size()));
    EXPECT_EQ(Request->ResultCode(), 200);
    EXPECT_EQ(Request->DocumentSize(), static_cast<qint64>(Data.size()));
    // The body went into the file, so the text of a download is a summary made of the code, the
    // reason and the number of bytes.
    EXPECT_EQ(Request->ResponseText(), QStringLiteral("200: OK Size:300000"));
    EXPECT_EQ(ReadFile(Path(QStringLiteral("p.jpg"))), Bytes(Data));
    // Only the finished file is left in the folder.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("p.jpg")});
}

TEST_F(HttpRequestTest, FailedDownloadLeavesTheTargetAsItWas)
{
    struct Case {
        const char *Name;
        QString Picture;
        TFault Fault;
        bool Resume;
    };
    Server.SetImage("p.jpg", httptest::Payload(5000));
    // "missing.jpg" is unknown to the server and gives 404 without a fault. An empty 200 counts as
    // a failure, as it would replace the file with nothing. In the stalled cases 2000 of 5000
    // bytes arrive before the time-out. In the last case the target holds 28 bytes, so the rest is
    // wanted from offset 28; appending "xyz", which belongs elsewhere, would spoil the file.
    const Case Cases[] = {
        {"404", QStringLiteral("missing.jpg"), TFault{}, false},
        {"500", QStringLiteral("p.jpg"), TFault{.Status = 500, .Body = std::string("error page")}, false},
        {"empty 200", QStringLiteral("p.jpg"), TFault{.Body = std::string()}, false},
        {"cut short", QStringLiteral("p.jpg"), TFault{.Stall = true, .StallAfter = 2000}, false},
        {"resumed, cut short", QStringLiteral("p.jpg"), TFault{.Stall = true, .StallAfter = 2000}, true},
        {"resumed, 404", QStringLiteral("missing.jpg"), TFault{}, true},
        {"resumed, 206 of another range", QStringLiteral("p.jpg"), TFault{.Status = 206, .Body = std::string("xyz")},
         true},
    };
    const QByteArray Original("original content of the file");
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        Server.ClearFaults();
        Server.SetFault("get_image", C.Fault);
        const QString Target = Path(QStringLiteral("target.jpg"));
        WriteFile(Target, Original);
        auto Request = ImageRequest(C.Picture, 300);
        Request->SetResume(C.Resume);
        EXPECT_FALSE(Request->DownloadToFile(Target, false));
        EXPECT_EQ(ReadFile(Target), Original);
        // Listing the whole folder also catches a temporary file left beside the target.
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("target.jpg")});
    }
    Server.ClearFaults();
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("never.jpg"))));
    auto Request = ImageRequest(QStringLiteral("missing.jpg"));
    // The loop had a target to preserve. Here there was none, and a failed download must not leave
    // an empty or partial one.
    EXPECT_FALSE(Request->DownloadToFile(Path(QStringLiteral("never.jpg")), false));
    EXPECT_EQ(Request->ResultCode(), 404);
    EXPECT_EQ(Request->ResponseText(), QStringLiteral("404: Not Found Size:0"));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("never.jpg"))));
}

TEST_F(HttpRequestTest, DownloadOverItsLimitStopsEarlyAndKeepsNothing)
{
    constexpr qint64 Limit = 1 << 20;
    constexpr qint64 ReceiveBuffer = 512 * 1024;
    const std::string Data = httptest::Payload(40 << 20);
    Server.SetImage("big.jpg", Data);
    Server.SetImage("fits.jpg", Data.substr(0, Limit));
    const QByteArray Original = "old picture";
    // With resume on, the 11 bytes of the old content are taken as the start of the picture, so
    // this pass covers the appending path and the other the replacing path.
    for (const bool Resume : {false, true}) {
        SCOPED_TRACE(Resume);
        const QString Target = Path(QStringLiteral("target.jpg"));
        WriteFile(Target, Original);
        auto Request = ImageRequest(QStringLiteral("big.jpg"));
        Request->SetMaxBytes(Limit);
        Request->SetResume(Resume);
        // Keeping partial data is asked for on purpose: an answer that is too large must be
        // dropped even then.
        Request->SetKeepPartial(true);
        qint64 Arrived = 0;
        Request->SetOnProgress([&](THTTPRequest *, int, qint64 Bytes, qint64) { Arrived = std::max(Arrived, Bytes); });
        EXPECT_FALSE(Request->DownloadToFile(Target, false));
        EXPECT_TRUE(Request->TooLarge());
        // The bound is 1572864 bytes out of 41943040, so the transfer has to stop near the limit
        // and not after reading everything.
        EXPECT_LE(Arrived, Limit + ReceiveBuffer);
        EXPECT_EQ(Request->Failure().Kind, THTTPFailure::TooLarge);
        EXPECT_EQ(Request->FailureReason(),
                  QStringLiteral("Ответ сервера больше допустимого размера (1 МБ): загрузка остановлена."));
        EXPECT_EQ(ReadFile(Target), Original);
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("target.jpg")});
        QFile::remove(Target);
    }
    auto Request = ImageRequest(QStringLiteral("fits.jpg"));
    Request->SetMaxBytes(Limit);
    // A file of exactly the limit is saved, the same inclusive rule as for answers held in memory.
    EXPECT_TRUE(Request->DownloadToFile(Path(QStringLiteral("fits.jpg")), false));
    EXPECT_FALSE(Request->TooLarge());
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("fits.jpg"))).size(), Limit);
    // One byte more than the limit is too large.
    Server.SetImage("over.jpg", Data.substr(0, Limit + 1));
    auto Over = ImageRequest(QStringLiteral("over.jpg"));
    Over->SetMaxBytes(Limit);
    EXPECT_FALSE(Over->DownloadToFile(Path(QStringLiteral("over.jpg")), false));
    EXPECT_TRUE(Over->TooLarge());
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("over.jpg"))));
}

TEST_F(HttpRequestTest, ADownloadThatDoesNotBeginAsExpectedIsStoppedAtOnceAndKeepsNothing)
{
    constexpr qint64 ReceiveBuffer = 512 * 1024;
    // Only the first four bytes are compared, so the rest can be arbitrary data and need not form
    // a real archive.
    const std::string Zip = "PK\x03\x04" + httptest::Payload(20000);
    struct Case {
        const char *Name;
        std::string Data;
        QByteArray Kept; // the target before the download (resumed when not empty)
        bool Saved;
    };
    // The check goes by position in the file, not in the answer. With "PK" already on disk, the
    // rest must begin with 03 04: the fourth case does, while the fifth sends 07 08 and is
    // refused. The third case matches three bytes and fails on the fourth, so comparing fewer
    // bytes would let it through. The 8 MB page shows that a wrong start ends the transfer early.
    const Case Cases[] = {
        {"a zip", Zip, {}, true},
        {"an error page of 8 MB", "<html>" + std::string(8 << 20, ' '), {}, false},
        {"differs in the last byte of the start", "PK\x03\x05" + std::string(100, 'x'), {}, false},
        {"resumed after the start", Zip, Bytes(Zip.substr(0, 2)), true},
        {"resumed within the start, going wrong", "PK\x07\x08" + std::string(100, 'x'), QByteArray("PK"), false},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        Server.SetImage("p.zip", C.Data);
        const QString Target = Path(QStringLiteral("p.zip"));
        QFile::remove(Target);
        if (!C.Kept.isEmpty())
            WriteFile(Target, C.Kept);
        auto Request = ImageRequest(QStringLiteral("p.zip"));
        Request->SetExpectedStart(QByteArrayLiteral("PK\x03\x04"));
        Request->SetResume(!C.Kept.isEmpty());
        // As with the size limit, this must not save data that has been refused.
        Request->SetKeepPartial(true);
        qint64 Arrived = 0;
        Request->SetOnProgress([&](THTTPRequest *, int, qint64 Bytes, qint64) { Arrived = std::max(Arrived, Bytes); });
        EXPECT_EQ(Request->DownloadToFile(Target, false), C.Saved);
        if (C.Saved) {
            EXPECT_EQ(ReadFile(Target), Bytes(C.Data));
            continue;
        }
        EXPECT_EQ(Request->Failure().Kind, THTTPFailure::NotExpected);
        EXPECT_EQ(Request->FailureReason(), QStringLiteral("Сервер прислал не тот файл: загрузка остановлена."));
        // At most about half a megabyte of the 8 MB page may arrive.
        EXPECT_LE(Arrived, ReceiveBuffer + 4096);
        EXPECT_EQ(ReadFile(Target), C.Kept);
        // An empty Kept means there was no target before, so the folder must be empty; otherwise
        // the single file is the target itself, still holding its two bytes.
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), C.Kept.isEmpty() ? 0 : 1);
    }
}

// A small stand-in disk for the folder of the test: room for Bytes more.
class TSmallDisk
{
public:
    // The setting is made through a free function and is not tied to a request, so it holds for
    // whatever asks about this folder while the object lives.
    TSmallDisk(const QString &Root, qint64 Bytes) { SetTestDisk(Root, Bytes); }
    // Clearing in the destructor also covers a test that ends early through a fatal check or an
    // exception, so later tests do not meet a full disk.
    ~TSmallDisk() { SetTestDisk(QString(), 0); }
    // A copy would clear the setting when it is destroyed, while the first object still relies on
    // it.
    TSmallDisk(const TSmallDisk &) = delete;
    TSmallDisk &operator=(const TSmallDisk &) = delete;
};

TEST_F(HttpRequestTest, AFullDiskSaysSoAndNamesTheFolder)
{
    const std::string Data = httptest::Payload(300000);
    Server.SetImage("p.jpg", Data);
    const QString Target = Path(QStringLiteral("p.jpg"));
    const QByteArray Original("old picture");
    for (const bool Resume : {false, true}) {
        SCOPED_TRACE(Resume);
        // For the resumed pass the file holds the true first 1000 bytes of the picture; the other
        // pass has unrelated content that would be replaced.
        WriteFile(Target, Resume ? Bytes(Data.substr(0, 1000)) : Original);
        const QByteArray Before = ReadFile(Target);
        // Created after the old file is written and destroyed at the end of each pass, so
        // preparing the next pass is not held to the 100000 bytes of room, which is too little for
        // either download.
        const TSmallDisk Disk(Dir.path(), 100000);
        auto Request = ImageRequest(QStringLiteral("p.jpg"));
        Request->SetResume(Resume);
        Request->SetKeepPartial(true);
        // A full disk throws, while a failed transfer returns false. The failure details are
        // filled in all the same and can be read after the exception.
        EXPECT_THROW(Request->DownloadToFile(Target, false), ENoDiskSpace);
        EXPECT_EQ(Request->Failure().Kind, THTTPFailure::NoDiskSpace);
        EXPECT_EQ(Request->FailureReason(), QStringLiteral("Не удалось сохранить файл: на диске нет места (папка %1).")
                                                .arg(QDir::toNativeSeparators(Dir.path())));
        EXPECT_EQ(ReadFile(Target), Before);
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("p.jpg")});
    }
    // Exactly the room the file needs is enough.
    QFile::remove(Target);
    const TSmallDisk Disk(Dir.path(), qint64(Data.size()));
    auto Request = ImageRequest(QStringLiteral("p.jpg"));
    EXPECT_TRUE(Request->DownloadToFile(Target, false));
    EXPECT_EQ(ReadFile(Target), Bytes(Data));
    // Nothing is left of the 300000 bytes, so the download needs no room beyond the size of the
    // file.
    EXPECT_EQ(DiskFreeBytes(Dir.path()), 0);
}

TEST_F(HttpRequestTest, ResumeAsksForTheRestAndAppendsA206Answer)
{
    const std::string Data = httptest::Payload(4000);
    Server.SetImage("p.jpg", Data);
    const QString Target = Path(QStringLiteral("p.jpg"));
    WriteFile(Target, Bytes(Data.substr(0, 1000)));
    auto Request = ImageRequest(QStringLiteral("p.jpg"));
    Request->SetResume(true);
    ASSERT_TRUE(Request->DownloadToFile(Target, false)) << Request->ResponseText().toStdString();
    EXPECT_EQ(Request->ResultCode(), 206);
    // The size covers this answer only: 4000 bytes in all less the 1000 already on disk.
    EXPECT_EQ(Request->ResponseText(), QStringLiteral("206: Partial Content Size:3000"));
    EXPECT_EQ(ReadFile(Target), Bytes(Data));
    ASSERT_EQ(Server.Log().size(), 1u);
    // Offsets start at 0, so the first missing byte after 1000 kept ones has the offset 1000; the
    // open end asks for everything that follows.
    EXPECT_EQ(Server.Log()[0].Range, "bytes=1000-");
}

TEST_F(HttpRequestTest, ResumeAnsweredWithTheWholeFileReplacesIt)
{
    const std::string Data = httptest::Payload(4000);
    Server.SetImage("p.jpg", Data);
    // The server now answers a range request with 200 and the whole picture. Appending that to the
    // 1000 bytes on disk would give a file of 5000.
    Server.SetIgnoreRange(true);
    const QString Target = Path(QStringLiteral("p.jpg"));
    WriteFile(Target, Bytes(Data.substr(0, 1000)));
    auto Request = ImageRequest(QStringLiteral("p.jpg"));
    Request->SetResume(true);
    ASSERT_TRUE(Request->DownloadToFile(Target, false));
    EXPECT_EQ(Request->ResultCode(), 200);
    EXPECT_EQ(ReadFile(Target), Bytes(Data));
}

TEST_F(HttpRequestTest, ResumeWithoutAFileDownloadsEverything)
{
    const std::string Data = httptest::Payload(4000);
    Server.SetImage("p.jpg", Data);
    auto Request = ImageRequest(QStringLiteral("p.jpg"));
    Request->SetResume(true);
    ASSERT_TRUE(Request->DownloadToFile(Path(QStringLiteral("p.jpg")), false));
    // No file means nothing to continue from, so the request must carry no range at all.
    EXPECT_EQ(Server.Log()[0].Range, "");
    EXPECT_EQ(ReadFile(Path(QStringLiteral("p.jpg"))), Bytes(Data));
}

TEST_F(HttpRequestTest, AddMd5LetsTheServerAnswerThatNothingChanged)
{
    const std::string Data = httptest::Payload(3000);
    Server.SetImage("p.jpg", Data);
    const QString Target = Path(QStringLiteral("p.jpg"));
    WriteFile(Target, Bytes(Data));
    auto Request = ImageRequest(QStringLiteral("p.jpg"));
    // False does not mean an error here: nothing was downloaded because the file is current. A
    // caller has to look for code 304 to tell this from a real failure.
    EXPECT_FALSE(Request->DownloadToFile(Target, true));
    EXPECT_EQ(Request->ResultCode(), 304);
    // The checksum of the local file travels as a query parameter, and the server answers 304
    // because its own picture has the same one.
    EXPECT_EQ(Server.Log()[0].Param("md5"), TExchangeServer::Md5Hex(Data));
    EXPECT_EQ(ReadFile(Target), Bytes(Data));
}

TEST_F(HttpRequestTest, AbortStopsAStalledDownload)
{
    Server.SetImage("p.jpg", httptest::Payload(100000));
    Server.SetFault("get_image", TFault{.Stall = true, .StallAfter = 1000});
    // The time-out is far longer than the test should take, so only Abort can end the stalled
    // transfer in time.
    auto Request = ImageRequest(QStringLiteral("p.jpg"), 60000);
    // Atomic because the transfer sets it on one thread while the loop below reads it on another.
    std::atomic<bool> Started{false};
    Request->SetOnProgress([&](THTTPRequest *, int, qint64 Bytes, qint64) {
        if (Bytes >= 1000)
            Started = true;
    });
    // Starts as true so that the false expected later must come from the download. A plain bool is
    // enough, as it is read only after the join.
    bool Result = true;
    std::thread Worker([&] { Result = Request->DownloadToFile(Path(QStringLiteral("p.jpg")), false); });
    // Waits for at most 1000 steps of 10 ms, about 10 seconds, until data has arrived, so that
    // Abort meets a running transfer.
    for (int Step = 0; Step < 1000 && !Started; ++Step)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Not a fatal check: leaving the test here would destroy a thread that was not joined, which
    // ends the program.
    EXPECT_TRUE(Started);
    Request->Abort();
    Worker.join();
    EXPECT_FALSE(Result);
    EXPECT_EQ(Request->ResultCode(), 0);
    // 42 is libcurl's code for a transfer stopped by a callback. It is searched for anywhere in
    // the text, as a status may stand in front of it.
    EXPECT_TRUE(Request->ResponseText().contains(QStringLiteral(" 42 "))) << Request->ResponseText().toStdString();
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("p.jpg"))));
}

TEST_F(HttpRequestTest, BrokenPipeDuringATransferDoesNotEndTheProgram)
{
    // A TLS write to a connection the server has closed raises SIGPIPE on the transfer's thread, which by default
    // ends the program (the in-process server ignores the signal; the catalog program does not). Raised here by
    // hand from inside the transfer, it must leave the program and the transfer alone.
    Server.SetImage("p.jpg", httptest::Payload(3000));
    auto Request = ImageRequest(QStringLiteral("p.jpg"));
    // The flag lives inside the handler, hence mutable, and lets the signal be raised on the first
    // report only.
    Request->SetOnProgress([Raised = false](THTTPRequest *, int, qint64, qint64) mutable {
        if (!std::exchange(Raised, true))
            ::raise(SIGPIPE);
    });
    struct sigaction Default {
    }, Saved{};
    // Puts the default action back for the transfer; with the signal ignored the test would pass
    // whatever the client did.
    Default.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &Default, &Saved);
    const bool Downloaded = Request->DownloadToFile(Path(QStringLiteral("p.jpg")), false);
    // Has to be read before the old action returns: a pending signal is discarded once its action
    // is set to ignore, and a leftover would go unnoticed.
    sigset_t Pending;
    sigpending(&Pending);
    const bool LeftPending = sigismember(&Pending, SIGPIPE);
    sigaction(SIGPIPE, &Saved, nullptr);
    EXPECT_TRUE(Downloaded);
    EXPECT_FALSE(LeftPending); // nothing left to strike later
}

TEST_F(HttpRequestTest, AbortWithoutARunningRequestDoesNothing)
{
    Server.SetImage("p.jpg", "abc");
    auto Request = ImageRequest(QStringLiteral("p.jpg"));
    Request->Abort();
    // An early Abort is not remembered, so the request can still be used afterwards.
    EXPECT_TRUE(Request->DownloadToFile(Path(QStringLiteral("p.jpg")), false));
}

TEST_F(HttpRequestTest, UnwritableTargetRaisesAFileError)
{
    Server.SetImage("p.jpg", "abc");
    auto Request = ImageRequest(QStringLiteral("p.jpg"));
    // Missing folders are not created, and a target that cannot be written throws instead of
    // returning false like a failed transfer.
    EXPECT_THROW(Request->DownloadToFile(Path(QStringLiteral("no/such/folder/p.jpg")), false), EFileError);
}

TEST_F(HttpRequestTest, EveryRequestGoesThroughTheProxySetting)
{
    TExchangeServer Proxy;
    Proxy.Start();
    // The setting is static and applies to every request made afterwards. A second exchange server
    // plays the proxy, so its log shows what passed through.
    THTTPRequest::SetProxy(true, QStringLiteral("127.0.0.1"), QString::number(Proxy.Port()), QString(), QString());
    THTTPRequest Request(QStringLiteral("POST"));
    // Names under .invalid are reserved and never resolve, so an answer can only have come by way
    // of the proxy.
    Request.SetURL(QStringLiteral("http://exchange.invalid/index.php?route=update/exchange2"));
    Request.AddFormField(QStringLiteral("task"), QStringLiteral("device_register"));
    Request.AddFormField(QStringLiteral("pass"), QStringLiteral("demo-key"));
    Request.AddFormField(QStringLiteral("dev_uid"), QStringLiteral("U"));
    // The result is kept and the proxy switched off before anything is checked, as a fatal check
    // in between would leave the setting on for the tests that follow.
    const bool Exchanged = Request.Execute();
    THTTPRequest::SetProxy(false, QString(), QString(), QString(), QString());
    EXPECT_TRUE(Exchanged) << Request.ResponseText().toStdString();
    ASSERT_EQ(Proxy.Log().size(), 1u);
    // A proxy is sent the full address in the request line, where a server gets only the path.
    EXPECT_EQ(Proxy.Log()[0].Path, "http://exchange.invalid/index.php");
    EXPECT_EQ(Proxy.Log()[0].Field("dev_uid"), "U");

    THTTPRequest Direct(QStringLiteral("POST"));
    Direct.SetURL(Endpoint());
    Direct.AddFormField(QStringLiteral("task"), QStringLiteral("x"));
    EXPECT_TRUE(Direct.Execute());
    // Still one entry: the second request went straight to the server, so switching the proxy off
    // took effect.
    EXPECT_EQ(Proxy.Log().size(), 1u);
    EXPECT_EQ(Server.Log().size(), 1u);
}

TEST(HttpRequestTls, ServerWithAnUntrustedCertificateIsRefused)
{
    QTemporaryDir Dir;
    QProcess OpenSsl;
    // Makes a certificate that is signed by its own key, so no known authority vouches for it.
    OpenSsl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-days"), QStringLiteral("1"),
                   QStringLiteral("-keyout"), Dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                   Dir.filePath(QStringLiteral("cert.pem"))});
    // waitForFinished is also false when the program could not be started, so a machine without
    // openssl skips the test instead of failing it.
    if (!OpenSsl.waitForFinished(30000) || OpenSsl.exitCode() != 0)
        GTEST_SKIP() << "no openssl program to make a certificate";
    exchange::TServerOptions Options;
    Options.CertFile = Dir.filePath(QStringLiteral("cert.pem")).toStdString();
    Options.KeyFile = Dir.filePath(QStringLiteral("key.pem")).toStdString();
    TExchangeServer Secure(Options);
    Secure.Start();
    // Checks that the address begins with https; over plain HTTP the test would not reach the
    // certificate check.
    ASSERT_EQ(Secure.EndpointUrl().rfind("https://", 0), 0u);

    THTTPRequest Request(QStringLiteral("POST"));
    Request.SetURL(QString::fromStdString(Secure.EndpointUrl()));
    Request.AddFormField(QStringLiteral("task"), QStringLiteral("x"));
    Request.AddFormField(QStringLiteral("pass"), QStringLiteral("demo-key"));
    EXPECT_FALSE(Request.Execute());
    EXPECT_EQ(Request.ResultCode(), 0);
    // 60 is libcurl's code for a peer certificate that failed verification. The leading space
    // again means that no status was received.
    EXPECT_TRUE(Request.ResponseText().startsWith(QStringLiteral(" 60 "))) << Request.ResponseText().toStdString();
    EXPECT_EQ(Request.FailureReason(), QStringLiteral("Не удалось установить защищённое соединение с сервером."));
    // The connection ended before any request was sent, so the form with its pass field did not
    // reach the server.
    EXPECT_TRUE(Secure.Log().empty());
}

} // namespace

namespace
{

TEST(CurlHeaderListTest, AppendsInOrderAndKeepsItsHead)
{
    TCurlHeaders List;
    // A header name with nothing after the colon tells libcurl to leave that header out; here it
    // simply serves as the first entry.
    ASSERT_TRUE(AppendCurlHeader(List, "Expect:"));
    curl_slist *const Head = List.get();
    ASSERT_NE(Head, nullptr);
    ASSERT_TRUE(AppendCurlHeader(List, "Content-Type: text/plain"));
    // curl_slist_append returns the existing head when the list is not empty. The owner must go on
    // holding that same node, without freeing it in between.
    EXPECT_EQ(List.get(), Head);
    EXPECT_STREQ(List.get()->data, "Expect:");
    ASSERT_NE(List.get()->next, nullptr);
    EXPECT_STREQ(List.get()->next->data, "Content-Type: text/plain");
    EXPECT_EQ(List.get()->next->next, nullptr);
}

} // namespace
