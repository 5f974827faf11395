// The column split of "<col>" texts (see htmlcolumns.h), in one pass: the text still to split is kept as the part
// that stayed of the text before the last tag cut out, followed by the rest of the source, so that cutting a tag or
// a column out never moves the text behind it, and no part of the text is searched twice.
#include "controls/htmlcolumns.h"

#include "controls/htmlmarkup.h"

namespace
{

const QLatin1String ColumnTag("<col");
const QLatin1String ColumnEnd("</col>");

// The text still to split: Kept (from KeptStart on) followed by Source (from Next on). Positions are counted in
// that text.
class TSplitText
{
public:
    explicit TSplitText(const QString &Source) : FSource(Source) {}

    qsizetype KeptSize() const { return FKept.size() - FKeptStart; }

    // The first occurrence of Pattern starting at From or later; -1 when none.
    qsizetype Find(QLatin1String Pattern, qsizetype From) const
    {
        const qsizetype Kept = KeptSize();
        if (From < Kept) {
            const qsizetype At = FKept.indexOf(Pattern, FKeptStart + From);
            if (At >= 0)
                return At - FKeptStart;
            // An occurrence that begins in the kept part and ends in the source.
            const qsizetype Start = qMax(From, Kept - (Pattern.size() - 1));
            const qsizetype Across = Mid(Start, Kept - Start + Pattern.size() - 1).indexOf(Pattern);
            if (Across >= 0)
                return Start + Across;
            From = Kept;
        }
        const qsizetype At = FSource.indexOf(Pattern, FNext + From - Kept);
        return At < 0 ? -1 : At - FNext + Kept;
    }

    QString Mid(qsizetype Pos, qsizetype Length) const
    {
        const qsizetype Kept = KeptSize();
        QString Text;
        if (Pos < Kept)
            Text = FKept.mid(FKeptStart + Pos, qMin(Length, Kept - Pos));
        const qsizetype SourceFrom = qMax(Pos, Kept) - Kept;
        const qsizetype SourceLength = Length - Text.size();
        if (SourceLength > 0)
            Text += QStringView(FSource).mid(FNext + SourceFrom, SourceLength);
        return Text;
    }

    // Cuts out the text from Pos to End (inclusive). End lies in the source part, and Pos no earlier than the last
    // few characters of the kept part (the tag's "<co" at most).
    void CutTag(qsizetype Pos, qsizetype End)
    {
        const qsizetype Kept = KeptSize();
        const qsizetype SourceEnd = FNext + End - Kept;
        if (Pos < Kept)
            FKept.truncate(FKeptStart + Pos);
        else
            FKept += QStringView(FSource).mid(FNext, Pos - Kept);
        FNext = SourceEnd + 1;
    }

    // Cuts out the first Length characters.
    void CutFront(qsizetype Length)
    {
        const qsizetype Kept = KeptSize();
        if (Length < Kept) {
            FKeptStart += Length;
            return;
        }
        FNext += Length - Kept;
        FKept.clear();
        FKeptStart = 0;
    }

private:
    const QString &FSource;
    QString FKept;
    qsizetype FKeptStart = 0;
    qsizetype FNext = 0;
};

} // namespace

TColDrawData HTMLColumnTag(const QString &Tag, bool MeasureOnly)
{
    TColDrawData Column;
    Column.Width = qBound(0, HTMLNumber(HTMLAttr(Tag, QStringLiteral("width"))), 100000);
    if (!MeasureOnly && Tag.contains(QLatin1String("BGCOLOR"), Qt::CaseInsensitive)) {
        const QString Value = HTMLAttr(Tag, QStringLiteral("BGCOLOR"));
        if (Value.contains(QLatin1String("CL"), Qt::CaseInsensitive))
            Column.Color = HTMLColorByName(Value.toLower());
        else if (Value.contains('#'))
            Column.Color = HTMLHexColor(Value.mid(Value.indexOf('#')));
    }
    return Column;
}

QVector<TColDrawData> SplitHTMLColumns(const QString &Source, bool MeasureOnly)
{
    QVector<TColDrawData> Columns;
    TSplitText Text(Source);
    // No "<col" starts before TagFrom. Once a search for "</col>" has failed, none is left anywhere, and only cutting
    // a tag out can make one: across the cut, which is all that is searched from then on.
    qsizetype TagFrom = 0;
    bool EndsLeft = true;
    for (;;) {
        const qsizetype Pos = Text.Find(ColumnTag, TagFrom);
        if (Pos < 0)
            break;
        const qsizetype Close = Text.Find(QLatin1String(">"), Pos);
        if (Close < 0)
            break;
        TColDrawData Column = HTMLColumnTag(Text.Mid(Pos, Close - Pos + 1), MeasureOnly);
        Text.CutTag(Pos, Close);
        TagFrom = qMax<qsizetype>(0, Pos - (ColumnTag.size() - 1));
        const qsizetype Across = qMax<qsizetype>(0, Pos - (ColumnEnd.size() - 1));
        qsizetype End = -1;
        if (EndsLeft) {
            End = Text.Find(ColumnEnd, 0);
            EndsLeft = End >= 0;
        } else if (const qsizetype At = Text.Mid(Across, Pos - Across + ColumnEnd.size() - 1).indexOf(ColumnEnd);
                   At >= 0) {
            End = Across + At;
        }
        if (End < 0)
            continue;
        Column.Text = Text.Mid(0, End);
        Text.CutFront(End + ColumnEnd.size());
        TagFrom = qMax<qsizetype>(0, TagFrom - (End + ColumnEnd.size()));
        Columns.append(Column);
    }
    return Columns;
}
