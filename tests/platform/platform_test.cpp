// Tests of the platform services: path joining, program folders, writable test, per-user folder, process start,
// link opening refusals, debug output, machine id and updater file names.
#include "platform/uPlatform.h"

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include "TestFiles.h"
#include <unistd.h>

namespace
{

// Restores an environment variable when the test ends.
class EnvGuard
{
public:
    // The set flag is taken separately because qgetenv returns an empty array both for an unset
    // variable and for one set to nothing.
    explicit EnvGuard(const char *name) : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name)) {}
    // A variable that was absent is removed again, not left behind as an empty one.
    ~EnvGuard() { FHad ? qputenv(FName, FOld) : qunsetenv(FName); }

private:
    // Only the pointer is kept, so the name must outlive the guard; a string literal does.
    const char *FName;
    bool FHad;
    QByteArray FOld;
};

} // namespace

TEST(PlatformPaths, JoinUsesExactlyOneSeparator)
{
    struct Case {
        QString folder, name, expected;
    };
    // Separators on both sides collapse, so "a/" and "/b" give "a/b". An empty folder adds none,
    // otherwise the relative "b" would turn into the absolute "/b".
    const Case cases[] = {
        {"a", "b", "a/b"},
        {"a/", "b", "a/b"},
        {"a/", "/b", "a/b"},
        {"", "b", "b"},
        {"/x/y", "c.txt", "/x/y/c.txt"},
        {"/x/", "images/product", "/x/images/product"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PathJoin(c.folder, c.name), c.expected) << c.folder.toStdString() << " + " << c.name.toStdString();
    EXPECT_EQ(IncludeTrailingPathDelimiter("/x"), "/x/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/x/"), "/x/");
    // The empty path stays empty for the same reason: a lone "/" would name the root folder.
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "");
}

TEST(PlatformPaths, ProgramFolderAndNamesDescribeTheRunningExecutable)
{
    // The expected text is the name of the test executable itself, so renaming that target breaks
    // this check as well as the default names expected from UserDataDir() and UpdaterFileName().
    EXPECT_EQ(ProgramBaseName(), "platform_platform_test");
    EXPECT_EQ(ProgramFileName(), "platform_platform_test");
    EXPECT_TRUE(ProgramDir().endsWith('/'));
    EXPECT_TRUE(QFileInfo(ProgramDir() + ProgramFileName()).isExecutable());
    EXPECT_EQ(ProgramDir() + ProgramFileName(), ProgramFilePath());
}

TEST(PlatformFolders, WritableTest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(IsFolderWritable(dir.path()));
    // Hidden entries are listed too, so a leftover probe file whose name starts with a dot would
    // also be noticed.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << "the probe file must be removed";
    EXPECT_FALSE(IsFolderWritable(dir.filePath("missing")));
    WriteFile(dir.filePath("plain"), "x");
    // The path exists but is a file, so existence alone must not count as writable.
    EXPECT_FALSE(IsFolderWritable(dir.filePath("plain")));

    // Permission bits do not stop root, so the last check would fail there. The skip leaves the
    // test at this point, after the checks that hold for every user.
    if (geteuid() == 0)
        GTEST_SKIP() << "root can write into read-only folders";
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(locked));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(IsFolderWritable(locked));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(PlatformFolders, UserDataDirFollowsXdgDataHome)
{
    // Declared before the variable is changed, so the old value is captured first and comes back
    // however the test ends.
    EnvGuard guard("XDG_DATA_HOME");
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    EXPECT_EQ(UserDataDir("catalog"), dir.path() + "/catalog/");
    // Without an argument the program's base name serves as the folder name.
    EXPECT_EQ(UserDataDir(), dir.path() + "/platform_platform_test/");
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/catalog")) << "the folder is only named, not created";
}

TEST(PlatformProcess, StartsWithoutShellAndPassesArgumentsLiterally)
{
    QTemporaryDir dir;
    // Shell syntax in an argument must arrive as plain text: touch creates a file of exactly that name.
    const QString name = dir.filePath("a b;$(echo x)*");
    ASSERT_TRUE(StartDetachedProcess("/usr/bin/touch", {name}));
    // A detached process gives nothing to wait on, so the file is polled for every 20 ms, for at
    // most 20 seconds.
    QDeadlineTimer deadline(20000);
    while (!QFileInfo::exists(name) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(name));
    // Exactly one file shows that the argument was not split at the space or the semicolon, which
    // would have left files under other names.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    EXPECT_FALSE(StartDetachedProcess(dir.filePath("no-such-program"), {}));
}

// Stands in for the desktop's handlers: records what would have been opened.
class TUrlRecorder : public QObject
{
    Q_OBJECT

public:
    // A list rather than a single address, so that opening the same link twice shows up as a wrong
    // size.
    QList<QUrl> Opened;

public slots:
    // QDesktopServices calls this by its name through the meta-object system, so it has to remain
    // a slot with this spelling and signature.
    void Open(const QUrl &url) { Opened << url; }
};

TEST(PlatformLinks, OpensWebAndMailAddressesAndLocalDocuments)
{
    TUrlRecorder recorder;
    // Handlers are registered per scheme. Each scheme used below needs one, or the link would go
    // to the real desktop.
    for (const char *scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::setUrlHandler(scheme, &recorder, "Open");
    struct Case {
        const char *url, *opened;
    };
    // Besides trimming and percent-encoding, the mail cases pin how parameters are matched: names
    // are compared after decoding and without case, so %61ttach is dropped as attach. Of Subject=S
    // and subject=T the first wins and keeps its spelling. An encoded %3F still ends the address,
    // so what follows it is dropped too. The %26 in a body stays encoded, since a bare & would
    // start a new parameter.
    const Case cases[] = {
        {"https://example.com/catalog?id=5", "https://example.com/catalog?id=5"},
        {"HTTP://Example.com/", "http://example.com/"},
        {"https://example.com/прайс лист.pdf",
         "https://example.com/%D0%BF%D1%80%D0%B0%D0%B9%D1%81%20%D0%BB%D0%B8%D1%81%D1%82.pdf"},
        {" https://example.com/a|b ", "https://example.com/a%7Cb"},
        {"mailto:sales@example.com", "mailto:sales@example.com"},
        // Mail links from server texts keep only addresses, subject and body: no attached local files.
        {"mailto:sales@example.com?subject=Order%201&body=Hi%26bye&attach=/etc/passwd&cc=x@example.com",
         "mailto:sales@example.com?subject=Order%201&body=Hi%26bye"},
        {"mailto:a@example.com,b@example.com?ATTACHMENT=~/.ssh/id_rsa&Subject=S&subject=T&Attach=x",
         "mailto:a@example.com,b@example.com?Subject=S"},
        {"mailto:a@example.com%3Fattach=/etc/passwd", "mailto:a@example.com"},
        {"MAILTO:a@example.com?%61ttach=/etc/passwd&body=%D0%97%D0%B0%D0%BA%D0%B0%D0%B7",
         "mailto:a@example.com?body=%D0%97%D0%B0%D0%BA%D0%B0%D0%B7"},
    };
    for (const Case &c : cases) {
        // Cleared each round, so a size of one means that this very link was opened once; the
        // ASSERT also protects the at(0) after it.
        recorder.Opened.clear();
        EXPECT_TRUE(OpenUrl(QString::fromUtf8(c.url))) << c.url;
        ASSERT_EQ(recorder.Opened.size(), 1) << c.url;
        // The fully encoded form is compared because the default text form of QUrl may show some
        // escapes decoded and hide a difference.
        EXPECT_EQ(recorder.Opened.at(0).toString(QUrl::FullyEncoded), QString::fromUtf8(c.opened));
    }

    QTemporaryDir dir;
    const QString document = dir.filePath("заказ 1.pdf");
    WriteFile(document, "%PDF");
    recorder.Opened.clear();
    EXPECT_TRUE(OpenDocument(document));
    ASSERT_EQ(recorder.Opened.size(), 1);
    // The space and the Cyrillic letters must survive the trip from path to file URL and back.
    EXPECT_EQ(recorder.Opened.at(0).toLocalFile(), document);
    // The handler table belongs to the whole process, while the recorder lives only in this test.
    for (const char *scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(scheme);
}

TEST(PlatformLinks, RefusesSchemesAndFilesItMustNotOpen)
{
    // Local files are refused here both as a file: URL and as a bare path, although OpenDocument
    // accepts an existing file: the two entry points have different rules.
    for (const char *url : {"javascript:alert(1)", "file:///etc/passwd", "ftp://example.com/x", "", "not a url",
                            "smb://host/share", "/etc/passwd"})
        EXPECT_FALSE(OpenUrl(url)) << url;
    QTemporaryDir dir;
    EXPECT_FALSE(OpenDocument(dir.filePath("missing.pdf")));
    EXPECT_FALSE(OpenDocument(dir.path())) << "a folder is not a document";
    EXPECT_FALSE(OpenDocument(""));
}

TEST(PlatformDebug, DebugOutputWritesOneLineToStderr)
{
    testing::internal::CaptureStderr();
    DebugOutput(QString::fromUtf8("проверка 1"));
    // The newline is added by DebugOutput; the text passed in has none.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "проверка 1\n");
}

TEST(PlatformMachineId, HashedStableAndFallingBack)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("machine-id"), second = dir.filePath("dbus-id");
    // The "user" folder does not exist yet, so storing a generated id has to create it as well.
    const QString fallback = dir.filePath("user/machine-id");
    WriteFile(first, "0123456789abcdef0123456789abcdef\n");
    WriteFile(second, "fedcba9876543210fedcba9876543210\n");

    const QString id = MachineIdFromFiles({first, second}, fallback);
    EXPECT_EQ(id.size(), 32);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(id).hasMatch()) << id.toStdString();
    EXPECT_NE(id, "0123456789abcdef0123456789abcdef") << "the raw machine id must not be used";
    // The same input must give the same id on every call, and the fallback is not even created
    // while a listed file supplies one.
    EXPECT_EQ(MachineIdFromFiles({first, second}, fallback), id);
    EXPECT_FALSE(QFileInfo::exists(fallback));

    // A missing or empty first file moves on to the next one.
    const QString fromSecond = MachineIdFromFiles({dir.filePath("missing"), second}, fallback);
    EXPECT_NE(fromSecond, id);
    // A lone newline counts as empty, so the result must equal the one derived from the second
    // file.
    WriteFile(first, "\n");
    EXPECT_EQ(MachineIdFromFiles({first, second}, fallback), fromSecond);

    // Without any machine id, a generated id is kept and reused.
    const QString generated = MachineIdFromFiles({dir.filePath("missing")}, fallback);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(generated).hasMatch());
    // The stored text is the returned id itself: unlike an id read from the listed files, it is
    // not hashed again, or the next call would give another value.
    EXPECT_EQ(ReadFile(fallback).trimmed(), generated.toLatin1());
    EXPECT_EQ(MachineIdFromFiles({dir.filePath("missing")}, fallback), generated);

    // A damaged stored id is replaced.
    WriteFile(fallback, "garbage");
    // With no files listed the call goes straight to the fallback, whose text is not a valid id; a
    // new one is generated and written over it.
    const QString replaced = MachineIdFromFiles({}, fallback);
    EXPECT_NE(replaced, generated);
    EXPECT_EQ(ReadFile(fallback).trimmed(), replaced.toLatin1());

    EXPECT_EQ(MachineId(), MachineId());
    // The value depends on the computer running the test, so only its length and its stability can
    // be checked.
    EXPECT_EQ(MachineId().size(), 32);
}

TEST(PlatformFileNames, UpdaterAndSqliteSwapNames)
{
    struct Case {
        QString windows, here;
    };
    // Only the .exe ending is cut, in either letter case, and the rest keeps its case:
    // "Catalogupdate.EXE" gives "Catalogupdate". Other endings such as .dll stay.
    const Case cases[] = {{"libfreshen.exe", "libfreshen"},
                          {"catalogupdate.exe", "catalogupdate"},
                          {"Catalogupdate.EXE", "Catalogupdate"},
                          {"sqlite3.dll", "sqlite3.dll"},
                          {"freshen", "freshen"}};
    for (const Case &c : cases)
        EXPECT_EQ(PlatformExecutableName(c.windows), c.here) << c.windows.toStdString();
    EXPECT_EQ(FreshenHelperFileName(), "libfreshen");
    EXPECT_EQ(UpdaterFileName("catalog"), "catalogupdate");
    // The default is the program's base name with "update" appended, just as "catalog" gives
    // "catalogupdate".
    EXPECT_EQ(UpdaterFileName(), "platform_platform_testupdate");
    EXPECT_EQ(SqliteNewFileName(), "sqlite3.new");
    EXPECT_EQ(SqliteLibFileName(), "sqlite3.dll");
    EXPECT_EQ(SqliteOldFileName(), "sqlite3.old");
}

#include "platform_test.moc"
