// The listener of painted texts and the mapping of a painter's report into its widget's coordinates.
#include "controls/uPaintedText.h"

#include <QPaintDevice>
#include <QPainter>
#include <QWidget>
#include <algorithm>

TPaintedTextListener *PaintedTextListener = nullptr;

void ReportPaintedText(const QPainter &Painter, TPaintedText Text)
{
    if (!PaintedTextListener)
        return;
    QPaintDevice *Device = Painter.device();
    // When painting goes to another device, such as a pixmap, Text.Widget stays as the caller set
    // it.
    if (Device && Device->devType() == QInternal::Widget)
        Text.Widget = static_cast<QWidget *>(Device);
    // The clip's bounds are in the painter's logical coordinates, so they are intersected before
    // the mapping below.
    if (Painter.hasClipping())
        Text.Room &= Painter.clipBoundingRect().toAlignedRect();
    const QTransform &World = Painter.worldTransform();
    if (!World.isIdentity()) {
        Text.Room = World.mapRect(Text.Room);
        // A null rectangle stays null; mapping could give it a position.
        if (!Text.Painted.isNull())
            Text.Painted = World.mapRect(Text.Painted);
    }
    (*PaintedTextListener)(Text);
}

void NoteElided(TPaintedText &Text, const QString &Shown)
{
    if (Shown == Text.Text)
        return;
    Text.Elided = true;
    // The last character of Shown is taken as the ellipsis: "Diesel engine" shown as "Diesel…"
    // loses " engine". An empty Shown loses the whole text.
    Text.Lost = Text.Text.mid(std::max<qsizetype>(0, Shown.size() - 1));
}

TPaintedTextWatch::TPaintedTextWatch(TPaintedTextListener Listener)
    : FListener(std::move(Listener)), FPrevious(PaintedTextListener)
{
    // The global points into this object, so watches must end in the reverse order of their
    // creation.
    PaintedTextListener = &FListener;
}

TPaintedTextWatch::~TPaintedTextWatch()
{
    PaintedTextListener = FPrevious;
}
