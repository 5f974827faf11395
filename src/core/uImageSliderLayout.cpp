// Geometry of the image slider (see uImageSliderLayout.h).
#include "core/uImageSliderLayout.h"

#include <algorithm>
#include <cmath>

namespace
{

// A * B / C rounded to the nearest whole pixel, at least 1.
int Scale(qint64 A, qint64 B, qint64 C)
{
    // A very flat picture still gets a visible line: 1000 x 1 fitted to width 100 gives 0.1, which
    // rounds to 0 and is raised to 1.
    return std::max<int>(1, int(std::llround(double(A) * double(B) / double(C))));
}

} // namespace

QRect FitPicture(QSize Picture, const QRect &Area, bool Stretch)
{
    const qint64 W = Picture.width(), H = Picture.height();
    const int A = Area.width(), B = Area.height();
    if (W <= 0 || H <= 0 || A <= 0 || B <= 0)
        return {};
    int Width = int(W), Height = int(H);
    if (Stretch || W > A || H > B) {
        // The longer side is fitted first, and the other side takes over if it would overflow. For
        // 400 x 300 in an area of 200 x 100, width 200 gives height 150, so height becomes 100 and
        // width 133.
        if (W < H) {
            Height = B;
            Width = Scale(W, B, H);
            if (Width > A) {
                Width = A;
                Height = Scale(A, H, W);
            }
        } else {
            Width = A;
            Height = Scale(A, H, W);
            if (Height > B) {
                Height = B;
                Width = Scale(W, B, H);
            }
        }
        Width = std::min(Width, A);
        Height = std::min(Height, B);
    }
    return QRect(Area.left() + (A - Width) / 2, Area.top() + (B - Height) / 2, Width, Height);
}

TSliderLayout SliderLayout(QSize Client, int Count, int PreviewWidth, int PreviewHeight)
{
    using namespace SliderGeometry;
    TSliderLayout Layout;
    if (Client.width() <= MinClientSize || Client.height() <= MinClientSize)
        return Layout;
    Layout.Drawable = true;
    const int Inner = Client.width() - 2 * Margin;
    int Top = Margin;
    if (Count >= 2 && PreviewWidth > 0 && PreviewHeight > 0) {
        // The pitch is one preview plus its gap. Client width 400, five pictures and PreviewWidth
        // 100 give min(396 / 5, 102) = 79, so each preview is 77 wide, the row 393, and it starts
        // at x = 3.
        const int Pitch = std::min(Inner / Count, PreviewWidth + PreviewGap);
        const int Width = std::max(1, Pitch - PreviewGap);
        const int Row = Count * Pitch - PreviewGap;
        const int Left = (Client.width() - Row) / 2;
        Layout.Previews.reserve(std::size_t(Count));
        for (int i = 0; i < Count; ++i)
            Layout.Previews.emplace_back(Left + i * Pitch, Margin, Width, PreviewHeight);
        Top += PreviewHeight + PreviewGap;
    }
    // A client too low for the preview row gets height 0 here, which FitPicture answers with an
    // empty rectangle.
    Layout.PictureArea = QRect(Margin, Top, Inner, std::max(0, Client.height() - Top - Margin));
    return Layout;
}
