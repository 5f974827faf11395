// Tests of the product picture frame and the product detail window on the demo catalog: a product's pictures on
// disk, no loader for a product without pictures, quick switching and a slow server never showing the previous
// product's pictures, the click that opens the detail window, which then follows the shown product; the detail
// window's heading, its frames as the catalog decides and the heading switch kept in the settings.
#include "ExchangeServer.h"
#include "app/dialogs/uProductDetail.h"
#include "app/frames/uFrameProductDescr.h"
#include "app/frames/uFrameProductImage.h"
#include "controls/uhtmlviewadapter.h"
#include "controls/usHtmlLabel.h"
#include "controls/usImageSlider.h"
#include "core/uImageSliderLayout.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "support/catalog_fixture.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSplitter>
#include <QThread>
#include <atomic>
#include <map>

#ifdef Q_OS_LINUX
#include <QBuffer>
#include <QPainter>
#include <unistd.h>
#endif

#include "TestFiles.h"
#include "TestFreeWatch.h"
#include "TestWait.h"

namespace
{

// One row of the products table as SetUp reads it. Pictures keeps the raw fimages text: entries
// separated by ';', where the part of an entry before its first '|' is the picture's file name.
struct TProduct {
    int Id = -1;
    QString Number;
    QString Pictures;
    QString Name;
};

// Fixture that reads every product with pictures from the catalog and creates one frame without a
// parent. Tests take products by index from WithPictures, so they depend on the order and the
// minimum size set up here.
class FrameProductImage : public TCatalogTest
{
protected:
    void SetUp() override
    {
        TCatalogTest::SetUp();
        AppConst->LoadLocalConst();
        // Mode 0 is the starting point for every test; the two tests that fetch from their own
        // server switch to 1 just before ShowProduct.
        AppConst->SetImageDownloadMode(0);
        auto Query = NewCatalogQuery();
        // The column order must match the positions read below, which in turn fill TProduct field
        // by field. Sorting by _id gives an index in WithPictures the same product on every run.
        Query->SetSQL("select _id, fnumber, fimages, fname from products where fimages<>'' order by _id");
        Query->Open();
        for (; !Query->Eof(); Query->Next())
            WithPictures.push_back({Query->AsInteger(0), Query->AsString(1), Query->AsString(2), Query->AsString(3)});
        // A failure here skips the test body but not TearDown, which then deletes a Frame that is
        // still null; that does nothing.
        ASSERT_GE(WithPictures.size(), 3u);
        Frame = CreateFrameProductImage(nullptr);
        Frame->resize(320, 260);
    }
    void TearDown() override
    {
        // A test may end with the detail window open, and that window was opened from Frame, so it
        // goes before the frame does.
        if (ProductDetailWindow())
            delete ProductDetailWindow();
        delete Frame;
    }

    // The files of the slider's pictures, in order.
    static QStringList Shown(const TsImageSlider *Slider)
    {
        // Paths are cut to bare file names so that the result compares directly with Names().
        QStringList Files;
        for (int i = 0; i < Slider->Count(); ++i)
            Files << QFileInfo(Slider->GetItem(i)->FileName()).fileName();
        return Files;
    }
    // The picture names of a product's list, as the frame shows them (all on disk in the demo).
    static QStringList Names(const TProduct &Product, int Max = 3)
    {
        // "a.jpg|x;;b.jpg" gives a.jpg and b.jpg: the empty entry is skipped, and an entry without
        // '|' is taken whole. Max stops the list at the number of pictures the frame is expected
        // to show.
        QStringList Result;
        for (const QString &Entry : Product.Pictures.split(';', Qt::SkipEmptyParts))
            if (Result.size() < Max)
                Result << Entry.section('|', 0, 0);
        return Result;
    }
    bool WaitForLoader()
    {
        // Returns at once when nothing is loading, so it means something only after a ShowProduct
        // call. It does not tell whether any picture arrived; callers check the slider for that.
        return WaitUntil([&] { return !Frame->Loading(); });
    }

    std::vector<TProduct> WithPictures;
    TfFrameProductImage *Frame = nullptr;
};

TEST_F(FrameProductImage, ShowsTheProductsPicturesOnDisk)
{
    const TProduct &Product = WithPictures[0];
    Frame->ShowProduct(Product.Id, Product.Number, Product.Pictures);
    // Both conditions are needed: a count above zero can be reached while later pictures are still
    // on their way, and a finished loader alone does not prove that a picture was shown.
    ASSERT_TRUE(WaitUntil([&] { return Frame->Slider()->Count() > 0 && !Frame->Loading(); }));
    EXPECT_EQ(Shown(Frame->Slider()), Names(Product));
    EXPECT_EQ(Frame->Slider()->ImageIndex(), 0);
    Frame->show();
    Frame->grab().save(QDir::tempPath() + "/frameproductimage.png");
}

TEST_F(FrameProductImage, NoPictureListNoLoader)
{
    // Two blanks make a list that is not an empty string yet names no picture. The checks follow
    // without a wait, so a loader started even briefly would be noticed.
    Frame->ShowProduct(WithPictures[0].Id, WithPictures[0].Number, "  ");
    EXPECT_FALSE(Frame->Loading());
    EXPECT_EQ(Frame->Slider()->Count(), 0);
}

TEST_F(FrameProductImage, QuickSwitchingShowsOnlyTheLastProduct)
{
    // With at least three products this makes 60 or more calls with no wait between them, so a
    // call can come while an earlier product is still loading. Whatever those loads deliver must
    // be dropped.
    for (int Round = 0; Round < 20; ++Round)
        for (const TProduct &Product : WithPictures)
            Frame->ShowProduct(Product.Id, Product.Number, Product.Pictures);
    const TProduct &Last = WithPictures.back();
    ASSERT_TRUE(WaitForLoader());
    EXPECT_EQ(Frame->ProductId(), Last.Id);
    EXPECT_EQ(Shown(Frame->Slider()), Names(Last));
}

TEST_F(FrameProductImage, ASlowDownloadOfThePreviousProductNeverShows)
{
    exchange::TExchangeServer Server;
    Server.Start();
    AppConst->SetServerAddress(QString::fromStdString(Server.BaseUrl()));
    AppConst->SetServerKey("demo-key");
    const TProduct &Old = WithPictures[0], &New = WithPictures[1];
    // The old product's pictures are not on disk yet, and the server is slow to send them.
    for (const QString &Name : Names(Old)) {
        // The server gets its copy before the file is removed, because the bytes are read from
        // that same file.
        Server.SetImage(Name.toStdString(), ReadFile(ProductImagesDir + Name).toStdString());
        ASSERT_TRUE(QFile::remove(ProductImagesDir + Name));
    }
    // The delay of 120 s is twice the 60 s the test waits below. If the new product had to wait
    // for the old answer, the wait would run out first and the test would fail.
    Server.SetFault("get_image", {.DelayMs = 120000});
    AppConst->SetImageDownloadMode(1);
    Frame->ShowProduct(Old.Id, Old.Number, Old.Pictures);
    // The new product's pictures are still on disk, so the second call needs nothing from the
    // server.
    AppConst->SetImageDownloadMode(0);
    Frame->ShowProduct(New.Id, New.Number, New.Pictures);
    // The old loader's download is stopped, so the new pictures come long before the slow answer would.
    ASSERT_TRUE(WaitUntil([&] { return !Frame->Loading(); }, 60000));
    EXPECT_EQ(Shown(Frame->Slider()), Names(New));
    // The old download was stopped: nothing of it was stored.
    for (const QString &Name : Names(Old))
        EXPECT_FALSE(QFile::exists(ProductImagesDir + Name)) << Name.toStdString();
    // The old request may still be held back by its delay, so it is let go before the server
    // stops.
    Server.ReleaseStalls();
    Server.Stop();
}

TEST_F(FrameProductImage, FetchedPicturesShowWhenTheServerHasThem)
{
    exchange::TExchangeServer Server;
    Server.Start();
    AppConst->SetServerAddress(QString::fromStdString(Server.BaseUrl()));
    AppConst->SetServerKey("demo-key");
    const TProduct &Product = WithPictures[0];
    const QStringList Pictures = Names(Product);
    for (const QString &Name : Pictures)
        Server.SetImage(Name.toStdString(), ReadFile(ProductImagesDir + Name).toStdString());
    // The second picture is not on disk: it appears once fetched, in its place.
    ASSERT_GE(Pictures.size(), 2);
    // Only the second file is removed while the server holds all of them, so one list mixes
    // pictures from disk with a fetched one.
    ASSERT_TRUE(QFile::remove(ProductImagesDir + Pictures[1]));
    AppConst->SetImageDownloadMode(1);
    Frame->ShowProduct(Product.Id, Product.Number, Product.Pictures);
    ASSERT_TRUE(WaitForLoader());
    // The comparison includes the order: a fetched picture appended at the end of a list of three
    // would fail here.
    EXPECT_EQ(Shown(Frame->Slider()), Pictures);
    EXPECT_TRUE(QFile::exists(ProductImagesDir + Pictures[1]));
    Server.Stop();
}

TEST_F(FrameProductImage, PicturesNoLongerShownAreFreedAwayFromTheMainThread)
{
    TFreeWatch Watch(64);
    const TProduct &First = WithPictures[0], &Second = WithPictures[1];
    Frame->ShowProduct(First.Id, First.Number, First.Pictures);
    ASSERT_TRUE(WaitForLoader());
    {
        // The item is moved into the slider, so after this block the test owns no item that could
        // keep the watched picture alive.
        auto Item = std::make_unique<TsImageSlideItem>();
        Item->SetPicture(Watch.Picture());
        Frame->Slider()->AddItem(QString(), std::move(Item));
    }
    Frame->ShowProduct(Second.Id, Second.Number, Second.Pictures);
    // Checked without a wait: the old pictures leave the slider within the ShowProduct call
    // itself, before any new one arrives.
    EXPECT_EQ(Frame->Slider()->Count(), 0);
    // The picture may be freed on another thread, so Freed is read atomically, and OnMain is
    // looked at only once Freed is set.
    ASSERT_TRUE(WaitUntil([&] { return Watch.Freed.load(); }));
    EXPECT_FALSE(Watch.OnMain);
    ASSERT_TRUE(WaitForLoader());
    EXPECT_EQ(Shown(Frame->Slider()), Names(Second));
}

TEST_F(FrameProductImage, AGrownFrameScalesThePictureAnewFromTheFullPicture)
{
    const TProduct &Product = WithPictures[0];
    Frame->show();
    Frame->ShowProduct(Product.Id, Product.Number, Product.Pictures);
    ASSERT_TRUE(WaitUntil([&] { return Frame->Slider()->Count() > 0 && !Frame->Loading(); }));
    Frame->resize(700, 560);
    ASSERT_TRUE(WaitUntil([&] { return Frame->Slider()->width() > 600; }));
    const TsImageSlider *Slider = Frame->Slider();
    const TsImageSlideItem *Item = Slider->GetItem(Slider->ImageIndex());
    ASSERT_NE(Item, nullptr);
    // The expected image is scaled once from the file at full size. Enlarging the picture already
    // drawn for the 320 pixel frame would give other pixels and fail the comparison.
    const QImage Full = QImage(Item->FileName()).convertToFormat(QImage::Format_RGB32);
    const QRect Target = FitPicture(
        Full.size(),
        SliderLayout(Slider->size(), Slider->Count(), Slider->PreviewWidth(), Slider->PreviewHeight()).PictureArea,
        true);
    // Makes sure the picture really has to be larger than the whole frame was at first; otherwise
    // the comparison would prove nothing about growing.
    ASSERT_GT(Target.width(), 320);
    const QImage Expected = Full.scaled(Target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Both images are converted to RGB32 because QImage counts images of different formats as
    // unequal.
    const QImage Drawn = Slider->Buffer().toImage().copy(Target).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Drawn, Expected);
    Frame->grab().save(QDir::tempPath() + "/frameproductimage-grown.png");
}

#ifdef Q_OS_LINUX
// The threads of this process: name and nice value of each, by thread id.
std::map<int, std::pair<QString, int>> ProcessThreads()
{
    std::map<int, std::pair<QString, int>> Threads;
    for (const QString &Tid : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile Stat("/proc/self/task/" + Tid + "/stat");
        // A thread can end between the listing of the directory and the opening of its file; it is
        // then left out.
        if (!Stat.open(QIODevice::ReadOnly))
            continue;
        const QString Line = QString::fromUtf8(Stat.readAll());
        // A thread name can itself contain spaces and brackets, so the name ends at the last ')'
        // and the line is split only after it.
        const qsizetype Open = Line.indexOf('('), Close = Line.lastIndexOf(')');
        // After the name: state, then the 16 fields up to the nice value.
        const QStringList Fields = Line.mid(Close + 2).split(' ');
        // The state is field 3 of the line and becomes Fields[0], so the nice value, field 19, is
        // Fields[16]. The size check keeps that index in range.
        if (Open > 0 && Close > Open && Fields.size() > 16)
            Threads[Tid.toInt()] = {Line.mid(Open + 1, Close - Open - 1), Fields[16].toInt()};
    }
    return Threads;
}

TEST_F(FrameProductImage, PhotosAreDecodedBelowTheMainThreadWhileSharedThreadsKeepTheirPriority)
{
    // Photos as suppliers send them, large enough for Qt to scale them on its shared thread pool.
    QImage Photo(1600, 1200, QImage::Format_RGB32);
    Photo.fill(QColor(30, 90, 200));
    QPainter(&Photo).fillRect(400, 300, 800, 600, QColor(240, 220, 120));
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    ASSERT_TRUE(Buffer.open(QIODevice::WriteOnly) && Photo.save(&Buffer, "JPEG", 90));
    const TProduct &Product = WithPictures[0];
    for (const QString &Name : Names(Product)) {
        // The file object ends with each pass of the loop, which closes the file, so the bytes are
        // on disk before the frame reads them.
        QFile Out(ProductImagesDir + Name);
        ASSERT_TRUE(Out.open(QIODevice::WriteOnly) && Out.write(Bytes) == Bytes.size());
    }
    // Taken before the frame loads anything: a thread id missing from this map belongs to a thread
    // started since.
    const std::map<int, std::pair<QString, int>> Before = ProcessThreads();
    Frame->ShowProduct(Product.Id, Product.Number, Product.Pictures);
    ASSERT_TRUE(WaitUntil([&] { return Frame->Slider()->Count() > 0 && !Frame->Loading(); }));
    EXPECT_EQ(Frame->Slider()->GetItem(0)->Picture().size(), QSize(1600, 1200));

    // The test may itself run under nice: priorities are compared with the main thread's.
    ASSERT_TRUE(Before.count(getpid()));
    // On Linux the main thread's id equals the process id, so this is the main thread's nice
    // value.
    const int Usual = Before.at(getpid()).second;
    int Lowered = 0;
    // The threads are listed after loading has ended, so the lowered thread is counted only if it
    // is still alive then.
    for (const auto &[Tid, Thread] : ProcessThreads()) {
        const auto &[Name, Nice] = Thread;
        if (Before.count(Tid))
            EXPECT_EQ(Nice, Before.at(Tid).second) << Name.toStdString() << " was changed";
        // The main thread, and Qt's pool threads the loader's scaling may have started, keep the usual priority.
        if (Tid == getpid() || Name.startsWith("Thread (pooled"))
            EXPECT_EQ(Nice, Usual) << Name.toStdString();
        // A higher nice value means a lower priority. With Usual at 0 a thread at 10 counts, and
        // with Usual at 10 it does not.
        Lowered += Nice > Usual ? 1 : 0;
    }
    // The loader's decoding thread.
    EXPECT_EQ(Lowered, 1);
}
#endif

TEST_F(FrameProductImage, ClickOpensTheDetailWindowWhichFollowsTheProduct)
{
    const TProduct &First = WithPictures[0], &Second = WithPictures[1];
    // Nothing selected: no window.
    Frame->FrameClick();
    EXPECT_FALSE(IsProductDetailVisible());

    Frame->ShowProduct(First.Id, First.Number, First.Pictures);
    ASSERT_TRUE(WaitForLoader());
    Frame->FrameClick();
    ASSERT_TRUE(IsProductDetailVisible());
    TfProductDetail *Detail = ProductDetailWindow();
    EXPECT_EQ(Detail->ProductId(), First.Id);
    EXPECT_EQ(Detail->Heading(), First.Name + " (" + First.Number + ")");
    EXPECT_EQ(Detail->windowTitle(), "Информация о товаре");

    // Only the frame is told about the new product; the open window has to follow without another
    // click.
    Frame->ShowProduct(Second.Id, Second.Number, Second.Pictures);
    EXPECT_EQ(Detail->ProductId(), Second.Id);
    EXPECT_EQ(Detail->PictureIndex(), -1); // moved at first without pictures
    // Once the frame's pictures arrive, the window shows them with the frame's selected one.
    ASSERT_TRUE(WaitForLoader());
    EXPECT_EQ(Detail->PictureIndex(), Frame->Slider()->ImageIndex());
    EXPECT_GE(Detail->PictureIndex(), 0);
    // The window loads its pictures through a frame of its own, so the first frame being ready
    // does not mean this one is.
    ASSERT_TRUE(WaitUntil([&] { return !Detail->FramePictures->Loading(); }));
    EXPECT_EQ(Shown(Detail->FramePictures->Slider()), Names(Second));
    // The inner frame is given pictures without a product id; the window itself keeps the id.
    EXPECT_EQ(Detail->FramePictures->ProductId(), -1);

    Detail->close();
    EXPECT_FALSE(IsProductDetailVisible());
    // The window is gone as soon as it is closed, so Detail must not be used any more and later
    // code has to ask for the window again.
    EXPECT_EQ(ProductDetailWindow(), nullptr);
}

// Adds nothing to the fixture; it only groups the detail window's tests under a name of their own.
class ProductDetail : public FrameProductImage
{
};

TEST_F(ProductDetail, HeadingAndFramesAsTheCatalogDecides)
{
    // Both constants are set before the window opens, and the window is closed before one of them
    // changes further down, so each window is built under known settings.
    SetCatalogConst(TCatalogConst::DetailUsesDescriptionFrame, "0", false);
    SetCatalogConst(TCatalogConst::DetailUsesPictureFrame, "0", false);
    ShowProductDetail(Frame, WithPictures[0].Id, -1, WithPictures[0].Pictures, WithPictures[0].Number);
    TfProductDetail *Detail = ProductDetailWindow();
    ASSERT_NE(Detail, nullptr);
    EXPECT_EQ(Detail->FrameDescription, nullptr);
    EXPECT_EQ(Detail->FrameAttributes, nullptr);
    EXPECT_EQ(Detail->LabelProduct->height(), TfProductDetail::HeadingHeight);
    // A product that does not exist has no heading.
    ShowProductDetail(Frame, 999999, -1, "", "");
    // The second call reuses the open window, which is why Detail is still valid here.
    EXPECT_EQ(Detail->Heading(), "");
    EXPECT_EQ(Detail->LabelProduct->height(), 0);
    Detail->close();

    // Only the description is switched on. DetailUsesPictureFrame stays "0", and the checks below
    // still find FramePictures in the window.
    SetCatalogConst(TCatalogConst::DetailUsesDescriptionFrame, "1", false);
    {
        // The description is written straight to the catalog file, and the query object is gone
        // before the window reads it.
        TNativeQuerySqlite3 Query(CatalogDBFile);
        Query.SetSQL("UPDATE products_descr SET fdescr='<p>Описание <b>товара</b></p>' WHERE product_id=?");
        Query.BindInteger(0, WithPictures[1].Id);
        Query.ExecSQL();
    }
    ShowProductDetail(Frame, WithPictures[1].Id, 1, WithPictures[1].Pictures, WithPictures[1].Number);
    Detail = ProductDetailWindow();
    ASSERT_NE(Detail->FrameDescription, nullptr);
    EXPECT_FALSE(Detail->FrameDescription->Empty());
    ASSERT_TRUE(WaitUntil([&] { return !Detail->FramePictures->Loading(); }));
    // The clicked picture is the one selected.
    EXPECT_EQ(Detail->FramePictures->Slider()->ImageIndex(), 1);
    Detail->grab().save(QDir::tempPath() + "/productdetail.png");
}

TEST_F(ProductDetail, HidingTheHeadingIsKept)
{
    ShowProductDetail(Frame, WithPictures[0].Id, -1, WithPictures[0].Pictures, WithPictures[0].Number);
    TfProductDetail *Detail = ProductDetailWindow();
    // Sent by hand in place of opening the menu, because the check mark is read right after it.
    emit Detail->pmModules->aboutToShow();
    EXPECT_TRUE(Detail->miShowTitle->isChecked());
    Detail->miShowTitle->trigger();
    EXPECT_FALSE(Detail->LabelProduct->isVisibleTo(Detail));
    // The default is the opposite of the expected value, so a setting that was never written reads
    // as 1 and fails. The last check of this test does the same with 0.
    EXPECT_EQ(ConfigReadInteger(TfProductDetail::ShowCaptionKey, 1), 0);
    Detail->close();

    ShowProductDetail(Frame, WithPictures[0].Id, -1, WithPictures[0].Pictures, WithPictures[0].Number);
    Detail = ProductDetailWindow();
    // isVisibleTo asks whether the label would show inside the window, whatever the state of the
    // window itself. This new window has only the stored setting to go by.
    EXPECT_FALSE(Detail->LabelProduct->isVisibleTo(Detail));
    emit Detail->pmModules->aboutToShow();
    EXPECT_FALSE(Detail->miShowTitle->isChecked());
    Detail->miShowTitle->trigger();
    EXPECT_TRUE(Detail->LabelProduct->isVisibleTo(Detail));
    EXPECT_EQ(ConfigReadInteger(TfProductDetail::ShowCaptionKey, 0), 1);
}

TEST_F(ProductDetail, DescriptionFrameClearsOnlyOnce)
{
    TfFrameProductDescr Descr;
    EXPECT_TRUE(Descr.Empty());
    {
        TNativeQuerySqlite3 Query(CatalogDBFile);
        Query.SetSQL("UPDATE products_descr SET fdescr='<p>Есть</p><script>alert(1)</script>' WHERE product_id=?");
        Query.BindInteger(0, WithPictures[0].Id);
        Query.ExecSQL();
        // Every other product gets an empty description, so the second product below has a row
        // with no text, unlike 999999, which no product has.
        Query.SetSQL("UPDATE products_descr SET fdescr='' WHERE product_id<>?");
        Query.BindInteger(0, WithPictures[0].Id);
        Query.ExecSQL();
    }
    Descr.ShowDescription(WithPictures[0].Id);
    EXPECT_FALSE(Descr.Empty());
    EXPECT_TRUE(Descr.Adapter()->Viewer()->toPlainText().contains("Есть"));
    Descr.ShowDescription(WithPictures[1].Id);
    EXPECT_TRUE(Descr.Empty());
    // Empty() alone could be right while the old text still stands in the viewer, so the viewer's
    // text is checked as well.
    EXPECT_FALSE(Descr.Adapter()->Viewer()->toPlainText().contains("Есть"));
    Descr.ShowDescription(999999);
    EXPECT_TRUE(Descr.Empty());
}

} // namespace
