// Tests of package unpacking: entry names and kinds refused before anything is written, size and count limits, damaged
// and truncated archives, and a plain archive unpacked byte for byte.
#include "core/uDiskSpace.h"
#include "core/uPackageUnzip.h"
#include "platform/uExceptions.h"
#include "support/freshen_test_support.h"
#include "support/http_test_support.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using freshentest::TZipItem;
using freshentest::WriteZip;

namespace
{

// Gives each test a temporary folder of its own, with the archive at its root and the unpacking
// target two levels down. A test writes an archive with WriteZip, hands it to UnzipPackage, then
// checks the returned names, the bytes on disk or the exception. WrittenFiles searches the whole
// temporary folder and not just the target, so a file that climbed out of the target with ".."
// shows up as well.
class PackageUnzipTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on paths built
    // from a folder that was not created.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

    QString Zip() const { return FDir.filePath(QStringLiteral("p.zip")); }
    // Neither "out" nor "target" exists when a test starts. The extra level keeps an escape
    // visible: "../evil.txt" would land in "out", which WrittenFiles still searches.
    QString Target() const { return FDir.filePath(QStringLiteral("out/target")); }
    // Every file below the temporary folder except the archive itself.
    QStringList WrittenFiles() const
    {
        QStringList Files;
        // Hidden and System bring in dot files and links whose target is missing, which Qt
        // otherwise leaves out. Only files are listed, so an empty folder left behind does not
        // count as written.
        QDirIterator It(FDir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (It.hasNext()) {
            const QString File = It.next();
            if (File != Zip())
                Files << QDir(FDir.path()).relativeFilePath(File);
        }
        return Files;
    }

    QTemporaryDir FDir;
};

TEST_F(PackageUnzipTest, UnpacksFilesWithTheirFoldersAndReplacesExistingOnes)
{
    const std::string Big = httptest::Payload(3 << 20); // more than one piece of the copy loop
    ASSERT_TRUE(WriteZip(Zip(), {{"catalog.sqlite3", Big},
                                 {"images/product/", ""},
                                 {"images/product/a b.jpg", "picture", false, true},
                                 {"resources/logo.png", "logo"}}));
    ASSERT_TRUE(WriteFile(Target() + "/resources/logo.png", "old logo"));
    const QStringList Files = UnzipPackage(Zip(), Target());
    // The folder entry "images/product/" is not reported, only the three files are. The comparison
    // also covers their order.
    EXPECT_EQ(Files, (QStringList{"catalog.sqlite3", "images/product/a b.jpg", "resources/logo.png"}));
    EXPECT_EQ(ReadFile(Target() + "/catalog.sqlite3"), httptest::Bytes(Big));
    EXPECT_EQ(ReadFile(Target() + "/images/product/a b.jpg"), QByteArray("picture"));
    EXPECT_EQ(ReadFile(Target() + "/resources/logo.png"), QByteArray("logo"));
}

TEST_F(PackageUnzipTest, FilterLeavesEntriesOut)
{
    ASSERT_TRUE(WriteZip(Zip(), {{"catalog.sqlite3", "db"}, {"plugins/evil.so", "code"}}));
    // The filter returns true for an entry to keep. A left-out entry must not leave its folder
    // behind either, which the check on "plugins" below shows.
    const QStringList Files =
        UnzipPackage(Zip(), Target(), [](const QString &Name) { return !Name.startsWith(QLatin1String("plugins/")); });
    EXPECT_EQ(Files, QStringList{"catalog.sqlite3"});
    EXPECT_FALSE(QFileInfo::exists(Target() + "/plugins"));
}

TEST_F(PackageUnzipTest, HostileArchivesAreRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char *What;
        std::vector<TZipItem> Items;
    };
    // Each archive starts with a harmless catalog entry. Code that checked names one at a time
    // while writing would already have put catalog.sqlite3 on disk before it met the bad entry,
    // and the WrittenFiles check would fail. In the last case the third field makes the entry a
    // link, with its contents as the link's target.
    const Case Cases[] = {
        {"parent folder", {{"catalog.sqlite3", "db"}, {"../evil.txt", "x"}}},
        {"parent inside a path", {{"catalog.sqlite3", "db"}, {"images/../../evil.txt", "x"}}},
        {"absolute name", {{"catalog.sqlite3", "db"}, {"/tmp/evil.txt", "x"}}},
        {"drive letter", {{"catalog.sqlite3", "db"}, {"C:evil.txt", "x"}}},
        {"backslashes", {{"catalog.sqlite3", "db"}, {"..\\evil.txt", "x"}}},
        {"empty part", {{"catalog.sqlite3", "db"}, {"images//evil.txt", "x"}}},
        {"symbolic link", {{"catalog.sqlite3", "db"}, {"images/evil", "/etc/passwd", true}}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.What);
        ASSERT_TRUE(WriteZip(Zip(), C.Items));
        EXPECT_THROW(UnzipPackage(Zip(), Target()), EFormatError);
        EXPECT_EQ(WrittenFiles(), QStringList());
    }
}

// A folder of the data folder that is a link to a folder elsewhere: entries below it are refused, and nothing, not
// even a sub-folder, appears in the folder it points to.
TEST_F(PackageUnzipTest, FoldersThatLinkOutsideAreRefused)
{
    const QString Outside = FDir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(Outside));
    ASSERT_TRUE(QDir().mkpath(Target()));
    ASSERT_TRUE(QFile::link(Outside, Target() + "/images"));
    // The first name would put a file straight into the linked folder. The second would first need
    // a folder "product" there, so it catches code that makes folders before it checks where they
    // lead.
    for (const char *Name : {"images/a.jpg", "images/product/a.jpg"}) {
        SCOPED_TRACE(Name);
        ASSERT_TRUE(WriteZip(Zip(), {{Name, "picture"}}));
        EXPECT_THROW(UnzipPackage(Zip(), Target()), EFormatError);
        EXPECT_EQ(QDir(Outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList());
    }
}

TEST_F(PackageUnzipTest, LimitsRefuseBombsAndCrowdedArchives)
{
    const std::string Zeros(8 << 20, '\0'); // packs into a few kilobytes
    ASSERT_TRUE(WriteZip(Zip(), {{"catalog.sqlite3", Zeros}, {"images/a.jpg", "a"}}));
    // Each limits object changes one field and leaves the others at their defaults, so the refusal
    // can be traced to that field. Here 8 MiB of zeros meet a total of 4 MiB: what counts is the
    // unpacked size, as the archive itself is far smaller.
    TUnzipLimits Small;
    Small.MaxTotalBytes = 4 << 20;
    EXPECT_THROW(UnzipPackage(Zip(), Target(), nullptr, Small), EFormatError);
    TUnzipLimits Few;
    Few.MaxEntries = 1;
    EXPECT_THROW(UnzipPackage(Zip(), Target(), nullptr, Few), EFormatError);
    TUnzipLimits NoDisk;
    // 2 to the power of 60 bytes is more than a disk has free. The shift is made on a qint64
    // because it would overflow a 32-bit int.
    NoDisk.DiskReserveBytes = qint64(1) << 60;
    // Lack of room raises EFileError and not EFormatError, since nothing is wrong with the
    // archive.
    EXPECT_THROW(UnzipPackage(Zip(), Target(), nullptr, NoDisk), EFileError);
    EXPECT_EQ(WrittenFiles(), QStringList());
    // The same archive unpacks under the default limits, which proves that the three refusals
    // above came from the limits and not from its contents.
    EXPECT_EQ(UnzipPackage(Zip(), Target()).size(), 2);
}

// Each limit holds an archive exactly on it and refuses one just past it, before anything is written.
TEST_F(PackageUnzipTest, ArchivesExactlyOnTheLimitsUnpack)
{
    // Three files of 1000, 300 and 200 bytes make 1500 in total, and the folder entry brings the
    // number of entries to 4. The limits below sit on these figures or one below them.
    ASSERT_TRUE(WriteZip(Zip(), {{"catalog.sqlite3", std::string(1000, 'c')},
                                 {"images/", ""},
                                 {"images/a.jpg", std::string(300, 'a')},
                                 {"images/b.jpg", std::string(200, 'b')}}));
    // Fields not named in an initializer keep their defaults, so each row tests one limit.
    // MaxEntryBytes is a function of the path: pictures may get 300 bytes while the catalog gets
    // 1000.
    const struct {
        const char *What;
        TUnzipLimits Limits;
        bool Unpacks;
    } Cases[] = {
        {"entries, folders counted", {.MaxEntries = 4}, true},
        {"one entry too many", {.MaxEntries = 3}, false},
        {"total size", {.MaxTotalBytes = 1500}, true},
        {"a byte over the total size", {.MaxTotalBytes = 1499}, false},
        {"size of each kind",
         {.MaxEntryBytes = [](const QString &Path) { return Path.startsWith("images/") ? 300 : 1000; }},
         true},
        {"a picture a byte over its size",
         {.MaxEntryBytes = [](const QString &Path) { return Path.startsWith("images/") ? 299 : 1000; }},
         false},
        {"the catalog a byte over its size",
         {.MaxEntryBytes = [](const QString &Path) { return Path.startsWith("images/") ? 300 : 999; }},
         false},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        // A round that unpacked leaves its files behind, and the next refusal would then find them
        // in WrittenFiles.
        QDir(FDir.filePath("out")).removeRecursively();
        if (C.Unpacks) {
            // Three names come back from four entries, because the folder counts against
            // MaxEntries but is not a returned file.
            EXPECT_EQ(UnzipPackage(Zip(), Target(), nullptr, C.Limits).size(), 3);
            EXPECT_EQ(ReadFile(Target() + "/images/a.jpg"), QByteArray(300, 'a'));
        } else {
            EXPECT_THROW(UnzipPackage(Zip(), Target(), nullptr, C.Limits), EFormatError);
            EXPECT_EQ(WrittenFiles(), QStringList());
        }
    }
}

// The sizes an entry declares in both of its headers are lowered, so its data unpacks to more than it claims.
TEST_F(PackageUnzipTest, EntryLargerThanDeclaredIsStopped)
{
    const std::string Zeros(1 << 20, '\0');
    ASSERT_TRUE(WriteZip(Zip(), {{"catalog.sqlite3", Zeros}}));
    QByteArray Bytes = ReadFile(Zip());
    // Zip headers hold sizes as four bytes, lowest first, so 16 is written as 16, 0, 0, 0.
    const auto Patch = [&Bytes](qsizetype At) {
        for (int I = 0; I < 4; ++I)
            Bytes[At + I] = I == 0 ? char(16) : char(0); // 16 bytes
    };
    // These four bytes open the local header that stands before an entry's data; the ones searched
    // for next open its record in the central directory, which follows the data. With a single
    // entry, the first match of each is the one wanted.
    const qsizetype Local = Bytes.indexOf(QByteArray("PK\x03\x04", 4));
    const qsizetype Central = Bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GE(Local, 0);
    ASSERT_GT(Central, 0);
    // The unpacked size lies 22 bytes into the local header and 24 bytes into the central record.
    // Both get the same value, so the headers agree with each other and only the data contradicts
    // them.
    Patch(Local + 22);
    Patch(Central + 24);
    ASSERT_TRUE(WriteFile(Zip(), Bytes));
    EXPECT_THROW(UnzipPackage(Zip(), Target()), EFormatError);
    // QFileInfo gives size 0 for a missing file, so this holds whether the partial file was
    // removed or was cut off at the declared 16 bytes.
    EXPECT_LE(QFileInfo(Target() + "/catalog.sqlite3").size(), 16);
}

// Each damage is told in Russian on the message's first line; libzip's own words stand on the line beneath.
TEST_F(PackageUnzipTest, DamagedArchivesFailWithAFormatErrorInRussianWords)
{
    const std::string Data = httptest::Payload(200000);
    ASSERT_TRUE(WriteZip(Zip(), {{"catalog.sqlite3", Data, false, true}}));
    const QByteArray Whole = ReadFile(Zip());
    QByteArray Flipped = Whole;
    Flipped[1000] = char(Flipped[1000] ^ 0x55); // inside the stored data: the CRC no longer matches
    struct Case {
        const char *Name;
        QByteArray Bytes; // empty: no file at all
        QString Message;
    };
    // A zip archive's directory stands at its end, so the first half has lost it and gets the same
    // message as plain garbage. The flipped byte leaves the directory intact: that archive opens
    // and fails only when the file is read.
    const Case Cases[] = {
        {"truncated", Whole.left(Whole.size() / 2), "Архив пакета не удалось открыть: файл не является zip-архивом"},
        {"bad checksum", Flipped,
         "Архив пакета повреждён: файл catalog.sqlite3 не читается: контрольная сумма не совпадает"},
        {"garbage", "this is not an archive", "Архив пакета не удалось открыть: файл не является zip-архивом"},
        {"missing", {}, "Архив пакета не удалось открыть: файл архива не открывается"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Without this the "missing" case would find the archive written by the round before it.
        QFile::remove(Zip());
        if (!C.Bytes.isEmpty())
            ASSERT_TRUE(WriteFile(Zip(), C.Bytes));
        try {
            UnzipPackage(Zip(), Target());
            ADD_FAILURE() << "unpacked";
        } catch (const EFormatError &Error) {
            const QStringList Lines = Error.Message().split(QLatin1Char('\n'));
            // This check is fatal because Lines[1] is read below and would be out of range in a
            // message of one line.
            ASSERT_EQ(Lines.size(), 2) << Error.Message().toStdString();
            EXPECT_EQ(Lines[0], C.Message);
            EXPECT_TRUE(Lines[1].startsWith(QStringLiteral("libzip: "))) << Lines[1].toStdString();
        }
    }
}

// Every file takes whole blocks of the disk, and every folder made one: a package of many small files needs far more
// room than the sum of its bytes.
TEST_F(PackageUnzipTest, FreeRoomIsCountedInWholeBlocks)
{
    constexpr qint64 Block = 4096;
    constexpr int Pictures = 100;
    std::vector<TZipItem> Items;
    for (int I = 0; I < Pictures; ++I)
        Items.push_back({"images/product/" + std::to_string(I) + ".jpg", "x"});
    Items.push_back({"catalog.sqlite3", std::string(Block + 1, 'c')}); // two blocks, and counted twice
    ASSERT_TRUE(WriteZip(Zip(), Items));
    // With the target made beforehand, the only folders left to create are the two counted in
    // Needed.
    ASSERT_TRUE(QDir().mkpath(Target()));
    TUnzipLimits Limits;
    Limits.DiskReserveBytes = 1 << 20;
    Limits.CopiedEntry = QStringLiteral("catalog.sqlite3");
    // The pictures, the catalog twice, and the folders "images" and "images/product".
    const qint64 Needed = Limits.DiskReserveBytes + (Pictures + 2 * 2 + 2) * Block;
    // The refusal has to come first: after a successful round the unpacked files would make the
    // WrittenFiles check fail. The checks on Free in both branches tie each outcome to its own
    // amount, one byte apart.
    for (const qint64 Free : {Needed - 1, Needed}) {
        SCOPED_TRACE(Free);
        SetTestDisk(Target(), Free, Block);
        try {
            EXPECT_EQ(UnzipPackage(Zip(), Target(), nullptr, Limits).size(), Pictures + 1);
            EXPECT_EQ(Free, Needed);
        } catch (const ENoDiskSpace &Error) {
            EXPECT_EQ(Free, Needed - 1);
            EXPECT_TRUE(Error.Message().contains(QDir::toNativeSeparators(QFileInfo(Target()).canonicalFilePath())))
                << Error.Message().toStdString();
            EXPECT_EQ(WrittenFiles(), QStringList());
        }
        SetTestDisk(QString(), 0);
    }
}

TEST(DiskBlocks, AFileTakesWholeBlocksAndAtLeastOne)
{
    // Each row is file size, block size and expected room. An empty file still takes one block, a
    // size exactly on a block adds none, and 100000 bytes need 196 blocks of 512, which is 100352.
    const qint64 Cases[][3] = {{0, 4096, 4096},    {1, 4096, 4096},   {4096, 4096, 4096},
                               {4097, 4096, 8192}, {1, 65536, 65536}, {100000, 512, 100352}};
    for (const auto &C : Cases)
        EXPECT_EQ(BlocksTaken(C[0], C[1]), C[2]) << C[0] << " in blocks of " << C[1];
}

TEST_F(PackageUnzipTest, EachFolderTakesAtMostItsNumberOfFiles)
{
    TUnzipLimits Limits;
    // Each pair is a folder prefix and the number of files it may hold. The last pair, without a
    // prefix, covers files that belong to neither named folder.
    Limits.FolderLimits = {{QStringLiteral("images/"), 3}, {QStringLiteral("resources/"), 1}, {QString(), 1}};
    struct Case {
        const char *Name;
        std::vector<TZipItem> Items;
        QString Refusal; // empty: unpacked
    };
    // In the first case "images/a/2.jpg" counts towards "images/", which makes three, while the
    // folder entry "images/" does not count, or there would be four.
    const Case Cases[] = {
        {"on every limit",
         {{"images/1.jpg", "1"},
          {"images/a/2.jpg", "2"},
          {"images/3.jpg", "3"},
          {"resources/r", "r"},
          {"catalog.sqlite3", "db"},
          {"images/", ""}},
         {}},
        {"one picture more",
         {{"images/1.jpg", "1"}, {"images/2.jpg", "2"}, {"images/3.jpg", "3"}, {"images/4.jpg", "4"}},
         "Пакет содержит слишком много файлов в папке images/: больше 3"},
        {"two other files",
         {{"catalog.sqlite3", "db"}, {"readme.txt", "?"}},
         "Пакет содержит слишком много прочих файлов: больше 1"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        QDir(Target()).removeRecursively();
        ASSERT_TRUE(WriteZip(Zip(), C.Items));
        try {
            UnzipPackage(Zip(), Target(), nullptr, Limits);
            EXPECT_TRUE(C.Refusal.isEmpty());
        } catch (const EFormatError &Error) {
            EXPECT_EQ(Error.Message(), C.Refusal);
            EXPECT_EQ(WrittenFiles(), QStringList());
        }
    }
    // Entries the filter leaves out count against no folder.
    ASSERT_TRUE(WriteZip(Zip(), {{"catalog.sqlite3", "db"}, {"plugins/a.so", "a"}, {"plugins/b.so", "b"}}));
    // Counted, the two plugins would make three files outside the named folders, where one is
    // allowed. The filter therefore has to act before the counting.
    EXPECT_EQ(UnzipPackage(
                  Zip(), Target(), [](const QString &Name) { return !Name.startsWith("plugins/"); }, Limits),
              QStringList{"catalog.sqlite3"});
}

TEST(SafeArchivePath, PlainRelativeNamesOnly)
{
    struct Case {
        const char *Name;
        bool Safe;
        bool Directory;
    };
    // Dots are refused only as a whole part of a path, so "a..b/c" passes. A slash at the end
    // marks a folder and is not an empty part. The two answers are independent: "/" is a folder
    // name and still refused.
    const Case Cases[] = {
        {"catalog.sqlite3", true, false},
        {"images/product/1.jpg", true, false},
        {"images/", true, true},
        {"a..b/c", true, false},
        {"..", false, false},
        {"../a", false, false},
        {"a/../b", false, false},
        {"./a", false, false},
        {"/a", false, false},
        {"a\\b", false, false},
        {"C:/a", false, false},
        {"", false, false},
        {"/", false, true},
        {"a//b", false, false},
    };
    for (const Case &C : Cases) {
        // Starting from the opposite of the expected value proves that the function sets the flag
        // itself, for refused names too.
        bool Directory = !C.Directory;
        EXPECT_EQ(IsSafeArchivePath(QString::fromUtf8(C.Name), &Directory), C.Safe) << C.Name;
        EXPECT_EQ(Directory, C.Directory) << C.Name;
    }
}

} // namespace
