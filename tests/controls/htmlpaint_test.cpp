// Mini-HTML drawn with QPainter into an image: colours, backgrounds, rules, waves and image-list pictures land
// where the layout puts them, and the painter gets its font and pen back.
#include "controls/htmldrawing.h"
#include "controls/htmlqtcanvas.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace
{

class HtmlPaint : public ::testing::Test
{
protected:
    // Draws Text into a white 200 x 60 image and returns the result of the call.
    THTMLDrawResult Paint(const QString &Text, const THTMLDrawParams &Params = {})
    {
        Image.fill(Qt::white);
        QPainter Painter(&Image);
        Painter.setFont(BaseFont);
        Painter.setPen(Qt::black);
        THTMLQtCanvas Canvas(Painter, clWhite);
        THTMLDrawResult R;
        DrawHTMLText(Canvas, Text, Image.rect(), Params, R);
        return R;
    }
    int Count(const QColor &Color, const QRect &Area) const
    {
        int N = 0;
        for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
            for (int X = Area.left(); X <= Area.right(); ++X)
                N += Image.pixelColor(X, Y) == Color ? 1 : 0;
        return N;
    }
    // Pixels clearly tinted red (text is antialiased, so few are pure red).
    int Reddish(const QRect &Area) const
    {
        int N = 0;
        for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
            for (int X = Area.left(); X <= Area.right(); ++X) {
                const QColor C = Image.pixelColor(X, Y);
                N += C.red() > C.green() + 80 && C.red() > C.blue() + 80 ? 1 : 0;
            }
        return N;
    }
    int LineHeight() const { return QFontMetrics(BaseFont, &Image).height(); }

    QFont BaseFont = QFont("DejaVu Sans", 10);
    QImage Image = QImage(200, 60, QImage::Format_RGB32);
};

TEST_F(HtmlPaint, TextColoursAndBackgrounds)
{
    Paint("<font color=\"clRed\">XXXX</font>");
    EXPECT_GT(Reddish(Image.rect()), 10);
    EXPECT_EQ(Count(Qt::black, Image.rect()), 0);
    Paint("XXXX");
    EXPECT_EQ(Reddish(Image.rect()), 0);

    Paint("<font bgcolor=\"clYellow\">WW</font>");
    EXPECT_GT(Count(Qt::yellow, QRect(0, 0, 40, LineHeight())), 20);
    EXPECT_EQ(Count(Qt::yellow, QRect(0, LineHeight(), 200, 60 - LineHeight())), 0);

    Paint("<body bgcolor=\"#00FF00\">x");
    EXPECT_EQ(Image.pixelColor(150, 50), QColor(Qt::green));

    // Selected text ignores colour tags.
    THTMLDrawParams Params;
    Params.Selected = true;
    Paint("<font color=\"clRed\">XXXX</font>", Params);
    EXPECT_EQ(Reddish(Image.rect()), 0);
}

TEST_F(HtmlPaint, RulesAndWaves)
{
    Paint("x<hr color=\"clBlue\">y");
    const int Row = LineHeight();
    EXPECT_EQ(Count(Qt::blue, QRect(1, Row, 199, 1)), 199);

    Paint("<e>word</e>");
    EXPECT_GT(Count(Qt::red, QRect(0, Row - 2, 60, 5)), 10);
    Paint("word");
    EXPECT_EQ(Reddish(Image.rect()), 0);
}

TEST_F(HtmlPaint, ImageListPicturesAndPainterState)
{
    TImageList Images(16, 16);
    QPixmap Pixmap(16, 16);
    Pixmap.fill(Qt::blue);
    Images.Add(Pixmap);
    THTMLDrawParams Params;
    Params.ImageList = &Images;
    Paint("<img src=\"idx:0\"> text", Params);
    EXPECT_EQ(Image.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(Image.pixelColor(16, 15), QColor(Qt::blue));
    EXPECT_EQ(Image.pixelColor(17, 5), QColor(Qt::white));
    Params.Print = true;
    Paint("<img src=\"idx:0\"> text", Params);
    EXPECT_EQ(Count(Qt::blue, Image.rect()), 0);

    Image.fill(Qt::white);
    QPainter Painter(&Image);
    Painter.setFont(BaseFont);
    Painter.setPen(QColor(1, 2, 3));
    {
        THTMLQtCanvas Canvas(Painter, clWhite);
        THTMLDrawResult R;
        DrawHTMLText(Canvas, "<font size=\"20\" color=\"clRed\"><b>big</b></font>", Image.rect(), {}, R);
        EXPECT_EQ(Canvas.Font().Size, 10);
        EXPECT_FALSE(Canvas.Font().Bold);
    }
    EXPECT_EQ(Painter.font(), BaseFont);
    EXPECT_EQ(Painter.pen().color(), QColor(1, 2, 3));
}

TEST_F(HtmlPaint, ControlPlaceholders)
{
    // Every placeholder type, with and without a value, in underlined struck-out text (an empty value there once
    // crashed the glyph drawing).
    for (const char *Type : {"edit", "mask", "password", "combo", "check", "radio", "button"}) {
        for (const char *Value : {"", "v&amp;1"}) {
            const QString Text = QString("<s><u><control type=\"%1\" width=\"60\" value=\"%2\">").arg(Type, Value);
            Paint(Text);
            EXPECT_LT(Count(Qt::white, QRect(0, 0, 62, LineHeight() + 6)), 62 * (LineHeight() + 6)) << Type;
        }
    }
}

TEST_F(HtmlPaint, RightAlignedTextEndingInBlanksPaintsAsWithoutThem)
{
    // A grid footer's total ends in two blanks; it must paint whole at the right edge, as the bare number does.
    for (const bool WordWrap : {false, true}) {
        THTMLDrawParams Params;
        Params.WordWrap = WordWrap;
        Paint("<p align=\"right\"><font size=\"9px\"><b>17990.30</b></font></p>", Params);
        const QImage Bare = Image.copy();
        Paint("<p align=\"right\"><font size=\"9px\"><b>17990.30  </b></font></p>", Params);
        EXPECT_EQ(Image, Bare) << "wrap " << WordWrap;
        EXPECT_LT(Count(Qt::white, QRect(150, 0, 50, LineHeight())), 50 * LineHeight()) << "wrap " << WordWrap;
    }
}

TEST_F(HtmlPaint, MeasuresWithRealFonts)
{
    const QFontMetrics Metrics(BaseFont, &Image);
    THTMLQtCanvas Canvas(BaseFont, &Image);
    THTMLDrawParams Params;
    Params.MeasureOnly = true;
    THTMLDrawResult R;
    DrawHTMLText(Canvas, "one<br>two", QRect(0, 0, 200, 60), Params, R);
    EXPECT_EQ(R.Height, 2 * Metrics.height());
    EXPECT_EQ(R.Width, qMax(Metrics.horizontalAdvance("one"), Metrics.horizontalAdvance("two")));
    // The trailing blank of a line does not count; "&&" measures as one ampersand.
    DrawHTMLText(Canvas, "a&amp;b ", QRect(0, 0, 200, 60), Params, R);
    EXPECT_EQ(R.Width, Metrics.horizontalAdvance("a&b"));
}

} // namespace
