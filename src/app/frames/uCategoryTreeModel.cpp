// The category tree's item model and row drawing.
#include "app/frames/uCategoryTreeModel.h"

#include "controls/uImageList.h"
#include "core/uCategoryTree.h"

#include <QApplication>
#include <QPainter>

// Presents a category tree to Qt views and draws its rows. Each model index carries its node as a
// raw pointer; NodeOf and IndexOf convert between the two, and an invalid index stands for the
// root above the top nodes. Because of those pointers, nodes may be rebuilt only between
// BeginRebuild and EndRebuild, which make the views drop their indexes. Ticking a box goes through
// setData into the tree, which works out the states of the other nodes. The delegate lets the
// style draw the row without text, then adds the name and the count it reads through CountRole.
TCategoryTreeModel::TCategoryTreeModel(TCategoryTree &Tree, QObject *Parent) : QAbstractItemModel(Parent), FTree(Tree)
{
}

// Call it before the first node is freed or moved, and follow it with EndRebuild; until then views
// must not use indexes they already hold.
void TCategoryTreeModel::BeginRebuild()
{
    beginResetModel();
}

void TCategoryTreeModel::EndRebuild()
{
    endResetModel();
}

// A full reset, since icons change the layout of every row; views also lose their current item and
// selection with it.
void TCategoryTreeModel::SetImages(TImageList *Images)
{
    beginResetModel();
    FImages = Images;
    endResetModel();
}

void TCategoryTreeModel::SetCheckBoxes(bool Value)
{
    beginResetModel();
    FCheckBoxes = Value;
    endResetModel();
}

TCategoryNode *TCategoryTreeModel::NodeOf(const QModelIndex &Index) const
{
    return Index.isValid() ? static_cast<TCategoryNode *>(Index.internalPointer()) : nullptr;
}

// The node's Index() is used as the row, so it must equal the position at which index() finds the
// same node; otherwise Qt would take one node for two different items.
QModelIndex TCategoryTreeModel::IndexOf(TCategoryNode *Node) const
{
    return Node ? createIndex(Node->Index(), 0, Node) : QModelIndex();
}

// Any column but 0 and any row out of range give an invalid index. An invalid Parent selects the
// tree's top nodes.
QModelIndex TCategoryTreeModel::index(int Row, int Column, const QModelIndex &Parent) const
{
    if (Column != 0 || Row < 0)
        return {};
    if (TCategoryNode *parent = NodeOf(Parent))
        return Row < parent->ChildCount() ? createIndex(Row, 0, parent->Child(Row)) : QModelIndex();
    return Row < FTree.TopCount() ? createIndex(Row, 0, FTree.Top(Row)) : QModelIndex();
}

QModelIndex TCategoryTreeModel::parent(const QModelIndex &Index) const
{
    const TCategoryNode *node = NodeOf(Index);
    return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TCategoryTreeModel::rowCount(const QModelIndex &Parent) const
{
    // By Qt's convention only column 0 has children.
    if (Parent.column() > 0)
        return 0;
    const TCategoryNode *node = NodeOf(Parent);
    return node ? node->ChildCount() : FTree.TopCount();
}

int TCategoryTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TCategoryTreeModel::data(const QModelIndex &Index, int Role) const
{
    const TCategoryNode *node = NodeOf(Index);
    if (!node)
        return {};
    const TCategoryDataClass *row = node->Row();
    switch (Role) {
    case Qt::DisplayRole:
        return row->Name();
    case CountRole:
        return row->ProductCount();
    case Qt::DecorationRole:
        // An index outside the list, such as -1, or 10 in a list of 10 pictures, means no picture.
        if (FImages && row->ImageIndex() >= 0 && row->ImageIndex() < FImages->Count())
            return FImages->Pixmap(row->ImageIndex());
        return {};
    case Qt::CheckStateRole:
        if (FCheckBoxes)
            return node->CheckState == 2 ? Qt::Checked : node->CheckState == 1 ? Qt::PartiallyChecked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool TCategoryTreeModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    TCategoryNode *node = NodeOf(Index);
    if (!node || Role != Qt::CheckStateRole || !FCheckBoxes)
        return false;
    // Partly checked counts as checked here. With the tri-state flag a click steps through
    // unchecked, partly, checked: an empty box asks for partly and becomes 2, a partly filled one
    // becomes 2, and a full one becomes 0.
    FTree.SetCheckState(node, Value.toInt() == Qt::Unchecked ? 0 : 2);
    // The whole branch and the parents above may have changed.
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    // The range reported above spans the top rows only; this signal makes views refresh the nested
    // rows as well.
    emit layoutChanged();
    return true;
}

Qt::ItemFlags TCategoryTreeModel::flags(const QModelIndex &Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (FCheckBoxes)
        flags |= Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate;
    return flags;
}

void TCategoryTreeDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    QStyleOptionViewItem option = Option;
    initStyleOption(&option, Index);
    const int count = Index.data(TCategoryTreeModel::CountRole).toInt();
    const QString name = option.text;
    // The text is taken out so that the style draws just the background, check box and picture;
    // the name and count follow below in their own fonts and colours.
    option.text.clear();
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &option, Painter, option.widget);

    QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, option.widget);
    const bool selected = option.state & QStyle::State_Selected;
    // Font and pen are restored at the end, because the view uses the same painter for the next
    // rows.
    Painter->save();
    Painter->setFont(option.font);
    Painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QFontMetrics metrics(option.font);
    QFont plain = option.font;
    plain.setBold(false);
    // A narrow tree shortens the name and keeps the count whole.
    const int countWidth =
        count > 0 ? QFontMetrics(plain).horizontalAdvance(QLatin1Char(' ') + QString::number(count)) : 0;
    // The count's width is set aside first: in a text area of 100 with a count part of 25 the name
    // gets 75. A negative remainder becomes 0.
    const QString shown = metrics.elidedText(name, Qt::ElideRight, std::max(0, textRect.width() - countWidth));
    Painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (count > 0) {
        // The count starts right after the name as drawn, shortened or not, plus one space
        // measured in the name's font.
        textRect.setLeft(textRect.left() + metrics.horizontalAdvance(shown + QLatin1Char(' ')));
        Painter->setFont(plain);
        Painter->setPen(QColor(0, 0, 255));
        Painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, QString::number(count));
    }
    Painter->restore();
}

QSize TCategoryTreeDelegate::sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    QSize size = QStyledItemDelegate::sizeHint(Option, Index);
    const int count = Index.data(TCategoryTreeModel::CountRole).toInt();
    if (count > 0)
        size.rwidth() += QFontMetrics(Option.font).horizontalAdvance(QLatin1Char(' ') + QString::number(count));
    // The row is at least DefaultNodeHeight: a font height of 17 gives 20, a height of 26 gives
    // 26.
    size.setHeight(std::max(DefaultNodeHeight, QFontMetrics(Option.font).height()));
    return size;
}
