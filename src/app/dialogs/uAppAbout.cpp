// The about window: its two pages, the catalog's details and the links they open.
#include "app/dialogs/uAppAbout.h"

#include "BuildConstants.h"
#include "controls/htmlmarkup.h"
#include "controls/usHtmlLabel.h"
#include "core/uConst.h"
#include "core/uResourceStrings.h"
#include "platform/uPlatform.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

namespace
{

// Texts of the window, each given with a key. Those holding tags are handed to HTML labels, the
// others to plain labels, tabs, the window title or the button.
const TResourceString sProgramName("uappabout.sprogramname", "Каталог товаров");
const TResourceString
    sLegalNotice("uappabout.slegalnotice",
                 "<p align=\"center\">Программа «Каталог товаров» предназначена для просмотра каталога поставщика и "
                 "оформления заказов его клиентами.<br><br>Права на программу принадлежат её разработчику. Сведения "
                 "каталога (товары, цены, изображения, описания) принадлежат поставщику каталога, который отвечает за "
                 "их содержание.<br><br>Программа предоставляется «как есть», без каких-либо гарантий. Разработчик не "
                 "отвечает за убытки, возникшие при её использовании.</p>");
const TResourceString sTitle("uappabout.stitle", "О программе");
const TResourceString sAddress("uappabout.saddress", "Адрес:");
const TResourceString sPhones("uappabout.sphones", "Контактные телефоны:");
const TResourceString sWebSite("uappabout.swebsite", "Веб-сайт:");
const TResourceString sTabCatalog("uappabout.stabcatalog", " Информация о каталоге ");
// The spaces at both ends separate the program name from the version when the three parts are
// joined.
const TResourceString sVersion("uappabout.sversion", " Версия: ");
const TResourceString sSupport("uappabout.ssupport", "Техническая поддержка:");
const TResourceString sProgramSite("uappabout.sprogramsite", "Сайт программы:");
const TResourceString sTabLegal("uappabout.stablegal", " Правовая информация ");
const TResourceString sClose("uappabout.sclose", "Закрыть");
// ShowDetails puts the catalog date in place of %1.
const TResourceString sCatalogUpdate("uappabout.scatalogupdate", "Обновление от %1");

QLabel *NewLabel(QWidget *Parent, const char *Name, const QString &Text = QString())
{
    auto *Label = new QLabel(Text, Parent);
    Label->setObjectName(QLatin1String(Name));
    // Catalog texts are shown literally; a tag inside a company name appears as typed instead of
    // being rendered.
    Label->setTextFormat(Qt::PlainText);
    Label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label->setWordWrap(true);
    return Label;
}

TsHtmlLabel *NewHtmlLabel(QWidget *Parent, const char *Name)
{
    auto *Label = new TsHtmlLabel(Parent);
    Label->setObjectName(QLatin1String(Name));
    // With automatic sizing off the layout decides the width and the text wraps to it. Whoever
    // sets a caption on a label that must not be cut off then raises its minimum height from
    // GetHTMLHeight.
    Label->SetAutoSize(false);
    Label->SetWordWrap(true);
    Label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return Label;
}

void SetBold(QLabel *Label)
{
    // Works on a copy of the label's own font, so family and size stay as they are and repeated
    // calls change nothing more.
    QFont Font = Label->font();
    Font.setBold(true);
    Label->setFont(Font);
}

} // namespace

// Takes a snapshot of the catalog's details. The window calls it on each show, so a catalog
// changed in between is picked up the next time.
TCatalogDetails TCatalogDetails::FromAppConst()
{
    TCatalogDetails D;
    D.Title = AppConst->CatalogTitle();
    D.Date = AppConst->CatalogDate();
    D.CompanyName = AppConst->CompanyDetailByName(QStringLiteral("company_name"));
    D.Address = AppConst->CompanyDetailByName(QStringLiteral("company_addr"));
    D.Phone = AppConst->CompanyDetailByName(QStringLiteral("company_phone"));
    D.Email = AppConst->CompanyDetailByName(QStringLiteral("company_email"));
    D.WebSite = AppConst->CompanyDetailByName(QStringLiteral("company_www"));
    return D;
}

// Turns catalog text into a mailto link, or returns an empty string when it is not exactly one
// plain address; the catalog's e-mail click then does nothing. Surrounding blanks are tolerated,
// blanks inside are not. The domain needs at least one dot and text after the last one, so a bare
// host name or a trailing dot is refused.
QString MailtoAddress(const QString &Email)
{
    // One address and nothing else: no second address, query or header a mail program could act on.
    static const QRegularExpression Plain(
        QStringLiteral("^[^\\s@<>()\\[\\]\\\\,;:\"?&/#%]+@[^\\s@<>()\\[\\]\\\\,;:\"?&/#%]+"
                       "\\.[^\\s@<>()\\[\\]\\\\,;:\"?&/#%.]+$"));
    const QString Address = Email.trimmed();
    if (!Plain.match(Address).hasMatch())
        return QString();
    // Assembled from parts rather than by joining strings, so QUrl does any encoding the address
    // needs.
    QUrl Url;
    Url.setScheme(QStringLiteral("mailto"));
    Url.setPath(Address);
    return Url.toString(QUrl::FullyEncoded);
}

QString WebAddress(const QString &Site)
{
    // fromUserInput supplies http when the text names no scheme, so a site entered as a bare
    // domain still works. It can also produce other schemes, such as file for a local path, which
    // the test below refuses with an empty result.
    const QUrl Url = QUrl::fromUserInput(Site.trimmed());
    const QString Scheme = Url.scheme().toLower();
    if (!Url.isValid() || Url.host().isEmpty() || (Scheme != QLatin1String("http") && Scheme != QLatin1String("https")))
        return QString();
    return Url.toString(QUrl::FullyEncoded);
}

// Builds both pages with their fixed texts only; the catalog's own details are filled in by
// ShowDetails when the window is shown. Icons is handed to the legal page's HTML labels, whose
// captions refer to its pictures by index.
TfAppAbout::TfAppAbout(TImageList *Icons, QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("fAppAbout"));
    setWindowTitle(sTitle.Text());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(395, 429);

    auto *Layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Layout->addWidget(Pages);

    // Created without a parent because addTab makes the tab widget its owner; the same holds for
    // the legal page.
    auto *Info = new QWidget;
    auto *InfoLayout = new QVBoxLayout(Info);
    InfoLayout->setSpacing(3);
    lCatName = NewLabel(Info, "lCatName");
    lCatUpdate = NewLabel(Info, "lCatUpdate");
    auto *Line = new QFrame(Info);
    Line->setObjectName(QStringLiteral("Bevel"));
    Line->setFrameShape(QFrame::HLine);
    Line->setFrameShadow(QFrame::Sunken);
    lOrgName = NewLabel(Info, "lOrgName");
    lAddrHead = NewLabel(Info, "lAddrHead", sAddress.Text());
    lAddr = NewLabel(Info, "lAddr");
    hlMap = NewLabel(Info, "hlMap");
    // A hidden widget takes no room in the layout, so the address and the phone heading stay
    // adjacent.
    hlMap->hide();
    lPhoneHead = NewLabel(Info, "lPhoneHead", sPhones.Text());
    lPhone = NewLabel(Info, "lPhone");
    lWWWHead = NewLabel(Info, "lWWWHead", sWebSite.Text());
    hlOrgWWW = NewHtmlLabel(Info, "hlOrgWWW");
    lEmailHead = NewLabel(Info, "lEmailHead", QStringLiteral("E-mail:"));
    hlOrgEmail = NewHtmlLabel(Info, "hlOrgEmail");
    // The order in this list is the order on the page from top to bottom.
    for (QWidget *W : std::initializer_list<QWidget *>{lCatName, lCatUpdate, Line, lOrgName, lAddrHead, lAddr, hlMap,
                                                       lPhoneHead, lPhone, lWWWHead, hlOrgWWW, lEmailHead, hlOrgEmail})
        InfoLayout->addWidget(W);
    // Takes up the spare height, so the labels stay together at the top when the details are
    // short.
    InfoLayout->addStretch();
    for (TsHtmlLabel *Link : {hlOrgWWW, hlOrgEmail}) {
        QPalette Palette = Link->palette();
        Palette.setColor(QPalette::WindowText, Qt::blue);
        Link->setPalette(Palette);
        Link->setCursor(Qt::PointingHandCursor);
        // These captions contain no anchor, so clicks are caught in eventFilter and the whole
        // label acts as the link.
        Link->installEventFilter(this);
    }
    Pages->addTab(Info, sTabCatalog.Text());

    auto *Legal = new QWidget;
    auto *LegalLayout = new QVBoxLayout(Legal);
    lSoftName = NewLabel(Legal, "lSoftName", sProgramName.Text() + sVersion.Text() + QLatin1String(ProgramVersion));
    hlSupport = NewHtmlLabel(Legal, "hlSupport");
    hlWebSite = NewHtmlLabel(Legal, "hlWebSite");
    hlLegal = NewHtmlLabel(Legal, "hlLegal");
    // Builds a centred line with a picture, a caption and a bold address below it. The caption is
    // inserted as markup and only the address is escaped. Caption and address are filled in by one
    // call, so a placeholder-like sequence in the caption cannot swallow the address.
    const auto Line16 = [](int Icon, const QString &Caption, const char *Address) {
        return QStringLiteral("<p align=\"center\"><img src=\"idx:%1\"> %2<br><b>%3</b></p>")
            .arg(Icon)
            .arg(Caption, HTMLEscape(QString::fromUtf8(Address)));
    };
    hlSupport->SetCaption(Line16(SupportIcon, sSupport.Text(), BuildConstants::SupportEmail));
    hlWebSite->SetCaption(Line16(WebSiteIcon, sProgramSite.Text(), BuildConstants::ProductUrl));
    // Passed on unescaped because the notice brings its own paragraph and line-break tags.
    hlLegal->SetCaption(sLegalNotice);
    for (TsHtmlLabel *Label : {hlSupport, hlWebSite, hlLegal})
        Label->SetImages(Icons);
    // Measured only after captions and pictures are set, since both belong to the content whose
    // height is asked for.
    for (TsHtmlLabel *Label : {hlSupport, hlWebSite})
        Label->setMinimumHeight(Label->GetHTMLHeight());
    for (TsHtmlLabel *Link : {hlSupport, hlWebSite}) {
        Link->setCursor(Qt::PointingHandCursor);
        Link->installEventFilter(this);
    }
    LegalLayout->addWidget(lSoftName);
    LegalLayout->addSpacing(8);
    LegalLayout->addWidget(hlSupport);
    LegalLayout->addWidget(hlWebSite);
    LegalLayout->addSpacing(8);
    // The stretch factor gives the notice all the height the other rows leave over.
    LegalLayout->addWidget(hlLegal, 1);
    Pages->addTab(Legal, sTabLegal.Text());

    // The Escape key and the button both go through this action, so there is one way of closing,
    // and it ends the dialog with the accepted result.
    aClose = new QAction(sClose.Text(), this);
    aClose->setObjectName(QStringLiteral("aClose"));
    aClose->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(aClose, &QAction::triggered, this, &QDialog::accept);
    // The shortcut works only once the action belongs to a widget; creating it with this window as
    // its parent is not enough.
    addAction(aClose);
    bClose = new QPushButton(aClose->text(), this);
    bClose->setObjectName(QStringLiteral("bClose"));
    // Makes the Enter key close the window too.
    bClose->setDefault(true);
    bClose->setMinimumWidth(90);
    connect(bClose, &QPushButton::clicked, aClose, &QAction::trigger);
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(bClose);
    Layout->addLayout(Buttons);

    SetBold(lSoftName);
}

void TfAppAbout::FormShow()
{
    ShowDetails(TCatalogDetails::FromAppConst());
}

void TfAppAbout::ShowDetails(const TCatalogDetails &Details)
{
    // The click handlers need the original texts later, because the captions hold only escaped
    // copies wrapped in markup.
    FDetails = Details;
    for (QLabel *Label : {lSoftName, lCatName, lAddrHead, lPhoneHead, lWWWHead, lEmailHead})
        SetBold(Label);
    lCatName->setText(Details.Title);
    lOrgName->setText(Details.CompanyName);
    lAddr->setText(Details.Address);
    lPhone->setText(Details.Phone);
    // Unlike the plain labels above, these two interpret tags, so the catalog's text is escaped
    // before it is put between them.
    hlOrgEmail->SetCaption(QStringLiteral("<p align=\"center\">") + HTMLEscape(Details.Email) + QStringLiteral("</p>"));
    hlOrgWWW->SetCaption(QStringLiteral("<p align=\"center\">") + HTMLEscape(Details.WebSite) + QStringLiteral("</p>"));
    // Without a catalog there is no date to tell.
    lCatUpdate->setText(Details.Date.trimmed().isEmpty() ? QString() : sCatalogUpdate.Text().arg(Details.Date));
    // Follows the new captions, as a long address may wrap onto more lines than the previous one
    // did.
    for (TsHtmlLabel *Link : {hlOrgEmail, hlOrgWWW})
        Link->setMinimumHeight(Link->GetHTMLHeight());
}

// Uses the stored details, not the label's text. An address that MailtoAddress rejects stays
// visible in the window, but clicking it has no effect.
void TfAppAbout::hlOrgEmailClick()
{
    const QString Address = MailtoAddress(FDetails.Email);
    if (!Address.isEmpty())
        OpenUrl(Address);
}

// Same rule as for the e-mail: only an http or https address with a host is opened.
void TfAppAbout::hlOrgWWWClick()
{
    const QString Address = WebAddress(FDetails.WebSite);
    if (!Address.isEmpty())
        OpenUrl(Address);
}

// Takes its address from the build constants, so it does not depend on a loaded catalog or on
// FDetails.
void TfAppAbout::SupportClick()
{
    OpenUrl(MailtoAddress(QString::fromUtf8(BuildConstants::SupportEmail)));
}

void TfAppAbout::WebSiteClick()
{
    OpenUrl(WebAddress(QString::fromUtf8(BuildConstants::ProductUrl)));
}

// Fills in the details before the base class handles the event, then centres the window. On an
// available area of 1920 by 1040 at the origin the centres are (959, 519) and (197, 214), so the
// window moves to (762, 305). With no screen it stays where it is.
void TfAppAbout::showEvent(QShowEvent *Event)
{
    FormShow();
    if (QScreen *Screen = screen())
        move(Screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(Event);
}

bool TfAppAbout::eventFilter(QObject *Watched, QEvent *Event)
{
    // The type is tested first because the cast to a mouse event is valid only for such events.
    // Acting on the release of the left button leaves other buttons without effect.
    if (Event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton) {
        if (Watched == hlOrgEmail)
            hlOrgEmailClick();
        else if (Watched == hlOrgWWW)
            hlOrgWWWClick();
        else if (Watched == hlSupport)
            SupportClick();
        else if (Watched == hlWebSite)
            WebSiteClick();
    }
    // The click is not swallowed here; the base class decides, so the label can still handle the
    // release itself.
    return QDialog::eventFilter(Watched, Event);
}

// Runs the window modally and returns once it is closed, when the dialog is freed with its
// widgets. Icons has to stay alive until then, because the labels draw from it.
void ShowAppAbout(TImageList *Icons)
{
    auto Dialog = std::make_unique<TfAppAbout>(Icons);
    Dialog->exec();
}
