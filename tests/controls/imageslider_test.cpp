// Tests of the image slider and its pictures: loading (also pictures that are no pictures, truncated or huge), the
// preview row and the fitted picture as drawn, selection by index and by hovering, hint and cursor from the item,
// the no-picture text, and a tiny slider that draws nothing; the picture loader's local pass, and its thread serving
// one job after another, dropping replaced and cancelled ones, and freeing retired pictures.
#include "controls/uLoadImagesThread.h"
#include "controls/usImageSlider.h"
#include "core/uAppEnv.h"
#include "core/uConst.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "TestFreeWatch.h"
#include "TestWait.h"
#include "support/mouse.h"

namespace
{

// A W x H picture filled with Color, with a black dot in the top-left corner so orientation shows.
QImage Solid(int W, int H, QColor Color)
{
    // RGB32 has no alpha channel, so a pixel read back compares equal to an opaque QColor.
    QImage Picture(W, H, QImage::Format_RGB32);
    Picture.fill(Color);
    Picture.setPixelColor(0, 0, Qt::black);
    return Picture;
}

class ImageSlider : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test writes files without a
    // directory.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    QString Save(const QString &Name, const QImage &Picture)
    {
        const QString File = FDir.filePath(Name);
        // The suffix of Name picks the format. The tests that compare colours use .png, which is
        // lossless.
        EXPECT_TRUE(Picture.save(File));
        return File;
    }
    // Puts raw bytes under a chosen name, so that content and suffix can disagree.
    QString Write(const QString &Name, const QByteArray &Bytes)
    {
        const QString File = FDir.filePath(Name);
        EXPECT_TRUE(WriteFile(File, Bytes));
        return File;
    }
    // Delivers the move straight to the widget's handler and returns when it has run, so the
    // effect can be checked on the next line without an event loop.
    static void Move(QWidget *Widget, QPoint At)
    {
        QMouseEvent Event(QEvent::MouseMove, At, Widget->mapToGlobal(At), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Widget, &Event);
    }
    // Reads the slider's own buffer, not the screen, so it shows what the last redraw produced and
    // works for a slider that was never shown.
    static QColor At(const TsImageSlider &Slider, int X, int Y) { return Slider.Buffer().toImage().pixelColor(X, Y); }

    QTemporaryDir FDir;
};

TEST_F(ImageSlider, DefaultsAsDesigned)
{
    TsImageSlider Slider;
    EXPECT_EQ(Slider.size(), QSize(100, 32));
    EXPECT_EQ(Slider.PreviewWidth(), 40);
    EXPECT_EQ(Slider.PreviewHeight(), 40);
    // -1 means that nothing is selected; Clear() goes back to it.
    EXPECT_EQ(Slider.ImageIndex(), -1);
    EXPECT_EQ(Slider.PreviewColor(), QColor(214, 214, 214));
    EXPECT_EQ(Slider.PreviewActiveColor(), QColor(255, 0, 0));
    EXPECT_TRUE(Slider.ShowNoImage());
    EXPECT_TRUE(Slider.SelectPreview());
}

TEST_F(ImageSlider, FilesThatAreNoUsablePictureAreLeftOut)
{
    const QString Good = Save("good.png", Solid(40, 30, Qt::red));
    const QByteArray Png = ReadFile(Good);
    // A PNG whose header claims 60000 x 60000 pixels: refused before anything is decoded.
    QByteArray Huge = Png;
    // In a PNG the width and height follow the 8-byte signature and the 8-byte chunk head, so they
    // start at offset 16, as two big-endian 32-bit numbers. 0x0000EA60 is 60000. The cast is
    // needed because 0xEA does not fit a signed char without narrowing.
    const char Size[] = {0, 0, char(0xEA), 0x60, 0, 0, char(0xEA), 0x60};
    Huge.replace(16, 8, QByteArray(Size, 8));
    const struct {
        const char *What;
        QString File;
    } Bad[] = {
        {"text", Write("text.jpg", "<html>not a picture</html>")},
        {"empty", Write("empty.png", "")},
        {"truncated", Write("cut.png", Png.left(Png.size() / 2))},
        {"huge", Write("huge.png", Huge)},
        {"missing", FDir.filePath("none.png")},
    };
    TsImageSlider Slider;
    for (const auto &Case : Bad) {
        SCOPED_TRACE(Case.What);
        EXPECT_FALSE(Slider.AddItem(Case.File));
        // The item's own loader reports the same failure as a null pointer, not as an item without
        // a picture.
        EXPECT_EQ(TsImageSlideItem::FromFile(Case.File), nullptr);
    }
    // A refused file must leave no empty entry behind, otherwise the first good picture would not
    // get index 0 below.
    EXPECT_EQ(Slider.Count(), 0);
    // A good picture under a misleading name still loads (by its content), and becomes the selected one.
    const QString Renamed = Write("picture.jpg", Png);
    ASSERT_TRUE(Slider.AddItem(Renamed));
    EXPECT_EQ(Slider.Count(), 1);
    EXPECT_EQ(Slider.ImageIndex(), 0);
    EXPECT_EQ(Slider.GetItem(0)->PictureWidth(), 40);
    EXPECT_EQ(Slider.GetItem(0)->FileName(), Renamed);
}

TEST_F(ImageSlider, OnePictureFillsTheSliderWithoutPreviews)
{
    TsImageSlider Slider;
    // A margin of 2 pixels on each side leaves 200 x 100 for the picture.
    Slider.resize(204, 104);
    ASSERT_TRUE(Slider.AddItem(Save("wide.png", Solid(400, 100, Qt::blue))));
    // 400 x 100 into 200 x 100: 200 x 50, centred vertically at 2 + 25.
    EXPECT_EQ(At(Slider, 100, 52), QColor(Qt::blue));
    EXPECT_EQ(At(Slider, 100, 20), QColor(Qt::white));
    EXPECT_EQ(At(Slider, 100, 90), QColor(Qt::white));
    // The fitted picture's corner is at (2, 27). One pixel further in is inside the picture but
    // off the corner that holds the black dot.
    EXPECT_EQ(At(Slider, 3, 28), QColor(Qt::blue));
    // A single picture gets no preview row, so its rectangle stays empty and the picture has the
    // full height.
    EXPECT_TRUE(Slider.GetItem(0)->PreviewRect.isEmpty());
}

TEST_F(ImageSlider, PreviewsSelectByHoverAndFrameTheSelectedOne)
{
    TsImageSlider Slider;
    Slider.resize(300, 200);
    Slider.show();
    ASSERT_TRUE(Slider.AddItem(Save("a.png", Solid(50, 50, Qt::red))));
    ASSERT_TRUE(Slider.AddItem(Save("b.png", Solid(50, 50, Qt::green))));
    Slider.GetItem(1)->SetCaption("Второй");
    Slider.GetItem(1)->SetLink("http://example.com/b");
    ASSERT_EQ(Slider.ImageIndex(), 0);
    const QRect First = Slider.GetItem(0)->PreviewRect, Second = Slider.GetItem(1)->PreviewRect;
    // Two previews of 40 x 40, 2 apart, centred: 82 wide from 109.
    EXPECT_EQ(First, QRect(109, 2, 40, 40));
    // (300 - 82) / 2 = 109 for the first preview, and 109 + 40 + 2 = 151 for the second.
    EXPECT_EQ(Second, QRect(151, 2, 40, 40));
    EXPECT_EQ(At(Slider, First.left(), First.top() + 5), QColor(255, 0, 0));
    // The left edge of a preview is its frame: the active colour for the selected picture, the
    // ordinary preview colour for the other.
    EXPECT_EQ(At(Slider, Second.left(), Second.top() + 5), QColor(214, 214, 214));
    EXPECT_EQ(At(Slider, Second.center().x(), Second.center().y()), QColor(Qt::green));
    // The large picture shows the selected one below the previews.
    EXPECT_EQ(At(Slider, 150, 120), QColor(Qt::red));

    // Hovering alone selects; no button is pressed.
    Move(&Slider, Second.center());
    EXPECT_EQ(Slider.ImageIndex(), 1);
    EXPECT_TRUE(Slider.GetItem(1)->Selected);
    EXPECT_FALSE(Slider.GetItem(0)->Selected);
    EXPECT_EQ(At(Slider, 150, 120), QColor(Qt::green));
    // The hint is the selected item's caption, and the hand cursor shows because that item has a
    // link.
    EXPECT_EQ(Slider.toolTip(), "Второй");
    EXPECT_EQ(Slider.cursor().shape(), Qt::PointingHandCursor);

    // Item 0 has neither caption nor link, so hint and cursor must both fall back and not keep
    // those of item 1.
    Slider.SetImageIndex(0);
    EXPECT_EQ(Slider.toolTip(), "");
    EXPECT_EQ(Slider.cursor().shape(), Qt::ArrowCursor);

    // Without hover selection the pointer only moves.
    Slider.SetSelectPreview(false);
    Move(&Slider, Second.center());
    EXPECT_EQ(Slider.ImageIndex(), 0);
}

TEST_F(ImageSlider, ClickAndClear)
{
    TsImageSlider Slider;
    Slider.resize(120, 120);
    int Clicks = 0;
    QObject::connect(&Slider, &TsImageSlider::Clicked, [&] { ++Clicks; });
    // The click is reported although the slider holds no pictures yet.
    SendLeftClick(&Slider, QPointF(60, 60));
    EXPECT_EQ(Clicks, 1);

    ASSERT_TRUE(Slider.AddItem(Save("a.png", Solid(20, 20, Qt::red))));
    // Without a caption, the empty tool tip checked after Clear() would prove nothing.
    Slider.GetItem(0)->SetCaption("Подсказка");
    Slider.SetImageIndex(0);
    Slider.Clear();
    EXPECT_EQ(Slider.Count(), 0);
    EXPECT_EQ(Slider.ImageIndex(), -1);
    EXPECT_EQ(Slider.toolTip(), "");
}

TEST_F(ImageSlider, NoPictureTextOnlyWhenAsked)
{
    TsImageSlider Slider;
    Slider.resize(200, 150);
    // Counts the pixels that are not white from row 60 down, leaving out a 2-pixel border so that
    // the edge does not count as text. Each comparison adds 0 or 1.
    auto Grey = [&] {
        const QImage Image = Slider.Buffer().toImage();
        int Count = 0;
        for (int Y = 60; Y < Image.height() - 2; ++Y)
            for (int X = 2; X < Image.width() - 2; ++X)
                Count += Image.pixelColor(X, Y) != QColor(Qt::white);
        return Count;
    };
    Slider.Redraw();
    // A lower bound is enough to show that text was drawn, without tying the test to one font.
    EXPECT_GT(Grey(), 20);
    // No Redraw() follows, so the setter has to refresh the buffer itself.
    Slider.SetShowNoImage(false);
    EXPECT_EQ(Grey(), 0);
}

TEST_F(ImageSlider, ATinySliderDrawsNothing)
{
    TsImageSlider Slider;
    Slider.resize(10, 10);
    ASSERT_TRUE(Slider.AddItem(Save("a.png", Solid(20, 20, Qt::red))));
    // The item is accepted, but at 10 x 10 no buffer is made. At 11 x 11 there is one, so the
    // limit lies between these sizes.
    EXPECT_TRUE(Slider.Buffer().isNull());
    Slider.resize(11, 11);
    Slider.Redraw();
    EXPECT_FALSE(Slider.Buffer().isNull());
}

TEST_F(ImageSlider, RedrawWaitsForEndUpdate)
{
    TsImageSlider Slider;
    Slider.resize(100, 100);
    Slider.BeginUpdate();
    ASSERT_TRUE(Slider.AddItem(Save("a.png", Solid(20, 20, Qt::red))));
    // The picture is added but not drawn yet. If there is no buffer at all, pixelColor() gives an
    // invalid colour, which also differs from red.
    EXPECT_NE(At(Slider, 50, 50), QColor(Qt::red));
    Slider.EndUpdate();
    EXPECT_EQ(At(Slider, 50, 50), QColor(Qt::red));
}

TEST_F(ImageSlider, ScaledCopyIsKeptPerSize)
{
    TsImageSlideItem Item;
    Item.SetPicture(Solid(100, 50, Qt::red));
    // First refers to a picture kept by the item, so it is checked before another size is asked
    // for.
    const QImage &First = Item.Scaled({50, 25});
    EXPECT_EQ(First.size(), QSize(50, 25));
    EXPECT_TRUE(Item.HasScaled({50, 25}));
    // HasScaled() only looks and makes no copy; the size 40 x 20 exists only after the Scaled()
    // call that follows.
    EXPECT_FALSE(Item.HasScaled({40, 20}));
    EXPECT_EQ(Item.Scaled({40, 20}).size(), QSize(40, 20));
    // The picture's own size needs no copy.
    EXPECT_TRUE(Item.HasScaled({100, 50}));
    // Equal addresses prove that both images share the same pixels; comparing the images would
    // also pass for a copy.
    EXPECT_EQ(Item.Scaled({100, 50}).constBits(), Item.Picture().constBits());
}

TEST_F(ImageSlider, MergedPicturesKeepTheirNumbers)
{
    TsImageSlider Slider;
    Slider.resize(100, 100);
    // Builds an item that already has its picture, so the slider needs no file name for it. The
    // caller gets the ownership and passes it on.
    auto Item = [](int Number, QColor Color) {
        auto New = std::make_unique<TsImageSlideItem>();
        New->SetPicture(Solid(10, 10, Color));
        New->Number = Number;
        return New;
    };
    // The numbers 1 and 3 leave a gap for the fetched picture 2.
    Slider.AddItem(QString(), Item(1, Qt::red));
    Slider.AddItem(QString(), Item(3, Qt::blue));
    Slider.SetImageIndex(1);
    TsImageSlideItems Fetched;
    Fetched.push_back(Item(2, Qt::green));
    Fetched.push_back(Item(3, Qt::yellow));
    // Number 2 is new and goes between 1 and 3, while number 3 exists and is replaced: red, green,
    // yellow. The selected picture 3 thereby moves from index 1 to 2.
    Slider.MergeItems(std::move(Fetched));
    ASSERT_EQ(Slider.Count(), 3);
    EXPECT_EQ(Slider.GetItem(0)->Picture().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(Slider.GetItem(1)->Picture().pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(Slider.GetItem(2)->Picture().pixelColor(5, 5), QColor(Qt::yellow));
    // The selection stays on picture 3, now the replaced one.
    EXPECT_EQ(Slider.ImageIndex(), 2);
}

class LoadImages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        InitAppEnv(FDir.path());
        // The tests save straight into this folder, and QImage::save() creates no directories.
        ASSERT_TRUE(QDir().mkpath(ProductImagesDir));
    }

    QTemporaryDir FDir;
};

TEST_F(LoadImages, LocalPassReadsThePicturesOnDiskInOrderAndSkipsBadFiles)
{
    ASSERT_TRUE(Solid(30, 20, Qt::red).save(ProductImagesDir + "a.png", "PNG"));
    ASSERT_TRUE(WriteFile(ProductImagesDir + "b.jpg", "not a picture"));
    ASSERT_TRUE(Solid(20, 30, Qt::blue).save(ProductImagesDir + "c.jpg", "JPEG"));
    TLoadImagesJob Job;
    // Entries are name|number, separated by semicolons. b.jpg exists but holds text, and
    // missing.jpg is not on disk, so only 1 and 4 remain.
    Job.PictureList = "a.png|1;b.jpg|2;missing.jpg|3;c.jpg|4";
    Job.PictureCount = 4;
    const TsImageSlideItems Items = TLoadImagesThread::LoadLocalPictures(Job, nullptr);
    ASSERT_EQ(Items.size(), 2u);
    EXPECT_EQ(Items[0]->Number, 1);
    EXPECT_EQ(Items[0]->PictureWidth(), 30);
    // The number comes from the list and not from the position in the result, which is 1 here.
    EXPECT_EQ(Items[1]->Number, 4);
    EXPECT_EQ(Items[1]->PictureHeight(), 30);
}

// The loader's jobs as the main thread sees them: the pictures handed over (with the hand-over's thread and whether
// they came scaled ahead), and the jobs done.
struct TLoaderRecord {
    std::vector<quint64> HandedOver; // generations
    std::vector<quint64> Done;       // generations
    std::vector<int> Numbers;
    // Both flags start true and are and-ed at each hand-over, so one bad hand-over clears them for
    // good. They also stay true when nothing is handed over, so HandedOver must be checked with
    // them.
    bool OnMain = true;
    bool Scaled = true;
    bool Ended = false;
    // The scaled size the test expects; it must be set before the job is given.
    QSize Fitted;
};

// The callbacks write to Record without a lock, so they rely on being called on the main thread.
// OnMain checks this for the hand-over.
class LoaderThread : public LoadImages
{
protected:
    void SetUp() override
    {
        LoadImages::SetUp();
        // The callbacks capture this fixture, so the loader must have ended before the fixture is
        // destroyed; TearDown() sees to that.
        Loader = TLoadImagesThread::Create(
            TSyncGuard(Alive),
            [this](const TLoadImagesJob &Job, TsImageSlideItems &Items, bool Fetched) {
                EXPECT_FALSE(Fetched);
                Record.OnMain = Record.OnMain && QThread::currentThread() == qApp->thread();
                Record.HandedOver.push_back(Job.Generation);
                for (auto &Item : Items) {
                    Record.Numbers.push_back(Item->Number);
                    // HasScaled() makes no copy itself, so true means that the loader had prepared
                    // this size before handing over.
                    Record.Scaled = Record.Scaled && Item->HasScaled(Record.Fitted);
                }
            },
            [this](const TLoadImagesJob &Job) { Record.Done.push_back(Job.Generation); },
            [this](TLoadImagesThread &) { Record.Ended = true; });
    }
    void TearDown() override
    {
        Loader->Terminate();
        // Terminate() is followed by a wait for the last callback; otherwise it could write into a
        // fixture that is already gone.
        EXPECT_TRUE(WaitUntil([&] { return Record.Ended; }));
    }
    static TLoadImagesJob Job(quint64 Generation, const QString &PictureList)
    {
        TLoadImagesJob Result;
        Result.Generation = Generation;
        Result.PictureList = PictureList;
        // Less the 2-pixel margins this leaves 150 x 100 for the picture.
        Result.SliderSize = QSize(154, 104);
        return Result;
    }

    std::shared_ptr<int> Alive = NewAliveToken();
    TLoadImagesThread *Loader = nullptr;
    TLoaderRecord Record;
};

TEST_F(LoaderThread, HandsEachJobsPicturesOverOnTheMainThreadScaledAhead)
{
    ASSERT_TRUE(Solid(300, 200, Qt::red).save(ProductImagesDir + "a.png", "PNG"));
    ASSERT_TRUE(Solid(300, 200, Qt::blue).save(ProductImagesDir + "b.png", "PNG"));
    // 300 x 200 fitted into 150 x 100.
    Record.Fitted = QSize(150, 100);
    Loader->Load(Job(9, "a.png|1"));
    // The first job must be done before the second is given, or the second could replace it.
    ASSERT_TRUE(WaitUntil([&] { return Record.Done.size() == 1; }));
    // The same thread serves the next product.
    Loader->Load(Job(10, "missing.png|1;b.png|2"));
    ASSERT_TRUE(WaitUntil([&] { return Record.Done.size() == 2; }));
    EXPECT_TRUE(Record.OnMain);
    EXPECT_TRUE(Record.Scaled);
    EXPECT_EQ(Record.HandedOver, std::vector<quint64>({9, 10}));
    // 1 comes from job 9 and 2 from job 10, whose missing.png gives no item.
    EXPECT_EQ(Record.Numbers, std::vector<int>({1, 2}));
    EXPECT_EQ(Record.Done, std::vector<quint64>({9, 10}));
    // The loader stays alive when it runs out of jobs; only Terminate() in TearDown() ends it.
    EXPECT_FALSE(Record.Ended);
}

TEST_F(LoaderThread, AnEmptyPictureListLoadsNothing)
{
    // A picture named after the product number is on disk, so a loader that fell back on the
    // number would find it and fail the test.
    ASSERT_TRUE(Solid(30, 20, Qt::red).save(ProductImagesDir + "N-1.jpg", "JPEG"));
    TLoadImagesJob Empty = Job(3, "  ");
    Empty.Number = "N-1";
    Loader->Load(Empty);
    // The job is reported as done even though it hands nothing over, which gives the test
    // something to wait for.
    ASSERT_TRUE(WaitUntil([&] { return !Record.Done.empty(); }));
    EXPECT_TRUE(Record.HandedOver.empty());
}

TEST_F(LoaderThread, OnlyTheLastOfQuicklyGivenJobsIsHandedOver)
{
    for (const char *Name : {"a.png", "b.png", "c.png"})
        ASSERT_TRUE(Solid(300, 200, Qt::green).save(ProductImagesDir + Name, "PNG"));
    Record.Fitted = QSize(150, 100);
    // Given while the main thread is busy: the loader cannot hand over before the last job arrives.
    Loader->Load(Job(1, "a.png|1"));
    Loader->Load(Job(2, "b.png|1"));
    Loader->Load(Job(3, "c.png|1"));
    // Only the last entry is compared, so it does not matter whether the replaced jobs are
    // reported as done too.
    ASSERT_TRUE(WaitUntil([&] { return !Record.Done.empty() && Record.Done.back() == 3; }));
    EXPECT_EQ(Record.HandedOver, std::vector<quint64>({3}));
    // A cancelled job hands nothing over; the next job (without pictures) shows when the loader has passed it.
    Loader->Load(Job(4, "a.png|1"));
    Loader->Cancel();
    Loader->Load(Job(5, ""));
    // Done is not empty since the wait above, so back() is valid here.
    ASSERT_TRUE(WaitUntil([&] { return Record.Done.back() == 5; }));
    EXPECT_EQ(Record.HandedOver, std::vector<quint64>({3}));
}

TEST_F(LoaderThread, RetiredPicturesAreFreedOnTheLoadersThread)
{
    TFreeWatch Watch(16);
    {
        TsImageSlideItems Items;
        Items.push_back(std::make_unique<TsImageSlideItem>());
        // The test keeps no copy of this image. QImage shares its pixels, so a copy held here
        // would delay the freeing.
        Items.back()->SetPicture(Watch.Picture());
        Loader->Retire(std::move(Items));
    }
    ASSERT_TRUE(WaitUntil([&] { return Watch.Freed.load(); }));
    // Read only after Freed is seen, when the thread that freed the picture has been recorded.
    EXPECT_FALSE(Watch.OnMain);
}

} // namespace
