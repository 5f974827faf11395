// The HTML viewer: picture requests handed to the owner, the wait placeholder and its replacement.
#include "controls/htmlviewer.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>

namespace
{

// Style sheets hide their rules from old browsers inside "<!--" and "-->", which browsers skip; Qt's style sheet
// reader does not, and would drop every rule.
QString WithoutStyleComments(const QString &Html)
{
    static const QRegularExpression Style(QStringLiteral("(<style[^>]*>)(.*?)(</style>)"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    QString Out;
    qsizetype From = 0;
    for (auto It = Style.globalMatch(Html); It.hasNext();) {
        const QRegularExpressionMatch Match = It.next();
        Out += QStringView(Html).mid(From, Match.capturedStart(2) - From);
        QString Rules = Match.captured(2);
        Rules.replace(QLatin1String("<!--"), QLatin1String(" ")).replace(QLatin1String("-->"), QLatin1String(" "));
        Out += Rules;
        From = Match.capturedEnd(2);
    }
    Out += QStringView(Html).mid(From);
    return Out;
}

} // namespace

THtmlViewer::THtmlViewer(QWidget *Parent) : QTextBrowser(Parent)
{
    // Links in pages come from the server and the catalog: they are reported, never opened here.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QImage THtmlViewer::WaitPicture()
{
    static const QImage Picture = [] {
        QImage Image(16, 16, QImage::Format_ARGB32_Premultiplied);
        Image.fill(Qt::transparent);
        QPainter Painter(&Image);
        Painter.setRenderHint(QPainter::Antialiasing);
        Painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 1.5));
        Painter.setBrush(QColor(0xF4, 0xF4, 0xF4));
        Painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        Painter.drawLine(QPointF(8, 4), QPointF(8, 8));
        Painter.drawLine(QPointF(8, 8), QPointF(11, 10));
        return Image;
    }();
    return Picture;
}

void THtmlViewer::LoadFromString(const QString &Html)
{
    FPending.clear();
    setHtml(WithoutStyleComments(Html));
}

QVariant THtmlViewer::loadResource(int Type, const QUrl &Name)
{
    // Whatever is not answered here, Qt would read from a local file by itself, whole and on this thread: a page
    // naming a device or a pipe would freeze the window. Style sheets and other documents a page names are therefore
    // never loaded, and a picture the owner refuses is an empty one. Pictures written into the page itself ("data:")
    // are decoded by Qt without touching any file.
    const QByteArray Nothing("");
    if (Type != QTextDocument::ImageResource)
        return Nothing;
    if (Name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
        return QVariant();
    if (!OnImageRequest)
        return Nothing;
    const QString Source = Name.toString();
    QByteArray Data;
    switch (OnImageRequest(Source, Data)) {
    case TImageAnswer::Data:
        return Data;
    case TImageAnswer::Wait:
        FPending.insert(Source, Name);
        return WaitPicture();
    case TImageAnswer::None:
        break;
    }
    return Nothing;
}

bool THtmlViewer::ReplacePendingImage(const QString &Source, const QByteArray &Data)
{
    const auto Found = FPending.constFind(Source);
    if (Found == FPending.constEnd())
        return false;
    QImage Picture;
    if (!Picture.loadFromData(Data))
        return false;
    const QUrl Address = *Found;
    FPending.erase(Found);
    document()->addResource(QTextDocument::ImageResource, Address, Picture);
    // The picture's size may differ from the placeholder's: lay the page out again.
    document()->markContentsDirty(0, document()->characterCount());
    viewport()->update();
    return true;
}
