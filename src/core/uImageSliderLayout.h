// Geometry of the image slider: where its previews go, the area of the large picture, and how a picture is fitted
// into an area keeping its proportions. Pure arithmetic, so the slider and the picture loader compute the same sizes.
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

namespace SliderGeometry
{
// Free border inside the slider's frame, and the room between two previews.
inline constexpr int Margin = 2;
inline constexpr int PreviewGap = 2;
// Nothing is drawn while the client is this wide or high, or less.
inline constexpr int MinClientSize = 10;
} // namespace SliderGeometry

// The rectangle of a W x H picture fitted into Area, centred in it. A picture larger than the area in either
// direction, or any picture when Stretch is set, is scaled to fill the area as far as its proportions allow; a smaller
// picture without Stretch keeps its size. Sizes are whole pixels. An empty picture or area gives an empty rectangle.
QRect FitPicture(QSize Picture, const QRect &Area, bool Stretch);

struct TSliderLayout {
    bool Drawable = false;       // the client is large enough to draw anything
    std::vector<QRect> Previews; // one per picture, in order; empty with fewer than two pictures
    QRect PictureArea;           // the area the selected picture is fitted into
};

// The layout of a slider of Client size holding Count pictures: with two or more pictures a centred row of previews at
// the top, each (client width - 4) / Count wide but at most PreviewWidth, PreviewHeight high and PreviewGap apart;
// below it (or from the top without previews) the picture area, client width - 4 by the height that remains - 4.
TSliderLayout SliderLayout(QSize Client, int Count, int PreviewWidth, int PreviewHeight);

// The picture inside a preview rectangle: one pixel of frame on each side.
inline QRect PreviewPictureRect(const QRect &Preview)
{
    return Preview.adjusted(1, 1, -1, -1);
}
