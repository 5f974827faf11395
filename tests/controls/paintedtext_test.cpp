// What the program's own painters tell a listener about the texts they paint: the mini-HTML label's lines below its
// box and its elided runs, the tab strip's captions, the speed button's caption, the grid's cells and header titles;
// and a label sized to its measured height shows its last line even when that line's font is smaller.
#include "controls/KoTabs.h"
#include "controls/htmlqtcanvas.h"
#include "controls/uPaintedText.h"
#include "controls/uSpeedButtonEx.h"
#include "controls/uVTGridHeader.h"
#include "controls/usHtmlLabel.h"
#include "support/gridtest.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString &Text, std::ostream *Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

namespace
{

// Everything painted while the widget is grabbed.
QList<TPaintedText> Painted(QWidget *Widget)
{
    // Texts is declared before the watch on purpose: the listener holds it by reference, so it has
    // to outlive the watch, and locals are destroyed in reverse order.
    QList<TPaintedText> Texts;
    TPaintedTextWatch Watch([&](const TPaintedText &Text) { Texts << Text; });
    // grab() renders the widget synchronously even if it was never shown, so every report has
    // reached Texts before the return and no event loop is needed.
    Widget->grab();
    return Texts;
}

// Gives the first report, in painting order, by that painter whose text starts with Start, or
// nullptr. The pointer leads into the caller's list, so that list must be a named variable that
// stays alive and unchanged while the result is used.
const TPaintedText *Find(const QList<TPaintedText> &Texts, TTextPainter Painter, const QString &Start)
{
    for (const TPaintedText &Text : Texts)
        if (Text.Painter == Painter && Text.Text.startsWith(Start))
            return &Text;
    return nullptr;
}

TEST(PaintedText, AnHtmlLabelTellsTheLinesBelowItsBoxAndTheEndItsEllipsisReplaced)
{
    QWidget Parent;
    auto *Label = new TsHtmlLabel(&Parent);
    // With auto-size off the label keeps the sizes set in the cases, so the box alone decides
    // which lines are lost.
    Label->SetAutoSize(false);
    Label->SetWordWrap(true);
    const int Line = QFontMetrics(Label->font()).height();
    struct TCase {
        QString Caption;
        QSize Size;
        QString Lost; // what the report names as left out
    };
    // At 2 * Line the third line would start where the box ends, so it is dropped whole and named
    // as lost; at 3 * Line all three fit. Heights come from the label's own font, which keeps the
    // cases independent of the machine's fonts.
    const TCase Cases[] = {
        {"первая<br>вторая<br>третья", QSize(300, 2 * Line), "третья"},
        {"первая<br>вторая<br>третья", QSize(300, 3 * Line), ""},
        {"одна строка", QSize(300, Line / 2), ""}, // the first line is always drawn; its box shows it cut
    };
    for (const TCase &Case : Cases) {
        Label->SetCaption(Case.Caption);
        Label->resize(Case.Size);
        const QList<TPaintedText> Texts = Painted(Label);
        ASSERT_EQ(Texts.size(), 1) << Case.Caption.toStdString();
        const TPaintedText &Text = Texts.front();
        EXPECT_EQ(Text.Widget, Label);
        EXPECT_EQ(Text.Lost, Case.Lost) << Case.Caption.toStdString();
        EXPECT_EQ(Text.Room, Label->rect());
        // Dropped lines do not count as painted: only the box of Line / 2 lets the painted area
        // pass the room. With 2 * Line the right side is false, so the area must end inside the
        // box although a line is missing.
        EXPECT_EQ(Text.Painted.bottom() > Text.Room.bottom(), Case.Size.height() < Line) << Case.Caption.toStdString();
    }
}

TEST(PaintedText, WithoutWordWrapARunTooWideEndsInAnEllipsisAndTellsWhatItReplaced)
{
    QImage Picture(200, 40, QImage::Format_ARGB32);
    QPainter Painter(&Picture);
    THTMLQtCanvas Canvas(Painter);
    THTMLDrawParams Params;
    Params.WordWrap = false;
    QList<TPaintedText> Texts;
    TPaintedTextWatch Watch([&](const TPaintedText &Text) { Texts << Text; });
    // The room is as wide as "Итоги: 31" in the plain font, so "04.68" cannot fit, and the
    // ellipsis needs space too. How much more is cut depends on the font, hence the check below
    // asks only for the ending "4.68".
    const int Room = Painter.fontMetrics().horizontalAdvance("Итоги: 31");
    THTMLDrawResult Result;
    DrawHTMLText(Canvas, "<b>Итоги:</b> 3104.68", QRect(10, 0, Room, 20), Params, Result);
    ASSERT_EQ(Texts.size(), 1);
    EXPECT_EQ(Texts.front().Widget, nullptr); // a picture, not a widget
    EXPECT_EQ(Texts.front().Text, "Итоги: 3104.68");
    EXPECT_TRUE(Texts.front().Elided);
    EXPECT_TRUE(Texts.front().Lost.endsWith("4.68")) << Texts.front().Lost.toStdString();
    EXPECT_EQ(Texts.front().Room, QRect(10, 0, Room, 20));

    // Measuring reports nothing: nothing was painted.
    Texts.clear();
    Params.MeasureOnly = true;
    // The watch is still listening and the rectangle is the same as before, so the empty list can
    // only come from MeasureOnly.
    DrawHTMLText(Canvas, "<b>Итоги:</b> 3104.68", QRect(10, 0, Room, 20), Params, Result);
    EXPECT_TRUE(Texts.isEmpty());
}

TEST(PaintedText, ALabelAsTallAsItsMeasureShowsALastLineInASmallerFont)
{
    QWidget Parent;
    auto *Label = new TsHtmlLabel(&Parent);
    Label->SetAutoSize(false);
    Label->SetWordWrap(true);
    // The second line starts in the large font the first one set; the last line's own font is small.
    Label->SetCaption("<font size=\"16px\">Ошибка соединения с сервером.<br>Отправьте заказ позже.</font><br>"
                      "<font size=\"8px\">500 Internal Server Error</font>");
    Label->resize(400, 10);
    // The height is measured for the same width the label is painted at; another width could wrap
    // the text differently and make the measure useless.
    Label->resize(400, Label->heightForWidth(400));
    const QList<TPaintedText> Texts = Painted(Label);
    ASSERT_EQ(Texts.size(), 1);
    EXPECT_EQ(Texts.front().Lost, "");
    EXPECT_LE(Texts.front().Painted.bottom(), Label->rect().bottom());
}

TEST(PaintedText, ATabCaptionTellsItsWholeWidthAgainstItsArea)
{
    QWidget Parent;
    auto *Tabs = new TKoTabs(&Parent);
    Tabs->resize(300, 35);
    // The limit of 90 leaves room for the short caption but not for the long one, which gives one
    // fitting and one elided tab in a single picture.
    Tabs->TabWidthMax = 90;
    Tabs->AddTab(-1, "Кратко");
    Tabs->AddTab(-1, "Сопутствующие товары");
    const QList<TPaintedText> Texts = Painted(Tabs);
    const TPaintedText *Short = Find(Texts, TTextPainter::Tab, "Кратко");
    const TPaintedText *Long = Find(Texts, TTextPainter::Tab, "Сопутствующие");
    ASSERT_TRUE(Short && Long);
    EXPECT_EQ(Short->Column, 0);
    EXPECT_EQ(Long->Column, 1);
    EXPECT_LE(Short->Painted.right(), Short->Room.right());
    // The room is the caption's area within its tab, in the strip's coordinates.
    EXPECT_TRUE(Tabs->TabRect(1).contains(Long->Room));
    // Painted covers the full width of the caption, not the shortened one on screen; that is how a
    // listener sees by how much it overflows.
    EXPECT_GT(Long->Painted.right(), Long->Room.right());
    // The report and the tooltip must agree: a tab has a tooltip exactly when its caption is
    // elided.
    EXPECT_EQ(Long->Elided, !Tabs->TabToolTip(1).isEmpty());
}

TEST(PaintedText, ASpeedButtonCaptionWiderThanItsButtonRunsPastItsRoom)
{
    QWidget Parent;
    auto *Button = new TSpeedButtonEx(&Parent);
    // The ampersand marks the shortcut letter and is not shown, so the reported text comes without
    // it.
    Button->SetCaption("&Обновить каталог");
    for (const int Width : {40, 200}) {
        Button->resize(Width, 22);
        const QList<TPaintedText> Texts = Painted(Button);
        ASSERT_EQ(Texts.size(), 1);
        EXPECT_EQ(Texts.front().Text, "Обновить каталог");
        // Running out on either side counts, to the right or below. At width 40 the caption must
        // pass the room, at 200 it must stay inside on both sides.
        const bool Past = Texts.front().Painted.right() > Texts.front().Room.right() ||
                          Texts.front().Painted.bottom() > Texts.front().Room.bottom();
        EXPECT_EQ(Past, Width == 40) << Width;
    }
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the grid test needs a fixture name
// other than PaintedText.
class PaintedGrid : public TGridTest
{
};

TEST_F(PaintedGrid, CellsAndTitlesTellTheirColumnAndWhatTheirEllipsisReplaced)
{
    Grid->AddColumn("Наименование товара длинное", "fname", Qt::AlignLeft, 60, false);
    Grid->AddColumn("Цена", "fprice", Qt::AlignRight, 80, false);
    // The aliases fname and fprice match the field names given to AddColumn; the reports name the
    // same fields.
    ASSERT_TRUE(Load("SELECT 1 AS _id, 'Стиральный порошок' AS fname, 12.5 AS fprice"));
    Grid->show();
    const QList<TPaintedText> Cells = Painted(Grid->viewport());
    const TPaintedText *Name = Find(Cells, TTextPainter::GridCell, "Стиральный");
    const TPaintedText *Price = Find(Cells, TTextPainter::GridCell, "12.5");
    ASSERT_TRUE(Name && Price);
    EXPECT_EQ(Name->Widget, Grid->viewport());
    EXPECT_EQ(Name->Field, "fname");
    EXPECT_EQ(Name->Column, 0);
    EXPECT_TRUE(Name->Elided);
    // The cut position depends on the font, so Lost is only required to be a tail of the cell's
    // text.
    EXPECT_TRUE(QString("Стиральный порошок").endsWith(Name->Lost)) << Name->Lost.toStdString();
    EXPECT_FALSE(Price->Elided);
    EXPECT_EQ(Price->Lost, "");
    EXPECT_EQ(Price->Field, "fprice");

    // The header paints on a viewport of its own, so its titles are grabbed separately from the
    // cells.
    const QList<TPaintedText> Titles = Painted(Grid->header()->viewport());
    const TPaintedText *Title = Find(Titles, TTextPainter::GridHeader, "Наименование");
    ASSERT_TRUE(Title);
    EXPECT_TRUE(Title->Elided);
    EXPECT_EQ(Title->Field, "fname");
    EXPECT_FALSE(Find(Titles, TTextPainter::GridHeader, "Цена")->Elided);
}

TEST(PaintedText, AWatchGivesTheListenerBackAndNoneListensOutsideIt)
{
    QWidget Parent;
    auto *Label = new TsHtmlLabel(&Parent);
    Label->SetCaption("текст");
    int Outer = 0, Inner = 0;
    {
        TPaintedTextWatch First([&](const TPaintedText &) { ++Outer; });
        {
            // The inner watch takes over while it lives: the first grab raises Inner to 1 and
            // leaves Outer at 0. When it ends, First listens again and the second grab raises
            // Outer to 1.
            TPaintedTextWatch Second([&](const TPaintedText &) { ++Inner; });
            Label->grab();
        }
        Label->grab();
    }
    EXPECT_EQ(Inner, 1);
    EXPECT_EQ(Outer, 1);
    EXPECT_EQ(PaintedTextListener, nullptr);
}

} // namespace
