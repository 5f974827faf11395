// Tests of the program environment: folder values and the data-folder rule, folder creation, settings, picture
// file names, the updater start and the shared text helpers.
#include "core/uAppEnv.h"
#include "core/uNativeSQLLite3.h"
#include "platform/uExceptions.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestFiles.h"
#include <limits>
#include <thread>

namespace
{

// Points XDG_DATA_HOME at a temporary folder for the test and restores it afterwards.
class AppEnvTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Presence is remembered apart from the value because qgetenv gives an empty array both
        // for an unset variable and for one set to nothing.
        FHadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        FOldXdg = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", FXdg.path().toUtf8());
    }
    // A variable that was unset before the test has to be unset again: putting back an empty value
    // would leave it defined.
    void TearDown() override { FHadXdg ? qputenv("XDG_DATA_HOME", FOldXdg) : qunsetenv("XDG_DATA_HOME"); }

    // QTemporaryDir::path() has no trailing slash, while the folder values of the environment end
    // in one, so expected paths are built from this.
    QString AppPath() const { return FApp.path() + "/"; }

    // Both folders are new for each test and are removed with the fixture object, which happens
    // after TearDown has stopped pointing the variable at FXdg.
    QTemporaryDir FApp, FXdg;
    bool FHadXdg = false;
    QByteArray FOldXdg;
};

} // namespace

// Needs a process in which InitAppEnv has not run yet. No fixture takes the environment down
// again, so this test stands first in the file, and running the tests in shuffled order could
// break it.
TEST(AppEnvBeforeInit, SettingsRaiseUntilTheEnvironmentExists)
{
    EXPECT_FALSE(AppEnvReady());
    // The call passes a usable default of 15, but reading too early has to raise instead of
    // quietly returning it.
    EXPECT_THROW(ConfigReadInteger("update/interval", 15), Exception);
}

TEST_F(AppEnvTest, WritableProgramFolderIsTheDataFolder)
{
    // The folder is passed without a trailing slash, yet AppDir and the values built on it are
    // expected with one.
    InitAppEnv(FApp.path());
    ASSERT_TRUE(AppEnvReady());
    const QString app = AppPath();
    EXPECT_FALSE(IsInProgramFiles());
    // The first half of each pair is a reference to the environment's own variable, so the table
    // has to be filled after InitAppEnv. ManualFile is expected empty because this folder holds no
    // manual.pdf.
    const std::pair<const QString &, QString> values[] = {
        {AppDir, app},
        {DataDir, app},
        {UserIniDir, app + "userini/"},
        {LanguagesDir, app + "languages/"},
        {ReportsDir, app + "reports/"},
        {TempDir, app + "temp/"},
        {CacheDir, app + "cache/"},
        {ResourcesDir, app + "resources/"},
        {DownloadsDir, app + "downloads/"},
        {ProductImagesDir, app + "images/product/"},
        {CategoryImagesDir, app + "images/category/"},
        {BannerImagesDir, app + "images/banners/"},
        {CatalogDBFile, app + "catalog.sqlite3"},
        {OrdersDBFile, app + "orders.sqlite3"},
        {ErrorLogFile, app + "errors.log"},
        {ManualFile, QString()},
    };
    for (const auto &[value, expected] : values)
        EXPECT_EQ(value, expected);
    // These are the folders that InitAppEnv must have created by itself. LanguagesDir and
    // ReportsDir are left out on purpose, since the checks below want them absent.
    for (const QString *folder : {&UserIniDir, &TempDir, &CacheDir, &ResourcesDir, &DownloadsDir, &ProductImagesDir,
                                  &CategoryImagesDir, &BannerImagesDir})
        EXPECT_TRUE(QFileInfo(*folder).isDir()) << folder->toStdString();
    EXPECT_FALSE(QFileInfo::exists(LanguagesDir)) << "the program's own folders are never created";
    EXPECT_FALSE(QFileInfo::exists(ReportsDir));
    EXPECT_EQ(ConfigIni().FileName(), app + "catalog.ini");
    EXPECT_TRUE(QDir(FXdg.path()).isEmpty()) << "a writable program folder leaves the per-user folder alone";
}

TEST_F(AppEnvTest, ManualIsFoundInTheProgramFolder)
{
    // The manual is put in place before InitAppEnv, because ManualFile is a stored value and stays
    // empty when there is no such file.
    WriteFile(FApp.filePath("manual.pdf"), "%PDF");
    InitAppEnv(FApp.path());
    EXPECT_EQ(ManualFile, AppPath() + "manual.pdf");
}

TEST_F(AppEnvTest, UnwritableProgramFolderUsesThePerUserFolder)
{
    // A program folder the user cannot write to (here one that does not exist, which also holds for root).
    const QString app = FApp.filePath("installed/catalog");
    InitAppEnv(app);
    // The subfolder carries the program's name, the same name that the updater test expects in the
    // updater's file name and in its restart argument.
    const QString data = FXdg.path() + "/core_appenv_test/";
    EXPECT_TRUE(IsInProgramFiles());
    EXPECT_EQ(AppDir, app + "/");
    EXPECT_EQ(DataDir, data);
    EXPECT_EQ(GetDataDir(), data);
    // The two roots part here: the languages stay under the program folder, which the program only
    // reads, while databases, settings and pictures move under the per-user folder.
    EXPECT_EQ(LanguagesDir, app + "/languages/");
    EXPECT_EQ(CatalogDBFile, data + "catalog.sqlite3");
    // A nested folder shows that the missing parents, the data folder itself and images, are
    // created on the way.
    EXPECT_TRUE(QFileInfo(data + "images/banners").isDir());
    ConfigWriteString("lng", "en");
    // The first write creates the settings file in the data folder, with the key under the single
    // [config] section.
    EXPECT_EQ(ReadFile(data + "catalog.ini"), "[config]\nlng=en\n");
    // Neither starting up nor writing a setting may bring the missing program folder into being.
    EXPECT_FALSE(QFileInfo::exists(app));
}

TEST_F(AppEnvTest, FolderThatCannotBeCreatedRaisesWithItsName)
{
    // A regular file already holds the name, so no folder can be made there. Unlike taking away
    // permissions, this also fails for root.
    WriteFile(FApp.filePath("cache"), "a file where the cache folder belongs");
    try {
        InitAppEnv(FApp.path());
        // Reached only when InitAppEnv returned normally; without it a missing exception would let
        // the test pass.
        FAIL() << "no exception";
    } catch (const EFileError &e) {
        // The message must carry the full path with its trailing slash, so that the user can see
        // which folder is in the way.
        EXPECT_TRUE(e.Message().contains(AppPath() + "cache/")) << e.what();
    }
}

TEST_F(AppEnvTest, SettingsAreKeptInCatalogIni)
{
    InitAppEnv(FApp.path());
    EXPECT_EQ(ConfigReadString("lng", "ru"), "ru");
    EXPECT_EQ(ConfigReadInteger("update/interval", 15), 15);
    EXPECT_FALSE(QFileInfo::exists(AppPath() + "catalog.ini")) << "created by the first write only";

    ConfigWriteInteger("windows/fMain/Left", 40);
    ConfigWriteString("windows/fMain/WindowState", "Maximized");
    // Stores text under a key that is read as an integer next. The read falls back to 15, but the
    // stored text must stay as it is, which the file comparison at the end confirms.
    ConfigWriteString("update/interval", "soon");
    EXPECT_EQ(ConfigReadInteger("update/interval", 15), 15) << "a value that is not an integer gives the default";

    // Starting the environment a second time stands for a restart: the values below have to come
    // back from what was written to disk.
    InitAppEnv(FApp.path());
    EXPECT_EQ(ConfigReadInteger("windows/fMain/Left", 0), 40);
    EXPECT_EQ(ConfigReadString("windows/fMain/WindowState", ""), "Maximized");
    // The whole file is compared, so the order of the keys counts too: they stand in the order of
    // their first write, and the slashes in a key are kept as they are instead of opening new
    // sections.
    EXPECT_EQ(ReadFile(AppPath() + "catalog.ini"),
              "[config]\nwindows/fMain/Left=40\nwindows/fMain/WindowState=Maximized\nupdate/interval=soon\n");
}

TEST_F(AppEnvTest, ProductImageFileWithoutPictureList)
{
    InitAppEnv(FApp.path());
    struct Case {
        QString number;
        int index;
        QString expected;
    };
    // Without a list the name is made from the product number. Indexes 0 and 1 give the plain
    // name, and a higher index n adds "." and n-1, so "A/1" with 3 gives "A-1.2.jpg". Reserved
    // characters become "-": "a:b?" with 4 turns into "a-b-" and then "a-b-.3.jpg".
    const Case cases[] = {{"A/1", 1, "A-1.jpg"},    {"A/1", 3, "A-1.2.jpg"},   {"A/1", 2, "A-1.1.jpg"},
                          {"A/1", 0, "A-1.jpg"},    {"12345", 1, "12345.jpg"}, {"a:b?", 4, "a-b-.3.jpg"},
                          {"Арт 7", 1, "Арт 7.jpg"}};
    for (const Case &c : cases) {
        // The last argument asks for existing files only, yet none of these files exist. A name
        // made from the number is returned all the same; the filter matters only for names taken
        // from a list.
        EXPECT_EQ(GetProductImageFile(c.number, c.index, "", false, true), c.expected) << c.number.toStdString();
        EXPECT_EQ(GetProductImageFile(c.number, c.index, "", true, true), ProductImagesDir + c.expected);
    }
}

TEST_F(AppEnvTest, ProductImageFileFromPictureList)
{
    InitAppEnv(FApp.path());
    // Only the second name of the list gets a file, so the cases can tell a position in the list
    // from a position among the existing files.
    WriteFile(ProductImagesDir + "b.jpg", "jpg");
    // Entries are separated by ";" and the file name ends at "|". The last entry has no "|" and
    // still has to be read as a name.
    const QString list = "a.jpg|00112233445566778899aabbccddeeff;b.jpg|00112233445566778899aabbccddeeff;c.jpg";
    struct Case {
        int index;
        bool onlyExisting;
        QString expected;
    };
    // With existing files only, the index counts just those: 1 gives b.jpg although it stands
    // second, and 2 gives nothing. Indexes start at 1 here, so 0 is empty, unlike the names made
    // from the product number. Without the filter 3 gives c.jpg, and 4 and -1 are out of range.
    const Case cases[] = {{1, true, "b.jpg"},  {2, true, ""},  {0, true, ""},  {1, false, "a.jpg"},
                          {3, false, "c.jpg"}, {4, false, ""}, {-1, false, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(GetProductImageFile("N1", c.index, list, false, c.onlyExisting), c.expected)
            << c.index << " " << c.onlyExisting;
    EXPECT_EQ(GetProductImageFile("N1", 1, list, true, true), ProductImagesDir + "b.jpg");

    // Names that would lead out of the picture folder are never used.
    WriteFile(DataDir + "images/secret.jpg", "x");
    // The first entry leads to the file just written, so it has to be refused for its form and not
    // because the file is missing.
    const QString hostile = "../secret.jpg;..\\..\\x.jpg;/etc/passwd;..;b.jpg";
    // Refused entries do not use up an index: b.jpg stands fifth in the list but answers to 1, and
    // 2 finds nothing more.
    EXPECT_EQ(GetProductImageFile("N1", 1, hostile, false, false), "b.jpg");
    EXPECT_EQ(GetProductImageFile("N1", 1, hostile, true, true), ProductImagesDir + "b.jpg");
    EXPECT_EQ(GetProductImageFile("N1", 2, hostile, false, false), "");
}

TEST_F(AppEnvTest, UpdaterIsStartedWithTheRestartArgumentWhenPresent)
{
    InitAppEnv(FApp.path());
    const QString output = FApp.filePath("arguments.txt");
    RunUpdater(); // no updater yet: nothing happens
    // A program that cannot be started is reported by the return value, not by an exception.
    EXPECT_FALSE(RunProgram(FApp.filePath("missing-program"), {}));

    const QString updater = AppPath() + "core_appenv_testupdate";
    // The script prints its arguments with "|" after each one, so the exact comparison below also
    // shows that there was just one. It writes to a side file and renames it, so the waiting loop
    // cannot catch a half-written output.
    WriteFile(updater, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" '" + output.toUtf8() + "'\n");
    // The file needs the execute bit, or the system refuses to start it.
    QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    RunUpdater();
    // The updater is a separate process and may finish after RunUpdater has returned, so the test
    // polls every 20 ms. The 20 seconds only bound a failing run; a good one ends as soon as the
    // file appears.
    QDeadlineTimer deadline(20000);
    while (!QFileInfo::exists(output) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(ReadFile(output), "--restart=core_appenv_test|");
}

TEST_F(AppEnvTest, QueryFactoriesOpenTheDataFolderDatabases)
{
    InitAppEnv(FApp.path());
    auto orders = NewOrdersQuery();
    orders->SetSQL("create table t (_id integer primary key, fname text)");
    orders->ExecSQL();
    orders->SetSQL("insert into t (fname) values (:name)");
    // The parameter is set by its bare name, without the colon it has in the SQL text.
    orders->SetParamString("name", QString::fromUtf8("Заказ"));
    orders->ExecSQL();
    EXPECT_TRUE(QFileInfo(OrdersDBFile).isFile()) << "the local database is created by its first query";

    // Each call gives an independent connection, also on worker threads.
    QString seenOnWorker;
    // The worker opens its own query while the first one is still alive, so it must see the
    // inserted row through the file. It only stores the text; the check waits until after join,
    // when no other thread touches the string.
    std::thread worker([&seenOnWorker] {
        auto query = NewOrdersQuery();
        query->SetSQL("select fname from t");
        query->Open();
        if (!query->Eof())
            seenOnWorker = query->AsString(0);
    });
    worker.join();
    EXPECT_EQ(seenOnWorker, QString::fromUtf8("Заказ"));

    auto catalog = NewCatalogQuery();
    // Counting in sqlite_master works in a database without tables, and 0 shows that the table
    // made through the other factory did not end up here.
    catalog->SetSQL("select count(*) from sqlite_master");
    catalog->Open();
    ASSERT_FALSE(catalog->Eof());
    EXPECT_EQ(catalog->AsInteger(0), 0);
    EXPECT_EQ(catalog->ParamValue("DBName"), CatalogDBFile);
    // The two queries are alive together, so differing handles show that they do not share a
    // connection.
    EXPECT_NE(catalog->Handle(), orders->Handle());
}

// The permission bits of a path (the tests run as root, so access checks would tell nothing).
int Mode(const QString &Path)
{
    // The mask drops the file type bits: a regular file with st_mode 0100600 gives 0600. A path
    // that cannot be read gives -1, which equals no expected mode.
    struct stat Info;
    return ::stat(QFile::encodeName(Path).constData(), &Info) == 0 ? int(Info.st_mode & 07777) : -1;
}

// Files holding the user's data and the program's folders are for the user alone, whether the program creates them
// or an older version left them readable by others; the program folder used as data folder keeps its mode.
TEST_F(AppEnvTest, DataFilesAndFoldersAreForTheUserAlone)
{
    // Both kinds of data folder run in one test. The first round uses the existing program folder;
    // the second names one that does not exist, which moves the data to the per-user folder.
    for (const bool Installed : {false, true}) {
        SCOPED_TRACE(Installed ? "per-user data folder" : "program folder");
        const QString App = Installed ? FApp.filePath("installed/catalog") : FApp.path();
        // QTemporaryDir makes its folder with mode 0700, so it is opened up first. Otherwise the
        // check that the program folder keeps its mode could not fail.
        ASSERT_EQ(chmod(QFile::encodeName(FApp.path()).constData(), 0755), 0);
        InitAppEnv(App);
        ConfigWriteString("key", "secret");
        auto Orders = NewOrdersQuery();
        Orders->SetSQL("create table t (fname text)");
        Orders->ExecSQL();
        // The -wal file exists while a connection is open, and SQLite removes it when the last one
        // closes, so Orders has to live until this loop is done.
        for (const QString &File : {DataDir + "catalog.ini", OrdersDBFile, OrdersDBFile + "-wal"})
            EXPECT_EQ(Mode(File), 0600) << File.toStdString();
        for (const QString &Folder : {UserIniDir, TempDir, CacheDir, DownloadsDir, ResourcesDir, DataDir + "images"})
            EXPECT_EQ(Mode(Folder), 0700) << Folder.toStdString();
        // A per-user folder is made by the program and gets 0700; a program folder that doubles as
        // data folder must still show the 0755 set above.
        EXPECT_EQ(Mode(DataDir), Installed ? 0700 : 0755);
        Orders.reset();

        // Left by an older version: brought to the user alone at the next start.
        for (const QString &File : {DataDir + "catalog.ini", OrdersDBFile})
            ASSERT_TRUE(QFile::setPermissions(File, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                        QFile::ReadOther));
        // Folders are widened as well as files: the two files above now have 0644 and the cache
        // folder 0755.
        ASSERT_EQ(chmod(QFile::encodeName(CacheDir).constData(), 0755), 0);
        InitAppEnv(App);
        // Narrowing keeps the execute bit for the folder, without which nothing in it could be
        // opened, so 0700 is expected there and 0600 for the files.
        for (const QString &File : {DataDir + "catalog.ini", OrdersDBFile, CacheDir})
            EXPECT_EQ(Mode(File), File == CacheDir ? 0700 : 0600) << File.toStdString();
    }
}

// Rule: a number written as text uses "." as its decimal separator, whatever the system's locale.
TEST(AppEnvText, FloatToStrDotGeneralFormat)
{
    // Up to 15 significant digits are kept, which turns 0.1 + 0.2 into "0.3". 123456789012345
    // still fits, while 1e15 needs a 16th digit and switches to an exponent. Small numbers stay
    // plain down to 0.00001, and 0.0000099 becomes "9.9E-6". Negative zero loses its sign.
    const std::pair<double, const char *> cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {5.0, "5"},
        {100.0, "100"},
        {12.5, "12.5"},
        {-3.25, "-3.25"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {99999.99, "99999.99"},
        {1234567.891, "1234567.891"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {0.0001, "0.0001"},
        {0.00001, "0.00001"},
        {0.0000523, "0.0000523"},
        {-0.000012345678901234567, "-0.0000123456789012346"},
        {0.0000099, "9.9E-6"},
        {-1.5e-7, "-1.5E-7"},
        {std::numeric_limits<double>::infinity(), "Inf"},
        {-std::numeric_limits<double>::infinity(), "-Inf"},
        {std::nan(""), "Nan"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(FloatToStrDot(value), expected) << expected;
    // Money values read back exactly.
    for (double value : {0.01, 19.99, 1234.56, 1e-4, 7777777.77, 0.07})
        EXPECT_EQ(FloatToStrDot(value).toDouble(), value) << value;
}

// Rule: a number typed or read from a file may use "," or "." as its decimal separator.
TEST(AppEnvText, StrToFloatAnyAcceptsEitherSeparator)
{
    // Text that is not a number gives 0 and not an error, so a caller cannot tell it from a real
    // zero. "1,234.5" is such text, because it holds both separators; blanks around a number are
    // ignored.
    const std::pair<const char *, double> cases[] = {{"12,5", 12.5}, {"12.5", 12.5}, {"1,234.5", 0}, {"", 0},
                                                     {"-3e2", -300}, {" 7 ", 7},     {"abc", 0}};
    for (const auto &[text, expected] : cases)
        EXPECT_DOUBLE_EQ(StrToFloatAny(text), expected) << text;
}

TEST(AppEnvText, IsValidEmailFindsAnAddressAnywhere)
{
    // The address may stand inside other text, in either letter case. It needs something before
    // the "@" and a dot followed by more after it, which is why "user@localhost" and "a@b." fail.
    const std::pair<const char *, bool> cases[] = {
        {"a@b.ru", true},
        {"USER-1@Mail.Example.COM", true},
        {"Пишите: user.name@mail.example.com сегодня", true},
        {"user@localhost", false},
        {"@b.ru", false},
        {"a@b.", false},
        {"a b@c d", false},
        {"", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(IsValidEmail(QString::fromUtf8(text)), expected) << text;
}

TEST(AppEnvText, MakeValidFileNameReplacesReservedCharacters)
{
    // Each of the nine reserved characters becomes its own "-", without merging neighbours.
    // Slashes are among them, so this takes a bare name and not a path.
    EXPECT_EQ(MakeValidFileName("a\"*/:<>?\\|b"), "a---------b");
    EXPECT_EQ(MakeValidFileName("Прайс 2024.xlsx"), "Прайс 2024.xlsx");
    EXPECT_EQ(MakeValidFileName(""), "");
}

TEST(AppEnvText, JsonGetStringGivesTheTextOfAMember)
{
    // The value of "u" is the largest unsigned 64-bit number. It does not fit a signed one, so it
    // would come out wrong if all integers were read as signed.
    const auto data = nlohmann::ordered_json::parse(R"({"s":"текст","i":42,"n":-7,"u":18446744073709551615,
        "f":12.5,"g":0.1,"t":true,"b":false,"e":"","z":null,"o":{},"a":[]})");
    const std::pair<const char *, const char *> cases[] = {
        {"s", "текст"}, {"i", "42"},     {"n", "-7"},   {"u", "18446744073709551615"},
        {"f", "12.5"},  {"g", "0.1"},    {"t", "True"}, {"b", "False"},
        {"e", ""},      {"missing", ""},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(JsonGetString(data, name), QString::fromUtf8(expected)) << name;
    // These members exist but have no text form, so they raise, while a missing member gives an
    // empty string.
    for (const char *name : {"z", "o", "a"})
        EXPECT_THROW(JsonGetString(data, name), EConvertError) << name;
    // Asking an array for a named member counts as missing, not as an error.
    EXPECT_EQ(JsonGetString(nlohmann::ordered_json::array({1}), "s"), "");
}

TEST(AppEnvText, JsonGetPathStringFollowsMembersAndIndexes)
{
    const auto data =
        nlohmann::ordered_json::parse(R"({"a":{"b":[{"c":"x"},{"c":5}]},"list":[1,2],"error_text":"нет"})");
    // Indexes in brackets start at 0. A step that leads nowhere gives an empty string: an index
    // past the end, a member of a plain text, or a malformed index such as "[x]", "[-1]" or an
    // unclosed bracket.
    const std::pair<const char *, const char *> cases[] = {
        {"a.b[0].c", "x"}, {"a.b[1].c", "5"}, {"list[1]", "2"},   {"error_text", "нет"}, {"a.b[2].c", ""},
        {"a.x", ""},       {"a.b[x]", ""},    {"a.b[0].c.d", ""}, {"list[-1]", ""},      {"a.b[0", ""},
    };
    for (const auto &[path, expected] : cases)
        EXPECT_EQ(JsonGetPathString(data, path), QString::fromUtf8(expected)) << path;
    // The path is found but ends at an array, which raises just as it does for a direct member.
    EXPECT_THROW(JsonGetPathString(data, "a.b"), EConvertError);
    // A path may begin with an index when the document itself is an array.
    EXPECT_EQ(JsonGetPathString(nlohmann::ordered_json::parse(R"([{"k":"v"}])"), "[0].k"), "v");
}
