// Tests of a shown product's pictures: which files belong to it, the picture check, and fetching a picture from the
// exchange server (new, unchanged, changed, not a picture, broken off, missing).
#include "ExchangeServer.h"
#include "TestFiles.h"
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uDigest.h"
#include "core/uHttpRequest.h"
#include "core/uProductPictures.h"
#include "core/uServerExchange.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

const QByteArray PngHead("\x89PNG\r\n\x1a\n", 8);

QByteArray Picture(char Fill, int Size = 3000)
{
    return PngHead + QByteArray(Size, Fill);
}

class ProductPicturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        // The data folder must exist, or the environment would choose the user's data folder instead.
        ASSERT_TRUE(QDir().mkpath(FDir.path() + "/app"));
        InitAppEnv(FDir.path() + "/app");
        ASSERT_TRUE(ProductImagesDir.startsWith(FDir.path()));
        AppConst->LoadLocalConst();
        QDir().mkpath(ProductImagesDir);
        Server.Start();
        AppConst->SetServerAddress(QString::fromStdString(Server.BaseUrl()));
        AppConst->SetServerKey("demo-key");
    }
    void TearDown() override { Server.Stop(); }

    bool Fetch(const QString &Name)
    {
        THTTPRequest Request("GET");
        return FetchProductPicture(Request, {1, Name, ProductImagesDir + Name});
    }
    std::vector<TProductPictureFile> Files(const QString &Number, const QString &List, int Count, bool Existing)
    {
        return ProductPictureFiles(Number, List, Count, Existing);
    }
    static QStringList Names(const std::vector<TProductPictureFile> &Files)
    {
        QStringList Result;
        for (const auto &File : Files) {
            EXPECT_EQ(File.Path, ProductImagesDir + File.Name);
            Result << QString::number(File.Index) + ":" + File.Name;
        }
        return Result;
    }

    QTemporaryDir FDir;
    exchange::TExchangeServer Server;
};

TEST_F(ProductPicturesTest, PicturesOfAProduct)
{
    // A picture list names the pictures; names that leave the folder and the update's list file never count.
    const QString List = "a.jpg|1;../x.jpg|2;b.jpg|3;fileslist.crc|4;c.jpg|5";
    EXPECT_EQ(Names(Files("N-1", List, 3, false)), QStringList({"1:a.jpg", "2:b.jpg"}));
    EXPECT_EQ(Names(Files("N-1", List, 5, false)), QStringList({"1:a.jpg", "2:b.jpg", "4:c.jpg"}));
    // Without a list the number names them.
    EXPECT_EQ(Names(Files("N/1", "", 3, false)), QStringList({"1:N-1.jpg", "2:N-1.1.jpg", "3:N-1.2.jpg"}));
    // Only the files on disk.
    ASSERT_TRUE(WriteFile(ProductImagesDir + "b.jpg", Picture('b')));
    EXPECT_EQ(Names(Files("N-1", List, 3, true)), QStringList({"2:b.jpg"}));
    EXPECT_TRUE(Files("N-1", List, 0, false).empty());
}

TEST_F(ProductPicturesTest, PictureSignatures)
{
    const struct {
        QByteArray Head;
        bool Picture;
    } Cases[] = {
        {QByteArray("\xFF\xD8\xFF\xE0", 4), true},
        {PngHead, true},
        {"GIF89a....", true},
        {"GIF87a....", true},
        {"BM" + QByteArray(12, '\0'), true},
        {QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), true},
        {QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16), false},
        {"BM", false},
        {"<html><body>Not found", false},
        {R"({"error_text":"x"})", false},
        {QByteArray("\x89PNG", 4), false},
        {"", false},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(HasPictureSignature(Case.Head), Case.Picture) << Case.Head.toHex().toStdString();
}

TEST_F(ProductPicturesTest, FetchStoresANewPicture)
{
    Server.SetImage("p 1.jpg", Picture('1').toStdString());
    ASSERT_TRUE(Fetch("p 1.jpg"));
    EXPECT_EQ(ReadFile(ProductImagesDir + "p 1.jpg"), Picture('1'));
    const auto Log = Server.Log();
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0].Task, "get_image");
    EXPECT_EQ(Log[0].Param("pass"), "demo-key");
    EXPECT_EQ(Log[0].Param("w"), "-1");
    EXPECT_EQ(Log[0].Param("n"), "p 1.jpg");
    // No file yet, so no digest; the picture of a shown product names no device.
    EXPECT_EQ(Log[0].Param("md5"), "");
    EXPECT_EQ(Log[0].Param("d"), "");
}

TEST_F(ProductPicturesTest, FetchSendsTheDigestAndKeepsAnUnchangedPicture)
{
    ASSERT_TRUE(WriteFile(ProductImagesDir + "p.jpg", Picture('1')));
    Server.SetImage("p.jpg", Picture('1').toStdString());
    EXPECT_FALSE(Fetch("p.jpg"));
    EXPECT_EQ(Server.Log().back().Param("md5"), FileMd5(ProductImagesDir + "p.jpg").toStdString());
    EXPECT_EQ(ReadFile(ProductImagesDir + "p.jpg"), Picture('1'));

    Server.SetImage("p.jpg", Picture('2').toStdString());
    EXPECT_TRUE(Fetch("p.jpg"));
    EXPECT_EQ(ReadFile(ProductImagesDir + "p.jpg"), Picture('2'));
}

TEST_F(ProductPicturesTest, AFailedFetchLeavesThePictureAsItWas)
{
    const struct {
        const char *What;
        exchange::TFault Fault;
    } Cases[] = {
        {"an error page answered as a picture", {.Body = std::string("<html>Internal error</html>")}},
        {"a server error", {.Status = 500, .Body = std::string("x")}},
        {"a download broken off", {.DropAfter = size_t(100)}},
        {"no answer at all", {.Drop = true}},
    };
    Server.SetImage("p.jpg", Picture('2').toStdString());
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.What);
        ASSERT_TRUE(WriteFile(ProductImagesDir + "p.jpg", Picture('1')));
        Server.SetFault("get_image", Case.Fault);
        EXPECT_FALSE(Fetch("p.jpg"));
        EXPECT_EQ(ReadFile(ProductImagesDir + "p.jpg"), Picture('1'));
        EXPECT_EQ(QDir(ProductImagesDir).entryList(QDir::Files), QStringList({"p.jpg"}));
    }
    Server.ClearFaults();
    // A picture the server does not have: nothing is written.
    EXPECT_FALSE(Fetch("none.jpg"));
    EXPECT_FALSE(QFileInfo::exists(ProductImagesDir + "none.jpg"));
}

// A picture of exactly the largest size is taken; one a byte larger is dropped.
TEST_F(ProductPicturesTest, AnOversizedPictureIsDropped)
{
    const int Head = int(Picture('x', 0).size());
    const QByteArray Largest = Picture('x', int(MaxFetchedPictureBytes) - Head);
    Server.SetImage("largest.jpg", Largest.toStdString());
    EXPECT_TRUE(Fetch("largest.jpg"));
    EXPECT_EQ(ReadFile(ProductImagesDir + "largest.jpg"), Largest);
    Server.SetImage("big.jpg", Picture('x', int(MaxFetchedPictureBytes) - Head + 1).toStdString());
    EXPECT_FALSE(Fetch("big.jpg"));
    EXPECT_EQ(QDir(ProductImagesDir).entryList(QDir::Files), QStringList({"largest.jpg"}));
}

} // namespace
