// Tests of grid loading: stages, field definitions and row ids, focusing, the delayed start, cancellation (also of a
// long first step and by destroying the grid), errors, check boxes, paging and rows kept out of the grid.
#include "core/uCatalogUsers.h"
#include "core/uVTGridDataList.h"
#include "platform/uExceptions.h"
#include "support/gridtest.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QStyleOptionViewItem>

#include "support/mouse.h"

namespace
{

// The tests address these columns by position: _id is field 0, fname 1, fprice 2, fqty 3 and fdate
// 4. The last row carries the edge values: a whole number in the price column, a zero quantity and
// an empty date.
const QString ThreeRows = "SELECT 1 AS _id, 'Болт' AS fname, 2.5 AS fprice, 10 AS fqty, '01.02.2023' AS fdate "
                          "UNION ALL SELECT 2, 'Гайка', 0.75, 3, '15.03.2024' "
                          "UNION ALL SELECT 3, 'Шайба', 1, 0, ''";

// A statement whose first step runs for many seconds.
const QString SlowStatement = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) "
                              "SELECT max(x) AS _id FROM c";

// Fixture for tests that must step in at a known moment of a load. Those call RefreshData
// themselves and poll a condition; the rest go through the inherited Load, which waits for the
// rows.
class GridLoad : public TGridTest
{
protected:
    // Lets the test know when a load is about to run its statement.
    void WatchOpening()
    {
        // The handler belongs to the current grid and captures the fixture, so a grid created
        // later in a test does not set the flag unless this is called again.
        Grid->OnNativeQuerySetParams = [this](TVTGridDataThread &, TNativeQuery &) { Opening = true; };
    }

    // Atomic because the handler that sets it is called for the data thread while the test polls
    // it. Nothing sets it back to false, so it can announce only the first watched load of a test.
    std::atomic<bool> Opening{false};
};

TEST_F(GridLoad, BuildsRowsFromTheQueryAndFocusesTheFirstRow)
{
    // The column asks for "FNAME" while the statement names it fname: the cells checked below are
    // filled only if names match without regard to case.
    Grid->AddColumn("Наименование", "FNAME", Qt::AlignLeft, 100, false);
    Grid->AddColumn("Цена", "fprice", Qt::AlignRight, 60, false);
    ASSERT_TRUE(Load(ThreeRows));
    // Fields come from the statement, so there are five of them although the grid has two columns.
    // Column(0) below is therefore field 1.
    ASSERT_EQ(Grid->GetFieldCount(), 5);
    EXPECT_TRUE(Grid->GetField(0).IsID);
    EXPECT_EQ(Grid->GetField(2).DataType, NativeFieldType::Float);
    EXPECT_EQ(Grid->GetField(3).DataType, NativeFieldType::Integer);
    // SQLite hands over fdate as text; the date type is settled on the grid's side.
    EXPECT_EQ(Grid->GetField(4).DataType, NativeFieldType::DateTime);
    ASSERT_EQ(Grid->GetRecordCount(), 3);
    EXPECT_EQ(Grid->NodeData(1)->ID(), 2);
    // A date without a time reads back with midnight added.
    EXPECT_EQ(Grid->NodeData(1)->AsString(4), "15.03.2024 00:00:00");
    EXPECT_EQ(Column(0), "Болт|Гайка|Шайба");
    EXPECT_EQ(Column(1), "2.50|0.75|1.00");
    EXPECT_EQ(Grid->FocusedAsInteger("_ID"), 1);
    EXPECT_EQ(Grid->FocusedAsString("fname"), "Болт");
    EXPECT_DOUBLE_EQ(Grid->FocusedAsFloat("FPRICE"), 2.5);
    EXPECT_EQ(Grid->FocusedAsString("nothing"), "");
    EXPECT_TRUE(Grid->DataLoaded());
    EXPECT_FALSE(Grid->LoadingPanel()->isVisible());
    // GetFieldCount() is the first index out of range, 5 here. The inner catch checks the message
    // and throws again, because EXPECT_THROW must still see the exception to check its type.
    EXPECT_THROW(
        {
            try {
                Grid->GetField(Grid->GetFieldCount());
            } catch (const EListError &e) {
                EXPECT_EQ(e.Message(), "Index of Bounds TVTGrid.GetField");
                throw;
            }
        },
        EListError);
}

TEST_F(GridLoad, SelectIdFocusesThatRowAndFocusedValuesCanChange)
{
    // The second argument is the id to focus, not a row number: id 2 stands in node 1.
    ASSERT_TRUE(Load(ThreeRows, 2));
    EXPECT_EQ(Grid->FocusedNode(), 1);
    EXPECT_EQ(Grid->FocusedAsString("FNAME"), "Гайка");
    Grid->SetFocusedAsString("FNAME", "Винт");
    Grid->SetFocusedAsInteger("FQTY", 7);
    Grid->SetFocusedAsFloat("FPRICE", 9.5);
    // The values were written by field name into the focused row and are read back by field index,
    // which shows that they reached the row itself.
    EXPECT_EQ(Grid->NodeData(1)->AsString(1), "Винт");
    EXPECT_EQ(Grid->NodeData(1)->AsInteger(3), 7);
    EXPECT_DOUBLE_EQ(Grid->NodeData(1)->AsFloat(2), 9.5);
    // No row has id 99, so the focus falls back to the first row.
    ASSERT_TRUE(Load(ThreeRows, 99));
    EXPECT_EQ(Grid->FocusedNode(), 0);
}

TEST_F(GridLoad, FocusedValuesOfAGridWithoutDataAreEmptyAndCannotChange)
{
    EXPECT_EQ(Grid->FocusedAsString("FNAME"), "");
    EXPECT_EQ(Grid->FocusedAsInteger("FQTY"), 0);
    EXPECT_EQ(Grid->FocusedAsFloat("FPRICE"), 0);
    // With no focused row there is nothing to write to; the call must simply return and leave the
    // next load undisturbed.
    Grid->SetFocusedAsString("FNAME", "x");
    ASSERT_TRUE(Load(ThreeRows));
    Grid->CloseData();
    EXPECT_EQ(Grid->FocusedAsString("FNAME"), "");
    EXPECT_EQ(Grid->GetRecordCount(), 0);
}

TEST_F(GridLoad, AnEmptyResultStillGivesFieldDefinitionsAndNoFocus)
{
    // WHERE 0 gives no rows, yet the statement still has its columns. The id column is called fid
    // here, so _id is not the only name accepted.
    ASSERT_TRUE(Load("SELECT 1 AS fid, 'x' AS fname WHERE 0"));
    EXPECT_EQ(Loads, 1);
    ASSERT_EQ(Grid->GetFieldCount(), 2);
    EXPECT_TRUE(Grid->GetField(0).IsID);
    EXPECT_EQ(Grid->GetRecordCount(), 0);
    EXPECT_EQ(Grid->FocusedData(), nullptr);
}

TEST_F(GridLoad, AFailingStatementShowsItsErrorInThePanelAndLeavesNoRows)
{
    // Good rows come first, so that the count of 0 below shows the failing load removed them.
    ASSERT_TRUE(Load(ThreeRows));
    Grid->SetSQL("SELECT * FROM no_such_table");
    Grid->RefreshData();
    // Load is of no use here, as a failed load does not raise Loads. The end of the load shows in
    // the panel's text changing from the loading text to the error.
    ASSERT_TRUE(WaitWhile([&] { return Grid->LoadingPanel()->Text() == TLoadingPanel::LoadingText(); }, 5, 2000));
    EXPECT_TRUE(Grid->LoadingPanel()->Text().contains("no_such_table"));
    // isHidden asks about the panel alone, while isVisible would also need the grid to be on
    // screen.
    EXPECT_FALSE(Grid->LoadingPanel()->isHidden());
    EXPECT_EQ(Grid->GetRecordCount(), 0);
    EXPECT_EQ(Loads, 1);
    // The error text reaches the panel's markup as text, never as tags.
    Grid->LoadingPanel()->SetText("<b>x</b> & y");
    EXPECT_TRUE(Grid->LoadingPanel()->Markup().contains("&lt;b&gt;x&lt;/b&gt; &amp; y"));
    ASSERT_TRUE(Load(ThreeRows));
    EXPECT_TRUE(Grid->LoadingPanel()->isHidden());
}

TEST_F(GridLoad, AnOwnerEventThatRaisesEndsTheLoadWithItsMessage)
{
    Grid->OnCreateNativeQuery = [](TVTGridDataThread &, std::unique_ptr<TNativeQuery> &) {
        throw Exception("Каталог не открыт");
    };
    Grid->RefreshData();
    // The exception leaves the handler inside the load, and its message must arrive in the panel
    // word for word.
    ASSERT_TRUE(WaitWhile([&] { return Grid->LoadingPanel()->Text() != "Каталог не открыт"; }, 5, 2000));
    EXPECT_FALSE(Grid->DataLoaded());
}

TEST_F(GridLoad, TwoRefreshesWithinTheDelayRunOneQuery)
{
    Grid->SetDelayOpen(true);
    Grid->SetSQL(ThreeRows);
    Grid->RefreshData();
    // The second call replaces the first, including its row to focus: id 3 is node 2, checked at
    // the end.
    Grid->RefreshData(3);
    ASSERT_TRUE(WaitWhile([&] { return Loads == 0; }, 5, 2000));
    // Waiting until no load thread is left makes the counts final; a second query could otherwise
    // still start after the check.
    EXPECT_TRUE(WaitWhile([] { return TVTGridDataThread::RunningCount() > 0; }, 5, 1000));
    EXPECT_EQ(QueriesCreated, 1);
    EXPECT_EQ(Loads, 1);
    EXPECT_EQ(Grid->FocusedNode(), 2);
}

TEST_F(GridLoad, CloseDataDuringALoadLetsNothingOfItReachTheGrid)
{
    Grid->SetDelayOpen(true);
    Grid->SetSQL(ThreeRows);
    Grid->RefreshData();
    Grid->CloseData();
    ASSERT_TRUE(WaitWhile([] { return TVTGridDataThread::RunningCount() > 0; }, 5, 2000));
    // Delivers whatever the ended thread may have queued for the grid, so that a stray result
    // would show in the checks below.
    QApplication::processEvents();
    EXPECT_EQ(Loads, 0);
    EXPECT_EQ(Grid->GetRecordCount(), 0);
    EXPECT_FALSE(Grid->DataLoaded());
    EXPECT_EQ(Grid->DataThread(), nullptr);
}

TEST_F(GridLoad, ANewerLoadCancelsARunningFirstStepAndOnlyItsRowsArrive)
{
    WatchOpening();
    Grid->SetSQL(SlowStatement);
    Grid->RefreshData();
    // Without this wait the newer load could replace the older one before its statement starts,
    // and no running step would be cancelled.
    ASSERT_TRUE(WaitWhile([&] { return !Opening; }, 5, 2000));
    ASSERT_TRUE(Load(ThreeRows));
    EXPECT_EQ(Grid->GetRecordCount(), 3);
    // The slow statement is interrupted instead of running to its end.
    EXPECT_TRUE(WaitWhile([] { return TVTGridDataThread::RunningCount() > 0; }, 5, 2000));
    QApplication::processEvents();
    EXPECT_EQ(Loads, 1);
    EXPECT_EQ(Grid->GetRecordCount(), 3);
}

TEST_F(GridLoad, DestroyingAGridInTheMiddleOfALoadIsSafe)
{
    WatchOpening();
    Grid->SetSQL(SlowStatement);
    Grid->RefreshData();
    ASSERT_TRUE(WaitWhile([&] { return !Opening; }, 5, 2000));
    Grid.reset();
    // The thread may outlive its grid for a moment, but must then end by itself.
    EXPECT_TRUE(WaitWhile([] { return TVTGridDataThread::RunningCount() > 0; }, 5, 2000));
    // A grid destroyed while the load reads rows.
    Grid = std::make_unique<TVTGrid>();
    // The new grid has none of the settings made for the first one, so the database and the
    // immediate start are set again.
    UseDatabase(Grid.get());
    Grid->SetDelayOpen(false);
    // Five million rows, so that reading is still going on when the grid is destroyed.
    Grid->SetSQL("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000000) "
                 "SELECT x AS _id, 'строка ' || x AS fname FROM c");
    Grid->RefreshData();
    // Opening cannot serve here: it is still true from the first half, and its handler went with
    // the first grid.
    ASSERT_TRUE(WaitWhile([&] { return Grid->Tag() == 0; }, 5, 4000)); // the first progress stage
    Grid.reset();
    EXPECT_TRUE(WaitWhile([] { return TVTGridDataThread::RunningCount() > 0; }, 5, 2000));
}

TEST_F(GridLoad, CheckStateOneChecksTheRowsBox)
{
    Grid->SetCheckSupport(true);
    Grid->AddColumn("Имя", "fname", Qt::AlignLeft, 100, false);
    ASSERT_TRUE(Load("SELECT 1 AS _id, 'a' AS fname, 1 AS check_state UNION ALL SELECT 2, 'b', 0 "
                     "UNION ALL SELECT 3, 'c', 2"));
    // Only the value 1 ticks the box. A 2 does not, although Qt's own Checked has the value 2.
    EXPECT_TRUE(Grid->Node(0).Checked);
    EXPECT_FALSE(Grid->Node(1).Checked);
    EXPECT_FALSE(Grid->Node(2).Checked);
    const QModelIndex first = Grid->model()->index(0, 0);
    EXPECT_EQ(first.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    ASSERT_TRUE(Load("SELECT 1 AS _id, 'a' AS fname"));
    // Without a check_state column the rows still get their boxes from SetCheckSupport, unticked.
    EXPECT_TRUE(Grid->Node(0).HasCheckBox);
    EXPECT_FALSE(Grid->Node(0).Checked);
}

// A reload refills the rows it replaces: one through a statement without an id column leaves every row's id 0, not the
// id of the row whose memory it took.
TEST_F(GridLoad, AReloadWithoutAnIdColumnLeavesEveryRowsIdZero)
{
    ASSERT_TRUE(Load(ThreeRows));
    ASSERT_EQ(Grid->NodeData(2)->ID(), 3);
    // Four rows after three, so the reload has both rows to replace and one to add.
    ASSERT_TRUE(Load("SELECT 'Винт' AS fname UNION ALL SELECT 'Гвоздь' UNION ALL SELECT 'Шуруп' UNION ALL "
                     "SELECT 'Дюбель'"));
    ASSERT_EQ(Grid->GetRecordCount(), 4);
    for (int Row = 0; Row < 4; ++Row)
        EXPECT_EQ(Grid->NodeData(Row)->ID(), 0) << Row;
    EXPECT_EQ(Grid->NodeData(2)->AsString(0), "Шуруп");
}

// Ticks stay as the user left them when the next page arrives: a page of more rows than a fresh load shows at first
// is added behind them in one piece, its own boxes ticked from its rows.
TEST_F(GridLoad, AnUntickedRowStaysUntickedWhenALargePageArrives)
{
    int page = 0;
    // Page 0 gives ids 1 to 10 and page 1 ids 1001 to 1250. The handler reads page by reference
    // each time the grid asks for its statement.
    Grid->OnGetSQL = [&](TVTGrid &, QString &sql) {
        sql = QString("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                      "SELECT x + %2 AS _id, 'p' || x AS fname, 1 AS check_state FROM c")
                  .arg(page == 0 ? 10 : 250)
                  .arg(page * 1000);
    };
    Grid->SetCheckSupport(true);
    Grid->AddColumn("Имя", "fname", Qt::AlignLeft, 100, false);
    Grid->resize(300, 800);
    Grid->show();
    ASSERT_TRUE(Load(QString()));
    ASSERT_TRUE(Grid->Node(3).Checked);
    // The user clicks the fourth row's box.
    QStyleOptionViewItem Option;
    // Rebuilds enough of the item's style option for the style to say where the box lies. The
    // rectangle is in viewport coordinates, so the click goes to the viewport.
    Option.initFrom(Grid.get());
    Option.rect = Grid->visualRect(Grid->model()->index(3, 0));
    Option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect Box = Grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &Option, Grid.get());
    SendLeftClick(Grid->viewport(), Box.center());
    ASSERT_FALSE(Grid->Node(3).Checked);
    // Set only after the click, so that no page can arrive before the row is unticked.
    Grid->OnLoadMoreData = [&](TVTGrid &) { ++page; };
    Grid->grab(); // the last row is painted: the next page is asked for
    ASSERT_TRUE(WaitWhile([&] { return Loads < 2; }, 5, 2000));
    ASSERT_EQ(Grid->GetRecordCount(), 260);
    EXPECT_FALSE(Grid->Node(3).Checked);
    // Rows around the unticked one, then the new page: its first row is node 10, its 200th and
    // 201st are 209 and 210, and its last is 259.
    for (int Row : {0, 2, 4, 9, 10, 209, 210, 259})
        EXPECT_TRUE(Grid->Node(Row).Checked) << Row;
    // The last row of the page has x = 250, and 250 + 1 * 1000 = 1250.
    EXPECT_EQ(Grid->NodeData(259)->ID(), 1250);
}

TEST_F(GridLoad, PagingAsksForMoreRowsWhenTheLastRowIsPaintedUntilAPageIsEmpty)
{
    int page = 0;
    int asked = 0;
    Grid->OnGetSQL = [&](TVTGrid &, QString &sql) {
        const int rows = page == 0 ? 10 : (page == 1 ? 5 : 0);
        // The recursion yields its starting row even for a limit of 0, so "WHERE %1 > 0" is what
        // makes the third page empty. The first arg() fills both places of %1.
        sql = QString("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                      "SELECT x + %2 AS _id, 'p' || x AS fname FROM c WHERE %1 > 0")
                  .arg(rows)
                  .arg(page * 100);
    };
    Grid->AddColumn("Имя", "fname", Qt::AlignLeft, 100, false);
    Grid->resize(300, 800);
    Grid->show();
    ASSERT_TRUE(Load(QString()));
    // Raising page here makes the statement asked for next read the following rows.
    Grid->OnLoadMoreData = [&](TVTGrid &) {
        ++asked;
        ++page;
    };
    // The argument is the total number of loads expected so far, not how many more; the result is
    // false if they do not come in time.
    auto paintAndWait = [&](int loads) {
        Grid->grab();
        return WaitWhile([&] { return Loads < loads; }, 5, 400);
    };
    ASSERT_TRUE(paintAndWait(2));
    EXPECT_EQ(Grid->GetRecordCount(), 15);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(paintAndWait(3)); // the empty page
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Grid->GetRecordCount(), 15);
    // The grid drops the handler after an empty page, which is why the paint below asks for
    // nothing.
    EXPECT_FALSE(Grid->OnLoadMoreData);
    Grid->grab();
    QApplication::processEvents();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Loads, 3);
}

TEST_F(GridLoad, FewerRowsThanTheLimitAskForNoPage)
{
    int asked = 0;
    Grid->AddColumn("Имя", "fname", Qt::AlignLeft, 100, false);
    Grid->resize(300, 800);
    Grid->show();
    // Nine rows, one fewer than the ten with which the paging tests begin. The last row is painted
    // here too, but that alone does not ask for a page.
    ASSERT_TRUE(Load("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 9) "
                     "SELECT x AS _id, 'p' || x AS fname FROM c"));
    Grid->OnLoadMoreData = [&](TVTGrid &) { ++asked; };
    Grid->grab();
    QApplication::processEvents();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Loads, 1);
}

TEST_F(GridLoad, RowsKeptOutOfTheGridComeBackInOrderWithoutAQuery)
{
    Grid->AddColumn("Имя", "fname", Qt::AlignLeft, 100, false);
    ASSERT_TRUE(Load(ThreeRows));
    TVTGridDataClassList kept;
    // The rows move to the list rather than being copied, so until CloseData the grid has nodes
    // whose data is null.
    kept.TakeFromGrid(*Grid);
    EXPECT_TRUE(kept.OwnsRows());
    ASSERT_EQ(kept.Count(), 3);
    EXPECT_EQ(Grid->NodeData(0), nullptr); // the grid keeps nodes without rows
    Grid->CloseData();
    // Other data with only two fields, so the five fields found later must have come back with the
    // list.
    ASSERT_TRUE(Load("SELECT 7 AS _id, 'другое' AS fname"));
    const int queries = QueriesCreated;
    // The 3 is the id to focus, as in Load. Handing over the rows counts as a load: two loads
    // before and this one make 3.
    Grid->LoadFromDataList(kept, 3);
    EXPECT_EQ(QueriesCreated, queries);
    EXPECT_EQ(Loads, 3);
    // Ownership of the rows goes back to the grid and the list is left empty, but it keeps its
    // field definitions.
    EXPECT_FALSE(kept.OwnsRows());
    EXPECT_EQ(kept.Count(), 0);
    EXPECT_EQ(kept.FieldDefs().Count(), 5);
    ASSERT_EQ(Grid->GetFieldCount(), 5);
    EXPECT_TRUE(Grid->GetField(0).IsID);
    EXPECT_EQ(Grid->GetField(4).Name, "fdate");
    EXPECT_EQ(Column(0), "Болт|Гайка|Шайба");
    EXPECT_EQ(Grid->FocusedAsString("fname"), "Шайба");
    // The rows serve templates with the grid's definitions.
    EXPECT_EQ(Grid->NodeData(1)->FieldText("FPRICE"), "0.75");
}

TEST_F(GridLoad, TheLoadingPanelCoversTheGridWhileItLoads)
{
    Grid->AddColumn("Наименование", "fname", Qt::AlignLeft, 200, false);
    ASSERT_TRUE(Load(ThreeRows));
    Grid->show();
    const QImage loaded = Grid->grab().toImage();
    WatchOpening();
    Grid->SetSQL(SlowStatement);
    Grid->RefreshData();
    ASSERT_TRUE(WaitWhile([&] { return !Opening; }, 5, 2000));
    TLoadingPanel *panel = Grid->LoadingPanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), Grid->rect());
    EXPECT_EQ(panel->Text(), "Загрузка");
    EXPECT_TRUE(panel->Animating());
    // The old rows go when the new load starts, not when its result arrives.
    EXPECT_EQ(Grid->GetRecordCount(), 0);
    const QImage loading = Grid->grab().toImage();
    // Setting GRID_SHOT to a path prefix saves both pictures for looking at; the checks do not
    // depend on it.
    if (!qEnvironmentVariableIsEmpty("GRID_SHOT")) {
        loaded.save(qEnvironmentVariable("GRID_SHOT") + "-loaded.png");
        loading.save(qEnvironmentVariable("GRID_SHOT") + "-loading.png");
    }
    // The rows are gone and the text "Загрузка" is drawn near the middle.
    bool textInMiddle = false;
    // Looks for one dark pixel (lightness below 100 of 255) in the middle 60 by 16 pixels. This
    // relies on dark text on a light panel.
    for (int x = loading.width() / 2 - 30; x < loading.width() / 2 + 30 && !textInMiddle; ++x)
        for (int y = loading.height() / 2 - 8; y < loading.height() / 2 + 8; ++y)
            textInMiddle = textInMiddle || loading.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(textInMiddle);
    Grid->CloseData();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->Animating());
}

TEST_F(GridLoad, StopAllEndsEveryRunningLoad)
{
    WatchOpening();
    Grid->SetSQL(SlowStatement);
    Grid->RefreshData();
    ASSERT_TRUE(WaitWhile([&] { return !Opening; }, 5, 2000));
    TVTGridDataThread::StopAll();
    // Checked without waiting: StopAll must return only when the threads have ended.
    EXPECT_EQ(TVTGridDataThread::RunningCount(), 0);
    EXPECT_EQ(Loads, 0);
}

TEST_F(GridLoad, ACatalogInstallationCancelsARunningDatabaseLoad)
{
    WatchOpening();
    Grid->SetSQL(SlowStatement);
    Grid->RefreshData();
    ASSERT_TRUE(WaitWhile([&] { return !Opening; }, 5, 2000));
    // The running load counts as a user of the catalog, which is what the swap has to get rid of.
    EXPECT_EQ(CatalogUserCount(), 1);
    {
        // The swap lives only in this block. It has to end before the load at the bottom, which
        // needs the catalog again.
        const TCatalogSwap swap(5000);
        EXPECT_TRUE(swap.Acquired());
    }
    EXPECT_TRUE(WaitWhile([] { return TVTGridDataThread::RunningCount() > 0; }, 10, 1000));
    EXPECT_EQ(Loads, 0);
    // Loads run again once the catalog is in place.
    ASSERT_TRUE(Load(ThreeRows));
    EXPECT_EQ(Grid->GetRecordCount(), 3);
}

} // namespace
