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
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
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

quint32 Crc32(const QByteArray &Data)
{
    quint32 Crc = 0xFFFFFFFFu;
    for (const char Byte : Data) {
        Crc ^= quint8(Byte);
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
    }
    return ~Crc;
}

QByteArray BigEndian(quint32 Value)
{
    const char Bytes[] = {char(Value >> 24), char(Value >> 16), char(Value >> 8), char(Value)};
    return QByteArray(Bytes, sizeof Bytes);
}

QByteArray PngChunk(const QByteArray &Type, const QByteArray &Body)
{
    return BigEndian(quint32(Body.size())) + Type + Body + BigEndian(Crc32(Type + Body));
}

// A black one-bit picture of any size, a few kilobytes whatever its pixels (and an eighth of a byte each in memory).
QByteArray BlackPng(quint32 Width, quint32 Height)
{
    const QByteArray Header = BigEndian(Width) + BigEndian(Height) + QByteArray("\x01\x00\x00\x00\x00", 5);
    const QByteArray Rows(qsizetype((Width + 7) / 8 + 1) * Height, '\0');
    // qCompress puts the length before the zlib stream.
    return QByteArray("\x89PNG\r\n\x1a\n") + PngChunk("IHDR", Header) + PngChunk("IDAT", qCompress(Rows, 9).mid(4)) +
           PngChunk("IEND", QByteArray());
}

// Data as a picture written into the page.
QString Inline(const QByteArray &Data)
{
    return "data:image/png;base64," + QString::fromLatin1(Data.toBase64());
}

bool PaintsColour(const QImage &Painted, QColor Colour)
{
    for (int Y = 0; Y < Painted.height(); ++Y)
        for (int X = 0; X < Painted.width(); ++X)
            if (Painted.pixelColor(X, Y) == Colour)
                return true;
    return false;
}

// A pipe whose writing end waits for a reader: whoever opens the pipe gets Data. The test lets the writer go at the
// end by opening the reading end itself, without waiting.
class TPipeWriter
{
public:
    TPipeWriter(const QString &Path, const QByteArray &Data) : FPath(QFile::encodeName(Path))
    {
        FValid = mkfifo(FPath.constData(), 0600) == 0;
        if (!FValid)
            return;
        FThread = std::thread([this, Data] {
            const int Fd = open(FPath.constData(), O_WRONLY | O_CLOEXEC);
            FOpened = true;
            if (Fd < 0)
                return;
            [[maybe_unused]] const ssize_t Written = write(Fd, Data.constData(), size_t(Data.size()));
            close(Fd);
        });
    }
    ~TPipeWriter()
    {
        if (!FThread.joinable())
            return;
        const int Fd = open(FPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        FThread.join();
        if (Fd >= 0)
            close(Fd);
    }
    bool Valid() const { return FValid; }
    // Something other than the test opened the pipe (read before the test opens it itself).
    bool OpenedByOthers() const { return FOpened; }

private:
    QByteArray FPath;
    bool FValid = false;
    std::atomic<bool> FOpened{false};
    std::thread FThread;
};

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
    RegisterNamedResource("NEWS-BROKEN", "PNG", "no picture");
    const QString Known = "?route=resources&resource_id=news-link.png";
    const QString Unknown = "?route=resources&resource_id=news-nothing.png";
    const QString Broken = "?route=resources&resource_id=news-broken.png";
    const QString WrongCase = "?route=Resources&resource_id=news-link.png";
    ShowPictures({Known, Unknown, Broken, WrongCase});
    EXPECT_EQ(Shown(Known).pixelColor(2, 2), QColor(Qt::green));
    // Refused or undecodable: blank, so that Qt never looks for a file of that name.
    EXPECT_EQ(Shown(Unknown), THtmlViewer::BlankPicture());
    EXPECT_EQ(Shown(Broken), THtmlViewer::BlankPicture());
    EXPECT_FALSE(Adapter->Viewer()->IsPending(Unknown));
    // "route" must be "resources" exactly; otherwise the source is an ordinary (relative) address, never fetched.
    EXPECT_EQ(Shown(WrongCase), THtmlViewer::BlankPicture());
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
        EXPECT_EQ(Shown(S), THtmlViewer::BlankPicture()) << S.toStdString();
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

// Each page holds only the one thing it is about: a style sheet link beside a picture once kept Qt from ever asking
// for the picture, and so hid that it read the file itself.
TEST_F(HtmlViewAdapterTest, LocalFilesNamedByAPageAreNeverOpened)
{
    QTemporaryDir Local;
    ASSERT_TRUE(Local.isValid());
    const QString Dir = Local.path() + "/";
    for (const QString &Name : {"picture.png", "relative.png"}) {
        QFile File(Dir + Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Png(Qt::green, QSize(40, 40)));
    }
    for (const QString &Name : {"style.css", "imported.css", "relative.css"}) {
        QFile File(Dir + Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("p { color: #ff0000; }");
    }
    // Relative names would be looked for in the working folder.
    const QString WorkingFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Dir));
    WatchedFiles Watch(Dir);
    ASSERT_TRUE(Watch.Valid());
    const QString Pages[] = {
        "<img src=\"" + Dir + "picture.png\">",
        "<img src=\"file://" + Dir + "picture.png\">",
        "<img src=\"FILE:" + Dir + "picture.png\">",
        "<img src=\"relative.png\">",
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + Dir + "style.css\"><p>Новость</p>",
        "<link rel=\"stylesheet\" href=\"relative.css\"><p>Новость</p>",
        "<style>@import url(\"" + Dir + "imported.css\");</style><p>Новость</p>",
    };
    for (const QString &Page : Pages) {
        Adapter->LoadHTML(Page);
        const QImage Painted = Adapter->Viewer()->grab().toImage();
        const QStringList Touched = Watch.Touched();
        EXPECT_TRUE(Touched.isEmpty()) << Page.toStdString() << ": " << Touched.join(' ').toStdString();
        EXPECT_FALSE(PaintsColour(Painted, Qt::green)) << Page.toStdString();
        EXPECT_FALSE(PaintsColour(Painted, Qt::red)) << Page.toStdString();
    }
    QDir::setCurrent(WorkingFolder);
}

// A pipe named by a page would block the window for good once opened. The pipe's other end is held by a writer that
// hands a green picture to whoever opens it, so that a viewer that reads the pipe shows the picture instead of hanging
// the suite.
TEST_F(HtmlViewAdapterTest, PipesNamedByAPageAreNeverOpened)
{
    QTemporaryDir Local;
    ASSERT_TRUE(Local.isValid());
    const QString Dir = Local.path() + "/";
    const QString Pages[] = {
        "<img src=\"%1\">",
        "<img src=\"file://%1\">",
        "<link rel=\"stylesheet\" href=\"%1\"><p>Новость</p>",
    };
    int Number = 0;
    for (const QString &Page : Pages) {
        const QString Fifo = Dir + QString("news%1.fifo").arg(++Number);
        TPipeWriter Writer(Fifo, Png(Qt::green, QSize(40, 40)));
        ASSERT_TRUE(Writer.Valid());
        Adapter->LoadHTML(Page.arg(Fifo));
        const QImage Painted = Adapter->Viewer()->grab().toImage();
        // Asked for directly, as the layout does for a picture.
        Shown(Fifo);
        EXPECT_FALSE(Writer.OpenedByOthers()) << Page.toStdString();
        EXPECT_FALSE(PaintsColour(Painted, Qt::green)) << Page.toStdString();
    }
}

// Pictures written into the page itself are shown within the limits of every other picture, and blank past them.
TEST_F(HtmlViewAdapterTest, PicturesWrittenIntoThePageHaveThePictureLimits)
{
    const QByteArray Red = Png(Qt::red);
    struct Case {
        const char *Name;
        QString Source;
        QSize Expected; // an empty size: blank
    } Cases[] = {
        {"small", Inline(Red), QSize(8, 8)},
        {"percent-encoded", "data:image/png," + QString::fromLatin1(Red.toPercentEncoding()), QSize(8, 8)},
        {"bytes on the limit", Inline(Red + QByteArray(THtmlViewer::MaxPictureBytes - Red.size(), '\0')), QSize(8, 8)},
        {"one byte past the byte limit", Inline(Red + QByteArray(THtmlViewer::MaxPictureBytes - Red.size() + 1, '\0')),
         QSize()},
        {"one row past the pixel limit", Inline(BlackPng(8000, 5001)), QSize()},
        {"no picture", "data:text/plain;base64," + QString::fromLatin1(QByteArray("hello").toBase64()), QSize()},
        {"no comma", "data:image/png;base64", QSize()},
    };
    for (const Case &C : Cases) {
        const QImage Picture = Shown(C.Source);
        if (C.Expected.isEmpty())
            EXPECT_EQ(Picture, THtmlViewer::BlankPicture()) << C.Name;
        else
            EXPECT_EQ(Picture.size(), C.Expected) << C.Name;
    }
    // Qt itself decodes no more than 128 MB of pixels: the pixel limit is seen in the header check.
    EXPECT_TRUE(THtmlViewer::PictureFits(BlackPng(8000, 5000)));
    EXPECT_FALSE(THtmlViewer::PictureFits(BlackPng(8000, 5001)));
    // A small one is shown on the page.
    Adapter->LoadHTML("<img src=\"" + Inline(Png(Qt::red, QSize(40, 40))) + "\">");
    EXPECT_TRUE(PaintsColour(Adapter->Viewer()->grab().toImage(), Qt::red));
}

// A page of a few kilobytes can hold many large pictures of one colour: together they show no more pixels than the
// page's limit, and a new page starts afresh.
TEST_F(HtmlViewAdapterTest, ThePicturesOfAPageShareOneLimitOfPixels)
{
    // Three pictures of 80 million pixels in all, on the limit; one pixel more is blank.
    const QString Sources[] = {Inline(BlackPng(8000, 4000)), Inline(BlackPng(4000, 8000)), Inline(BlackPng(8000, 2000)),
                               Inline(BlackPng(1, 1))};
    ASSERT_EQ(8000 * 4000 + 4000 * 8000 + 8000 * 2000, THtmlViewer::MaxPagePixels);
    Adapter->LoadHTML("<p>Новость</p>");
    EXPECT_EQ(Shown(Sources[0]).size(), QSize(8000, 4000));
    EXPECT_EQ(Shown(Sources[1]).size(), QSize(4000, 8000));
    EXPECT_EQ(Shown(Sources[2]).size(), QSize(8000, 2000));
    EXPECT_EQ(Shown(Sources[3]), THtmlViewer::BlankPicture());
    Adapter->LoadHTML("<p>Другая новость</p>");
    EXPECT_EQ(Shown(Sources[3]).size(), QSize(1, 1));
}

TEST(HtmlPictureCheck, AcceptsPicturesOnly)
{
    EXPECT_TRUE(IsAcceptablePicture(Png(Qt::red)));
    EXPECT_FALSE(IsAcceptablePicture(QByteArray()));
    EXPECT_FALSE(IsAcceptablePicture("<html>not found</html>"));
    EXPECT_FALSE(IsAcceptablePicture(Png(Qt::red).left(20)));
}

} // namespace
