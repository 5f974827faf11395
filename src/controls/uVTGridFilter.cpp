// Narrowing, finding, sorting and summing a grid's rows without a new query: the quick filter, column filters and
// filter windows, incremental search, header-click sorting and column totals. A grid of many rows filters and sorts
// on a thread of its own (uVTGridJob.h).
#include "controls/uVTGrid.h"
#include "controls/uVTGridFilterWindow.h"
#include "controls/uVTGridHeader.h"
#include "controls/uVTGridJob.h"
#include "controls/uVTGridModel.h"
#include "controls/uWaitCursor.h"
#include "core/uNativeSQL.h"
#include "core/uVTGridMatch.h"
#include "core/uVTGridSort.h"

#include <QGuiApplication>
#include <QTimer>
#include <algorithm>

// --- work on a thread of its own ---

std::vector<const TVTGridDataClass *> TVTGrid::RowSnapshot() const
{
    // Position i in the snapshot is node i, hidden rows included, so flags and orders computed
    // from it apply to nodes by index. The pointers do not own the rows, which is why
    // BeforeRowChange stops a running job.
    std::vector<const TVTGridDataClass *> rows;
    rows.reserve(std::size_t(FModel->NodeCount()));
    for (int node = 0; node < FModel->NodeCount(); ++node)
        rows.push_back(FModel->Node(node).Data.get());
    return rows;
}

void TVTGrid::StartRowJob(std::function<std::function<void(TVTGrid &)>(TVTGridRowJob &)> Work, bool IsFilter,
                          std::function<void()> Redo)
{
    // One job runs at a time. This has to come before FRowJobIsFilter is set below, since
    // StopRowJob reads that flag to learn what the old job was.
    StopRowJob();
    auto work = [Work = std::move(Work)](TVTGridRowJob &Job) -> TVTGridRowJob::TApply {
        TVTGridRowJob::TApply apply = Work(Job);
        // Work that returns no function has no result to apply, and the null is passed on.
        if (!apply)
            return nullptr;
        // The grid forgets the job before applying its result, because applying may start another
        // one: a filter result ends in ResumeSort, which can call StartRowJob. With FRowJob still
        // set, that would stop the very job being applied and mark a sort as pending.
        return [apply](TVTGrid &Grid) {
            Grid.FRowJob = nullptr;
            Grid.FRedoRowJob = nullptr;
            Grid.unsetCursor();
            apply(Grid);
        };
    };
    FRowJobIsFilter = IsFilter;
    FRedoRowJob = std::move(Redo);
    setCursor(Qt::BusyCursor);
    FRowJob = TVTGridRowJob::Create(*this, RowSnapshot(), std::move(work));
}

void TVTGrid::StopRowJob()
{
    if (!FRowJob)
        return;
    // FRowJob is cleared before Stop, so a RowJobEnded call from this job no longer matches and
    // changes nothing.
    TVTGridRowJob *job = FRowJob;
    FRowJob = nullptr;
    // A sort given way to a filter is done once the filter is applied.
    FSortPending = FSortPending || !FRowJobIsFilter;
    unsetCursor();
    job->Stop();
}

void TVTGrid::ResumeSort()
{
    if (FSortPending)
        SortTree();
}

void TVTGrid::RowJobEnded(TVTGridRowJob &Job)
{
    // A job that was stopped or replaced must not clear the cursor and redo function of its
    // successor.
    if (FRowJob != &Job)
        return;
    FRowJob = nullptr;
    FRedoRowJob = nullptr;
    unsetCursor();
}

void TVTGrid::BeforeRowChange()
{
    // SortTree skips a sort whose keys equal FRowsSortedBy; once rows change that order can no
    // longer be relied on, so the record is dropped even when no job runs.
    FRowsSortedBy.clear();
    if (!FRowJob)
        return;
    std::function<void()> redo = std::move(FRedoRowJob);
    StopRowJob();
    // The sort or filter is done again once the change is over, on the rows as they are then.
    if (redo && !FRedoPending) {
        FRedoPending = true;
        // The zero timer fires once control is back in the event loop, after the change that
        // called this. With the grid as context object it does not fire once the grid is
        // destroyed. The redo is dropped if another job has started by then or no data is loaded.
        QTimer::singleShot(0, this, [this, redo] {
            FRedoPending = false;
            if (!FRowJob && FDataLoaded)
                redo();
        });
    }
}

// --- filters ---

TVTGridFilterField TVTGrid::FilterField(TVTGridColumn &Column)
{
    TVTGridFilterField field;
    field.DataIndex = Column.ResolveDataIndex();
    // Only ValuesType 3 brings the value texts along; SearchMatches makes the same exception and
    // reads such cells through GetCellText.
    field.KeyedValues = Column.ValuesType() == 3;
    if (field.KeyedValues)
        field.ValueTexts = Column.ValueTexts();
    // A cell script is the template engine's, which works on the main thread only.
    if (Column.IsHTML() && !Column.Script().isEmpty() && HasCellScript())
        field.MainThreadText = [this, index = Column.Index()](int NodeIndex) { return GetCellText(NodeIndex, index); };
    return field;
}

TVTGridFilterPlan TVTGrid::MakeFilterPlan(bool SplitMode)
{
    TVTGridFilterPlan plan;
    plan.QuickWords = FQuickFilterWords;
    plan.SplitMode = SplitMode;
    for (auto &owned : FColumns) {
        TVTGridColumn &column = *owned;
        const int dataIndex = column.ResolveDataIndex();
        if (dataIndex < 0)
            continue;
        const int type = FDefs->Item(dataIndex).DataType;
        // Quick filter words look at text fields only, in columns that are visible or marked
        // Hidden; numeric columns take no part.
        if (!plan.QuickWords.isEmpty() && (column.Visible() || column.Hidden()) && type == NativeFieldType::Text)
            plan.QuickFields.push_back(FilterField(column));
        TVTGridFilterWindow *window = column.FilterWindow();
        if (window && window->Active()) {
            window->AcceptNode(-1);
            // A filter text on the column takes precedence: the window's verdicts are used only
            // when that text is empty.
            if (column.FilterText().isEmpty()) {
                TVTGridColumnTest test;
                test.Kind = TVTGridColumnTest::ByAcceptedRows;
                // The window is asked about each row here, on the calling thread, so the plan
                // carries plain flags and need not touch the window when it runs. Three rows of
                // which the second is refused give 1, 0, 1.
                test.Accepted.resize(std::size_t(FModel->NodeCount()));
                for (int node = 0; node < FModel->NodeCount(); ++node)
                    test.Accepted[std::size_t(node)] = window->AcceptNode(node) ? 1 : 0;
                plan.Tests.push_back(std::move(test));
                continue;
            }
        }
        if (column.FilterText().isEmpty())
            continue;
        TVTGridColumnTest test;
        test.Field = FilterField(column);
        // Numeric fields compare by value with the column's operator, and FilterIsNumber records
        // whether the filter text could be read as a number. Other fields match by words and carry
        // no operator.
        if (type == NativeFieldType::Integer || type == NativeFieldType::Float) {
            test.Kind = TVTGridColumnTest::ByNumber;
            test.FilterIsNumber = GridTextToNumber(column.FilterText(), test.FilterValue);
            test.Operator = column.FilterOperator();
        } else {
            test.Words = column.FilterWords();
            test.IgnoreSpecial = column.SpChIgnore();
        }
        plan.Tests.push_back(std::move(test));
    }
    return plan;
}

void TVTGrid::ForgetSearchMatch()
{
    FSearchMatchNode = -1;
    FSearchMatchColumn = -1;
}

int TVTGrid::ApplyFilters(const QString &Text, int Column, int, int Operator, bool SplitMode)
{
    // The unnamed parameter is ignored; the row focused now is passed as Before.
    return ApplyFilters(Text, Column, Operator, SplitMode, FFocusedData);
}

int TVTGrid::ApplyFilters(const QString &Text, int Column, int Operator, bool SplitMode, TVTGridDataClass *Before)
{
    ForgetSearchMatch();
    // A sort stopped here becomes pending and runs once the filter result is applied.
    StopRowJob();
    if (FModel->NodeCount() == 0)
        return 0;
    // When no column is found, no column filter changes and the pass runs again with those already
    // set; SetQuickFilter relies on this.
    if (TVTGridColumn *column = GridColumnByIndex(Column)) {
        column->SetFilterText(Text);
        column->SetFilterOperator(Operator);
    }
    AutoRowHeight(true);
    // FSearchWords is shared with the incremental search, which sets it anew in SearchNext before
    // matching.
    FSearchWords = GridSearchWords(Text);
    FQuickFilterWords = GridQuickFilterWords(FQuickFilterText, SplitMode);
    FQuickFilterSplit = SplitMode;
    auto plan = std::make_shared<const TVTGridFilterPlan>(MakeFilterPlan(SplitMode));
    // Rows go to a thread only when there are enough of them and no field needs the template
    // engine. The shared plan is const and kept alive by the job's closure after this call
    // returns.
    if (FModel->NodeCount() >= FBackgroundRows && !plan->NeedsMainThread()) {
        const TVTGridDataClass *before = Before;
        StartRowJob(
            [plan, before](TVTGridRowJob &Job) -> TVTGridRowJob::TApply {
                std::vector<char> shown = plan->Run(Job.Rows(), Job.StopFlag());
                // From here on the rows are not read; the result holds one flag per row. The
                // pointer in before is later compared with FFocusedData but not dereferenced.
                Job.DoneReading();
                return [shown = std::move(shown), before](TVTGrid &Grid) {
                    Grid.ApplyFilterResult(shown, const_cast<TVTGridDataClass *>(before));
                };
            },
            true, [this] { ApplyFilters(QString(), -1, 0, FQuickFilterSplit, FFocusedData); });
        // -1 means the count is not known yet; until the job is applied the rows keep their
        // present visibility. The redo above passes no column, since the column's text and
        // operator are stored by now.
        return -1;
    }
    std::vector<char> shown;
    {
        // The block ends the wait object before ApplyFilterResult calls the OnFilterApplied
        // handler.
        TWaitCursor wait;
        shown = plan->Run(RowSnapshot());
    }
    return ApplyFilterResult(shown, Before);
}

int TVTGrid::ApplyFilterResult(const std::vector<char> &Shown, TVTGridDataClass *Before)
{
    // Flags belong to nodes by index, so a result of another length cannot be assigned and the
    // previous count stands.
    if (Shown.size() != std::size_t(FModel->NodeCount()))
        return FFilteredCount;
    int count = 0;
    int first = -1;
    // Flags 0, 1, 1 give a count of 2 and a first shown row of 1; with no row passing, first stays
    // -1.
    for (int node = 0; node < FModel->NodeCount(); ++node) {
        const bool pass = Shown[std::size_t(node)] != 0;
        FModel->Node(node).Visible = pass;
        if (pass) {
            ++count;
            if (first < 0)
                first = node;
        }
    }
    FFilteredCount = count;
    SetVisibleRows(count);
    const int focused = FocusedNode();
    if (focused < 0 || !FModel->Node(focused).Visible) {
        // No row shown any more keeps no focus, so row actions never act on a hidden row.
        FocusNode(first, false);
    }
    RefocusAfterFilter(Before);
    if (OnFilterApplied)
        OnFilterApplied(*this);
    // Last, so that a sort held back by the filter starts after the handler has seen the filtered
    // rows.
    ResumeSort();
    return count;
}

void TVTGrid::RefocusAfterFilter(TVTGridDataClass *Before)
{
    // If the focus has moved to another row since the filter was requested, its selection is left
    // alone.
    if (!Before || Before != FFocusedData)
        return;
    const int node = FocusedNode();
    if (node >= 0 && FModel->Node(node).Visible) {
        // The selection is emptied and the same row focused again, which leaves no other row
        // selected.
        selectionModel()->clear();
        FocusNode(node, false);
    }
}

int TVTGrid::SetQuickFilter(const QString &Text, bool SplitMode)
{
    FQuickFilterText = Text;
    return ApplyFilters(QString(), -1, 0, SplitMode, FFocusedData);
}

int TVTGrid::SetColumnFilter(int Column, const QString &Text, bool, int Operator)
{
    // Empty text without a column means removing every filter, the quick filter included. The
    // result is then 0, not the number of rows shown.
    if (Text.isEmpty() && Column == -1) {
        ClearFilters();
        return 0;
    }
    return ApplyFilters(Text, Column, Operator, false, FFocusedData);
}

void TVTGrid::ClearFilters()
{
    StopRowJob();
    FQuickFilterText.clear();
    FQuickFilterWords.clear();
    FFilteredCount = 0;
    if (FModel->NodeCount() == 0)
        return;
    for (auto &column : FColumns) {
        column->SetFilterText(QString());
        // ClearFilter has to come before SetFilterWindow(nullptr); after that the pointer should
        // not be used.
        if (TVTGridFilterWindow *window = column->FilterWindow()) {
            window->ClearFilter();
            column->SetFilterWindow(nullptr);
        }
    }
    for (int node = 0; node < FModel->NodeCount(); ++node)
        FModel->Node(node).Visible = true;
    SetVisibleRows(FModel->NodeCount());
    const int focused = FocusedNode();
    // A focused row keeps its focus. Row 0 is focused when there was none, for example after a
    // filter that matched nothing.
    if (focused < 0)
        FocusNode(0, false);
    if (OnFilterApplied)
        OnFilterApplied(*this);
    ResumeSort();
}

bool TVTGrid::FiltersSet() const
{
    // A quick filter of blanks alone does not count as set, whereas a column's text counts as soon
    // as it is not empty.
    if (!FQuickFilterText.trimmed().isEmpty())
        return true;
    for (const auto &column : FColumns)
        if (!column->FilterText().isEmpty() || (column->FilterWindow() && column->FilterWindow()->Active()))
            return true;
    return false;
}

void TVTGrid::SetVisibleRows(int)
{
    // The count passed in is not used: the model works from the Visible flags of its nodes, so
    // callers have to set those first.
    FModel->UpdateVisible();
}

// --- incremental search ---

bool TVTGrid::SearchMatches(int NodeIndex, int Column, const QString &LowerSearch)
{
    // A plain text value is read where the row keeps it; other cells by their displayed text.
    TVTGridColumn *column = GridColumnByIndex(Column);
    TVTGridDataClass *data = NodeData(NodeIndex);
    const int dataIndex = column && data && FDataLoaded ? column->ResolveDataIndex() : -1;
    // text is only a view, so the string made from the displayed cell has to be declared here to
    // outlive it.
    QString made;
    QStringView text;
    if (dataIndex >= 0 && data->ValueKind(dataIndex) == NativeFieldType::Text && column->ValuesType() != 3 &&
        !(column->IsHTML() && !column->Script().isEmpty() && HasCellScript()))
        text = data->TextView(dataIndex);
    else {
        made = GetCellText(NodeIndex, Column);
        text = made;
    }
    if (FSearchBeginLine) {
        // The length is checked first because first() may not ask for more characters than the
        // text has; a shorter text cannot match anyway.
        if (!text.contains(u'<'))
            return text.size() >= LowerSearch.size() &&
                   CompareGridLowerTexts(text.first(LowerSearch.size()), LowerSearch) == 0;
        // Tags are removed so that the start of the readable text counts: "<b>Abc</b>" matches
        // "ab".
        return RemoveGridTags(text.toString()).toLower().startsWith(LowerSearch);
    }
    // The buffer is reused from row to row to save allocations and must be emptied, as the next
    // call appends to it. If that call fails, the assignment replaces whatever it left behind.
    FSearchScratch.clear();
    if (!AppendGridLowerText(FSearchScratch, text, true))
        FSearchScratch = MaskGridTags(text.toString()).toLower();
    // This branch goes by FSearchWords and not by LowerSearch, so the caller must have set the
    // words for the same text.
    return GridTextHasWordsInOrder(FSearchScratch, FSearchWords);
}

int TVTGrid::SearchRange(int From, int To, int Column, const QString &LowerSearch)
{
    // Hidden matches are counted too, but only a shown one takes the focus and ends the walk. With
    // matches in hidden row 2 and shown row 5 the result is 2 and the match is row 5; with hidden
    // ones alone the result is positive and the match stays as it was.
    int count = 0;
    for (int node = From; node < To; ++node) {
        if (!SearchMatches(node, Column, LowerSearch))
            continue;
        ++count;
        if (FModel->Node(node).Visible) {
            FSearchMatchNode = node;
            FSearchMatchColumn = Column;
            FocusNode(node, true);
            break;
        }
    }
    return count;
}

int TVTGrid::SearchNext(bool Next)
{
    // A longer text typed after a match is found from that match on: a row before it that is shown did not match
    // the shorter text, so it cannot match the longer one.
    const bool longer = !Next && !FPrevSearchText.isEmpty() && FSearchText.startsWith(FPrevSearchText) &&
                        FSearchMatchNode >= 0 && FSearchMatchColumn == (FocusedColumn() >= 0 ? FocusedColumn() : 1);
    // If "ab" was found in row 7, typing "abc" starts at row 7 itself, as that row may match the
    // longer text too.
    const int resume = longer ? FSearchMatchNode : 0;
    if (!Next && FPrevSearchText.isEmpty())
        ForgetSearchMatch();
    const int column = FocusedColumn() >= 0 ? FocusedColumn() : 1;
    int start = resume;
    if (Next) {
        if (FSearchMatchNode < 0)
            return 0;
        // Searching on starts behind the match and does not wrap round: resume is 0 in this case,
        // so the second walk below is skipped.
        start = FSearchMatchNode + 1;
    }
    FSearchWords = GridSearchWords(FSearchText);
    const QString lower = FSearchText.toLower();
    int count = SearchRange(start, FModel->NodeCount(), column, lower);
    // Nothing from there on: hidden rows before it may still match, as a walk from the first row finds them.
    if (count == 0 && resume > 0)
        count = SearchRange(0, resume, column, lower);
    if (count > 0)
        viewport()->update();
    return count;
}

void TVTGrid::SearchKey(const QString &Key)
{
    FSearchClearTimer.stop();
    // SearchNext compares the new text with this one to decide whether it may go on from the
    // present match.
    FPrevSearchText = FSearchText;
    FSearchText += Key;
    if (SearchNext(false) == 0) {
        // A key that leads to no match is taken back: with "ab" found and "abx" not, the search
        // text stays "ab".
        FSearchText = FPrevSearchText;
        FSearchClearTimer.start();
    }
}

// --- sorting ---

int TVTGrid::SortedColumnCount() const
{
    // Sort positions count from 1, and 0 means the column is not sorted by.
    int count = 0;
    for (const auto &column : FColumns)
        if (column->SortPosition() > 0)
            ++count;
    return count;
}

void TVTGrid::ToggleSortColumn(int Column)
{
    TVTGridColumn *column = GridColumnByIndex(Column);
    if (!column)
        return;
    const int position = column->SortPosition();
    if (position > 0) {
        // The columns behind the removed one move up to close the gap, because ColumnSortKeys
        // stops at the first position nobody holds. Removing the second of 1, 2, 3 leaves 1, 2;
        // without the shift the third would drop out of the sort.
        column->SetSortPosition(0);
        for (auto &other : FColumns)
            if (other->SortPosition() > position)
                other->SetSortPosition(other->SortPosition() - 1);
    } else {
        // The count is taken while this column still has position 0, so it lands behind the
        // columns already sorted by.
        column->SetSortPosition(SortedColumnCount() + 1);
        column->SetSortDirection(0);
    }
}

void TVTGrid::HeaderClick(int Column, Qt::KeyboardModifiers Modifiers)
{
    TVTGridColumn *column = GridColumnByIndex(Column);
    if (!FSortSupport || !column)
        return;
    // With Shift or Ctrl a click adds the column to the sort or removes it. A plain click on a
    // sorted column flips its direction and keeps the others; on an unsorted one it replaces the
    // whole sort.
    const bool joined = Modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    if (column->SortPosition() > 0) {
        if (joined)
            ToggleSortColumn(Column);
        else
            column->SetSortDirection(column->SortDirection() == 0 ? 1 : 0);
    } else if (joined)
        ToggleSortColumn(Column);
    else {
        for (auto &other : FColumns)
            if (other->SortPosition() > 0)
                other->SetSortPosition(0);
        column->SetSortPosition(1);
    }
    FHeader->viewport()->update();
    SortTree();
}

void TVTGrid::SortTree()
{
    // Cleared first, as this call answers the pending request; StopRowJob sets it again if the
    // sort is stopped before it is done.
    FSortPending = false;
    if (!FDataLoaded || FModel->NodeCount() == 0)
        return;
    const std::vector<TVTGridSortKey> keys = ColumnSortKeys();
    // Without keys the rows keep their present order, so removing the last sort column does not
    // restore an earlier one.
    if (keys.empty() || keys == FRowsSortedBy)
        return;
    if (FModel->NodeCount() >= FBackgroundRows) {
        StartRowJob(
            [keys](TVTGridRowJob &Job) -> TVTGridRowJob::TApply {
                // Rows that stand in the order asked for already (loaded in it) stay as they are.
                std::vector<int> order;
                if (!GridRowsInOrderBy(Job.Rows(), keys, Job.StopFlag())) {
                    TVTGridSortKeys made = GridMakeSortKeys(Job.Rows(), keys, Job.StopFlag());
                    // The made keys hold what the sort needs, so the rows are no longer read while
                    // the order is worked out.
                    Job.DoneReading();
                    order = GridSortOrder(std::move(made), Job.StopFlag());
                }
                return [order = std::move(order), keys](TVTGrid &Grid) { Grid.ApplySortOrder(order, keys); };
            },
            false, [this] { SortTree(); });
        return;
    }
    const std::vector<const TVTGridDataClass *> rows = RowSnapshot();
    std::vector<int> order;
    // An empty order tells ApplySortOrder that the rows already stand as asked.
    if (!GridRowsInOrderBy(rows, keys))
        order = GridSortOrder(rows, keys);
    ApplySortOrder(order, keys);
}

std::vector<TVTGridSortKey> TVTGrid::ColumnSortKeys()
{
    std::vector<TVTGridSortKey> keys;
    // Keys are collected by sort position, not column order; the first position without a column
    // ends the loop, so positions must run from 1 without gaps.
    for (int position = 1;; ++position) {
        TVTGridColumn *column = nullptr;
        for (auto &candidate : FColumns)
            if (candidate->SortPosition() == position) {
                column = candidate.get();
                break;
            }
        if (!column)
            break;
        // A sort column whose field the rows lack (a saved sort of a field no longer selected) is left out.
        const int dataIndex = column->ResolveDataIndex();
        if (dataIndex >= 0)
            keys.push_back({dataIndex, FDefs->Item(dataIndex).DataType, column->SortDirection() == 1});
    }
    return keys;
}

void TVTGrid::ApplySortOrder(const std::vector<int> &Order, const std::vector<TVTGridSortKey> &Keys)
{
    if (!Order.empty()) {
        // An order made for another number of rows is dropped, and the keys are not recorded, so a
        // later SortTree sorts again.
        if (Order.size() != std::size_t(FModel->NodeCount()))
            return;
        // The order is a permutation, so an ascending one such as 0, 1, 2 moves nothing and the
        // model is left alone.
        if (!std::is_sorted(Order.begin(), Order.end()))
            FModel->Reorder(Order);
    }
    FRowsSortedBy = Keys;
    // The match is remembered by node index, which may point to another row after reordering.
    ForgetSearchMatch();
    const int focused = FocusedNode();
    if (focused >= 0)
        scrollTo(FModel->NodeIndex(focused, qMax(0, FocusedColumn())));
}

// --- totals ---

void TVTGrid::CalcTotals()
{
    std::vector<std::pair<int, TVTGridColumn *>> totals;
    for (int i = 0; i < ColumnCount(); ++i) {
        TVTGridColumn &column = *FColumns[std::size_t(i)];
        // Cleared even when the column has no field, so a sum from earlier data does not remain.
        if (column.Totals())
            column.TotalSum().Clear();
        const int dataIndex = column.ResolveDataIndex();
        if (column.Totals() && dataIndex >= 0)
            totals.emplace_back(i, &column);
    }
    if (totals.empty())
        return;
    for (int node = 0; node < FModel->NodeCount(); ++node) {
        // Only rows that pass the filters are summed, so the totals have to be calculated again
        // after a filter changes.
        if (!FModel->Node(node).Visible)
            continue;
        for (const auto &[index, column] : totals) {
            // Declared inside the loop so that each cell starts from 0 and cannot carry over the
            // number of the previous one.
            double value = 0;
            // The sum uses the displayed text with its tags removed, so "<b>12</b>" is read as
            // "12".
            GridTextToNumber(RemoveGridTags(GetCellText(node, index)), value);
            column->TotalSum().Add(value, FDecimals);
        }
    }
}
