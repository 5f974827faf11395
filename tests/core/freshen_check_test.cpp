// Tests of the update check against the exchange server: the whole chain from an old catalog to a new one with every
// notification in order, the device events stored once, the program package step, failing steps, and the package
// download with resume, ignored ranges, wrong hashes and garbage.
#include "DemoCustomers.h"
#include "core/uCustomer.h"
#include "core/uDigest.h"
#include "core/uDiskSpace.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "support/freshen_test_support.h"
#include "support/http_test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

using namespace freshentest;
using exchange::TFault;
using exchange::THashMode;
using Json = nlohmann::ordered_json;

namespace
{

int LocalCount(const QString &Sql)
{
    TNativeQuerySqlite3 Query(OrdersDBFile);
    return QueryInteger(Query, Sql);
}

int ProductCount()
{
    TNativeQuerySqlite3 Query(CatalogDBFile, TSqliteOpenMode::MustExist);
    return QueryInteger(Query, "select count(*) from products");
}

// The tasks of the logged requests, in order.
std::vector<std::string> Tasks(const std::vector<exchange::TLoggedRequest> &Log)
{
    std::vector<std::string> Result;
    for (const auto &Entry : Log)
        Result.push_back(Entry.Task + (Entry.Task == "get_file_hash" ? ":" + Entry.Field("filename") : ""));
    return Result;
}

Json Event(const char *Type, Json Members)
{
    Json Result = {{"sync_type", Type}, {"sync_date", "17.12.2024"}, {"sync_time", "10:15:00"}};
    for (auto It = Members.begin(); It != Members.end(); ++It)
        Result[It.key()] = It.value();
    return Result;
}

class FreshenCheckTest : public TFreshenTest
{
protected:
    // An order the server knows as 5001 and a ticket it knows as 77.
    void AddSentOrderAndTicket()
    {
        int CartId = 0, CartOrder = 0;
        NewCart("Корзина", "", 0, CartId, CartOrder);
        MarkOrderSent(CreateOrderFromCart(CartOrder, 0, ""), 5001, "N-1");
        AddTicketPost(77, 0, 1, "Менеджер", "T-1", "Доставка", "Когда привезут заказ?", "");
    }
    void ServePackage(const std::string &Bytes) { Server.SetPackage("cpcatalog.zip", Bytes); }
};

TEST_F(FreshenCheckTest, FullRunFromAnOldCatalogToANewOne)
{
    const TDemoCatalogInfo Old = BuildPackage(FDir.filePath("old"), 30);
    const TDemoCatalogInfo New = BuildPackage(FDir.filePath("new"), 45);
    StagePackage(Old.PackageFile);
    ASSERT_TRUE(InstallPendingCatalogPackage());
    // The installed pictures are gone, so the picture update has to fetch them.
    QStringList Pictures = QDir(ProductImagesDir).entryList(QDir::Files);
    for (const QString &Name : Pictures)
        QFile::remove(ProductImagesDir + Name);
    Pictures.removeAll("no_image.jpg");
    ServePackage(ReadBytes(New.PackageFile));
    const QString NewPictures = FDir.filePath("new/images/product/");
    for (const QString &Name : QDir(NewPictures).entryList(QDir::Files))
        Server.SetImage(Name.toStdString(), ReadBytes(NewPictures + Name));
    Server.SetFault("get_image", TFault{.DelayMs = 120}); // long enough for a progress report
    AddSentOrderAndTicket();
    Server.AddSyncEvent(Event("100", {{"order_id", 5001}, {"status_name", "В работе"}, {"comment", "Собирается"}}));
    Server.AddSyncEvent(Event("101", {{"ticket_id", 78},
                                      {"parent_id", 77},
                                      {"status", 2},
                                      {"receiver_id", 1},
                                      {"receiver_name", "Менеджер"},
                                      {"ticket_text", "Завтра"}}));
    Server.AddSyncEvent(Event(
        "order_download", {{"order_id", 5001}, {"download_id", 701}, {"filesize", 12345}, {"filename", "счёт.pdf"}}));
    AppConst->SetImageDownloadMode(2);
    AppConst->SetSearchMode(2);

    RunCheck(true); // the program step is not available here: no program package is asked for
    EXPECT_EQ(Notices.Codes(),
              (std::vector<int>{ucSearching, ucOrderStatesChanged, ucTicketsChanged, ucOrderFilesAvailable, ucSearching,
                                ucCatalogProgress, ucCatalogReady, ucPictureProgress, ucIdle}));
    EXPECT_EQ(Notices.All()[5], (std::array<int, 3>{ucCatalogProgress, 0, 0}));
    EXPECT_EQ(Notices.All().back(), (std::array<int, 3>{ucIdle, int(Pictures.size()), int(Pictures.size())}));
    EXPECT_EQ(UpdateErrorText(), QString());
    std::vector<std::string> Expected = {"device_register", "device_sync", "get_file_hash:cpcatalog.zip",
                                         "get_file_data", "get_image_list"};
    Expected.insert(Expected.end(), Pictures.size(), "get_image");
    EXPECT_EQ(Tasks(Server.Log()), Expected);
    EXPECT_TRUE(IsCatalogPackageReady(FileMd5(New.PackageFile)));
    EXPECT_EQ(ReadFirstLine(CatalogCrcFile()), FileMd5(New.PackageFile));
    for (const QString &Name : Pictures)
        EXPECT_EQ(ReadFile(ProductImagesDir + Name), ReadFile(NewPictures + Name)) << Name.toStdString();
    EXPECT_EQ(LoadCrcMap(FilesListCrcFile()).size(), Pictures.size());
    EXPECT_EQ(LocalCount("select count(*) from customer_order_state_history h join customer_order_state s on "
                         "s._id=h.forder_state_id where s.fname='В работе' and h.fcomment='Собирается' and "
                         "h.fdate_added='17.12.2024 10:15:00'"),
              1);
    EXPECT_EQ(LocalCount("select count(*) from ticket_post where fsync_id=78 and ficket_io=1"), 1);
    EXPECT_EQ(LocalCount("select count(*) from customer_order_files where fsync_id=701 and ffile_name='счёт.pdf'"), 1);

    Notices.Clear();
    RunInstall();
    EXPECT_EQ(Notices.Codes(), (std::vector<int>{ucInstallStarted, ucInstallFinished, ucIdle}));
    EXPECT_EQ(ProductCount(), 45);
    EXPECT_EQ(AppConst->CatalogHash(), FileMd5(New.PackageFile));

    // Up to date now; the events were handed out once and are stored once.
    Notices.Clear();
    Server.ClearLog();
    RunCheck();
    EXPECT_EQ(Notices.Codes(), (std::vector<int>{ucSearching, ucSearching, ucIdle}));
    EXPECT_EQ(Tasks(Server.Log()), (std::vector<std::string>{"get_session_token", "device_sync",
                                                             "get_file_hash:cpcatalog.zip", "get_image_list"}));
    EXPECT_EQ(LocalCount("select count(*) from ticket_post where fsync_id=78"), 1);
    EXPECT_EQ(LocalCount("select count(*) from customer_order_files"), 1);
    EXPECT_EQ(LocalCount("select count(*) from customer_order_state_history"), 2);
}

TEST_F(FreshenCheckTest, EventsAreStoredBeforeEachKindIsReportedOnce)
{
    AddSentOrderAndTicket();
    Server.AddSyncEvent(Event("100", {{"order_id", 5001}, {"status_name", "В работе"}, {"comment", ""}}));
    Server.AddSyncEvent(
        Event("102", {{"order_id", 5001}, {"download_id", 1}, {"filesize", 10}, {"filename", "a.pdf"}}));
    Server.AddSyncEvent(Event("100", {{"order_id", 5001}, {"status_name", "Отгружен"}, {"comment", ""}}));
    // Unusable entries: a file name with a folder, numbers that are not whole, an unknown type.
    Server.AddSyncEvent(
        Event("102", {{"order_id", 5001}, {"download_id", 2}, {"filesize", 1}, {"filename", "../../evil.sh"}}));
    Server.AddSyncEvent(Event("100", {{"order_id", "пять"}, {"status_name", "Странный"}, {"comment", 1.5}}));
    Server.AddSyncEvent(Event("999", {{"order_id", 5001}}));
    std::vector<int> StoredWhenNotified;
    StartUpdateCheck(
        [&](int Code, int A, int B) {
            Notices.Handler()(Code, A, B);
            if (Code == ucOrderStatesChanged || Code == ucOrderFilesAvailable)
                StoredWhenNotified.push_back(LocalCount("select count(*) from customer_order_state_history") * 10 +
                                             LocalCount("select count(*) from customer_order_files"));
        },
        false);
    ASSERT_TRUE(WaitUntilIdle(ServiceBusy));
    EXPECT_EQ(Notices.Codes(),
              (std::vector<int>{ucSearching, ucOrderStatesChanged, ucOrderFilesAvailable, ucSearching, ucIdle}));
    // All states (creation, two from the server, the odd one under order 0) and the one file were stored.
    EXPECT_EQ(StoredWhenNotified, (std::vector<int>{41, 41}));
    EXPECT_EQ(LocalCount("select count(*) from customer_order_files where ffile_name like '%evil%'"), 0);
    EXPECT_EQ(LocalCount("select count(*) from customer_order o join customer_order_state s on s._id=o.fstate_id "
                         "where o.fsync_id=5001 and s.fname='Отгружен'"),
              1);
}

// The server delivers its events again (in one batch and in the next check): each event with a server id is stored
// once, and so is an order state, with its time, without one, or with the time of its delivery.
TEST_F(FreshenCheckTest, EventsDeliveredAgainAreStoredOnce)
{
    AddSentOrderAndTicket();
    const Json Events[] = {
        Event("100", {{"order_id", 5001}, {"status_name", "В работе"}, {"comment", "Собирается"}}),
        Event("101", {{"ticket_id", 78},
                      {"parent_id", 77},
                      {"status", 2},
                      {"receiver_id", 1},
                      {"receiver_name", "Менеджер"},
                      {"ticket_text", "Завтра"}}),
        Event("102", {{"order_id", 5001}, {"download_id", 7}, {"filesize", 10}, {"filename", "invoice.pdf"}}),
        Json{{"sync_type", "100"}, {"order_id", 5001}, {"status_name", "Без времени"}, {"comment", ""}},
    };
    for (int Check = 0; Check < 2; ++Check) {
        for (const Json &E : Events) {
            Server.AddSyncEvent(E);
            Server.AddSyncEvent(E);
        }
        // The same change once more, dated by its delivery.
        Server.AddSyncEvent(Event("100", {{"order_id", 5001},
                                          {"status_name", "Без времени"},
                                          {"comment", ""},
                                          {"sync_time", Check ? "11:00:00" : "10:30:00"}}));
        StartUpdateCheck(Notices.Handler(), false);
        ASSERT_TRUE(WaitUntilIdle(ServiceBusy));
    }
    EXPECT_EQ(LocalCount("select count(*) from customer_order_state_history h join customer_order_state s on "
                         "s._id=h.forder_state_id where s.fname='В работе'"),
              1);
    EXPECT_EQ(LocalCount("select count(*) from customer_order_state_history h join customer_order_state s on "
                         "s._id=h.forder_state_id where s.fname='Без времени'"),
              1);
    // A real change back to an earlier state is stored: it follows another state.
    Server.AddSyncEvent(
        Event("100",
              {{"order_id", 5001}, {"status_name", "В работе"}, {"comment", "Собирается"}, {"sync_time", "12:00:00"}}));
    StartUpdateCheck(Notices.Handler(), false);
    ASSERT_TRUE(WaitUntilIdle(ServiceBusy));
    EXPECT_EQ(LocalCount("select count(*) from customer_order_state_history h join customer_order_state s on "
                         "s._id=h.forder_state_id where s.fname='В работе'"),
              2);
    EXPECT_EQ(LocalCount("select count(*) from ticket_post where fsync_id=78"), 1);
    EXPECT_EQ(LocalCount("select count(*) from customer_order_files where fsync_id=7"), 1);
    // A second reply and a second file with ids of their own are stored.
    Server.AddSyncEvent(Event("101", {{"ticket_id", 79}, {"parent_id", 77}, {"ticket_text", "Уже в пути"}}));
    Server.AddSyncEvent(
        Event("102", {{"order_id", 5001}, {"download_id", 8}, {"filesize", 10}, {"filename", "act.pdf"}}));
    StartUpdateCheck(Notices.Handler(), false);
    ASSERT_TRUE(WaitUntilIdle(ServiceBusy));
    EXPECT_EQ(LocalCount("select count(*) from ticket_post where fparent_id<>0"), 2);
    EXPECT_EQ(LocalCount("select count(*) from customer_order_files"), 2);
}

TEST_F(FreshenCheckTest, ProgramPackageStepWhereItIsAvailable)
{
    SetProgramPackageStepAvailable(true);
    const std::string Program = httptest::ZipLike(150000);
    Server.SetPackage("win32appupdate.zip", Program);
    ServePackage(httptest::ZipLike(1000));
    Server.SetPace(30000, 40); // slow enough for a progress report
    RunCheck(true);
    EXPECT_EQ(Notices.Codes(),
              (std::vector<int>{ucSearching, ucSearching, ucCatalogProgress, ucProgramProgress, ucProgramReady}));
    EXPECT_EQ(Tasks(Server.Log()), (std::vector<std::string>{"device_register", "device_sync",
                                                             "get_file_hash:win32appupdate.zip", "get_file_data"}));
    EXPECT_TRUE(ReadBytes(ProgramPackageFile()) == Program);
    EXPECT_TRUE(IsProgramPackageReady());

    // Without a program package on the server the check goes on with the catalog.
    Server.SetPackage("win32appupdate.zip", "");
    Server.SetHashMode(THashMode::Empty);
    Notices.Clear();
    Server.ClearLog();
    RunCheck(true);
    EXPECT_EQ(Notices.Codes(), (std::vector<int>{ucSearching, ucSearching, ucSearching, ucIdle}));

    // Where the step is not available a waiting program package is never handed over.
    SetProgramPackageStepAvailable(false);
    EXPECT_FALSE(IsProgramPackageReady());
    EXPECT_FALSE(QFileInfo::exists(ProgramPackageFile()));
    EXPECT_FALSE(QFileInfo::exists(ProgramCrcFile()));
}

// A program package counts as ready only while it is the file its check file names: one cut or changed afterwards is
// not handed over, and both files go, so that the next check downloads it again.
TEST_F(FreshenCheckTest, AProgramPackageChangedAfterItsCheckFileIsNotReady)
{
    SetProgramPackageStepAvailable(true);
    const QByteArray Package = httptest::Bytes(httptest::Payload(4096));
    const QByteArray Hash = QCryptographicHash::hash(Package, QCryptographicHash::Md5).toHex();
    QByteArray Flipped = Package;
    Flipped[2000] = char(Flipped[2000] ^ 0x01);
    const struct {
        const char *Name;
        QByteArray File;
        QByteArray Check;
        bool Ready;
    } Cases[] = {
        {"as downloaded", Package, Hash + "\n", true},
        {"check file in upper case", Package, Hash.toUpper(), true},
        {"cut by one byte", Package.chopped(1), Hash + "\n", false},
        {"one bit changed", Flipped, Hash + "\n", false},
        {"grown by one byte", Package + 'x', Hash + "\n", false},
        {"empty check file", Package, "", false},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ASSERT_TRUE(WriteFile(ProgramPackageFile(), Case.File));
        ASSERT_TRUE(WriteFile(ProgramCrcFile(), Case.Check));
        EXPECT_EQ(IsProgramPackageReady(), Case.Ready);
        EXPECT_EQ(QFileInfo::exists(ProgramPackageFile()), Case.Ready);
        EXPECT_EQ(QFileInfo::exists(ProgramCrcFile()), Case.Ready);
    }
}

TEST_F(FreshenCheckTest, FailingStepsReportAndEndTheCheck)
{
    ServePackage(httptest::ZipLike(1000));
    AppConst->SetCatalogHash(QString::fromStdString(exchange::TExchangeServer::Md5Hex(httptest::ZipLike(1000))));
    struct Case {
        const char *What;
        const char *Task;
        TFault Fault;
        std::vector<int> Codes;
        const char *ErrorText; // part of UpdateErrorText(); nullptr: stays empty
    };
    const Case Cases[] = {
        {"registration refused",
         "device_register",
         TFault{.Body = R"({"error_text":"Устройство заблокировано"})"},
         {ucFailed},
         "Устройство заблокировано"},
        {"registration without an id", "device_register", TFault{.Body = "{}"}, {}, nullptr},
        {"registration answer not JSON", "device_register", TFault{.Body = "<html>"}, {}, nullptr},
        {"events with a server error",
         "device_sync",
         TFault{.Status = 503},
         {ucSearching, ucFailed},
         "Ошибка соединения с сервером. Сервер ответил ошибкой 503.\n503 Service Unavailable"},
        {"events answer not JSON", "device_sync", TFault{.Body = "garbage"}, {ucSearching}, nullptr},
        {"connection dropped",
         "device_sync",
         TFault{.Drop = true},
         {ucSearching, ucFailed},
         "Ошибка соединения с сервером. Сервер не ответил: соединение прервано.\n52 "},
        {"events answer past its limit",
         "device_sync",
         TFault{.Body = R"({"sync_data":[)" + std::string(1 << 20, ' ') + "]}"},
         {ucSearching, ucFailed},
         "Ошибка соединения с сервером. Ответ сервера больше допустимого размера (1 МБ): загрузка остановлена.\n200 OK "
         "23 "},
        {"catalog hash refused: the check still finishes",
         "get_file_hash",
         TFault{.Body = R"({"error_text":"Нет доступа"})"},
         {ucSearching, ucSearching, ucFailed, ucIdle},
         "Нет доступа"},
    };
    ConfigWriteInteger(QStringLiteral("server/maxanswermb"), 1);
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.What);
        Server.ClearFaults();
        Server.SetFault(C.Task, C.Fault);
        AppConst->SetDeviceId(0);
        Notices.Clear();
        RunCheck();
        EXPECT_EQ(Notices.Codes(), C.Codes);
        if (C.ErrorText)
            EXPECT_TRUE(UpdateErrorText().contains(QString::fromUtf8(C.ErrorText))) << UpdateErrorText().toStdString();
        else
            EXPECT_EQ(UpdateErrorText(), QString());
        EXPECT_FALSE(IsUpdateCheckRunning());
    }
}

TEST_F(FreshenCheckTest, OnlyOneCheckRunsAtATime)
{
    Server.SetFault("device_register", TFault{.DelayMs = 300});
    TNotices Second;
    StartUpdateCheck(Notices.Handler(), false);
    StartUpdateCheck(Second.Handler(), true);
    ASSERT_TRUE(WaitUntilIdle(ServiceBusy));
    EXPECT_EQ(Notices.Codes(), (std::vector<int>{ucSearching, ucSearching, ucIdle}));
    EXPECT_TRUE(Second.All().empty());
    EXPECT_EQ(Tasks(Server.Log()),
              (std::vector<std::string>{"device_register", "device_sync", "get_file_hash:cpcatalog.zip"}));
}

TEST_F(FreshenCheckTest, OwnerMayEndTheCheckFromItsHandler)
{
    ServePackage(httptest::ZipLike(200000));
    Server.SetPace(20000, 30);
    std::vector<int> Codes;
    StartUpdateCheck(
        [&](int Code, int, int) {
            Codes.push_back(Code);
            if (Code == ucCatalogProgress && Codes.size() > 3)
                CancelUpdateCheck();
        },
        false);
    ASSERT_TRUE(WaitUntilIdle(ServiceBusy));
    ASSERT_GE(Codes.size(), 4u);
    EXPECT_EQ(Codes.back(), ucCatalogProgress);
    EXPECT_FALSE(
        IsCatalogPackageReady(QString::fromStdString(exchange::TExchangeServer::Md5Hex(httptest::ZipLike(200000)))));
}

TEST_F(FreshenCheckTest, DownloadResumesAfterADroppedConnection)
{
    const std::string Package = httptest::ZipLike(600000);
    ServePackage(Package);
    Server.SetFault("get_file_data", TFault{.DropAfter = 250000});
    RunCheck();
    EXPECT_EQ(Notices.Last(), ucFailed);
    EXPECT_TRUE(UpdateErrorText().contains("пакет каталога")) << UpdateErrorText().toStdString();
    const std::string Partial = ReadBytes(CatalogPackageFile());
    EXPECT_EQ(Partial.size(), 250000u);
    EXPECT_TRUE(Package.compare(0, Partial.size(), Partial) == 0) << "the bytes kept are the package's first ones";
    EXPECT_FALSE(QFileInfo::exists(CatalogCrcFile()));

    Server.ClearFaults();
    Server.ClearLog();
    Notices.Clear();
    RunCheck();
    EXPECT_EQ(Notices.Codes(), (std::vector<int>{ucSearching, ucSearching, ucCatalogProgress, ucCatalogReady, ucIdle}));
    EXPECT_EQ(Server.Log().back().Range, "bytes=250000-");
    EXPECT_EQ(Server.Log().back().Status, 206);
    EXPECT_TRUE(ReadBytes(CatalogPackageFile()) == Package);
    EXPECT_TRUE(IsCatalogPackageReady(QString::fromStdString(exchange::TExchangeServer::Md5Hex(Package))));
}

// A package download that fails says why in Russian, with the transport's words beneath; a package past its limit, of
// another kind or without room on the disk is stopped and nothing of it kept, while a broken connection keeps what
// came for the next check to resume.
TEST_F(FreshenCheckTest, AFailedPackageDownloadSaysWhy)
{
    constexpr size_t Limit = 1 << 20;
    const std::string Fits = httptest::ZipLike(Limit);
    const std::string TooLarge = httptest::ZipLike(Limit + 1);
    const QString Temp = QDir::toNativeSeparators(QDir::cleanPath(TempDir));
    struct Case {
        const char *What;
        std::string Package;
        TFault Fault;
        std::string Partial; // the file the check finds in the temp folder (empty: none)
        qint64 DiskRoom;     // room of the temp folder's disk (-1: the real disk)
        QString Reason;      // the first line of the message; empty: the package is ready
        QString Detail;      // the start of the second line
        qint64 Kept;         // bytes of the package file after the check
    };
    const Case Cases[] = {
        {"on the limit", Fits, {}, "", -1, {}, {}, qint64(Limit)},
        {"one byte past the limit",
         TooLarge,
         {},
         "",
         -1,
         "Не удалось загрузить пакет каталога. Ответ сервера больше допустимого размера (1 МБ): загрузка остановлена.",
         "200: OK Size:0 23 ",
         0},
        {"past the limit when resumed",
         TooLarge,
         {},
         TooLarge.substr(0, 1000),
         -1,
         "Не удалось загрузить пакет каталога. Ответ сервера больше допустимого размера (1 МБ): загрузка остановлена.",
         "206: Partial Content Size:0 23 ",
         0},
        {"server error", Fits, TFault{.Status = 500, .Body = std::string("error page")}, "", -1,
         "Не удалось загрузить пакет каталога. Сервер ответил ошибкой 500.", "500: Internal Server Error Size:10", 0},
        {"connection broken", Fits, TFault{.DropAfter = 250000}, "", -1,
         "Не удалось загрузить пакет каталога. Сервер не ответил: соединение прервано. Загрузка продолжится при "
         "следующей проверке.",
         "200: OK Size:250000 18 ", 250000},
        {"no room on the disk",
         Fits,
         {},
         "",
         300000,
         "Не удалось загрузить пакет каталога. Не удалось сохранить файл: на диске нет места (папка " + Temp + ").",
         "200: OK Size:",
         0},
    };
    ConfigWriteInteger(QStringLiteral("package/maxdownloadmb"), 1);
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.What);
        Server.ClearFaults();
        Server.SetFault("get_file_data", C.Fault);
        ServePackage(C.Package);
        QFile::remove(CatalogPackageFile());
        QFile::remove(CatalogCrcFile());
        if (!C.Partial.empty())
            ASSERT_TRUE(WriteFile(CatalogPackageFile(), httptest::Bytes(C.Partial)));
        if (C.DiskRoom >= 0)
            SetTestDisk(TempDir, C.DiskRoom);
        Notices.Clear();
        RunCheck();
        SetTestDisk(QString(), 0);
        EXPECT_EQ(QFileInfo(CatalogPackageFile()).size(), C.Kept);
        if (C.Reason.isEmpty()) {
            EXPECT_TRUE(IsCatalogPackageReady(QString::fromStdString(exchange::TExchangeServer::Md5Hex(C.Package))));
            EXPECT_EQ(Notices.Last(), ucIdle);
            continue;
        }
        EXPECT_EQ(Notices.Last(), ucFailed);
        const QStringList Lines = UpdateErrorText().split(QLatin1Char('\n'));
        ASSERT_EQ(Lines.size(), 2) << UpdateErrorText().toStdString();
        EXPECT_EQ(Lines[0], C.Reason);
        EXPECT_TRUE(Lines[1].startsWith(C.Detail)) << Lines[1].toStdString();
    }
}

TEST_F(FreshenCheckTest, DownloadOutcomes)
{
    const std::string Package = httptest::ZipLike(300000);
    const QString Md5 = QString::fromStdString(exchange::TExchangeServer::Md5Hex(Package));
    struct Case {
        const char *What;
        std::string Partial; // the file the check finds in the temp folder (empty: none)
        THashMode Hash;
        bool IgnoreRange;
        std::optional<std::string> Body; // the server answers this instead of the package
        bool Ready;
        bool FileKept;
        const char *Error = "контрольная сумма"; // part of the reason when not ready
    };
    const char *NotZip = "Не удалось загрузить пакет каталога. Сервер прислал не тот файл: загрузка остановлена.";
    const Case Cases[] = {
        {"fresh download", "", THashMode::Normal, false, {}, true, true},
        {"upper-case hash", "", THashMode::UpperCase, false, {}, true, true},
        {"server ignores the range", Package.substr(0, 1000), THashMode::Normal, true, {}, true, true},
        {"complete file without its crc file", Package, THashMode::Normal, false, {}, true, true},
        {"complete file of another package",
         httptest::Payload(300001).substr(1),
         THashMode::Normal,
         false,
         {},
         false,
         false},
        {"hash that never matches", "", THashMode::Wrong, false, {}, false, false},
        // Not a zip archive: stopped at its first bytes, and nothing of it kept.
        {"garbage instead of the package", "", THashMode::Normal, false, std::string("<html>error</html>"), false,
         false, NotZip},
        {"resumed with garbage", Package.substr(0, 1000), THashMode::Normal, true, std::string("garbage"), false, false,
         NotZip},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.What);
        Server.ClearFaults();
        Server.SetHashMode(C.Hash);
        Server.SetIgnoreRange(C.IgnoreRange);
        if (C.Body)
            Server.SetFault("get_file_data", TFault{.Body = *C.Body});
        ServePackage(Package);
        QFile::remove(CatalogPackageFile());
        QFile::remove(CatalogCrcFile());
        if (!C.Partial.empty())
            ASSERT_TRUE(WriteFile(CatalogPackageFile(), httptest::Bytes(C.Partial)));
        Notices.Clear();
        RunCheck();
        EXPECT_EQ(IsCatalogPackageReady(Md5), C.Ready);
        EXPECT_EQ(Notices.Last(), C.Ready ? ucIdle : ucFailed);
        EXPECT_EQ(QFileInfo::exists(CatalogPackageFile()), C.FileKept);
        if (!C.Ready)
            EXPECT_TRUE(UpdateErrorText().contains(QString::fromUtf8(C.Error))) << UpdateErrorText().toStdString();
    }
}

// A waiting package whose check-sum file names the server's hash while its bytes were changed or cut short is no
// ready package: no "package ready" notice comes while the server sends nothing usable, and the next check fetches it
// whole.
TEST_F(FreshenCheckTest, AStagedPackageMustMatchItsHashByItsBytes)
{
    const TDemoCatalogInfo New = BuildPackage(FDir.filePath("new"), 20, 0);
    const QByteArray Good = ReadFile(New.PackageFile);
    const QString Md5 = FileMd5(New.PackageFile);
    QByteArray Altered = Good;
    Altered[Altered.size() / 2] = char(Altered[Altered.size() / 2] ^ 0x20);
    const struct {
        const char *What;
        QByteArray Staged;
    } Cases[] = {{"one byte altered", Altered}, {"cut by one byte", Good.left(Good.size() - 1)}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        Server.ClearFaults();
        ServePackage(Good.toStdString());
        ASSERT_TRUE(WriteFile(CatalogPackageFile(), C.Staged));
        ASSERT_TRUE(WriteFile(CatalogCrcFile(), Md5.toUtf8() + "\n"));
        EXPECT_FALSE(IsCatalogPackageReady(Md5));

        // The server answers garbage: nothing is announced as ready, and the damaged file is not left as ready.
        Server.SetFault("get_file_data", TFault{.Body = std::string("garbage")});
        Notices.Clear();
        RunCheck();
        const std::vector<int> Failed = Notices.Codes();
        EXPECT_EQ(std::count(Failed.begin(), Failed.end(), ucCatalogReady), 0);
        EXPECT_EQ(Notices.Last(), ucFailed);
        EXPECT_FALSE(IsCatalogPackageReady(Md5));

        // The next check with a good answer downloads the package before it announces it.
        Server.ClearFaults();
        Notices.Clear();
        RunCheck();
        const std::vector<int> Codes = Notices.Codes();
        const auto Progress = std::find(Codes.begin(), Codes.end(), ucCatalogProgress);
        const auto Ready = std::find(Codes.begin(), Codes.end(), ucCatalogReady);
        EXPECT_NE(Progress, Codes.end());
        EXPECT_NE(Ready, Codes.end());
        EXPECT_LT(Progress, Ready);
        EXPECT_EQ(ReadFile(CatalogPackageFile()), Good);
        EXPECT_TRUE(IsCatalogPackageReady(Md5));
    }
}

TEST_F(FreshenCheckTest, ADownloadRefreshesTheLoggedInCustomer)
{
    Server.Customers().AddCustomer(DemoCustomers()["customers"][0]);
    TCustomerRecord LoggedIn;
    LoggedIn.Email = "demo@example.com";
    LoggedIn.Number = "C-0077";
    LoggedIn.SyncId = "77";
    GetCustomer()->SetLoginData(LoggedIn);
    ServePackage(httptest::ZipLike(5000));
    RunCheck();
    EXPECT_TRUE(WaitWhile([] { return GetCustomer()->Pricing().Rules().empty(); }, 10, 500))
        << "the server's rules reach the customer";
    const auto Sent = Tasks(Server.Log());
    const auto Check = std::find(Sent.begin(), Sent.end(), "customer_check");
    // The refresh starts with the download; the two run side by side.
    EXPECT_NE(Check, Sent.end());
    EXPECT_GT(Check, std::find(Sent.begin(), Sent.end(), "get_file_hash:cpcatalog.zip"));
    EXPECT_NE(std::find(Sent.begin(), Sent.end(), "get_file_data"), Sent.end());
    GetCustomer()->Logout();
    FreeCustomer();
}

TEST_F(FreshenCheckTest, WaitingPackageIsAnnouncedWithoutADownload)
{
    const TDemoCatalogInfo New = BuildPackage(FDir.filePath("new"), 20, 0);
    ServePackage(ReadBytes(New.PackageFile));
    StagePackage(New.PackageFile);
    RunCheck();
    EXPECT_EQ(Notices.Codes(), (std::vector<int>{ucSearching, ucSearching, ucCatalogReady, ucIdle}));
    EXPECT_EQ(Tasks(Server.Log()).back(), "get_file_hash:cpcatalog.zip");
    // No check starts while the package is being installed.
    Notices.Clear();
    ASSERT_TRUE(StartCatalogInstall(CatalogPackageFile(), Notices.Handler()));
    StartUpdateCheck(Notices.Handler(), false);
    EXPECT_FALSE(IsUpdateCheckRunning());
    ASSERT_TRUE(WaitUntilIdle(ServiceBusy));
    EXPECT_EQ(Notices.Codes(), (std::vector<int>{ucInstallStarted, ucInstallFinished, ucIdle}));
    // The installed hash is the server's: the next check finds nothing to do, whatever case the server writes.
    Server.SetHashMode(THashMode::UpperCase);
    Notices.Clear();
    Server.ClearLog();
    RunCheck();
    EXPECT_EQ(Notices.Codes(), (std::vector<int>{ucSearching, ucSearching, ucIdle}));
}

// A check that began before an installation may announce the package once more after the installation has taken
// it away: the installation that announcement leads to finds nothing to install and reports no failure.
TEST_F(FreshenCheckTest, AnInstallationWithoutAPackageDoesNotStartNorFail)
{
    StagePackage(BuildPackage(FDir.filePath("new"), 20, 0).PackageFile);
    RunInstall();
    ASSERT_FALSE(QFileInfo::exists(CatalogPackageFile()));
    Notices.Clear();
    EXPECT_FALSE(StartCatalogInstall(CatalogPackageFile(), Notices.Handler()));
    EXPECT_FALSE(IsCatalogInstallRunning());
    EXPECT_TRUE(Notices.Codes().empty());
    EXPECT_EQ(UpdateErrorText(), QString());
}

} // namespace
