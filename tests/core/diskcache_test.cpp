// Tests of the disk cache: keys, generated names, the counter, eviction, the index file and hostile index lines.
#include "core/udiskcache.h"

#include "TestFiles.h"
#include "core/uAppEnv.h"
#include "core/uCipher.h"
#include "platform/uExceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Runs TDiskCache against a temporary folder that lives as long as one test. The cache hands out
// file names for addresses and keeps matching lists of keys, new names, document types and file
// names; it does not create the files, so a test that checks deletion writes them itself with
// Touch. An index line holds key, new name, document type and file name between bars, each line
// encrypted on its own. A test either writes such an index before it constructs the cache, or
// saves one and opens a second cache on the same folder to see what is read back.
class DiskCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs with an empty
        // Folder.
        ASSERT_TRUE(Root.isValid());
        Folder = Root.filePath("cache/");
    }

    // Extra is appended as raw bytes after the encrypted lines, which lets a test damage the end
    // of an index that starts out readable.
    void WriteIndex(const QStringList &Lines, const QByteArray &Extra = {})
    {
        QByteArray Data;
        for (const QString &Line : Lines)
            Data += EncryptStoredText(Line).toLatin1() + "\r\n";
        ASSERT_TRUE(WriteFile(Folder + "cachinfo.dat", Data + Extra));
    }

    // ASSERT_TRUE returns only from Touch, so after a failed write the calling test runs on,
    // marked as failed.
    static void Touch(const QString &Name) { ASSERT_TRUE(WriteFile(Name, "x")); }

    // FileName starts empty, so an empty result means that the cache refused the address.
    static QString Add(TDiskCache &Cache, const QString &URL, const QString &NewName = {}, bool IsError = false,
                       int DocType = 1)
    {
        QString FileName;
        Cache.AddToCache(URL, NewName, FileName, IsError, DocType);
        return FileName;
    }

    QTemporaryDir Root;
    QString Folder;
};

TEST(DiskCacheKey, KeepsTheSchemeAndNormalisesHostAndCase)
{
    struct Case {
        const char *URL, *Key;
    } Cases[] = {
        {"https://WWW.Example.com/Img/A.PNG", "https://example.com/img/a.png"},
        {"http://example.com/img/a.png", "http://example.com/img/a.png"},
        {"HTTP://www.shop.ru/x?route=y", "http://shop.ru/x?route=y"},
        {"ftp://www.a.ru/b", "ftp://www.a.ru/b"},
        {"www.site.ru/p", "site.ru/p"},
        {"view:https://x/y", "https://x/y"},
        {"http://a.ru/img.php?src=https://b.ru/x.png", "http://a.ru/img.php?src=https://b.ru/x.png"},
        {"https://a.ru/go?to=http://b.ru/x.png", "https://a.ru/go?to=http://b.ru/x.png"},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(MakeKey(C.URL), C.Key) << C.URL;
}

// A picture fetched over plain http is not shown for the https address, nor the other way round.
TEST_F(DiskCacheTest, PlainAndSecureAddressesAreKeptApart)
{
    TDiskCache Cache(Folder);
    const QString Plain = Add(Cache, "http://www.example.com/a.png");
    QString FileName, NewName;
    int DocType = 0;
    // Both spellings reduce to the same host and path, so only the scheme can make this lookup
    // miss.
    EXPECT_FALSE(Cache.FindInCache("https://example.com/a.png", FileName, NewName, DocType));
    const QString Secure = Add(Cache, "https://example.com/a.png");
    EXPECT_NE(Secure, Plain);
    ASSERT_TRUE(Cache.FindInCache("HTTP://example.com/a.png", FileName, NewName, DocType));
    EXPECT_EQ(FileName, Plain);
    ASSERT_TRUE(Cache.FindInCache("https://www.example.com/A.png", FileName, NewName, DocType));
    EXPECT_EQ(FileName, Secure);
}

TEST_F(DiskCacheTest, GeneratedNamesAndLookups)
{
    TDiskCache Cache(Folder.chopped(1)); // without the trailing separator
    EXPECT_TRUE(QDir(Folder).exists());
    EXPECT_EQ(Cache.Directory(), Folder);

    const QString First = Add(Cache, "https://www.example.com/a.JPEG", "", false, 3);
    ASSERT_TRUE(First.startsWith(Folder));
    const QString Name = First.mid(Folder.size());
    EXPECT_TRUE(Name.startsWith('m') && Name.endsWith(".jpeg")) << Name.toStdString();

    // The extension is taken from the very end of the address: pic.png?w=100 ends in its query and
    // dir.png/x has its dot in a folder, so both get names without one. So does a.webp, whose
    // extension is not taken over.
    struct Case {
        const char *URL, *Extension;
    } Cases[] = {
        {"http://h/pic.png?w=100", ""}, {"http://h/style.css", ".css"}, {"http://h/page.html", ".html"},
        {"http://h/a.webp", ""},        {"http://h/dir.png/x", ""},     {"http://h/x.gif", ".gif"},
    };
    for (const Case &C : Cases) {
        const QString File = Add(Cache, C.URL);
        const QString Generated = File.mid(Folder.size());
        const qsizetype Dot = Generated.indexOf('.');
        EXPECT_EQ(Dot < 0 ? QString() : Generated.mid(Dot), C.Extension) << C.URL;
    }

    // The same resource under another host spelling or case finds the first entry.
    EXPECT_EQ(Add(Cache, "https://EXAMPLE.com/a.jpeg"), First);
    QString FileName, NewName;
    int DocType = -1;
    EXPECT_TRUE(Cache.FindInCache("HTTPS://example.com/A.jpeg", FileName, NewName, DocType));
    EXPECT_EQ(FileName, First);
    // Still 3, although the repeated Add above passed the default 1: adding a held address leaves
    // the first entry as it was.
    EXPECT_EQ(DocType, 3);
    EXPECT_EQ(NewName, "");

    EXPECT_FALSE(Cache.FindInCache("http://h/unknown.png", FileName, NewName, DocType));
    // A miss clears what the previous lookup left in the output arguments, so old values cannot
    // pass for a hit.
    EXPECT_EQ(FileName, "");
    EXPECT_EQ(DocType, 0);
}

TEST_F(DiskCacheTest, OnlyHttpAddressesAreCached)
{
    TDiskCache Cache(Folder);
    for (const char *URL : {"file:///etc/passwd", "ftp://h/a.png", "a.png", "", "mailto:x@y.ru", "../x.png"})
        EXPECT_EQ(Add(Cache, URL), "") << URL;
    EXPECT_TRUE(Cache.Keys().isEmpty());
}

TEST_F(DiskCacheTest, NewNamesAndFailedFetches)
{
    TDiskCache Cache(Folder);
    const QString File = Add(Cache, "http://h/%D0%B0.png", "http://h/а.png", false, 7);
    QString FileName, NewName;
    int DocType = 0;
    // %d0 matches %D0 because the key is lower-cased as a whole, escapes included.
    ASSERT_TRUE(Cache.FindInCache("http://h/%d0%b0.png", FileName, NewName, DocType));
    EXPECT_EQ(NewName, "http://h/а.png");
    // The new name serves as a second address of the same file, here with its letters in upper
    // case. Found this way there is no further name to report, so NewName comes back empty.
    ASSERT_TRUE(Cache.FindInCache("HTTP://H/А.png", FileName, NewName, DocType));
    EXPECT_EQ(FileName, File);
    EXPECT_EQ(NewName, "");
    EXPECT_EQ(DocType, 7);
    EXPECT_FALSE(Cache.FindInCache("*", FileName, NewName, DocType));

    // A failed fetch is stored under its key plus a star. The plain address therefore still
    // misses, and the next Add gives out a fresh file name instead of the failed one.
    const QString Failed = Add(Cache, "http://h/broken.png", "", true);
    EXPECT_EQ(Cache.Keys().last(), "http://h/broken.png*");
    EXPECT_FALSE(Cache.FindInCache("http://h/broken.png", FileName, NewName, DocType));
    const QString Retried = Add(Cache, "http://h/broken.png");
    EXPECT_NE(Retried, Failed);
    EXPECT_EQ(Cache.Keys().size(), 3);
}

TEST_F(DiskCacheTest, AddressesAndNewNamesHoldingABarLeaveNoUntrackedFile)
{
    {
        TDiskCache Cache(Folder);
        // The caller downloads into every file name the cache hands out.
        for (const auto &[URL, NewName] : {std::pair{"http://h/a|b.png", ""}, std::pair{"http://h/c.png", "c|d"}})
            if (const QString File = Add(Cache, URL, NewName); !File.isEmpty())
                Touch(File);
        // The bar separates index fields. An address holding one is refused, while a bar in the
        // new name costs only that name: the entry stays, with the star that stands for no new
        // name.
        EXPECT_EQ(Cache.Keys(), QStringList({"http://h/c.png"}));
        EXPECT_EQ(Cache.NewNames(), QStringList({"*"}));
        Cache.SaveIndex();
    }
    TDiskCache Again(Folder);
    EXPECT_EQ(Again.Keys(), QStringList({"http://h/c.png"}));
    EXPECT_EQ(QDir(Folder).entryList({"m*"}, QDir::Files), Again.FileNames());
}

TEST_F(DiskCacheTest, IndexLinesThatCannotBeReadTakeTheirFilesWithThem)
{
    Touch(Folder + "m30000.png");
    Touch(Folder + "m30001.png");
    // The first and third lines split into five fields instead of four. m30000.png is deleted
    // along with its line, but m30001.png has to stay because the good second line holds it too.
    WriteIndex({"h/x|y.png|*|1|m30000.png", "h/ok.png|*|1|m30001.png", "h/dup|z|*|1|m30001.png"});
    TDiskCache Written(Folder);
    EXPECT_EQ(Written.Keys(), QStringList({"h/ok.png"}));
    EXPECT_EQ(QDir(Folder).entryList({"m*"}, QDir::Files), QStringList({"m30001.png"}));
}

TEST_F(DiskCacheTest, OldestEntriesGoFirstWithTheirFiles)
{
    TDiskCache Cache(Folder);
    QStringList Files;
    for (int I = 0; I < TDiskCache::MaxEntries; ++I) {
        Files << Add(Cache, QString("http://h/%1.png").arg(I));
        Touch(Files.last());
    }
    ASSERT_EQ(Cache.Keys().size(), TDiskCache::MaxEntries);
    // One entry past the limit: 0.png, the oldest, goes and 1.png becomes the first.
    Add(Cache, "http://h/new.png");
    EXPECT_EQ(Cache.Keys().size(), TDiskCache::MaxEntries);
    EXPECT_EQ(Cache.Keys().first(), "http://h/1.png");
    EXPECT_FALSE(QFile::exists(Files.first()));
    EXPECT_TRUE(QFile::exists(Files[1]));
}

TEST_F(DiskCacheTest, IndexRoundTripAndCounter)
{
    {
        TDiskCache Cache(Folder);
        Add(Cache, "http://h/a.png", "http://h/a%20b.png", false, 2);
        Add(Cache, "http://h/b", "", true, 0);
        // Needed for the second cache to find anything: destroying a cache does not write its
        // index.
        Cache.SaveIndex();
    }
    TDiskCache Again(Folder);
    ASSERT_EQ(Again.Keys(), QStringList({"http://h/a.png", "http://h/b*"}));
    EXPECT_EQ(Again.NewNames(), QStringList({"http://h/a%20b.png", "*"}));
    EXPECT_EQ(Again.DocTypes(), QStringList({"2", "0"}));

    // The results fit a counter read from the five characters after the m: 12399 gives 12400, 777
    // gives 778, and 123456 is cut to 12345 and gives 12346. In m1234.png the fifth character is
    // the dot, so there is no number and counting restarts at 1111.
    struct Case {
        const char *LastFile, *NextPrefix;
    } Cases[] = {{"m12399.png", "m12400"}, {"m777", "m778"}, {"m1234.png", "m1111"}, {"m123456", "m12346"}};
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.LastFile);
        // The first line's 55555 must have no effect: the counter goes on from the last line, not
        // from the highest number.
        WriteIndex({"h/x.css|*|1|m55555.css", QString("h/y|*|1|%1").arg(C.LastFile)});
        TDiskCache Cache(Folder);
        ASSERT_EQ(Cache.Keys().size(), 2);
        EXPECT_EQ(QFileInfo(Add(Cache, "http://h/next.png")).fileName(), QString(C.NextPrefix) + ".png");
    }
}

TEST_F(DiskCacheTest, RestartedCounterNeverReusesAHeldName)
{
    // The last line restarts the counter at 1111, as m1234.png does above. That name is still
    // held, so the next one, 1112, is given out.
    WriteIndex({"h/old.png|*|1|m1111.png", "h/last|*|1|m1111.png"});
    TDiskCache Cache(Folder);
    const QString Name = QFileInfo(Add(Cache, "http://h/other.png")).fileName();
    EXPECT_NE(Name, "m1111.png");
    EXPECT_EQ(Name, "m1112.png");
}

TEST_F(DiskCacheTest, IndexLinesNamingOtherFilesAreIgnored)
{
    const QString Outside = Root.filePath("outside.txt");
    Touch(Outside);
    QDir().mkpath(Folder + "sub");
    Touch(Folder + "sub/m1.png");
    // The rejected lines have a file name with a folder part, a wrong number of fields, or an
    // empty key, type or file name. The last line shows that blanks around fields are trimmed.
    WriteIndex({
        "h/a|*|1|../outside.txt",
        QString("h/b|*|1|%1").arg(Outside),
        "h/c|*|1|sub/m1.png",
        "h/d|*|1|m1/../../outside.txt",
        "h/e|*|1|m12.png|extra",
        "h/f|*||m13.png",
        "|*|1|m14.png",
        "h/g|*|1|",
        "no bars at all",
        " h/ok.png | * | 4 | m15.png ",
    });
    TDiskCache Cache(Folder);
    EXPECT_EQ(Cache.Keys(), QStringList({"h/ok.png"}));
    EXPECT_EQ(Cache.FileNames(), QStringList({"m15.png"}));
    EXPECT_EQ(Cache.NewNames(), QStringList({"*"}));

    // Eviction of everything the index named deletes nothing outside the generated names.
    for (int I = 0; I <= TDiskCache::MaxEntries; ++I)
        Add(Cache, QString("http://h/%1.png").arg(I));
    // The loop adds one entry more than the limit, so h/ok.png, the sole entry taken from the
    // index, has been evicted by now.
    EXPECT_TRUE(QFile::exists(Outside));
    EXPECT_TRUE(QFile::exists(Folder + "sub/m1.png"));
}

TEST_F(DiskCacheTest, UndecipherableIndexEmptiesTheCache)
{
    const QString Outside = Root.filePath("outside.txt");
    Touch(Outside);
    QDir().mkpath(Folder);
    Touch(Folder + "m20000.png");
    Touch(Folder + "m20002.png");
    // Two good lines come first, then a line that cannot be deciphered and a plain-text one after
    // it.
    WriteIndex({"h/a.png|*|1|m20000.png", "h/x|*|1|../outside.txt"}, "!!garbage!!\nh/b|*|1|m20002.png\n");
    TDiskCache Cache(Folder);
    EXPECT_TRUE(Cache.Keys().isEmpty());
    EXPECT_FALSE(QFile::exists(Folder + "m20000.png")); // read before the damage: removed
    EXPECT_TRUE(QFile::exists(Folder + "m20002.png"));  // never read: left alone
    // A readable line named this file too, but emptying the cache must not follow a path out of
    // the folder.
    EXPECT_TRUE(QFile::exists(Outside));
    EXPECT_FALSE(QFile::exists(Folder + "cachinfo.dat"));
}

TEST_F(DiskCacheTest, FolderThatCannotBeCreatedRaises)
{
    // A plain file stands where the parent folder would have to be, so creating the folder fails
    // whatever rights the user has.
    Touch(Root.filePath("file"));
    EXPECT_THROW(TDiskCache{Root.filePath("file/cache")}, EFileError);
    EXPECT_THROW(TDiskCache{QString()}, EFileError);
}

// Runs last when the whole program runs at once: it sets the process-wide save flag.
TEST_F(DiskCacheTest, IndexIsWrittenOnlyByFreeDiskCache)
{
    {
        TDiskCache Cache(Folder);
        Add(Cache, "http://h/a.png");
    }
    EXPECT_FALSE(QFile::exists(Folder + "cachinfo.dat"));

    InitAppEnv(Root.path());
    const QString Shared = Add(DiskCache(), "http://h/shared.png");
    EXPECT_TRUE(Shared.startsWith(CacheDir));
    EXPECT_EQ(&DiskCache(), &DiskCache());
    FreeDiskCache();
    // Opens the folder anew instead of going through DiskCache(), so the entry can only come from
    // the index on disk.
    TDiskCache Reread(CacheDir);
    EXPECT_EQ(Reread.Keys(), QStringList({"http://h/shared.png"}));
}

} // namespace
