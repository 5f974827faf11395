// The column split of "<col>" texts: the same columns as the plain remove-and-search reading of the rule for any mix
// of tags, and texts of millions of unclosed tags split at once.
#include "controls/htmlcolumns.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <random>

// Readable texts in failure messages.
static void PrintTo(const QString &Text, std::ostream *Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

namespace
{

// The rule read literally: find the first "<col", cut the tag out, find the first "</col>" in what is left, cut the
// column out. Its time grows with the square of the text's length.
QVector<TColDrawData> ReferenceSplit(QString Text, bool MeasureOnly)
{
    QVector<TColDrawData> Columns;
    qsizetype Pos = 0;
    while ((Pos = Text.indexOf(QLatin1String("<col"))) >= 0) {
        const qsizetype Close = Text.indexOf('>', Pos);
        if (Close < 0)
            break;
        const QString Tag = Text.mid(Pos, Close - Pos + 1);
        Text.remove(Pos, Close - Pos + 1);
        TColDrawData Column = HTMLColumnTag(Tag, MeasureOnly);
        const qsizetype End = Text.indexOf(QLatin1String("</col>"));
        if (End < 0)
            continue;
        Column.Text = Text.left(End);
        Text.remove(0, End + 6);
        Columns.append(Column);
    }
    return Columns;
}

QString Describe(const QVector<TColDrawData> &Columns)
{
    QStringList Parts;
    for (const TColDrawData &Column : Columns)
        Parts << QStringLiteral("[%1|%2|%3]").arg(Column.Text).arg(Column.Width).arg(Column.Color, 0, 16);
    return Parts.join(QString());
}

TEST(HtmlColumns, KnownTexts)
{
    const struct {
        const char *Text;
        const char *Columns;
    } Cases[] = {
        {"<col width=\"32\">a</col><col>b</col>tail", "[a|32|1fffffff][b|0|1fffffff]"},
        {"<col width=\"50\" bgcolor=\"#11417b\">a</col><col>b", "[a|50|7b4111]"},
        {"before<col>a</col>", "[beforea|0|1fffffff]"},
        // What stands before "</col>" is the column, tags that were not cut out yet included.
        {"<col><col>a</col>", "[<col>a|0|1fffffff]"},
        {"<col>a<col>b</col>c</col>", "[a<col>b|0|1fffffff]"},
        // Cutting a tag out can join a new closing tag, or a new column tag.
        {"<col>x</<col>col>", "[x|0|1fffffff]"},
        {"<col>x<co<col width=\"9\">l width=\"4\">y</<col width=\"2\">col>", "[xy|2|1fffffff]"},
        {"<col width=\"7\"", ""},
        {"no columns", ""},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(Describe(SplitHTMLColumns(QString::fromUtf8(Case.Text), false)), QString::fromUtf8(Case.Columns))
            << Case.Text;
}

TEST(HtmlColumns, RandomMarkupSplitsAsTheRuleReadLiterally)
{
    const char *Pieces[] = {"<col",
                            ">",
                            "</col>",
                            "</",
                            "col>",
                            "<",
                            "/",
                            "c",
                            "ol",
                            "l>",
                            "x",
                            "yz",
                            " ",
                            " width=\"30\"",
                            " WIDTH=\"12\"",
                            " bgcolor=\"#102030\"",
                            " bgcolor=\"clRed\"",
                            "<col>",
                            "</col",
                            "<c",
                            "<co",
                            "<b>",
                            "\"",
                            "="};
    std::mt19937 Random(20261217);
    std::uniform_int_distribution<int> Count(0, 40), Piece(0, int(std::size(Pieces)) - 1);
    for (int Round = 0; Round < 20000; ++Round) {
        QString Text;
        for (int I = Count(Random); I > 0; --I)
            Text += QString::fromLatin1(Pieces[Piece(Random)]);
        const bool MeasureOnly = Round % 2 == 1;
        ASSERT_EQ(Describe(SplitHTMLColumns(Text, MeasureOnly)), Describe(ReferenceSplit(Text, MeasureOnly)))
            << Text.toStdString();
    }
}

// A text of unclosed column tags once took time growing with the square of its length (5 s for 240 KB); four
// million characters must split at once.
TEST(HtmlColumns, MillionsOfUnclosedTagsSplitAtOnce)
{
    const QString Unclosed = QStringLiteral("<col width=\"5\">").repeated(270000);
    EXPECT_TRUE(SplitHTMLColumns(Unclosed, false).isEmpty());
    EXPECT_TRUE(SplitHTMLColumns(QStringLiteral("a") + Unclosed + QStringLiteral("<col"), true).isEmpty());
    const QVector<TColDrawData> Last = SplitHTMLColumns(Unclosed + QStringLiteral("b</col>"), false);
    ASSERT_EQ(Last.size(), 1);
    EXPECT_EQ(Last[0].Text.size(), Unclosed.size() - 15 + 1);
}

} // namespace
