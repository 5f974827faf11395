// Marking search words in plain and mini-HTML texts.
#include "controls/htmlhighlight.h"

#include "controls/htmlmarkup.h"

#include <algorithm>
#include <vector>

namespace
{

// Lower case letter by letter, so positions stay those of the text.
QString FoldCase(const QString &Text)
{
    QString folded = Text;
    for (QChar &ch : folded)
        ch = ch.toLower();
    return folded;
}

struct TMark {
    qsizetype Start;
    qsizetype End;
};

// The first occurrence of Word at or after From that no earlier mark's edge cuts.
qsizetype FindUncut(const QString &Folded, const QString &Word, qsizetype From, const std::vector<TMark> &Marks)
{
    for (qsizetype at = Folded.indexOf(Word, From); at >= 0; at = Folded.indexOf(Word, at + 1)) {
        const qsizetype end = at + Word.size();
        const bool cut = std::any_of(Marks.begin(), Marks.end(), [&](const TMark &m) {
            // The strict comparisons let marks touch, coincide or nest inside an earlier one. With
            // a mark at 2 to 5, a word at 3 to 4 or 5 to 8 passes, while 4 to 7 is cut by the edge
            // at 5.
            return (m.Start > at && m.Start < end) || (m.End > at && m.End < end);
        });
        if (!cut)
            return at;
    }
    return -1;
}

} // namespace

QString MaskHTMLTags(const QString &Text)
{
    QString out = Text;
    for (qsizetype start = out.indexOf(QLatin1Char('<')); start >= 0; start = out.indexOf(QLatin1Char('<'), start)) {
        const qsizetype end = out.indexOf(QLatin1Char('>'), start);
        if (end < 0)
            break;
        std::fill(out.begin() + start, out.begin() + end + 1, QLatin1Char('^'));
        start = end + 1;
    }
    return out;
}

QString HighlightWords(const QString &Text, const QStringList &Words, bool IsHTML, THighlightOrder Order)
{
    // The folded copy serves the search alone. It is as long as Text, so positions found in it cut
    // Text itself.
    const QString folded = FoldCase(IsHTML ? MaskHTMLTags(Text) : Text);
    std::vector<TMark> marks;
    qsizetype from = 0;
    for (const QString &word : Words) {
        const QString needle = FoldCase(word);
        const qsizetype at = needle.isEmpty() ? -1 : FindUncut(folded, needle, from, marks);
        if (at >= 0)
            marks.push_back({at, at + needle.size()});
        // A word of 3 found at 5 lets the next search start at 8. A missing word of 4 sets the
        // start to 3, counted from the beginning of the text, even if that lies before an earlier
        // occurrence.
        if (Order == THighlightOrder::InOrder)
            from = at >= 0 ? at + needle.size() : qMax<qsizetype>(0, needle.size() - 1);
    }
    if (marks.empty())
        return IsHTML ? Text : HTMLEscape(Text);

    // Edges in text order: at one place marks close (inner first) before marks open (outer first).
    struct TEdge {
        qsizetype At;
        bool Open;
        qsizetype Length;
    };
    std::vector<TEdge> edges;
    for (const TMark &m : marks) {
        edges.push_back({m.Start, true, m.End - m.Start});
        edges.push_back({m.End, false, m.End - m.Start});
    }
    // With marks 0 to 6 and 0 to 3, the longer opens first at 0 and the shorter closes first at 3,
    // so the tags nest properly.
    std::stable_sort(edges.begin(), edges.end(), [](const TEdge &a, const TEdge &b) {
        if (a.At != b.At)
            return a.At < b.At;
        if (a.Open != b.Open)
            return !a.Open;
        return a.Open ? a.Length > b.Length : a.Length < b.Length;
    });
    QString out;
    out.reserve(Text.size() + qsizetype(marks.size()) * 55);
    qsizetype done = 0;
    for (const TEdge &edge : edges) {
        const QString piece = Text.mid(done, edge.At - done);
        // Plain text is escaped piece by piece after cutting, since escaping it beforehand would
        // shift the positions of the marks.
        out += IsHTML ? piece : HTMLEscape(piece);
        out += QLatin1String(edge.Open ? HighlightOpen : HighlightClose);
        done = edge.At;
    }
    // The text after the last edge still has to be copied.
    const QString rest = Text.mid(done);
    out += IsHTML ? rest : HTMLEscape(rest);
    return out;
}
