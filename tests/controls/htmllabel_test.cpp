// The HTML label: AutoSize sets the width only, measuring does not wrap while painting does, Layout centre moves
// the caption, and link clicks are reported.
#include "controls/htmlqtcanvas.h"
#include "controls/usHtmlLabel.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/labelpaint.h"
#include "support/mouse.h"

namespace
{

class HtmlLabel : public ::testing::Test
{
protected:
    HtmlLabel() { Label = new TsHtmlLabel(&Parent); }
    // The unwrapped width of Text in the label's font, laid out where every line has room.
    int UnwrappedWidth(const QString &Text)
    {
        THTMLQtCanvas Canvas(Label->font(), Label);
        THTMLDrawParams Params;
        Params.MeasureOnly = true;
        Params.WordWrap = false;
        THTMLDrawResult R;
        DrawHTMLText(Canvas, Text, QRect(0, 0, 100000, 10), Params, R);
        return R.Width;
    }
    void Click(QPoint At) { SendLeftClick(Label, At); }
    int LineHeight() const { return QFontMetrics(Label->font(), Label).height(); }

    QWidget Parent;
    TsHtmlLabel *Label;
};

TEST_F(HtmlLabel, AutoSizeSetsTheWidthOnly)
{
    Label->setContentsMargins(3, 0, 4, 0);
    Label->resize(10, 50);
    const QString Caption = "<b>Карточка</b> клиента<br>вторая строка подлиннее";
    Label->SetCaption(Caption);
    EXPECT_EQ(Label->width(), UnwrappedWidth(Caption) + 3 + 4 + 2);
    EXPECT_EQ(Label->height(), 50);
    EXPECT_EQ(Label->sizeHint().width(), Label->width());

    Label->SetAutoSize(false);
    Label->resize(10, 50);
    Label->SetCaption("x");
    EXPECT_EQ(Label->width(), 10);
}

TEST_F(HtmlLabel, AutoSizeWidthDoesNotDependOnTheWidthBefore)
{
    const QString Caption = "<b>Карточка</b> клиента № 5<br>вторая строка <i>подлиннее</i> и ещё";
    for (const int Before : {10, 60, 150, 2000}) {
        Label->resize(Before, 20);
        Label->SetCaption(Caption);
        EXPECT_EQ(Label->width(), UnwrappedWidth(Caption) + 2) << Before;
    }
    // Measuring a narrow label keeps every line of the caption.
    Label->SetAutoSize(false);
    Label->resize(QFontMetrics(Label->font(), Label).horizontalAdvance("wwww wwww"), 20);
    Label->SetCaption("<b>wwww wwww </b>w<br>two");
    EXPECT_EQ(Label->GetHTMLHeight(), 2 * LineHeight());
}

// In a layout a word-wrapped label is as high as its lines wrapped to the width it is given, as a plain label with
// word wrap is.
TEST_F(HtmlLabel, WordWrappedLabelTakesTheHeightOfItsWrappedLines)
{
    QWidget Window;
    auto *Column = new QVBoxLayout(&Window);
    Column->setContentsMargins(0, 0, 0, 0);
    auto *Wrapped = new TsHtmlLabel;
    Column->addWidget(Wrapped);
    Column->addStretch();
    // Each word fits the width alone, two together do not: eight lines.
    const int Width = QFontMetrics(Label->font(), Label).horizontalAdvance("wwww ") * 3 / 2;
    Wrapped->SetWordWrap(true);
    Wrapped->SetCaption(QString("wwww ").repeated(8).trimmed());
    EXPECT_TRUE(Wrapped->hasHeightForWidth());
    EXPECT_EQ(Wrapped->heightForWidth(Width), 8 * LineHeight());
    Window.resize(Width, 20 * LineHeight());
    Window.show();
    Column->activate();
    EXPECT_EQ(Wrapped->width(), Width);
    EXPECT_EQ(Wrapped->height(), 8 * LineHeight());

    Wrapped->SetWordWrap(false);
    EXPECT_FALSE(Wrapped->hasHeightForWidth());
}

TEST_F(HtmlLabel, MeasuringDoesNotWrapButPaintingDoes)
{
    Label->SetAutoSize(false);
    Label->resize(40, 3 * LineHeight());
    Label->SetCaption("wwww wwww wwww");
    EXPECT_EQ(Label->GetHTMLHeight(), LineHeight());
    Label->SetCaption("one<br>two");
    EXPECT_EQ(Label->GetHTMLHeight(), 2 * LineHeight());

    // Each word fits the width alone, both together do not.
    Label->resize(QFontMetrics(Label->font(), Label).horizontalAdvance("wwww ") * 3 / 2, 3 * LineHeight());
    Label->SetCaption("<font color=\"clRed\">wwww wwww</font>");
    QImage Image(Label->size(), QImage::Format_RGB32);
    Image.fill(Qt::white);
    Label->render(&Image);
    int SecondLine = 0;
    for (int Y = LineHeight(); Y < 2 * LineHeight(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            SecondLine += Image.pixelColor(X, Y).red() > Image.pixelColor(X, Y).green() + 80 ? 1 : 0;
    EXPECT_GT(SecondLine, 5);
}

// The bounding box of the pixels that differ from the top-left pixel.
QRect InkBox(const QImage &Image)
{
    QRect Box;
    const QColor Back = Image.pixelColor(0, 0);
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if (Image.pixelColor(X, Y) != Back)
                Box |= QRect(X, Y, 1, 1);
    return Box;
}

// A label sized to its caption paints the caption on the one line it was measured on, also with trailing blanks
// and bold text (the status line's shape), so that no word drops out of sight below the line.
TEST_F(HtmlLabel, AnAutoSizedLabelPaintsItsCaptionOnOneLine)
{
    for (const QString &Text : {QString("Update of 18.12.2026"), QString("Обновление от 18.12.2026")}) {
        SCOPED_TRACE(Text.toStdString());
        Label->resize(10, 3 * LineHeight());
        Label->SetCaption("<p align=\"right\"><font size=\"9px\" color=\"clRed\"> <b>" + Text + "</b> </font></p> ");
        Label->resize(Label->width(), 3 * LineHeight());
        QImage Image(Label->size(), QImage::Format_RGB32);
        Image.fill(Qt::white);
        Label->render(&Image);
        const QRect Ink = InkBox(Image);
        EXPECT_LT(Ink.bottom(), LineHeight() + 2);
        EXPECT_GT(Ink.width(), QFontMetrics(Label->font(), Label).horizontalAdvance(Text) * 9 / 10);
    }
}

// A label sized to its caption that its owner then makes narrower (a grid footer's total under its column) paints as
// a label of that width that was never sized to its caption.
TEST_F(HtmlLabel, AnAutoSizedLabelMadeNarrowerPaintsAsAnyLabelOfItsWidth)
{
    const QString Caption = "<p align=\"right\"><b>3104.68</b></p>";
    Label->SetCaption(Caption);
    const QSize Narrow(Label->width() - 8, LineHeight() + 4);
    Label->resize(Narrow);
    auto *Plain = new TsHtmlLabel(&Parent);
    Plain->SetAutoSize(false);
    Plain->resize(Narrow);
    Plain->SetCaption(Caption);
    QImage Sized(Narrow, QImage::Format_RGB32), Fixed(Narrow, QImage::Format_RGB32);
    Sized.fill(Qt::white);
    Fixed.fill(Qt::white);
    Label->render(&Sized);
    Plain->render(&Fixed);
    EXPECT_EQ(Sized, Fixed);
}

// A word-wrapped caption centred in a label with room for all its lines shows every line.
TEST_F(HtmlLabel, ACentredWrappedCaptionShowsEveryLine)
{
    const int Word = QFontMetrics(Label->font(), Label).horizontalAdvance("wwww ");
    Label->SetAutoSize(false);
    Label->SetWordWrap(true);
    Label->SetLayout(TsHtmlLabel::tlCenter);
    Label->resize(Word * 3 / 2, 2 * LineHeight() + 2);
    Label->SetCaption("<font color=\"clRed\">wwww wwww</font>");
    QImage Image(Label->size(), QImage::Format_RGB32);
    Image.fill(Qt::white);
    Label->render(&Image);
    int SecondLine = 0;
    for (int Y = LineHeight() + 1; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            SecondLine += Image.pixelColor(X, Y).red() > Image.pixelColor(X, Y).green() + 80 ? 1 : 0;
    EXPECT_GT(SecondLine, 5);
}

// Small text after a line of larger text: the label as high as its wrapped lines paints every one of them, the last
// small line too (painting used to end where a line of the larger font would no longer have fitted).
TEST_F(HtmlLabel, SmallLinesAfterLargerOnesArePaintedToTheLast)
{
    const int Word = QFontMetrics(Label->font(), Label).horizontalAdvance("wwww ");
    Label->SetAutoSize(false);
    Label->SetWordWrap(true);
    const QString Small = QStringLiteral("<font size=\"8px\" color=\"clgray\">%1</font>");
    const QString Captions[] = {
        "Сообщение<br>" + Small.arg(QString("wwww ").repeated(6).trimmed()),
        "<font size=\"16px\">Заголовок</font><br>" + Small.arg("wwww wwww"),
        "Текст " + Small.arg(QString("wwww ").repeated(4).trimmed()),
    };
    for (const QString &Caption : Captions) {
        SCOPED_TRACE(Caption.toStdString());
        Label->resize(Word * 3, 10);
        Label->SetCaption(Caption);
        Label->resize(Label->width(), Label->heightForWidth(Label->width()));
        EXPECT_TRUE(labelpaint::PaintsWholeCaption(*Label));
    }
}

TEST_F(HtmlLabel, CentredCaption)
{
    Label->SetAutoSize(false);
    Label->resize(400, 80);
    Label->SetLayout(TsHtmlLabel::tlCenter);
    Label->SetCaption("<p align=\"center\"><font size=\"16px\">Карточка клиента</font></p>");
    QFont Big = Label->font();
    Big.setPointSize(16);
    const QFontMetrics Metrics(Big, Label);
    EXPECT_EQ(Label->GetHTMLHeight(), Metrics.height());
    QImage Image(Label->size(), QImage::Format_RGB32);
    Label->render(&Image);
    const QRect Ink = InkBox(Image);
    ASSERT_FALSE(Ink.isEmpty());
    EXPECT_NEAR(Ink.left(), Image.width() - 1 - Ink.right(), 4);
    EXPECT_NEAR(Ink.top() + Ink.height() / 2, Image.height() / 2, Metrics.height() / 3);
    EXPECT_GT(Ink.height(), QFontMetrics(Label->font(), Label).ascent());
}

TEST_F(HtmlLabel, LinkClicksAndLayout)
{
    Label->SetAutoSize(false);
    Label->resize(200, 4 * LineHeight());
    Label->SetCaption("<a href=\"go\">link</a> text");
    QStringList Clicked;
    QObject::connect(Label, &TsHtmlLabel::LinkClicked, [&](const QString &Target) { Clicked << Target; });
    Click(QPoint(5, LineHeight() / 2));
    Click(QPoint(150, LineHeight() / 2));
    EXPECT_EQ(Clicked, QStringList{"go"});
    EXPECT_EQ(Label->LinkAt(QPoint(5, 1)), "go");

    // Centred vertically, the single line moves down by half the free height.
    Label->SetLayout(TsHtmlLabel::tlCenter);
    EXPECT_TRUE(Label->LinkAt(QPoint(5, 1)).isEmpty());
    EXPECT_EQ(Label->LinkAt(QPoint(5, 2 * LineHeight())), "go");
    Label->SetLayout(TsHtmlLabel::tlBottom);
    EXPECT_EQ(Label->LinkAt(QPoint(5, 4 * LineHeight() - 2)), "go");
}

TEST_F(HtmlLabel, ImagesAndTheirRemoval)
{
    auto *Images = new TImageList(16, 16);
    QPixmap Pixmap(16, 16);
    Pixmap.fill(Qt::blue);
    for (int I = 0; I < 24; ++I)
        Images->Add(Pixmap);
    EXPECT_TRUE(Label->setProperty("Images", QVariant::fromValue(Images)));
    const QString Caption = "<IMG src=\"idx:23\" align=\"middle\"></img> Готово";
    Label->SetCaption(Caption);
    EXPECT_EQ(Label->width(), UnwrappedWidth(" Готово") + 16 + 2);
    delete Images;
    EXPECT_EQ(Label->Images(), nullptr);
    Label->SetCaption(Caption);
    EXPECT_EQ(Label->width(), UnwrappedWidth(" Готово") + 2);
}

} // namespace
