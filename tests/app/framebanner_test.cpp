// Tests of the banner frame against the exchange server: pictures on disk shown at once in the answer's order,
// downloaded ones appended, a failing download and a name with folders, the list kept in the local table, the
// rotation, an error answer that changes nothing, and downloads cancelled when the frame goes.
#include "ExchangeServer.h"
#include "app/frames/uframebanner.h"
#include "controls/usImageSlider.h"
#include "core/uBannerList.h"
#include "core/uNativeSQLLite3.h"
#include "core/udiskcache.h"
#include "support/catalog_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTimer>

#include "TestFiles.h"
#include "TestWait.h"

namespace
{

QByteArray Jpeg(QColor Color)
{
    QImage Picture(60, 20, QImage::Format_RGB32);
    Picture.fill(Color);
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Picture.save(&Buffer, "JPEG");
    return Bytes;
}

class FrameBanner : public TCatalogTest
{
protected:
    void SetUp() override
    {
        TCatalogTest::SetUp();
        AppConst->LoadLocalConst();
        SetCatalogConst(TCatalogConst::BannerInterval, "4000");
        Server.Start();
        AppConst->SetServerAddress(QString::fromStdString(Server.BaseUrl()));
        AppConst->SetServerKey("demo-key");
        ASSERT_TRUE(QDir().mkpath(BannerImagesDir));
        Frame = CreateFrameBanner(nullptr);
        Frame->resize(600, 150);
    }
    void TearDown() override
    {
        delete Frame;
        Server.ReleaseStalls();
        Server.Stop();
    }

    static nlohmann::ordered_json Row(int Id, const std::string &File, const std::string &Title)
    {
        return {{"_id", Id},
                {"file_name", File},
                {"file_title", Title},
                {"picture_href", "http://example.com/" + std::to_string(Id)},
                {"date_added", "01.02.2026"}};
    }
    QStringList Captions() const
    {
        QStringList Result;
        for (int i = 0; i < Frame->Slider()->Count(); ++i)
            Result << Frame->Slider()->GetItem(i)->Caption();
        return Result;
    }
    void Reload()
    {
        const size_t Before = Server.Log().size();
        Frame->ReloadBanners();
        ASSERT_TRUE(WaitUntil([&] {
            return Server.Log().size() > Before && Frame->PendingDownloads() == 0 && RequestThreadCount() == 0;
        }));
    }

    exchange::TExchangeServer Server;
    TfFrameBanner *Frame = nullptr;
};

TEST_F(FrameBanner, PicturesOnDiskFirstThenDownloadsAndAFailingOneLeftOut)
{
    ASSERT_TRUE(WriteFile(BannerImagesDir + "two.jpg", Jpeg(Qt::green)));
    Server.SetBannerFile("one.jpg", Jpeg(Qt::red).toStdString());
    Server.SetBannerFile("evil.jpg", Jpeg(Qt::blue).toStdString());
    Server.SetBanners({Row(1, "banners/one.jpg", "Первый"), Row(2, "banners/two.jpg", "Второй"),
                       Row(3, "banners/missing.jpg", "Нет на сервере"), Row(4, "banners/promo/../evil.jpg", "Путь")});
    Reload();
    // "two" was on disk and comes first; the downloads follow as they finish; the missing one is not shown.
    ASSERT_EQ(Frame->Slider()->Count(), 3);
    const QStringList Shown = Captions();
    EXPECT_EQ(Shown.first(), "Второй");
    EXPECT_EQ(QSet<QString>(Shown.begin(), Shown.end()), QSet<QString>({"Первый", "Второй", "Путь"}));
    EXPECT_EQ(Frame->Slider()->ImageIndex(), 0);
    EXPECT_EQ(Frame->Slider()->toolTip(), "Второй");
    // The picture with folders in its name is kept in the banner folder under its last name only.
    EXPECT_TRUE(QFile::exists(BannerImagesDir + "evil.jpg"));
    EXPECT_FALSE(QFile::exists(BannerImagesDir + "missing.jpg"));
    EXPECT_EQ(QDir(BannerImagesDir).entryList(QDir::Files).size(), 3);
    // The whole list is kept, also the rows not shown.
    TNativeQuerySqlite3 Query(OrdersDBFile);
    Query.SetSQL("select _id from banners order by _id");
    Query.Open();
    QStringList Ids;
    for (; !Query.Eof(); Query.Next())
        Ids << Query.AsString(0);
    EXPECT_EQ(Ids, QStringList({"1", "2", "3", "4"}));
    EXPECT_TRUE(Frame->ChangeTimer()->isActive());
    EXPECT_EQ(Frame->ChangeTimer()->interval(), 4000);

    // Rotation: the one after the shown one, from the last back to the first.
    Frame->ChangeTimerTimer();
    EXPECT_EQ(Frame->Slider()->ImageIndex(), 1);
    Frame->ChangeTimerTimer();
    Frame->ChangeTimerTimer();
    EXPECT_EQ(Frame->Slider()->ImageIndex(), 0);
    Frame->show();
    Frame->grab().save(QDir::tempPath() + "/framebanner.png");

    // The next reload asks again only for the picture still missing.
    Server.ClearLog();
    Reload();
    std::vector<std::string> Gets;
    for (const auto &Entry : Server.Log())
        if (Entry.Method == "GET")
            Gets.push_back(Entry.Path);
    EXPECT_EQ(Gets, std::vector<std::string>({"/banners/missing.jpg"}));
    EXPECT_EQ(Frame->Slider()->Count(), 3);
}

TEST_F(FrameBanner, ADamagedPictureIsFetchedAgainAndNoPictureIsKept)
{
    ASSERT_TRUE(WriteFile(BannerImagesDir + "one.jpg", "broken"));
    Server.SetBannerFile("one.jpg", Jpeg(Qt::red).toStdString());
    Server.SetBannerFile("text.jpg", "<html>not a picture</html>");
    Server.SetBanners({Row(1, "banners/one.jpg", "Первый"), Row(2, "banners/text.jpg", "Текст")});
    Reload();
    EXPECT_EQ(Captions(), QStringList({"Первый"}));
    EXPECT_FALSE(QFile::exists(BannerImagesDir + "text.jpg"));
}

TEST_F(FrameBanner, AnErrorAnswerChangesNothing)
{
    Server.SetBannerFile("one.jpg", Jpeg(Qt::red).toStdString());
    Server.SetBanners({Row(1, "banners/one.jpg", "Первый")});
    Reload();
    ASSERT_EQ(Frame->Slider()->Count(), 1);
    Server.SetFault("banners_list", {.Body = std::string(R"({"error_text":"Нет доступа"})")});
    Reload();
    EXPECT_EQ(Captions(), QStringList({"Первый"}));
    QString Title, Href;
    EXPECT_TRUE(ReadStoredBanner(1, Title, Href));

    // An empty list empties the slider and the table; the timer stays as it was.
    Server.ClearFaults();
    Server.SetBanners(nlohmann::ordered_json::array());
    Reload();
    EXPECT_EQ(Frame->Slider()->Count(), 0);
    EXPECT_FALSE(ReadStoredBanner(1, Title, Href));
    EXPECT_TRUE(Frame->ChangeTimer()->isActive());
    Frame->ChangeTimerTimer();
}

TEST_F(FrameBanner, ADownloadEndingAfterTheFrameIsDropped)
{
    Server.SetBannerFile("slow.jpg", Jpeg(Qt::red).toStdString());
    Server.SetBanners({Row(1, "banners/slow.jpg", "Медленный")});
    Server.SetFault("", {.Stall = true, .StallAfter = 10});
    Frame->ReloadBanners();
    ASSERT_TRUE(WaitUntil([&] { return Frame->PendingDownloads() == 1; }));
    // The list and the picture's request have reached the server, which now holds the picture back.
    ASSERT_TRUE(Server.WaitForRequests(2, 10000));
    delete Frame;
    Frame = nullptr;
    Server.ReleaseStalls();
    ASSERT_TRUE(WaitUntil([&] { return RequestThreadCount() == 0; }));
}

TEST_F(FrameBanner, ANewFrameMakesTheMissingDiskCacheInTheCacheFolder)
{
    delete Frame;
    FreeDiskCache();
    ASSERT_TRUE(QDir(CacheDir).removeRecursively());
    Frame = CreateFrameBanner(nullptr);
    EXPECT_TRUE(QDir(CacheDir).exists());
    EXPECT_EQ(DiskCache().Directory(), CacheDir);
}

} // namespace
