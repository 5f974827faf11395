// Splash window: its size and controls, the catalog's title and logo (the built-in picture when the logo is missing
// or unreadable), and the timer that closes it.
#include "app/main/uAppLogo.h"
#include "controls/usHtmlLabel.h"

#include <QDir>
#include <QLabel>
#include <QTimer>

#include "support/catalog_fixture.h"

namespace
{

using AppLogo = TCatalogTest;

QImage Shown(const TfAppLogo &Logo)
{
    return Logo.LogoImage->pixmap().toImage();
}

TEST_F(AppLogo, IsABorderlessWindowWithTitleAndPicture)
{
    TfAppLogo Logo;
    EXPECT_EQ(Logo.size(), QSize(573, 404));
    EXPECT_TRUE(Logo.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(Logo.isWindow());
    EXPECT_EQ(Logo.LabelTitle->size(), QSize(464, 31));
    EXPECT_EQ(Logo.LogoImage->size(), QSize(541, 336));
    EXPECT_TRUE(Logo.LogoImage->hasScaledContents());
    EXPECT_EQ(Shown(Logo), BuiltInLogoPicture().toImage());
    EXPECT_FALSE(Logo.Timer->isActive());
    EXPECT_EQ(Logo.Timer->interval(), 2000);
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
    EXPECT_TRUE(Logo.Timer->isActive());

    // The timer closes the window; the window is not freed by it.
    QMetaObject::invokeMethod(Logo.Timer, "timeout", Qt::DirectConnection);
    EXPECT_FALSE(Logo.isVisible());
    EXPECT_FALSE(Logo.Timer->isActive());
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
