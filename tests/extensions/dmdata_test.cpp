// The main data module: its image lists with the extra icons of "addicons.zip", the named news pictures, the host
// values plug-ins ask for, and the services it makes for plug-ins.
#include "TestPrint.h"
#include "extensions/PluginProvider.h"
#include "extensions/udmData.h"
#include "platform/uExceptionHandler.h"
#include "platform/uNamedResources.h"
#include "support/SheetFiles.h"

#include "core/uAppEnv.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace PluginAPI;

namespace
{

// Encodes a one-colour square of Size by Size pixels in memory. The buffer writes straight into
// data, so the bytes are complete once save returns.
QByteArray Picture(const char *Format, QColor Color, int Size)
{
    QImage image(Size, Size, QImage::Format_RGB32);
    image.fill(Color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, Format);
    return data;
}

// Each test gets its own temporary folder as the program's root, so an "addicons.zip" written by
// one test is not there for the next. Errors passed to the exception handler land in Reported,
// where a test can count them.
class TdmDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        InitAppEnv(Root.path());
        SetExceptionHandler([this](std::exception_ptr Error) { Reported << ExceptionMessage(Error); });
    }
    // The handler holds a pointer to this fixture, so it has to be replaced before the fixture is
    // destroyed.
    void TearDown() override { SetExceptionHandler({}); }

    QTemporaryDir Root;
    QStringList Reported;
};

} // namespace

TEST_F(TdmDataTest, ListsHoldTheBuiltInPicturesAtTheirSizes)
{
    TdmData data;
    EXPECT_EQ(dmData, &data);
    const std::vector<std::tuple<TImageList *, int, int>> lists = {{data.Icons16, 123, 16},
                                                                   {data.Toolbar32, 18, 32},
                                                                   {data.Toolbar16, 33, 16},
                                                                   {data.LoadingImages, 8, 16},
                                                                   {data.CheckImages, 26, 16}};
    for (const auto &[list, count, size] : lists) {
        EXPECT_EQ(list->Count(), count);
        // Asking for the last index shows that the list is filled to its end: for Icons16 that is
        // picture 122 of 0 to 122.
        EXPECT_EQ(list->Pixmap(count - 1).size(), QSize(size, size));
    }
    EXPECT_FALSE(data.ExtraIconsLoaded());
    QByteArray png;
    ASSERT_TRUE(FindNamedResource("NEWS-DATE-RED", "PNG", png));
    EXPECT_EQ(QImage::fromData(png).size(), QSize(115, 32));
    ASSERT_TRUE(FindNamedResource("news-link", "PNG", png));
    EXPECT_EQ(QImage::fromData(png).size(), QSize(15, 14));
}

TEST_F(TdmDataTest, ExtraIconsComeAfterTheBuiltInOnesInArchiveOrder)
{
    // The archive has to be in place before TdmData is constructed, because the test calls nothing
    // else that could load it. Of the four entries two become icons: red.png at 123 and blue.PNG
    // at 124, the upper-case extension included. The text file and the undecodable picture take no
    // index, so the count is 123 + 2 = 125.
    ASSERT_TRUE(WriteZip(ResourcesDir + "addicons.zip", {{"red.png", Picture("PNG", Qt::red, 16)},
                                                         {"readme.txt", "не картинка"},
                                                         {"blue.PNG", Picture("PNG", Qt::blue, 24)},
                                                         {"broken.png", "not a png"}}));
    TdmData data;
    EXPECT_TRUE(data.ExtraIconsLoaded());
    EXPECT_EQ(data.FirstExtraIcon(), 123);
    ASSERT_EQ(data.Icons16->Count(), 125);
    EXPECT_EQ(data.Icons16->Pixmap(123).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(data.Icons16->Pixmap(124).toImage().pixelColor(8, 8), QColor(Qt::blue));
    // An entry that cannot be decoded is dropped without a report, unlike an archive that cannot
    // be read at all.
    EXPECT_TRUE(Reported.isEmpty());
}

// The icon archive gives its first 4096 entries, each a picture of at most 4 MiB: an archive and a picture of exactly
// that size are taken whole, the next entry and a picture a byte larger are left out.
TEST_F(TdmDataTest, IconArchiveBoundsHoldArchivesOfExactlyTheirSize)
{
    const QByteArray Red = Picture("PNG", Qt::red, 16), Blue = Picture("PNG", Qt::blue, 16);
    TZipParts Many;
    // The loop includes 4096, so it makes 4097 entries, "0000.png" to "4096.png". Only the last
    // one is blue, which would show if the wrong entry were left out.
    for (int I = 0; I <= 4096; ++I)
        Many.push_back({QString("%1.png").arg(I, 4, 10, QChar('0')), I == 4096 ? Blue : Red});
    ASSERT_TRUE(WriteZip(ResourcesDir + "addicons.zip", Many));
    {
        // The block ends the first module before the archive is replaced, so two modules never
        // exist at once here.
        TdmData data;
        ASSERT_EQ(data.Icons16->Count(), 123 + 4096);
        EXPECT_EQ(data.Icons16->Pixmap(123 + 4095).toImage().pixelColor(8, 8), QColor(Qt::red));
    }
    // A picture file may carry bytes after its image; the entry's size is what counts.
    const qsizetype Largest = 4 * 1024 * 1024;
    // Zeros pad the red file to exactly 4194304 bytes and the blue one to 4194305. Both still
    // begin with a whole PNG, so only their size can tell them apart.
    ASSERT_TRUE(
        WriteZip(ResourcesDir + "addicons.zip", {{"largest.png", Red + QByteArray(Largest - Red.size(), '\0')},
                                                 {"larger.png", Blue + QByteArray(Largest - Blue.size() + 1, '\0')}}));
    TdmData data;
    ASSERT_EQ(data.Icons16->Count(), 124);
    EXPECT_EQ(data.Icons16->Pixmap(123).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_TRUE(Reported.isEmpty());
}

TEST_F(TdmDataTest, DamagedIconArchiveIsReportedAndTheBuiltInIconsStay)
{
    QFile file(ResourcesDir + "addicons.zip");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text starts with the signature of a zip entry, but no valid entry follows. The hex
    // escape ends at the space, which is not a hex digit.
    file.write("PK\x03\x04 this is no archive");
    file.close();
    TdmData data;
    EXPECT_EQ(data.Icons16->Count(), 123);
    EXPECT_FALSE(data.ExtraIconsLoaded());
    ASSERT_EQ(Reported.size(), 1);
    EXPECT_TRUE(Reported[0].contains("addicons.zip"));
}

TEST_F(TdmDataTest, HostValuesByNameInAnyLetterCase)
{
    for (const QString &name : {QStringLiteral("const:catalog-app-path"), QStringLiteral("CONST:Catalog-App-Path")}) {
        QString value;
        int result = 0;
        TdmData::ResolvePluginValue(name, value, result);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(value, AppDir);
    }
    QString value = "unchanged";
    // Neither -1 (name known) nor 0 (name unknown), so a result that was never written would be
    // noticed.
    int result = 5;
    TdmData::ResolvePluginValue("const:catalog-pictire-path", value, result);
    EXPECT_EQ(value, ProductImagesDir);
    TdmData::ResolvePluginValue("const:catalog-data-userini", value, result);
    EXPECT_EQ(value, UserIniDir);
    // By now value holds UserIniDir. It is reset to show that an unknown name leaves the caller's
    // text alone.
    value = "unchanged";
    TdmData::ResolvePluginValue("const:nosuch", value, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(value, "unchanged");
}

TEST_F(TdmDataTest, EachServiceIdMakesANewProviderAndOtherIdsNone)
{
    TdmData data;
    for (const TGUID &id : {IID_IMenuProvider, IID_ITabbedMenuProvider, IID_IDBQueryProvider, IID_IXLSReadWriteProvider,
                            IID_IPluginFormProvider}) {
        void *first = nullptr;
        void *second = nullptr;
        ASSERT_TRUE(data.QueryService(nullptr, id, &first));
        // The second provider is made while the first is still held. Had the first been released
        // before, the allocator could give its address again and the comparison would prove
        // nothing.
        ASSERT_TRUE(data.QueryService(nullptr, id, &second));
        EXPECT_NE(first, second);
        // The caller owns the reference it receives from QueryService and must release it.
        static_cast<IUnknown *>(first)->Release();
        static_cast<IUnknown *>(second)->Release();
    }
    // A non-null start value shows that a refused request writes null to the output pointer.
    void *none = reinterpret_cast<void *>(1);
    EXPECT_FALSE(data.QueryService(nullptr, IID_IPluginHost, &none));
    EXPECT_EQ(none, nullptr);
}
