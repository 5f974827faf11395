// Random and mutated mini-HTML, from a fixed seed, measured and drawn into an image and shown in an HTML label:
// every call ends, stays inside its bounds and leaves the painter as it was.
#include "controls/htmldrawing.h"
#include "controls/htmlqtcanvas.h"
#include "controls/usHtmlLabel.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/mouse.h"

namespace
{

// Pieces the generator strings together: every tag of the dialect with good and bad attributes, entities,
// picture sources of every kind, and characters that markup trips over.
const char *const Pieces[] = {
    "<a href=\"t\" title=\"T\">", "</a>", "<a>", "<b>", "</b>", "<blink>", "</blink>", "<body bgcolor=\"#FF00\">",
    "<body background=\"logo\">", "<body background=\"FILE://%PNG%\">", "</body>", "<br>", "<BR>", "<e>", "</e>",
    "<em>", "<font color=\"clRed\" bgcolor=\"clYellow\">", "<font size=\"-3\">", "<font size=\"999999\">",
    "<font size=\"4PX\" face=\"Arial\">", "<font color=\"#-1-1-1\">", "<font color=\"\">", "</font>", "<hi>", "</hi>",
    "<hr color=\"clBlue\">", "<hr>", "<i>", "</i>", "<ind x=\"40\">", "<ind x=\"-9\">", "<img src=\"idx:0\">",
    "<img src=\"IDX:1\" ALIGN=\"TOP\">", "<img src=\"idx:-1\" ALIGN=\"MIDDLE\">",
    "<img src=\"logo\" width=\"20\" height=\"9\">", "<img src=\"FILE://%PNG%\" width=\"30\" height=\"30\">",
    "<img src=\"FILE://%PNG%\">", "<img src=\"FILE:///dev/null\">",
    "<img src=\"http://h/x.png\" width=\"5\" "
    "height=\"5\">",
    "<img src=\"SSYS:.doc\">", "<img src=\"RES://none\" alt=\"idx:0\">", "</img>", "<li>", "</li>",
    "<p align=\"right\">", "<p align=\"center\" indent=\"7\">", "<p bgcolor=\"clSilver\">", "</p>", "<r a=\"30\">",
    "</r>", "<s>", "</s>", "<shad>", "</shad>", "<sub>", "</sub>", "<sup>", "</sup>", "<u>", "</u>", "<ul>", "</ul>",
    "<z>", "</z>", "<col width=\"30\" bgcolor=\"#102030\">", "<col bgcolor=\"clBtnFace\">", "</col>",
    "<control type=\"edit\" width=\"40\" value=\"a&amp;b\" id=\"e\">", "<control type=\"combo\" width=\"60\">",
    "<control type=\"check\" width=\"1\" value=\"TRUE\">", "<control type=\"radio\" width=\"1\">",
    "<control type=\"button\" width=\"50\" value=\"OK\">", "<control type=\"password\" width=\"30\" value=\"pw\">",
    "<#FF>", "&amp;", "&AMP;amp;", "&quot;", "&nbsp;", "&lt;", "&gt;", "&euro;", "&copy;", "&", "&&", "<", ">", "\"",
    "\t", "\r\n", " ", "  ", "word", "Слово", "x", "longlonglonglonglonglongword", "<unknown attr=\"v\">", "</unknown>",
    "<>", "</>", "<<", "<img", "<font color=\"", "\xF0\x9F\x98\x80",
    // Huge sizes.
    "<font size=\"300PX\">", "<ind x=\"99999999\">", "<p indent=\"99999999\">", "<img src=\"idx:99999999999\">",
    "<control type=\"button\" width=\"99999\">", "<col width=\"99999999\">", "<r a=\"-99999\">",
    "<img src=\"FILE://%PNG%\" width=\"99999\" height=\"1\">", "<ul><ul><ul><ul><ul><ul><ul><ul><ul><ul><ul>"};

// Draws from Random in a fixed pattern: piece count, pieces, mutation count, then the mutations.
// How many draws one text uses depends on the values drawn, so adding a piece or a draw changes
// the texts of the cases after it for a given seed.
QString RandomMarkup(QRandomGenerator &Random, const QString &PngPath)
{
    // Taken from the array, so a piece added to the table can be drawn without another edit here.
    constexpr int PieceCount = int(sizeof(Pieces) / sizeof(Pieces[0]));
    QString Text;
    // Now and then a long text.
    const int Count = int(Random.bounded(1, Random.bounded(20) == 0 ? 400 : 40));
    // The path goes in before the mutations, so a cut or a stray character can also land inside a
    // file name.
    for (int I = 0; I < Count; ++I)
        Text += QString::fromUtf8(Pieces[Random.bounded(PieceCount)]).replace("%PNG%", PngPath);
    // Mutations: a cut, a doubled stretch, a stray character.
    const int Mutations = int(Random.bounded(4));
    // A cut at position 0 empties the text, and bounded() needs a range that is not empty, so the
    // loop stops there even when mutations are left.
    for (int I = 0; I < Mutations && !Text.isEmpty(); ++I) {
        // Positions count UTF-16 units. The emoji piece takes two of them, so a cut or an
        // insertion can separate its halves.
        const qsizetype At = Random.bounded(int(Text.size()));
        switch (Random.bounded(3)) {
        case 0:
            Text.truncate(At);
            break;
        case 1:
            // The stretch is 1 to 19 characters, shorter near the end of the text, and goes in
            // before itself: "abcd" with At 1 and length 2 becomes "abcbcd".
            Text.insert(At, Text.mid(At, Random.bounded(1, 20)));
            break;
        default:
            // Codes run from 1 to 0x4FF, which takes in control characters and Cyrillic letters
            // but leaves out the null character.
            Text.insert(At, QChar(ushort(Random.bounded(1, 0x500))));
            break;
        }
    }
    return Text;
}

// Each case runs the same text, rectangle and settings twice, first measuring and then drawing,
// and compares the two results. The picture cache lives across the cases, so a later text meets
// pictures that earlier ones left in it.
TEST(HtmlFuzz, RandomMarkupMeasuresAndDrawsWithinBounds)
{
    QTemporaryDir Dir;
    QImage Png(12, 8, QImage::Format_RGB32);
    Png.fill(Qt::blue);
    const QString PngPath = Dir.filePath("p.png");
    ASSERT_TRUE(Png.save(PngPath, "PNG"));
    TImageList Images(16, 16);
    QPixmap Icon(16, 16);
    Icon.fill(Qt::red);
    // Two icons make idx:0 and IDX:1 valid, while the pieces with idx:-1 and idx:99999999999 point
    // outside the list.
    Images.Add(Icon);
    Images.Add(Icon);
    THTMLPictureCache Cache;
    TPictureContainer Container;
    // The name differs in case from the "logo" of the pieces, and the item is given no picture
    // here.
    Container.Items()->Add()->Name = "Logo";

    QImage Image(240, 120, QImage::Format_RGB32);
    const QFont Font("DejaVu Sans", 9);
    // HTML_FUZZ_CASES and HTML_FUZZ_SEED give longer or other runs by hand.
    const int Cases =
        qEnvironmentVariableIsSet("HTML_FUZZ_CASES") ? qEnvironmentVariableIntValue("HTML_FUZZ_CASES") : 1500;
    // One generator feeds the whole run, so a failing case is reached again by the same seed with
    // at least Case + 1 cases, not by its number alone.
    QRandomGenerator Random(qEnvironmentVariableIsSet("HTML_FUZZ_SEED") ? qEnvironmentVariableIntValue("HTML_FUZZ_SEED")
                                                                        : 20261217);
    for (int Case = 0; Case < Cases; ++Case) {
        const QString Text = RandomMarkup(Random, PngPath);
        THTMLDrawParams Params;
        // Three cases in four get the list; the rest meet idx: sources with no list at all.
        Params.ImageList = Random.bounded(4) ? &Images : nullptr;
        Params.PictureCache = &Cache;
        Params.PictureContainer = &Container;
        Params.WordWrap = Random.bounded(2);
        Params.Selected = Random.bounded(4) == 0;
        Params.BlinkVisible = Random.bounded(2);
        Params.HoverOnlyLinks = Random.bounded(3) == 0;
        // The link numbers run from -1 to 2 whatever the text holds, so they often name a link
        // that is not there.
        Params.HoverLink = int(Random.bounded(-1, 3));
        Params.FocusLink = int(Random.bounded(-1, 3));
        Params.HoverBackColor = Random.bounded(2) ? clNone : clHighlight;
        Params.HoverTextColor = Random.bounded(2) ? clNone : clRed;
        // The mouse ranges over -5 to 249 across and -5 to 129 down, a little past each edge of
        // the 240 by 120 image.
        Params.MouseX = int(Random.bounded(-5, 250));
        Params.MouseY = int(Random.bounded(-5, 130));
        Params.ButtonPressed = Random.bounded(2);
        Params.LocateControl = Random.bounded(6) == 0;
        // Matches the id of the edit control among the pieces, so a lookup can find something.
        Params.ControlId = QStringLiteral("e");
        // Sizes start at -2, which gives empty and inverted rectangles. At the other end a left of
        // 29 with a width of 239 reaches past the image's right edge.
        const QRect Rect(int(Random.bounded(-3, 30)), int(Random.bounded(-3, 30)), int(Random.bounded(-2, 240)),
                         int(Random.bounded(-2, 120)));

        THTMLDrawResult Measured;
        // Uses the font and the image of the drawing pass, so that the two heights can be
        // compared.
        THTMLQtCanvas Measurer(Font, &Image);
        Params.MeasureOnly = true;
        DrawHTMLText(Measurer, Text, Rect, Params, Measured);
        // The result is dropped: what counts here is that stripping ends on broken markup too.
        StripHTMLTags(Text);
        EXPECT_GE(Measured.Width, 0) << Case << ": " << Text.toStdString();
        EXPECT_LE(Measured.Height, 1000000) << Case << ": " << Text.toStdString();

        Image.fill(Qt::white);
        QPainter Painter(&Image);
        Painter.setFont(Font);
        // Differs from a painter's default black pen, so a pen that was reset instead of restored
        // shows up.
        Painter.setPen(Qt::darkGreen);
        THTMLDrawResult Drawn;
        {
            // The canvas has its own block so that it is destroyed before the font and pen are
            // checked; the checks then cover its destructor as well.
            THTMLQtCanvas Canvas(Painter, clWhite);
            Params.MeasureOnly = false;
            DrawHTMLText(Canvas, Text, Rect, Params, Drawn);
        }
        EXPECT_EQ(Painter.font(), Font) << Case << ": " << Text.toStdString();
        EXPECT_EQ(Painter.pen().color(), QColor(Qt::darkGreen)) << Case << ": " << Text.toStdString();
        // The cache may stand one entry above its maximum after a draw, but must not keep growing
        // over the cases.
        EXPECT_LE(Cache.Count(), Cache.MaxCount() + 1);
        // Drawing lays out no more lines than measuring does (coloured columns are wrapped in a BODY tag when
        // drawn, which may add a line).
        if (!Text.contains(QLatin1String("<col")))
            EXPECT_LE(Drawn.Height, Measured.Height) << Case << ": " << Text.toStdString();
    }
}

TEST(HtmlFuzz, RandomCaptionsOfALabel)
{
    QTemporaryDir Dir;
    QWidget Parent;
    auto *Label = new TsHtmlLabel(&Parent);
    TImageList Images(16, 16);
    Images.Add(QPixmap(16, 16));
    // The list is destroyed before Parent and the label it owns, so the label must cope with
    // losing its images first.
    Label->SetImages(&Images);
    QRandomGenerator Random(7);
    for (int Case = 0; Case < 300; ++Case) {
        // No such file is created, so the FILE pieces name a missing picture here.
        const QString Caption = RandomMarkup(Random, Dir.filePath("none.png"));
        Label->SetAutoSize(Random.bounded(2));
        Label->SetWordWrap(Random.bounded(2));
        Label->SetLayout(TsHtmlLabel::TTextLayout(Random.bounded(3)));
        // The size is set before the caption, so an auto-sized label has to replace an arbitrary
        // width, which may be 0.
        Label->resize(int(Random.bounded(0, 300)), int(Random.bounded(0, 100)));
        Label->SetCaption(Caption);
        if (Label->AutoSize())
            EXPECT_EQ(Label->width(), Label->MeasuredWidth()) << Case << ": " << Caption.toStdString();
        Label->sizeHint();
        // Renders the label without showing it, which runs its paint code; the picture is not
        // looked at.
        Label->grab();
        const QPointF At(Random.bounded(-5, 300), Random.bounded(-5, 100));
        QMouseEvent Move(QEvent::MouseMove, At, Label->mapToGlobal(At), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // Sent straight to the label, so it also arrives when the point lies outside it.
        QCoreApplication::sendEvent(Label, &Move);
        SendLeftClick(Label, At);
    }
}

} // namespace
