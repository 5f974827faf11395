// About window: its pages and texts from the catalog's constants, empty details, texts shown as they are, the links
// it opens (and those it refuses) and closing with Esc.
#include "app/dialogs/uAppAbout.h"
#include "controls/usHtmlLabel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "support/catalog_fixture.h"

// Receives the addresses the window asks the desktop to open.
class TUrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Holds addresses in the order they were opened. They are stored fully percent-encoded, so
    // non-Latin addresses must be compared in their encoded form.
    QStringList Opened;

public slots:
    // QDesktopServices finds this slot by the name given as a string in SetUp, so renaming it or
    // changing its QUrl parameter still compiles but breaks the delivery.
    void Open(const QUrl &Url) { Opened << Url.toString(QUrl::FullyEncoded); }
};

namespace
{

// Reroutes link opening to Catcher for the length of each test, so a click leaves a record to
// compare instead of starting a mail program or browser.
class AppAbout : public TCatalogTest
{
protected:
    void SetUp() override
    {
        TCatalogTest::SetUp();
        // "file" is caught as well, so that a local path which did get opened would show up in
        // Opened and fail the comparison.
        for (const char *Scheme : {"mailto", "http", "https", "file"})
            QDesktopServices::setUrlHandler(Scheme, &Catcher, "Open");
    }
    void TearDown() override
    {
        // URL handlers are registered for the whole process, while Catcher lives only as long as
        // one test's fixture; they are removed here so that none outlives it.
        for (const char *Scheme : {"mailto", "http", "https", "file"})
            QDesktopServices::unsetUrlHandler(Scheme);
    }
    // Sends just the button release, without a press, at a point near the widget's top left
    // corner. sendEvent delivers it before returning, so callers can check Catcher right away.
    static void ClickOn(QWidget *Widget)
    {
        QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(Widget->mapToGlobal(QPoint(3, 3))),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Widget, &Release);
    }

    TUrlCatcher Catcher;
};

TEST_F(AppAbout, ShowsTheCatalogsDetails)
{
    TfAppAbout About;
    About.show();
    EXPECT_EQ(About.size(), QSize(395, 429));
    EXPECT_EQ(About.windowTitle(), "О программе");
    ASSERT_EQ(About.Pages->count(), 2);
    EXPECT_EQ(About.Pages->tabText(0), " Информация о каталоге ");
    EXPECT_EQ(About.Pages->tabText(1), " Правовая информация ");

    EXPECT_EQ(About.lCatName->text(), "Демо каталог товаров");
    EXPECT_EQ(About.lCatUpdate->text(), "Обновление от " + DemoValue(TCatalogConst::CatalogDate));
    EXPECT_EQ(About.lOrgName->text(), "ООО «Демо-Поставка»");
    EXPECT_EQ(About.lAddr->text(), "г. Москва, ул. Примерная, д. 1");
    EXPECT_EQ(About.lPhone->text(), AppConst->CompanyDetailByName("company_phone"));
    // Guards the comparison above, which would also pass if the constant and the label were both
    // empty.
    EXPECT_FALSE(About.lPhone->text().isEmpty());
    EXPECT_EQ(About.hlOrgEmail->Caption(),
              "<p align=\"center\">" + AppConst->CompanyDetailByName("company_email") + "</p>");
    EXPECT_EQ(About.hlOrgWWW->Caption(),
              "<p align=\"center\">" + AppConst->CompanyDetailByName("company_www") + "</p>");
    for (QLabel *Bold :
         {About.lSoftName, About.lCatName, About.lAddrHead, About.lPhoneHead, About.lWWWHead, About.lEmailHead})
        EXPECT_TRUE(Bold->font().bold()) << Bold->objectName().toStdString();
    EXPECT_FALSE(About.lOrgName->font().bold());
    EXPECT_TRUE(About.hlMap->isHidden());
    EXPECT_EQ(About.lSoftName->text(), "Каталог товаров Версия: 9.0");
    EXPECT_TRUE(About.hlSupport->Caption().contains("<img src=\"idx:82\">"));
    EXPECT_TRUE(About.hlWebSite->Caption().contains("<img src=\"idx:80\">"));
    EXPECT_TRUE(About.bClose->isDefault());
    EXPECT_EQ(About.bClose->text(), "Закрыть");
}

TEST_F(AppAbout, EmptyDetailsLeaveTheirLabelsEmptyAndTheHeadingsStay)
{
    TfAppAbout About;
    About.ShowDetails(TCatalogDetails());
    for (QLabel *Label : {About.lCatName, About.lOrgName, About.lAddr, About.lPhone})
        EXPECT_TRUE(Label->text().isEmpty()) << Label->objectName().toStdString();
    // The centring paragraph is written even around an empty address, so an empty caption is not
    // an empty string.
    EXPECT_EQ(About.hlOrgEmail->Caption(), "<p align=\"center\"></p>");
    EXPECT_EQ(About.lAddrHead->text(), "Адрес:");
    EXPECT_EQ(About.lPhoneHead->text(), "Контактные телефоны:");
    EXPECT_EQ(About.lWWWHead->text(), "Веб-сайт:");
    EXPECT_EQ(About.lEmailHead->text(), "E-mail:");
    // Clicking empty links opens nothing.
    About.hlOrgEmailClick();
    About.hlOrgWWWClick();
    EXPECT_TRUE(Catcher.Opened.isEmpty());
}

TEST_F(AppAbout, CatalogTextsShowAsTheyAre)
{
    TCatalogDetails Details;
    Details.CompanyName = "<b>ООО</b> & Ко";
    Details.Email = "a<b>@x.ru";
    TfAppAbout About;
    About.ShowDetails(Details);
    // The two kinds of label need different treatment: a plain-text QLabel takes the markup
    // characters unchanged, while the link's caption is HTML, so there "<b>" has to arrive as
    // "&lt;b&gt;".
    EXPECT_EQ(About.lOrgName->textFormat(), Qt::PlainText);
    EXPECT_EQ(About.lOrgName->text(), "<b>ООО</b> & Ко");
    EXPECT_EQ(About.hlOrgEmail->Caption(), "<p align=\"center\">a&lt;b&gt;@x.ru</p>");
}

TEST_F(AppAbout, LinksOpenOnlySafeAddresses)
{
    // An empty expected address means the click must open nothing. The second row shows the
    // conversion: the blanks around the e-mail are dropped, "@" stays, and each Cyrillic letter
    // becomes its UTF-8 bytes, "к" giving %D0%BA. The refused e-mails carry a query, a second
    // recipient or no "@" at all.
    const struct {
        const char *Email, *Site, *ExpectedMail, *ExpectedSite;
    } Cases[] = {
        {"sales@shop.ru", "www.shop.ru", "mailto:sales@shop.ru", "http://www.shop.ru"},
        {" info@магазин.рф ", "https://shop.ru/каталог",
         "mailto:info@%D0%BC%D0%B0%D0%B3%D0%B0%D0%B7%D0%B8%D0%BD.%D1%80%D1%84",
         "https://shop.ru/%D0%BA%D0%B0%D1%82%D0%B0%D0%BB%D0%BE%D0%B3"},
        {"x@y.ru?attach=/home/u/.ssh/id_rsa", "file:///etc/passwd", "", ""},
        {"a@b.ru,c@d.ru", "javascript:alert(1)", "", ""},
        {"no-address", "ftp://shop.ru/", "", ""},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Email);
        Catcher.Opened.clear();
        TCatalogDetails Details;
        Details.Email = Case.Email;
        Details.WebSite = Case.Site;
        TfAppAbout About;
        About.ShowDetails(Details);
        ClickOn(About.hlOrgEmail);
        ClickOn(About.hlOrgWWW);
        // Mail comes before site, matching the order of the clicks, and refused addresses are left
        // out: the first row expects two entries, the last three an empty list.
        QStringList Expected;
        for (const char *Address : {Case.ExpectedMail, Case.ExpectedSite})
            if (*Address)
                Expected << Address;
        EXPECT_EQ(Catcher.Opened, Expected);
    }
    Catcher.Opened.clear();
    TfAppAbout About;
    ClickOn(About.hlSupport);
    ClickOn(About.hlWebSite);
    // Stops the test here if a link stayed silent, since the lines below index both entries.
    ASSERT_EQ(Catcher.Opened.size(), 2);
    EXPECT_TRUE(Catcher.Opened[0].startsWith("mailto:"));
    EXPECT_TRUE(Catcher.Opened[1].startsWith("http"));
}

TEST_F(AppAbout, EscCloses)
{
    // Queued before the window opens because ShowAppAbout returns only after the dialog closes;
    // the zero timer fires once the dialog's own event loop is running.
    QTimer::singleShot(0, [] {
        QWidget *Dialog = QApplication::activeModalWidget();
        ASSERT_NE(Dialog, nullptr);
        QKeyEvent Esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(Dialog, &Esc);
    });
    ShowAppAbout();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace

#include "appabout_test.moc"
