// Layout of the mini-HTML renderer on a fixed-metrics surface: measured sizes, line breaking, tags, columns,
// links and controls under a point, and bad input.
#include "controls/htmldrawing.h"
#include "support/htmltestcanvas.h"

#include <gtest/gtest.h>

namespace
{

// Characters are 7 pixels wide (8 when bold); a line of the 8-point base font is 14 pixels high.
THTMLDrawResult Measure(const QString &Text, int Width, bool WordWrap = true, TImageList *Images = nullptr)
{
    THTMLTestCanvas Canvas;
    THTMLDrawParams Params;
    Params.MeasureOnly = true;
    Params.WordWrap = WordWrap;
    Params.ImageList = Images;
    THTMLDrawResult Result;
    DrawHTMLText(Canvas, Text, QRect(0, 0, Width, 1000), Params, Result);
    return Result;
}

struct TSizeCase {
    const char *Text;
    int RectWidth;
    int Width;
    int Height;
};

TEST(HtmlLayout, MeasuredSizes)
{
    // The layout rectangle's left edge moves 1 pixel right, so a rectangle of width N gives lines of N - 1 pixels.
    const TSizeCase Cases[] = {
        {"Hello", 200, 35, 14},
        {"aaaa bbbb cccc", 51, 28, 42}, // wraps at blanks; the trailing blank does not count
        {"aaaa bbbb", 200, 63, 14},
        {"abcdefghij", 41, 70, 14},      // a word wider than the line stands alone on it
        {"aaaa<b>bbbb</b>", 41, 60, 14}, // a word split by tags is never broken
        {"<b>ab</b>cd efgh", 41, 30, 28},
        {"a<br>b", 200, 7, 28},
        {"<br>", 200, 0, 14},
        {"<font size=\"16px\">x</font>", 200, 7, 22},
        {"<font size=\"2\">x</font>y", 200, 14, 16},
        {"x<sub>2</sub>", 200, 14, 17}, // a quarter of the line height below
        {"x<sup>2</sup>", 200, 14, 17},
        {"a<z>hidden</z>b", 200, 14, 14},
        {"a&amp;b", 200, 21, 14},   // "&&" shows one ampersand
        {"&x", 200, 7, 14},         // a single ampersand is hidden
        {"&lt;b&gt;", 200, 21, 14}, // an encoded "<" never starts a tag
        {"a&nbsp;b", 200, 21, 14},
        {"<ind x=\"50\">a", 200, 57, 14},
        {"<ul><li>a<li>b</ul>", 200, 19, 42}, // UL ends its line; each LI item on a line of its own
        {"<ul><ul><li>a</ul></ul>", 200, 31, 42},
        {"<hr>x", 200, 7, 28},
        {"", 200, 0, 0},
        {"<b></b>", 200, 0, 14},
    };
    for (const TSizeCase &Case : Cases) {
        const THTMLDrawResult R = Measure(QString::fromUtf8(Case.Text), Case.RectWidth);
        EXPECT_EQ(R.Width, Case.Width) << Case.Text;
        EXPECT_EQ(R.Height, Case.Height) << Case.Text;
    }
}

TEST(HtmlLayout, WithoutWordWrapTheLineIsCut)
{
    // One run up to the next tag: wider than the line, but the first text, so it stays.
    THTMLDrawResult R = Measure("aaaa bbbb cccc", 41, false);
    EXPECT_EQ(R.Width, 98);
    EXPECT_EQ(R.Height, 14);
    // A later run that does not fit is kept (drawn with an ellipsis) and everything after it is dropped.
    R = Measure("aaaa <b>bbbb</b> cccc<br>next", 41, false);
    EXPECT_EQ(R.Width, 67);
    EXPECT_EQ(R.Height, 14);
    EXPECT_EQ(R.PlainText, "aaaa bbbb");

    THTMLTestCanvas Canvas;
    THTMLDrawParams Params;
    Params.WordWrap = false;
    DrawHTMLText(Canvas, "aaaa bbbb cccc", QRect(0, 0, 41, 100), Params, R);
    ASSERT_EQ(Canvas.Texts.size(), 1);
    EXPECT_TRUE(Canvas.Texts[0].Ellipsis);
    EXPECT_EQ(Canvas.Texts[0].Rect, QRect(1, 0, 40, 14));
}

TEST(HtmlLayout, PlainTextResult)
{
    EXPECT_EQ(Measure("<b>a</b> b<br>c&amp;d<z>e</z>", 200).PlainText, "a b\rc&&de");
}

TEST(HtmlLayout, ImageListPictures)
{
    TImageList Images(16, 16);
    QPixmap Pixmap(16, 16);
    Pixmap.fill(Qt::blue);
    Images.Add(Pixmap);
    EXPECT_EQ(Measure("<img src=\"idx:0\">x", 200, true, &Images).Width, 23);
    EXPECT_EQ(Measure("<img src=\"idx:0\">x", 200, true, &Images).Height, 16);
    EXPECT_EQ(Measure("<IMG src=\"IDX:0\" align=\"middle\"></img>x", 200, true, &Images).Width, 23);
    // Indexes outside the list, and no list at all, take no room.
    for (const char *Text : {"<img src=\"idx:-1\">x", "<img src=\"idx:5\">x", "<img src=\"idx:99999999999\">x"})
        EXPECT_EQ(Measure(Text, 200, true, &Images).Width, 7) << Text;
    EXPECT_EQ(Measure("<img src=\"idx:0\">x", 200).Width, 7);
    // A picture that does not fit after text moves to the next line.
    EXPECT_EQ(Measure("aaaa<img src=\"idx:0\">", 41, true, &Images).Height, 30);

    THTMLTestCanvas Canvas;
    THTMLDrawParams Params;
    Params.ImageList = &Images;
    THTMLDrawResult R;
    DrawHTMLText(Canvas, "<img src=\"idx:0\" ALIGN=\"MIDDLE\">x", QRect(0, 0, 200, 100), Params, R);
    ASSERT_EQ(Canvas.Pixmaps.size(), 1);
    EXPECT_EQ(Canvas.Pixmaps[0], QPoint(1, 0));
    // Upper-case ALIGN and MIDDLE raise the text by half the difference of the heights; lower case has no effect.
    ASSERT_NE(Canvas.Find("x"), nullptr);
    EXPECT_EQ(Canvas.Find("x")->Rect, QRect(17, 0, 183, 15));
    Canvas.Texts.clear();
    DrawHTMLText(Canvas, "<img src=\"idx:0\" align=\"middle\">x", QRect(0, 0, 200, 100), Params, R);
    EXPECT_EQ(Canvas.Find("x")->Rect.height(), 16);
}

// Draws Text into a 200 x 100 rectangle and returns the canvas.
THTMLTestCanvas Draw(const QString &Text, THTMLDrawParams Params = {}, QRect Rect = QRect(0, 0, 200, 100))
{
    THTMLTestCanvas Canvas;
    THTMLDrawResult R;
    DrawHTMLText(Canvas, Text, Rect, Params, R);
    return Canvas;
}

TEST(HtmlLayout, Placement)
{
    THTMLTestCanvas C = Draw("<p align=\"right\">ab");
    EXPECT_EQ(C.Find("ab")->Rect.left(), 186);
    C = Draw("<p align=\"center\">ab", {}, QRect(0, 0, 101, 100));
    EXPECT_EQ(C.Find("ab")->Rect.left(), 44);
    // The alignment holds for the following lines until another P tag with ALIGN.
    C = Draw("x<p align=\"right\">ab<br>cd<br>e<p align=\"left\">f");
    EXPECT_EQ(C.Find("x")->Rect.left(), 179);
    EXPECT_EQ(C.Find("cd")->Rect.left(), 186);
    EXPECT_EQ(C.Find("e")->Rect.left(), 1);
    C = Draw("<p indent=\"20\">ab");
    EXPECT_EQ(C.Find("ab")->Rect.left(), 21);
    // List bullets stand at the level's indent, the text 12 pixels further.
    C = Draw("<ul><li>a<li>b<ul><li>c</ul></ul>");
    EXPECT_EQ(C.Find("a")->Rect.left(), 13);
    EXPECT_EQ(C.Find("b")->Rect.top(), 28);
    EXPECT_EQ(C.Find("c")->Rect.left(), 25);
    ASSERT_NE(C.Find(QString(QChar(0x2022))), nullptr);
    EXPECT_EQ(C.Find(QString(QChar(0x2022)))->Rect.left(), 1);
    ASSERT_NE(C.Find("o"), nullptr);
    EXPECT_EQ(C.Find("o")->Rect.left(), 13);
}

TEST(HtmlLayout, BlanksThatEndALineTakeNoRoom)
{
    // Measured: one blank or several, in one run or in several, after a closing tag, with or without word wrap.
    const struct {
        const char *Text;
        bool WordWrap;
        int Width;
    } Measured[] = {
        {"ab ", true, 14},         {"ab   ", true, 14},       {"ab   ", false, 14},
        {"<b>ab  </b>", true, 16}, {"ab <b> </b>", true, 14}, {"ab  cd", true, 42}, // blanks inside a line count
    };
    for (const auto &Case : Measured)
        EXPECT_EQ(Measure(Case.Text, 200, Case.WordWrap).Width, Case.Width) << Case.Text << " wrap " << Case.WordWrap;

    // Right-aligned in a rectangle just as wide as the visible text (a grid footer's total): the text stands at the
    // right edge, one line high, and every text call fits its rectangle, so nothing is drawn with an ellipsis.
    for (const bool WordWrap : {true, false}) {
        THTMLDrawParams Params;
        Params.WordWrap = WordWrap;
        THTMLTestCanvas C = Draw("<p align=\"right\"><b>86.00  </b></p>", Params, QRect(0, 0, 41, 100));
        const THTMLTestCanvas::TTextCall *Total = C.Find("86.00");
        ASSERT_NE(Total, nullptr) << "wrap " << WordWrap;
        EXPECT_EQ(Total->Rect.left(), 1) << "wrap " << WordWrap;
        for (const THTMLTestCanvas::TTextCall &Call : C.Texts) {
            EXPECT_LE(int(Call.Text.size()) * (C.CharWidth + (Call.Font.Bold ? 1 : 0)), Call.Rect.width())
                << "wrap " << WordWrap << " '" << Call.Text.toStdString() << "'";
            EXPECT_EQ(Call.Rect.top(), 0) << "wrap " << WordWrap;
        }
        EXPECT_EQ(Measure("<p align=\"right\"><b>86.00  </b></p>", 41, WordWrap).Height, 14) << "wrap " << WordWrap;
    }
}

TEST(HtmlLayout, LinesBelowTheRectangleAreNotDrawn)
{
    THTMLTestCanvas C = Draw("a<br>b<br>c", {}, QRect(0, 0, 200, 20));
    ASSERT_EQ(C.Texts.size(), 1);
    EXPECT_EQ(C.Texts[0].Text, "a");
    EXPECT_EQ(Measure("a<br>b<br>c", 200).Height, 42);
}

TEST(HtmlLayout, Columns)
{
    THTMLTestCanvas C = Draw("<col width=\"32\">a</col><col>b</col>tail", {}, QRect(0, 0, 232, 100));
    ASSERT_EQ(C.Texts.size(), 2);
    EXPECT_EQ(C.Texts[0].Rect.left(), 1);
    EXPECT_EQ(C.Texts[0].Rect.right() + 1, 32);
    EXPECT_EQ(C.Texts[1].Rect.left(), 33);
    EXPECT_EQ(C.Texts[1].Rect.right() + 1, 232);
    EXPECT_EQ(C.Find("tail"), nullptr);
    // A column colour fills the column; a column tag without its closing tag makes no column.
    C = Draw("<col width=\"50\" bgcolor=\"#11417b\">a</col><col>b", {}, QRect(0, 0, 200, 40));
    ASSERT_FALSE(C.Fills.isEmpty());
    EXPECT_EQ(C.Fills[0].Rect, QRect(0, 0, 50, 40));
    EXPECT_EQ(C.Fills[0].Color, 0x7B4111u);
    EXPECT_EQ(C.Find("b"), nullptr);
}

TEST(HtmlLayout, FontTags)
{
    struct TCase {
        const char *Size;
        int Points;
    } Sizes[] = {{"9px", 9}, {"2", 10}, {"20", 20}, {"2px", 2}, {"0", 8}, {"abc", 8}, {"999999999", 300}};
    for (const TCase &Case : Sizes) {
        THTMLTestCanvas C = Draw(QString("<font size=\"%1\">x</font>y").arg(Case.Size));
        EXPECT_EQ(C.Find("x")->Font.Size, Case.Points) << Case.Size;
        EXPECT_EQ(C.Find("y")->Font.Size, 8) << Case.Size;
    }
    THTMLTestCanvas C = Draw("<font color=\"#11417B\" face=\"Arial\">x</font>y<b>z</b><i><u><s>w</s></u></i>v");
    EXPECT_EQ(C.Find("x")->Color, 0x7B4111u);
    EXPECT_EQ(C.Find("x")->Font.Name, "ARIAL");
    EXPECT_EQ(C.Find("y")->Color, clBlack);
    EXPECT_EQ(C.Find("y")->Font.Name, "Test");
    EXPECT_TRUE(C.Find("z")->Font.Bold);
    EXPECT_TRUE(C.Find("w")->Font.Italic && C.Find("w")->Font.Underline && C.Find("w")->Font.StrikeOut);
    EXPECT_FALSE(C.Find("v")->Font.Italic || C.Find("v")->Font.Underline || C.Find("v")->Font.StrikeOut);
    // The closing tag of IMG is a closing I: it turns italic off.
    C = Draw("<i>a<IMG src=\"idx:13\" align=\"middle\"></img>b");
    EXPECT_TRUE(C.Find("a")->Font.Italic);
    EXPECT_FALSE(C.Find("b")->Font.Italic);
    // A link inside a coloured FONT returns to the base colour, not to the FONT colour.
    THTMLDrawParams Params;
    Params.LinkColor = clGray;
    C = Draw("<font color=\"clRed\">r<a href=\"q\">l</a>t</font>", Params);
    EXPECT_EQ(C.Find("r")->Color, clRed);
    EXPECT_EQ(C.Find("l")->Color, clGray);
    EXPECT_TRUE(C.Find("l")->Font.Underline);
    EXPECT_EQ(C.Find("t")->Color, clBlack);
    // Hover-only links: only the hovered link (numbered from 1) is underlined and takes the hover colours.
    Params.HoverOnlyLinks = true;
    Params.HoverLink = 2;
    Params.HoverTextColor = clRed;
    Params.HoverBackColor = clWhite;
    C = Draw("<a href=\"1\">p</a><a href=\"2\">q</a>r", Params);
    EXPECT_FALSE(C.Find("p")->Font.Underline);
    EXPECT_EQ(C.Find("p")->Color, clGray);
    EXPECT_TRUE(C.Find("q")->Font.Underline);
    EXPECT_EQ(C.Find("q")->Color, clRed);
    ASSERT_EQ(C.Fills.size(), 1);
    EXPECT_EQ(C.Fills[0].Rect, QRect(8, 0, 7, 14));
    EXPECT_FALSE(C.Find("r")->Font.Underline);
    Params = {};
    // Selected text keeps its colour whatever the tags say.
    Params.Selected = true;
    C = Draw("<font color=\"clRed\">r</font>", Params);
    EXPECT_EQ(C.Find("r")->Color, clBlack);
    // Hidden blinking text takes the background colour.
    Params = {};
    Params.BlinkVisible = false;
    C = Draw("<blink>b</blink>c", Params);
    EXPECT_EQ(C.Find("b")->Color, clWhite);
    EXPECT_EQ(C.Find("c")->Color, clBlack);
}

// Everything a drawing call records (blinking text hidden), as one text.
std::string Record(const QString &Text, THTMLDrawParams Params = {})
{
    TImageList Images(16, 16);
    Images.Add(QPixmap(16, 16));
    Params.ImageList = &Images;
    Params.BlinkVisible = false;
    const THTMLTestCanvas C = Draw(Text, Params);
    QString S;
    for (const auto &T : C.Texts)
        S += QString("T%1,%2,%3,%4 %5 %6 %7 %8%9%10%11 %12 %13;")
                 .arg(T.Rect.x())
                 .arg(T.Rect.y())
                 .arg(T.Rect.width())
                 .arg(T.Rect.height())
                 .arg(T.Text)
                 .arg(T.Color)
                 .arg(T.Font.Size)
                 .arg(T.Font.Bold)
                 .arg(T.Font.Italic)
                 .arg(T.Font.Underline)
                 .arg(T.Font.StrikeOut)
                 .arg(T.Font.Name)
                 .arg(T.Font.Rotation);
    for (const auto &F : C.Fills)
        S += QString("F%1,%2,%3,%4 %5;")
                 .arg(F.Rect.x())
                 .arg(F.Rect.y())
                 .arg(F.Rect.width())
                 .arg(F.Rect.height())
                 .arg(F.Color);
    for (const auto &L : C.Lines)
        S += QString("L%1,%2;").arg(L.first.y()).arg(L.second.x());
    S += QString("W%1 P%2 R%3").arg(C.Polylines.size()).arg(C.Pixmaps.size()).arg(C.Frames.size());
    return S.toStdString();
}

TEST(HtmlLayout, TagsAreKnownByTheirFirstLettersInAnyLetterCase)
{
    // Each text in lower case, in upper case and in mixed case draws the same, and differently from its text alone.
    const char *Texts[] = {
        "<a href=\"x\">a</a>b",
        "<b>a</b>b",
        "a<br>b",
        "<blink>a</blink>b",
        "<body bgcolor=\"#FF0000\">a</body>b",
        "<control type=\"edit\" width=\"20\" value=\"v\">b",
        "<e>a</e>b",
        "<font color=\"#FF0000\">a</font>b",
        "<hi>a</hi>b",
        "a<hr>b",
        "<i>a</i>b",
        "<ind x=\"30\">b",
        "<img src=\"idx:0\">b",
        "<ul><li>a</li></ul>b",
        "<p align=\"right\">a</p>b",
        "<s>a</s>b",
        "<shad>a</shad>b",
        "a<sub>a</sub>b",
        "a<sup>a</sup>b",
        "<u>a</u>b",
        "<ul>a</ul>b",
        "a<z>a</z>b",
        "<r a=\"90\">a</r>b",
        // Only the first letters count.
        "<bolder>a</bolder>b",
        "<emphasis>a</emphasis>b",
        "<image src=\"idx:0\">b",
        "<ul><list>a",
        "<underline>a</u>b",
        "<zap>a</zip>b",
        "<hidden>a</hide>b",
        "<inside x=\"30\">b",
        "<pre>a</pre>b",
        "<sharp>a</sh>b",
    };
    for (const char *Text : Texts) {
        const QString Lower = QString::fromUtf8(Text);
        QString Upper = Lower;
        QString Mixed = Lower;
        // Tag names and attribute names only; attribute values keep their case.
        bool InTag = false;
        bool InValue = false;
        for (qsizetype I = 0; I < Lower.size(); ++I) {
            const QChar C = Lower.at(I);
            InTag = C == '<' ? true : C == '>' ? false : InTag;
            InValue = InTag && C == '"' ? !InValue : InValue;
            if (InTag && !InValue) {
                Upper[I] = C.toUpper();
                Mixed[I] = I % 2 ? C.toUpper() : C;
            }
        }
        const std::string Expected = Record(Lower);
        EXPECT_EQ(Record(Upper), Expected) << Text;
        EXPECT_EQ(Record(Mixed), Expected) << Text;
        EXPECT_NE(Record(StripHTMLTags(Lower)), Expected) << Text;
    }
}

TEST(HtmlLayout, BackgroundsWavesShadowsAndRules)
{
    THTMLTestCanvas C = Draw("a<font bgcolor=\"clYellow\">bb</font>c");
    ASSERT_EQ(C.Fills.size(), 1);
    EXPECT_EQ(C.Fills[0].Rect, QRect(8, 0, 14, 14));
    EXPECT_EQ(C.Fills[0].Color, 0x00FFFFu);
    C = Draw("<hi>h</hi>n");
    ASSERT_EQ(C.Fills.size(), 1);
    EXPECT_EQ(C.Fills[0].Color, clHighlight);
    EXPECT_EQ(C.Find("h")->Color, clHighlightText);
    EXPECT_EQ(C.Find("n")->Color, clBlack);
    // Any tag starting with E is the error wave.
    C = Draw("<em>ab</em>c");
    ASSERT_EQ(C.Polylines.size(), 1);
    EXPECT_EQ(C.Polylines[0].first(), QPoint(0, 15));
    EXPECT_GE(C.Polylines[0].last().x(), 15);
    C = Draw("<shad>s</shad>");
    ASSERT_EQ(C.Texts.size(), 2);
    EXPECT_EQ(C.Texts[0].Color, clGray);
    EXPECT_EQ(C.Texts[0].Rect.topLeft(), C.Texts[1].Rect.topLeft() + QPoint(1, 1));
    C = Draw("x<hr>y");
    ASSERT_EQ(C.Lines.size(), 1);
    EXPECT_EQ(C.Lines[0].first, QPoint(1, 14));
    EXPECT_EQ(C.Lines[0].second, QPoint(199, 14));
    C = Draw("<body bgcolor=\"#00FF00\">x");
    ASSERT_FALSE(C.Fills.isEmpty());
    EXPECT_EQ(C.Fills[0].Rect, QRect(0, 0, 200, 100));
    C = Draw("<p bgcolor=\"clSilver\">a<br>b</p>c");
    EXPECT_GE(C.Fills.size(), 2);
    EXPECT_EQ(C.Fills[0].Rect, QRect(0, 0, 200, 14));
}

struct THitCase {
    int X;
    int Y;
    bool Hit;
    const char *Link;
    int Index;
};

TEST(HtmlLayout, LinksUnderThePoint)
{
    // "first" covers x 1..35, "second" x 43..84 on the first line; "third" is on the second line.
    const QString Text =
        "<a href=\"one\">first</a> <a href=\"two\" title=\"Two\">second</a><br><a href=\"3\">third</a>";
    const THitCase Cases[] = {
        {5, 5, true, "one", 1}, {34, 13, true, "one", 1}, {37, 5, false, "", -1}, {50, 5, true, "two", 2},
        {5, 20, true, "3", 3},  {60, 20, false, "", -1},  {5, 40, false, "", -1},
    };
    for (const THitCase &Case : Cases) {
        THTMLTestCanvas Canvas;
        THTMLDrawParams Params;
        Params.MouseX = Case.X;
        Params.MouseY = Case.Y;
        THTMLDrawResult R;
        EXPECT_EQ(DrawHTMLText(Canvas, Text, QRect(0, 0, 200, 100), Params, R), Case.Hit) << Case.X << "," << Case.Y;
        EXPECT_EQ(R.LinkUnderMouse, QString(Case.Link)) << Case.X << "," << Case.Y;
        EXPECT_EQ(R.LinkIndexUnderMouse, Case.Index) << Case.X << "," << Case.Y;
        EXPECT_EQ(R.LinkCount, 3);
        EXPECT_EQ(R.LinkTitle, "Two");
    }
    THTMLTestCanvas Canvas;
    THTMLDrawParams Params;
    Params.MouseX = 50;
    Params.MouseY = 5;
    THTMLDrawResult R;
    DrawHTMLText(Canvas, Text, QRect(0, 0, 200, 100), Params, R);
    EXPECT_EQ(R.HoverRect, QRect(43, 0, 42, 14));
    // A link on a right-aligned line is hit where it is drawn.
    Params.MouseX = 190;
    EXPECT_TRUE(DrawHTMLText(Canvas, "<p align=\"right\"><a href=\"r\">ab</a>", QRect(0, 0, 200, 100), Params, R));
    EXPECT_EQ(R.LinkUnderMouse, "r");
    // The focused link gets a focus rectangle and reports its target.
    Params = {};
    Params.FocusLink = 1;
    Canvas.FocusRects.clear();
    DrawHTMLText(Canvas, Text, QRect(0, 0, 200, 100), Params, R);
    ASSERT_EQ(Canvas.FocusRects.size(), 1);
    EXPECT_EQ(Canvas.FocusRects[0], QRect(42, 0, 44, 14));
    EXPECT_EQ(R.FocusedLinkTarget, "two");
}

TEST(HtmlLayout, Controls)
{
    const QString Text = "ab<control type=\"edit\" width=\"50\" id=\"e1\" value=\"v1\"> "
                         "<control type=\"check\" width=\"1\" id=\"c1\" value=\"TRUE\">";
    EXPECT_EQ(Measure(Text, 200).Width, 14 + 50 + 7 + 16);
    EXPECT_EQ(Measure(Text, 200).Height, 20);
    THTMLTestCanvas Canvas;
    THTMLDrawParams Params;
    Params.LocateControl = true;
    Params.ControlId = "c1";
    THTMLDrawResult R;
    EXPECT_TRUE(DrawHTMLText(Canvas, Text, QRect(0, 0, 200, 100), Params, R));
    EXPECT_EQ(R.ControlId, "c1");
    EXPECT_EQ(R.ControlType, "CHECK");
    EXPECT_EQ(R.ControlValue, "TRUE");
    EXPECT_EQ(R.ControlRect, QRect(72, 0, 16, 16));
    EXPECT_EQ(R.LinkUnderMouse, "ctrl");
    EXPECT_TRUE(Canvas.Texts.isEmpty());
    Params = {};
    Params.MouseX = 20;
    Params.MouseY = 10;
    EXPECT_TRUE(DrawHTMLText(Canvas, Text, QRect(0, 0, 200, 100), Params, R));
    EXPECT_EQ(R.ControlId, "e1");
    EXPECT_EQ(R.ControlValue, "v1");
    // No WIDTH, no control.
    EXPECT_EQ(Measure("<control type=\"edit\">x", 200).Width, 7);
}

// Malformed markup degrades as the dialect says: a bare "<" at the end and a tag without ">" drop the rest, unknown
// tags are consumed, and numbers beyond the bounds (font size 300, element sides 4096, indents 100000) are held there.
TEST(HtmlLayout, BadInputDegradesToKnownLayouts)
{
    const struct {
        const char *Text;
        int Width, Height;
        const char *Plain;
    } Cases[] = {
        {"<", 0, 14, ""},
        {"<b", 0, 14, ""},
        {"text <", 28, 14, "text "},
        {"text <b", 28, 14, "text "},
        {"<a href=\"x", 0, 14, ""},
        {"x<a href=\"y\"", 7, 14, "x"},
        {"<<<<>>>>", 21, 14, ">>>"},
        {"</", 0, 14, ""},
        {"</a></b></font></p></ul></hi></z>x", 7, 28, "x"}, // the closing P ends the first line
        {"<font size=\"-5\">x", 7, 14, "x"},                // no size: the base font's
        {"<font size=\"300px\">x", 7, 306, "x"},
        {"<font size=\"301px\">x", 7, 306, "x"},
        {"<ind x=\"100000\">", 100000, 14, ""},
        {"<ind x=\"100001\">", 100000, 14, ""},
        {"<ind x=\"2147483647\">x", 100000, 28, "x"}, // the word no longer fits behind the indent
        {"<img src=\"nothing\">x", 7, 14, "x"},
        {"<img src=\"http://example.invalid/a.png\">x", 7, 14, "x"},
        {"<img src=\"SSYS:.txt\">x", 7, 14, "x"},
        {"<p align=\"center\" indent=\"99999999\">x", 7, 14, "x"},
        {"<control width=\"4096\" type=\"button\">", 4096, 18, ""},
        {"<control width=\"4097\" type=\"button\">", 4096, 18, ""},
        {"&amp;amp;amp;amp;", 14, 14, "&&&&&"}, // five "&": two shown, the last hidden
        {"<r a=\"45\">rot</r>", 21, 14, "rot"},
    };
    for (const auto &Case : Cases) {
        for (bool MeasureOnly : {true, false}) {
            SCOPED_TRACE(testing::Message() << Case.Text << (MeasureOnly ? " measured" : " drawn"));
            THTMLTestCanvas Canvas;
            THTMLDrawParams Params;
            Params.MeasureOnly = MeasureOnly;
            THTMLPictureCache Cache;
            Params.PictureCache = &Cache;
            THTMLDrawResult R;
            DrawHTMLText(Canvas, Case.Text, QRect(0, 0, 100, 100), Params, R);
            EXPECT_EQ(R.Width, Case.Width);
            EXPECT_EQ(R.Height, Case.Height);
            EXPECT_EQ(R.PlainText, QString::fromUtf8(Case.Plain));
        }
    }
    // A list nests at most 50 levels: the items of deeper lists stand where those of the 50th level stand.
    for (const int Levels : {50, 51}) {
        const THTMLDrawResult R = Measure(QString("<ul>").repeated(Levels) + "<li>x", 1000);
        EXPECT_EQ(R.Width, 50 * 12 + 7) << Levels;
    }
    // Deep nesting and long texts finish and measure every line.
    QString Deep;
    for (int I = 0; I < 2000; ++I)
        Deep += "<ul><li>x";
    EXPECT_GT(Measure(Deep, 100).Height, 0);
    QString Long;
    for (int I = 0; I < 20000; ++I)
        Long += "word ";
    // A run must end before the line's width: "word word " is 70 pixels and needs a 71-pixel line.
    EXPECT_EQ(Measure(Long, 72).Height, 14 * 10000);
    EXPECT_EQ(Measure(Long, 71).Height, 14 * 20000);
    // Entities nested deep inside one another and long runs of entities are replaced in one pass.
    EXPECT_EQ(Measure("&" + QString("amp;").repeated(20000), 300).PlainText, QString("&").repeated(20001));
    EXPECT_EQ(Measure(QString("&LT;").repeated(30000) + "&lt;", 300, false).PlainText, QString("<").repeated(30001));
    EXPECT_EQ(Measure(QString("<#").repeated(50000) + QString(">").repeated(50000), 300).PlainText,
              QString("#").repeated(50000));
    QString Runs;
    for (int I = 0; I < 20000; ++I)
        Runs += "<b>x</b>";
    EXPECT_EQ(Measure(Runs, 100).Height, 14);
}

} // namespace
