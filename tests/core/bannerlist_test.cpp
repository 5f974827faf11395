// Tests of the banner list: the rows of a "banners_list" answer, the local table that keeps the last list, the
// request against the exchange server, and the file names banner pictures are kept under.
#include "ExchangeServer.h"
#include "core/uBannerList.h"
#include "core/uConst.h"
#include "core/uHttpRequest.h"
#include "core/uNativeSQLJson.h"
#include "support/localdb_fixture.h"

#include <QDir>

namespace
{

class BannerListTest : public TLocalDbTest
{
protected:
    void SetUp() override
    {
        TLocalDbTest::SetUp();
        AppConst->LoadLocalConst(); // creates the local database
    }

    static QStringList StoredRows()
    {
        return RawRows(OrdersDBFile, "select _id, ffilename, ffiletitle, fpicture_href, fdate_added, forder from "
                                     "banners order by _id");
    }
};

TEST_F(BannerListTest, AnswerRowsAreReadByMemberName)
{
    TNativeQueryJSON Answer;
    // The members may come in any order and carry more than the banner needs; a missing one reads empty.
    Answer.LoadAnswer(R"({"total":2,"table_data":[
        {"file_title":"Скидки","_id":7,"extra":"x","file_name":"banners/a.jpg","picture_href":"http://e.com/1"},
        {"file_title":"Посуда","_id":"9","extra":"y","file_name":"b.png","picture_href":""}]})");
    ASSERT_FALSE(Answer.HasError);
    const std::vector<TBannerRow> Rows = ReadBannerRows(Answer);
    ASSERT_EQ(Rows.size(), 2u);
    EXPECT_EQ(Rows[0].Id, 7);
    EXPECT_EQ(Rows[0].FileName, "banners/a.jpg");
    EXPECT_EQ(Rows[0].Title, "Скидки");
    EXPECT_EQ(Rows[0].Href, "http://e.com/1");
    EXPECT_EQ(Rows[0].DateAdded, "");
    EXPECT_EQ(Rows[1].Id, 9);
    EXPECT_EQ(Rows[1].FileName, "b.png");

    TNativeQueryJSON Empty;
    Empty.LoadAnswer(R"({"total":0,"table_data":[]})");
    EXPECT_TRUE(ReadBannerRows(Empty).empty());
}

TEST_F(BannerListTest, StoringReplacesTheWholeList)
{
    StoreBanners({{1, "banners/a.jpg", "Первый", "http://e.com/1", "01.02.2026"},
                  {2, "banners/b.jpg", "Второй", "", "02.02.2026"}});
    StoreBanners({{3, "c.jpg", "Третий", "http://e.com/3", "03.02.2026"},
                  // a second row with an id already given replaces the first one instead of ending the list
                  {4, "d.jpg", "Четвёртый", "", ""},
                  {3, "e.jpg", "Третий новый", "http://e.com/3n", ""}});
    EXPECT_EQ(StoredRows(), QStringList({"3|e.jpg|Третий новый|http://e.com/3n||0", "4|d.jpg|Четвёртый|||0"}));

    QString Title, Href;
    ASSERT_TRUE(ReadStoredBanner(3, Title, Href));
    EXPECT_EQ(Title, "Третий новый");
    EXPECT_EQ(Href, "http://e.com/3n");
    EXPECT_FALSE(ReadStoredBanner(1, Title, Href));

    StoreBanners({});
    EXPECT_TRUE(StoredRows().isEmpty());
}

TEST_F(BannerListTest, AFailedStoreKeepsTheOldList)
{
    StoreBanners({{1, "a.jpg", "Первый", "", ""}});
    // The database refuses the second row: nothing of the new list is kept.
    RawExec(OrdersDBFile, {"CREATE TRIGGER refuse BEFORE INSERT ON banners WHEN NEW._id = 66 BEGIN "
                           "SELECT RAISE(ABORT, 'refused'); END"});
    EXPECT_THROW(StoreBanners({{5, "b.jpg", "", "", ""}, {66, "c.jpg", "", "", ""}}), EDatabaseError);
    EXPECT_EQ(StoredRows(), QStringList({"1|a.jpg|Первый|||0"}));
}

TEST_F(BannerListTest, LocalFileNamesStayInTheBannerFolder)
{
    const struct {
        const char *ServerName;
        const char *Local;
    } Cases[] = {
        {"banners/banner1.jpg", "banner1.jpg"},
        {"banner.png", "banner.png"},
        {"/var/www/img/x.jpg", "x.jpg"},
        {"..\\..\\win.ini", "win.ini"},
        {"images/../../../etc/passwd", "passwd"},
        {"a/b:c*d?.jpg", "b-c-d-.jpg"},
        {"banners/..", ""},
        {"banners/.", ""},
        {"banners/", ""},
        {"", ""},
        {"bad\tname.jpg", ""},
        {"bad\nname.jpg", ""},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.ServerName);
        EXPECT_EQ(BannerLocalFileName(QString::fromUtf8(Case.ServerName)), QString::fromUtf8(Case.Local));
        const QString Path = BannerLocalPath(QString::fromUtf8(Case.ServerName));
        if (*Case.Local)
            EXPECT_EQ(QFileInfo(Path).absolutePath() + "/", QDir(BannerImagesDir).absolutePath() + "/");
        else
            EXPECT_TRUE(Path.isEmpty());
    }
    EXPECT_EQ(BannerLocalFileName(QString(300, u'x')), "");
    // Two server paths ending in the same name share one local file.
    EXPECT_EQ(BannerLocalPath("a/same.jpg"), BannerLocalPath("b/same.jpg"));
}

TEST_F(BannerListTest, RequestAndPictureAddressAgainstTheServer)
{
    exchange::TExchangeServer Server;
    Server.Start();
    AppConst->SetServerAddress(QString::fromStdString(Server.BaseUrl()));
    AppConst->SetServerKey("demo-key");
    Server.SetBanners(nlohmann::ordered_json::parse(
        R"([{"_id":1,"file_name":"banners/one.jpg","file_title":"Один","picture_href":"http://e.com/1","date_added":"01.01.2026"}])"));
    Server.SetBannerFile("one.jpg", "JPEGBYTES");

    TNativeQueryJSON Query;
    Query.SetRequest(NewBannerListRequest());
    Query.Open();
    ASSERT_FALSE(Query.HasError) << Query.ErrorText.toStdString();
    const std::vector<TBannerRow> Rows = ReadBannerRows(Query);
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_EQ(Rows[0].Title, "Один");
    const auto Log = Server.Log();
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0].Method, "POST");
    EXPECT_EQ(Log[0].FieldNames(), (std::vector<std::string>{"task", "pass"}));
    EXPECT_EQ(Log[0].Field("task"), "banners_list");

    THTTPRequest Picture("GET");
    Picture.SetURL(BannerPictureURL(Rows[0].FileName));
    const QString Target = BannerLocalPath(Rows[0].FileName);
    QDir().mkpath(BannerImagesDir);
    ASSERT_TRUE(Picture.DownloadToFile(Target, false));
    QFile File(Target);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_EQ(File.readAll(), "JPEGBYTES");

    // A picture the server does not have is no download.
    THTTPRequest Missing("GET");
    Missing.SetURL(BannerPictureURL("banners/none.jpg"));
    EXPECT_FALSE(Missing.DownloadToFile(BannerLocalPath("banners/none.jpg"), false));
    EXPECT_FALSE(QFileInfo::exists(BannerLocalPath("banners/none.jpg")));
    Server.Stop();
}

} // namespace
