// HTML view adapter: the page text, the viewer's set-up, and the picture routing against the local exchange server:
// named resources, downloads filled in and kept in the disk cache, unique temporary files, sources that are never
// fetched, answers that are no picture, and a view freed while its picture downloads.
#include "controls/uhtmlviewadapter.h"
#include "core/uAppEnv.h"
#include "core/uHttpRequest.h"
#include "core/udiskcache.h"
#include "platform/uNamedResources.h"
#include "platform/uThread.h"

#include "ExchangeServer.h"
#include "support/watchedfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QByteArray Png(QColor Colour, QSize Size = QSize(8, 8))
{
    QImage Image(Size, QImage::Format_RGB32);
    Image.fill(Colour);
    QByteArray Data;
    QBuffer Buffer(&Data);
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, "PNG");
    return Data;
}

std::string Bytes(const QByteArray &Data)
{
    return Data.toStdString();
}

class HtmlViewAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        InitAppEnv(Root.path());
        Server.SetImage("red.png", Bytes(Png(Qt::red)));
        Server.SetImage("blue.png", Bytes(Png(Qt::blue)));
        Server.SetImage("error.png", "<html><body>Internal error</body></html>");
        Server.Start();
        Panel.resize(400, 300);
        Adapter = new THtmlViewAdapter(&Panel, &Panel);
    }
    void TearDown() override
    {
        WaitForDownloads();
        delete Adapter;
        FreeDiskCache();
        ClearNamedResources();
    }

    QString Source(const QString &Name) const
    {
        return QString::fromStdString(Server.BaseUrl()) + "index.php?route=update/exchange2/get_image&pass=" +
               QString::fromStdString(exchange::TServerOptions().Key) + "&n=" + Name;
    }
    // Shows a page of pictures and lays it out, which asks for them.
    void ShowPictures(const QStringList &Sources)
    {
        QString Body;
        for (const QString &S : Sources)
            Body += "<p><img src=\"" + S.toHtmlEscaped() + "\"></p>";
        Adapter->LoadHTML(Body);
        Adapter->Viewer()->grab();
    }
    static void WaitForDownloads()
    {
        ASSERT_TRUE(WaitWhile([] { return RequestThreadCount() > 0; }, 10, 1000));
    }
    // The picture the page shows for Source; null when it shows none.
    QImage Shown(const QString &Source) const
    {
        const QVariant Value = Adapter->Viewer()->document()->resource(QTextDocument::ImageResource, QUrl(Source));
        if (Value.userType() == QMetaType::QImage)
            return Value.value<QImage>();
        if (Value.userType() == QMetaType::QPixmap)
            return Value.value<QPixmap>().toImage();
        if (Value.userType() == QMetaType::QByteArray)
            return QImage::fromData(Value.toByteArray());
        return QImage();
    }
    QStringList TempFiles() const { return QDir(TempDir).entryList(QDir::Files); }
    size_t PictureRequests() const
    {
        size_t Count = 0;
        for (const auto &Entry : Server.Log())
            Count += Entry.Task == "get_image" ? 1 : 0;
        return Count;
    }

    QTemporaryDir Root;
    exchange::TExchangeServer Server;
    QWidget Panel;
    THtmlViewAdapter *Adapter = nullptr;
};

TEST_F(HtmlViewAdapterTest, WrapsBodiesInTheProgramsPage)
{
    Adapter->ExtraStyleSheet = "span.title_news {color:#123456;}";
    EXPECT_EQ(Adapter->PageText("<p>Новости</p>"),
              "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" /><style "
              "type=\"text/css\"> <!-- body {font: 14px Arial;} a {text-decoration: none; "
              "font-weight:700;color:#0066ff}  a:hover {text-decoration: underline;} a.page_nav {color:#252525;} "
              "span.page_nav_title {background-color:#e5e5e5; font-weight:700;color:#cc0033;} span.date_title { "
              "font-weight:700;color:#6e6e6e;} span.alert_title { font-weight:700;color:#cc0033;} span.title_news "
              "{color:#123456;} --> </style> </head><body bgcolor=\"#FFFFFF\"><p>Новости</p></body>");

    THtmlViewer *Viewer = Adapter->Viewer();
    EXPECT_EQ(Viewer->parentWidget(), &Panel);
    EXPECT_EQ(Viewer->frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(Viewer->openLinks());
    EXPECT_FALSE(Viewer->openExternalLinks());
    EXPECT_EQ(Viewer->document()->defaultFont().family(), "Arial");
    EXPECT_EQ(Viewer->document()->defaultFont().pointSize(), 11);

    // The style sheet reaches the page: links are bold and blue.
    Adapter->LoadHTML("<a href=\"?route=product&id=5\">Товар</a> <span class=\"title_news\">Заголовок</span>");
    EXPECT_EQ(Viewer->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    const QTextBlock Block = Viewer->document()->firstBlock();
    bool SawLink = false, SawTitle = false;
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
        const QTextCharFormat Format = It.fragment().charFormat();
        if (Format.isAnchor()) {
            SawLink = true;
            EXPECT_EQ(Format.foreground().color(), QColor("#0066ff"));
            EXPECT_EQ(Format.fontWeight(), 700);
        } else if (It.fragment().text().contains("Заголовок")) {
            SawTitle = true;
            EXPECT_EQ(Format.foreground().color(), QColor("#123456"));
        }
    }
    EXPECT_TRUE(SawLink);
    EXPECT_TRUE(SawTitle);

    // An empty body: an empty white page without scroll bars.
    Adapter->Clear();
    EXPECT_EQ(Viewer->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(Viewer->document()->toPlainText().isEmpty());
    const QImage Page = Viewer->grab().toImage();
    EXPECT_EQ(Page.pixelColor(200, 150), QColor(Qt::white));
}

TEST_F(HtmlViewAdapterTest, ResourcePicturesComeFromTheNamedResources)
{
    RegisterNamedResource("NEWS-LINK", "PNG", Png(Qt::green));
    const QString Known = "?route=resources&resource_id=news-link.png";
    const QString Unknown = "?route=resources&resource_id=news-nothing.png";
    const QString WrongCase = "?route=Resources&resource_id=news-link.png";
    ShowPictures({Known, Unknown, WrongCase});
    EXPECT_EQ(Shown(Known).pixelColor(2, 2), QColor(Qt::green));
    EXPECT_TRUE(Shown(Unknown).isNull());
    EXPECT_FALSE(Adapter->Viewer()->IsPending(Unknown));
    // "route" must be "resources" exactly; otherwise the source is an ordinary (relative) address, never fetched.
    EXPECT_TRUE(Shown(WrongCase).isNull());
    EXPECT_EQ(RequestThreadCount(), 0);
    EXPECT_EQ(PictureRequests(), 0u);
}

TEST_F(HtmlViewAdapterTest, DownloadedPictureIsFilledInAndCached)
{
    const QString Red = Source("red.png");
    ShowPictures({Red});
    EXPECT_TRUE(Adapter->Viewer()->IsPending(Red));
    EXPECT_EQ(Shown(Red), THtmlViewer::WaitPicture());
    WaitForDownloads();
    EXPECT_FALSE(Adapter->Viewer()->IsPending(Red));
    EXPECT_EQ(Shown(Red).pixelColor(3, 3), QColor(Qt::red));
    EXPECT_TRUE(TempFiles().isEmpty());

    QString FileName, NewName;
    int DocType = 0;
    ASSERT_TRUE(DiskCache().FindInCache(Red, FileName, NewName, DocType));
    EXPECT_EQ(DocType, 2);
    QFile Cached(FileName);
    ASSERT_TRUE(Cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(Cached.readAll(), Png(Qt::red));
    EXPECT_EQ(PictureRequests(), 1u);

    // After a restart the cache index still knows it: no second download.
    delete Adapter;
    FreeDiskCache();
    Adapter = new THtmlViewAdapter(&Panel, &Panel);
    ShowPictures({Red});
    EXPECT_FALSE(Adapter->Viewer()->IsPending(Red));
    EXPECT_EQ(Shown(Red).pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(RequestThreadCount(), 0);
    EXPECT_EQ(PictureRequests(), 1u);
}

TEST_F(HtmlViewAdapterTest, SimultaneousDownloadsWithTheSameLastPathPartKeepTheirOwnFiles)
{
    // Both addresses end in "index.php"; both answers are delayed so the downloads overlap.
    Server.SetFault("get_image", exchange::TFault{.DelayMs = 200});
    const QString Red = Source("red.png"), Blue = Source("blue.png");
    ShowPictures({Red, Blue});
    EXPECT_EQ(RequestThreadCount(), 2);
    EXPECT_EQ(TempFiles().size(), 2);
    WaitForDownloads();
    EXPECT_EQ(Shown(Red).pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(Shown(Blue).pixelColor(3, 3), QColor(Qt::blue));
    EXPECT_TRUE(TempFiles().isEmpty());
}

TEST_F(HtmlViewAdapterTest, OnlyWebAddressesAreFetched)
{
    const QStringList Sources = {"file:///etc/passwd", "ftp://127.0.0.1/x.png", "pictures/local.png",
                                 "javascript:alert(1)", "FILE://" + TempDir + "x.png"};
    ShowPictures(Sources);
    for (const QString &S : Sources) {
        EXPECT_FALSE(Adapter->Viewer()->IsPending(S)) << S.toStdString();
        EXPECT_TRUE(Shown(S).isNull()) << S.toStdString();
    }
    EXPECT_EQ(RequestThreadCount(), 0);
    EXPECT_TRUE(TempFiles().isEmpty());
}

TEST_F(HtmlViewAdapterTest, AnswerThatIsNoPictureLeavesThePlaceholderAndIsNotCached)
{
    const QString Error = Source("error.png"), Missing = Source("missing.png");
    ShowPictures({Error, Missing});
    WaitForDownloads();
    for (const QString &S : {Error, Missing}) {
        EXPECT_TRUE(Adapter->Viewer()->IsPending(S));
        EXPECT_EQ(Shown(S), THtmlViewer::WaitPicture());
        QString FileName, NewName;
        int DocType = 0;
        EXPECT_FALSE(DiskCache().FindInCache(S, FileName, NewName, DocType));
    }
    EXPECT_TRUE(TempFiles().isEmpty());
    // The next showing tries again.
    const size_t Before = PictureRequests();
    ShowPictures({Error});
    WaitForDownloads();
    EXPECT_EQ(PictureRequests(), Before + 1);
}

TEST_F(HtmlViewAdapterTest, ViewFreedWhilePictureDownloads)
{
    Server.SetFault("get_image", exchange::TFault{.DelayMs = 200});
    const QString Red = Source("red.png");
    ShowPictures({Red});
    ASSERT_EQ(RequestThreadCount(), 1);
    QPointer<THtmlViewer> Viewer = Adapter->Viewer();
    delete Adapter;
    Adapter = nullptr;
    EXPECT_TRUE(Viewer.isNull());
    WaitForDownloads();
    EXPECT_TRUE(TempFiles().isEmpty());
    QString FileName, NewName;
    int DocType = 0;
    EXPECT_FALSE(DiskCache().FindInCache(Red, FileName, NewName, DocType));
    Adapter = new THtmlViewAdapter(&Panel, &Panel);
}

TEST_F(HtmlViewAdapterTest, PageChangedWhilePictureDownloads)
{
    Server.SetFault("get_image", exchange::TFault{.DelayMs = 200});
    const QString Red = Source("red.png");
    ShowPictures({Red});
    Adapter->LoadHTML("<p>Другая страница</p>");
    WaitForDownloads();
    // The new page does not wait for it, yet it is kept for the next time.
    EXPECT_FALSE(Adapter->Viewer()->IsPending(Red));
    QString FileName, NewName;
    int DocType = 0;
    EXPECT_TRUE(DiskCache().FindInCache(Red, FileName, NewName, DocType));
    EXPECT_TRUE(TempFiles().isEmpty());
}

TEST_F(HtmlViewAdapterTest, LocalFilesNamedByAPageAreNeverOpened)
{
    QTemporaryDir Local;
    ASSERT_TRUE(Local.isValid());
    const QString Dir = Local.path() + "/";
    for (const QString &Name : {"picture.png", "relative.png"}) {
        QFile File(Dir + Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Png(Qt::green));
    }
    for (const QString &Name : {"style.css", "imported.css", "relative.css"}) {
        QFile File(Dir + Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("p { color: red; }");
    }
    // Relative names would be looked for in the working folder.
    const QString WorkingFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Dir));
    WatchedFiles Watch(Dir);
    ASSERT_TRUE(Watch.Valid());
    Adapter->LoadHTML("<link rel=\"stylesheet\" type=\"text/css\" href=\"" + Dir +
                      "style.css\">"
                      "<link rel=\"stylesheet\" href=\"relative.css\">"
                      "<style>@import url(\"" +
                      Dir +
                      "imported.css\");</style>"
                      "<p>Новость</p><img src=\"" +
                      Dir + "picture.png\"><img src=\"file://" + Dir +
                      "picture.png\"><img src=\"relative.png\"><img src=\"FILE:" + Dir + "picture.png\">");
    Adapter->Viewer()->grab();
    const QStringList Touched = Watch.Touched();
    QDir::setCurrent(WorkingFolder);
    EXPECT_TRUE(Touched.isEmpty()) << Touched.join(' ').toStdString();
    for (const QString &S : {Dir + "picture.png", QStringLiteral("relative.png")})
        EXPECT_TRUE(Shown(S).isNull()) << S.toStdString();
    // Pictures written into the page itself are still shown.
    const QString Inline = "data:image/png;base64," + QString::fromLatin1(Png(Qt::red).toBase64());
    Adapter->LoadHTML("<img src=\"" + Inline + "\">");
    Adapter->Viewer()->grab();
    EXPECT_EQ(Shown(Inline).pixelColor(0, 0), QColor(Qt::red));
}

// A page naming a pipe or an endless device would block the window or fill the memory. The page is shown in a
// child process with a time and a memory limit, so that a reader of such names fails the test instead of hanging
// the suite.
TEST_F(HtmlViewAdapterTest, PipesAndDevicesNamedByAPageAreNeverRead)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir Local;
    ASSERT_TRUE(Local.isValid());
    const QString Fifo = Local.path() + "/news.fifo";
    ASSERT_EQ(mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    const auto Show = [&] {
        alarm(20);
        rlimit Memory{};
        getrlimit(RLIMIT_DATA, &Memory);
        Memory.rlim_cur = 1024ull * 1024 * 1024;
        setrlimit(RLIMIT_DATA, &Memory);
        for (const QString &Name : {Fifo, "file://" + Fifo, QStringLiteral("/dev/zero")}) {
            Adapter->LoadHTML("<link rel=\"stylesheet\" type=\"text/css\" href=\"" + Name + "\"><img src=\"" + Name +
                              "\">");
            Adapter->Viewer()->grab();
            // Asked for directly, as the layout does for a picture.
            Adapter->Viewer()->document()->resource(QTextDocument::ImageResource, QUrl(Name));
        }
        fprintf(stderr, "shown\n");
        _exit(0);
    };
    EXPECT_EXIT(Show(), ::testing::ExitedWithCode(0), "shown");
}

TEST(HtmlPictureCheck, AcceptsPicturesOnly)
{
    EXPECT_TRUE(IsAcceptablePicture(Png(Qt::red)));
    EXPECT_FALSE(IsAcceptablePicture(QByteArray()));
    EXPECT_FALSE(IsAcceptablePicture("<html>not found</html>"));
    EXPECT_FALSE(IsAcceptablePicture(Png(Qt::red).left(20)));
}

} // namespace
