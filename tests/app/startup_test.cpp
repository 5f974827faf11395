// The program's start: the demo catalog opens the main window behind the splash; bad data folders, missing, damaged
// and foreign catalogs start or end with a message, never a crash; the SQLite hand-over ends the start before any
// window and happens once per restart chain; the login gate.
#include "app/dialogs/uerror.h"
#include "app/main/uAppLogo.h"
#include "controls/usHtmlLabel.h"
#include "core/uCustomer.h"
#include "core/uOrdersData.h"
#include "core/ulanglist.h"
#include "platform/uPlatform.h"
#include "support/mainwindow_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMenu>

using namespace mainwintest;

namespace
{

class StartUpTest : public TMainWindowTest
{
protected:
    // The program is freed while the base fixture's data still exists. The login callbacks are
    // cleared because they are shared and may refer to variables of the test that has just ended.
    void TearDown() override
    {
        FreeCatalogProgram();
        LoginDialogs() = TLoginDialogs();
        TMainWindowTest::TearDown();
    }

    // The list begins with "catalog", where a command line has the program's own name, and the
    // arguments of the test follow it.
    TProgramStart Start(const QStringList &Arguments = {})
    {
        return StartCatalogProgram(QStringList{"catalog"} + Arguments, AppFolder);
    }
    // Stores a local constant as the local database keeps it (enciphered).
    static void SetLocal(TLocalConst Id, const QString &Value)
    {
        AppConst->SetLocalValue(Id, EncryptStoredText(Value));
    }
    // Logs a customer in as the login dialog does.
    static void LogIn(int RightLocked)
    {
        TCustomerRecord Record;
        Record.Name = "Иван Петров";
        Record.Company = "ООО Ромашка";
        Record.Email = "ivan@example.com";
        Record.Number = "C-1";
        Record.RightLocked = RightLocked;
        GetCustomer()->SetLoginData(Record);
    }
    // The swap program of the data folder: a script that writes its arguments into a file.
    QString InstallFakeSwapProgram()
    {
        // Returns the path of the output file, not of the script. The script has to lie in the
        // data folder under the exact helper name to be found.
        const QString Script = PathJoin(AppFolder, FreshenHelperFileName());
        const QString Out = Root.path() + "/swap-args.txt";
        EXPECT_TRUE(WriteFile(Script, QString("#!/bin/sh\necho \"$@\" > '%1'\n").arg(Out).toUtf8()));
        // A newly written file has no right to be executed, and without it the script could not be
        // started.
        QFile::setPermissions(Script, QFile::permissions(Script) | QFile::ExeOwner | QFile::ExeUser);
        return Out;
    }
};

TEST_F(StartUpTest, DemoCatalogOpensTheMainWindowAfterTheSplash)
{
    // These settings have to be written before the start, which takes the window size and the last
    // selected category and product from them.
    ConfigWriteInteger("windows/fMain/SelectedCategory", 12);
    ConfigWriteInteger("windows/fMain/SelectedProduct", 345);
    ConfigWriteInteger("windows/fMain/Width", 1000);
    ConfigWriteInteger("windows/fMain/Height", 700);
    QElapsedTimer Clock;
    Clock.start();
    const TProgramStart Result = Start();
    EXPECT_GE(Clock.elapsed(), 1100); // the splash stays a little over a second
    ASSERT_TRUE(Result.RunLoop);
    ASSERT_TRUE(fMain);
    EXPECT_FALSE(fAppLogo);
    EXPECT_TRUE(fMain->CatalogBuilt());
    EXPECT_TRUE(fMain->isVisible());
    EXPECT_EQ(fMain->size(), QSize(1000, 700));
    EXPECT_EQ(AppConst->SelectedCategoryId(), 12);
    EXPECT_EQ(AppConst->SelectedProductId(), 345);
    EXPECT_EQ(AppExceptionHandler().ErrorLogFile(), DataDir + "errors.log");
    EXPECT_FALSE(fMain->pmMain->actions().isEmpty());
}

// An unreadable catalog still opens the window, with the problem noted there. A foreign marker
// ends the start with one message, but with exit code 0, unlike the failures of the data folder
// and the local database, which end with 1.
TEST_F(StartUpTest, BadCatalogsStillOpenTheWindowOrEndWithAMessage)
{
    struct TCase {
        const char *Name;
        std::function<void(const QString &CatalogFile)> Spoil;
        bool RunLoop;
        bool Message;
    };
    const TCase Cases[] = {
        {"missing", [](const QString &File) { QFile::remove(File); }, true, false},
        {"damaged", [](const QString &File) { WriteFile(File, QByteArray(4096, '\x13')); }, true, false},
        {"truncated",
         [](const QString &File) {
             // The first third stays, so the file still begins like a SQLite database but lacks
             // its later pages.
             QFile F(File);
             F.resize(F.size() / 3);
         },
         true, false},
        {"foreign", [](const QString &File) { SetCatalogValue(File, TCatalogConst::Marker, "подделка"); }, false, true},
        {"nonsense layout",
         [](const QString &File) {
             SetCatalogValue(File, TCatalogConst::WindowLayout, "~~~|FRAME_LEFT^^^left^1^1^0^-9^x|^|FRAME_X^y");
             SetCatalogValue(File, TCatalogConst::RelatedListCount, "1000000000");
         },
         true, false},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Builds the catalog anew for each case, so the damage of one case can't reach the next.
        BuildDemoCatalog(AppFolder, TDemoCatalogOptions::Small());
        Case.Spoil(AppFolder + "/catalog.sqlite3");
        // Made anew in each round, so the number of messages belongs to this case alone.
        TDialogAnswers Answers;
        const TProgramStart Result = Start();
        EXPECT_EQ(Result.RunLoop, Case.RunLoop);
        EXPECT_EQ(Result.ExitCode, 0);
        EXPECT_EQ(Answers.Messages.size(), Case.Message ? 1 : 0);
        if (Case.RunLoop) {
            ASSERT_TRUE(fMain);
            // The missing, damaged and truncated files must name a problem. The nonsense layout
            // must not: the catalog itself opens, and just its settings are unusable.
            EXPECT_EQ(fMain->CatalogProblem().isEmpty(), QString(Case.Name) == "nonsense layout");
        }
        // The window and the catalog must be gone before the next round replaces the catalog file.
        FreeCatalogProgram();
    }
}

TEST_F(StartUpTest, DataFolderThatCannotBeWrittenEndsTheStartWithAMessage)
{
    // A file where the data folder's temp folder belongs: the folders cannot be made.
    ASSERT_TRUE(QDir(AppFolder + "/temp").removeRecursively());
    ASSERT_TRUE(WriteFile(AppFolder + "/temp", "not a folder"));
    TDialogAnswers Answers;
    const TProgramStart Result = Start();
    EXPECT_FALSE(Result.RunLoop);
    EXPECT_EQ(Result.ExitCode, 1);
    ASSERT_EQ(Answers.Messages.size(), 1);
    EXPECT_TRUE(Answers.Messages[0].contains("Папка данных недоступна для записи"));
    EXPECT_FALSE(fMain);
}

TEST_F(StartUpTest, LocalDatabaseThatCannotBeOpenedEndsTheStartWithAMessage)
{
    QFile::remove(AppFolder + "/orders.sqlite3");
    // A folder under the database's name can't be opened as a database, whatever rights the user
    // has. The data folder itself stays writable, so the message can also be looked for in
    // errors.log.
    ASSERT_TRUE(QDir().mkpath(AppFolder + "/orders.sqlite3"));
    TDialogAnswers Answers;
    const TProgramStart Result = Start();
    EXPECT_FALSE(Result.RunLoop);
    EXPECT_EQ(Result.ExitCode, 1);
    ASSERT_EQ(Answers.Messages.size(), 1);
    EXPECT_TRUE(Answers.Messages[0].startsWith("<b>Программа не может начать работу.</b>"));
    EXPECT_TRUE(ReadFile(DataDir + "errors.log").contains("Программа не может начать работу"));
}

// The language chosen earlier has no file left: the window opens in Russian after a message naming the file.
TEST_F(StartUpTest, AChosenLanguageWithoutItsFileIsNamedBeforeTheWindowOpens)
{
    // The part after "@" is the file name that the message must show. Since no such file exists,
    // the current language ends up as "ru".
    ConfigWriteString("lng", "en@catalog.en.po");
    TDialogAnswers Answers;
    const TProgramStart Result = Start();
    EXPECT_TRUE(Result.RunLoop);
    ASSERT_EQ(Answers.Messages.size(), 1);
    EXPECT_TRUE(Answers.Messages[0].contains("«catalog.en.po» не найден")) << Answers.Messages[0].toStdString();
    ASSERT_TRUE(fMain);
    EXPECT_EQ(AppLangList().Current(), "ru");
}

TEST_F(StartUpTest, WaitingSqliteLibraryGoesToTheSwapProgramBeforeAnyWindow)
{
    const QString Out = InstallFakeSwapProgram();
    // The content is no real library. That is enough here, because the start hands the file over
    // without loading it.
    ASSERT_TRUE(WriteFile(AppFolder + "/sqlite3.new", "new library"));
    const TProgramStart Result = Start();
    EXPECT_FALSE(Result.RunLoop);
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_FALSE(fMain);
    EXPECT_FALSE(fAppLogo);
    // The script runs as a process of its own and may finish after Start() has returned. The shell
    // creates the output file before echo fills it, so the wait is for content and not just for
    // the file.
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(Out) && !ReadFile(Out).isEmpty(); }));
    EXPECT_EQ(ReadFile(Out).trimmed(), ("--restart=" + ProgramFileName()).toUtf8());
}

TEST_F(StartUpTest, SqliteHandOverNeedsTheFileAndTheSwapProgramAndHappensOncePerRestart)
{
    struct TCase {
        const char *Name;
        bool NewIsFolder;
        bool Helper;
        QStringList Arguments;
    };
    // Each case breaks one condition and leaves the others met. In the last one both the file and
    // the swap program are there, and the --restart argument alone prevents another hand-over,
    // which could otherwise repeat without end.
    const TCase Cases[] = {
        {"a folder named sqlite3.new", true, true, {}},
        {"no swap program", false, false, {}},
        {"started again by the swap program", false, true, {"--restart=catalog"}},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The name may belong to a file or to a folder from the round before, and each call
        // removes one of the two kinds. A folder left over from the first case would make the file
        // of the second impossible to write.
        QFile::remove(AppFolder + "/sqlite3.new");
        QDir(AppFolder + "/sqlite3.new").removeRecursively();
        QFile::remove(PathJoin(AppFolder, FreshenHelperFileName()));
        if (Case.NewIsFolder)
            ASSERT_TRUE(QDir().mkpath(AppFolder + "/sqlite3.new"));
        else
            ASSERT_TRUE(WriteFile(AppFolder + "/sqlite3.new", "new library"));
        if (Case.Helper)
            InstallFakeSwapProgram();
        const TProgramStart Result = Start(Case.Arguments);
        EXPECT_TRUE(Result.RunLoop);
        EXPECT_TRUE(fMain);
        FreeCatalogProgram();
    }
}

TEST_F(StartUpTest, LoginModeOneAsksForALoginAndClosesWhenNobodyLogsIn)
{
    int Asked = 0;
    // Counts the question but logs nobody in, as if the user had closed the login window.
    LoginDialogs().ShowCustomerLogin = [&] { ++Asked; };
    TDialogAnswers Answers(mrNo); // a closing question would be refused
    const TProgramStart Result = Start();
    EXPECT_EQ(Asked, 1);
    EXPECT_FALSE(Result.RunLoop);
    EXPECT_EQ(Result.ExitCode, 0);
    // The window object does exist at this point. It was built and then closed without running, so
    // the test looks at Closed() and not for a missing window.
    ASSERT_TRUE(fMain);
    EXPECT_TRUE(fMain->Closed());
    EXPECT_TRUE(Answers.Messages.isEmpty());
}

TEST_F(StartUpTest, LoginModeOneWithALoginShowsTheCustomer)
{
    LoginDialogs().ShowCustomerLogin = [] { LogIn(0); };
    const TProgramStart Result = Start();
    ASSERT_TRUE(Result.RunLoop);
    // The title shows the company and not the person's name. The customer panel takes HTML, so the
    // angle brackets around the address must arrive there as &lt; and &gt;.
    EXPECT_EQ(fMain->windowTitle(),
              "Демо каталог товаров (ООО Ромашка) [Обновление от " + AppConst->CatalogDate() + "]");
    EXPECT_TRUE(fMain->pCustomerInfo->Caption().contains("ООО Ромашка &lt;ivan@example.com&gt;"));
}

TEST_F(StartUpTest, OtherLoginModesAskNobody)
{
    AppConst->LoadLocalConst();
    // The mode has to be stored before the start, which decides by it whether to ask for a login.
    SetLocal(TLocalConst::LoginMode, "2");
    int Asked = 0;
    LoginDialogs().ShowCustomerLogin = [&] { ++Asked; };
    EXPECT_TRUE(Start().RunLoop);
    EXPECT_EQ(Asked, 0);
}

// What counts is the lock after the activation. Confirmed with the lock at 0 runs, while confirmed
// with the lock still at 1 closes the window just like a refusal. An account without a lock runs
// and is not asked to activate.
TEST_F(StartUpTest, LockedAccountStaysOnlyWhenTheActivationClearsTheLock)
{
    struct TCase {
        int Locked;
        bool Confirmed;
        int LockedAfter;
        bool RunLoop;
    };
    // Any lock but 0 is a lock (a lock of 2 no longer leaves a window that is neither run nor closed).
    const TCase Cases[] = {
        {1, true, 0, true}, {1, true, 1, false}, {1, false, 1, false}, {2, false, 2, false}, {0, false, 0, true}};
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(QString("lock %1 confirmed %2").arg(Case.Locked).arg(Case.Confirmed).toStdString());
        AppConst->LoadLocalConst();
        LogIn(Case.Locked);
        int Checked = 0;
        // The customer is already logged in before the start, so the login callback has nothing to
        // do.
        LoginDialogs().ShowCustomerLogin = [] {};
        // Stands in for the activation window: it sets the lock this case ends with and returns
        // the user's answer separately, so the two can disagree.
        LoginDialogs().ShowCustomerAuthValidate = [&] {
            ++Checked;
            GetCustomer()->SetRightLocked(Case.LockedAfter);
            return Case.Confirmed;
        };
        const TProgramStart Result = Start();
        EXPECT_EQ(Result.RunLoop, Case.RunLoop);
        EXPECT_EQ(Checked, Case.Locked != 0 ? 1 : 0);
        ASSERT_TRUE(fMain);
        EXPECT_EQ(fMain->Closed(), !Case.RunLoop);
        FreeCatalogProgram();
        // The customer is shared between rounds, so the lock and the login of this case must not
        // be carried into the next.
        GetCustomer()->Logout();
    }
}

} // namespace
