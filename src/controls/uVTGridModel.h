// The grid's model: one flat list of nodes that owns the row objects, and the list of the visible ones that the view
// shows, in tree order.
#pragma once

#include "controls/uVTGrid.h"

#include <QAbstractItemModel>
#include <vector>

class TVTGridModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit TVTGridModel(TVTGrid &Grid);

    QModelIndex index(int Row, int Column, const QModelIndex &Parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &Child) const override;
    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role = Qt::EditRole) override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;

    int NodeCount() const { return int(FNodes.size()); }
    TVTGridNode &Node(int NodeIndex) { return FNodes[std::size_t(NodeIndex)]; }
    const TVTGridNode &Node(int NodeIndex) const { return FNodes[std::size_t(NodeIndex)]; }
    int VisibleCount() const { return int(FVisible.size()); }
    // The node shown in model row Row, -1 outside; the model row of a node, -1 when it is hidden.
    int NodeOfRow(int Row) const;
    int RowOfNode(int NodeIndex) const;
    // The model index of a node in a column (invalid when hidden or the column does not exist).
    QModelIndex NodeIndex(int NodeIndex, int Column) const;

    // Appends nodes holding Rows (visible, initialised) in one insertion.
    void AppendNodes(std::vector<std::unique_ptr<TVTGridDataClass>> Rows, bool MultiLine);
    // Appends Nodes from position Placeholders on, visible, in one insertion. When the model holds exactly Placeholders
    // nodes, those move into the first places of Nodes, which then becomes the list of nodes (no node is moved).
    void AdoptNodes(std::vector<TVTGridNode> Nodes, std::size_t Placeholders);
    // Inserts a node holding Row before NodeIndex (at the end for NodeCount()), visible and initialised.
    void InsertNode(int NodeIndex, std::unique_ptr<TVTGridDataClass> Row, bool MultiLine);
    // Deletes one node and its row object.
    void DeleteNode(int NodeIndex);
    // Removes every node; the caller frees them (and their row objects) when it drops the result.
    std::vector<TVTGridNode> ClearNodes();
    // Moves the row objects out; the nodes stay without rows, not initialised.
    std::vector<std::unique_ptr<TVTGridDataClass>> ReleaseRows();
    // Shows exactly the nodes whose Visible flag is set (one layout change).
    void UpdateVisible();
    // Puts the nodes in a new order: node i becomes the node that was at Order[i] (one layout change).
    void Reorder(const std::vector<int> &Order);

    // Column changes of the grid, told to the view.
    void BeginInsertColumn(int Column) { beginInsertColumns(QModelIndex(), Column, Column); }
    void EndInsertColumn() { endInsertColumns(); }
    void BeginRemoveAllColumns(int Count) { beginRemoveColumns(QModelIndex(), 0, Count - 1); }
    void EndRemoveAllColumns() { endRemoveColumns(); }
    // Repaints the cells and header of every column.
    void AllChanged();

private:
    QString CellText(int NodeIndex, int Column) const;
    // Runs Change as one layout change; NewNodeOf maps an old node index to its new one.
    template <class ChangeFn, class MapFn> void ChangeLayout(ChangeFn Change, MapFn NewNodeOf);
    void RebuildVisible();

    TVTGrid &FGrid;
    std::vector<TVTGridNode> FNodes;
    std::vector<int> FVisible; // node indexes, ascending
};
