// The handler of unhandled errors: the text with the sender's class, the log file, and one message per error even
// when an error repeats at every paint, from event handlers, paints, queued calls and threads.
#include "TestFiles.h"
#include "TestWait.h"
#include "app/dialogs/uerror.h"
#include "platform/uExceptionHandler.h"
#include "platform/uExceptions.h"
#include "platform/uThread.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace
{

class ErrorHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        LogFile = Dir.filePath("errors.log");
        InstallExceptionHandler();
        AppExceptionHandler().SetErrorLogFile(LogFile);
        AppExceptionHandler().OnShow = [this](const QString &Text) { Shown << Text; };
        Handler.SetErrorLogFile(LogFile);
        Handler.OnShow = [this](const QString &Text) { Shown << Text; };
    }
    void TearDown() override
    {
        QCoreApplication::processEvents();
        AppExceptionHandler().OnShow = nullptr;
        AppExceptionHandler().SetErrorLogFile(QString());
        SetExceptionHandler({});
    }

    QStringList LogLines() const
    {
        const QString Text = QString::fromUtf8(ReadFile(LogFile));
        QStringList Lines = Text.split("\r\n");
        if (!Lines.isEmpty() && Lines.last().isEmpty())
            Lines.removeLast();
        return Lines;
    }
    // The text of a log line after its date, time and three blanks.
    static QString LoggedText(const QString &Line)
    {
        static const QRegularExpression Head(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d   )");
        const QRegularExpressionMatch Match = Head.match(Line);
        return Match.hasMatch() ? Line.mid(Match.capturedLength()) : QString("<no time stamp> ") + Line;
    }

    QTemporaryDir Dir;
    QString LogFile;
    QStringList Shown;
    // A handler of its own for the tests that hand it errors directly.
    TAppExceptionHandler Handler;
};

// A button whose click handler fails.
class TFailingButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void mousePressEvent(QMouseEvent *) override { throw Exception("Нет связи с сервером"); }
};

// A widget whose every paint fails.
class TFailingPaint : public QWidget
{
public:
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++Paints;
        throw Exception("Ошибка рисования");
    }
};

TEST(ErrorTextTest, SenderClassGoesBeforeTheMessage)
{
    EXPECT_EQ(TAppExceptionHandler::ErrorText("TSpeedButtonEx", "Ошибка"), "<b>Класс: TSpeedButtonEx</b><br>Ошибка");
    EXPECT_EQ(TAppExceptionHandler::ErrorText("", "Ошибка"), "Ошибка");
    // The lines of a message stay lines in the message box (the plug-in loader's report ends each with CR LF).
    EXPECT_EQ(TAppExceptionHandler::ErrorText("", "Плагины не загружены:\r\nprobe.velp8: ошибка\r\nx.velp8: нет\r\n"),
              "Плагины не загружены:<br>probe.velp8: ошибка<br>x.velp8: нет");
    EXPECT_EQ(TAppExceptionHandler::ErrorText("TPlugin", "a\nb"), "<b>Класс: TPlugin</b><br>a<br>b");
}

TEST_F(ErrorHandlerTest, ErrorInAClickHandlerIsLoggedAndShownWithTheButtonClass)
{
    TFailingButton Button;
    Button.show();
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(5, 5), Button.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Button, &Press);
    ASSERT_TRUE(WaitUntil([&] { return !Shown.isEmpty(); }));
    const QString Expected = "<b>Класс: QPushButton</b><br>Нет связи с сервером";
    EXPECT_EQ(Shown, QStringList({Expected}));
    ASSERT_EQ(LogLines().size(), 1);
    EXPECT_EQ(LoggedText(LogLines()[0]), Expected);
}

TEST_F(ErrorHandlerTest, ErrorInAPaintIsShownOnceHoweverOftenItRepaints)
{
    TFailingPaint Widget;
    Widget.resize(50, 50);
    Widget.show();
    for (int i = 0; i < 5; ++i)
        Widget.repaint();
    ASSERT_TRUE(WaitUntil([&] { return !Shown.isEmpty(); }));
    // Closing the message repaints the widget, which fails again: still the same error.
    Widget.repaint();
    Widget.repaint();
    QCoreApplication::processEvents();
    EXPECT_GE(Widget.Paints, 2);
    EXPECT_EQ(Shown, QStringList({"<b>Класс: QWidget</b><br>Ошибка рисования"}));
    // Every failed paint is in the log, however few boxes the user saw.
    EXPECT_EQ(LogLines().size(), Widget.Paints);
}

TEST_F(ErrorHandlerTest, TheSameErrorTwiceInAMomentIsLoggedTwiceAndShownOnce)
{
    Handler.Handle("TfMain", "Нет связи с сервером");
    Handler.Handle("TfMain", "Нет связи с сервером");
    const QStringList Lines = LogLines();
    ASSERT_EQ(Lines.size(), 2);
    EXPECT_EQ(LoggedText(Lines[1]), "<b>Класс: TfMain</b><br>Нет связи с сервером");
    ASSERT_TRUE(WaitUntil([&] { return Shown.size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown.size(), 1);
}

TEST_F(ErrorHandlerTest, ErrorInAQueuedCallFromAThreadIsShownWithoutClass)
{
    std::thread Worker([] { QueueToMainThread({}, [] { throw Exception("Ответ сервера не прочитан"); }); });
    Worker.join();
    ASSERT_TRUE(WaitUntil([&] { return !Shown.isEmpty(); }));
    EXPECT_EQ(Shown, QStringList({"Ответ сервера не прочитан"}));
    EXPECT_EQ(LoggedText(LogLines().value(0)), "Ответ сервера не прочитан");
}

TEST_F(ErrorHandlerTest, ErrorsAreAppendedToAnExistingLog)
{
    ASSERT_TRUE(WriteFile(LogFile, "старая строка\r\n"));
    Handler.Handle("", "первая");
    Handler.Handle("TfMain", "вторая");
    const QStringList Lines = LogLines();
    ASSERT_EQ(Lines.size(), 3);
    EXPECT_EQ(Lines[0], "старая строка");
    EXPECT_EQ(LoggedText(Lines[1]), "первая");
    EXPECT_EQ(LoggedText(Lines[2]), "<b>Класс: TfMain</b><br>вторая");
    EXPECT_FALSE(ReadFile(LogFile).startsWith("\xEF\xBB\xBF"));
    ASSERT_TRUE(WaitUntil([&] { return Shown.size() == 2; }));
}

// The log names customers and addresses: a new one is the user's alone from its first line, whatever the umask.
TEST_F(ErrorHandlerTest, ANewLogIsReadableByItsOwnerOnly)
{
    const mode_t Mask = umask(0);
    Handler.Handle("", "первая");
    umask(Mask);
    struct stat Info {
    };
    ASSERT_EQ(stat(QFile::encodeName(LogFile).constData(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 07777, 0600u);
    ASSERT_TRUE(WaitUntil([&] { return Shown.size() == 1; }));
}

TEST_F(ErrorHandlerTest, EmptyMessageWritesNoLineButIsShown)
{
    Handler.Handle("", "");
    ASSERT_TRUE(WaitUntil([&] { return Shown.size() == 1; }));
    EXPECT_EQ(Shown[0], "");
    EXPECT_FALSE(QFile::exists(LogFile));
}

TEST_F(ErrorHandlerTest, LogThatCannotBeWrittenStillShowsTheMessage)
{
    Handler.SetErrorLogFile(Dir.path()); // a folder
    Handler.Handle("", "ошибка без журнала");
    ASSERT_TRUE(WaitUntil([&] { return Shown.size() == 1; }));
}

TEST_F(ErrorHandlerTest, ManyDifferentErrorsAreAllLoggedButOnlyAFewWaitForTheUser)
{
    for (int i = 0; i < 20; ++i)
        Handler.Handle("", QString("ошибка %1").arg(i));
    EXPECT_EQ(LogLines().size(), 20);
    // Counted once nothing waits to be shown any more, so that a message shown late is counted too.
    ASSERT_TRUE(WaitUntil([&] { return Handler.Waiting().isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Handler.Waiting().isEmpty());
    EXPECT_EQ(Shown.size(), TAppExceptionHandler::MaxWaitingMessages);
    EXPECT_EQ(Shown.first(), "ошибка 0");
}

TEST_F(ErrorHandlerTest, ErrorRaisedWhileAMessageIsShownWaitsForIt)
{
    Handler.OnShow = [this](const QString &Text) {
        Shown << Text;
        if (Text == "первая") // an error while the first message box runs its own loop
            Handler.Handle("", "вторая");
    };
    Handler.Handle("", "первая");
    ASSERT_TRUE(WaitUntil([&] { return Shown.size() == 2; }));
    EXPECT_EQ(Shown, QStringList({"первая", "вторая"}));
}

} // namespace
