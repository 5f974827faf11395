// The news and information frame (see uFrameInformation.h).
#include "app/frames/uFrameInformation.h"

#include "controls/uhtmlviewadapter.h"
#include "core/uNativeSQLJson.h"
#include "core/uNewsContent.h"
#include "core/uResourceStrings.h"
#include "extensions/udmDataPictures.h"
#include "platform/uNamedResources.h"
#include "platform/uPlatform.h"

#include <QAction>
#include <QBuffer>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Shows the local news as HTML pages and steers between them by route strings. Viewer clicks, the
// back action, Open() and NewsLoaded() all go through LinkClicked(), which parses the route and
// loads a list page or one item into the adapter. Open() shows what is held locally first and then
// asks the server; an answer that changes something brings a new count and the first page again.
// FCurrentUrl holds the last list page, FPreviousUrl the page to go back to, empty when there is
// none.
const TResourceString sBack("uframeinformation.sback", "Назад");

} // namespace

const QString TfFrameInformation::NewsStyleSheet = QStringLiteral(
    "a.title_news { font-size:17px; font-weight:700;color:#000000} td.date_title_day {font-size:17px; "
    "font-weight:700;color:#000000;width:35px;text-align:center;} td.date_title {font-size:11px; "
    "font-weight:700;color:#000000;width:80px;} td.date_title_day-orange {font-size:17px; "
    "font-weight:700;color:#ffffff;width:35px;text-align:center;} td.date_title-orange {font-size:11px; "
    "font-weight:700;color:#ffffff;width:80px;} td.date_title_red {padding-left:5px;font-size:11px; "
    "font-weight:700;color:#ffffff;width:115px;} hr { width:100%;  border:none; border-bottom: 1px dashed #ccc; "
    "height:1px; }");

TfFrameInformation::TfFrameInformation(QWidget *Parent) : TfFrameBase(Parent)
{
    setObjectName(QStringLiteral("fFrameInformation"));
    RegisterNewsPictures();
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);

    ORDERS_TOOLBAR = new QWidget(this);
    ORDERS_TOOLBAR->setObjectName(QStringLiteral("ORDERS_TOOLBAR"));
    auto *Bar = new QHBoxLayout(ORDERS_TOOLBAR);
    Bar->setContentsMargins(2, 2, 2, 2);
    aBack = new QAction(style()->standardIcon(QStyle::SP_ArrowBack), sBack.Text(), this);
    aBack->setObjectName(QStringLiteral("aBack"));
    aBack->setEnabled(false);
    auto *BackButton = new QToolButton(ORDERS_TOOLBAR);
    BackButton->setDefaultAction(aBack);
    BackButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BackButton->setAutoRaise(true);
    BackButton->setIconSize(QSize(32, 32));
    Bar->addWidget(BackButton);
    Bar->addStretch();
    Layout->addWidget(ORDERS_TOOLBAR);
    auto *Bevel = new QFrame(this);
    Bevel->setFrameShape(QFrame::HLine);
    Bevel->setFrameShadow(QFrame::Sunken);
    Layout->addWidget(Bevel);

    PHTMLViewer = new QWidget(this);
    PHTMLViewer->setObjectName(QStringLiteral("PHTMLViewer"));
    Layout->addWidget(PHTMLViewer, 1);
    FAdapter = new THtmlViewAdapter(this, PHTMLViewer);
    // Set before Open() at the end of the constructor, so the first page is already loaded with
    // these rules.
    FAdapter->ExtraStyleSheet = NewsStyleSheet;
    connect(FAdapter->Viewer(), &QTextBrowser::anchorClicked, this,
            [this](const QUrl &Link) { LinkClicked(Link.toString(QUrl::FullyDecoded)); });
    connect(aBack, &QAction::triggered, this, [this] { LinkClicked(FPreviousUrl); });

    Open();
}

TfFrameInformation::~TfFrameInformation()
{
    // The query's destructor cancels its request, so no answer reaches a frame that is gone.
    NewsQuery.reset();
}

void TfFrameInformation::Open()
{
    // The count comes before the first page because ShowList() hands FTotalCount to the page
    // builder.
    FTotalCount = CountNews();
    LinkClicked(QStringLiteral("?route=list&page=1"));
    RequestNews(0, NewsPageSize);
}

bool TfFrameInformation::Requesting() const
{
    return FRequesting;
}

void TfFrameInformation::RequestNews(int Start, int Limit)
{
    // Dropping the old query first means its handler can no longer report into the frame while the
    // new request is being prepared.
    NewsQuery.reset();
    NewsQuery = std::make_unique<TNativeQueryJSON>();
    NewsQuery->SetRequest(NewNewsListRequest(NewsLastUpdate(), Start, Limit));
    NewsQuery->OnLoaded = [this](TNativeQueryJSON *Query) { NewsLoaded(Query); };
    // The handler and this flag are both set before Open(), so an answer that came during that
    // call would still be handled and would leave the flag false.
    FRequesting = true;
    NewsQuery->Open();
}

void TfFrameInformation::NewsLoaded(TNativeQueryJSON *Query)
{
    // The query stays until the next request or the frame goes: it is still running this handler.
    FRequesting = false;
    // A failed request has already ended FRequesting above; the local list on screen simply stays.
    if (Query->HasError)
        return;
    if (ApplyNewsAnswer(*Query)) {
        // The count changes with the answer: the pager must reach the new items.
        FTotalCount = CountNews();
        LinkClicked(QStringLiteral("?route=list&page=1"));
    }
}

void TfFrameInformation::ShowList(int Page)
{
    FAdapter->LoadHTML(NewsListHtml(Page, FTotalCount));
}

void TfFrameInformation::ShowItem(int ContentId)
{
    FAdapter->LoadHTML(NewsItemHtml(ContentId));
}

void TfFrameInformation::LinkClicked(const QString &Href)
{
    // Href may be a reference to FPreviousUrl itself, as the back action passes it, so it is read
    // here before any case changes that member.
    const TNewsLink Link = ParseNewsLink(Href);
    switch (Link.Kind) {
    case TNewsLink::Content:
        ShowItem(Link.Id);
        // FCurrentUrl is left alone, so it goes on naming the list page. From page 3, opening an
        // item sets the way back to page 3, and a further item opened from there still leads back
        // to page 3.
        FPreviousUrl = FCurrentUrl;
        break;
    case TNewsLink::List:
        ShowList(Link.Page);
        // This must stand before the clear below: on the back action Href is FPreviousUrl, and
        // clearing first would store an empty address.
        FCurrentUrl = Href;
        FPreviousUrl.clear();
        break;
    case TNewsLink::External:
        OpenUrl(Link.Url.toString());
        break;
    case TNewsLink::None:
        break;
    }
    // External and unknown links change neither address, so the back action keeps its state for
    // them.
    aBack->setEnabled(!FPreviousUrl.isEmpty());
}

TfFrameBase *CreateInformationFrame(QWidget *Parent)
{
    return new TfFrameInformation(Parent);
}
