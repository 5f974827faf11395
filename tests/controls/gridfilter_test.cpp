// Tests of the grid's quick filter, column filters, incremental search, header sorting and totals on loaded rows. The
// filters and sorts run both at once and on a thread of their own (as for a grid of many rows), with the same results.
#include "support/gridtest.h"

#include <QApplication>
#include <QKeyEvent>

namespace
{

const QString Rows = "SELECT 1 AS _id, 'AB-10' AS fnumber, 'Болт <b>M8</b>' AS fname, 12 AS fqty, 1.004 AS fprice, "
                     "'сталь' AS fnote "
                     "UNION ALL SELECT 2, 'ab/cd', 'Гайка cd', 5, 2.004, 'латунь' "
                     "UNION ALL SELECT 3, 'X-3', 'Шайба Ab-Cd', 10, 0, '' "
                     "UNION ALL SELECT 4, 'Y<z>', 'ab и cd', 20, -1, 'cd' "
                     "UNION ALL SELECT 5, 'cd ab', 'Винт', 0, 5, ''";

class GridRows : public TGridTest
{
protected:
    void SetUp() override
    {
        TGridTest::SetUp();
        Grid->AddColumn("Артикул", "fnumber", Qt::AlignLeft, 80, false);
        Grid->AddColumn("Наименование", "fname", Qt::AlignLeft, 200, false);
        Grid->AddColumn("Кол-во", "fqty", Qt::AlignRight, 60, false);
        Grid->AddColumn("Цена", "fprice", Qt::AlignRight, 60, false)->SetTotals(true);
        Grid->AddColumn("Примечание", "fnote", Qt::AlignLeft, 0, true);
        Grid->SetSortSupport(true);
        ASSERT_TRUE(Load(Rows));
    }

    // Ids of the visible rows in view order.
    QString VisibleIds() const
    {
        QStringList ids;
        for (int row = 0; row < Grid->VisibleCount(); ++row)
            ids << QString::number(Grid->NodeData(Grid->NodeOfRow(row))->ID());
        return ids.join(',');
    }

    int FocusedId() const { return Grid->FocusedData() ? Grid->FocusedData()->ID() : 0; }

    void Type(const QString &text)
    {
        for (const QChar ch : text) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(Grid.get(), &key);
        }
    }
};

// With the parameter set, every filter and sort runs on its thread; the helpers wait for it and give the visible
// row count as the grid then knows it.
class GridFilter : public GridRows, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        GridRows::SetUp();
        if (GetParam())
            Grid->SetBackgroundRows(1);
    }

    // Waits for the work on its thread; a filter running there answered -1 at first.
    int Settle(int count)
    {
        if (!GetParam())
            return count;
        EXPECT_EQ(count, Grid->FilterPending() ? -1 : count);
        EXPECT_TRUE(WaitWhile([&] { return Grid->RowJobRunning(); }, 1, 2000));
        return Grid->FilteredCount();
    }
    int QuickFilter(const QString &text, bool split) { return Settle(Grid->SetQuickFilter(text, split)); }
    int ColumnFilter(int column, const QString &text, int op)
    {
        return Settle(Grid->SetColumnFilter(column, text, false, op));
    }
    void Click(int column, Qt::KeyboardModifiers keys)
    {
        Grid->HeaderClick(column, keys);
        EXPECT_TRUE(WaitWhile([&] { return Grid->RowJobRunning(); }, 1, 2000));
    }
};

using GridSearch = GridRows;

INSTANTIATE_TEST_SUITE_P(Run, GridFilter, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "OnItsThread" : "AtOnce"; });

TEST_P(GridFilter, QuickFilterMatchesAllWordsOfTheTextColumnsButNeverMarkup)
{
    struct TCase {
        const char *text;
        bool split;
        QString ids;
    };
    const TCase cases[] = {
        {"ab cd", false, "2,3,4,5"},
        {"CD ab", false, "2,3,4,5"},
        {"m8", false, "1"},
        {"b>m", false, ""},
        {"z", false, ""},       // inside a complete tag
        {"латунь", false, "2"}, // a hidden column is read too
        {"12", false, ""},      // integer columns are not text
        {"AB10", true, "1"},    // split mode drops the special characters of the row text
        {"ab,cd", true, "2,3,4,5"},
        {"", false, "1,2,3,4,5"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.text);
        const int count = QuickFilter(QString::fromUtf8(c.text), c.split);
        EXPECT_EQ(VisibleIds(), c.ids);
        EXPECT_EQ(count, c.ids.isEmpty() ? 0 : int(c.ids.count(',')) + 1);
        EXPECT_EQ(Grid->FilteredCount(), count);
    }
}

TEST_P(GridFilter, ColumnFiltersCompareWordsOrNumbers)
{
    struct TCase {
        const char *what;
        int column;
        QString text;
        int op;
        bool ignoreSpecial;
        QString ids;
    };
    const TCase cases[] = {
        {"greater", 2, "10", 2, false, "1,4"},
        {"equal", 2, "10", 0, false, "3"},
        {"not equal", 2, "10", 1, false, "1,2,4,5"},
        {"less", 2, "10", 3, false, "2,5"},
        {"greater or equal", 2, "10", 4, false, "1,3,4"},
        {"less or equal", 2, "10", 5, false, "2,3,5"},
        {"unknown operator", 2, "10", 9, false, "1,2,3,4,5"},
        {"no number", 2, "abc", 2, false, ""},
        {"float column by its shown value", 3, "0", 2, false, "1,2,5"},
        {"comma separator", 3, "1,5", 3, false, "1,3,4"},
        {"words", 1, "ab", 0, false, "3,4"},
        {"special characters kept", 1, "abcd", 0, false, ""},
        {"special characters ignored", 1, "abcd", 0, true, "3"},
        {"two blanks start the second word with a blank", 1, "ab  cd", 0, false, "4"},
        {"markup never matches", 1, "b>", 0, false, ""},
        {"star separates words", 1, "ab*и", 0, false, "4"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        Grid->ClearFilters();
        Grid->GridColumnByIndex(c.column)->SetSpChIgnore(c.ignoreSpecial);
        ColumnFilter(c.column, c.text, c.op);
        EXPECT_EQ(VisibleIds(), c.ids);
        Grid->GridColumnByIndex(c.column)->SetSpChIgnore(false);
    }
}

TEST_P(GridFilter, FiltersCombineAndClearingShowsEveryRow)
{
    QuickFilter("ab", false);
    EXPECT_EQ(ColumnFilter(2, "10", 2), 2);
    EXPECT_EQ(VisibleIds(), "1,4");
    EXPECT_EQ(ColumnFilter(-1, "", 0), 0);
    EXPECT_EQ(VisibleIds(), "1,2,3,4,5");
    EXPECT_EQ(Grid->QuickFilterText(), "");
    EXPECT_EQ(Grid->GridColumnByIndex(2)->FilterText(), "");
}

TEST_P(GridFilter, FocusFollowsTheFilter)
{
    Grid->FocusNode(4, false); // id 5
    QuickFilter("ab", false);
    EXPECT_EQ(FocusedId(), 5); // still shown
    QuickFilter("гайка", false);
    EXPECT_EQ(FocusedId(), 2); // the first row shown
    QuickFilter("нет такого", false);
    EXPECT_EQ(FocusedId(), 0); // nothing shown keeps no focus
    EXPECT_EQ(Grid->FocusedAsInteger("_id"), 0);
    Grid->ClearFilters();
    EXPECT_EQ(FocusedId(), 1);
    EXPECT_EQ(Grid->VisibleCount(), 5);
}

TEST_P(GridFilter, ARowEditedAfterFilteringIsFilteredByItsNewText)
{
    EXPECT_EQ(QuickFilter("винт", false), 1);
    Grid->NodeData(0)->SetAsString(2, "Винт длинный");
    EXPECT_EQ(QuickFilter("винт", false), 2);
}

TEST_F(GridSearch, IncrementalSearchFromTheStartOfTheText)
{
    Grid->SetSearchBeginLine(true);
    Grid->SetSearchClearInterval(30);
    Grid->FocusNode(0, false);
    Grid->setCurrentIndex(Grid->model()->index(0, 1));
    Type("гА");
    EXPECT_EQ(Grid->SearchText(), "гА");
    EXPECT_EQ(FocusedId(), 2);
    EXPECT_EQ(Grid->SearchMatchNode(), 1);
    Type("x"); // no match: the text stays and is emptied later
    EXPECT_EQ(Grid->SearchText(), "гА");
    EXPECT_EQ(FocusedId(), 2);
    EXPECT_TRUE(WaitWhile([&] { return !Grid->SearchText().isEmpty(); }, 5, 1000));
    EXPECT_EQ(Grid->SearchMatchNode(), -1);
}

TEST_F(GridSearch, IncrementalSearchForWordsInOrder)
{
    Grid->SetSearchBeginLine(false);
    Grid->setCurrentIndex(Grid->model()->index(1, 0)); // the user picks the first column
    Type("ab/cd");
    EXPECT_EQ(FocusedId(), 2); // "ab/cd", not "cd ab"
    // Down goes to the next match: "cd ab" has the words in the wrong order, so nothing follows.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(Grid.get(), &down);
    EXPECT_EQ(FocusedId(), 2);
    // Moving to another row ends the search.
    Grid->setCurrentIndex(Grid->model()->index(4, 0));
    EXPECT_EQ(Grid->SearchText(), "");
    EXPECT_EQ(Grid->SearchMatchNode(), -1);
}

TEST_F(GridSearch, DownFindsTheNextVisibleMatch)
{
    Grid->SetSearchBeginLine(false);
    Grid->setCurrentIndex(Grid->model()->index(0, 1));
    Type("cd");
    EXPECT_EQ(FocusedId(), 2);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(Grid.get(), &down);
    EXPECT_EQ(FocusedId(), 3);
    QApplication::sendEvent(Grid.get(), &down);
    EXPECT_EQ(FocusedId(), 4);
    // A hidden match counts but is not focused.
    Grid->SetColumnFilter(2, "10", false, 4); // hides ids 2 and 5
    Grid->setCurrentIndex(Grid->model()->index(0, 1));
    Type("c");
    EXPECT_EQ(FocusedId(), 3);
}

TEST_F(GridSearch, WithoutAFocusedColumnSearchLooksInColumnOne)
{
    Grid->SetSearchBeginLine(true);
    EXPECT_EQ(Grid->FocusedColumn(), -1); // the load focused a row, not a column
    Grid->SearchKey("ш");
    EXPECT_EQ(FocusedId(), 3);
}

TEST_P(GridFilter, HeaderClicksSortByOneOrSeveralColumns)
{
    Click(3, Qt::NoModifier);
    EXPECT_EQ(VisibleIds(), "4,3,1,2,5");
    Click(3, Qt::NoModifier);
    EXPECT_EQ(VisibleIds(), "5,2,1,3,4");
    Click(2, Qt::ShiftModifier);
    Click(0, Qt::ControlModifier);
    EXPECT_EQ(Grid->SortedColumnCount(), 3);
    EXPECT_EQ(Grid->GridColumnByIndex(3)->SortPosition(), 1);
    EXPECT_EQ(Grid->GridColumnByIndex(2)->SortPosition(), 2);
    EXPECT_EQ(Grid->GridColumnByIndex(0)->SortPosition(), 3);
    // Shift on the second leaves the sort and the third becomes the second.
    Click(2, Qt::ShiftModifier);
    EXPECT_EQ(Grid->GridColumnByIndex(2)->SortPosition(), 0);
    EXPECT_EQ(Grid->GridColumnByIndex(0)->SortPosition(), 2);
    // A plain click on an unsorted column sorts by it alone.
    Click(1, Qt::NoModifier);
    EXPECT_EQ(Grid->SortedColumnCount(), 1);
    EXPECT_EQ(VisibleIds(), "4,1,5,2,3"); // by lower-cased text: "ab и cd", "болт", "винт", "гайка", "шайба"
    Grid->SetSortSupport(false);
    Click(1, Qt::NoModifier);
    EXPECT_EQ(Grid->GridColumnByIndex(1)->SortDirection(), 0);
}

TEST_P(GridFilter, SortingKeepsTheFocusedRowAndTheFilter)
{
    Grid->FocusNode(1, false); // id 2
    ColumnFilter(2, "5", 4);
    EXPECT_EQ(VisibleIds(), "1,2,3,4");
    Click(2, Qt::NoModifier);
    EXPECT_EQ(VisibleIds(), "2,3,1,4");
    EXPECT_EQ(FocusedId(), 2);
    EXPECT_EQ(Grid->currentIndex().row(), 0);
}

TEST_P(GridFilter, AReloadIsFilteredReadAndSortedByItsOwnRows)
{
    // Texts and keys kept from the rows shown so far, and a row marked modified.
    EXPECT_EQ(QuickFilter("болт", false), 1);
    Click(1, Qt::NoModifier);
    Grid->NodeData(0)->SetModified(true);

    // More rows than before; the article is a number now and the quantity a text.
    ASSERT_TRUE(Load("SELECT 11 AS _id, 7 AS fnumber, 'Ёлка' AS fname, 'x' AS fqty, 1.5 AS fprice, 'болт' AS fnote "
                     "UNION ALL SELECT 12, 24, 'ель', 'y', 2, '' UNION ALL SELECT 13, 3, 'Яблоко', 'z', 0, '' "
                     "UNION ALL SELECT 14, 4, 'ёж', '', 0, '' UNION ALL SELECT 15, 1, 'Болт', '', 0, '' "
                     "UNION ALL SELECT 16, 30, 'ЁЖИК', '', 0.5, ''"));
    ASSERT_TRUE(WaitWhile([&] { return Grid->RowJobRunning(); }, 1, 2000));
    // The name sort clicked before stands, by the new names (lower-cased): "болт", "ель", "яблоко", "ёж", "ёжик",
    // "ёлка".
    EXPECT_EQ(VisibleIds(), "15,12,13,14,16,11");
    EXPECT_EQ(Column(0), "1|24|3|4|30|7");
    EXPECT_EQ(Column(1), "Болт|ель|Яблоко|ёж|ЁЖИК|Ёлка");
    EXPECT_EQ(Column(2), "|y|z|||x");
    EXPECT_EQ(Column(3), "0.00|2.00|0.00|0.00|0.50|1.50");
    for (int node = 0; node < Grid->GetRecordCount(); ++node)
        EXPECT_FALSE(Grid->NodeData(node)->Modified());
    EXPECT_EQ(QuickFilter("болт", false), 2); // by the name of 15 and the hidden note of 11
    EXPECT_EQ(VisibleIds(), "15,11");
    EXPECT_EQ(QuickFilter("ЁЖ", false), 2);
    EXPECT_EQ(VisibleIds(), "14,16");
    EXPECT_EQ(QuickFilter("12", false), 0); // the article is no text any more
    Grid->ClearFilters();
    Click(0, Qt::NoModifier); // by number: 1, 3, 4, 7, 24, 30
    EXPECT_EQ(VisibleIds(), "15,13,14,11,12,16");
    Click(1, Qt::NoModifier); // by lower-cased text: "болт", "ель", "яблоко", "ёж", "ёжик", "ёлка"
    EXPECT_EQ(VisibleIds(), "15,12,13,14,16,11");
    Click(1, Qt::NoModifier);
    EXPECT_EQ(VisibleIds(), "11,16,14,13,12,15");

    // Fewer rows than before.
    ASSERT_TRUE(Load("SELECT 21 AS _id, 'A-1' AS fnumber, 'Гвоздь' AS fname, 1 AS fqty, 0 AS fprice, '' AS fnote"));
    EXPECT_EQ(Column(1), "Гвоздь");
    EXPECT_EQ(QuickFilter("болт", false), 0);
    EXPECT_EQ(QuickFilter("гвоздь a-1", false), 1);
}

TEST_P(GridFilter, TotalsSumTheShownValuesOfVisibleRows)
{
    EXPECT_DOUBLE_EQ(Grid->GridColumnByIndex(3)->Total(), 7.0); // 1.00 + 2.00 + 0.00 - 1.00 + 5.00
    ColumnFilter(2, "10", 2);
    Grid->CalcTotals();
    EXPECT_DOUBLE_EQ(Grid->GridColumnByIndex(3)->Total(), 0.0);
    Grid->ClearFilters();
    Grid->SetDecimals(3);
    Grid->CalcTotals(); // the cells still show two decimals
    EXPECT_DOUBLE_EQ(Grid->GridColumnByIndex(3)->Total(), 7.0);
    Grid->SetFloatFormat("0.000");
    Grid->CalcTotals();
    EXPECT_DOUBLE_EQ(Grid->GridColumnByIndex(3)->Total(), 7.008);
}

} // namespace
