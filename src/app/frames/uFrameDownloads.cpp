// The order files frame (see uFrameDownloads.h).
#include "app/frames/uFrameDownloads.h"

#include "app/dialogs/uFileDownload.h"
#include "controls/htmlviewer.h"
#include "controls/uAlignHost.h"
#include "core/uOrderFiles.h"
#include "core/uResourceStrings.h"

namespace
{

// Shows the files of orders as one HTML page and acts on clicks in it. The constructor fixes the
// order filter, where 0 stands for all orders, and builds the first page. Later the whole page is
// built again after a confirmed download or on fmOrderFilesChanged. A click goes from the viewer's
// anchorClicked signal to LinkClicked, which parses the link text and picks the action from its
// kind.
const TResourceString sNoOrderFiles("uframedownloads.snoorderfiles", "К этому заказу файлов пока нет.");
const TResourceString sNoFiles("uframedownloads.snofiles", "Файлов к заказам пока нет.");
const TResourceString sFilesHint("uframedownloads.sfileshint",
                                 "Счета и другие документы, которые пришлет поставщик, появятся здесь.");

} // namespace

TfFrameDownloads::TfFrameDownloads(QWidget *Parent, int OrderId) : TfFrameBase(Parent), FOrderFilter(OrderId)
{
    setObjectName(QStringLiteral("fFrameDownloads"));
    Viewer = new THtmlViewer(this);
    Viewer->setObjectName(QStringLiteral("Viewer"));
    Viewer->document()->setDefaultFont(QFont(QStringLiteral("Arial"), 11));
    Viewer->document()->setDefaultStyleSheet(QStringLiteral("pre, code, tt {font-family: \"Courier New\";}"));
    Viewer->setFrameShape(QFrame::Box);
    Viewer->setBackgroundRole(QPalette::Base);
    // Placed by the program's alignment, as the frame itself is placed on its page.
    SetAlign(Viewer, TAlign::Client);
    // The link is passed on fully decoded, so ParseOrderFileLink gets text with its percent
    // escapes already resolved.
    connect(Viewer, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &Link) { LinkClicked(Link.toString(QUrl::FullyDecoded)); });
    // Comes last because BuildPage writes into Viewer, which must exist by then.
    BuildPage();
}

void TfFrameDownloads::BuildPage()
{
    QString Body = OrderFilesHtml(FOrderFilter, FFileCount);
    // Must be decided before the placeholder text below fills Body, since after that Body is no
    // longer empty and the scroll bar would not be switched off.
    Viewer->setVerticalScrollBarPolicy(Body.isEmpty() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // An empty page says why it is empty and what will appear on it.
    if (Body.isEmpty())
        Body = QStringLiteral("<p align=\"center\"><br><font color=\"#757575\">") +
               (FOrderFilter != 0 ? sNoOrderFiles : sNoFiles).Text() + QStringLiteral("<br>") + sFilesHint.Text() +
               QStringLiteral("</font></p>");
    Viewer->LoadFromString(QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                          "charset=utf-8\" /></head><body bgcolor=\"#FFFFFF\">") +
                           Body + QStringLiteral("</body>"));
}

void TfFrameDownloads::LinkClicked(const QString &Href)
{
    const TOrderFileLink Link = ParseOrderFileLink(Href);
    switch (Link.Kind) {
    case TOrderFileLink::Download:
        // Only a true result rebuilds the page. With a filter of 5 the frame event follows the
        // rebuild; with 0 no event is sent.
        if (ShowFileDownload(Link.FileId, Link.SyncId)) {
            BuildPage();
            if (FOrderFilter != 0)
                DoFrameEvent(fmOrderFilesChanged);
        }
        break;
    case TOrderFileLink::View:
        OpenOrderFile(OrderFilePath(Link.FileId));
        break;
    case TOrderFileLink::None:
        break;
    }
}

void TfFrameDownloads::Notify(int Code, QObject *Data)
{
    // Handled here alone; the base class sees only the other codes.
    if (Code == fmOrderFilesChanged)
        BuildPage();
    else
        TfFrameBase::Notify(Code, Data);
}

int TfFrameDownloads::GetIntValue(const QString &Name)
{
    if (Name.compare(QLatin1String("FileCount"), Qt::CaseInsensitive) == 0)
        return FFileCount;
    return TfFrameBase::GetIntValue(Name);
}

TfFrameBase *CreateDownloadsFrame(QWidget *Parent, int OrderId)
{
    return new TfFrameDownloads(Parent, OrderId);
}
