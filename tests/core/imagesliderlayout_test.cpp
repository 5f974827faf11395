// Tests of the image slider's geometry: fitting a picture into an area and placing the previews.
#include "core/uImageSliderLayout.h"

#include <gtest/gtest.h>

namespace
{

struct TFitCase {
    QSize Picture;
    QRect Area;
    bool Stretch;
    QRect Expected;
};

TEST(ImageSliderLayout, FitPictureKeepsProportionsAndCentres)
{
    const TFitCase Cases[] = {
        // Wider than high, larger than the area: full width, height by proportion, centred vertically.
        {{400, 200}, {0, 0, 200, 200}, false, {0, 50, 200, 100}},
        // Higher than wide: full height, width by proportion, centred horizontally.
        {{100, 400}, {0, 0, 200, 200}, false, {75, 0, 50, 200}},
        // Wide picture in a flat area: width A would give a height above B, so height B and width by proportion.
        {{300, 200}, {0, 0, 300, 100}, false, {75, 0, 150, 100}},
        // Tall picture in a narrow area: height B would give a width above A, so width A.
        {{100, 200}, {0, 0, 40, 200}, false, {0, 60, 40, 80}},
        // A small picture keeps its size without stretching, and fills the area with it.
        {{50, 20}, {10, 10, 100, 100}, false, {35, 50, 50, 20}},
        {{50, 20}, {10, 10, 100, 100}, true, {10, 40, 100, 40}},
        // A square picture in a square area fills it exactly.
        {{640, 640}, {2, 2, 96, 96}, true, {2, 2, 96, 96}},
        // Only one direction too large is enough to scale.
        {{120, 10}, {0, 0, 100, 100}, false, {0, 46, 100, 8}},
        // Extreme proportions never give a zero size.
        {{10000, 1}, {0, 0, 100, 100}, true, {0, 49, 100, 1}},
        // Empty picture or area: nothing to draw.
        {{0, 10}, {0, 0, 100, 100}, true, {}},
        {{10, 10}, {0, 0, 0, 100}, true, {}},
    };
    for (const TFitCase &Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Picture.width() << "x" << Case.Picture.height() << " into "
                                        << Case.Area.width() << "x" << Case.Area.height());
        EXPECT_EQ(FitPicture(Case.Picture, Case.Area, Case.Stretch), Case.Expected);
    }
}

TEST(ImageSliderLayout, FittedPictureStaysInsideTheArea)
{
    // Random sizes: the result always lies inside the area, touches it on at least one axis when scaled, and keeps
    // the picture's proportions to within a pixel of rounding.
    unsigned Seed = 7;
    auto Next = [&](int Max) {
        Seed = Seed * 1103515245u + 12345u;
        return 1 + int((Seed >> 8) % unsigned(Max));
    };
    for (int i = 0; i < 2000; ++i) {
        const QSize Picture(Next(5000), Next(5000));
        const QRect Area(Next(20), Next(20), Next(800), Next(800));
        const QRect Fit = FitPicture(Picture, Area, true);
        ASSERT_TRUE(Area.contains(Fit)) << i;
        EXPECT_TRUE(Fit.width() == Area.width() || Fit.height() == Area.height()) << i;
        // One side is exact, the other is rounded to the nearest pixel (or kept at one pixel at least).
        const qint64 Skew = qint64(Fit.width()) * Picture.height() - qint64(Fit.height()) * Picture.width();
        if (Fit.width() > 1 && Fit.height() > 1)
            EXPECT_LE(std::abs(Skew), std::max(Picture.width(), Picture.height())) << i;
        // Centred: the free room on both sides differs by at most one pixel.
        EXPECT_LE(std::abs((Fit.left() - Area.left()) - (Area.right() - Fit.right())), 1) << i;
        EXPECT_LE(std::abs((Fit.top() - Area.top()) - (Area.bottom() - Fit.bottom())), 1) << i;
    }
}

TEST(ImageSliderLayout, OnePictureHasNoPreviewRow)
{
    const TSliderLayout Layout = SliderLayout({300, 200}, 1, 40, 40);
    EXPECT_TRUE(Layout.Drawable);
    EXPECT_TRUE(Layout.Previews.empty());
    EXPECT_EQ(Layout.PictureArea, QRect(2, 2, 296, 196));
}

TEST(ImageSliderLayout, PreviewsFormACentredRowAboveThePicture)
{
    // Three previews of at most 40 pixels, 2 apart: 3 * 42 - 2 = 124 wide, centred in 300.
    const TSliderLayout Layout = SliderLayout({300, 200}, 3, 40, 30);
    ASSERT_EQ(Layout.Previews.size(), 3u);
    EXPECT_EQ(Layout.Previews[0], QRect(88, 2, 40, 30));
    EXPECT_EQ(Layout.Previews[1], QRect(130, 2, 40, 30));
    EXPECT_EQ(Layout.Previews[2], QRect(172, 2, 40, 30));
    EXPECT_EQ(Layout.PictureArea, QRect(2, 34, 296, 164));
    EXPECT_EQ(PreviewPictureRect(Layout.Previews[0]), QRect(89, 3, 38, 28));
}

TEST(ImageSliderLayout, ManyPreviewsShareTheWidth)
{
    // Ten previews in 104 pixels: (104 - 4) / 10 = 10 per preview including the gap, all inside the client.
    const TSliderLayout Layout = SliderLayout({104, 100}, 10, 40, 40);
    ASSERT_EQ(Layout.Previews.size(), 10u);
    for (const QRect &Preview : Layout.Previews) {
        EXPECT_EQ(Preview.width(), 8);
        EXPECT_GE(Preview.left(), 2);
        EXPECT_LE(Preview.right(), 101);
    }
}

TEST(ImageSliderLayout, TinyClientDrawsNothing)
{
    for (const QSize Client : {QSize(10, 10), QSize(300, 10), QSize(10, 300), QSize(0, 0)}) {
        const TSliderLayout Layout = SliderLayout(Client, 3, 40, 40);
        EXPECT_FALSE(Layout.Drawable);
        EXPECT_TRUE(Layout.Previews.empty());
    }
    EXPECT_TRUE(SliderLayout({11, 11}, 0, 40, 40).Drawable);
}

} // namespace
