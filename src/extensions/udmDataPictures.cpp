// The built-in pictures: the loading animation's frames, the check marks, the pictures the program's texts name
// (success, error, customer, cart, filter ...) and a distinct pictogram for every other index.
#include "extensions/udmDataPictures.h"

#include "platform/uNamedResources.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>

namespace
{

QImage Blank(int Size)
{
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void Prepare(QPainter &Painter, int Size)
{
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.scale(Size / 16.0, Size / 16.0);
}

QImage CheckMark(int Size, QColor Color)
{
    QImage image = Blank(Size);
    QPainter painter(&image);
    Prepare(painter, Size);
    painter.setPen(QPen(Color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    return image;
}

QImage Cross(int Size, QColor Color)
{
    QImage image = Blank(Size);
    QPainter painter(&image);
    Prepare(painter, Size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color);
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    painter.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    return image;
}

QImage Person(int Size)
{
    QImage image = Blank(Size);
    QPainter painter(&image);
    Prepare(painter, Size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(19, 109, 177));
    painter.drawEllipse(QRectF(5, 1.5, 6, 6));
    painter.drawRoundedRect(QRectF(2.5, 8.5, 11, 6.5), 3, 3);
    return image;
}

QImage Cart(int Size)
{
    QImage image = Blank(Size);
    QPainter painter(&image);
    Prepare(painter, Size);
    painter.setPen(QPen(QColor(40, 40, 40), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF(
        {QPointF(1, 2.5), QPointF(3.5, 2.5), QPointF(5, 10.5), QPointF(13, 10.5), QPointF(14.5, 5), QPointF(4, 5)}));
    painter.setBrush(QColor(40, 40, 40));
    painter.drawEllipse(QPointF(6, 13.5), 1.2, 1.2);
    painter.drawEllipse(QPointF(12, 13.5), 1.2, 1.2);
    return image;
}

QImage Funnel(int Size)
{
    QImage image = Blank(Size);
    QPainter painter(&image);
    Prepare(painter, Size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(19, 109, 177));
    painter.drawPolygon(QPolygonF(
        {QPointF(1.5, 2), QPointF(14.5, 2), QPointF(9.5, 8), QPointF(9.5, 14), QPointF(6.5, 12), QPointF(6.5, 8)}));
    return image;
}

QImage Warning(int Size)
{
    QImage image = Blank(Size);
    QPainter painter(&image);
    Prepare(painter, Size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 150, 0));
    painter.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15.5, 14.5), QPointF(0.5, 14.5)}));
    painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(8, 5.5), QPointF(8, 10));
    painter.drawPoint(QPointF(8, 12.5));
    return image;
}

// A pictogram of its own for any other index: a rounded tile in a colour of the index with a small mark.
QImage Pictogram(int Size, int Index)
{
    QImage image = Blank(Size);
    QPainter painter(&image);
    Prepare(painter, Size);
    const QColor color = QColor::fromHsv((Index * 47) % 360, 150, 190);
    painter.setPen(QPen(color.darker(130), 1));
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    painter.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
    switch (Index % 4) {
    case 0:
        painter.drawLine(QPointF(5, 6), QPointF(11, 6)), painter.drawLine(QPointF(5, 10), QPointF(11, 10));
        break;
    case 1:
        painter.drawEllipse(QPointF(8, 8), 3, 3);
        break;
    case 2:
        painter.drawLine(QPointF(8, 4.5), QPointF(8, 11.5)), painter.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
        break;
    default:
        painter.drawRect(QRectF(5, 5, 6, 6));
    }
    return image;
}

// Frame Index of the loading animation: eight dots, the lit one moving round.
QImage LoadingFrame(int Index)
{
    QImage image = Blank(16);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
        const double angle = i * M_PI / 4;
        const int age = (Index - i + 8) % 8;
        painter.setBrush(QColor(19, 109, 177, 255 - age * 28));
        painter.drawEllipse(QPointF(8 + 5.5 * std::sin(angle), 8 - 5.5 * std::cos(angle)), 1.6, 1.6);
    }
    return image;
}

// Check images: a box unchecked, checked and greyed, each normal, hot, pressed and disabled, then radio buttons.
QImage CheckFrame(int Index)
{
    QImage image = Blank(16);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool radio = Index >= 12;
    const int state = (radio ? Index - 12 : Index) / 4; // 0 unchecked, 1 checked, 2 greyed
    const int look = Index % 4;                         // normal, hot, pressed, disabled
    const QColor frame = look == 3 ? QColor(170, 170, 170) : look == 1 ? QColor(19, 109, 177) : QColor(90, 90, 90);
    painter.setPen(QPen(frame, 1));
    painter.setBrush(look == 2 ? QColor(225, 235, 245) : QColor(Qt::white));
    if (radio)
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    else
        painter.drawRect(QRectF(2.5, 2.5, 11, 11));
    painter.setPen(QPen(look == 3 ? QColor(170, 170, 170) : QColor(30, 30, 30), 1.8));
    if (state == 1 && !radio)
        painter.drawPolyline(QPolygonF({QPointF(5, 8), QPointF(7, 10.5), QPointF(11, 5.5)}));
    else if (state == 1)
        painter.setBrush(painter.pen().color()), painter.drawEllipse(QPointF(8, 8), 2.5, 2.5);
    else if (state == 2)
        painter.fillRect(QRectF(5.5, 5.5, 5, 5), QColor(150, 150, 150));
    return image;
}

QByteArray Png(const QImage &Image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Image.save(&buffer, "PNG");
    return data;
}

QImage NewsDate(QColor Color)
{
    QImage image(115, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color);
    QPainterPath tag;
    tag.addRoundedRect(QRectF(0, 2, 103, 28), 4, 4);
    tag.moveTo(103, 8);
    tag.lineTo(114, 16);
    tag.lineTo(103, 24);
    painter.drawPath(tag.simplified());
    return image;
}

QImage NewsLink()
{
    QImage image(15, 14, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(19, 109, 177), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(2, 7), QPointF(12, 7));
    painter.drawPolyline(QPolygonF({QPointF(8, 3), QPointF(12.5, 7), QPointF(8, 11)}));
    return image;
}

} // namespace

int BuiltInPictureCount(TBuiltInList List)
{
    static constexpr std::array<int, 5> Counts = {123, 18, 33, 8, 26};
    return Counts[std::size_t(List)];
}

QImage BuiltInPicture(TBuiltInList List, int Index)
{
    const int size = List == TBuiltInList::Toolbar32 ? 32 : 16;
    switch (List) {
    case TBuiltInList::LoadingImages:
        return LoadingFrame(Index);
    case TBuiltInList::CheckImages:
        return CheckFrame(Index);
    default:
        break;
    }
    // The pictures the program's texts name by index.
    switch (Index) {
    case 11:
        return CheckMark(size, QColor(30, 150, 60));
    case 12:
        return List == TBuiltInList::Icons16 ? Funnel(size) : Cross(size, QColor(200, 40, 40));
    case 13:
        return Person(size);
    case 21:
        return Warning(size);
    case 23:
        return Cart(size);
    default:
        return Pictogram(size, Index);
    }
}

void RegisterNewsPictures()
{
    const QString type = QStringLiteral("PNG");
    RegisterNamedResource(QStringLiteral("news-date"), type, Png(NewsDate(QColor(19, 109, 177))));
    RegisterNamedResource(QStringLiteral("news-date-orange"), type, Png(NewsDate(QColor(240, 140, 20))));
    RegisterNamedResource(QStringLiteral("news-date-red"), type, Png(NewsDate(QColor(210, 40, 40))));
    RegisterNamedResource(QStringLiteral("news-link"), type, Png(NewsLink()));
}
