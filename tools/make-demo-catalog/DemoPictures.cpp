// Product pictures of the demo catalog: a coloured background per branch, a shape per product kind and the
// product number, drawn with QPainter and saved as small JPEG images.
#include "DemoPictures.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace
{

// Side of the product and no-image pictures. The shape and caption positions in MakeDemoPicture()
// are fixed numbers laid out for 200, so a new size means moving them too.
constexpr int PictureSize = 200;

// Callers take the index modulo the array's length, so with seven colours index 7 starts again at
// the first. The index must not be negative. The first colour also serves the logo and the icon.
const QColor BranchColors[] = {QColor(0x3b, 0x7d, 0xd8), QColor(0x2e, 0xa4, 0x7a), QColor(0xd8, 0x8a, 0x2e),
                               QColor(0xb8, 0x4a, 0x3a), QColor(0x8a, 0x5c, 0xc8), QColor(0x3a, 0xa8, 0xb8),
                               QColor(0x80, 0x80, 0x80)};

// When Qt has no writer for the format, the array stays empty; MakeIconPicture() relies on this to
// choose another format.
QByteArray Encode(const QImage &Image, const char *Format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Image.save(&buffer, Format, 80);
    return bytes;
}

QByteArray ToJpeg(const QImage &Image)
{
    return Encode(Image, "JPG");
}

// Text needs fonts, which need a GUI application object; without one the picture carries no text.
void DrawCaption(QPainter &Painter, const QRect &Rect, const QString &Text, int PixelSize)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // The size is set in pixels, not points, so the captions fit their boxes whatever the screen
    // resolution is.
    QFont font("DejaVu Sans");
    font.setPixelSize(PixelSize);
    font.setBold(true);
    Painter.setFont(font);
    Painter.drawText(Rect, Qt::AlignCenter | Qt::TextWordWrap, Text);
}

} // namespace

// Index changes the shade, the shape and the caption, so the pictures of one product can be told
// apart. The same product and index give the same drawing, with no random or time-dependent part.
QByteArray MakeDemoPicture(const TDemoProduct &Product, int Index)
{
    const QColor base = BranchColors[Product.TopIndex % std::size(BranchColors)];
    QImage image(PictureSize, PictureSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, PictureSize);
    // The factors are percentages: picture 0 starts its gradient at 170, picture 1 at 180.
    gradient.setColorAt(0, base.lighter(170 + 10 * Index));
    gradient.setColorAt(1, base.lighter(110));
    painter.fillRect(image.rect(), gradient);

    painter.setPen(QPen(base.darker(160), 3));
    // The fill goes the other way, from 130 down by 10 per picture. At Index 3 it is the base
    // colour itself, and beyond that it gets darker.
    painter.setBrush(base.lighter(130 - 10 * Index));
    const QRect shape(45, 30, 110, 100);
    // Adding Index moves each further picture to the next shape: kind 1 has a rounded rectangle as
    // picture 0 and a triangle as picture 1.
    switch ((Product.KindIndex + Index) % 4) {
    case 0:
        painter.drawEllipse(shape);
        break;
    case 1:
        painter.drawRoundedRect(shape, 14, 14);
        break;
    case 2: {
        QPainterPath path;
        path.moveTo(shape.center().x(), shape.top());
        path.lineTo(shape.right(), shape.bottom());
        path.lineTo(shape.left(), shape.bottom());
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    // The remaining remainder, 3: the box loses 10 pixels on each side and becomes 90 wide and 100
    // high, to differ from the rounded rectangle.
    default:
        painter.drawRect(shape.adjusted(10, 0, -10, 0));
    }
    painter.setPen(base.darker(250));
    // The two caption bands lie below the shape, which ends above y = 130. The shown picture
    // number counts from 1, Index from 0.
    DrawCaption(painter, QRect(5, 140, PictureSize - 10, 28), Product.Number, 18);
    DrawCaption(painter, QRect(5, 168, PictureSize - 10, 28), QString("фото %1").arg(Index + 1), 13);
    // The painter has to finish before the image is encoded.
    painter.end();
    return ToJpeg(image);
}

QByteArray MakeNoImagePicture()
{
    QImage image(PictureSize, PictureSize, QImage::Format_RGB32);
    image.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 4));
    painter.drawRect(image.rect().adjusted(20, 20, -20, -20));
    painter.setPen(QColor(0x90, 0x90, 0x90));
    DrawCaption(painter, image.rect(), "Нет изображения", 20);
    painter.end();
    return ToJpeg(image);
}

// Index only picks the colour here; the layout is the same for every banner.
QByteArray MakeBannerPicture(const QString &Headline, int Index)
{
    const QColor base = BranchColors[Index % std::size(BranchColors)];
    QImage image(600, 150, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 600, 0);
    gradient.setColorAt(0, base.darker(130));
    gradient.setColorAt(1, base.lighter(150));
    // The gradient covers the whole image. This is needed because a new QImage has undefined
    // pixels and is not filled beforehand.
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 60));
    // The circle reaches from y = -35 to 185 and past the right edge, so the image cuts it off on
    // three sides.
    painter.drawEllipse(QPoint(520, 75), 110, 110);
    painter.setPen(Qt::white);
    DrawCaption(painter, image.rect().adjusted(20, 10, -120, -10), Headline, 30);
    painter.end();
    return ToJpeg(image);
}

QByteArray MakeLogoPicture(const QString &CompanyName)
{
    QImage image(400, 150, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(BranchColors[0].darker(130), 6));
    painter.setBrush(BranchColors[0]);
    painter.drawRoundedRect(QRect(20, 35, 80, 80), 16, 16);
    painter.setPen(BranchColors[0].darker(160));
    DrawCaption(painter, QRect(110, 20, 280, 110), CompanyName, 28);
    painter.end();
    return Encode(image, "PNG");
}

// The ARGB format and transparent fill keep the corners outside the rounded square see-through.
QByteArray MakeIconPicture()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(BranchColors[0].darker(150), 2));
    painter.setBrush(BranchColors[0]);
    painter.drawRoundedRect(QRect(2, 2, 28, 28), 6, 6);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawRect(QRect(8, 9, 16, 3));
    painter.drawRect(QRect(8, 15, 16, 3));
    painter.drawRect(QRect(8, 21, 10, 3));
    painter.end();
    // The ICO writer is an optional image plugin of Qt. Without it the bytes are PNG, so a caller
    // can't assume the ICO format.
    const QByteArray ico = Encode(image, "ICO");
    return ico.isEmpty() ? Encode(image, "PNG") : ico;
}
