// The column value filter popup: the distinct or listed values of a grid column with check boxes and the number of
// shown rows of each, narrowed by typing, confirmed with OK; the grid then shows only the rows of ticked values.
#pragma once

#include "controls/uVTGridFilterWindow.h"
#include "core/uVTGridFilterValues.h"

class QAction;
class QListView;
class QMenu;
class QPushButton;
class TCheckedFilterModel;
class TEditButtonEx;
class TFormSizeDrag;

class TCheckedFilterWindow : public TVTGridFilterWindow
{
    Q_OBJECT

public:
    static constexpr int MinVisibleRows = 6;
    static constexpr int MaxRows = 20;
    static constexpr int BottomHeight = 40;

    // CreateFilter: a popup without owner for the grid's column, with its search mode read from the settings.
    TCheckedFilterWindow(QWidget *AOwner, TVTGrid &Grid, int ColumnIndex);
    ~TCheckedFilterWindow() override;

    QString GetCaptionText() const override { return FValues.CaptionText(); }
    // Fills the list: distinct values for values types below 2, listed values otherwise.
    void LoadValues() override;
    void ClearFilter() override;
    // Hides the select-all entry and switches the filter on.
    void ApplyFilter() override;
    // Ticks exactly the shown values whose caption is Text, then applies.
    void SelectValue(const QString &Text) override;
    // -1 takes the shown ticked values; a node passes when its row is one of theirs.
    bool AcceptNode(int NodeIndex) override;
    void CalcPopupSize(int &Left, int &Top, int &Width, int &Height) override;

    // The popup's own incremental search compares the start of the captions (true) or words in order (false).
    bool SearchFromStart() const { return FSearchFromStart; }
    void SetSearchFromStart(bool Value);
    const QString &SearchText() const { return FSearchText; }
    const QStringList &SearchWords() const { return FSearchWords; }
    // The value found by the list's search; -1 none.
    int SearchMatch() const { return FSearchMatch; }

    const TVTGridFilterValues &Values() const { return FValues; }
    TVTGridFilterValues &Values() { return FValues; }
    // The number of a value's rows shown in the grid.
    int VisibleRowCount(int Value) const;
    // Whether the select-all entry is in the list, and its state.
    bool SelectAllShown() const { return FSelectAllShown; }
    TFilterCheckState SelectAllState() const { return FValues.SelectAllState(); }
    // Ticks or unticks a list row (0 is the select-all entry while shown); what a click on its box does.
    void ToggleRow(int Row);
    // A double click or Enter on a list row.
    void ChooseRow(int Row);
    // The value shown on a list row; -1 for the select-all entry or none.
    int ValueOfRow(int Row) const;
    // Refreshes the list after its values changed.
    void ValuesChanged();

    // OK: the column's text filter is dropped and the ticked values filter the grid.
    void aOKExecute();
    void aCloseExecute();
    void aCheckAllExecute();
    void aUncheckAllExecute();
    // The text box: narrowing, Enter (a text filter on the column) and its button (no filter).
    void eFilterTextChange(const QString &Text);
    void eFilterTextEnter();
    void eFilterTextButtonClick();
    // A character typed in the list.
    void ListSearchKey(const QString &Key);

    TEditButtonEx *eFilterText;
    QListView *vstFilter;
    QWidget *PBOTTOM;
    QPushButton *bOK;
    QPushButton *bCancel;
    TFormSizeDrag *SizeDrag;
    QMenu *FilterPopupMenu;
    QAction *aOK;
    QAction *aClose;
    QAction *aCheckAll;
    QAction *aUncheckAll;
    QAction *miSearchMode;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // FormShow: values none of whose rows the other filters show are hidden.
    void FormShow();
    bool RowShown(int GridRow) const;
    // Finds the next value matching the list search from Start; true when one was focused.
    bool FindSearchMatch(int Start);
    void FocusValue(int Value);

    TVTGridFilterValues FValues;
    TCheckedFilterModel *FModel;
    bool FSelectAllShown = true;
    bool FSearchFromStart = true;
    QString FSearchText;
    QStringList FSearchWords;
    int FSearchMatch = -1;
    // Words typed in the text box, marked in the captions.
    QStringList FTextWords;
    bool FChangingText = false;
};

// Creates the value filter popup of a grid column, sets its OnFilterChange and fills it; the caller shows it with
// PopupAt and makes it the column's filter window.
TCheckedFilterWindow *CreateCheckedFilterWindow(TVTGrid &Grid, int ColumnIndex,
                                                TVTGridFilterWindow::TOnFilterChange OnFilterChange);
