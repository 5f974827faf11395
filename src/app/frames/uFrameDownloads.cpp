// The order files frame (see uFrameDownloads.h).
#include "app/frames/uFrameDownloads.h"

#include "app/dialogs/uFileDownload.h"
#include "controls/htmlviewer.h"
#include "controls/uAlignHost.h"
#include "core/uOrderFiles.h"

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
    connect(Viewer, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &Link) { LinkClicked(Link.toString(QUrl::FullyDecoded)); });
    BuildPage();
}

void TfFrameDownloads::BuildPage()
{
    const QString Body = OrderFilesHtml(FOrderFilter, FFileCount);
    Viewer->setVerticalScrollBarPolicy(Body.isEmpty() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    Viewer->LoadFromString(QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                          "charset=utf-8\" /></head><body bgcolor=\"#FFFFFF\">") +
                           Body + QStringLiteral("</body>"));
}

void TfFrameDownloads::LinkClicked(const QString &Href)
{
    const TOrderFileLink Link = ParseOrderFileLink(Href);
    switch (Link.Kind) {
    case TOrderFileLink::Download:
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
