// DrawHTMLText: the columns of a "<col>" text laid out side by side, or the whole text laid out at once.
#include "controls/htmldrawing.h"

#include "controls/htmlcolumns.h"
#include "controls/htmllayout.h"
#include "controls/uPaintedText.h"

namespace
{

// Lays out and draws a mini-HTML text, as a whole or column by column, and gathers the outcome in
// one result. A single layout object serves the whole call, so tag state, link numbers and lost
// text run on from one column to the next, while fonts start again from the base font. A column's
// colour reaches the layout as a body tag put around its text. After drawing, a listener, if there
// is one, is told what was painted and what was left out.
QString PrepareColumn(const QString &Text, TColor Color)
{
    if (Color == clNone)
        return HTMLPrepareText(Text);
    return HTMLPrepareText(QStringLiteral("<body bgcolor=\"#") + HTMLColorToHex(Color) + QStringLiteral("\">") + Text +
                           QStringLiteral("</body>"));
}

// Tells the listener of painted texts what a drawing call showed and left out.
void ReportDrawn(const THTMLCanvas &Canvas, const QString &Text, const QRect &Rect, const THTMLLayout &Layout)
{
    const QPainter *Painter = Canvas.Painter();
    if (!Painter)
        return;
    TPaintedText Painted;
    Painted.Painter = TTextPainter::Html;
    Painted.Text = HTMLPlainText(Text);
    Painted.Lost = Layout.Lost();
    Painted.Room = Rect;
    Painted.Painted = Layout.PaintedBox();
    Painted.Elided = Layout.Elided();
    ReportPaintedText(*Painter, std::move(Painted));
}

} // namespace

bool DrawHTMLText(THTMLCanvas &Canvas, const QString &Text, const QRect &Rect, const THTMLDrawParams &Params,
                  THTMLDrawResult &Result)
{
    Result = THTMLDrawResult();
    if (Params.LocateControl)
        Result.ControlId = Params.ControlId;
    if (Text.isEmpty())
        return false;
    Result.PlainText.reserve(Text.size());
    const THTMLFont BaseFont = Canvas.Font();
    THTMLLayout Layout(Canvas, Params, Result);
    if (!Text.contains(QLatin1String("<col"))) {
        Result.Height = Layout.Run(PrepareColumn(Text, clNone), Rect);
    } else {
        QVector<TColDrawData> Columns = SplitHTMLColumns(Text, Params.MeasureOnly);
        int Given = 0;
        int Shared = 0;
        for (const TColDrawData &Column : Columns) {
            Given += Column.Width;
            Shared += Column.Width == 0 ? 1 : 0;
        }
        // Columns without a width split what the others leave: in 300 with 100 given and two to
        // share, they get 100 apiece. Given widths beyond the rectangle make the share 0, not
        // negative.
        const int Share = Shared == 0 ? Rect.width() : qMax(0, (Rect.width() - Given) / Shared);
        int Left = Rect.left();
        for (TColDrawData &Column : Columns) {
            if (Column.Width == 0)
                Column.Width = Share;
            Canvas.SetFont(BaseFont);
            const int Height = Layout.Run(PrepareColumn(Column.Text, Column.Color),
                                          QRect(Left, Rect.top(), Column.Width, Rect.height()));
            // The columns stand side by side, so the tallest one sets the height.
            Result.Height = qMax(Result.Height, Height);
            Left += Column.Width;
        }
    }
    // This must come before the height fallback below, which takes one line of the base font for a
    // layout without lines.
    Canvas.SetFont(BaseFont);
    if (PaintedTextListener && !Params.MeasureOnly && !Params.LocateControl)
        ReportDrawn(Canvas, Text, Rect, Layout);
    if (Result.Height == 0)
        Result.Height = Canvas.TextHeight();
    return Result.Hit;
}
