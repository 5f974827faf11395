// The grid columns window: caption, width and visibility of each column of a grid, changed at once; a column
// shown or hidden here is remembered in the grid's settings straight away.
#pragma once

#include <QDialog>

class QComboBox;
class QTableWidget;
class TVTGrid;

class TfVTGridColumnsSetup : public QDialog
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 22;
    // Columns of the list.
    static constexpr int ColCaption = 0;
    static constexpr int ColWidth = 1;
    static constexpr int ColVisible = 2;
    static constexpr int ColIndex = 3;

    explicit TfVTGridColumnsSetup(TVTGrid *Grid, QWidget *Parent = nullptr);

    TVTGrid *Grid() const { return FGrid; }
    QTableWidget *sgGrid;
    // The "Да"/"Нет" list that edits a visibility cell.
    QComboBox *VisibleList;

    // Selects a cell as a click does: a visibility cell gets the list over it, any other cell hides it.
    void SelectCell(int Row, int Column);
    // The list's choice for the row it was placed on.
    void ChooseVisible(int Item);

private:
    void CellChanged(int Row, int Column);
    void HideList();

    TVTGrid *FGrid;
    bool FFilling = true;
};

// Shows the columns window of a grid modally.
void ShowVTGridColumnsSetup(TVTGrid *Grid);
