// The button glyphs of the entries and of the grid editor's select button, drawn once and registered as named PNG
// resources.
#include "controls/uEditBtnEx.h"

#include "platform/uNamedResources.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

namespace
{

const QColor GlyphColor(64, 64, 64);

QImage NewGlyph(int Width, int Height)
{
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A small triangle pointing down.
QImage DropDownGlyph()
{
    QImage image = NewGlyph(9, 5);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(GlyphColor);
    painter.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(9, 0), QPointF(4.5, 5)}));
    return image;
}

// A calendar sheet with two rings and a grid of days.
QImage DateGlyph()
{
    QImage image = NewGlyph(14, 14);
    QPainter painter(&image);
    painter.setPen(GlyphColor);
    painter.setBrush(Qt::white);
    painter.drawRect(0, 2, 13, 11);
    painter.fillRect(1, 3, 12, 3, QColor(55, 149, 223));
    painter.drawLine(3, 0, 3, 3);
    painter.drawLine(10, 0, 10, 3);
    for (int y = 7; y <= 11; y += 2)
        for (int x = 2; x <= 11; x += 3)
            painter.fillRect(x, y, 2, 1, GlyphColor);
    return image;
}

// Three dots: the select button of the grid's in-place editor, which opens the owner's choice.
QImage SelectGlyph()
{
    QImage image = NewGlyph(11, 3);
    QPainter painter(&image);
    for (int x = 0; x <= 8; x += 4)
        painter.fillRect(x, 0, 3, 3, GlyphColor);
    return image;
}

QByteArray PngOf(const QImage &Image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Image.save(&buffer, "PNG");
    return data;
}

} // namespace

void RegisterEditButtonGlyphs()
{
    static const bool registered = [] {
        RegisterNamedResource(QStringLiteral("EDITBUTTONEXDROPDOWN"), QStringLiteral("PNG"), PngOf(DropDownGlyph()));
        RegisterNamedResource(QStringLiteral("EDITBUTTONEXDATE"), QStringLiteral("PNG"), PngOf(DateGlyph()));
        RegisterNamedResource(QStringLiteral("VTG_BTNSELECT"), QStringLiteral("PNG"), PngOf(SelectGlyph()));
        return true;
    }();
    Q_UNUSED(registered);
}
