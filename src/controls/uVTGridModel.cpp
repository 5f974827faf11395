// The grid's flat model: nodes, the visible list and the view notifications of row, column and layout changes.
#include "controls/uVTGridModel.h"
#include "controls/qtplaintext.h"
#include "controls/uVTGridHeader.h"

#include "core/uVTGridMatch.h"

#include <QSize>
#include <algorithm>
#include <iterator>

// Serves the grid to Qt's item views as a flat table built from two lists: the nodes, which own
// the row objects, and the ascending indexes of the visible nodes. A model row is a position in
// the second list, so view queries go from row to node by direct lookup, and RowOfNode goes back
// by binary search, which works only while that list stays ascending. Inserting and removing
// visible rows is bracketed by Qt's begin and end calls, with the row numbers worked out
// beforehand. Hiding and reordering keep the row objects and run through ChangeLayout, which
// carries the view's persistent indexes over to the new rows.
TVTGridModel::TVTGridModel(TVTGrid &Grid) : QAbstractItemModel(&Grid), FGrid(Grid) {}

QModelIndex TVTGridModel::index(int Row, int Column, const QModelIndex &Parent) const
{
    // The row is checked against the visible rows, not the nodes. NodeIndex relies on this: for a
    // hidden node it passes row -1 and gets an invalid index back.
    if (Parent.isValid() || Row < 0 || Row >= VisibleCount() || Column < 0 || Column >= FGrid.ColumnCount())
        return QModelIndex();
    return createIndex(Row, Column);
}

QModelIndex TVTGridModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int TVTGridModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : VisibleCount();
}

int TVTGridModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : FGrid.ColumnCount();
}

bool TVTGridModel::hasChildren(const QModelIndex &Parent) const
{
    return !Parent.isValid() && VisibleCount() > 0;
}

QVariant TVTGridModel::data(const QModelIndex &Index, int Role) const
{
    const int node = Index.isValid() ? NodeOfRow(Index.row()) : -1;
    TVTGridColumn *column = FGrid.GridColumnByIndex(Index.column());
    if (node < 0 || !column)
        return QVariant();
    switch (Role) {
    case Qt::DisplayRole:
        return CellText(node, Index.column());
    case Qt::ToolTipRole:
        return FGrid.DataLoaded() ? QtPlainText(RemoveGridTags(CellText(node, Index.column()))) : QString();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column->Alignment() | Qt::AlignVCenter);
    case Qt::SizeHintRole:
        return QSize(column->Width(), FGrid.DefaultNodeHeight());
    case Qt::CheckStateRole:
        // Only the first column carries a check box. An invalid variant, unlike Qt::Unchecked,
        // tells the view to draw none.
        if (Index.column() == 0 && Node(node).HasCheckBox)
            return Node(node).Checked ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        return QVariant();
    }
}

bool TVTGridModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    const int node = Index.isValid() ? NodeOfRow(Index.row()) : -1;
    // Only the check state can be changed through the model; Qt::EditRole is refused with false,
    // so an edited text does not reach the row object this way.
    if (node < 0 || Role != Qt::CheckStateRole || Index.column() != 0 || !Node(node).HasCheckBox)
        return false;
    // Any value but Qt::Checked, Qt::PartiallyChecked included, clears the flag.
    Node(node).Checked = Value.toInt() == Qt::Checked;
    emit dataChanged(Index, Index, {Qt::CheckStateRole});
    return true;
}

QVariant TVTGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    // A vertical header has no column behind it and gets nothing for any role.
    TVTGridColumn *column = Orientation == Qt::Horizontal ? FGrid.GridColumnByIndex(Section) : nullptr;
    if (!column)
        return QVariant();
    if (Role == Qt::DisplayRole)
        return column->Text();
    if (Role == Qt::TextAlignmentRole)
        return QVariant::fromValue(column->Alignment() | Qt::AlignVCenter);
    if (Role == Qt::ToolTipRole && FGrid.Header() && FGrid.Header()->TitleElided(Section))
        return QtPlainText(column->Text()); // a catalog text
    return QVariant();
}

Qt::ItemFlags TVTGridModel::flags(const QModelIndex &Index) const
{
    const int node = Index.isValid() ? NodeOfRow(Index.row()) : -1;
    if (node < 0)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (Index.column() == 0 && Node(node).HasCheckBox)
        flags |= Qt::ItemIsUserCheckable;
    if (FGrid.InlineEdit())
        flags |= Qt::ItemIsEditable;
    return flags;
}

QString TVTGridModel::CellText(int NodeIndex, int Column) const
{
    // The view asks while it paints: a cell script that fails shows the field's own text instead of ending the paint.
    try {
        return FGrid.GetCellText(NodeIndex, Column);
    } catch (...) {
        // A node can be without a row object, as after ReleaseRows, so the fallback has to allow
        // for null and then shows an empty text.
        TVTGridDataClass *data = FGrid.NodeData(NodeIndex);
        const TVTGridColumn *column = FGrid.GridColumnByIndex(Column);
        return data && column ? data->AsDisplayText(column->DataIndex()) : QString();
    }
}

int TVTGridModel::NodeOfRow(int Row) const
{
    return Row >= 0 && Row < VisibleCount() ? FVisible[std::size_t(Row)] : -1;
}

// Finds the first visible entry not below NodeIndex and accepts it only when equal. With visible
// nodes 0, 2, 5, node 2 gives row 1, while node 3 lands on the entry 5 and gives -1.
int TVTGridModel::RowOfNode(int NodeIndex) const
{
    const auto it = std::lower_bound(FVisible.begin(), FVisible.end(), NodeIndex);
    return it != FVisible.end() && *it == NodeIndex ? int(it - FVisible.begin()) : -1;
}

QModelIndex TVTGridModel::NodeIndex(int NodeIndex, int Column) const
{
    return index(RowOfNode(NodeIndex), Column);
}

// NodeIndex must lie between 0 and NodeCount(). With visible nodes 0, 2, 5, inserting at 2 gives
// row 1; the entries 2 and 5 become 3 and 6, and the list ends as 0, 2, 3, 6.
void TVTGridModel::InsertNode(int NodeIndex, std::unique_ptr<TVTGridDataClass> Row, bool MultiLine)
{
    const auto at = std::lower_bound(FVisible.begin(), FVisible.end(), NodeIndex);
    const int row = int(at - FVisible.begin());
    beginInsertRows(QModelIndex(), row, row);
    // The later entries are raised before the new one goes in; afterwards the loop would have to
    // step over the new entry.
    for (auto it = at; it != FVisible.end(); ++it)
        ++*it;
    // The node enters the visible list directly, without a look at its Visible flag. The next
    // RebuildVisible goes by that flag.
    FVisible.insert(FVisible.begin() + row, NodeIndex);
    TVTGridNode node;
    node.Data = std::move(Row);
    node.Initialized = true;
    node.MultiLine = MultiLine;
    FNodes.insert(FNodes.begin() + NodeIndex, std::move(node));
    endInsertRows();
}

// A hidden node has no model row, so the view is not told of its removal, but the visible entries
// after it still have to move down.
void TVTGridModel::DeleteNode(int NodeIndex)
{
    const int row = RowOfNode(NodeIndex);
    if (row >= 0)
        beginRemoveRows(QModelIndex(), row, row);
    auto from = std::lower_bound(FVisible.begin(), FVisible.end(), NodeIndex);
    if (row >= 0)
        from = FVisible.erase(from);
    // After deleting node 2 from the visible list 0, 2, 5, what is left is 0, 5, and the 5 becomes
    // 4 to match the shortened node list.
    for (auto it = from; it != FVisible.end(); ++it)
        --*it;
    // The row goes after the view has let go of it.
    const TVTGridNode node = std::move(FNodes[std::size_t(NodeIndex)]);
    FNodes.erase(FNodes.begin() + NodeIndex);
    if (row >= 0)
        endRemoveRows();
}

void TVTGridModel::AppendNodes(std::vector<std::unique_ptr<TVTGridDataClass>> Rows, bool MultiLine)
{
    // An empty insertion would give beginInsertRows a last row before the first.
    if (Rows.empty())
        return;
    // The new nodes get the highest indexes, so appending them to the visible list keeps it
    // ascending even when hidden nodes lie before them.
    const int first = VisibleCount();
    beginInsertRows(QModelIndex(), first, first + int(Rows.size()) - 1);
    FNodes.reserve(FNodes.size() + Rows.size());
    FVisible.reserve(FVisible.size() + Rows.size());
    for (auto &row : Rows) {
        // NodeCount() is read before emplace_back, when it still equals the index the new node is
        // about to get.
        FVisible.push_back(NodeCount());
        TVTGridNode &node = FNodes.emplace_back();
        node.Data = std::move(row);
        node.Initialized = true;
        node.MultiLine = MultiLine;
    }
    endInsertRows();
}

void TVTGridModel::AdoptNodes(std::vector<TVTGridNode> Nodes, std::size_t Placeholders)
{
    if (Nodes.size() <= Placeholders)
        return;
    const int first = VisibleCount();
    const std::size_t before = FNodes.size();
    beginInsertRows(QModelIndex(), first, first + int(Nodes.size() - Placeholders) - 1);
    // With 3 placeholders and 10 entries in Nodes, a model of exactly 3 nodes moves them into
    // places 0 to 2 and swaps the lists, so the 7 new nodes stay where they are. A model of 5
    // nodes instead receives the 7 at its end, as nodes 5 to 11.
    if (before == Placeholders) {
        for (std::size_t i = 0; i < before; ++i)
            Nodes[i] = std::move(FNodes[i]);
        FNodes.swap(Nodes);
    } else {
        FNodes.reserve(before + Nodes.size() - Placeholders);
        std::move(Nodes.begin() + std::ptrdiff_t(Placeholders), Nodes.end(), std::back_inserter(FNodes));
    }
    FVisible.reserve(FVisible.size() + FNodes.size() - before);
    // Both branches leave the new nodes from position before onwards, so one loop makes them
    // visible.
    for (std::size_t i = before; i < FNodes.size(); ++i)
        FVisible.push_back(int(i));
    endInsertRows();
}

std::vector<TVTGridNode> TVTGridModel::ClearNodes()
{
    std::vector<TVTGridNode> nodes;
    if (FNodes.empty())
        return nodes;
    // When all nodes are hidden the view has no rows to lose, and the nodes leave without a
    // notification.
    if (!FVisible.empty()) {
        beginRemoveRows(QModelIndex(), 0, VisibleCount() - 1);
        FVisible.clear();
        endRemoveRows();
    }
    // The rows go after the view has let go of them.
    nodes.swap(FNodes);
    return nodes;
}

std::vector<std::unique_ptr<TVTGridDataClass>> TVTGridModel::ReleaseRows()
{
    std::vector<std::unique_ptr<TVTGridDataClass>> rows;
    rows.reserve(FNodes.size());
    for (TVTGridNode &node : FNodes) {
        // Nodes without a row object are skipped, so the result can be shorter than the node list
        // and its positions need not match node indexes.
        if (node.Data)
            rows.push_back(std::move(node.Data));
        node.Initialized = false;
    }
    AllChanged();
    return rows;
}

// Sends no signal itself, so it has to run inside a layout change. Walking the nodes in order is
// what makes the list ascending.
void TVTGridModel::RebuildVisible()
{
    FVisible.clear();
    for (int i = 0; i < NodeCount(); ++i)
        if (FNodes[std::size_t(i)].Visible)
            FVisible.push_back(i);
}

template <class ChangeFn, class MapFn> void TVTGridModel::ChangeLayout(ChangeFn Change, MapFn NewNodeOf)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after the signal, because views and selection models may create persistent indexes in
    // answer to it.
    const QModelIndexList from = persistentIndexList();
    std::vector<int> nodes;
    nodes.reserve(std::size_t(from.size()));
    // Rows are turned into nodes while the old visible list still stands; after the rebuild the
    // same row number may mean another node.
    for (const QModelIndex &index : from)
        nodes.push_back(NodeOfRow(index.row()));
    Change();
    RebuildVisible();
    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype i = 0; i < from.size(); ++i) {
        const int node = nodes[std::size_t(i)] < 0 ? -1 : NewNodeOf(nodes[std::size_t(i)]);
        const int row = node < 0 ? -1 : RowOfNode(node);
        // A node that is now hidden gives an invalid index, so a selection or current cell on it
        // is dropped instead of sliding to another row.
        to << (row < 0 ? QModelIndex() : createIndex(row, from[i].column()));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The caller sets the Visible flags first. The visible list still holds the old state until the
// rebuild, so old rows can be resolved, and nodes keep their numbers.
void TVTGridModel::UpdateVisible()
{
    ChangeLayout([] {}, [](int node) { return node; });
}

// Order must hold every node index exactly once. For the persistent indexes it is inverted: Order
// 2, 0, 1 gives newOf 1, 2, 0, so old node 0 becomes node 1.
void TVTGridModel::Reorder(const std::vector<int> &Order)
{
    std::vector<int> newOf(FNodes.size(), -1);
    for (std::size_t i = 0; i < Order.size(); ++i)
        newOf[std::size_t(Order[i])] = int(i);
    ChangeLayout(
        [&] {
            // In place, one cycle of the permutation at a time: no second list of nodes to allocate.
            std::vector<char> placed(FNodes.size(), 0);
            for (std::size_t start = 0; start < FNodes.size(); ++start) {
                if (placed[start])
                    continue;
                // Nodes A, B, C with Order 2, 0, 1: A is carried, C moves to place 0, B to place
                // 2, and A fills place 1, giving C, A, B. A node that keeps its place is carried
                // out and put straight back.
                TVTGridNode carried = std::move(FNodes[start]);
                std::size_t at = start;
                for (;;) {
                    placed[at] = 1;
                    const std::size_t from = std::size_t(Order[at]);
                    if (from == start) {
                        FNodes[at] = std::move(carried);
                        break;
                    }
                    FNodes[at] = std::move(FNodes[from]);
                    at = from;
                }
            }
        },
        [&](int node) { return newOf[std::size_t(node)]; });
}

// The header is announced separately, since titles need repainting even when no row is visible.
void TVTGridModel::AllChanged()
{
    if (VisibleCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(VisibleCount() - 1, columnCount() - 1));
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}
