// Tests of the request threads against the exchange server on 127.0.0.1: completion on the main thread, start
// delay and cancelling, throttled download progress, failures, and stopping every running request at close.
#include "ExchangeServer.h"
#include "core/uHttpRequest.h"
#include "platform/uExceptions.h"
#include "support/http_test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using exchange::TExchangeServer;
using exchange::TFault;

namespace
{

using Clock = std::chrono::steady_clock;

// One call of a request's handler, copied while the handler runs, so a check made later need not
// touch the request or its thread.
struct TCall {
    int Status;
    qint64 A;
    qint64 B;
    // Taken from the steady clock, so a change of the system time cannot spoil the measured gaps.
    Clock::time_point Time;
    // Has to be read inside the handler: the test body runs on the main thread anyway and could
    // not tell afterwards.
    bool OnMainThread;
    int ResultCode;
};

// A request thread of a derived class whose Execute() reads a member of its own: it must run only once whole.
class TMarkedRequestThread : public THTTPRequestThread
{
public:
    // Construction is complete before Started() gets the object. Were the thread started from the
    // base constructor, Execute() could run while FMark did not exist yet.
    static TMarkedRequestThread *Create(std::unique_ptr<THTTPRequest> Request, TDoneEvent OnDone, const QString &Mark)
    {
        return Started(std::unique_ptr<TMarkedRequestThread>(
            new TMarkedRequestThread(std::move(Request), std::move(OnDone), Mark)));
    }
    // Built but never started.
    static std::unique_ptr<TMarkedRequestThread> Unstarted(std::unique_ptr<THTTPRequest> Request)
    {
        // The caller owns the thread here, so leaving the caller's scope destroys it without a
        // run.
        return std::unique_ptr<TMarkedRequestThread>(new TMarkedRequestThread(std::move(Request), {}, QString()));
    }

    QString SeenMark; // the mark as Execute() found it

protected:
    // The base part is built first and FMark after it, which is the gap that a start made too
    // early would fall into.
    TMarkedRequestThread(std::unique_ptr<THTTPRequest> Request, TDoneEvent OnDone, const QString &Mark)
        : THTTPRequestThread(std::move(Request), std::move(OnDone), 0), FMark(Mark)
    {
    }
    void Execute() override
    {
        // Copied before the base Execute() does the request, so the mark is in place by the time
        // the done handler reads it from the sender.
        SeenMark = FMark;
        THTTPRequestThread::Execute();
    }

private:
    QString FMark;
};

class HttpThreadsTest : public ::testing::Test
{
protected:
    void SetUp() override { Server.Start(); }
    void TearDown() override
    {
        // Handlers made by Recorder() hold a pointer to this fixture, so requests left over by a
        // test are stopped and waited for before the members are destroyed. The wait lasts about 5
        // s at most (500 steps of 10 ms).
        StopRequestThreads();
        EXPECT_TRUE(WaitWhile([] { return RequestThreadCount() > 0; }, 10, 500));
    }

    // Builds a new request each time, because a thread takes over the one it is given.
    std::unique_ptr<THTTPRequest> PostRequest(const QString &Task) const
    {
        auto Request = std::make_unique<THTTPRequest>(QStringLiteral("POST"));
        Request->SetURL(QString::fromStdString(Server.EndpointUrl()));
        Request->AddFormField(QStringLiteral("task"), Task);
        Request->AddFormField(QStringLiteral("pass"), QStringLiteral("demo-key"));
        Request->AddFormField(QStringLiteral("dev_uid"), QStringLiteral("UID-1"));
        return Request;
    }
    std::unique_ptr<THTTPRequest> ImageRequest(const QString &Name) const
    {
        auto Request = std::make_unique<THTTPRequest>(QStringLiteral("GET"));
        // The name is appended as it is, so callers pass plain names that need no escaping in an
        // address.
        Request->SetURL(QString::fromStdString(Server.EndpointUrl()) + QStringLiteral("/get_image&pass=demo-key&n=") +
                        Name);
        return Request;
    }
    // Calls is filled without a lock. That holds because handlers run on the main thread, the same
    // one that reads the vector in the tests. Status is a reference, but it is left unchanged
    // here.
    THTTPRequestThread::TDoneEvent Recorder()
    {
        return [this](THTTPRequestThread *, THTTPRequest *Request, int &Status, qint64 A, qint64 B) {
            Calls.push_back({Status, A, B, Clock::now(), IsMainThread(), Request->ResultCode()});
        };
    }
    // Waits (running main-thread calls) until the last call is a final one; false after 10 s.
    bool WaitForFinalCall()
    {
        // Progress reports keep the wait going: after progress, progress, success it ends at the
        // third call. An empty list must be tested first, since back() needs an element.
        return WaitWhile([this] { return Calls.empty() || Calls.back().Status == THTTPRequestThread::StatusProgress; },
                         10, 1000);
    }

    TExchangeServer Server;
    QTemporaryDir Dir;
    std::vector<TCall> Calls;
};

TEST_F(HttpThreadsTest, RequestCallsBackOnTheMainThreadAndEnds)
{
    for (const int Delay : {0, 300}) {
        SCOPED_TRACE(Delay);
        Calls.clear();
        QString Answer;
        // Taken before Create(), so the measured time covers the whole start delay. Only a lower
        // bound is checked: with a delay of 300 ms, a call after 340 ms passes and one after 290
        // ms fails.
        const Clock::time_point Created = Clock::now();
        THTTPRequestThread::Create(
            PostRequest(QStringLiteral("device_register")),
            [&](THTTPRequestThread *, THTTPRequest *Request, int &Status, qint64 A, qint64 B) {
                Calls.push_back({Status, A, B, Clock::now(), IsMainThread(), Request->ResultCode()});
                Answer = Request->ResponseText();
            },
            Delay);
        ASSERT_TRUE(WaitWhile([this] { return Calls.empty(); }, 10, 1000));
        ASSERT_EQ(Calls.size(), 1u);
        EXPECT_GE(Calls[0].Time - Created, std::chrono::milliseconds(Delay)); // the request waited its delay
        EXPECT_TRUE(Calls[0].OnMainThread);
        // A plain request ends with status 0 and no byte counts; the server's answer code is found
        // in ResultCode instead.
        EXPECT_EQ(Calls[0].Status, 0);
        EXPECT_EQ(Calls[0].A, 0);
        EXPECT_EQ(Calls[0].B, 0);
        EXPECT_EQ(Calls[0].ResultCode, 200);
        EXPECT_TRUE(Answer.contains(QStringLiteral("device_id")));
        // The handler may have run while its thread is still listed, so the next pass waits until
        // the list is empty.
        EXPECT_TRUE(WaitWhile([] { return RequestThreadCount() > 0; }, 10, 500));
    }
}

TEST_F(HttpThreadsTest, AThreadRunsOnlyOnceItIsStartedAndWhole)
{
    {
        const auto Thread = TMarkedRequestThread::Unstarted(PostRequest(QStringLiteral("device_register")));
        // Leaving this block destroys the thread, which must also take it off the list, as the
        // count of 0 below shows.
        EXPECT_EQ(RequestThreadCount(), 1); // listed from its creation
    }
    EXPECT_EQ(RequestThreadCount(), 0);
    EXPECT_TRUE(Server.Log().empty()); // never started: nothing was sent

    QString Seen;
    TMarkedRequestThread::Create(
        PostRequest(QStringLiteral("device_register")),
        [&](THTTPRequestThread *Sender, THTTPRequest *, int &, qint64, qint64) {
            // The cast holds because the sender is the very object that
            // TMarkedRequestThread::Create() built.
            Seen = static_cast<TMarkedRequestThread *>(Sender)->SeenMark;
        },
        QStringLiteral("построен"));
    // Doubles as a check: had Execute() found an empty mark, Seen would stay empty and the wait
    // would time out.
    ASSERT_TRUE(WaitWhile([&] { return Seen.isEmpty(); }, 10, 1000));
    EXPECT_EQ(Seen, QStringLiteral("построен"));
    EXPECT_TRUE(WaitWhile([] { return RequestThreadCount() > 0; }, 10, 500));
}

TEST_F(HttpThreadsTest, CancelDuringTheStartDelayStillSendsButNeverCallsBack)
{
    auto *Thread = THTTPRequestThread::Create(PostRequest(QStringLiteral("device_register")), Recorder(), 300);
    EXPECT_EQ(RequestThreadCount(), 1);
    // Comes right after Create(), well inside the 300 ms delay. Cancelling at this point drops the
    // handler but not the request, so the server must still see it.
    Thread->Cancel();
    EXPECT_TRUE(Server.WaitForRequests(1, 10000));
    EXPECT_TRUE(WaitWhile([] { return RequestThreadCount() > 0; }, 10, 1000));
    WaitWhile([] { return true; }, 10, 5); // give a wrongly queued handler the chance to run
    EXPECT_TRUE(Calls.empty());
}

TEST_F(HttpThreadsTest, CancelAbortsARunningRequestWithoutCallingBack)
{
    Server.SetFault("device_register", TFault{.Stall = true});
    auto *Thread = THTTPRequestThread::Create(PostRequest(QStringLiteral("device_register")), Recorder());
    // The request has to reach the server before Cancel(); otherwise this would test a cancel
    // during the start, which behaves differently.
    ASSERT_TRUE(Server.WaitForRequests(1, 10000));
    Thread->Cancel();
    // Nothing in this test releases the stall, so the thread has to end without its answer.
    EXPECT_TRUE(WaitWhile([] { return RequestThreadCount() > 0; }, 10, 1000));
    WaitWhile([] { return true; }, 10, 5);
    EXPECT_TRUE(Calls.empty());
}

TEST_F(HttpThreadsTest, DownloadProgressIsThrottledAndEndsWithOneFinalCall)
{
    const std::string Data = httptest::Payload(120000);
    Server.SetImage("p.jpg", Data);
    Server.SetPace(2000, 15); // 60 pieces, a report each time
    const QString Target = Dir.filePath(QStringLiteral("p.jpg"));
    THTTPDownloadFileThread::Create(ImageRequest(QStringLiteral("p.jpg")), Recorder(), Target);
    ASSERT_TRUE(WaitForFinalCall());
    // At least one progress report and the final call; with fewer the loop below would check
    // nothing.
    ASSERT_GE(Calls.size(), 2u);
    EXPECT_EQ(Calls.back().Status, THTTPRequestThread::StatusSuccess);
    EXPECT_EQ(ReadFile(Target), httptest::Bytes(Data));
    // The last call is the final one and is left out: five calls mean four reports.
    const size_t Reports = Calls.size() - 1;
    // Throttled however long the download takes: every two reports lie at least the interval apart.
    for (size_t I = 0; I < Reports; ++I) {
        EXPECT_EQ(Calls[I].Status, THTTPRequestThread::StatusProgress);
        EXPECT_TRUE(Calls[I].OnMainThread);
        // B is the full size, 120000, in each report, while A is the amount so far and may not go
        // back.
        EXPECT_EQ(Calls[I].B, static_cast<qint64>(Data.size()));
        if (I > 0) {
            EXPECT_GE(Calls[I].Time - Calls[I - 1].Time, THTTPDownloadFileThread::ProgressInterval);
            EXPECT_GE(Calls[I].A, Calls[I - 1].A);
        }
    }
}

TEST_F(HttpThreadsTest, ProgressHandlerMayCancelItsThreadOrRaise)
{
    struct Case {
        const char *Name;
        bool Raise;
        // An empty value is kept apart from a status, because a cancelled download must make no
        // final call at all, not one with some special status.
        std::optional<int> Final; // the status of the final call; none when no final call may come
    };
    const Case Cases[] = {
        {"cancel", false, std::nullopt},
        {"raise", true, THTTPRequestThread::StatusFailure},
    };
    // 30 pieces of 2000 bytes, so that a progress report can come while the download is still
    // under way.
    Server.SetImage("p.jpg", httptest::Payload(60000));
    Server.SetPace(2000, 15);
    const QString Target = Dir.filePath(QStringLiteral("p.jpg"));
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        Calls.clear();
        WriteFile(Target, "kept");
        // Held only by the handler: it must outlive a Cancel made from inside the handler.
        auto Probe = std::make_shared<int>(1);
        // Does not keep the value alive, so it expires as soon as the handler holding Probe is
        // destroyed.
        std::weak_ptr<int> Watch = Probe;
        bool ProbeAliveAfterCancel = false;
        THTTPDownloadFileThread::Create(
            ImageRequest(QStringLiteral("p.jpg")),
            [this, &C, &Watch, &ProbeAliveAfterCancel, Probe = std::move(Probe)](
                THTTPRequestThread *Sender, THTTPRequest *Request, int &Status, qint64 A, qint64 B) {
                Calls.push_back({Status, A, B, Clock::now(), IsMainThread(), Request->ResultCode()});
                // Acts on the first progress report alone. The final call after a raise is just
                // recorded and must not raise again.
                if (Status != THTTPRequestThread::StatusProgress || Calls.size() > 1)
                    return;
                if (C.Raise)
                    throw EFileError(QStringLiteral("отказ обработчика"));
                Sender->Cancel();
                // Watch is asked first: if Cancel() had destroyed the running handler, its
                // captured Probe could no longer be read.
                ProbeAliveAfterCancel = !Watch.expired() && *Probe == 1;
            },
            Target);
        // Waits for the thread rather than for a final call, since the cancelled case has none.
        ASSERT_TRUE(WaitWhile([] { return RequestThreadCount() > 0; }, 10, 1000));
        WaitWhile([] { return true; }, 10, 5); // give a wrongly queued handler the chance to run
        ASSERT_FALSE(Calls.empty());
        EXPECT_EQ(Calls.front().Status, THTTPRequestThread::StatusProgress);
        if (C.Final) {
            // The report that raised, then one final call with the failure: the exception ends the
            // download instead of getting lost.
            ASSERT_EQ(Calls.size(), 2u);
            EXPECT_EQ(Calls.back().Status, *C.Final);
        } else {
            EXPECT_TRUE(ProbeAliveAfterCancel);
            EXPECT_EQ(Calls.size(), 1u);
        }
        // In both cases the download broke off part way, and the earlier content of the target
        // must survive that.
        EXPECT_EQ(ReadFile(Target), QByteArray("kept"));
    }
}

TEST_F(HttpThreadsTest, FailedDownloadEndsWithStatusZeroAndKeepsTheFile)
{
    const QString Target = Dir.filePath(QStringLiteral("p.jpg"));
    WriteFile(Target, "kept");
    THTTPDownloadFileThread::Create(ImageRequest(QStringLiteral("missing.jpg")), Recorder(), Target);
    ASSERT_TRUE(WaitForFinalCall());
    EXPECT_EQ(Calls.back().Status, THTTPRequestThread::StatusFailure);
    // The handler can still read the server's code, although the status only says that the
    // download failed. The error answer must not replace the old file either.
    EXPECT_EQ(Calls.back().ResultCode, 404);
    EXPECT_EQ(ReadFile(Target), QByteArray("kept"));
}

TEST_F(HttpThreadsTest, DownloadIntoAnUnwritablePlaceFails)
{
    Server.SetImage("p.jpg", "abc");
    // The folders in this path do not exist while the picture itself is served, so the failure
    // comes from writing the file, not from the exchange.
    THTTPDownloadFileThread::Create(ImageRequest(QStringLiteral("p.jpg")), Recorder(),
                                    Dir.filePath(QStringLiteral("no/folder/p.jpg")));
    ASSERT_TRUE(WaitForFinalCall());
    EXPECT_EQ(Calls.back().Status, THTTPRequestThread::StatusFailure);
}

TEST_F(HttpThreadsTest, StopRequestThreadsCancelsEveryRunningRequest)
{
    Server.SetImage("p.jpg", httptest::Payload(50000));
    // Applies to both kinds of request. The download gets 1000 of its 50000 bytes and then hangs,
    // so it is stopped with a partly received file.
    Server.SetFault("*", TFault{.Stall = true, .StallAfter = 1000});
    THTTPRequestThread::Create(PostRequest(QStringLiteral("device_register")), Recorder());
    THTTPDownloadFileThread::Create(ImageRequest(QStringLiteral("p.jpg")), Recorder(),
                                    Dir.filePath(QStringLiteral("p")));
    THTTPRequestThread::Create(PostRequest(QStringLiteral("device_register")), Recorder(), 60000);
    // Waits for two requests, not three: the third thread is still in its start delay of 60 s, yet
    // it counts as running below.
    ASSERT_TRUE(Server.WaitForRequests(2, 10000));
    EXPECT_EQ(RequestThreadCount(), 3);
    StopRequestThreads();
    // The delayed thread must end too, long before its 60 s are over.
    EXPECT_TRUE(WaitWhile([] { return RequestThreadCount() > 0; }, 10, 500));
    for (const TCall &Call : Calls)
        EXPECT_EQ(Call.Status, THTTPRequestThread::StatusProgress); // reports from before the stop only
    // A partly received picture must not be left under the target name.
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("p"))));
}

TEST_F(HttpThreadsTest, ThreadRefReadsNullOnceTheThreadIsFreed)
{
    enum class TEnd { ByItself, StopRequestThreads, RefCancel };
    struct Case {
        const char *Name;
        TEnd End;
        // Calls expected from the handler: one when the request ends by itself, none when it is
        // stopped from outside.
        size_t Calls;
    };
    const Case Cases[] = {
        {"ends by itself", TEnd::ByItself, 1},
        {"stopped at close", TEnd::StopRequestThreads, 0},
        {"cancelled through the reference", TEnd::RefCancel, 0},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        Calls.clear();
        Server.ClearFaults();
        // Each case has to wait for its own request, not be satisfied by one logged in the case
        // before.
        Server.ClearLog();
        // Keeps the request open, so that the thread is still running when it is stopped or
        // cancelled.
        if (C.End != TEnd::ByItself)
            Server.SetFault("device_register", TFault{.Stall = true});
        const TRequestThreadRef Ref =
            THTTPRequestThread::Create(PostRequest(QStringLiteral("device_register")), Recorder());
        // Threads are freed by calls that run on the main thread inside WaitWhile(), so even one
        // that has already finished is still there at this point.
        ASSERT_NE(Ref.Get(), nullptr);
        ASSERT_TRUE(Server.WaitForRequests(1, 10000));
        if (C.End == TEnd::StopRequestThreads)
            StopRequestThreads();
        else if (C.End == TEnd::RefCancel)
            EXPECT_TRUE(Ref.Cancel());
        // A thread leaves the count before it is freed, which is why a second, short wait follows.
        ASSERT_TRUE(WaitWhile([] { return RequestThreadCount() > 0; }, 10, 1000));
        WaitWhile([] { return true; }, 10, 5); // lets the freeing of the thread run
        EXPECT_EQ(Ref.Get(), nullptr);
        EXPECT_FALSE(Ref.Cancel()); // harmless on a freed thread
        EXPECT_EQ(Calls.size(), C.Calls);
    }
    // A reference that was never given a thread reads null as well.
    EXPECT_EQ(TRequestThreadRef().Get(), nullptr);
}

TEST_F(HttpThreadsTest, StopRequestThreadsGivesUpOnAThreadThatCannotEndInTime)
{
    // Cancelled during its start delay, the thread still sends its request, which the stall then holds up.
    Server.SetFault("device_register", TFault{.Stall = true});
    std::unique_ptr<THTTPRequest> Request = PostRequest(QStringLiteral("device_register"));
    // Long enough that the request's own time-out cannot end the thread during the test.
    Request->SetTimeout(60000);
    THTTPRequestThread::Create(std::move(Request), Recorder(), 1000);
    StopRequestThreads();
    // The stop has returned although the thread is still listed: it waits for a limited time and
    // then leaves the thread to end later.
    EXPECT_EQ(RequestThreadCount(), 1);
    ASSERT_TRUE(Server.WaitForRequests(1, 10000));
    // Released only once the request has arrived, so the thread is known to have been held by the
    // stall. It then gets its answer and ends.
    Server.ReleaseStalls();
    EXPECT_TRUE(WaitWhile([] { return RequestThreadCount() > 0; }, 10, 1000));
    // The cancel still holds when the answer arrives after all.
    EXPECT_TRUE(Calls.empty());
}

} // namespace
