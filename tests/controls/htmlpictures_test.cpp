// Pictures of the mini-HTML renderer: fitting, the cache, the named container, loading by address on a worker
// thread, and hand-overs to pictures or controls that are gone.
#include "TestFiles.h"
#include "controls/htmldrawing.h"
#include "controls/htmlqtcanvas.h"
#include "platform/uThread.h"
#include "support/htmltestcanvas.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

TEST(HtmlPictures, FitIntoABox)
{
    struct TCase {
        int W, H, BoxW, BoxH;
        QRect Expected;
    } Cases[] = {
        {64, 32, 32, 32, QRect(0, 8, 32, 16)}, {32, 64, 32, 32, QRect(8, 0, 16, 32)},
        {16, 16, 32, 32, QRect(8, 8, 16, 16)}, {100, 10, 32, 32, QRect(0, 14, 32, 3)},
        {40, 40, 32, 20, QRect(6, 0, 20, 20)}, {0, 0, 32, 32, QRect(16, 16, 0, 0)},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(HTMLFitRect(C.W, C.H, C.BoxW, C.BoxH), C.Expected) << C.W << "x" << C.H;
}

// The cache holds 51 pictures here; adding one more drops the first one added and leaves the count
// unchanged.
TEST(HtmlPictures, CacheFreesTheOldestAndFindsExactAddresses)
{
    THTMLPictureCache Cache;
    for (int I = 0; I < 51; ++I)
        Cache.AddPicture()->LoadFromAddress(QString("http://host/%1.png").arg(I));
    EXPECT_EQ(Cache.Count(), 51);
    Cache.AddPicture()->LoadFromAddress("http://host/new.png");
    EXPECT_EQ(Cache.Count(), 51);
    EXPECT_EQ(Cache.FindPicture("http://host/0.png"), nullptr);
    // Number 1 is now the oldest entry and must have survived, so exactly one picture was dropped.
    // Its address is then asked for with another case in the scheme, which must not match.
    ASSERT_NE(Cache.FindPicture("http://host/1.png"), nullptr);
    EXPECT_EQ(Cache.FindPicture("HTTP://host/1.png"), nullptr);
    // Other schemes are remembered but never fetched: no thread, the picture stays empty.
    THTMLPicture *Remote = Cache.FindPicture("http://host/new.png");
    EXPECT_EQ(Remote->RemoteAddress(), "http://host/new.png");
    EXPECT_TRUE(Remote->Empty());
    // Being empty is not the same as still waiting: NotLoaded stays false because no decoding was
    // ever started for this address.
    EXPECT_FALSE(Remote->NotLoaded());
    Cache.Clear();
    EXPECT_EQ(Cache.Count(), 0);
}

TEST(HtmlPictures, ContainerFindsNamesWithoutRegardToCase)
{
    TPictureContainer Container;
    TPictureItem *Item = Container.Items()->Add();
    Item->Name = "Logo";
    QImage Image(10, 6, QImage::Format_ARGB32);
    Image.fill(Qt::red);
    // SetDecoded hands the image over directly, so the picture is ready at once, without an
    // address, a thread or a wait.
    Item->Picture()->SetDecoded(Image);
    EXPECT_EQ(Container.FindPicture("LOGO"), Item->Picture());
    EXPECT_EQ(Container.FindPicture("other"), nullptr);
    TPictureItem Copy;
    Copy.Assign(*Item);
    EXPECT_EQ(Copy.Name, "Logo");
    EXPECT_EQ(Copy.Picture()->Width(), 10);

    // A canvas made from a font alone has no painter behind it, which is enough because the call
    // below only measures.
    THTMLQtCanvas Canvas(QFont("DejaVu Sans", 10));
    THTMLDrawParams Params;
    Params.MeasureOnly = true;
    Params.PictureContainer = &Container;
    THTMLDrawResult R;
    DrawHTMLText(Canvas, "<img src=\"logo\">", QRect(0, 0, 200, 100), Params, R);
    // The tag gives no width, so the picture's own 10 pixels count. The markup says "logo" while
    // the item is named "Logo", so the renderer's lookup ignores case too.
    EXPECT_EQ(R.Width, 10);
}

class HtmlPictureFiles : public ::testing::Test
{
protected:
    QString Write(const QString &Name, const QColor &Color, int W, int H, const char *Format)
    {
        QImage Image(W, H, QImage::Format_RGB32);
        Image.fill(Color);
        const QString Path = Dir.filePath(Name);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(Image.save(Path, Format));
        return Path;
    }
    // WaitWhile returns true as soon as its condition stops holding and false when the time runs
    // out. It therefore suits only pictures that are expected to decode; one that cannot be
    // decoded stays empty and uses up the whole wait.
    static bool WaitLoaded(const THTMLPicture *Picture)
    {
        return WaitWhile([Picture] { return Picture->Empty(); }, 10, 500);
    }
    QTemporaryDir Dir;
};

TEST_F(HtmlPictureFiles, DecodesPngAndJpegOnAThreadAndScalesIntoTheRequestedBox)
{
    THTMLPicture Png;
    // The box is set before loading starts. It limits only the image that is drawn: 64 x 32 halves
    // to 32 x 16, while Width still reports the 64 of the source.
    Png.SetRequestedSize(32, 32);
    Png.LoadFromAddress("FILE://" + Write("a.png", Qt::red, 64, 32, "PNG"));
    // The checks before the wait rely on the image arriving only while the test waits, however
    // quickly the thread decodes it.
    EXPECT_TRUE(Png.Empty());
    EXPECT_TRUE(Png.NotLoaded());
    ASSERT_TRUE(WaitLoaded(&Png));
    EXPECT_FALSE(Png.NotLoaded());
    EXPECT_EQ(Png.Width(), 64);
    EXPECT_EQ(Png.CurrentImage().size(), QSize(32, 16));

    THTMLPicture Jpeg;
    Jpeg.LoadFromAddress("file://" + Write("b.jpg", Qt::blue, 8, 8, "JPEG"));
    ASSERT_TRUE(WaitLoaded(&Jpeg));
    // Without a requested size the image keeps its own dimensions.
    EXPECT_EQ(Jpeg.CurrentImage().size(), QSize(8, 8));
}

TEST_F(HtmlPictureFiles, UnreadableSourcesStayEmpty)
{
    const QString BadFile = Dir.filePath("bad.png");
    ASSERT_TRUE(WriteFile(BadFile, "not a picture"));
    THTMLPicture Undecodable;
    Undecodable.LoadFromAddress("FILE://" + BadFile);
    // The condition never turns false, so this is a plain pause that gives the thread time to
    // fail; the expected result is the timeout.
    EXPECT_FALSE(WaitWhile([] { return true; }, 10, 30));
    EXPECT_TRUE(Undecodable.Empty());
    EXPECT_TRUE(Undecodable.NotLoaded());
    // Devices, pipes (even with a link to them), folders, missing files and missing resources start no decoding.
    const QString Pipe = Dir.filePath("pipe.png");
    // Opening a pipe that has no writer blocks the reader, so the loader has to recognise it
    // before opening it. The link checks that the target is judged, not the link itself.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(Pipe, Dir.filePath("link.png")));
    for (const QString &Address :
         {QString("FILE:///dev/zero"), "FILE://" + Pipe, "FILE://" + Dir.filePath("link.png"), "FILE://" + Dir.path(),
          "FILE://" + Dir.filePath("x"), QString("RES://no/such/resource.png")}) {
        THTMLPicture Picture;
        Picture.LoadFromAddress(Address);
        EXPECT_FALSE(Picture.NotLoaded()) << Address.toStdString();
        EXPECT_TRUE(Picture.Empty()) << Address.toStdString();
        // A refused local source also leaves no address behind, unlike a web address, which is
        // remembered.
        EXPECT_TRUE(Picture.RemoteAddress().isEmpty());
    }
}

TEST_F(HtmlPictureFiles, ResourcesAreQtResources)
{
    THTMLPicture Picture;
    Picture.LoadFromAddress("RES://qt-project.org/styles/commonstyle/images/standardbutton-apply-16.png");
    ASSERT_TRUE(WaitLoaded(&Picture));
    // Only a positive width is required, because the picture comes with Qt and its size is not
    // this test's concern.
    EXPECT_GT(Picture.Width(), 0);
}

TEST_F(HtmlPictureFiles, HandOverSkipsFreedPicturesAndDestroyedOwners)
{
    const QString Address = "FILE://" + Write("c.png", Qt::green, 20, 10, "PNG");
    // On the heap, so that it can be destroyed before the picture that refers to it.
    auto *Owner = new QWidget;
    THTMLPictureCache Cache;
    THTMLPicture *Kept = Cache.AddPicture();
    Kept->SetOwner(Owner);
    Kept->LoadFromAddress(Address);
    Cache.AddPicture()->LoadFromAddress(Address);
    // Decoding has already been started for Kept, so its hand-over has to cope with an owner that
    // no longer exists and still deliver the image.
    delete Owner;
    // Free the second picture while its thread still waits; only the first one gets its image.
    auto *Freed = new THTMLPicture;
    Freed->LoadFromAddress(Address);
    delete Freed;
    ASSERT_TRUE(WaitLoaded(Kept));
    EXPECT_EQ(Kept->Width(), 20);
    // Only Kept was waited for, so the other cached picture may be freed here with its hand-over
    // still to come. The load that follows shows that delivery keeps working afterwards.
    Cache.Clear();
    THTMLPicture Last;
    Last.LoadFromAddress(Address);
    ASSERT_TRUE(WaitLoaded(&Last));
}

// Counts its paint events.
class TPaintCounter : public QWidget
{
public:
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++Paints; }
};

TEST_F(HtmlPictureFiles, DecodingRepaintsTheOwner)
{
    TPaintCounter Owner;
    Owner.resize(50, 50);
    Owner.show();
    // Showing the widget causes paints of its own. The first must have happened before the count
    // is taken, or it could pass for the repaint caused by decoding.
    ASSERT_TRUE(WaitWhile([&] { return Owner.Paints == 0; }, 10, 200));
    const int Before = Owner.Paints;
    // Declared after Owner, so it is destroyed first and never outlives the widget it points to.
    THTMLPicture Picture(&Owner);
    Picture.LoadFromAddress("FILE://" + Write("e.png", Qt::red, 4, 4, "PNG"));
    ASSERT_TRUE(WaitLoaded(&Picture));
    // The repaint is waited for separately, since the paint event may come after the picture has
    // its image.
    EXPECT_TRUE(WaitWhile([&] { return Owner.Paints == Before; }, 10, 200));
}

TEST_F(HtmlPictureFiles, AddressedPictureInMarkupIsDrawnAfterDecoding)
{
    const QString Source = "FILE://" + Write("d.png", Qt::red, 64, 32, "PNG");
    const QString Text = "<img src=\"" + Source + "\" width=\"32\" height=\"32\">x";
    QWidget Owner;
    THTMLPictureCache Cache;
    THTMLDrawParams Params;
    Params.PictureCache = &Cache;
    Params.Owner = &Owner;
    QImage Target(100, 40, QImage::Format_RGB32);
    // Each pass starts from a white image, so the pixels checked afterwards come from that pass
    // alone.
    const auto Paint = [&] {
        Target.fill(Qt::white);
        QPainter Painter(&Target);
        Painter.setFont(QFont("DejaVu Sans", 10));
        THTMLQtCanvas Canvas(Painter);
        THTMLDrawResult R;
        DrawHTMLText(Canvas, Text, Target.rect(), Params, R);
        return R;
    };
    // The requested box is taken at once; the picture shows once decoded.
    EXPECT_EQ(Paint().Height, 32);
    // Drawing the tag put the picture into the cache. The second pass must find it there by its
    // address, so the count stays at 1.
    ASSERT_EQ(Cache.Count(), 1);
    EXPECT_EQ(Target.pixelColor(16, 16), QColor(Qt::white));
    ASSERT_TRUE(WaitLoaded(Cache.Picture(0)));
    EXPECT_EQ(Cache.Picture(0)->Owner(), &Owner);
    Paint();
    EXPECT_EQ(Cache.Count(), 1);
    // Fitted to 32 x 16 and centred in the box at (1, 0).
    EXPECT_EQ(Target.pixelColor(16, 16), QColor(Qt::red));
    // A height of 16 centred in 32 covers rows 8 to 23: row 16 is inside the picture, row 4 in the
    // blank strip above it.
    EXPECT_EQ(Target.pixelColor(16, 4), QColor(Qt::white));
}

TEST_F(HtmlPictureFiles, PicturesThatNeverLoadTakeNoRoom)
{
    const QString BadFile = Dir.filePath("bad.png");
    ASSERT_TRUE(WriteFile(BadFile, "not a picture"));
    THTMLPictureCache Cache;
    TPictureContainer Container;
    Container.Items()->Add()->Name = "empty";
    // Each call measures with a fresh canvas but the same cache, so a later call sees what became
    // of a picture requested by an earlier one. The "x" alone measures 7, and a box that is kept
    // adds 20.
    const auto Width = [&](const QString &Source) {
        THTMLTestCanvas Canvas;
        THTMLDrawParams Params;
        Params.MeasureOnly = true;
        Params.PictureCache = &Cache;
        Params.PictureContainer = &Container;
        THTMLDrawResult R;
        DrawHTMLText(Canvas, "<img src=\"" + Source + "\" width=\"20\" height=\"20\">x", QRect(0, 0, 200, 100), Params,
                     R);
        return R.Width;
    };
    // Web addresses are never fetched, names missing from the container and empty container pictures give nothing,
    // and a file that is not a regular file is never read.
    for (const QString &Source : {QString("http://host/a.png"), QString("missing"), QString("empty"),
                                  QString("FILE:///dev/zero"), "FILE://" + Dir.path()})
        EXPECT_EQ(Width(Source), 7) << Source.toStdString();
    // A file keeps its box while it decodes; undecodable, it gives the room back.
    const QString Source = "FILE://" + BadFile;
    EXPECT_EQ(Width(Source), 27);
    // FindPicture is sure of a result only because the measurement above added the address to the
    // cache. The wait is on Loading, as this picture stays empty even when decoding has ended.
    ASSERT_TRUE(WaitWhile([&] { return Cache.FindPicture(Source)->Loading(); }, 10, 500));
    EXPECT_EQ(Width(Source), 7);
}

// The rectangle covers columns 11 to 60 and rows 5 to 24. Its left edge is odd on purpose: with a
// tile two pixels wide, counting from the image's corner would put blue at column 11, while
// counting from the rectangle gives red. Column 59 is 48 pixels in and red again, column 60 is
// blue, and the pixels just outside stay white.
TEST(HtmlPictures, BodyBackgroundIsTiledFromTheRectanglesCorner)
{
    TPictureContainer Container;
    TPictureItem *Item = Container.Items()->Add();
    Item->Name = "tile";
    QImage Tile(2, 1, QImage::Format_RGB32);
    Tile.setPixelColor(0, 0, Qt::red);
    Tile.setPixelColor(1, 0, Qt::blue);
    Item->Picture()->SetDecoded(Tile);
    QImage Target(100, 40, QImage::Format_RGB32);
    Target.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter Painter(&Target);
        THTMLQtCanvas Canvas(Painter);
        THTMLDrawParams Params;
        Params.PictureContainer = &Container;
        THTMLDrawResult R;
        DrawHTMLText(Canvas, "<body background=\"TILE\">", QRect(11, 5, 50, 20), Params, R);
    }
    EXPECT_EQ(Target.pixelColor(11, 5), QColor(Qt::red));
    EXPECT_EQ(Target.pixelColor(12, 5), QColor(Qt::blue));
    EXPECT_EQ(Target.pixelColor(59, 24), QColor(Qt::red));
    EXPECT_EQ(Target.pixelColor(60, 24), QColor(Qt::blue));
    EXPECT_EQ(Target.pixelColor(61, 24), QColor(Qt::white));
    EXPECT_EQ(Target.pixelColor(11, 25), QColor(Qt::white));
    EXPECT_EQ(Target.pixelColor(10, 5), QColor(Qt::white));
}

} // namespace
