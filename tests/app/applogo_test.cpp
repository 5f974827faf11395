// Splash window: what it shows (the catalog's title whole above the picture, the built-in picture when the logo is
// missing or unreadable), where it stands and that it closes by itself.
#include "app/main/uAppLogo.h"
#include "controls/usHtmlLabel.h"

#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <functional>

#include "TestWait.h"
#include "support/catalog_fixture.h"

namespace
{

using AppLogo = TCatalogTest;

QImage Shown(const TfAppLogo &Logo)
{
    return Logo.LogoImage->pixmap().toImage();
}

// Counts the pixels of Area in Shot for which Match holds.
int CountPixels(const QImage &Shot, const QRect &Area, const std::function<bool(QColor)> &Match)
{
    int Count = 0;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X)
            Count += Match(Shot.pixelColor(X, Y)) ? 1 : 0;
    return Count;
}

// What the user sees: a window without a frame, centred on the screen, the catalog's title whole above the picture,
// the built-in picture; shown, it closes by itself and is not freed by that.
TEST_F(AppLogo, ShowsTheTitleWholeAboveThePictureAndClosesByItself)
{
    QFile::remove(ResourcesDir + "logo.png");
    TfAppLogo Logo;
    Logo.show();
    ASSERT_TRUE(WaitUntil([&] { return Logo.isVisible(); }));
    EXPECT_TRUE(Logo.windowFlags() & Qt::FramelessWindowHint);
    const QRect Screen = Logo.screen()->availableGeometry();
    EXPECT_LE((Logo.geometry().center() - Screen.center()).manhattanLength(), 1);

    const QImage Shot = Logo.grab().toImage();
    const QRect Title(Logo.LabelTitle->mapTo(&Logo, QPoint()), Logo.LabelTitle->size());
    const QRect Picture(Logo.LogoImage->mapTo(&Logo, QPoint()), Logo.LogoImage->size());
    EXPECT_TRUE(Logo.rect().contains(Title));
    EXPECT_TRUE(Logo.rect().contains(Picture));
    EXPECT_LT(Title.bottom(), Picture.top());
    // The title's text is painted on one line as wide as Qt sets the title in its 16-point font, and ends before the
    // label's right edge: nothing of it is cut or wrapped away.
    const auto Dark = [](QColor C) { return C.lightness() < 110; };
    int Left = Title.right(), Right = Title.left();
    for (int X = Title.left(); X <= Title.right(); ++X)
        if (CountPixels(Shot, QRect(X, Title.top(), 1, Title.height()), Dark) > 0) {
            Left = qMin(Left, X);
            Right = qMax(Right, X);
        }
    QFont Font = Logo.LabelTitle->font();
    Font.setPointSize(16);
    const int Set = QFontMetrics(Font).horizontalAdvance(AppConst->CatalogTitle());
    EXPECT_GE(Right - Left + 1, Set * 9 / 10) << Set;
    EXPECT_LT(Right, Title.right() - 10);
    // The built-in picture's blue boxes are painted in the picture's place, and nowhere else.
    const auto Blue = [](QColor C) {
        return qAbs(C.red() - 0x18) < 12 && qAbs(C.green() - 0x7A) < 12 && qAbs(C.blue() - 0xE7) < 12;
    };
    EXPECT_GT(CountPixels(Shot, Picture, Blue), 5000);
    EXPECT_EQ(CountPixels(Shot, Shot.rect(), Blue), CountPixels(Shot, Picture, Blue));

    ASSERT_TRUE(WaitUntil([&] { return !Logo.isVisible(); }, 10000));
    EXPECT_FALSE(Logo.Timer->isActive());
}

TEST_F(AppLogo, ShowsTheCatalogsTitleAndLogo)
{
    QImage Picture(60, 30, QImage::Format_RGB32);
    Picture.fill(Qt::darkCyan);
    ASSERT_TRUE(QDir().mkpath(ResourcesDir));
    ASSERT_TRUE(Picture.save(ResourcesDir + "logo.png"));
    TfAppLogo Logo;
    Logo.show();
    EXPECT_EQ(Logo.LabelTitle->Caption(), "<p align=\"left\"><font size=\"16px\">Демо каталог товаров</font></p>");
    EXPECT_EQ(Shown(Logo).convertToFormat(QImage::Format_RGB32), Picture);
}

TEST_F(AppLogo, MissingOrUnreadableLogoLeavesTheBuiltInPicture)
{
    ASSERT_TRUE(QDir().mkpath(ResourcesDir));
    for (const char *Case : {"missing", "unreadable", "folder"}) {
        SCOPED_TRACE(Case);
        QFile::remove(ResourcesDir + "logo.png");
        QDir(ResourcesDir + "logo.png").removeRecursively();
        if (QByteArray(Case) == "unreadable") {
            QFile File(ResourcesDir + "logo.png");
            ASSERT_TRUE(File.open(QIODevice::WriteOnly));
            File.write("\x89PNG broken");
        } else if (QByteArray(Case) == "folder") {
            ASSERT_TRUE(QDir().mkpath(ResourcesDir + "logo.png"));
        }
        TfAppLogo Logo;
        Logo.FormShow();
        EXPECT_EQ(Shown(Logo), BuiltInLogoPicture().toImage());
    }
}

TEST_F(AppLogo, TitleIsShownAsPlainText)
{
    SetCatalogConst(TCatalogConst::CatalogTitle, "Трубы & фитинги <b>оптом</b>");
    TfAppLogo Logo;
    Logo.FormShow();
    EXPECT_EQ(Logo.LabelTitle->Caption(),
              "<p align=\"left\"><font size=\"16px\">Трубы &amp; фитинги &lt;b&gt;оптом&lt;/b&gt;"
              "</font></p>");
}

} // namespace
