// Tests of the exception handler hook and the guarded application object: exceptions thrown while handling events,
// in queued main-thread calls and in self-freeing threads all reach the one handler, and nothing escapes the event
// loop.
#include "platform/uExceptionHandler.h"
#include "platform/uExceptions.h"
#include "platform/uThread.h"

#include <QEvent>
#include <QObject>
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace
{

// Throws whatever its thrower throws when it receives a user event.
class TThrowingObject : public QObject
{
public:
    explicit TThrowingObject(std::function<void()> thrower) : FThrower(std::move(thrower)) {}
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            FThrower();
        return QObject::event(e);
    }

private:
    std::function<void()> FThrower;
};

class ExceptionHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExceptionHandler([this](std::exception_ptr error) {
            Messages.push_back(ExceptionMessage(error));
            HandledOnMain = HandledOnMain && IsMainThread();
        });
    }
    void TearDown() override { SetExceptionHandler({}); }

    QStringList Messages;
    bool HandledOnMain = true;
};

TEST_F(ExceptionHandlerTest, NotifyHandsEveryKindOfExceptionToTheHandler)
{
    struct Case {
        std::function<void()> thrower;
        QString message;
    };
    const std::vector<Case> cases = {
        {[] { throw EFormatError("Повреждённый пакет"); }, "Повреждённый пакет"},
        {[] { throw std::runtime_error("disk full"); }, "disk full"},
        {[] { throw 42; }, "Неизвестная ошибка"},
    };
    for (const Case &c : cases) {
        Messages.clear();
        TThrowingObject object(c.thrower);
        QEvent event(QEvent::User);
        EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
        EXPECT_EQ(Messages, QStringList{c.message});
    }
}

TEST_F(ExceptionHandlerTest, PostedEventThatThrowsIsHandledByTheEventLoop)
{
    TThrowingObject object([] { throw Exception("из очереди"); });
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&object, QEvent::User);
    EXPECT_EQ(Messages, QStringList{"из очереди"});
}

TEST_F(ExceptionHandlerTest, ExceptionsOfQueuedCallsAndSelfFreeingThreadsReachTheHandlerOnMainThread)
{
    std::atomic<bool> done{false};
    RunInThread([&](TAnonymousThread &self) {
        self.Queue([] { throw Exception("в очереди"); });
        self.Synchronize([&] { done = true; });
        throw Exception("в потоке");
    });
    ASSERT_TRUE(WaitWhile([&] { return Messages.size() < 2; }, 10, 1000));
    EXPECT_TRUE(done);
    EXPECT_EQ(Messages, (QStringList{"в очереди", "в потоке"}));
    EXPECT_TRUE(HandledOnMain);
}

TEST_F(ExceptionHandlerTest, HandlerThatThrowsDoesNotEscape)
{
    SetExceptionHandler([](std::exception_ptr) { throw std::logic_error("handler failed"); });
    TThrowingObject object([] { throw Exception("первая ошибка"); });
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
    HandleException(std::make_exception_ptr(Exception("вторая ошибка")));
}

TEST_F(ExceptionHandlerTest, DefaultHandlerWritesTheMessageToStderr)
{
    SetExceptionHandler({});
    testing::internal::CaptureStderr();
    HandleException(std::make_exception_ptr(Exception("Сообщение об ошибке")));
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("Сообщение об ошибке"), std::string::npos);
}

TEST_F(ExceptionHandlerTest, EventsWithoutExceptionsAreDeliveredAsUsual)
{
    bool delivered = false;
    TThrowingObject object([&] { delivered = true; });
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&object, &event);
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(Messages.isEmpty());
}

// Once the application object is gone no main thread is left to run the handler (which may open windows): an error
// reported by a worker then goes to stderr. Runs in a child process that takes the application down.
TEST(ExceptionHandlerDeathTest, WithoutApplicationObjectWorkerErrorsGoToStderrNotToTheHandler)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto body = [] {
        std::atomic<int> handled{0};
        SetExceptionHandler([&](std::exception_ptr) { ++handled; });
        QCoreApplication::instance()->~QCoreApplication();
        std::thread worker([] { HandleException(std::make_exception_ptr(Exception("ошибка потока"))); });
        worker.join();
        std::fprintf(stderr, "handled=%d\n", handled.load());
        std::_Exit(0);
    };
    EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "ошибка потока\nhandled=0");
}

} // namespace
