// The grid columns window (see uvtgridcolumnssetup.h).
#include "app/dialogs/uvtgridcolumnssetup.h"

#include "controls/uVTGrid.h"
#include "controls/uVTGridColumn.h"
#include "core/uIniFile.h"
#include "core/uResourceStrings.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

// Lists a grid's columns in an editable table and writes each edit straight back to the column, so
// there is no confirm or cancel step. Each row keeps the grid's own column index in a hidden cell,
// and both edit paths find their column through it. A typed width goes through CellChanged.
// Visibility is chosen in one shared combo box that SelectCell lays over the cell and
// ChooseVisible reads. ChooseVisible also stores the choice in the grid's settings file when it
// has one.
const TResourceString sYes("uvtgridcolumnssetup.syes", "Да");
const TResourceString sNo("uvtgridcolumnssetup.sno", "Нет");
const TResourceString sTitle("uvtgridcolumnssetup.stitle", "Параметры колонок");
const TResourceString sColumn("uvtgridcolumnssetup.scolumn", "Колонка");
const TResourceString sWidth("uvtgridcolumnssetup.swidth", "Ширина");
const TResourceString sVisible("uvtgridcolumnssetup.svisible", "Видимость");

// A cell that is not Editable loses only that flag, so it can still be selected; SelectCell relies
// on this for the visibility cells. The table owns the item once setItem has taken it.
QTableWidgetItem *Cell(const QString &Text, bool Editable)
{
    auto *Item = new QTableWidgetItem(Text);
    if (!Editable)
        Item->setFlags(Item->flags() & ~Qt::ItemIsEditable);
    return Item;
}

} // namespace

TfVTGridColumnsSetup::TfVTGridColumnsSetup(TVTGrid *Grid, QWidget *Parent) : QDialog(Parent), FGrid(Grid)
{
    setObjectName(QStringLiteral("fVTGridColumnsSetup"));
    setWindowTitle(sTitle.Text());
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 4);
    sgGrid = new QTableWidget(0, 4, this);
    sgGrid->setObjectName(QStringLiteral("sgGrid"));
    sgGrid->setHorizontalHeaderLabels({sColumn.Text(), sWidth.Text(), sVisible.Text(), QStringLiteral("Index")});
    sgGrid->setColumnWidth(ColCaption, 220);
    sgGrid->setColumnWidth(ColWidth, 80);
    sgGrid->setColumnWidth(ColVisible, 80);
    sgGrid->setColumnHidden(ColIndex, true);
    sgGrid->verticalHeader()->hide();
    sgGrid->verticalHeader()->setDefaultSectionSize(RowHeight);
    sgGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    sgGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    Layout->addWidget(sgGrid);

    // A child of the viewport, because visualRect in SelectCell gives viewport coordinates.
    VisibleList = new QComboBox(sgGrid->viewport());
    VisibleList->setObjectName(QStringLiteral("VisibleList"));
    VisibleList->addItems({sYes.Text(), sNo.Text()});
    VisibleList->setFixedWidth(70);
    VisibleList->hide();
    // A row of -1 means the list has not been placed on a cell yet; ChooseVisible returns on it.
    VisibleList->setProperty("row", -1);
    // The activated signal comes from a user's choice only, so the setCurrentIndex call in
    // SelectCell does not change a column.
    connect(VisibleList, &QComboBox::activated, this, &TfVTGridColumnsSetup::ChooseVisible);

    // A null Grid leaves the list empty. Hidden columns are skipped, so row and column index can
    // differ: with columns 0, 1, 2 and column 1 hidden, rows 0 and 1 hold indexes 0 and 2.
    for (int I = 0; Grid && I < Grid->ColumnCount(); ++I) {
        TVTGridColumn *Column = Grid->GridColumnByIndex(I);
        if (Column->Hidden())
            continue;
        const int Row = sgGrid->rowCount();
        sgGrid->insertRow(Row);
        sgGrid->setItem(Row, ColCaption, Cell(Column->Text(), false));
        sgGrid->setItem(Row, ColWidth, Cell(QString::number(Column->Width()), true));
        sgGrid->setItem(Row, ColVisible, Cell(Column->Visible() ? sYes.Text() : sNo.Text(), false));
        sgGrid->setItem(Row, ColIndex, Cell(QString::number(I), false));
    }
    // Connected after the fill, so the setItem calls above do not reach CellChanged as if they
    // were typed widths.
    connect(sgGrid, &QTableWidget::cellChanged, this, &TfVTGridColumnsSetup::CellChanged);
    connect(sgGrid, &QTableWidget::currentCellChanged, this,
            [this](int Row, int Column, int, int) { SelectCell(Row, Column); });
    // The list is placed for one cell position; scrolling hides it, and it stays hidden until
    // SelectCell runs for a visibility cell again.
    connect(sgGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { HideList(); });
    connect(sgGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { HideList(); });
    FFilling = false;
    resize(420, 360);
}

void TfVTGridColumnsSetup::SelectCell(int Row, int Column)
{
    if (Row < 0 || Column != ColVisible) {
        HideList();
        return;
    }
    const QRect Rect = sgGrid->visualRect(sgGrid->model()->index(Row, Column));
    VisibleList->setGeometry(Rect.x(), Rect.y(), 70, Rect.height());
    // The cell holds the display text, so the state is read back by comparing it with the "yes"
    // text; list item 0 is yes and 1 is no.
    VisibleList->setCurrentIndex(sgGrid->item(Row, Column)->text() == sYes.Text() ? 0 : 1);
    VisibleList->setProperty("row", Row);
    VisibleList->show();
    VisibleList->setFocus();
}

void TfVTGridColumnsSetup::HideList()
{
    VisibleList->hide();
}

void TfVTGridColumnsSetup::ChooseVisible(int Item)
{
    // The row comes from the list's own property, set when the list was placed, and not from the
    // table's current cell.
    const int Row = VisibleList->property("row").toInt();
    if (Row < 0 || Row >= sgGrid->rowCount() || !FGrid)
        return;
    TVTGridColumn *Column = FGrid->GridColumnByIndex(sgGrid->item(Row, ColIndex)->text().toInt());
    if (!Column)
        return;
    const bool Visible = Item == 0;
    Column->SetVisible(Visible);
    // Changing the text raises cellChanged too, but CellChanged ignores every column except the
    // width.
    sgGrid->item(Row, ColVisible)->setText(Visible ? sYes.Text() : sNo.Text());
    // Remembered at once, whatever way the window closes.
    if (TIniFile *Store = FGrid->IniFile())
        Store->WriteString(QStringLiteral("config"),
                           FGrid->GetConfigPath() + QStringLiteral("column/") + Column->FieldName().toLower() +
                               QStringLiteral("/visible"),
                           Visible ? QStringLiteral("1") : QStringLiteral("0"));
}

void TfVTGridColumnsSetup::CellChanged(int Row, int Column)
{
    if (FFilling || Column != ColWidth || !FGrid)
        return;
    TVTGridColumn *GridColumn = FGrid->GridColumnByIndex(sgGrid->item(Row, ColIndex)->text().toInt());
    if (!GridColumn)
        return;
    bool Ok = false;
    const int Width = sgGrid->item(Row, ColWidth)->text().trimmed().toInt(&Ok);
    // Spaces around the number are allowed; text that is not a whole number and negative values
    // both give 0. So " 120 " sets 120, "-5" sets 0 and "abc" sets 0.
    GridColumn->SetWidth(Ok ? std::max(0, Width) : 0);
}

void ShowVTGridColumnsSetup(TVTGrid *Grid)
{
    // The window lives on the stack and exec blocks until it closes, so Grid has to stay alive for
    // the whole call.
    TfVTGridColumnsSetup Window(Grid);
    Window.exec();
}
