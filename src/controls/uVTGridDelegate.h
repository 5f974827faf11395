// How the grid draws and edits its cells: alternating rows, selection colours, grid lines, check boxes, pictures,
// plain and mini-HTML texts with the search match marked, row heights of multi-line rows, and the in-place editors.
#pragma once

#include <QSet>
#include <QStyledItemDelegate>

class TVTGrid;
class TVTGridColumn;
class TVTGridDataClass;

class TVTGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TVTGridDelegate(TVTGrid &Grid);

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;

    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override;
    void setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const override;
    void updateEditorGeometry(QWidget *Editor, const QStyleOptionViewItem &Option,
                              const QModelIndex &Index) const override;
    void destroyEditor(QWidget *Editor, const QModelIndex &Index) const override;

    // The text a cell shows (mini-HTML for HTML cells and the search match), and whether it is mini-HTML. A cell
    // whose text cannot be made shows its raw value as plain text.
    QString CellText(int NodeIndex, int Column, bool &IsHTML) const;
    // Tells the editor's link that its editor is done (Enter, Esc or focus loss ended it).
    void EditorDone(QWidget *Editor, bool MoveDown);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void PaintText(QPainter &Painter, const QRect &Rect, int NodeIndex, int Column, bool Selected,
                   Qt::Alignment Alignment, bool Wrap) const;
    // Tells the listener of painted texts what a plain cell text showed (Shown: the text as drawn, elided or whole).
    void ReportCell(QPainter &Painter, const QRect &Rect, int Column, const QString &Text, const QString &Shown,
                    const QRect &Painted) const;
    // Notes a failure of a cell once per column and message.
    void LogOnce(const TVTGridColumn *Column, const QString &Message) const;

    TVTGrid &FGrid;
    mutable QSet<QString> FLogged;
};
