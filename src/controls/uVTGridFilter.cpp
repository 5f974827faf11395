// Narrowing, finding, sorting and summing a grid's rows without a new query: the quick filter, column filters and
// filter windows, incremental search, header-click sorting and column totals.
#include "controls/uVTGrid.h"
#include "controls/uVTGridFilterWindow.h"
#include "controls/uVTGridHeader.h"
#include "controls/uVTGridModel.h"
#include "controls/uWaitCursor.h"
#include "core/uNativeSQL.h"
#include "core/uVTGridMatch.h"
#include "core/uVTGridSort.h"

#include <QGuiApplication>
#include <algorithm>

namespace
{

// How one column filters in a pass, decided once per pass.
struct TColumnFilter {
    TVTGridColumn *Column = nullptr;
    int DataIndex = -1;
    TVTGridFilterWindow *Window = nullptr; // an active window without filter text
    bool Numeric = false;
    bool FilterIsNumber = false;
    double FilterValue = 0;
};

} // namespace

void TVTGrid::InvalidateQuickFilterTexts()
{
    ++FTextGeneration;
}

quint32 TVTGrid::KeptTextGeneration()
{
    if (FDefs->RowChanges() != FSeenRowChanges) {
        FSeenRowChanges = FDefs->RowChanges();
        InvalidateQuickFilterTexts();
    }
    return FTextGeneration;
}

const QString &TVTGrid::QuickFilterRowText(int NodeIndex, bool SplitMode)
{
    TVTGridNode &node = FModel->Node(NodeIndex);
    // The cell texts (a plain text cell is read where the row keeps it), then the row text made lower-case and masked
    // in one pass into one text.
    const TVTGridDataClass *data = node.Data.get();
    FRowTextParts.clear();
    FRowTextCells.clear();
    qsizetype size = 0;
    for (int i = 0; i < ColumnCount(); ++i) {
        TVTGridColumn &column = *FColumns[std::size_t(i)];
        if (!column.Visible() && !column.Hidden())
            continue;
        const int dataIndex = column.ResolveDataIndex();
        if (dataIndex < 0 || FDefs->Item(dataIndex).DataType != NativeFieldType::Text)
            continue;
        const bool plain = FDataLoaded && data && data->ValueKind(dataIndex) == NativeFieldType::Text;
        if (plain && column.ValuesType() != 3 && !(column.IsHTML() && !column.Script().isEmpty()))
            FRowTextParts.push_back(data->TextView(dataIndex));
        else
            // The view stays valid when the list grows: it points into the text's own buffer.
            FRowTextParts.push_back(FRowTextCells.emplace_back(GetCellText(NodeIndex, i)));
        size += FRowTextParts.back().size() + 1;
    }
    QString text;
    text.reserve(size);
    bool fast = true;
    for (std::size_t i = 0; fast && i < FRowTextParts.size(); ++i) {
        fast = AppendGridLowerText(text, FRowTextParts[i], true);
        text += u' ';
    }
    if (!fast) {
        text.clear();
        for (const QStringView part : FRowTextParts) {
            text += MaskGridTags(part.toString());
            text += u' ';
        }
        text = text.toLower();
    }
    FRowTextCells.clear();
    if (SplitMode)
        text = RemoveGridSpecialChars(text);
    FQuickText = text;
    return FQuickText;
}

bool TVTGrid::PassesColumnFilter(int NodeIndex, TVTGridColumn &Column, int)
{
    const QString text = GetCellText(NodeIndex, Column.Index());
    QString masked = MaskGridTags(text).toLower();
    if (Column.SpChIgnore())
        masked = RemoveGridSpecialChars(masked);
    return GridTextHasAllWords(masked, Column.FilterWords());
}

void TVTGrid::ForgetSearchMatch()
{
    FSearchMatchNode = -1;
    FSearchMatchColumn = -1;
}

int TVTGrid::ApplyFilters(const QString &Text, int Column, int, int Operator, bool SplitMode)
{
    ForgetSearchMatch();
    if (FModel->NodeCount() == 0)
        return 0;
    if (TVTGridColumn *column = GridColumnByIndex(Column)) {
        column->SetFilterText(Text);
        column->SetFilterOperator(Operator);
    }
    AutoRowHeight(true);
    FSearchWords = GridSearchWords(Text);
    FQuickFilterWords = GridQuickFilterWords(FQuickFilterText, SplitMode);
    TWaitCursor wait;
    KeptTextGeneration();

    std::vector<TColumnFilter> filters;
    for (auto &owned : FColumns) {
        TVTGridColumn &column = *owned;
        TColumnFilter filter;
        filter.Column = &column;
        filter.DataIndex = column.ResolveDataIndex();
        if (filter.DataIndex < 0)
            continue;
        TVTGridFilterWindow *window = column.FilterWindow();
        if (window && window->Active()) {
            window->AcceptNode(-1);
            if (column.FilterText().isEmpty()) {
                filter.Window = window;
                filters.push_back(filter);
                continue;
            }
        }
        if (column.FilterText().isEmpty())
            continue;
        const int type = FDefs->Item(filter.DataIndex).DataType;
        filter.Numeric = type == NativeFieldType::Integer || type == NativeFieldType::Float;
        if (filter.Numeric)
            filter.FilterIsNumber = GridTextToNumber(column.FilterText(), filter.FilterValue);
        filters.push_back(filter);
    }

    int count = 0;
    int first = -1;
    for (int node = 0; node < FModel->NodeCount(); ++node) {
        bool pass =
            FQuickFilterWords.isEmpty() || GridTextHasAllWords(QuickFilterRowText(node, SplitMode), FQuickFilterWords);
        for (std::size_t f = 0; pass && f < filters.size(); ++f) {
            const TColumnFilter &filter = filters[f];
            if (filter.Window)
                pass = filter.Window->AcceptNode(node);
            else if (filter.Numeric) {
                double cell = 0;
                pass = filter.FilterIsNumber && GridTextToNumber(GetCellText(node, filter.Column->Index()), cell) &&
                       GridNumberPasses(cell, filter.FilterValue, filter.Column->FilterOperator());
            } else
                pass = PassesColumnFilter(node, *filter.Column, filter.DataIndex);
        }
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
    return count;
}

void TVTGrid::RefocusAfterFilter(TVTGridDataClass *Before)
{
    if (!Before || Before != FFocusedData)
        return;
    const int node = FocusedNode();
    if (node >= 0 && FModel->Node(node).Visible) {
        selectionModel()->clear();
        FocusNode(node, false);
    }
}

int TVTGrid::SetQuickFilter(const QString &Text, bool SplitMode)
{
    TVTGridDataClass *before = FFocusedData;
    FQuickFilterText = Text;
    const int count = ApplyFilters(QString(), -1, 0, 0, SplitMode);
    RefocusAfterFilter(before);
    return count;
}

int TVTGrid::SetColumnFilter(int Column, const QString &Text, bool, int Operator)
{
    if (Text.isEmpty() && Column == -1) {
        ClearFilters();
        return 0;
    }
    TVTGridDataClass *before = FFocusedData;
    const int count = ApplyFilters(Text, Column, 0, Operator, false);
    RefocusAfterFilter(before);
    return count;
}

void TVTGrid::ClearFilters()
{
    FQuickFilterText.clear();
    FQuickFilterWords.clear();
    FFilteredCount = 0;
    if (FModel->NodeCount() == 0)
        return;
    for (auto &column : FColumns) {
        column->SetFilterText(QString());
        if (TVTGridFilterWindow *window = column->FilterWindow()) {
            window->ClearFilter();
            column->SetFilterWindow(nullptr);
        }
    }
    {
        TWaitCursor wait;
        for (int node = 0; node < FModel->NodeCount(); ++node)
            FModel->Node(node).Visible = true;
    }
    SetVisibleRows(FModel->NodeCount());
    const int focused = FocusedNode();
    if (focused < 0)
        FocusNode(0, false);
}

void TVTGrid::SetVisibleRows(int)
{
    FModel->UpdateVisible();
}

// --- incremental search ---

bool TVTGrid::SearchMatches(int NodeIndex, int Column, const QString &LowerSearch)
{
    const QString text = GetCellText(NodeIndex, Column);
    if (FSearchBeginLine)
        return RemoveGridTags(text).toLower().startsWith(LowerSearch);
    return GridTextHasWordsInOrder(MaskGridTags(text).toLower(), FSearchWords);
}

int TVTGrid::SearchNext(bool Next)
{
    if (!Next && FPrevSearchText.isEmpty())
        ForgetSearchMatch();
    const int column = FocusedColumn() >= 0 ? FocusedColumn() : 1;
    int start = 0;
    if (Next) {
        if (FSearchMatchNode < 0)
            return 0;
        start = FSearchMatchNode + 1;
    }
    FSearchWords = GridSearchWords(FSearchText);
    const QString lower = FSearchText.toLower();
    int count = 0;
    {
        TWaitCursor wait;
        for (int node = start; node < FModel->NodeCount(); ++node) {
            if (!SearchMatches(node, column, lower))
                continue;
            ++count;
            if (FModel->Node(node).Visible) {
                FSearchMatchNode = node;
                FSearchMatchColumn = column;
                FocusNode(node, true);
                break;
            }
        }
    }
    if (count > 0)
        viewport()->update();
    return count;
}

void TVTGrid::SearchKey(const QString &Key)
{
    FSearchClearTimer.stop();
    FPrevSearchText = FSearchText;
    FSearchText += Key;
    if (SearchNext(false) == 0) {
        FSearchText = FPrevSearchText;
        FSearchClearTimer.start();
    }
}

// --- sorting ---

int TVTGrid::SortedColumnCount() const
{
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
        column->SetSortPosition(0);
        for (auto &other : FColumns)
            if (other->SortPosition() > position)
                other->SetSortPosition(other->SortPosition() - 1);
    } else {
        column->SetSortPosition(SortedColumnCount() + 1);
        column->SetSortDirection(0);
    }
}

void TVTGrid::HeaderClick(int Column, Qt::KeyboardModifiers Modifiers)
{
    TVTGridColumn *column = GridColumnByIndex(Column);
    if (!FSortSupport || !column)
        return;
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
    if (!FDataLoaded || FModel->NodeCount() == 0)
        return;
    std::vector<TVTGridSortKey> keys;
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
    if (keys.empty())
        return;
    std::vector<const TVTGridDataClass *> rows;
    rows.reserve(std::size_t(FModel->NodeCount()));
    for (int node = 0; node < FModel->NodeCount(); ++node)
        rows.push_back(FModel->Node(node).Data.get());
    // Rows that stand in the order asked for already (loaded in it) stay as they are.
    if (keys.size() > 1 || !GridRowsInOrder(rows, keys[0])) {
        std::vector<QString> firstKeys;
        const std::vector<int> order = GridSortOrder(rows, keys, std::move(firstKeys));
        if (!std::is_sorted(order.begin(), order.end()))
            FModel->Reorder(order);
    }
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
        if (column.Totals())
            column.TotalSum().Clear();
        const int dataIndex = column.ResolveDataIndex();
        if (column.Totals() && dataIndex >= 0)
            totals.emplace_back(i, &column);
    }
    if (totals.empty())
        return;
    for (int node = 0; node < FModel->NodeCount(); ++node) {
        if (!FModel->Node(node).Visible)
            continue;
        for (const auto &[index, column] : totals) {
            double value = 0;
            GridTextToNumber(RemoveGridTags(GetCellText(node, index)), value);
            column->TotalSum().Add(value, FDecimals);
        }
    }
}
