// Tests of the demo's newer catalog: what make-demo-catalog writes under update/, the exchange server offering it (in
// process and as the program, switched by SIGUSR1), the demo events of server.json, and a download cut short.
#include "DemoCatalog.h"
#include "DemoCatalogUpdate.h"
#include "ExchangeServer.h"
#include "ExchangeServerUpdate.h"
#include "TestFiles.h"
#include "core/support/http_test_support.h"
#include "core/uDigest.h"
#include "core/uHttpRequest.h"
#include "core/uNativeSQLLite3.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <signal.h>

using exchange::TExchangeServer;
using nlohmann::ordered_json;

namespace
{

QString Value(const QString &CatalogFile, const QString &Sql)
{
    TNativeQuerySqlite3 Query(CatalogFile, TSqliteOpenMode::MustExist);
    Query.SetSQL(Sql);
    Query.Open();
    return Query.Eof() ? QString() : Query.AsString(0);
}

// Builds the base catalog and the newer one under update/ once, and shares them between the tests.
// The server tests read both folders; the one file a test adds is its download, under a name of
// its own.
class DemoUpdateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Dir = new QTemporaryDir;
        TDemoCatalogOptions Options = TDemoCatalogOptions::Small();
        Options.WritePackage = true;
        Options.BannersEnabled = false;
        // Makes the builder write the newer catalog too. Info then carries the path of its
        // package, which the first test compares with the one in Update.
        Options.WriteUpdate = true;
        Info = BuildDemoCatalog(Dir->path(), Options);
        // Written once more to learn what it changed; the result is the same catalog.
        Update = WriteDemoUpdate(Dir->path());
    }
    static void TearDownTestSuite() { delete Dir; }

    static QString Base(const QString &Name) { return Dir->filePath(Name); }
    // Takes the same relative name as Base but looks under update/, so one name addresses a file
    // in both catalogs.
    static QString Newer(const QString &Name) { return Dir->filePath("update/" + Name); }
    // The status the server answers a picture request with.
    static int PictureStatus(const TExchangeServer &Server, const QString &Name)
    {
        // The endpoint already ends inside its query, so "/get_image" extends the route and the
        // parameters follow with '&'. Execute's result is left aside because a 404 is an expected
        // answer here; the caller judges the code.
        THTTPRequest Request(QStringLiteral("GET"));
        Request.SetURL(QString::fromStdString(Server.EndpointUrl()) + "/get_image&pass=demo-key&d=1&w=-1&n=" + Name);
        Request.Execute();
        return Request.ResultCode();
    }

    static QTemporaryDir *Dir;
    static TDemoCatalogInfo Info;
    static TDemoUpdateInfo Update;
};

QTemporaryDir *DemoUpdateTest::Dir = nullptr;
TDemoCatalogInfo DemoUpdateTest::Info;
TDemoUpdateInfo DemoUpdateTest::Update;

TEST_F(DemoUpdateTest, NewerCatalogChangesPricesAndPictures)
{
    EXPECT_EQ(Info.UpdatePackageFile, Update.PackageFile);
    EXPECT_EQ(FileMd5(Update.PackageFile), Update.PackageMd5);
    EXPECT_NE(Update.PackageMd5, FileMd5(Info.PackageFile));
    // The newer price is 5 percent higher, rounded to cents: 12.34 * 105 = 1295.7, rounded to
    // 1296, and divided by 100 gives 12.96. Both sides come from the written catalogs.
    EXPECT_EQ(Value(Newer("catalog.sqlite3"), "select fprice from products where _id=1").toDouble(),
              qRound(Value(Base("catalog.sqlite3"), "select fprice from products where _id=1").toDouble() * 105) /
                  100.0);

    const QString Pictures = "images/product/";
    // The changed picture keeps its name, so just the bytes, and with them the digest, tell the
    // two versions apart.
    EXPECT_NE(ReadFile(Base(Pictures + Update.ChangedPicture)), ReadFile(Newer(Pictures + Update.ChangedPicture)));
    EXPECT_TRUE(QFileInfo::exists(Base(Pictures + Update.RemovedPicture)));
    EXPECT_FALSE(QFileInfo::exists(Newer(Pictures + Update.RemovedPicture)));
    EXPECT_FALSE(QFileInfo::exists(Base(Pictures + Update.AddedPicture)));
    EXPECT_TRUE(QFileInfo::exists(Newer(Pictures + Update.AddedPicture)));
    // The newer catalog names exactly its pictures, each with its digest.
    const QString Images =
        Value(Newer("catalog.sqlite3"), "select group_concat(fimages, ';') from products where fimages<>''");
    // Entries have the form "name|digest". Hashing the files under update/ shows that the digests
    // were renewed together with the pictures.
    for (const QString &Entry : Images.split(';')) {
        const QString Name = Entry.section('|', 0, 0);
        EXPECT_EQ(FileMd5(Newer(Pictures + Name)), Entry.section('|', 1)) << Name.toStdString();
    }
    // The '|' ends the name, so the search can't match a longer name that merely begins with it.
    EXPECT_FALSE(Images.contains(Update.RemovedPicture + "|"));
    EXPECT_TRUE(Images.contains(Update.AddedPicture + "|"));
}

TEST_F(DemoUpdateTest, ServerOffersTheNewerCatalogWhenAsked)
{
    exchange::TServerOptions Options;
    Options.DataDir = Dir->path().toStdString();
    TExchangeServer Server(Options);
    Server.Start();
    const int Id = Server.RegisterDevice("UID-1", "WINDOWS");
    // Fetches the server's current picture list, which maps a picture's name to its digest. It is
    // called before and after the switch with the same device, so differences come from the
    // catalog offered.
    auto ImageList = [&] {
        THTTPRequest Request(QStringLiteral("GET"));
        Request.SetURL(QString::fromStdString(Server.EndpointUrl() +
                                              "/get_image_list&pass=demo-key&dev_id=" + std::to_string(Id) +
                                              "&dev_token=" + Server.TokenFor(Id, "get_image_list")));
        Request.Execute();
        return ordered_json::parse(Request.ResponseText().toStdString(), nullptr, false)["fileslist"];
    };
    const ordered_json First = ImageList();
    EXPECT_TRUE(First.contains(Update.RemovedPicture.toStdString()));
    EXPECT_FALSE(First.contains(Update.AddedPicture.toStdString()));
    EXPECT_EQ(PictureStatus(Server, Update.RemovedPicture), 200);

    // Switches a running server. The device registered above stays valid, and the requests that
    // follow must see the newer catalog without a restart.
    Server.SetOfferUpdate(true);
    // This local hides the fixture's function of the same name, which is why the digest check
    // below calls DemoUpdateTest::Newer in full.
    const ordered_json Newer = ImageList();
    EXPECT_FALSE(Newer.contains(Update.RemovedPicture.toStdString()));
    EXPECT_TRUE(Newer.contains(Update.AddedPicture.toStdString()));
    EXPECT_NE(Newer[Update.ChangedPicture.toStdString()], First[Update.ChangedPicture.toStdString()]);
    EXPECT_EQ(PictureStatus(Server, Update.RemovedPicture), 404);
    EXPECT_EQ(PictureStatus(Server, Update.AddedPicture), 200);
    EXPECT_EQ(Newer[Update.AddedPicture.toStdString()],
              FileMd5(DemoUpdateTest::Newer("images/product/" + Update.AddedPicture)).toStdString());

    THTTPRequest Download(QStringLiteral("GET"));
    // The token covers the action joined with the file's name, so it has to change together with
    // the filename parameter.
    Download.SetURL(QString::fromStdString(
        Server.EndpointUrl() + "/get_file_data&pass=demo-key&filename=cpcatalog.zip" + "&dev_id=" + std::to_string(Id) +
        "&dev_token=" + Server.TokenFor(Id, "get_file_data_cpcatalog.zip")));
    const QString Target = Dir->filePath("downloaded.zip");
    ASSERT_TRUE(Download.DownloadToFile(Target, false));
    // The package is requested under the one name cpcatalog.zip; the digest shows that the bytes
    // are those of the newer package.
    EXPECT_EQ(FileMd5(Target), Update.PackageMd5);

    // A download cut short by the server: the first bytes arrive, then the connection closes.
    Server.SetFault("get_file_data", exchange::TFault{.DropAfter = 1000});
    THTTPRequest Cut(QStringLiteral("GET"));
    Cut.SetURL(Download.GetURL());
    // Asks for the incomplete file to stay on disk after the failure, so that its size can be
    // measured.
    Cut.SetKeepPartial(true);
    // Removes the complete download first. Otherwise the size below might come from the earlier
    // file and not from the cut attempt.
    QFile::remove(Target);
    EXPECT_FALSE(Cut.DownloadToFile(Target, false));
    // The fault closes the connection after 1000 bytes, and exactly those must be in the file
    // although the download reports failure.
    EXPECT_EQ(QFileInfo(Target).size(), 1000);
}

TEST_F(DemoUpdateTest, DemoEventsGoToTheFirstDeviceOnce)
{
    TExchangeServer Server;
    Server.Start();
    // Returns the number of events read. A folder that doesn't exist gives 0 and leaves the loaded
    // events in place, as the first Sync below still delivers them.
    EXPECT_EQ(exchange::LoadDemoSyncEvents(Server, Dir->path().toStdString()), int(DemoSyncEvents().size()));
    EXPECT_EQ(exchange::LoadDemoSyncEvents(Server, Dir->filePath("missing").toStdString()), 0);
    // Registers after the events are loaded: they wait in the server until a first device appears.
    const int Id = Server.RegisterDevice("UID-1", "WINDOWS");
    auto Sync = [&] {
        THTTPRequest Request(QStringLiteral("POST"));
        Request.SetURL(QString::fromStdString(Server.EndpointUrl()));
        Request.AddFormField("task", "device_sync");
        Request.AddFormField("pass", "demo-key");
        Request.AddFormField("dev_id", QString::number(Id));
        Request.AddFormField("dev_token", QString::fromStdString(Server.TokenFor(Id, "device_sync")));
        Request.Execute();
        return ordered_json::parse(Request.ResponseText().toStdString(), nullptr, false)["sync_data"];
    };
    // The first sync delivers the events in full and in order. Delivery uses them up, so the
    // second sync must come back empty.
    EXPECT_EQ(Sync(), DemoSyncEvents());
    EXPECT_TRUE(Sync().empty());
}

TEST_F(DemoUpdateTest, ProgramSwitchesCatalogsOnSigusr1)
{
    QProcess Program;
    // Port 0 lets the system choose a free port, so the test can't collide with another server.
    // The real port is known just from the program's output, which is read below.
    Program.start(QCoreApplication::applicationDirPath() + "/../bin/exchange-server",
                  {"--port", "0", "--data", Dir->path(), "--key", "demo-key"});
    ASSERT_TRUE(Program.waitForStarted(10000));
    ASSERT_TRUE(Program.waitForReadyRead(10000));
    // Takes the port out of the address the program prints at its start; without it there is
    // nothing to send requests to.
    const auto Match = QRegularExpression("http://127\\.0\\.0\\.1:(\\d+)/").match(Program.readAllStandardOutput());
    ASSERT_TRUE(Match.hasMatch());
    const QString Endpoint =
        QString("http://127.0.0.1:%1/index.php?route=update/exchange2/get_image&pass=demo-key&d=1&w=-1&n=")
            .arg(Match.captured(1));
    // Asks for a picture over HTTP and returns the status, the one sign here of which catalog the
    // separate process is serving.
    auto Status = [&](const QString &Name) {
        THTTPRequest Request(QStringLiteral("GET"));
        Request.SetURL(Endpoint + Name);
        Request.Execute();
        return Request.ResultCode();
    };
    EXPECT_EQ(Status(Update.RemovedPicture), 200);
    ::kill(static_cast<pid_t>(Program.processId()), SIGUSR1);
    // A signal is handled at some later moment, so the test waits for the program to report the
    // switch. A request sent right after kill could still be answered from the old catalog.
    ASSERT_TRUE(Program.waitForReadyRead(10000));
    EXPECT_TRUE(Program.readAllStandardOutput().contains("newer"));
    EXPECT_EQ(Status(Update.RemovedPicture), 404);
    EXPECT_EQ(Status(Update.AddedPicture), 200);
    ::kill(static_cast<pid_t>(Program.processId()), SIGTERM);
    // The exit code is valid just after the process has ended, hence the wait. SIGTERM has to lead
    // to an orderly end with code 0.
    ASSERT_TRUE(Program.waitForFinished(10000));
    EXPECT_EQ(Program.exitCode(), 0);
}

} // namespace
