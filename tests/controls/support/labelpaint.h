// Whether an HTML label paints its whole caption, judged by what it paints: the label drawn at its own size against
// the same caption drawn by a label with room to spare.
#pragma once

#include "controls/usHtmlLabel.h"

#include <QImage>
#include <QPainter>

namespace labelpaint
{

inline QImage Painted(const TsHtmlLabel &Label, QSize Size)
{
    TsHtmlLabel Copy;
    Copy.setFont(Label.font());
    Copy.setPalette(Label.palette());
    Copy.SetAutoSize(false);
    Copy.SetWordWrap(Label.WordWrap());
    Copy.SetImages(Label.Images());
    Copy.SetCaption(Label.Caption());
    Copy.resize(Size);
    QImage Image(Size, QImage::Format_ARGB32);
    Image.fill(Qt::white);
    Copy.render(&Image);
    return Image;
}

// True when the label (laid out from its top) paints at its size all that it paints with Room pixels more below it:
// the rows it has agree, and the roomy label paints nothing in the rows the label lacks.
inline bool PaintsWholeCaption(const TsHtmlLabel &Label, int Room = 400)
{
    const QImage Shown = Painted(Label, Label.size());
    const QImage Roomy = Painted(Label, QSize(Label.width(), Label.height() + Room));
    if (Roomy.copy(0, 0, Shown.width(), Shown.height()) != Shown)
        return false;
    for (int Y = Shown.height(); Y < Roomy.height(); ++Y)
        for (int X = 0; X < Roomy.width(); ++X)
            if (Roomy.pixel(X, Y) != Roomy.pixel(0, Roomy.height() - 1))
                return false;
    return true;
}

} // namespace labelpaint
