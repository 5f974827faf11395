// The category tree as a Qt item model and the drawing of its rows: each node's name with its product count in blue
// after it (when above 0), its picture from the 16-pixel icon list, and tri-state check boxes in the selection mode.
#pragma once

#include <QAbstractItemModel>
#include <QStyledItemDelegate>

class TCategoryNode;
class TCategoryTree;
class TImageList;

class TCategoryTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The product count of a node (int).
    static constexpr int CountRole = Qt::UserRole + 1;

    explicit TCategoryTreeModel(TCategoryTree &Tree, QObject *Parent = nullptr);

    // Brackets a rebuild of the tree's nodes.
    void BeginRebuild();
    void EndRebuild();
    void SetImages(TImageList *Images);
    void SetCheckBoxes(bool Value);
    bool CheckBoxes() const { return FCheckBoxes; }

    TCategoryNode *NodeOf(const QModelIndex &Index) const;
    QModelIndex IndexOf(TCategoryNode *Node) const;

    QModelIndex index(int Row, int Column, const QModelIndex &Parent = {}) const override;
    QModelIndex parent(const QModelIndex &Index) const override;
    int rowCount(const QModelIndex &Parent = {}) const override;
    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role) override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;

private:
    TCategoryTree &FTree;
    TImageList *FImages = nullptr;
    bool FCheckBoxes = false;
};

// Draws a row: picture, name, and the count in blue (not bold) after the name when above 0.
class TCategoryTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int DefaultNodeHeight = 20;
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
};
