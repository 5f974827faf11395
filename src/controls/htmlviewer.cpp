// The HTML viewer: picture requests handed to the owner, pictures written into the page, the wait placeholder and
// its replacement, and the blank picture of every refusal.
#include "controls/htmlviewer.h"

#include <QBuffer>
#include <QImageReader>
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

// The bytes of a picture written into the page ("data:[type][;base64],payload"); empty when the address holds none or
// more than a picture may have.
QByteArray DataAddressBytes(const QUrl &Address)
{
    const QByteArray Text = Address.toEncoded(QUrl::RemoveScheme);
    const qsizetype Comma = Text.indexOf(',');
    if (Comma < 0)
        return QByteArray();
    const QByteArray Type = QByteArray::fromPercentEncoding(Text.left(Comma)).trimmed().toLower();
    const bool Base64 = Type.endsWith(";base64");
    // Both forms take at least as many characters as the bytes they stand for: a longer text is refused unread.
    const qint64 Limit = Base64 ? (THtmlViewer::MaxPictureBytes + 2) / 3 * 4 : 3 * THtmlViewer::MaxPictureBytes;
    if (Text.size() - Comma - 1 > Limit)
        return QByteArray();
    const QByteArray Payload = QByteArray::fromPercentEncoding(Text.mid(Comma + 1));
    return Base64 ? QByteArray::fromBase64(Payload) : Payload;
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

QImage THtmlViewer::BlankPicture()
{
    static const QImage Picture = [] {
        QImage Image(1, 1, QImage::Format_ARGB32_Premultiplied);
        Image.fill(Qt::transparent);
        return Image;
    }();
    return Picture;
}

bool THtmlViewer::PictureFits(const QByteArray &Data)
{
    if (Data.isEmpty() || Data.size() > MaxPictureBytes)
        return false;
    QBuffer Buffer;
    Buffer.setData(Data);
    QImageReader Reader(&Buffer);
    if (!Reader.canRead())
        return false;
    const QSize Size = Reader.size();
    return Size.isValid() && qint64(Size.width()) * Size.height() <= MaxPicturePixels;
}

QImage THtmlViewer::DecodePicture(const QByteArray &Data)
{
    if (!PictureFits(Data))
        return QImage();
    QBuffer Buffer;
    Buffer.setData(Data);
    QImageReader Reader(&Buffer);
    return Reader.read();
}

void THtmlViewer::LoadFromString(const QString &Html)
{
    FPending.clear();
    FPagePixels = 0;
    setHtml(WithoutStyleComments(Html));
}

QVariant THtmlViewer::loadResource(int Type, const QUrl &Name)
{
    // Whatever is not answered here, Qt would read from a local file by itself, whole and on this thread: a page
    // naming a device or a pipe would freeze the window. Style sheets and other documents a page names are therefore
    // never loaded, and every picture is answered with one that decodes.
    if (Type != QTextDocument::ImageResource)
        return QByteArray("");
    return ImageResource(Name);
}

QImage THtmlViewer::ImageResource(const QUrl &Name)
{
    // Pictures written into the page itself get the limits of every other picture.
    if (Name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
        return Admit(DecodePicture(DataAddressBytes(Name)));
    if (!OnImageRequest)
        return BlankPicture();
    const QString Source = Name.toString();
    QByteArray Data;
    switch (OnImageRequest(Source, Data)) {
    case TImageAnswer::Data:
        return Admit(DecodePicture(Data));
    case TImageAnswer::Wait:
        FPending.insert(Source, Name);
        return WaitPicture();
    case TImageAnswer::None:
        break;
    }
    return BlankPicture();
}

QImage THtmlViewer::Admit(const QImage &Picture)
{
    const qint64 Pixels = qint64(Picture.width()) * Picture.height();
    if (Picture.isNull() || FPagePixels + Pixels > MaxPagePixels)
        return BlankPicture();
    FPagePixels += Pixels;
    return Picture;
}

bool THtmlViewer::ReplacePendingImage(const QString &Source, const QByteArray &Data)
{
    const auto Found = FPending.constFind(Source);
    if (Found == FPending.constEnd())
        return false;
    const QImage Picture = DecodePicture(Data);
    if (Picture.isNull())
        return false;
    const QUrl Address = *Found;
    FPending.erase(Found);
    document()->addResource(QTextDocument::ImageResource, Address, Admit(Picture));
    // The picture's size may differ from the placeholder's: lay the page out again.
    document()->markContentsDirty(0, document()->characterCount());
    viewport()->update();
    return true;
}
