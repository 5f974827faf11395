// The updater: the library swap in a scratch folder (plain, read-only files, a read-only folder, a failing second
// rename with its rollback), the checks of "--restart=", the built program run in a scratch folder, and the whole
// hand-over of the built client and swap program.
#include "TestFiles.h"
#include "TestLocks.h"
#include "TestWait.h"

#include "platform/uPlatform.h"
#include "updater/uFreshen.h"
#include "updater/uFreshenWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace
{

// Tests the swap of a waiting sqlite3.new into sqlite3.dll and the start of the main program that
// follows, from the bare file moves up to the real executables. Each test works in a temporary
// folder of its own, which holds the files the swap sees. The in-process tests call the swap
// directly, through the window or through Run, which replaces the start of a program by a
// recorder, and then compare file contents, messages and recorded starts. The derived fixtures
// copy built executables into the folder and judge them from outside, by exit codes, files and
// /proc.
class Freshen : public testing::Test
{
protected:
    QString Path(const QString &Name) const { return QDir(FFolder.path()).filePath(Name); }
    // A failed assertion leaves just this helper: the test is marked as failed, but its body goes
    // on with the next statement.
    void Put(const QString &Name, const QByteArray &Data) { ASSERT_TRUE(WriteFile(Path(Name), Data)); }
    QByteArray Content(const QString &Name) const { return ReadFile(Path(Name)); }
    bool Exists(const QString &Name) const { return QFileInfo::exists(Path(Name)); }
    // The execute bit matters even where nothing is really started, because a main program without
    // it is reported as not found.
    void PutMainProgram()
    {
        Put(QStringLiteral("catalog"), "#!/bin/sh\n");
        QFile::setPermissions(Path(QStringLiteral("catalog")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Runs the updater's work; records what it would start.
    QString Run(const std::optional<QString> &RestartName, const QStringList &Arguments,
                const TFreshenFileOps &Ops = TFreshenFileOps::System())
    {
        // A missing option is passed as a null pointer and so stays distinct from an empty name,
        // which counts as a given name and is refused.
        return RunFreshen(
            FFolder.path(), RestartName ? &*RestartName : nullptr, Arguments,
            [this](const QString &Program, const QStringList &Args) {
                // Started grows with each run while StartedArguments keeps the last list, so a
                // test that runs more than once has to clear Started itself.
                Started << Program;
                StartedArguments = Args;
                // Claims success without creating a process, so a message returned by Run does not
                // come from a failed start.
                return true;
            },
            Ops);
    }

    QTemporaryDir FFolder;
    QStringList Started;
    QStringList StartedArguments;
};

TEST_F(Freshen, SwapPutsTheNewLibraryInPlaceAndKeepsTheOldOne)
{
    struct TCase {
        bool Old;
        bool Lib;
    };
    // The three cases are a library without a backup, a library with an older backup, and no
    // library at all. In the second, "LIB" replaces "OLDER" in sqlite3.old while "NEW" takes the
    // library's name.
    for (const TCase c : {TCase{false, true}, TCase{true, true}, TCase{false, false}}) {
        // The cases share one folder, so it is emptied and made again at the same path. Otherwise
        // the backup left by the second case would make the third fail, which expects no
        // sqlite3.old.
        QDir(FFolder.path()).removeRecursively();
        QDir().mkpath(FFolder.path());
        Put(QStringLiteral("sqlite3.new"), "NEW");
        if (c.Lib)
            Put(QStringLiteral("sqlite3.dll"), "LIB");
        if (c.Old)
            Put(QStringLiteral("sqlite3.old"), "OLDER");
        const TSwapResult result = SwapLibraryFiles(FFolder.path());
        EXPECT_TRUE(result.Attempted);
        EXPECT_TRUE(result.Swapped);
        EXPECT_EQ(result.Error, QString());
        EXPECT_FALSE(Exists(QStringLiteral("sqlite3.new")));
        EXPECT_EQ(Content(QStringLiteral("sqlite3.dll")), QByteArray("NEW"));
        EXPECT_EQ(Content(QStringLiteral("sqlite3.old")), c.Lib ? QByteArray("LIB") : QByteArray());
        // Comparing contents is not enough here, since an empty backup would pass for a missing
        // one.
        EXPECT_EQ(Exists(QStringLiteral("sqlite3.old")), c.Lib);
    }
}

TEST_F(Freshen, WithoutANewLibraryNothingChangesButTheRestartStillRuns)
{
    Put(QStringLiteral("sqlite3.dll"), "LIB");
    PutMainProgram();
    // Attempted tells "nothing to do" apart from a swap that was tried and failed, and only the
    // latter may hold back the restart.
    EXPECT_FALSE(SwapLibraryFiles(FFolder.path()).Attempted);
    EXPECT_EQ(Run(QStringLiteral("catalog"), {QStringLiteral("--restart=catalog")}), QString());
    EXPECT_EQ(Started, QStringList{Path(QStringLiteral("catalog"))});
    EXPECT_EQ(Content(QStringLiteral("sqlite3.dll")), QByteArray("LIB"));
}

TEST_F(Freshen, ReadOnlyFilesAreSwappedSinceTheFolderDecides)
{
    for (const char *name : {"sqlite3.new", "sqlite3.dll", "sqlite3.old"}) {
        // Each file holds its own original name, so the contents afterwards show which file went
        // where.
        Put(QString::fromLatin1(name), name);
        // Renaming or removing a file changes the folder's entries and needs write permission on
        // the folder, not on the file. The read bit stays so that the checks below can read the
        // contents.
        QFile::setPermissions(Path(QString::fromLatin1(name)), QFile::ReadOwner | QFile::ReadGroup);
    }
    EXPECT_TRUE(SwapLibraryFiles(FFolder.path()).Swapped);
    EXPECT_EQ(Content(QStringLiteral("sqlite3.dll")), QByteArray("sqlite3.new"));
    EXPECT_EQ(Content(QStringLiteral("sqlite3.old")), QByteArray("sqlite3.dll"));
}

TEST_F(Freshen, ReadOnlyFolderLeavesEverythingAndStartsNothing)
{
    Put(QStringLiteral("sqlite3.new"), "NEW");
    Put(QStringLiteral("sqlite3.dll"), "LIB");
    Put(QStringLiteral("sqlite3.old"), "OLDER");
    PutMainProgram();
    // Declared outside the block because the lock lives only inside it, while the checks come
    // after it.
    QString message;
    {
        TLockedPath lock(FFolder.path());
        if (!lock.Locked())
            GTEST_SKIP() << "the scratch folder cannot be made read-only here";
        message = Run(QStringLiteral("catalog"), {QStringLiteral("--restart=catalog")});
    }
    // The old backup has to make way before the library can take its name, so it is the file the
    // message must mention.
    EXPECT_TRUE(message.contains(QStringLiteral("sqlite3.old"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("не запущена"))) << message.toStdString();
    // sqlite3.new is still waiting, and a client started now would hand over to the updater again.
    EXPECT_TRUE(Started.isEmpty());
    EXPECT_EQ(Content(QStringLiteral("sqlite3.new")), QByteArray("NEW"));
    EXPECT_EQ(Content(QStringLiteral("sqlite3.dll")), QByteArray("LIB"));
    EXPECT_EQ(Content(QStringLiteral("sqlite3.old")), QByteArray("OLDER"));
}

TEST_F(Freshen, NewLibraryThatCannotMoveIsRolledBackAndNothingStarts)
{
    Put(QStringLiteral("sqlite3.new"), "NEW");
    Put(QStringLiteral("sqlite3.dll"), "LIB");
    PutMainProgram();
    QString message;
    {
        // Locking the new file alone lets the library move to sqlite3.old and makes the next move
        // fail, which forces the rollback. The locked file cannot be put aside either, so it keeps
        // its name and the restart is held back.
        TLockedPath lock(Path(QStringLiteral("sqlite3.new")));
        if (!lock.Locked())
            GTEST_SKIP() << "a file cannot be made immutable here";
        message = Run(QStringLiteral("catalog"), {});
    }
    EXPECT_TRUE(message.contains(QStringLiteral("возвращена"))) << message.toStdString();
    EXPECT_TRUE(Started.isEmpty());
    EXPECT_EQ(Content(QStringLiteral("sqlite3.dll")), QByteArray("LIB"));
    EXPECT_EQ(Content(QStringLiteral("sqlite3.new")), QByteArray("NEW"));
}

// File operations that fail at chosen renames (counted from 1), and otherwise act on the files.
TFreshenFileOps FailingRenames(QList<int> Failing)
{
    TFreshenFileOps ops = TFreshenFileOps::System();
    // The counter is shared through a pointer, so copies of the operations count on together, and
    // the lambda can raise it although its captures are constant.
    auto count = std::make_shared<int>(0);
    // Taken before Rename is replaced, so that the wrapper calls the real operation and not
    // itself.
    auto rename = ops.Rename;
    ops.Rename = [=](const QString &From, const QString &To, QString &Error) {
        // Failing calls are counted too. With {2, 3} the first rename reaches the files, the
        // second and third are refused, and a fourth would pass again.
        if (Failing.contains(++*count)) {
            Error = QStringLiteral("отказано");
            return false;
        }
        return rename(From, To, Error);
    };
    return ops;
}

TEST_F(Freshen, SecondRenameFailingRollsBackAndPutsTheNewLibraryAside)
{
    Put(QStringLiteral("sqlite3.new"), "NEW");
    Put(QStringLiteral("sqlite3.dll"), "LIB");
    PutMainProgram();
    // Rename 1 moves the library to sqlite3.old, rename 2 should bring in the new one and is
    // refused, and rename 3 brings the old one back. Only the second fails here, so the rollback
    // succeeds.
    const QString message = Run(QStringLiteral("catalog"), {QStringLiteral("--restart=catalog")}, FailingRenames({2}));
    EXPECT_TRUE(message.contains(QStringLiteral("Прежняя библиотека возвращена на место."))) << message.toStdString();
    EXPECT_EQ(Content(QStringLiteral("sqlite3.dll")), QByteArray("LIB"));
    EXPECT_FALSE(Exists(QStringLiteral("sqlite3.new")));
    EXPECT_EQ(Content(FailedNewFileName()), QByteArray("NEW"));
    // The new library is out of the way, so the restarted program does not hand over again.
    EXPECT_EQ(Started, QStringList{Path(QStringLiteral("catalog"))});
}

TEST_F(Freshen, FailedRollbackIsReported)
{
    Put(QStringLiteral("sqlite3.new"), "NEW");
    Put(QStringLiteral("sqlite3.dll"), "LIB");
    // Refusing rename 3 as well stops the rollback itself, after the library has already left its
    // place.
    const TSwapResult result = SwapLibraryFiles(FFolder.path(), FailingRenames({2, 3}));
    EXPECT_FALSE(result.Swapped);
    EXPECT_TRUE(result.Error.contains(QStringLiteral("Не удалось вернуть прежнюю библиотеку")))
        << result.Error.toStdString();
    // The old library must still exist under its backup name, from which it can be restored by
    // hand.
    EXPECT_EQ(Content(QStringLiteral("sqlite3.old")), QByteArray("LIB"));
}

TEST_F(Freshen, RestartAcceptsOnlyTheMainProgramOfItsOwnFolder)
{
    PutMainProgram();
    // This file exists in the folder, so refusing its name below does not depend on a missing
    // file.
    Put(QStringLiteral("freshen"), "#!/bin/sh\n");
    QString error;
    EXPECT_EQ(RestartProgramPath(FFolder.path(), QStringLiteral("catalog"), error), Path(QStringLiteral("catalog")));
    // Apart from the empty text, the names try folder parts, an absolute path, shell text,
    // trailing blanks, other letter case and another file of the folder. Acceptance therefore has
    // to be an exact match.
    for (const char *hostile : {"", "../catalog", "./catalog", "/bin/sh", "sh", "catalog;rm -rf ~", "catalog ",
                                "CATALOG", "freshen", "sub/catalog", "catalog\n"}) {
        // Cleared in each round, so that the check below proves that this very call set the text.
        error.clear();
        EXPECT_EQ(RestartProgramPath(FFolder.path(), QString::fromUtf8(hostile), error), QString()) << hostile;
        EXPECT_FALSE(error.isEmpty()) << hostile;
        Started.clear();
        const QString message = Run(QString::fromUtf8(hostile), {});
        EXPECT_TRUE(Started.isEmpty()) << hostile;
        // A refused name has its own wording, different from the "не найдена" of an accepted name
        // whose file is missing.
        EXPECT_TRUE(message.contains(QStringLiteral("не запускается"))) << hostile;
    }
}

TEST_F(Freshen, MissingOrNonExecutableMainProgramIsReportedOnce)
{
    QString error;
    EXPECT_EQ(RestartProgramPath(FFolder.path(), QStringLiteral("catalog"), error), QString());
    EXPECT_TRUE(error.contains(QStringLiteral("не найдена")));
    Put(QStringLiteral("catalog"), "data");
    // The file now exists but lacks the execute bit, which must give the same report as no file at
    // all.
    QFile::setPermissions(Path(QStringLiteral("catalog")), QFile::ReadOwner | QFile::WriteOwner);
    const QString message = Run(QStringLiteral("catalog"), {QStringLiteral("--restart=catalog")});
    // Counting the phrase catches a message that carries the same reason twice, which a plain
    // search would let pass.
    EXPECT_EQ(message.count(QStringLiteral("не найдена")), 1);
    EXPECT_TRUE(Started.isEmpty());
}

TEST_F(Freshen, RestartGetsEveryArgumentInOrder)
{
    PutMainProgram();
    const QStringList arguments{QStringLiteral("--restart=catalog"), QStringLiteral("--x")};
    EXPECT_EQ(RestartOption(arguments), QStringLiteral("catalog"));
    // Without the option there is no value at all, not an empty one.
    EXPECT_EQ(RestartOption({QStringLiteral("--x")}), std::nullopt);
    EXPECT_EQ(Run(RestartOption(arguments), arguments), QString());
    // The list is passed on whole, including the restart option itself, by which the started
    // program can tell that it comes back from the updater.
    EXPECT_EQ(StartedArguments, arguments);
}

TEST_F(Freshen, WindowRunsTheSwapOnceAfterBeingShownAndReportsOnce)
{
    Put(QStringLiteral("sqlite3.new"), "NEW");
    PutMainProgram();
    // "nothing" is not an accepted program name, so the swap succeeds and the refused restart
    // supplies the one failure to report.
    TfMain window(FFolder.path(), QStringLiteral("nothing"), {});
    EXPECT_EQ(window.size(), QSize(432, 73));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Обновление исполняемых файлов каталога"));
    QStringList reports;
    window.ReportFailure = [&](const QString &Message) { reports << Message; };
    window.StartProgram = [&](const QString &, const QStringList &) { return true; };
    auto *timer = window.findChild<QTimer *>(QStringLiteral("StartTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 5000);
    EXPECT_FALSE(timer->isActive());
    // The real pause of 5000 ms has been checked above. It is shortened before the window is
    // shown, because showing it is what sets the timer going.
    timer->setInterval(1);
    window.show();
    // The window closes by itself once the work is done, so its disappearance marks the end of the
    // run.
    EXPECT_TRUE(WaitUntil([&] { return !window.isVisible(); }, 5000));
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(Content(QStringLiteral("sqlite3.dll")), QByteArray("NEW"));
}

// The built program, copied into a scratch folder with a stand-in main program that records its arguments.
class FreshenProgram : public Freshen
{
protected:
    void SetUp() override
    {
        // The program is given no folder on its command line and is expected to work on the files
        // beside it, so a copy has to lie in the scratch folder.
        const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/libfreshen");
        ASSERT_TRUE(QFile::copy(built, Path(QStringLiteral("freshen"))));
        // The script writes one argument per line to a temporary name and then renames it. The
        // file "started" thus appears complete, and a test waiting for it cannot read half a list.
        Put(QStringLiteral("catalog"),
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                .arg(Path(QStringLiteral("started")))
                .toUtf8());
        QFile::setPermissions(Path(QStringLiteral("catalog")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    int RunProgram(const QStringList &Arguments)
    {
        QProcess process;
        process.start(Path(QStringLiteral("freshen")), Arguments);
        // The limit has to exceed the window's pause of 5000 ms. A program that could not be
        // started fails here too.
        EXPECT_TRUE(process.waitForFinished(30000));
        return process.exitCode();
    }
};

TEST_F(FreshenProgram, WithoutNewLibraryEndsAtOnceAndStartsNothing)
{
    // The executable leaves early when no new library waits, whereas the in-process Run still
    // restarts the main program in that case.
    EXPECT_EQ(RunProgram({QStringLiteral("--restart=catalog")}), 0);
    EXPECT_FALSE(Exists(QStringLiteral("started")));
}

TEST_F(FreshenProgram, SwapsAndRestartsTheMainProgramWithItsArguments)
{
    Put(QStringLiteral("sqlite3.new"), "NEW");
    Put(QStringLiteral("sqlite3.dll"), "LIB");
    EXPECT_EQ(RunProgram({QStringLiteral("--restart=catalog"), QStringLiteral("--x")}), 0);
    EXPECT_EQ(Content(QStringLiteral("sqlite3.dll")), QByteArray("NEW"));
    EXPECT_EQ(Content(QStringLiteral("sqlite3.old")), QByteArray("LIB"));
    // The script is a process of its own and may still be working when the updater has already
    // ended, hence the wait.
    EXPECT_TRUE(WaitUntil([&] { return Exists(QStringLiteral("started")); }, 10000));
    EXPECT_EQ(Content(QStringLiteral("started")), QByteArray("--restart=catalog\n--x\n"));
}

// The shipped pair: the client and the swap program copied side by side into a scratch folder, as the build and the
// demo place them.
class FreshenHandOver : public Freshen
{
protected:
    void SetUp() override
    {
        const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/");
        for (const QString &name : {QStringLiteral("catalog"), FreshenHelperFileName()})
            ASSERT_TRUE(QFile::copy(bin + name, Path(name))) << name.toStdString();
    }
    void TearDown() override
    {
        // The restarted client is not a child of the test, so it has to be found and ended here.
        // This also happens after a failed assertion, before the folder is removed.
        for (const qint64 pid : Running(QStringLiteral("catalog")))
            ::kill(pid_t(pid), SIGKILL);
    }
    // The processes started from the scratch folder's copy of Name.
    QList<qint64> Running(const QString &Name) const
    {
        QList<qint64> result;
        // The link in /proc holds the resolved path, so a scratch folder reached through a
        // symbolic link would not match without this.
        const QString program = QFileInfo(Path(Name)).canonicalFilePath();
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            // Only the numeric entries of /proc stand for processes.
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == program)
                result << pid;
        }
        return result;
    }
};

TEST_F(FreshenHandOver, AWaitingLibraryMakesTheClientHandOverAndComeBackAfterTheSwap)
{
    Put(QStringLiteral("sqlite3.new"), "NEW");
    Put(QStringLiteral("sqlite3.dll"), "LIB");
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No display is needed this way. The updater and the restarted client inherit these variables,
    // so HOME keeps their per-user files in the scratch folder as well.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), FFolder.path());
    client.setProcessEnvironment(environment);
    // The programs it starts outlive it and inherit its output: a closed pipe there would end them.
    client.setStandardOutputFile(QProcess::nullDevice());
    client.setStandardErrorFile(QProcess::nullDevice());
    client.start(Path(QStringLiteral("catalog")), {});
    // The client ends before any window, leaving the swap to the program beside it.
    ASSERT_TRUE(client.waitForFinished(30000));
    EXPECT_EQ(client.exitCode(), 0);
    // This relies on the updater's pause: the client has ended, but the swap must not have
    // happened yet.
    EXPECT_EQ(Content(QStringLiteral("sqlite3.dll")), QByteArray("LIB"));
    // After its pause the swap program puts the new library in place and starts the client again, told so.
    ASSERT_TRUE(WaitUntil([&] { return Content(QStringLiteral("sqlite3.dll")) == QByteArray("NEW"); }, 30000));
    // The restarted client's command line (a process seen at the very start of its life may not show it yet).
    QByteArray commandLine;
    // The process list is read anew at each try, since the restarted client may not exist yet at
    // the first.
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const qint64 pid : Running(QStringLiteral("catalog"))) {
                QFile proc(QStringLiteral("/proc/%1/cmdline").arg(pid));
                if (proc.open(QIODevice::ReadOnly))
                    commandLine = proc.readAll();
                if (!commandLine.isEmpty())
                    return true;
            }
            return false;
        },
        30000));
    EXPECT_EQ(Content(QStringLiteral("sqlite3.old")), QByteArray("LIB"));
    EXPECT_FALSE(Exists(QStringLiteral("sqlite3.new")));
    // The kernel separates the arguments with zero bytes, and spaces keep the text whole when a
    // failure prints it.
    commandLine.replace('\0', ' ');
    EXPECT_TRUE(commandLine.contains("--restart=catalog")) << commandLine.toStdString();
}

} // namespace
