// Tests of the catalog package installation: the start-up installation, the installation thread with its reports and
// the full-text table, hostile and damaged packages that must leave the installed catalog untouched, and the holders
// of the catalog that are stopped before the files are swapped.
#include "core/uCatalogUsers.h"
#include "core/uDigest.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uPictureList.h"
#include "support/freshen_test_support.h"

#include <QDirIterator>
#include <atomic>

using namespace freshentest;

namespace
{

// The query object lives for one call, so the test keeps no connection of its own between checks
// and each count reads the file that is in place at that moment.
int ProductCount(const QString &CatalogFile)
{
    TNativeQuerySqlite3 Query(CatalogFile, TSqliteOpenMode::MustExist);
    return QueryInteger(Query, "select count(*) from products");
}

// Name is pasted into the statement unescaped, so it must be a plain literal without quotes. The
// match is on the whole name, so the helper tables SQLite creates beside a full-text table, such
// as products_fts5_data, are not counted.
bool HasTable(const QString &CatalogFile, const char *Name)
{
    TNativeQuerySqlite3 Query(CatalogFile, TSqliteOpenMode::MustExist);
    return QueryInteger(Query, QString("select count(*) from sqlite_master where name='%1'").arg(Name)) == 1;
}

class FreshenSetupTest : public TFreshenTest
{
protected:
    // The base class goes first because FDir is used right after it. The two packages differ in
    // size, 30 products against 45, so a product count alone tells which catalog is in place. A
    // failed assertion here keeps the test body from running.
    void SetUp() override
    {
        TFreshenTest::SetUp();
        Old = BuildPackage(FDir.filePath("old"), 30);
        New = BuildPackage(FDir.filePath("new"), 45);
        // The installation the tests start from: the old catalog, installed at start-up.
        Stage(Old.PackageFile);
        ASSERT_TRUE(InstallPendingCatalogPackage()) << UpdateErrorText().toStdString();
        ASSERT_EQ(ProductCount(CatalogDBFile), 30);
        OldCatalog = ReadFile(CatalogDBFile);
    }

    static void Stage(const QString &ZipFile, QString Crc = QString()) { StagePackage(ZipFile, Crc); }

    // Files anywhere in the test's folder whose names hold "evil".
    QStringList EvilFiles() const
    {
        // Hidden and system entries are listed too, so dot files and dangling links are found as
        // well. Folders count as entries.
        QStringList Found;
        QDirIterator It(FDir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (It.hasNext()) {
            const QString File = It.next();
            // Only the last part of the path is compared, so the archives the tests write under
            // FDir must not have "evil" in their own names.
            if (QFileInfo(File).fileName().contains("evil"))
                Found << File;
        }
        return Found;
    }

    // Compares the whole file byte by byte, which also notices a catalog that was changed but
    // still holds 30 products. The stored hash must still be that of the old package, and the
    // staging folder must be gone after a refusal.
    void ExpectOldCatalogKept()
    {
        EXPECT_EQ(ReadFile(CatalogDBFile), OldCatalog);
        EXPECT_EQ(AppConst->CatalogHash(), FileMd5(Old.PackageFile));
        EXPECT_FALSE(QFileInfo::exists(CatalogStagingDir()));
    }

    TDemoCatalogInfo Old;
    TDemoCatalogInfo New;
    // Read after the installation in SetUp, so it holds the catalog exactly as it was put in
    // place.
    QByteArray OldCatalog;
};

TEST_F(FreshenSetupTest, StartUpInstallsOnlyAPackageItsCrcFileVouchesFor)
{
    const QString Md5 = FileMd5(New.PackageFile);
    struct Case {
        const char *What;
        QString Crc; // null: no .crc file
        bool Installed;
        bool PackageKept;
    };
    // A null Crc and a Crc with an empty first line differ: the first keeps the package, the
    // second discards it, just as a wrong hash does.
    const Case Cases[] = {
        {"no verification file: a partial download waits for its resume", QString(), false, true},
        {"empty first line", "\nabc\n", false, false},
        {"another hash", Md5Hex("other") + "\n", false, false},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.What);
        // Written anew for each case, because a refused package is deleted. The .crc file is
        // removed next, so that the null case really starts without one.
        ASSERT_TRUE(WriteFile(CatalogPackageFile(), ReadFile(New.PackageFile)));
        QFile::remove(CatalogCrcFile());
        if (!C.Crc.isNull())
            ASSERT_TRUE(WriteFile(CatalogCrcFile(), C.Crc.toUtf8()));
        EXPECT_EQ(InstallPendingCatalogPackage(), C.Installed);
        EXPECT_EQ(QFileInfo::exists(CatalogPackageFile()), C.PackageKept);
        // For the null case the right operand is false and the check holds by itself; in the other
        // cases the .crc file must have been deleted along with its package.
        EXPECT_FALSE(QFileInfo::exists(CatalogCrcFile()) && !C.Crc.isNull());
        ExpectOldCatalogKept();
    }
    // The stored hash is the package's own MD5, not the text of the .crc file.
    Stage(New.PackageFile, Md5.toUpper() + "\r\n");
    // The hash in upper case and ended by CR LF must still match, while the value stored
    // afterwards equals Md5 as FileMd5 returned it.
    EXPECT_TRUE(InstallPendingCatalogPackage());
    EXPECT_EQ(AppConst->CatalogHash(), Md5);
    EXPECT_EQ(ProductCount(CatalogDBFile), 45);
    EXPECT_FALSE(QFileInfo::exists(CatalogPackageFile()));
    EXPECT_FALSE(QFileInfo::exists(CatalogCrcFile()));
}

TEST_F(FreshenSetupTest, ThreadReportsInstallsAndBuildsTheFullTextTableInSearchMode2)
{
    // The packages alternate so that each pass has to change the catalog: mode 1 goes from 30
    // products to 45, mode 2 back to 30. A pass that installed nothing would fail on the count.
    for (const int Mode : {1, 2}) {
        SCOPED_TRACE(Mode);
        AppConst->SetSearchMode(Mode);
        const TDemoCatalogInfo &Package = Mode == 1 ? New : Old;
        Stage(Package.PackageFile);
        // Cleared before the run so that the exact sequence compared below holds the notices of
        // this pass alone.
        Notices.Clear();
        RunInstall();
        EXPECT_EQ(Notices.Codes(), (std::vector<int>{ucInstallStarted, ucInstallFinished, ucIdle}));
        EXPECT_EQ(UpdateErrorText(), QString());
        EXPECT_EQ(ProductCount(CatalogDBFile), Package.Products);
        EXPECT_EQ(HasTable(CatalogDBFile, "products_fts5"), Mode == 2);
        EXPECT_EQ(AppConst->CatalogHash(), FileMd5(Package.PackageFile));
        EXPECT_FALSE(QFileInfo::exists(CatalogPackageFile()));
        EXPECT_FALSE(QFileInfo::exists(CatalogCrcFile()));
        EXPECT_FALSE(QFileInfo::exists(CatalogStagingDir()));
    }
    EXPECT_TRUE(QFileInfo::exists(DataDir + "resources/logo.png"));
    EXPECT_TRUE(QFileInfo::exists(ProductImagesDir + "no_image.jpg"));
}

TEST_F(FreshenSetupTest, HostileOrDamagedPackagesLeaveTheInstalledCatalogUntouched)
{
    // The hostile cases that carry a catalog carry a valid one, so the refusal must come from the
    // other entry.
    const std::string Catalog = ReadBytes(New.CatalogFile);
    QByteArray Whole = ReadFile(New.PackageFile);
    struct Case {
        const char *What;
        std::vector<TZipItem> Items; // empty: the cut package below
    };
    // The entries named evil would land outside the staging folder or, for the link, point out of
    // it; the third value of that item makes it a link with "/etc/passwd" as its target.
    const Case Cases[] = {
        {"parent folder", {{"catalog.sqlite3", Catalog}, {"../../evil.txt", "x"}}},
        {"absolute name", {{"catalog.sqlite3", Catalog}, {FDir.filePath("evil.txt").toStdString(), "x"}}},
        {"link", {{"catalog.sqlite3", Catalog}, {"images/product/evil.jpg", "/etc/passwd", true}}},
        {"no catalog file", {{"images/product/1.jpg", "picture"}}},
        {"catalog that is no database", {{"catalog.sqlite3", "not a database at all, only text"}}},
        {"truncated archive", {}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.What);
        const QString Zip = FDir.filePath("hostile.zip");
        // A ZIP archive keeps its central directory at the end, so keeping the first two thirds of
        // the bytes cuts it off.
        if (C.Items.empty())
            ASSERT_TRUE(WriteFile(Zip, Whole.left(Whole.size() * 2 / 3)));
        else
            ASSERT_TRUE(WriteZip(Zip, C.Items));
        Stage(Zip);
        Notices.Clear();
        RunInstall();
        // ucInstallFinished is reported for a refused package as well; it is the last code,
        // ucFailed here and ucIdle after a success, that tells the outcome.
        EXPECT_EQ(Notices.Codes(), (std::vector<int>{ucInstallStarted, ucInstallFinished, ucFailed}));
        EXPECT_TRUE(UpdateErrorText().startsWith("Пакет каталога не установлен")) << UpdateErrorText().toStdString();
        ExpectOldCatalogKept();
        EXPECT_EQ(EvilFiles(), QStringList());
        EXPECT_FALSE(QFileInfo::exists(CatalogPackageFile()));
        EXPECT_EQ(ProductCount(CatalogDBFile), 30);
    }
}

TEST_F(FreshenSetupTest, ZipBombIsRefusedByTheLimits)
{
    const QString Zip = FDir.filePath("bomb.zip");
    // The second entry unpacks to 16 << 20 = 16777216 bytes, twice the total of 8388608 set below,
    // so the limit is passed whatever the size of the catalog.
    ASSERT_TRUE(WriteZip(Zip, {{"catalog.sqlite3", ReadBytes(New.CatalogFile)},
                               {"images/product/evil.jpg", std::string(16 << 20, 'A')}}));
    Stage(Zip);
    TInstallOptions Options;
    Options.Limits.MaxTotalBytes = 8 << 20;
    const TInstallResult Result = InstallCatalogPackageFile(CatalogPackageFile(), CatalogCrcFile(), Options);
    EXPECT_FALSE(Result.Installed);
    EXPECT_FALSE(Result.ErrorText.isEmpty());
    EXPECT_EQ(EvilFiles(), QStringList());
    ExpectOldCatalogKept();
}

namespace
{

// A package whose headers declare Size unpacked bytes for the entry Name (its data stays what it is).
void DeclareSize(const QString &ZipFile, const QByteArray &Name, quint32 Size)
{
    QByteArray Bytes = ReadFile(ZipFile);
    // Writes Size with the lowest byte first, as ZIP headers store numbers: 0x80000000 becomes 00
    // 00 00 80.
    const auto Put = [&Bytes, Size](qsizetype At) {
        for (int I = 0; I < 4; ++I)
            Bytes[At + I] = char((Size >> (8 * I)) & 0xFF);
    };
    // Walks the central directory headers by their signature. The same four bytes could occur
    // inside packed data, so a hit counts only if the entry name found at its place matches.
    for (qsizetype Central = Bytes.indexOf(QByteArray("PK\x01\x02", 4)); Central >= 0;
         Central = Bytes.indexOf(QByteArray("PK\x01\x02", 4), Central + 4)) {
        // The bytes go through quint8 first, because a plain char may be signed and a value from
        // 0x80 up would then spoil the upper bits.
        const auto U16 = [&](qsizetype At) { return int(quint8(Bytes[At])) | int(quint8(Bytes[At + 1])) << 8; };
        // In a central header the length of the name is at offset 28 and the name itself starts at
        // offset 46.
        if (Bytes.mid(Central + 46, U16(Central + 28)) != Name)
            continue;
        // Offset 42 holds the 32-bit position of the entry's local header, put together here from
        // two 16-bit halves.
        const qsizetype Local = qsizetype(quint32(U16(Central + 42)) | quint32(U16(Central + 44)) << 16);
        // The unpacked size is stored twice, at offset 24 of the central header and at offset 22
        // of the local one. Both are changed, so the two headers agree on the false size.
        Put(Central + 24);
        Put(Local + 22);
    }
    ASSERT_TRUE(WriteFile(ZipFile, Bytes));
}

} // namespace

TEST_F(FreshenSetupTest, EntriesAndPackagesOverTheirSettingsAreRefusedWithTheReason)
{
    const std::string Catalog = ReadBytes(New.CatalogFile);
    const QString Declared = FDir.filePath("declared.zip");
    ASSERT_TRUE(WriteZip(Declared, {{"catalog.sqlite3", Catalog}, {"images/product/evil.jpg", "small"}}));
    // 0x80000000 is 2147483648 bytes, the 2048 MB named in the expected message, and would be
    // negative in a signed 32-bit number. The entry's real data is five bytes, so the declared
    // size alone must cause the refusal.
    DeclareSize(Declared, "images/product/evil.jpg", 0x80000000U);
    const QString Real = FDir.filePath("real.zip");
    ASSERT_TRUE(WriteZip(Real, {{"catalog.sqlite3", Catalog}, {"images/product/evil.jpg", std::string(2 << 20, 'P')}}));
    struct Case {
        const char *Key; // set to Value for the case, then back to its default
        int Value, Default;
        QString Package;
        const char *Reason;
    };
    // Each value is chosen so that Real just breaks the one limit: its picture is exactly 2 MB, so
    // 1 MB per picture is too little, and a total of 2 MB is passed once the catalog is added. A
    // limit of 0 is broken by the first picture or by a catalog that is not empty.
    const Case Cases[] = {
        {"package/maxpicturemb", 64, 64, Declared,
         "Файл пакета images/product/evil.jpg слишком велик: 2048 МБ, а допустимо не больше 64 МБ"},
        {"package/maxpicturemb", 1, 64, Real,
         "Файл пакета images/product/evil.jpg слишком велик: 2 МБ, а допустимо не больше 1 МБ"},
        {"package/maxcatalogmb", 0, 4096, Real, "Файл пакета catalog.sqlite3 слишком велик"},
        {"package/maxtotalmb", 2, 8192, Real, "Пакет распаковывается в слишком большой объём: больше 2 МБ"},
        {"package/diskreservemb", 2000000000, 256, Real, "Недостаточно места на диске для распаковки пакета: нужно"},
        {"package/maxpictures", 0, 300000, Real, "Пакет содержит слишком много файлов в папке images/: больше 0"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Reason);
        ConfigWriteInteger(QString::fromLatin1(C.Key), C.Value);
        Stage(C.Package);
        EXPECT_FALSE(InstallPendingCatalogPackage());
        // Put back before the next case, which would otherwise be refused for this setting instead
        // of its own.
        ConfigWriteInteger(QString::fromLatin1(C.Key), C.Default);
        // Only the start of the text is compared, since some reasons go on with figures that
        // depend on the catalog or on the disk.
        EXPECT_TRUE(UpdateErrorText().startsWith("Пакет каталога не установлен: " + QString::fromUtf8(C.Reason)))
            << UpdateErrorText().toStdString();
        EXPECT_EQ(EvilFiles(), QStringList());
        ExpectOldCatalogKept();
    }
    // The thread keeps to the same settings.
    ConfigWriteInteger(QStringLiteral("package/maxpicturemb"), 1);
    Stage(Real);
    RunInstall();
    EXPECT_TRUE(UpdateErrorText().contains("а допустимо не больше 1 МБ")) << UpdateErrorText().toStdString();
    ExpectOldCatalogKept();
    // With the defaults a real package installs.
    ConfigWriteInteger(QStringLiteral("package/maxpicturemb"), 64);
    Stage(Real);
    EXPECT_TRUE(InstallPendingCatalogPackage()) << UpdateErrorText().toStdString();
    EXPECT_EQ(ProductCount(CatalogDBFile), 45);
}

// The hash of the installed package is stored in the step that makes its catalog current, while the package still
// waits: at no moment may the new catalog be in place, its package gone and the old hash stored, or the next check
// would download the package once more.
TEST_F(FreshenSetupTest, TheHashIsStoredAsTheCatalogBecomesCurrentBeforeThePackageGoes)
{
    const QString Md5 = FileMd5(New.PackageFile);
    Stage(New.PackageFile);
    TInstallOptions Options;
    int Calls = 0;
    // Runs inside the call below, between the swap and the removal of the package, so its checks
    // see that moment. ProductCount opens the catalog here, which shows that it can already be
    // read.
    Options.RecordHash = [&](const QString &Hash) {
        ++Calls;
        EXPECT_EQ(Hash, Md5);
        EXPECT_EQ(ProductCount(CatalogDBFile), 45) << "the new catalog is current";
        EXPECT_TRUE(QFileInfo::exists(CatalogPackageFile()));
        EXPECT_TRUE(QFileInfo::exists(CatalogCrcFile()));
    };
    const TInstallResult Result = InstallCatalogPackageFile(CatalogPackageFile(), CatalogCrcFile(), Options);
    EXPECT_TRUE(Result.Installed);
    EXPECT_TRUE(Result.Recorded);
    // Without this count the test would pass even if the callback, and the checks in it, never
    // ran.
    EXPECT_EQ(Calls, 1);
}

// A hash that cannot be stored (here the local database refuses the write; a program ended at that moment is the
// same) leaves the package waiting, so the next start installs it again and stores its hash - no new download.
TEST_F(FreshenSetupTest, AHashThatCannotBeStoredKeepsThePackageForTheNextStart)
{
    const QString Md5 = FileMd5(New.PackageFile);
    // For "insert" the text becomes "create trigger nohash_insert before insert on const when
    // new._id=200", and raise(abort) cancels the statement. Deletion needs a trigger of its own,
    // with old in place of new, so that the value already stored cannot be removed either.
    const auto RefuseHash = [](bool On) {
        for (const char *Event : {"insert", "delete"})
            AppConst->RunLocalSQL(
                On ? QStringLiteral("create trigger nohash_%1 before %1 on const when %2._id=200 begin select "
                                    "raise(abort, 'read-only'); end")
                         .arg(Event, QLatin1String(QByteArray(Event) == "insert" ? "new" : "old"))
                   : QStringLiteral("drop trigger nohash_%1").arg(Event));
    };
    for (const bool Thread : {false, true}) {
        SCOPED_TRACE(Thread ? "installation thread" : "start-up");
        // Must come before the triggers, which would refuse this write too. It also undoes the
        // hash stored at the end of the first pass, so the second pass can tell a stored hash from
        // a refused one.
        AppConst->SetCatalogHash(QStringLiteral("old"));
        Stage(New.PackageFile);
        RefuseHash(true);
        Notices.Clear();
        if (Thread)
            RunInstall();
        else
            EXPECT_TRUE(InstallPendingCatalogPackage());
        RefuseHash(false);
        EXPECT_EQ(ProductCount(CatalogDBFile), 45);
        EXPECT_EQ(AppConst->CatalogHash(), QStringLiteral("old"));
        EXPECT_TRUE(UpdateErrorText().startsWith("Не удалось запомнить установленный пакет каталога: "))
            << UpdateErrorText().toStdString();
        if (Thread)
            EXPECT_EQ(Notices.Codes(), (std::vector<int>{ucInstallStarted, ucInstallFinished, ucFailed}));
        // The package and its .crc file must both have survived, since the installation below has
        // nothing else to work from.
        EXPECT_TRUE(IsCatalogPackageReady(Md5));

        // The next start finds the package and completes the installation.
        EXPECT_TRUE(InstallPendingCatalogPackage()) << UpdateErrorText().toStdString();
        EXPECT_EQ(AppConst->CatalogHash(), Md5);
        EXPECT_FALSE(QFileInfo::exists(CatalogPackageFile()));
        EXPECT_FALSE(QFileInfo::exists(CatalogCrcFile()));
    }
}

TEST_F(FreshenSetupTest, OnlyTheCatalogPicturesAndResourcesAreInstalled)
{
    const QString Zip = FDir.filePath("extra.zip");
    // Three entries lie outside what may be installed. They are passed over rather than refused:
    // the run must end in ucIdle with the catalog and the category picture in place.
    ASSERT_TRUE(WriteZip(Zip, {{"catalog.sqlite3", ReadBytes(New.CatalogFile)},
                               {"orders.sqlite3", "overwritten orders"},
                               {"catalog.ini", "[config]"},
                               {"plugins/evil.so", "code"},
                               {"images/category/7.png", "category picture"}}));
    Stage(Zip);
    RunInstall();
    EXPECT_EQ(Notices.Last(), ucIdle) << UpdateErrorText().toStdString();
    EXPECT_EQ(ProductCount(CatalogDBFile), 45);
    // An SQLite database starts with this text, so the check fails if the entry of the same name
    // replaced the orders.
    EXPECT_TRUE(ReadFile(OrdersDBFile).startsWith("SQLite format 3"));
    EXPECT_NE(ReadFile(DataDir + "catalog.ini"), QByteArray("[config]"));
    EXPECT_FALSE(QFileInfo::exists(DataDir + "plugins"));
    EXPECT_EQ(ReadFile(CategoryImagesDir + "7.png"), QByteArray("category picture"));
}

TEST_F(FreshenSetupTest, ReplacedPicturesLeaveTheVerifiedList)
{
    // The section drops the last part of the path, so "/a/catalog.sqlite3" gives "/a", the folder
    // whose pictures went into the package.
    const QStringList Pictures = QDir(New.CatalogFile.section('/', 0, -2) + "/images/product").entryList(QDir::Files);
    ASSERT_FALSE(Pictures.isEmpty());
    // One name is in the package, the other is not. The hash recorded for the first describes a
    // picture that the installation replaces, so that entry must go while kept.jpg stays.
    TCrcMap Map{{Pictures.first(), Md5Hex("old picture")}, {"kept.jpg", Md5Hex("kept")}};
    ASSERT_TRUE(SaveCrcMap(FilesListCrcFile(), Map));
    Stage(New.PackageFile);
    RunInstall();
    EXPECT_EQ(LoadCrcMap(FilesListCrcFile()), (TCrcMap{{"kept.jpg", Md5Hex("kept")}}));
}

// A worker of the test's own that keeps the catalog open and reads it until it is asked to stop.
class TCatalogHolder : public TThread
{
public:
    explicit TCatalogHolder(bool Stubborn) : FStubborn(Stubborn) {}
    // Execute uses the members of this class, so the thread must have ended before they are
    // destroyed. Release comes first and ends the loop of a stubborn holder as well.
    ~TCatalogHolder() override
    {
        Release();
        Terminate();
        WaitFor();
    }

    // Set after the first finished query, so a test that waits for it knows that the catalog is
    // really open.
    std::atomic<bool> Reading{false};
    std::atomic<int> CountAtEnd{-1}; // the products the catalog held when the holder let it go
    void Release() { FReleased = true; }

protected:
    void Execute() override
    {
        // Registered before the catalog is opened and given up when Execute returns, so the
        // registration covers the whole time of use. The callback only asks the thread to stop; a
        // stubborn holder ignores the request and goes on reading.
        TCatalogUse Use([this] {
            if (!FStubborn)
                Terminate();
        });
        {
            // The inner block closes this connection before the final count is taken.
            TNativeQuerySqlite3 Query(CatalogDBFile, TSqliteOpenMode::ReadOnly);
            while (!Terminated() && !FReleased) {
                QueryInteger(Query, "select count(*) from products");
                Reading = true;
                Sleep(2);
            }
        }
        // Still inside the registration, so the swap has to wait for this read and the count must
        // be that of the old catalog.
        CountAtEnd = ProductCount(CatalogDBFile);
    }

private:
    bool FStubborn;
    std::atomic<bool> FReleased{false};
};

TEST_F(FreshenSetupTest, HoldersOfTheCatalogStopBeforeTheSwap)
{
    TCatalogHolder Holder(false);
    Holder.Start();
    // The condition is true while there is still something to wait for, hence the negation.
    ASSERT_TRUE(WaitUntilIdle([&] { return !Holder.Reading; }));
    EXPECT_EQ(CatalogUserCount(), 1);
    Stage(New.PackageFile);
    RunInstall();
    EXPECT_EQ(Notices.Last(), ucIdle) << UpdateErrorText().toStdString();
    EXPECT_TRUE(Holder.Finished());
    // A count of 45 here would mean that the files were swapped while the holder was still
    // registered; -1 would mean that it never got to the final count.
    EXPECT_EQ(Holder.CountAtEnd, 30);
    EXPECT_EQ(ProductCount(CatalogDBFile), 45);
    EXPECT_EQ(CatalogUserCount(), 0);
}

TEST_F(FreshenSetupTest, AHolderThatDoesNotStopKeepsTheOldCatalog)
{
    TCatalogHolder Holder(true);
    Holder.Start();
    ASSERT_TRUE(WaitUntilIdle([&] { return !Holder.Reading; }));
    Stage(New.PackageFile);
    TInstallOptions Options;
    // Keeps the test short: the holder never gives way, so the installer waits out this whole time
    // before it gives up.
    Options.SwapTimeoutMs = 100;
    const TInstallResult Result = InstallCatalogPackageFile(CatalogPackageFile(), CatalogCrcFile(), Options);
    EXPECT_FALSE(Result.Installed);
    EXPECT_TRUE(Result.ErrorText.contains("занят")) << Result.ErrorText.toStdString();
    ExpectOldCatalogKept();
    // New holders are let in again.
    Holder.Release();
    // The first holder must have left before Later registers, or the count below would be 2.
    Holder.WaitFor();
    TCatalogUse Later([] {});
    EXPECT_EQ(CatalogUserCount(), 1);
}

} // namespace
