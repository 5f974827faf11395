// The built-in pictures: the icons of the picture lists from the program's resources (see resources/icons/icons.txt),
// the loading animation cut from its strip of frames, and the check boxes and news pictures drawn here.
#include "extensions/udmDataPictures.h"

#include "platform/uNamedResources.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <array>

namespace
{

// A new QImage has undefined pixels, so the fill is what makes it transparent.
QImage Blank(int Size)
{
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The names are folder names in the resource paths built by BuiltInPicture, so they must match the
// folders under ":/icons" exactly.
QString ListName(TBuiltInList List)
{
    switch (List) {
    case TBuiltInList::Icons16:
        return QStringLiteral("Icons16");
    case TBuiltInList::Toolbar32:
        return QStringLiteral("Toolbar32");
    case TBuiltInList::Toolbar16:
        return QStringLiteral("Toolbar16");
    case TBuiltInList::LoadingImages:
        return QStringLiteral("LoadingImages");
    default:
        return QStringLiteral("CheckImages");
    }
}

// Image at Size pixels square (a missing resource gives a transparent picture).
QImage AtSize(const QImage &Image, int Size)
{
    if (Image.isNull())
        return Blank(Size);
    QImage result = Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Pictures already at the right size skip the smooth scaling, which would only cost time.
    if (result.size() != QSize(Size, Size))
        result = result.scaled(Size, Size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return result;
}

// Frame Index of the loading animation (eight frames), taken evenly from the theme's picture of 16-pixel frames in
// rows, after its first (resting) frame.
QImage LoadingFrame(int Index)
{
    // Loaded on the first call and kept, so the strip is decoded once for all frames.
    static const QImage Frames(QStringLiteral(":/icons/LoadingImages/strip.png"));
    const int columns = Frames.width() / 16;
    // The resting frame is not counted. A strip of 128 × 64 has 8 columns and 4 rows, hence 31
    // moving frames. A missing strip gives -1 and a strip of one frame gives 0; both lead to the
    // blank picture below.
    const int moving = columns * (Frames.height() / 16) - 1;
    if (moving < 1)
        return Blank(16);
    const int count = BuiltInPictureCount(TBuiltInList::LoadingImages);
    // Index is first wrapped into 0 to 7, negative values included (-1 becomes 7), then spread
    // over the moving frames. With 31 of them, index 0 takes frame 1 and index 7 takes 1 + 7 * 31
    // / 8 = 28. The multiplication has to come before the division, or the integer result would
    // lose the even spacing.
    const int frame = 1 + (Index % count + count) % count * moving / count;
    // The frame number is turned into a place in the strip: with 8 columns frame 28 lies in column
    // 4 of row 3, at pixel (64, 48).
    return AtSize(Frames.copy(frame % columns * 16, frame / columns * 16, 16, 16), 16);
}

// Check images: a box unchecked, checked and greyed, each normal, hot, pressed and disabled, then radio buttons.
QImage CheckFrame(int Index)
{
    QImage image = Blank(16);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool radio = Index >= 12;
    // Four looks belong to each state. Index 6 is a checked box, pressed; index 17 is a radio
    // button with state 1 and look 1, checked and hot.
    const int state = (radio ? Index - 12 : Index) / 4; // 0 unchecked, 1 checked, 2 greyed
    // Needs no correction for radio buttons, because their first index, 12, is a multiple of 4.
    const int look = Index % 4;                         // normal, hot, pressed, disabled
    const QColor frame = look == 3 ? QColor(170, 170, 170) : look == 1 ? QColor(19, 109, 177) : QColor(90, 90, 90);
    painter.setPen(QPen(frame, 1));
    painter.setBrush(look == 2 ? QColor(225, 235, 245) : QColor(Qt::white));
    if (radio)
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    else
        painter.drawRect(QRectF(2.5, 2.5, 11, 11));
    // The second pen is for the mark, not the frame; the dot of a checked radio button takes its
    // fill from this pen too.
    painter.setPen(QPen(look == 3 ? QColor(170, 170, 170) : QColor(30, 30, 30), 1.8));
    if (state == 1 && !radio)
        painter.drawPolyline(QPolygonF({QPointF(5, 8), QPointF(7, 10.5), QPointF(11, 5.5)}));
    else if (state == 1)
        painter.setBrush(painter.pen().color()), painter.drawEllipse(QPointF(8, 8), 2.5, 2.5);
    else if (state == 2)
        painter.fillRect(QRectF(5.5, 5.5, 5, 5), QColor(150, 150, 150));
    return image;
}

// Encodes in memory: the buffer writes straight into data.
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
    // Without a pen only the filled shape is drawn, so no outline widens it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color);
    QPainterPath tag;
    // The body is centred on y = 16, the height of the arrow's tip, so both must be moved
    // together.
    tag.addRoundedRect(QRectF(0, 2, 103, 28), 4, 4);
    tag.moveTo(103, 8);
    tag.lineTo(114, 16);
    tag.lineTo(103, 24);
    // The body and the arrow are two outlines that meet at x = 103; simplified() merges them, so
    // no seam shows between them.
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
    // The tip lies on the shaft's line at y = 7, half the height of the picture.
    painter.drawPolyline(QPolygonF({QPointF(8, 3), QPointF(12.5, 7), QPointF(8, 11)}));
    return image;
}

} // namespace

int BuiltInPictureCount(TBuiltInList List)
{
    // The order is that of TBuiltInList, whose value is used as the index without a check. A list
    // added to the enumeration needs its count here at the same place.
    static constexpr std::array<int, 5> Counts = {123, 18, 33, 8, 26};
    return Counts[std::size_t(List)];
}

QImage BuiltInPicture(TBuiltInList List, int Index)
{
    // These two lists return early: their pictures are made from the index by rules of their own
    // and not read from one file each.
    switch (List) {
    case TBuiltInList::LoadingImages:
        return LoadingFrame(Index);
    case TBuiltInList::CheckImages:
        return CheckFrame(Index);
    default:
        break;
    }
    const int size = List == TBuiltInList::Toolbar32 ? 32 : 16;
    if (Index < 0 || Index >= BuiltInPictureCount(List))
        return Blank(size);
    // Picture 5 of Toolbar32 is ":/icons/Toolbar32/5.png". A file that is missing loads as a null
    // image, which AtSize replaces with a transparent one.
    return AtSize(QImage(QStringLiteral(":/icons/%1/%2.png").arg(ListName(List)).arg(Index)), size);
}

void RegisterNewsPictures()
{
    // The pictures are registered as encoded PNG bytes, so this type has to agree with the format
    // Png writes.
    const QString type = QStringLiteral("PNG");
    RegisterNamedResource(QStringLiteral("news-date"), type, Png(NewsDate(QColor(19, 109, 177))));
    RegisterNamedResource(QStringLiteral("news-date-orange"), type, Png(NewsDate(QColor(240, 140, 20))));
    RegisterNamedResource(QStringLiteral("news-date-red"), type, Png(NewsDate(QColor(210, 40, 40))));
    RegisterNamedResource(QStringLiteral("news-link"), type, Png(NewsLink()));
}
