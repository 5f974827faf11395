// Tests of the order in which a grid's rows reach the user when the grid sorts them: a load puts them in the grid's
// order on its own thread and shows its first rows early only when the statement reads them in that order already;
// a sort or filter that runs on its own thread stops before the rows change or go and is done again on rows that
// changed.
#include "controls/support/rowgate.h"
#include "controls/uVTGridJob.h"
#include "support/gridtest.h"

#include <QCoreApplication>

namespace
{

constexpr int Count = 500;

// Count rows in article order: ids 1.. with articles "N-0001".., names whose numbers fall as the ids rise and whose
// first letter changes case from row to row ("Ель 0499", "ель 0498", ...), so that the grid's order by name (letter
// case ignored) is the ids falling, while SQLite's own order of the names puts all upper-case names first.
QString Numbered(const QString &Order)
{
    return QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                   "SELECT i AS _id, printf('N-%04d', i) AS fnumber, printf('%s %04d', CASE i % 2 WHEN 1 THEN "
                   "'Ель' ELSE 'ель' END, %1 - i) AS fname, i % 7 AS fqty FROM n ORDER BY %2")
        .arg(Count)
        .arg(Order);
}

// Ids of a grid's rows in node order, joined by ",".
QString NodeIds(const TVTGrid &Grid, int From = 0, int To = Count)
{
    QStringList ids;
    for (int node = From; node < To && node < Grid.GetRecordCount(); ++node)
        ids << QString::number(Grid.NodeData(node)->ID());
    return ids.join(',');
}

// The ids From to To (falling when To is below From), joined by ",".
QString Range(int From, int To)
{
    QStringList ids;
    for (int id = From; From <= To ? id <= To : id >= To; id += From <= To ? 1 : -1)
        ids << QString::number(id);
    return ids.join(',');
}

class GridLoadOrder : public TGridSettingsTest
{
protected:
    void SetUp() override
    {
        TGridSettingsTest::SetUp();
        Grid->SetIDViewPort(1);
    }
    void TearDown() override
    {
        if (Gate)
            Gate->Open();
        TGridSettingsTest::TearDown();
    }

    // The view sorts by the article, or by the name.
    void View(bool ByName)
    {
        AddGridView(1, {{"fnumber", 90, true, ByName ? 0 : 1}, {"fname", 200, true, ByName ? 1 : 0}});
    }
    // The user's sort by name, saved as a header click saves it.
    void SaveNameSort()
    {
        Ini->WriteInteger("config", "tables/gProducts/view1/column/fname/sortorder", 1);
        Ini->WriteInteger("config", "tables/gProducts/view1/column/fnumber/sortorder", 0);
    }
    // Starts loading SQL with the thread held before row HoldAt.
    void StartHeld(const QString &SQL, int HoldAt)
    {
        Gate = std::make_shared<TRowGate>(HoldAt);
        Grid->RowFactory = TRowGate::Factory(Gate);
        Grid->SetSQL(SQL);
        Grid->RefreshData();
        ASSERT_TRUE(WaitWhile([&] { return !Gate->Holding(); }, 1, 2000));
        // Anything the load hands the grid before the gate has arrived.
        QCoreApplication::processEvents();
    }
    bool Finish()
    {
        Gate->Open();
        return WaitWhile([&] { return Grid->Loading() || !Grid->DataLoaded() || Grid->RowJobRunning(); }, 1, 5000);
    }
    std::shared_ptr<TRowGate> Gate;
};

TEST_F(GridLoadOrder, RowsReadInTheViewsOrderShowTheirFirstRowsWhileTheRestIsRead)
{
    View(false);
    StartHeld(Numbered("fnumber"), 300);
    ASSERT_TRUE(Grid->DataLoaded());
    EXPECT_TRUE(Grid->Loading());
    EXPECT_EQ(NodeIds(*Grid, 0, Grid->GetRecordCount()), Range(1, Grid->GetRecordCount()));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(NodeIds(*Grid), Range(1, Count));
}

TEST_F(GridLoadOrder, ASavedSortHoldsTheRowsBackUntilTheyStandInIt)
{
    View(false);
    SaveNameSort();
    StartHeld(Numbered("fnumber"), 300);
    // Rows shown now would be the articles' first rows, which move away once sorted: none is shown.
    EXPECT_FALSE(Grid->DataLoaded());
    EXPECT_EQ(Grid->GetRecordCount(), 0);
    ASSERT_TRUE(Finish());
    EXPECT_EQ(NodeIds(*Grid), Range(Count, 1));
    EXPECT_EQ(Grid->GridColumnByIndex(1)->SortPosition(), 1);
}

TEST_F(GridLoadOrder, FirstRowsTheStatementOrderedOtherwiseThanTheGridEndInTheGridsOrder)
{
    // The statement orders by the names as SQLite compares them, the grid without regard to letter case.
    View(true);
    StartHeld(Numbered("fname"), 300);
    ASSERT_TRUE(Grid->DataLoaded());
    EXPECT_EQ(NodeIds(*Grid, 0, 3), "499,497,495");
    ASSERT_TRUE(Finish());
    EXPECT_EQ(NodeIds(*Grid), Range(Count, 1));
}

TEST_F(GridLoadOrder, ASortClickedAmongTheFirstRowsIsDoneOverEveryRowAtTheEnd)
{
    View(false);
    StartHeld(Numbered("fnumber"), 300);
    ASSERT_TRUE(Grid->DataLoaded());
    Grid->HeaderClick(1, Qt::NoModifier);
    ASSERT_TRUE(Finish());
    EXPECT_EQ(NodeIds(*Grid), Range(Count, 1));
}

class GridRowJob : public TGridTest
{
protected:
    void SetUp() override
    {
        TGridTest::SetUp();
        Grid->AddColumn("Артикул", "fnumber", Qt::AlignLeft, 80, false);
        Grid->AddColumn("Наименование", "fname", Qt::AlignLeft, 200, false);
        Grid->SetSortSupport(true);
        Grid->SetBackgroundRows(1);
        ASSERT_TRUE(Load(Numbered("fnumber")));
    }
    bool Settled()
    {
        return WaitWhile([&] { return Grid->RowJobRunning(); }, 1, 5000);
    }
};

TEST_F(GridRowJob, ASortOrFilterOnItsThreadShowsItsResultWhenDone)
{
    Grid->HeaderClick(1, Qt::NoModifier);
    EXPECT_TRUE(Grid->RowJobRunning());
    EXPECT_EQ(Grid->NodeData(0)->ID(), 1) << "the rows change only when the sort is done";
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Grid->NodeData(0)->ID(), Count);
    EXPECT_EQ(Grid->SetQuickFilter("0003", false), -1);
    EXPECT_TRUE(Grid->FilterPending());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Grid->VisibleCount(), 2); // "N-0003" and the name "… 0003" of id 497
}

TEST_F(GridRowJob, ARowChangedUnderAFilterIsFilteredByItsNewText)
{
    Grid->SetQuickFilter("сосна", false);
    ASSERT_TRUE(Grid->FilterPending());
    // The filter may have read the row already; its result must not count.
    Grid->NodeData(Count - 1)->SetAsString(Grid->FieldIndexByName("fname"), "Сосна");
    ASSERT_TRUE(WaitWhile([&] { return Grid->RowJobRunning() || Grid->FilteredCount() == 0; }, 1, 5000));
    EXPECT_EQ(Grid->VisibleCount(), 1);
    EXPECT_EQ(Grid->NodeData(Grid->NodeOfRow(0))->ID(), Count);
}

TEST_F(GridRowJob, ANewerSortReplacesOneStillRunning)
{
    Grid->HeaderClick(1, Qt::NoModifier); // by name: ids falling
    Grid->HeaderClick(0, Qt::NoModifier); // by article: ids rising
    ASSERT_TRUE(Settled());
    EXPECT_EQ(NodeIds(*Grid), Range(1, Count));
}

TEST_F(GridRowJob, AFilterTypedWhileASortRunsKeepsTheSort)
{
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "filters cleared" : "filter set");
        Grid->HeaderClick(clear ? 0 : 1, Qt::NoModifier);
        ASSERT_TRUE(Grid->RowJobRunning());
        if (clear)
            Grid->ClearFilters();
        else
            Grid->SetQuickFilter("N-000", false);
        ASSERT_TRUE(Settled());
        // Ids falling by name (1..9 shown), rising by article (all shown).
        EXPECT_EQ(NodeIds(*Grid, 0, 3), clear ? "1,2,3" : QString("%1,%2,%3").arg(Count).arg(Count - 1).arg(Count - 2));
        EXPECT_EQ(Grid->NodeData(Grid->NodeOfRow(0))->ID(), clear ? 1 : 9);
    }
}

TEST_F(GridRowJob, ClosingOrFreeingTheGridDropsARunningSort)
{
    Grid->HeaderClick(1, Qt::NoModifier);
    Grid->CloseData();
    EXPECT_FALSE(Grid->RowJobRunning());
    EXPECT_TRUE(WaitWhile([] { return TVTGridRowJob::RunningCount() > 0; }, 1, 5000));
    EXPECT_EQ(Grid->GetRecordCount(), 0);

    ASSERT_TRUE(Load(Numbered("fnumber")));
    Grid->HeaderClick(1, Qt::NoModifier);
    Grid.reset();
    EXPECT_TRUE(WaitWhile([] { return TVTGridRowJob::RunningCount() > 0; }, 1, 5000));
}

} // namespace
