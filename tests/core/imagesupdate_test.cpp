// Tests of the picture update against the exchange server: added, changed, removed and unchanged pictures with the
// verified-picture list, pictures that fail their check, hostile names, throttled progress, and stopping.
#include "core/uDigest.h"
#include "core/uDiskSpace.h"
#include "core/uNativeSQLLite3.h"
#include "core/uPictureList.h"
#include "core/uProductPictures.h"
#include "support/freshen_test_support.h"

#include <QDir>
#include <QDirIterator>
#include <chrono>

using namespace freshentest;
using exchange::TFault;

namespace
{

// Gives each test an installed demo catalog with its pictures on disk and a device known to the
// server. A test then changes files, the verified list or the server's answers, runs the update
// and compares requests, notices and files.
class ImagesUpdateTest : public TFreshenTest
{
protected:
    void SetUp() override
    {
        TFreshenTest::SetUp();
        const TDemoCatalogInfo Catalog = BuildPackage(FDir.filePath("catalog"), 20, 6);
        StagePackage(Catalog.PackageFile);
        // Must come before the query below, which reads the picture names from the installed
        // catalog.
        ASSERT_TRUE(InstallPendingCatalogPackage());
        TNativeQuerySqlite3 Query(CatalogDBFile, TSqliteOpenMode::ReadOnly);
        Names = ProductPictureNames(Query);
        // The tests pick pictures by index up to 5, so this leaves at least two that no test
        // singles out.
        ASSERT_GE(Names.size(), 8);
        // Registered directly on the server object and not by a request, so the log holds just
        // what the update itself sends.
        const int Id = Server.RegisterDevice("UID-FRESHEN", "WINDOWS");
        AppConst->SetDeviceId(Id);
        AppConst->SetSessionId(QString::fromStdString(Server.SessionOf(Id)));
    }

    // Serves every picture the catalog names as it lies in the data folder now, except those in Left out.
    void ServeLocalPictures(const QStringList &LeftOut = {})
    {
        // Reads the files at the time of the call, so tests call this before they remove or change
        // local pictures.
        for (const QString &Name : Names)
            if (!LeftOut.contains(Name))
                Server.SetImage(Name.toStdString(), ReadBytes(ProductImagesDir + Name));
    }
    // Keeps the order of the log, so a comparison also checks the order in which pictures are
    // fetched.
    std::vector<std::string> RequestedPictures() const
    {
        std::vector<std::string> Result;
        for (const auto &Entry : Server.Log())
            if (Entry.Task == "get_image")
                Result.push_back(Entry.Param("n"));
        return Result;
    }
    void RunPictureUpdate()
    {
        StartImagesUpdate(Notices.Handler());
        // A failed assertion leaves only this helper; the calling test goes on with its own
        // checks.
        ASSERT_TRUE(WaitUntilIdle(ServiceBusy));
    }

    QStringList Names; // the pictures the catalog's products name
};

TEST_F(ImagesUpdateTest, AddedChangedAndRemovedPictures)
{
    // Added has neither file nor list entry; Changed differs on the server; Removed is no longer
    // offered there; Deleted is listed but has lost its file; Unlisted has its file but no entry.
    // Unchanged is the plain case.
    const QString Added = Names[0], Changed = Names[1], Removed = Names[2], Unchanged = Names[3], Deleted = Names[4],
                  Unlisted = Names[5];
    const QByteArray RemovedBytes = ReadFile(ProductImagesDir + Removed);
    ServeLocalPictures({Removed});
    Server.SetImage(Changed.toStdString(), "new picture");
    QFile::remove(ProductImagesDir + Added);
    QFile::remove(ProductImagesDir + Deleted);
    // The verified list knows every picture but Unlisted and Added; Changed with its old digest.
    TCrcMap Known;
    for (const QString &Name : Names)
        Known.insert(Name, FileMd5(ProductImagesDir + Name));
    // The file is already gone from the data folder, so the digest comes from the package's source
    // folder. The entry now agrees with the server while the file is missing, which an update
    // trusting the list alone would overlook.
    Known.insert(Deleted, Md5Hex(ReadFile(FDir.filePath("catalog/images/product/") + Deleted)));
    Known.remove(Unlisted);
    Known.remove(Added);
    ASSERT_TRUE(SaveCrcMap(FilesListCrcFile(), Known));

    RunPictureUpdate();
    // Unlisted is not expected here: its file is present and matches the server, so hashing it is
    // enough. The order follows Names, as the fetching does.
    std::vector<std::string> Expected;
    for (const QString &Name : Names)
        if (Name == Added || Name == Changed || Name == Deleted)
            Expected.push_back(Name.toStdString());
    EXPECT_EQ(RequestedPictures(), Expected);
    // One closing notice, three of three pictures, and no progress in between.
    EXPECT_EQ(Notices.All(), (std::vector<std::array<int, 3>>{{ucIdle, 3, 3}}));
    EXPECT_EQ(ReadFile(ProductImagesDir + Changed), QByteArray("new picture"));
    // A picture the server no longer offers stays on the disk.
    EXPECT_EQ(ReadFile(ProductImagesDir + Removed), RemovedBytes);
    EXPECT_TRUE(QFileInfo::exists(ProductImagesDir + Added));
    EXPECT_TRUE(QFileInfo::exists(ProductImagesDir + Deleted));
    const TCrcMap After = LoadCrcMap(FilesListCrcFile());
    // Covers the fetched pictures as well as Unlisted, whose digest the update had to add.
    for (const QString &Name : Names)
        EXPECT_EQ(After.value(Name), FileMd5(ProductImagesDir + Name)) << Name.toStdString();
    EXPECT_EQ(After.value(Changed), Md5Hex("new picture"));
}

TEST_F(ImagesUpdateTest, NothingToDoLeavesTheListAlone)
{
    ServeLocalPictures();
    // The comment line and the upper-case digests mark the file as hand-made, so equal bytes
    // afterwards show that it was not written anew. The digests must match whatever their letter
    // case.
    QByteArray List = "# written by hand\n";
    for (const QString &Name : Names)
        List += Name.toUtf8() + "=" + FileMd5(ProductImagesDir + Name).toUpper().toUtf8() + "\n";
    ASSERT_TRUE(WriteFile(FilesListCrcFile(), List));
    RunPictureUpdate();
    EXPECT_EQ(RequestedPictures(), std::vector<std::string>());
    // Even a run without work reports its end, with zero pictures of zero.
    EXPECT_EQ(Notices.All(), (std::vector<std::array<int, 3>>{{ucIdle, 0, 0}}));
    EXPECT_EQ(ReadFile(FilesListCrcFile()), List);
}

TEST_F(ImagesUpdateTest, PicturesThatFailTheirCheckReplaceNothing)
{
    const QString Name = Names[0];
    const QByteArray Old = ReadFile(ProductImagesDir + Name);
    // The list promises one picture, the server sends another (a cut or wrong file).
    Server.SetImage(Name.toStdString(), "an error page");
    // Three digests are in play: the promised one, that of the bytes sent and that of the local
    // file. The promise differs from the local file, so a fetch is due, and the fetched bytes then
    // fail the check.
    Server.SetFault(
        "get_image_list",
        TFault{.Body = nlohmann::ordered_json{{"fileslist", {{Name.toStdString(), Md5Hex("promised").toStdString()}}}}
                           .dump()});
    RunPictureUpdate();
    // Exactly one request: a failed check does not lead to another try in the same run.
    EXPECT_EQ(RequestedPictures(), std::vector<std::string>{Name.toStdString()});
    EXPECT_EQ(ReadFile(ProductImagesDir + Name), Old);
    // Storing the promised digest would make the old picture pass for the new one in the next run.
    EXPECT_EQ(LoadCrcMap(FilesListCrcFile()).value(Name), FileMd5(ProductImagesDir + Name)) << "hashed, not promised";
    EXPECT_FALSE(QFileInfo::exists(TempDir + "picture.download"));
}

TEST_F(ImagesUpdateTest, PictureOverTheSizeLimitIsStoppedAndNotKept)
{
    const QString Name = Names[0];
    const QByteArray Old = ReadFile(ProductImagesDir + Name);
    // A picture the list vouches for, but larger than any picture is taken.
    const std::string Huge(size_t(MaxFetchedPictureBytes) + 1, 'J');
    Server.SetImage(Name.toStdString(), Huge);
    // The digest is the true one for the huge picture, so the digest check would let it through
    // and only the size limit can refuse it.
    Server.SetFault(
        "get_image_list",
        TFault{.Body =
                   nlohmann::ordered_json{
                       {"fileslist", {{Name.toStdString(), Md5Hex(QByteArray::fromStdString(Huge)).toStdString()}}}}
                       .dump()});
    RunPictureUpdate();
    EXPECT_EQ(RequestedPictures(), std::vector<std::string>{Name.toStdString()});
    EXPECT_EQ(ReadFile(ProductImagesDir + Name), Old);
    EXPECT_FALSE(QFileInfo::exists(TempDir + "picture.download"));
}

TEST_F(ImagesUpdateTest, NamesWithFoldersAreNeverFetched)
{
    {
        // The block ends the query's life before the update starts to work with the same catalog.
        TNativeQuerySqlite3 Query(CatalogDBFile);
        Query.SetSQL("update products set fimages='../evil.jpg;fileslist.crc|abc;sub/evil2.jpg;..\\evil3.jpg;ok.jpg' "
                     "where _id=1");
        Query.ExecSQL();
    }
    Server.SetImage("ok.jpg", "fine");
    // The catalog and the server's list both carry the bad names, so a missing entry on either
    // side cannot be why they are skipped.
    nlohmann::ordered_json List = {{"fileslist",
                                    {{"../evil.jpg", Md5Hex("x").toStdString()},
                                     {"fileslist.crc", Md5Hex("x").toStdString()},
                                     {"sub/evil2.jpg", Md5Hex("x").toStdString()},
                                     {"..\\evil3.jpg", Md5Hex("x").toStdString()},
                                     {"ok.jpg", Md5Hex("fine").toStdString()}}}};
    Server.SetFault("get_image_list", TFault{.Body = List.dump()});
    RunPictureUpdate();
    // A request for one of the other names would show up here even though the server has no such
    // picture.
    EXPECT_EQ(RequestedPictures(), std::vector<std::string>{"ok.jpg"});
    EXPECT_EQ(ReadFile(ProductImagesDir + "ok.jpg"), QByteArray("fine"));
    // Searches the whole test folder and not just the picture folder, because a name with ".."
    // would land outside it.
    QDirIterator It(FDir.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (It.hasNext())
        EXPECT_FALSE(It.next().contains("evil"));
    const TCrcMap After = LoadCrcMap(FilesListCrcFile());
    EXPECT_FALSE(After.contains("fileslist.crc"));
    EXPECT_FALSE(After.contains("../evil.jpg"));
}

TEST_F(ImagesUpdateTest, ProgressComesAtMostOnceASecond)
{
    ServeLocalPictures();
    for (const QString &Name : Names)
        QFile::remove(ProductImagesDir + Name);
    // At least eight pictures at 150 ms each take 1.2 s or more, long enough for a report to fall
    // due before the end.
    Server.SetFault("get_image", TFault{.DelayMs = 150});
    using Clock = std::chrono::steady_clock;
    const auto Start = Clock::now();
    std::vector<std::pair<int, Clock::time_point>> Reports;
    StartImagesUpdate([&](int Code, int A, int) {
        // Progress is kept as the picture number and any other code as its negative. A stray code
        // among the reports thus fails the check for rising numbers below, while the end is stored
        // as 0.
        Reports.push_back({Code == ucPictureProgress ? A : -Code, Clock::now()});
    });
    ASSERT_TRUE(WaitUntilIdle(ServiceBusy));
    ASSERT_GE(Reports.size(), 2u);
    EXPECT_EQ(Reports.back().first, 0) << "the end is reported as code 0";
    auto Previous = Start;
    int PreviousPicture = 0;
    // Leaves out the last entry, which is the end and may follow a report at any distance.
    for (size_t I = 0; I + 1 < Reports.size(); ++I) {
        EXPECT_GT(Reports[I].first, PreviousPicture);
        // 50 ms of slack for calls that reach the handler unevenly. The first report is measured
        // from the start, so it may not come at once either.
        EXPECT_GE(Reports[I].second - Previous, std::chrono::milliseconds(950));
        Previous = Reports[I].second;
        PreviousPicture = Reports[I].first;
    }
}

TEST_F(ImagesUpdateTest, StopEndsAStuckUpdateAndKeepsWhatWasVerified)
{
    ServeLocalPictures();
    QFile::remove(ProductImagesDir + Names[0]);
    // Without the list each remaining picture has to be hashed again, which gives the stop some
    // verified work to keep.
    QFile::remove(FilesListCrcFile());
    Server.SetFault("get_image", TFault{.Stall = true});
    StartImagesUpdate(Notices.Handler());
    TNotices Second;
    // Once the picture request is out, the update hangs in the stall, so the stop below meets a
    // request under way.
    ASSERT_TRUE(WaitUntilIdle([&] { return RequestedPictures().empty(); }));
    StartImagesUpdate(Second.Handler()); // one runs already: nothing happens
    // The stop aborts the stalled request: it returns before the request's own idle time-out would end it.
    const auto Start = std::chrono::steady_clock::now();
    StopUpdateThreads();
    EXPECT_LT(std::chrono::steady_clock::now() - Start,
              std::chrono::milliseconds(TImagesListUpdateThread::PictureTimeout));
    EXPECT_FALSE(IsImagesUpdateRunning());
    // A stopped update tells its handler nothing, not even that it ended.
    EXPECT_TRUE(Notices.All().empty());
    EXPECT_TRUE(Second.All().empty());
    EXPECT_EQ(Server.Log().size(), 2u) << "one list request, one picture request";
    // The pictures hashed before the stop are kept in the list.
    EXPECT_EQ(LoadCrcMap(FilesListCrcFile()).size(), Names.size() - 1);
}

// The pictures leave the installation's reserve free on the disk; a disk that runs short, or a picture that finds no
// room, stops the fetching with a message naming the folder instead of filling the disk and ending as if all were well.
TEST_F(ImagesUpdateTest, AFullDiskStopsTheFetchingAndSaysSo)
{
    constexpr int PictureBytes = 1000;
    constexpr qint64 Megabyte = 1 << 20;
    // Brought to the form used in the messages: native separators and no slash at the end.
    const QString Images = QDir::toNativeSeparators(QDir::cleanPath(ProductImagesDir));
    const QString Temp = QDir::toNativeSeparators(QDir::cleanPath(TempDir));
    struct Case {
        const char *What;
        int ReserveMb;
        qint64 Room;
        int Fetched; // pictures in place afterwards
        QString Error;
    };
    // With 1 MB reserved and 2500 bytes above it, the third picture still starts with 500 to spare
    // and takes the disk below the reserve, so the fourth is stopped: three in place, "4" in the
    // message. Without a reserve, 2500 bytes hold two pictures and the third finds no room, this
    // time in the temporary folder. The last case ends with exactly the reserve free, which is
    // still enough.
    const Case Cases[] = {
        {"below the reserve", 1, Megabyte + 2500, 3,
         QStringLiteral("Загрузка изображений остановлена (4 из %1): на диске нет места (папка %2): свободно меньше 1 "
                        "МБ.")
             .arg(Names.size())
             .arg(Images)},
        {"no room for a picture", 0, 2500, 2,
         QStringLiteral("Загрузка изображений остановлена (3 из %1): на диске нет места (папка %2).")
             .arg(Names.size())
             .arg(Temp)},
        {"room enough", 1, Megabyte + qint64(PictureBytes) * Names.size(), int(Names.size()), {}},
    };
    // A different letter for each picture, so that no two share a digest.
    for (qsizetype I = 0; I < Names.size(); ++I)
        Server.SetImage(Names[I].toStdString(), std::string(PictureBytes, char('a' + I)));
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.What);
        for (const QString &Name : Names)
            QFile::remove(ProductImagesDir + Name);
        // The list, the error text and the notices are reset along with the pictures, or results
        // of the case before would be counted again.
        QFile::remove(FilesListCrcFile());
        ConfigWriteInteger(QStringLiteral("package/diskreservemb"), C.ReserveMb);
        SetUpdateErrorText(QString());
        Notices.Clear();
        // Set after the preparations and taken back right after the run, so the limited room
        // applies to the update alone.
        SetTestDisk(DataDir, C.Room);
        RunPictureUpdate();
        SetTestDisk(QString(), 0);
        int InPlace = 0;
        for (const QString &Name : Names)
            InPlace += QFileInfo::exists(ProductImagesDir + Name) ? 1 : 0;
        EXPECT_EQ(InPlace, C.Fetched);
        // The pictures fetched before the stop are also listed as verified, so the next run need
        // not fetch them again.
        EXPECT_EQ(LoadCrcMap(FilesListCrcFile()).size(), C.Fetched);
        // Last() needs at least one notice.
        ASSERT_FALSE(Notices.All().empty());
        EXPECT_EQ(Notices.Last(), C.Error.isEmpty() ? ucIdle : ucFailed);
        EXPECT_EQ(UpdateErrorText(), C.Error);
    }
}

TEST_F(ImagesUpdateTest, UnusableListAnswersEndSilently)
{
    // An error text, an empty list, an answer that is no JSON and a server error: four ways to get
    // no usable list.
    const TFault Faults[] = {TFault{.Body = R"({"error_text":"Нет доступа"})"}, TFault{.Body = R"({"fileslist":{}})"},
                             TFault{.Body = "not json"}, TFault{.Status = 500}};
    for (const TFault &Fault : Faults) {
        Server.SetFault("get_image_list", Fault);
        RunPictureUpdate();
    }
    // Checked once after all four runs, so a notice from any of them fails the test. A usable list
    // with nothing to fetch does send a closing notice.
    EXPECT_TRUE(Notices.All().empty());
    EXPECT_EQ(RequestedPictures(), std::vector<std::string>());
    // Without a usable list the local pictures are not recorded as verified either.
    EXPECT_FALSE(QFileInfo::exists(FilesListCrcFile()));
}

} // namespace
