// Tests of the image slider and its pictures: loading (also pictures that are no pictures, truncated or huge), the
// preview row and the fitted picture as drawn, selection by index and by hovering, hint and cursor from the item,
// the no-picture text, and a tiny slider that draws nothing; the picture loader's local pass on a worker thread.
#include "controls/uLoadImagesThread.h"
#include "controls/usImageSlider.h"
#include "core/uAppEnv.h"
#include "core/uConst.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "TestWait.h"
#include "support/mouse.h"

namespace
{

// A W x H picture filled with Color, with a black dot in the top-left corner so orientation shows.
QImage Solid(int W, int H, QColor Color)
{
    QImage Picture(W, H, QImage::Format_RGB32);
    Picture.fill(Color);
    Picture.setPixelColor(0, 0, Qt::black);
    return Picture;
}

class ImageSlider : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    QString Save(const QString &Name, const QImage &Picture)
    {
        const QString File = FDir.filePath(Name);
        EXPECT_TRUE(Picture.save(File));
        return File;
    }
    QString Write(const QString &Name, const QByteArray &Bytes)
    {
        const QString File = FDir.filePath(Name);
        EXPECT_TRUE(WriteFile(File, Bytes));
        return File;
    }
    static void Move(QWidget *Widget, QPoint At)
    {
        QMouseEvent Event(QEvent::MouseMove, At, Widget->mapToGlobal(At), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Widget, &Event);
    }
    static QColor At(const TsImageSlider &Slider, int X, int Y) { return Slider.Buffer().toImage().pixelColor(X, Y); }

    QTemporaryDir FDir;
};

TEST_F(ImageSlider, DefaultsAsDesigned)
{
    TsImageSlider Slider;
    EXPECT_EQ(Slider.size(), QSize(100, 32));
    EXPECT_EQ(Slider.PreviewWidth(), 40);
    EXPECT_EQ(Slider.PreviewHeight(), 40);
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
        EXPECT_EQ(TsImageSlideItem::FromFile(Case.File), nullptr);
    }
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
    Slider.resize(204, 104);
    ASSERT_TRUE(Slider.AddItem(Save("wide.png", Solid(400, 100, Qt::blue))));
    // 400 x 100 into 200 x 100: 200 x 50, centred vertically at 2 + 25.
    EXPECT_EQ(At(Slider, 100, 52), QColor(Qt::blue));
    EXPECT_EQ(At(Slider, 100, 20), QColor(Qt::white));
    EXPECT_EQ(At(Slider, 100, 90), QColor(Qt::white));
    EXPECT_EQ(At(Slider, 3, 28), QColor(Qt::blue));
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
    EXPECT_EQ(Second, QRect(151, 2, 40, 40));
    EXPECT_EQ(At(Slider, First.left(), First.top() + 5), QColor(255, 0, 0));
    EXPECT_EQ(At(Slider, Second.left(), Second.top() + 5), QColor(214, 214, 214));
    EXPECT_EQ(At(Slider, Second.center().x(), Second.center().y()), QColor(Qt::green));
    // The large picture shows the selected one below the previews.
    EXPECT_EQ(At(Slider, 150, 120), QColor(Qt::red));

    Move(&Slider, Second.center());
    EXPECT_EQ(Slider.ImageIndex(), 1);
    EXPECT_TRUE(Slider.GetItem(1)->Selected);
    EXPECT_FALSE(Slider.GetItem(0)->Selected);
    EXPECT_EQ(At(Slider, 150, 120), QColor(Qt::green));
    EXPECT_EQ(Slider.toolTip(), "Второй");
    EXPECT_EQ(Slider.cursor().shape(), Qt::PointingHandCursor);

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
    SendLeftClick(&Slider, QPointF(60, 60));
    EXPECT_EQ(Clicks, 1);

    ASSERT_TRUE(Slider.AddItem(Save("a.png", Solid(20, 20, Qt::red))));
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
    auto Grey = [&] {
        const QImage Image = Slider.Buffer().toImage();
        int Count = 0;
        for (int Y = 60; Y < Image.height() - 2; ++Y)
            for (int X = 2; X < Image.width() - 2; ++X)
                Count += Image.pixelColor(X, Y) != QColor(Qt::white);
        return Count;
    };
    Slider.Redraw();
    EXPECT_GT(Grey(), 20);
    Slider.SetShowNoImage(false);
    EXPECT_EQ(Grey(), 0);
}

TEST_F(ImageSlider, ATinySliderDrawsNothing)
{
    TsImageSlider Slider;
    Slider.resize(10, 10);
    ASSERT_TRUE(Slider.AddItem(Save("a.png", Solid(20, 20, Qt::red))));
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
    EXPECT_NE(At(Slider, 50, 50), QColor(Qt::red));
    Slider.EndUpdate();
    EXPECT_EQ(At(Slider, 50, 50), QColor(Qt::red));
}

TEST_F(ImageSlider, ScaledCopyIsKeptPerSize)
{
    TsImageSlideItem Item;
    Item.SetPicture(Solid(100, 50, Qt::red));
    const QImage &First = Item.Scaled({50, 25});
    EXPECT_EQ(First.size(), QSize(50, 25));
    EXPECT_TRUE(Item.HasScaled({50, 25}));
    EXPECT_FALSE(Item.HasScaled({40, 20}));
    EXPECT_EQ(Item.Scaled({40, 20}).size(), QSize(40, 20));
    // The picture's own size needs no copy.
    EXPECT_TRUE(Item.HasScaled({100, 50}));
    EXPECT_EQ(Item.Scaled({100, 50}).constBits(), Item.Picture().constBits());
}

TEST_F(ImageSlider, MergedPicturesKeepTheirNumbers)
{
    TsImageSlider Slider;
    Slider.resize(100, 100);
    auto Item = [](int Number, QColor Color) {
        auto New = std::make_unique<TsImageSlideItem>();
        New->SetPicture(Solid(10, 10, Color));
        New->Number = Number;
        return New;
    };
    Slider.AddItem(QString(), Item(1, Qt::red));
    Slider.AddItem(QString(), Item(3, Qt::blue));
    Slider.SetImageIndex(1);
    TsImageSlideItems Fetched;
    Fetched.push_back(Item(2, Qt::green));
    Fetched.push_back(Item(3, Qt::yellow));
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
    Job.PictureList = "a.png|1;b.jpg|2;missing.jpg|3;c.jpg|4";
    Job.PictureCount = 4;
    const TsImageSlideItems Items = TLoadImagesThread::LoadLocalPictures(Job, nullptr);
    ASSERT_EQ(Items.size(), 2u);
    EXPECT_EQ(Items[0]->Number, 1);
    EXPECT_EQ(Items[0]->PictureWidth(), 30);
    EXPECT_EQ(Items[1]->Number, 4);
    EXPECT_EQ(Items[1]->PictureHeight(), 30);
}

TEST_F(LoadImages, ThreadHandsItsPicturesOverOnTheMainThreadScaledAhead)
{
    ASSERT_TRUE(Solid(300, 200, Qt::red).save(ProductImagesDir + "a.png", "PNG"));
    TLoadImagesJob Job;
    Job.ProductId = 5;
    Job.Generation = 9;
    Job.PictureList = "a.png|1";
    Job.SliderSize = QSize(154, 104);
    std::vector<int> Numbers;
    bool OnMain = false, Scaled = false, Finished = false;
    auto Alive = NewAliveToken();
    TLoadImagesThread::Create(
        Job, TSyncGuard(Alive),
        [&](const TLoadImagesJob &Given, TsImageSlideItems &Items, bool Fetched) {
            OnMain = QThread::currentThread() == qApp->thread();
            EXPECT_EQ(Given.Generation, 9u);
            EXPECT_FALSE(Fetched);
            for (auto &Item : Items) {
                Numbers.push_back(Item->Number);
                // 300 x 200 fitted into 150 x 100.
                Scaled = Item->HasScaled({150, 100});
            }
        },
        [&](TLoadImagesThread &) { Finished = true; });
    ASSERT_TRUE(WaitUntil([&] { return Finished; }));
    EXPECT_TRUE(OnMain);
    EXPECT_TRUE(Scaled);
    EXPECT_EQ(Numbers, std::vector<int>({1}));
}

TEST_F(LoadImages, AnEmptyPictureListLoadsNothing)
{
    ASSERT_TRUE(Solid(30, 20, Qt::red).save(ProductImagesDir + "N-1.jpg", "JPEG"));
    TLoadImagesJob Job;
    Job.Number = "N-1";
    Job.PictureList = "  ";
    bool HandedOver = false, Finished = false;
    auto Alive = NewAliveToken();
    TLoadImagesThread::Create(
        Job, TSyncGuard(Alive), [&](const TLoadImagesJob &, TsImageSlideItems &, bool) { HandedOver = true; },
        [&](TLoadImagesThread &) { Finished = true; });
    ASSERT_TRUE(WaitUntil([&] { return Finished; }));
    EXPECT_FALSE(HandedOver);
}

} // namespace
