// Tests of a column value filter's values: distinct and listed values with their rows, the select-all state, narrowing
// by typed words, and the rows and caption the ticked values give.
#include "core/uVTGridFilterValues.h"

#include <gtest/gtest.h>

namespace
{

// "caption:rows" of each value, hidden values in brackets.
QString Describe(const TVTGridFilterValues &values)
{
    // Values are listed in the order the filter holds them, so one string comparison checks
    // sorting, row lists and hiding together. A value without rows still ends in its colon, as in
    // "[Зелёный:]".
    QStringList out;
    for (const TFilterDataClass &value : values.Values()) {
        QStringList rows;
        for (const int row : value.GridRows)
            rows << QString::number(row);
        const QString text = value.Text + ':' + rows.join(',');
        out << (value.Hidden ? '[' + text + ']' : text);
    }
    return out.join(' ');
}

// Upper and lower case stay separate values here: "A" takes rows 0 and 2, "a" only row 4. The
// empty cell of row 3 is given a caption of its own, and freshly loaded values start ticked.
TEST(GridFilterValues, DistinctValuesAreSortedWithTheirRows)
{
    TVTGridFilterValues values;
    values.LoadDistinct({"A", "B", "A", "", "a", "Б"});
    EXPECT_EQ(Describe(values), "(Пустые):3 A:0,2 B:1 a:4 Б:5");
    EXPECT_EQ(values.SelectAllState(), TFilterCheckState::Checked);
}

// The values follow the order of the list, not of the alphabet. Keys 2 and 4 share one caption and
// merge, so "Синий" collects row 2, row 4 through its second key and row 5. Empty and unknown keys
// fall together under a last value whose own key is empty.
TEST(GridFilterValues, ListedValuesTakeEveryRowAndCellsOfSeveralKeys)
{
    TVTGridFilterValues values;
    // Row 3 holds an unknown key, row 4 two keys; no row holds key 3.
    values.LoadListed({"1=Красный", "2=Синий", "3=Зелёный", "4=Синий"}, {"1", "", "2", "9", "1;2", "4"});
    EXPECT_EQ(Describe(values), "Красный:0,4 Синий:2,4,5 [Зелёный:] (Пустые):1,3");
    EXPECT_EQ(values.Values()[0].Key, "1");
    EXPECT_EQ(values.Values()[3].Key, "");
}

// Only values that are not hidden count towards the state. An unticked value that is hidden still
// gives Checked, and with everything hidden the state is Unchecked although every value is ticked.
TEST(GridFilterValues, SelectAllStateFollowsTheShownValues)
{
    TVTGridFilterValues values;
    values.LoadDistinct({"A", "B", "C"});
    struct TCase {
        std::vector<bool> checked, hidden;
        TFilterCheckState state;
    };
    const TCase cases[] = {
        {{true, true, true}, {false, false, false}, TFilterCheckState::Checked},
        {{true, false, true}, {false, false, false}, TFilterCheckState::Mixed},
        {{true, false, true}, {false, true, false}, TFilterCheckState::Checked},
        {{false, false, false}, {false, false, false}, TFilterCheckState::Unchecked},
        {{true, true, true}, {true, true, true}, TFilterCheckState::Unchecked},
    };
    for (const TCase &c : cases) {
        for (std::size_t i = 0; i < 3; ++i) {
            values.Values()[i].Checked = c.checked[i];
            values.Values()[i].Hidden = c.hidden[i];
        }
        EXPECT_EQ(values.SelectAllState(), c.state);
    }
    // Ticking all leaves hidden values as they are.
    values.Values()[1].Hidden = true;
    // The last case left this value ticked. It is unticked here so that staying unticked shows
    // that SetAllChecked passed over it.
    values.Values()[1].Checked = false;
    values.SetAllChecked(true);
    EXPECT_FALSE(values.Values()[1].Checked);
    EXPECT_TRUE(values.Values()[2].Checked);
}

TEST(GridFilterValues, TheTickedShownValuesLetTheirRowsPass)
{
    TVTGridFilterValues values;
    values.LoadDistinct({"A", "B", "A", ""});
    values.Values()[2].Checked = false; // B
    // Accept is given the number of rows and follows each change of the ticks, before the caption
    // and the passing rows are read.
    values.Accept(4);
    EXPECT_EQ(values.CaptionText(), "(Пустые); A");
    EXPECT_TRUE(values.Accepts(0));
    EXPECT_FALSE(values.Accepts(1));
    EXPECT_TRUE(values.Accepts(2));
    EXPECT_TRUE(values.Accepts(3));
    // Only rows 0 to 3 were loaded; a row past the end or a negative one is refused.
    EXPECT_FALSE(values.Accepts(4));
    EXPECT_FALSE(values.Accepts(-1));

    // SelectText reverses the earlier choice: "B" becomes the only ticked value, so row 1 passes
    // and row 0 no longer does.
    values.SelectText("B");
    values.Accept(4);
    EXPECT_EQ(values.CaptionText(), "B");
    EXPECT_TRUE(values.Accepts(1));
    EXPECT_FALSE(values.Accepts(0));
}

TEST(GridFilterValues, TypedWordsNarrowTheValuesAndNoWordsShowAllTicked)
{
    TVTGridFilterValues values;
    values.LoadDistinct({"Болт <b>M8</b>", "Гайка M8", "Шайба", "Болт M10"});
    values.Values()[0].Checked = false;
    // A value must hold all the words: "Гайка M8" has the "m" but not "болт" and is hidden.
    // Capitals in the values do not matter.
    values.ShowMatching({"болт", "m"});
    EXPECT_EQ(Describe(values), "Болт <b>M8</b>:0 Болт M10:3 [Гайка M8:1] [Шайба:2]");
    values.ShowMatching({"b"}); // tags never match
    EXPECT_EQ(Describe(values), "[Болт <b>M8</b>:0] [Болт M10:3] [Гайка M8:1] [Шайба:2]");
    // An empty word list also ticks again what was unticked before, here the first value.
    values.ShowMatching({});
    EXPECT_EQ(Describe(values), "Болт <b>M8</b>:0 Болт M10:3 Гайка M8:1 Шайба:2");
    EXPECT_TRUE(values.Values()[0].Checked);
}

TEST(GridFilterValues, OnlyValuesWithShownRowsAreShownAndCounted)
{
    TVTGridFilterValues values;
    values.LoadDistinct({"A", "B", "A", "C"});
    const auto visible = [](int row) { return row != 1 && row != 2; };
    // One visible row is enough to show a value, and its row list is not shortened: "A" keeps rows
    // 0 and 2 although only row 0 is visible. The count below does leave row 2 out.
    values.ShowVisible(visible);
    EXPECT_EQ(Describe(values), "A:0,2 [B:1] C:3");
    EXPECT_EQ(values.VisibleRowCount(0, visible), 1);
    EXPECT_EQ(values.VisibleRowCount(1, visible), 0);
    // There are three values, so index 7 names none and counts as zero rows.
    EXPECT_EQ(values.VisibleRowCount(7, visible), 0);
}

} // namespace
