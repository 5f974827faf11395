// Measuring and drawing a typical grid cell text with the mini-HTML renderer, against QTextDocument laying out
// and drawing the same HTML, both into a QImage; and texts of unclosed column tags of two lengths against each other.
#include "controls/htmldrawing.h"
#include "controls/htmlqtcanvas.h"

#include <QApplication>
#include <QPainter>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include "WidgetBenchmarkMain.h"

namespace
{

// Bold, a colour, a picture, a line break and about 60 characters of text.
const QString MiniHtmlCell = QStringLiteral("<b>Молоко 3,2%</b> <font color=\"clRed\">89.90 руб.</font><br>"
                                            "<img src=\"idx:2\"> пастеризованное, 1 л, ГОСТ 31450");
const QString RichTextCell = QStringLiteral("<b>Молоко 3,2%</b> <font color=\"#FF0000\">89.90 руб.</font><br>"
                                            "<img src=\"icon\"> пастеризованное, 1 л, ГОСТ 31450");
const QRect CellRect(0, 0, 300, 40);

QFont CellFont()
{
    return QFont(QStringLiteral("DejaVu Sans"), 9);
}

QPixmap Icon()
{
    QPixmap Pixmap(16, 16);
    Pixmap.fill(Qt::blue);
    return Pixmap;
}

void BM_MiniHtmlMeasureAndDraw(benchmark::State &State)
{
    QImage Image(CellRect.size(), QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::white);
    TImageList Images(16, 16);
    for (int I = 0; I < 3; ++I)
        Images.Add(Icon());
    QPainter Painter(&Image);
    Painter.setFont(CellFont());
    for (auto _ : State) {
        THTMLQtCanvas Canvas(Painter, clWhite);
        THTMLDrawParams Params;
        Params.ImageList = &Images;
        Params.MeasureOnly = true;
        THTMLDrawResult Result;
        DrawHTMLText(Canvas, MiniHtmlCell, CellRect, Params, Result);
        Params.MeasureOnly = false;
        DrawHTMLText(Canvas, MiniHtmlCell, QRect(0, 0, CellRect.width(), Result.Height), Params, Result);
        benchmark::DoNotOptimize(Result.Width);
    }
}
BENCHMARK(BM_MiniHtmlMeasureAndDraw);

void BM_QTextDocumentLayoutAndDraw(benchmark::State &State)
{
    QImage Image(CellRect.size(), QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    QTextDocument Document;
    Document.setDefaultFont(CellFont());
    Document.setDocumentMargin(0);
    Document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("icon")), Icon().toImage());
    for (auto _ : State) {
        Document.setHtml(RichTextCell);
        Document.setTextWidth(CellRect.width());
        const QSizeF Size = Document.size();
        Document.drawContents(&Painter, QRectF(CellRect));
        benchmark::DoNotOptimize(Size.height());
    }
}
BENCHMARK(BM_QTextDocumentLayoutAndDraw);

// A text of unclosed column tags (a damaged or hostile catalog text), drawn into a cell: the time must grow with the
// length, so 240 KB takes about four times as long as 60 KB.
void BM_UnclosedColumnTags(benchmark::State &State)
{
    const QString Tag = QStringLiteral("<col width=\"5\">");
    const QString Text = Tag.repeated(State.range(0) / Tag.size());
    QImage Image(CellRect.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter Painter(&Image);
    Painter.setFont(CellFont());
    for (auto _ : State) {
        THTMLQtCanvas Canvas(Painter, clWhite);
        THTMLDrawParams Params;
        THTMLDrawResult Result;
        DrawHTMLText(Canvas, Text, CellRect, Params, Result);
        benchmark::DoNotOptimize(Result.Height);
    }
}
BENCHMARK(BM_UnclosedColumnTags)->Arg(60 * 1024)->Arg(240 * 1024)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
