// The HTML view adapter: page text, picture routing (resources, disk cache, download) and download completion.
#include "controls/uhtmlviewadapter.h"

#include "core/uAppEnv.h"
#include "core/uHttpRequest.h"
#include "core/uParseUrl.h"
#include "core/udiskcache.h"
#include "platform/uFileSave.h"
#include "platform/uNamedResources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QVBoxLayout>

namespace
{

// Pictures the cache knows are registered as this kind of document.
constexpr int PictureDocType = 2;

const QString PageHead = QStringLiteral(
    "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" /><style type=\"text/css\"> <!-- "
    "body {font: 14px Arial;} a {text-decoration: none; font-weight:700;color:#0066ff}  a:hover {text-decoration: "
    "underline;} a.page_nav {color:#252525;} span.page_nav_title {background-color:#e5e5e5; "
    "font-weight:700;color:#cc0033;} span.date_title { font-weight:700;color:#6e6e6e;} span.alert_title { "
    "font-weight:700;color:#cc0033;} ");

// The whole file, or nothing when it cannot be read or is too large.
QByteArray ReadPictureFile(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly) || File.size() > THtmlViewAdapter::MaxPictureBytes)
        return QByteArray();
    return File.readAll();
}

bool IsWebAddress(const QString &Source)
{
    const QUrl Address(Source);
    const QString Scheme = Address.scheme().toLower();
    return Address.isValid() && (Scheme == QLatin1String("http") || Scheme == QLatin1String("https")) &&
           !Address.host().isEmpty();
}

} // namespace

bool IsAcceptablePicture(const QByteArray &Data)
{
    return THtmlViewer::PictureFits(Data);
}

THtmlViewAdapter::THtmlViewAdapter(QObject *Owner, QWidget *Panel) : QObject(Owner)
{
    DiskCache();
    FViewer = new THtmlViewer(Panel);
    FViewer->setObjectName(QStringLiteral("Viewer"));
    if (Panel) {
        QLayout *Layout = Panel->layout();
        if (!Layout) {
            Layout = new QVBoxLayout(Panel);
            Layout->setContentsMargins(0, 0, 0, 0);
        }
        Layout->addWidget(FViewer);
    }
    FViewer->setFrameShape(QFrame::NoFrame);
    FViewer->document()->setDefaultFont(QFont(QStringLiteral("Arial"), 11));
    FViewer->document()->setDefaultStyleSheet(QStringLiteral("pre, code, tt {font-family: \"Courier New\";}"));
    FViewer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FViewer->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FViewer->setBackgroundRole(QPalette::Base);
    FViewer->OnImageRequest = [this](const QString &Source, QByteArray &Data) { return ImageRequest(Source, Data); };
}

THtmlViewAdapter::~THtmlViewAdapter()
{
    FAlive.reset();
    delete FViewer.data();
}

QString THtmlViewAdapter::PageText(const QString &Body) const
{
    return PageHead + ExtraStyleSheet + QStringLiteral(" --> </style> </head><body bgcolor=\"#FFFFFF\">") + Body +
           QStringLiteral("</body>");
}

void THtmlViewAdapter::LoadHTML(const QString &Body)
{
    if (!FViewer)
        return;
    FViewer->setVerticalScrollBarPolicy(Body.isEmpty() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    FViewer->LoadFromString(PageText(Body));
}

THtmlViewer::TImageAnswer THtmlViewAdapter::ImageRequest(const QString &Source, QByteArray &Data)
{
    const std::unique_ptr<TParseURL> Address = ParseURL(Source);
    if (Address->GetParam(QStringLiteral("route")) == QLatin1String("resources")) {
        // "news-link.png" names the resource "NEWS-LINK"; nothing else is tried for such a source.
        QString Name = Address->GetParam(QStringLiteral("resource_id"));
        const qsizetype Dot = Name.lastIndexOf('.');
        if (Dot >= 0)
            Name.truncate(Dot);
        return FindNamedResource(Name.toUpper(), QStringLiteral("PNG"), Data) ? THtmlViewer::TImageAnswer::Data
                                                                              : THtmlViewer::TImageAnswer::None;
    }
    QString FileName, NewName;
    int DocType = 0;
    if (DiskCache().FindInCache(Source, FileName, NewName, DocType) && DocType == PictureDocType &&
        QFileInfo(FileName).isFile()) {
        Data = ReadPictureFile(FileName);
        if (!Data.isEmpty())
            return THtmlViewer::TImageAnswer::Data;
    }
    // Only web addresses are fetched; a page cannot make the program read other sources.
    if (!IsWebAddress(Source))
        return THtmlViewer::TImageAnswer::None;
    StartDownload(Source);
    return THtmlViewer::TImageAnswer::Wait;
}

void THtmlViewAdapter::StartDownload(const QString &Source)
{
    // A file of its own for every download, whatever the address ends with.
    QDir().mkpath(TempDir);
    QTemporaryFile Temporary(TempDir + QStringLiteral("htmlpicture-XXXXXX"));
    Temporary.setAutoRemove(false);
    if (!Temporary.open())
        return;
    const QString TempFile = Temporary.fileName();
    Temporary.close();

    auto Request = std::make_unique<THTTPRequest>(QStringLiteral("GET"));
    Request->SetURL(Source);
    Request->SetTagString(Source);
    const std::weak_ptr<int> Alive = FAlive;
    THTTPDownloadFileThread::Create(
        std::move(Request),
        [this, Alive, TempFile](THTTPRequestThread *, THTTPRequest *Sent, int &Status, qint64 Bytes, qint64 Expected) {
            if (Status == THTTPRequestThread::StatusProgress) {
                // Too large: stop; the final report then removes the file.
                if (Bytes > MaxPictureBytes || Expected > MaxPictureBytes)
                    Sent->Abort();
                return;
            }
            const QByteArray Data =
                Status == THTTPRequestThread::StatusSuccess ? ReadPictureFile(TempFile) : QByteArray();
            QFile::remove(TempFile);
            if (Alive.expired() || Data.isEmpty())
                return;
            try {
                PictureArrived(Sent->TagString(), Data);
            } catch (...) {
                // A picture that cannot be kept simply stays out.
            }
        },
        TempFile);
}

void THtmlViewAdapter::PictureArrived(const QString &Source, const QByteArray &Data)
{
    // An error page or a broken file is neither shown nor kept for the next time.
    if (!IsAcceptablePicture(Data))
        return;
    if (FViewer)
        FViewer->ReplacePendingImage(Source, Data);
    QString FileName;
    DiskCache().AddToCache(Source, QString(), FileName, false, PictureDocType);
    if (!FileName.isEmpty())
        WriteFileAtomically(FileName, Data);
}
