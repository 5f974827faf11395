// The frame layout: splitting the layout string, applying it to the registered regions and frames, the order of the
// placement, the frame sizes kept in the settings file under keys of the layout, and the share of the window the
// resizable ones keep.
#include "app/dialogs/uWindowFrameSetup.h"
#include "core/uAppEnv.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace
{

// Pins how a layout string falls apart into records before their fields are read; ParseLayout's
// own tests below rely on the same splitting.
TEST(LayoutRecordsTest, SplitsAsTheLayoutStringIsWritten)
{
    struct TCase {
        QString Text;
        QStringList Records;
    };
    // The rules worth knowing: an empty text gives no records, yet a trailing "|" gives an empty
    // last one. A blank outside tildes separates just as "|" does, so "a b|c" gives three records.
    // Between tildes a blank is kept and a doubled tilde stands for one, so "~a~~b~" gives "a~b".
    // Text right after a closing tilde starts a new record, and an unclosed tilde runs to the end
    // of the text.
    const TCase Cases[] = {
        {"", {}},
        {"a|b", {"a", "b"}},
        {"a||b", {"a", "", "b"}},
        {"a|", {"a", ""}},
        {"|a", {"", "a"}},
        {"  a | b  ", {"a", "b"}},
        {"\tFRAME_TOP\r\n", {"FRAME_TOP"}},
        {"~a b~|c", {"a b", "c"}},
        {"~a~~b~", {"a~b"}},
        {"a b|c", {"a", "b", "c"}},
        {"~x~y|z", {"x", "y", "z"}},
        {"~unclosed", {"unclosed"}},
        {"~~|a", {"", "a"}},
        {"~Корзина товаров~ | ~Список^x~", {"Корзина товаров", "Список^x"}},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(SplitLayoutRecords(Case.Text), Case.Records) << Case.Text.toStdString();
}

// Letter case does not matter, but the text is not trimmed: " top" is as unknown as "centre", and
// both give None rather than an error.
TEST(LayoutRecordsTest, AlignmentTexts)
{
    EXPECT_EQ(AlignFromText("client"), TAlign::Client);
    EXPECT_EQ(AlignFromText("TOP"), TAlign::Top);
    EXPECT_EQ(AlignFromText("Left"), TAlign::Left);
    EXPECT_EQ(AlignFromText("rIGHT"), TAlign::Right);
    EXPECT_EQ(AlignFromText("bottom"), TAlign::Bottom);
    EXPECT_EQ(AlignFromText(""), TAlign::None);
    EXPECT_EQ(AlignFromText("centre"), TAlign::None);
    EXPECT_EQ(AlignFromText(" top"), TAlign::None);
}

// The registration of the main window, without controls.
class FrameListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Regions go in before frames. This registration order is what items not named by a layout
        // keep among themselves, so the expected order in
        // ItemsFollowTheRecordsAndUnnamedItemsComeFirst depends on it.
        for (const char *Region : {"FRAME_TOP", "FRAME_LEFT", "FRAME_CENTER", "FRAME_RIGHT", "FRAME_BOTTOM"})
            List.Add(std::make_unique<TFrameDataItem>(Region, QString(Region) + " title"));
        for (const char *Frame : {"FRAME_CATEGORY", "FRAME_PRODUCTS", "FRAME_CART", "FRAME_IMAGES"})
            List.Add(std::make_unique<TFrameDataItem>(fkFrame, Frame, QString(Frame) + " title"));
    }

    // Finds an item by name because ParseLayout reorders the list, which makes a remembered index
    // stale. The name must be registered: IndexOfName gives -1 otherwise, and that is not checked
    // here.
    TFrameDataItem &Item(const QString &Name) { return *List.Items(List.IndexOfName(Name)); }
    QStringList Names() const
    {
        QStringList Result;
        for (int i = 0; i < List.Count(); ++i)
            Result << List.Items(i)->Name;
        return Result;
    }

    // Googletest builds a new fixture object for each test, so every test starts from a freshly
    // registered list.
    TWindowFrameList List;
};

// Before any layout is parsed, a region already has its parent and counts as part of the layout,
// while a frame has no parent and stays outside until a record names it.
TEST_F(FrameListTest, RegistrationGivesRegionsAndFramesTheirDefaults)
{
    const TFrameDataItem &Region = Item("FRAME_LEFT");
    EXPECT_EQ(Region.ParentName, "FRAME_CATALOG");
    EXPECT_EQ(Region.Level, 1);
    EXPECT_EQ(Region.Kind, fkRegion);
    EXPECT_TRUE(Region.InLayout);
    EXPECT_TRUE(Region.Visible);
    // The lower-case name is deliberate: it shows that the lookup ignores case.
    const TFrameDataItem &Frame = Item("frame_cart");
    EXPECT_TRUE(Frame.ParentName.isEmpty());
    EXPECT_EQ(Frame.Level, 2);
    EXPECT_FALSE(Frame.InLayout);
    EXPECT_EQ(Frame.DefaultTitle, "FRAME_CART title");
    EXPECT_EQ(List.IndexOfName("FRAME_NONE"), -1);
    EXPECT_EQ(List.KeyPrefix, "main/");
    EXPECT_FALSE(List.SaveSizes);
}

TEST_F(FrameListTest, RecordSetsTheFieldsItHas)
{
    // Fields are taken by position, counted from 0: name, title, one that is skipped, alignment,
    // visible, splitter, extra, width, height. Here width is 250 and height 180; the surplus "99"
    // and "x" have no effect.
    List.ParseLayout("FRAME_CART^Корзина^ignored^left^1^1^1^250^180^99^x");
    const TFrameDataItem &Cart = Item("FRAME_CART");
    EXPECT_EQ(Cart.Title, "Корзина");
    EXPECT_EQ(Cart.AlignText, "left");
    EXPECT_TRUE(Cart.Visible);
    EXPECT_TRUE(Cart.HasSplitter);
    EXPECT_TRUE(Cart.Extra);
    EXPECT_EQ(Cart.Width, 250);
    EXPECT_EQ(Cart.Height, 180);
    EXPECT_TRUE(Cart.InLayout);
    // Order is the record's position in the layout string, counted from 0.
    EXPECT_EQ(Cart.Order, 0);
    // The others are hidden by the layout; the frames stay out of it.
    EXPECT_FALSE(Item("FRAME_PRODUCTS").Visible);
    EXPECT_FALSE(Item("FRAME_PRODUCTS").InLayout);
    EXPECT_FALSE(Item("FRAME_TOP").Visible);
    EXPECT_TRUE(Item("FRAME_TOP").InLayout);
}

TEST_F(FrameListTest, UnenclosedTitleWithABlankSplitsTheRecord)
{
    // The blank cuts this into "FRAME_CART^Моя" and "корзина^^left^1". The first has only a name
    // and a title, so alignment stays empty and the frame is hidden; the second begins with a name
    // nobody registered and is dropped.
    List.ParseLayout("FRAME_CART^Моя корзина^^left^1");
    const TFrameDataItem &Cart = Item("FRAME_CART");
    EXPECT_EQ(Cart.Title, "Моя");
    EXPECT_TRUE(Cart.AlignText.isEmpty());
    EXPECT_FALSE(Cart.Visible);

    // With tildes around the whole record the blank survives. The reference Cart is used again
    // after this second parse, so parsing must move items without recreating them.
    List.ParseLayout("~FRAME_CART^Моя корзина^^left^1~");
    EXPECT_EQ(Cart.Title, "Моя корзина");
    EXPECT_EQ(Cart.AlignText, "left");
    EXPECT_TRUE(Cart.Visible);
}

TEST_F(FrameListTest, MissingVisibleFieldHidesAndLaterRecordsWin)
{
    // FRAME_CART is named by records 1 and 2. The later one replaces title, alignment and
    // visibility, and its position gives Order 2.
    List.ParseLayout("FRAME_LEFT^^^left^1|FRAME_CART^A^^bottom|FRAME_CART^B^^top^1");
    const TFrameDataItem &Cart = Item("FRAME_CART");
    EXPECT_EQ(Cart.Title, "B");
    EXPECT_EQ(Cart.AlignText, "top");
    EXPECT_TRUE(Cart.Visible);
    EXPECT_EQ(Cart.Order, 2);

    // Each parse starts visibility afresh: FRAME_LEFT was shown by the previous layout and is
    // hidden now because this one does not name it.
    List.ParseLayout("FRAME_CART^C^^left");
    EXPECT_EQ(Cart.Title, "C");
    EXPECT_FALSE(Cart.Visible);
    EXPECT_FALSE(Item("FRAME_LEFT").Visible);
}

TEST_F(FrameListTest, UnknownNamesAndNonsenseSizesAreIgnored)
{
    // The two ignored records still count for the order, so frame_images gets Order 2 and not 0. A
    // negative, non-numeric, too large for int or merely excessive size (20000) becomes 0.
    List.ParseLayout("FRAME_NOWHERE^X^^top^1|^empty^^top^1|frame_images^Фото^^TOP^1^0^0^-40^abc|"
                     "FRAME_CART^^^left^1^^^99999999999^20000");
    EXPECT_EQ(Item("FRAME_IMAGES").Order, 2);
    EXPECT_EQ(Item("FRAME_IMAGES").Title, "Фото");
    EXPECT_EQ(Item("FRAME_IMAGES").Width, 0);
    EXPECT_EQ(Item("FRAME_IMAGES").Height, 0);
    EXPECT_EQ(Item("FRAME_CART").Width, 0);
    EXPECT_EQ(Item("FRAME_CART").Height, 0);
    EXPECT_TRUE(Item("FRAME_CART").Title.isEmpty());
}

TEST_F(FrameListTest, EmptyLayoutHidesEverything)
{
    List.ParseLayout("");
    for (int i = 0; i < List.Count(); ++i)
        EXPECT_FALSE(List.Items(i)->Visible) << List.Items(i)->Name.toStdString();
}

TEST_F(FrameListTest, ItemsFollowTheRecordsAndUnnamedItemsComeFirst)
{
    // A layout without FRAME_TOP and FRAME_BOTTOM: they stay unnamed and hidden, so they must not come between a
    // named region and its frames.
    List.ParseLayout("FRAME_LEFT^^^left^1|FRAME_CATEGORY^^^client^1|FRAME_CENTER^^^client^1|"
                     "FRAME_PRODUCTS^^^client^1|FRAME_CART^^^bottom^1^1");
    // First the four unnamed items in registration order, then the five named ones in the order of
    // their records.
    EXPECT_EQ(Names(), QStringList({"FRAME_TOP", "FRAME_RIGHT", "FRAME_BOTTOM", "FRAME_IMAGES", "FRAME_LEFT",
                                    "FRAME_CATEGORY", "FRAME_CENTER", "FRAME_PRODUCTS", "FRAME_CART"}));
}

class FrameSizeTest : public FrameListTest
{
protected:
    void SetUp() override
    {
        // The base registration has to come first, since the loop below gives a control to each
        // item already in the list.
        FrameListTest::SetUp();
        ASSERT_TRUE(Dir.isValid());
        InitAppEnv(Dir.path());
        Catalog.setObjectName("FRAME_CATALOG");
        for (int i = 0; i < List.Count(); ++i) {
            TFrameDataItem *It = List.Items(i);
            auto *Control = new QWidget(&Catalog);
            Control->setObjectName(It->Name);
            // A known starting size, different from the layout's 280 and 220, makes it visible
            // whether a load changed anything.
            Control->resize(100, 100);
            It->Control = Control;
            // The owner name becomes part of the settings key, so regions and frames are stored
            // under different owners.
            It->OwnerName = It->Kind == fkRegion ? "fMain" : "FRAME_CATALOG";
        }
        const QString Layout = "FRAME_LEFT^^^left^1^1^0^280^0|FRAME_CART^^^bottom^1^1^0^0^220|FRAME_CENTER^^^client^1";
        // The hash ties stored sizes to this exact layout text; a changed layout gets other keys
        // and does not pick up sizes saved for the old one.
        List.KeyPrefix = QCryptographicHash::hash(Layout.toUtf8(), QCryptographicHash::Md5).toHex();
        List.ParseLayout(Layout);
        // Must follow ParseLayout, which fills in the alignment text that is applied here.
        for (int i = 0; i < List.Count(); ++i)
            TWindowFrameList::ApplyAlignText(*List.Items(i));
    }

    QTemporaryDir Dir;
    QWidget Catalog;
};

TEST_F(FrameSizeTest, KeysJoinPrefixOwnerAndControlName)
{
    const QString Prefix = List.KeyPrefix;
    ASSERT_EQ(Prefix.size(), 32);
    EXPECT_EQ(List.SizeKey(Item("FRAME_LEFT"), true), "windows/" + Prefix + "fMain/FRAME_LEFT/Width");
    EXPECT_EQ(List.SizeKey(Item("FRAME_CART"), false), "windows/" + Prefix + "FRAME_CATALOG/FRAME_CART/Height");
    // The prefix is joined to the owner without a separator, so an empty one leaves no stray
    // slash; the default "main/" brings its own.
    List.KeyPrefix.clear();
    EXPECT_EQ(List.SizeKey(Item("FRAME_CART"), false), "windows/FRAME_CATALOG/FRAME_CART/Height");
}

TEST_F(FrameSizeTest, LoadTakesTheLayoutSizeUntilTheUserStoredOne)
{
    TFrameDataItem &Left = Item("FRAME_LEFT");
    TFrameDataItem &Cart = Item("FRAME_CART");
    TFrameDataItem &Center = Item("FRAME_CENTER");
    // Nothing is stored yet, so the layout's sizes apply: the width for the left-docked item, the
    // height for the bottom-docked one.
    List.LoadSize(Left);
    List.LoadSize(Cart);
    EXPECT_EQ(Left.Control->width(), 280);
    EXPECT_EQ(Cart.Control->height(), 220);

    ConfigWriteInteger(List.SizeKey(Left, true), 310);
    ConfigWriteInteger(List.SizeKey(Cart, false), 0); // 0 leaves the height as it is
    ConfigWriteInteger(List.SizeKey(Center, false), 50);
    Cart.Control->resize(100, 150);
    Center.Control->resize(100, 77);
    List.LoadSize(Left);
    List.LoadSize(Cart);
    List.LoadSize(Center); // client-docked: never loaded
    EXPECT_EQ(Left.Control->width(), 310);
    EXPECT_EQ(Cart.Control->height(), 150);
    EXPECT_EQ(Center.Control->height(), 77);

    ConfigWriteInteger(List.SizeKey(Left, true), -20); // out of range: as none
    // 123 differs from both the earlier stored 310 and the layout's 280, so the check proves that
    // the width was left alone.
    Left.Control->resize(123, 10);
    List.LoadSize(Left);
    EXPECT_EQ(Left.Control->width(), 123);
}

TEST_F(FrameSizeTest, FreeingThePlacedListStoresEverySize)
{
    const QString Prefix = List.KeyPrefix;
    Item("FRAME_LEFT").Control->resize(333, 10);
    Item("FRAME_CART").Control->resize(10, 144);
    Item("FRAME_CENTER").Control->resize(10, 66);
    // An item without a control has no size to store; the last check expects no key for it.
    Item("FRAME_IMAGES").Control = nullptr;
    // Clear stores sizes only with this flag set; it is false by default, as the next test relies
    // on.
    List.SaveSizes = true;
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(ConfigReadInteger("windows/" + Prefix + "fMain/FRAME_LEFT/Width", 0), 333);
    EXPECT_EQ(ConfigReadInteger("windows/" + Prefix + "FRAME_CATALOG/FRAME_CART/Height", 0), 144);
    // The client-docked item's height is stored too, although LoadSize never reads it back.
    EXPECT_EQ(ConfigReadInteger("windows/" + Prefix + "fMain/FRAME_CENTER/Height", 0), 66);
    EXPECT_FALSE(ConfigIni().ValueExists("config", "windows/" + Prefix + "FRAME_CATALOG/FRAME_IMAGES/Height"));
}

TEST_F(FrameSizeTest, ClearingAnUnplacedListStoresNothing)
{
    // The key is built before Clear, because afterwards there is no item to build it from.
    const QString Key = List.SizeKey(Item("FRAME_LEFT"), true);
    List.Clear();
    EXPECT_FALSE(ConfigIni().ValueExists("config", Key));
}

TEST_F(FrameSizeTest, ItemsWithASplitterKeepTheShareOfTheWindowTheirSizeBelongsTo)
{
    TFrameDataItem &Left = Item("FRAME_LEFT");     // 280 wide, with a splitter
    TFrameDataItem &Cart = Item("FRAME_CART");     // 220 high, with a splitter
    TFrameDataItem &Center = Item("FRAME_CENTER"); // client
    // Takes away the splitter the layout gave, so that this frame serves as the one that must not
    // scale.
    Cart.HasSplitter = false;
    List.DesignWindowSize = QSize(800, 600);
    Catalog.resize(800, 600);
    // Qt holds back the resize events of a hidden widget until it is shown, so the later resizes
    // take effect at once only on a visible window.
    Catalog.show();
    List.LoadSize(Left);
    List.LoadSize(Cart);
    // 280 of 800 is 35 percent, and 35 percent of 1200 is 420. The cart would become 330 high if
    // it scaled with the height.
    Catalog.resize(1200, 900);
    // The layout's sizes belong to the designed window: half as wide again.
    EXPECT_EQ(Left.Control->width(), 420);
    EXPECT_EQ(Cart.Control->height(), 220) << "without a splitter a frame keeps its size";
    EXPECT_EQ(Center.Control->x(), 420);

    // A size the user stored belongs to the window size stored with it.
    ConfigWriteInteger(List.SizeKey(Left, true), 300);
    // 300 stored for a window 1000 wide is 30 percent: 360 at the present 1200, then 150 once the
    // window shrinks to 500.
    ConfigWriteInteger(List.WindowSizeKey(true), 1000);
    List.LoadSize(Left);
    EXPECT_EQ(Left.Control->width(), 360);
    Catalog.resize(500, 900);
    EXPECT_EQ(Left.Control->width(), 150);

    // Freeing the placed list stores the sizes and the window's size they belong to.
    List.SaveSizes = true;
    // The width goes out together with the current window size, 150 with 500, so the 30 percent
    // share can be worked out again at the next load.
    List.Clear();
    const QString Prefix = List.KeyPrefix;
    EXPECT_EQ(ConfigReadInteger("windows/" + Prefix + "fMain/FRAME_LEFT/Width", 0), 150);
    EXPECT_EQ(ConfigReadInteger("windows/" + Prefix + "layout/WindowWidth", 0), 500);
    EXPECT_EQ(ConfigReadInteger("windows/" + Prefix + "layout/WindowHeight", 0), 900);
}

} // namespace
