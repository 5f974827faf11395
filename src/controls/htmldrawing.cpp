// DrawHTMLText: the column split of "<col>" texts and the layout of each column.
#include "controls/htmldrawing.h"

#include "controls/htmllayout.h"

#include <QVector>

namespace
{

// One column of a "<col>" layout: its text, width in pixels (0 = a share of the rest) and background colour.
struct TColDrawData {
    QString Text;
    int Width = 0;
    TColor Color = clNone;
};

QVector<TColDrawData> SplitColumns(QString Text, bool MeasureOnly)
{
    QVector<TColDrawData> Columns;
    qsizetype Pos = 0;
    while ((Pos = Text.indexOf(QLatin1String("<col"))) >= 0) {
        const qsizetype Close = Text.indexOf('>', Pos);
        if (Close < 0)
            break;
        const QString Tag = Text.mid(Pos, Close - Pos + 1);
        Text.remove(Pos, Close - Pos + 1);
        TColDrawData Column;
        Column.Width = qBound(0, HTMLNumber(HTMLAttr(Tag, QStringLiteral("width"))), 100000);
        if (!MeasureOnly && Tag.contains(QLatin1String("BGCOLOR"), Qt::CaseInsensitive)) {
            const QString Value = HTMLAttr(Tag, QStringLiteral("BGCOLOR"));
            if (Value.contains(QLatin1String("CL"), Qt::CaseInsensitive))
                Column.Color = HTMLColorByName(Value.toLower());
            else if (Value.contains('#'))
                Column.Color = HTMLHexColor(Value.mid(Value.indexOf('#')));
        }
        const qsizetype End = Text.indexOf(QLatin1String("</col>"));
        if (End < 0)
            continue;
        Column.Text = Text.left(End);
        Text.remove(0, End + 6);
        Columns.append(Column);
    }
    return Columns;
}

QString PrepareColumn(const QString &Text, TColor Color)
{
    if (Color == clNone)
        return HTMLPrepareText(Text);
    return HTMLPrepareText(QStringLiteral("<body bgcolor=\"#") + HTMLColorToHex(Color) + QStringLiteral("\">") + Text +
                           QStringLiteral("</body>"));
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
        QVector<TColDrawData> Columns = SplitColumns(Text, Params.MeasureOnly);
        int Given = 0;
        int Shared = 0;
        for (const TColDrawData &Column : Columns) {
            Given += Column.Width;
            Shared += Column.Width == 0 ? 1 : 0;
        }
        const int Share = Shared == 0 ? Rect.width() : qMax(0, (Rect.width() - Given) / Shared);
        int Left = Rect.left();
        for (TColDrawData &Column : Columns) {
            if (Column.Width == 0)
                Column.Width = Share;
            Canvas.SetFont(BaseFont);
            const int Height = Layout.Run(PrepareColumn(Column.Text, Column.Color),
                                          QRect(Left, Rect.top(), Column.Width, Rect.height()));
            Result.Height = qMax(Result.Height, Height);
            Left += Column.Width;
        }
    }
    Canvas.SetFont(BaseFont);
    if (Result.Height == 0)
        Result.Height = Canvas.TextHeight();
    return Result.Hit;
}
