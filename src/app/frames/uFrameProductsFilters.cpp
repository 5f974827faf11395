// The product list's search field, its filter field per column with their condition menus, the filter footer and
// the choice of view.
#include "app/frames/uFrameProducts.h"
#include "controls/qtplaintext.h"

#include "controls/uEditBtnEx.h"
#include "controls/uImageList.h"
#include "controls/uSpeedButtonEx.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridColumnFilterWindow.h"
#include "controls/usHtmlLabel.h"
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uConstModes.h"
#include "core/uNativeSQL.h"
#include "core/uResourceStrings.h"
#include "core/uVTGridViewport.h"
#include "core/ucategorydata.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace
{

const TResourceString sClearFieldHint("uframeproducts.sclearfieldhint", "Сбросить фильтр по значению");
const TResourceString sSearchCaption("uframeproducts.sfiltersimplecaption", " Поиск/Фильтр:  ");
const TResourceString sSearchHint("uresourcestring.sfiltersimplehint", "Задайте условия поиска");
const TResourceString sSearchInGroup("uframeproducts.ssearchingroup", "Искать в группе ");
const TResourceString sValueFilterHint("uframeproducts.svaluefilterhint", "Фильтр по значению");
const TResourceString sFilterKindHint("uframeproducts.sfilterkindhint", "Способ фильтра");
const TResourceString sConditionHint("uframeproducts.sconditionhint", "Фильтр по условию (равно)");
const TResourceString sFilteredCount("uresourcestring.sfilteredcount", "Отфильтровано: %1 из %2 товаров.");

// The same key serves the read that sets the box's first state and the write on each click, so the
// two cannot drift apart.
const char *const SearchInGroupKey = Settings::SearchInGroup.Name;

// The search field never narrows below this, so that a typed word stays readable.
constexpr int SearchFieldMinWidth = 100;

// Keeps the search-in-group box on the search bar's first row while the row has room for it beside the caption,
// the buttons and the search field at its minimum width; otherwise the box goes to a second row, at the right.
class TSearchBarArranger : public QObject
{
public:
    // The bar is the QObject parent, so the arranger lives and dies with it and nobody needs to
    // keep the pointer. The bar must already have its grid layout with the box in it, because the
    // constructor arranges at once.
    TSearchBarArranger(QWidget *Bar, QCheckBox *Box) : QObject(Bar), FBar(Bar), FBox(Box)
    {
        Bar->installEventFilter(this);
        Arrange();
    }

    // A resize changes the room there is, a font change or layout request changes the room needed;
    // all three lead to a new measurement. Returning false leaves the event for the bar itself to
    // handle.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == FBar && (Event->type() == QEvent::Resize || Event->type() == QEvent::FontChange ||
                                Event->type() == QEvent::LayoutRequest))
            Arrange();
        return false;
    }

private:
    void Arrange()
    {
        auto *layout = static_cast<QGridLayout *>(FBar->layout());
        // The width needed is the sum of the first row's items, the box, one gap per item and the
        // side margins. With a caption of 90, a button of 24, a box of 130, spacing 6 and margins
        // of 2 it is 90 + 24 + 100 + 130 + 18 + 4 = 366, so a bar 360 wide wraps.
        int needed = 0;
        int columns = 0;
        for (int column = 0; column < layout->columnCount(); ++column) {
            QLayoutItem *item = layout->itemAtPosition(0, column);
            // The box is left out here and added once below, so the sum is the same whichever row
            // it is in now. Otherwise the result would depend on the current state and the box
            // could flip between rows.
            if (!item || item->widget() == FBox)
                continue;
            // Column 2 holds the search field, which counts with its minimum and not its size
            // hint, since it can shrink that far before the box has to move.
            needed += column == 2 ? SearchFieldMinWidth : item->sizeHint().width();
            ++columns;
        }
        needed += FBox->sizeHint().width() + columns * layout->spacing();
        const QMargins margins = layout->contentsMargins();
        needed += margins.left() + margins.right();
        const bool wrapped = FBar->width() < needed;
        const int row = wrapped ? 1 : 0;
        int at = layout->indexOf(FBox);
        int current = -1, column = 0, rowSpan = 0, columnSpan = 0;
        if (at >= 0)
            layout->getItemPosition(at, &current, &column, &rowSpan, &columnSpan);
        // Moving the box makes the layout post another LayoutRequest, which comes back to this
        // method. Stopping when the row is already right ends that cycle.
        if (current == row)
            return;
        layout->removeWidget(FBox);
        // On the second row the box spans all columns, so its width does not widen any single
        // column of the first row.
        if (wrapped)
            layout->addWidget(FBox, 1, 0, 1, layout->columnCount(), Qt::AlignRight);
        else
            layout->addWidget(FBox, 0, 3);
    }

    QWidget *FBar;
    QCheckBox *FBox;
};

// A column's filter field: an entry with a clear button and, for data columns, a small button for the condition.
class TColumnFilterField : public QWidget
{
public:
    explicit TColumnFilterField(QWidget *Parent) : QWidget(Parent)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        Button = new TSpeedButtonEx(this);
        Button->SetFlat(true);
        Button->SetShowCaption(false);
        Button->setFixedWidth(16);
        Edit = new TEditButtonEx(this);
        layout->addWidget(Button);
        layout->addWidget(Edit, 1);
    }

    TSpeedButtonEx *Button;
    TEditButtonEx *Edit;
};

// Gives null for a null pointer as well as for a widget of another class. The callers rely on
// this, because FColumnFields can hold empty slots.
TColumnFilterField *FieldOf(QWidget *Control)
{
    return dynamic_cast<TColumnFilterField *>(Control);
}

// Without an image list the result is a null pixmap, so the buttons are still created, only
// without a picture.
QPixmap Picture(TImageList *Images, int Index)
{
    return Images ? Images->Pixmap(Index) : QPixmap();
}

} // namespace

void TfFrameProducts::CreateSearchField()
{
    // SearchEdit doubles as the mark that the field exists, so a repeated call adds no second set
    // of widgets.
    if (SearchEdit)
        return;
    auto *layout = static_cast<QGridLayout *>(pTopFilterSimple->layout());
    auto *caption = new QLabel(sSearchCaption.Text(), pTopFilterSimple);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setAutoFillBackground(true);
    caption->setBackgroundRole(QPalette::Button);
    SearchButton = new TSpeedButtonEx(pTopFilterSimple);
    SearchButton->setObjectName(QStringLiteral("SearchButton"));
    SearchButton->SetFlat(true);
    SearchButton->SetShowCaption(false);
    SearchButton->SetGlyph(Picture(FToolbar16, 2));
    SearchButton->setFixedWidth(24);
    SearchEdit = new TEditButtonEx(pTopFilterSimple);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->SetTextHint(sSearchHint.Text());
    SearchEdit->SetButtonHint(sClearFieldHint);
    SearchEdit->SetGlyph(Picture(FToolbar16, 11));
    SearchEdit->setMinimumWidth(SearchFieldMinWidth);
    layout->addWidget(caption, 0, 0);
    layout->addWidget(SearchButton, 0, 1);
    layout->addWidget(SearchEdit, 0, 2);
    // Only the catalog filter mode has the box. Code that reads SearchInGroup therefore tests the
    // pointer first, as SearchFilters does.
    if (AppConst->SearchMode() == smCatalogFilter) {
        SearchInGroup = new QCheckBox(sSearchInGroup.Text(), pTopFilterSimple);
        SearchInGroup->setObjectName(QStringLiteral("SearchInGroup"));
        // A stored 1 checks the box and any other stored number leaves it clear. The catalog
        // search setting only supplies the default for when nothing is stored.
        SearchInGroup->setChecked(ConfigReadInteger(QLatin1String(SearchInGroupKey),
                                                    AppConst->CatalogSearchSetting() == smCatalogFilter ? 1 : 0) == 1);
        // The clicked signal comes from the user's action and not from setChecked, so setting the
        // box from code does not write the configuration.
        connect(SearchInGroup, &QCheckBox::clicked, this,
                [](bool Checked) { ConfigWriteInteger(QLatin1String(SearchInGroupKey), Checked ? 1 : 0); });
        layout->addWidget(SearchInGroup, 0, 3);
        new TSearchBarArranger(pTopFilterSimple, SearchInGroup);
    }
    connect(SearchButton, &TSpeedButtonEx::clicked, this, [this] { ApplySearch(SearchEdit->Text()); });
    connect(SearchEdit->Edit(), &QLineEdit::returnPressed, this, [this] { ApplySearch(SearchEdit->Text()); });
    // The text is emptied before ClearSearch runs, so anything that reads the field from there on,
    // such as SearchFilters, already sees no search.
    SearchEdit->OnButtonClick = [this](TEditButtonEx &) {
        SearchEdit->SetText(QString());
        ClearSearch();
    };
}

// Shows the outcome of a filter by colour: FoundColor while at least one row is visible,
// NotFoundColor when none is, and an invalid QColor for a field without text. The visible count
// covers all filters together, so a field can turn to NotFoundColor because of another column's
// filter.
void TfFrameProducts::ColourField(TEditButtonEx *Field, bool HasText)
{
    // A filter still running on its thread colours the fields when it is done (FilterApplied).
    if (HasText && FGrid->FilterPending())
        return;
    // The entry draws the background behind its transparent edit.
    Field->SetColor(!HasText ? QColor() : FGrid->VisibleCount() > 0 ? FoundColor : NotFoundColor);
}

// Finishes what ColourField put off while the filter was pending: the fields that hold text are
// coloured by the final row count, then the footer is brought up to date.
void TfFrameProducts::FilterApplied()
{
    // The search field may hold words that do not filter the present list. It is coloured only
    // when the grid really has a quick filter, or the colour would report a search that did not
    // take place.
    if (SearchEdit && !SearchEdit->Text().isEmpty() && !FGrid->QuickFilterText().isEmpty())
        ColourField(SearchEdit, true);
    for (int i = 0; i < int(FColumnFields.size()); ++i)
        if (TEditButtonEx *field = ColumnFilterField(i); field && !field->Text().isEmpty())
            ColourField(field, true);
    UpdateFilterFooter();
}

// Null stands for an index out of range as well as for a column that has no field yet, so callers
// need just one test.
TEditButtonEx *TfFrameProducts::ColumnFilterField(int Column) const
{
    if (Column < 0 || Column >= int(FColumnFields.size()))
        return nullptr;
    TColumnFilterField *field = FieldOf(FColumnFields[std::size_t(Column)]);
    return field ? field->Edit : nullptr;
}

TSpeedButtonEx *TfFrameProducts::ColumnFilterButton(int Column) const
{
    if (Column < 0 || Column >= int(FColumnFields.size()))
        return nullptr;
    TColumnFilterField *field = FieldOf(FColumnFields[std::size_t(Column)]);
    return field ? field->Button : nullptr;
}

// Tells the columns filtered by picking values in a window from those filtered by typed text: the
// data field must be text and the column's ValuesType above zero. The button's action, the glyph,
// direct input and ApplyColumnFilter all follow this answer, so a change here affects them
// together.
bool TfFrameProducts::HasValueFilter(int Column) const
{
    TVTGridColumn *column = FGrid->GridColumnByIndex(Column);
    const int data = column ? column->ResolveDataIndex() : -1;
    return data >= 0 && FGrid->GetField(data).DataType == NativeFieldType::Text && column->ValuesType() > 0;
}

// The window is created on first use and then kept by the column, so the choice made in it
// survives closing. ClearColumnFilter drops it, and the next call here builds a new one. Its
// callback leads to ValueFilterChanged.
TVTGridFilterWindow *TfFrameProducts::ValueFilterWindow(int Column)
{
    TVTGridColumn *column = FGrid->GridColumnByIndex(Column);
    if (!column)
        return nullptr;
    if (!column->FilterWindow())
        column->SetFilterWindow(CreateCheckedFilterWindow(
            *FGrid, Column, [this](TVTGrid &, int Index, bool Active) { ValueFilterChanged(Index, Active); }));
    return column->FilterWindow();
}

void TfFrameProducts::ShowValueFilter(int Column, QWidget *Anchor)
{
    TVTGridFilterWindow *window = ValueFilterWindow(Column);
    if (!window)
        return;
    // The window opens at the anchor's lower left corner, or at the grid's upper left corner when
    // no anchor is given.
    const QPoint at = Anchor ? Anchor->mapToGlobal(QPoint(0, Anchor->height())) : FGrid->mapToGlobal(QPoint(0, 0));
    window->PopupAt(at.x(), at.y(), 0);
}

void TfFrameProducts::ValueFilterChanged(int Column, bool Active)
{
    TVTGridColumn *column = FGrid->GridColumnByIndex(Column);
    // The field only displays the window's choice: the caption text while the filter is active,
    // nothing once it is not. A column without a field still gets its footer updated.
    if (TEditButtonEx *field = ColumnFilterField(Column)) {
        field->SetText(Active && column && column->FilterWindow() ? column->FilterWindow()->GetCaptionText()
                                                                  : QString());
        ColourField(field, Active);
    }
    UpdateFilterFooter();
}

// Supplies the filter field for one column. A field passed in as Existing keeps its text and its
// button and gets only a new hint. Otherwise the field stored under the column's index is reused
// or created, and then reset, because the column at that index may now be a different one.
QWidget *TfFrameProducts::CreateColumnField(TVTGridColumn &Column, QWidget *Existing)
{
    const int index = Column.Index();
    // Columns may arrive in any order: index 3 with an empty vector makes four slots, three of
    // them null until their own columns come.
    if (index >= int(FColumnFields.size()))
        FColumnFields.resize(std::size_t(index + 1));
    // Fields beyond the present column count are hidden, not deleted. Going from eight columns to
    // five hides slots 5 to 7, which are ready for use when a wider view returns.
    for (std::size_t i = std::size_t(FGrid->ColumnCount()); i < FColumnFields.size(); ++i)
        if (FColumnFields[i])
            FColumnFields[i]->hide();
    TColumnFilterField *field = FieldOf(Existing);
    if (field) {
        field->Edit->SetTextHint(Column.Text());
        return field;
    }
    field = FieldOf(FColumnFields[std::size_t(index)]);
    if (!field) {
        field = new TColumnFilterField(pTopFilter);
        FColumnFields[std::size_t(index)] = field;
        field->Edit->SetButtonHint(sClearFieldHint);
        field->Edit->SetGlyph(Picture(FToolbar16, 11));
        // The signals are connected only when the field is created, so reuse cannot make one key
        // press filter twice. The handlers capture the index and look the column up when they run,
        // so they also fit a column that replaces the present one.
        connect(field->Edit->Edit(), &QLineEdit::returnPressed, this, [this, index] { ApplyColumnFilter(index); });
        field->Edit->OnButtonClick = [this, index](TEditButtonEx &) { ClearColumnFilter(index); };
        connect(field->Edit->Edit(), &QLineEdit::textChanged, field,
                [field](const QString &Text) { field->Edit->setToolTip(QtPlainText(Text)); });
        connect(field->Button, &TSpeedButtonEx::clicked, this, [this, index, field] {
            // The choice is made at the click and not when connecting, since the same field can
            // serve a value filter column in one view and a plain one in another.
            if (HasValueFilter(index))
                ShowValueFilter(index, field->Button);
            else
                PopupConditionMenu(index, field->Button);
        });
    }
    field->Edit->SetText(QString());
    ColourField(field->Edit, false);
    field->Edit->SetTextHint(Column.Text());
    // The condition button by the field's type: none for dates and for columns without a data field.
    const int data = Column.ResolveDataIndex();
    // A column without a data field gets type -1, which equals none of the three types below and
    // so hides the button.
    const int type = data >= 0 ? FGrid->GetField(data).DataType : -1;
    field->Button->setVisible(type == NativeFieldType::Text || type == NativeFieldType::Integer ||
                              type == NativeFieldType::Float);
    // A value filter column takes its values from its window only.
    field->Edit->SetDirectInput(!HasValueFilter(index));
    if (HasValueFilter(index)) {
        field->Button->SetGlyph(Picture(FToolbar16, 6));
        field->Button->setToolTip(sValueFilterHint.Text());
    } else if (type == NativeFieldType::Text) {
        field->Button->SetGlyph(Picture(FToolbar16, 30));
        field->Button->setToolTip(sFilterKindHint.Text());
    } else {
        field->Button->SetGlyph(Picture(FToolbar16, 15));
        field->Button->setToolTip(sConditionHint.Text());
    }
    field->show();
    return field;
}

void TfFrameProducts::PopupConditionMenu(int Column, QWidget *Button)
{
    TVTGridColumn *column = FGrid->GridColumnByIndex(Column);
    if (!column)
        return;
    // The two menus are shared by all columns, so the column is noted before the menu opens; the
    // menu itself does not carry it.
    FMenuColumn = Column;
    const int data = column->ResolveDataIndex();
    const bool text = data >= 0 && FGrid->GetField(data).DataType == NativeFieldType::Text;
    QMenu *menu = text ? StringPopupMenu : NumberPopupMenu;
    if (text)
        for (QAction *item : menu->actions())
            if (item->data().toInt() == 4)
                item->setChecked(column->SpChIgnore());
    menu->popup(Button->mapToGlobal(QPoint(0, Button->height())));
}

void TfFrameProducts::SetConditionLook(int Column, int Image, const QString &Hint)
{
    TColumnFilterField *field =
        Column >= 0 && Column < int(FColumnFields.size()) ? FieldOf(FColumnFields[std::size_t(Column)]) : nullptr;
    if (!field)
        return;
    // A negative image number keeps the present glyph and changes only the tooltip.
    if (Image >= 0)
        field->Button->SetGlyph(Picture(FToolbar16, Image));
    field->Button->setToolTip(QtPlainText(Hint));
}

void TfFrameProducts::ApplyColumnFilter(int Column)
{
    TVTGridColumn *column = FGrid->GridColumnByIndex(Column);
    TEditButtonEx *field = ColumnFilterField(Column);
    // The field of a value filter column shows the chosen values; they are no text to filter by.
    if (!column || !field || HasValueFilter(Column))
        return;
    // The operator is the one the column already has, so pressing Enter changes the text and keeps
    // the chosen condition. An empty text goes the same way and leaves the field uncoloured.
    FGrid->SetColumnFilter(Column, field->Text(), false, column->FilterOperator());
    ColourField(field, !field->Text().isEmpty());
    UpdateFilterFooter();
}

void TfFrameProducts::ClearColumnFilter(int Column)
{
    TVTGridColumn *column = FGrid->GridColumnByIndex(Column);
    TEditButtonEx *field = ColumnFilterField(Column);
    if (!column || !field)
        return;
    field->SetText(QString());
    ColourField(field, false);
    // FilterActive also counts a column whose window is active, so emptying the text alone would
    // not be enough for a value filter column.
    column->SetFilterWindow(nullptr);
    FGrid->SetColumnFilter(Column, QString(), false, column->FilterOperator());
    UpdateFilterFooter();
}

// True when the typed words apply to the list on display. For example, words typed in a category
// other than the general list count only while the box is checked.
bool TfFrameProducts::SearchFilters() const
{
    // The words filter the general list, and with "Искать в группе" any list; elsewhere they wait for the general list.
    return AppConst->SearchMode() == smCatalogFilter && SearchEdit && !SearchEdit->Text().isEmpty() &&
           (FCategoryId == ciGeneralList || (SearchInGroup && SearchInGroup->isChecked()));
}

bool TfFrameProducts::FilterActive() const
{
    // A list that is not loaded or has no records never counts as filtered, so no footer with a
    // count of 0 of 0 appears.
    if (!FGrid->DataLoaded() || FGrid->GetRecordCount() == 0)
        return false;
    if (SearchFilters())
        return true;
    for (int i = 0; i < FGrid->ColumnCount(); ++i) {
        const TVTGridColumn *column = FGrid->GridColumnByIndex(i);
        if (!column->FilterText().isEmpty() || (column->FilterWindow() && column->FilterWindow()->Active()))
            return true;
    }
    return false;
}

// Called after each change of a filter. The caption is rebuilt only while a filter is active, for
// example "Отфильтровано: 12 из 340 товаров." for 12 visible rows of 340; otherwise the footer is
// just hidden. The focus event is sent even if the focused row stayed the same.
void TfFrameProducts::UpdateFilterFooter()
{
    const bool active = FilterActive();
    if (active)
        pFilterResult->SetCaption(QStringLiteral("<p align=\"left\"><IMG src=\"idx:12\" align=\"middle\"></img><font "
                                                 "size=\"9px\"> <b>") +
                                  sFilteredCount.Text().arg(FGrid->VisibleCount()).arg(FGrid->GetRecordCount()) +
                                  QStringLiteral("</b></font></p>"));
    pFooter->setVisible(active);
    UpdateActions();
    DoFrameEvent(fmProductFocusChanged, FGrid);
}

void TfFrameProducts::ClearAllFilters()
{
    // The focused record is remembered before the filters go, so that the loop below can find it
    // by its data pointer and focus it again in the full list. Without a focused record that loop
    // does not run.
    TVTGridDataClass *focused = FGrid->FocusedData();
    FGrid->ClearFilters();
    pFooter->hide();
    for (int i = 0; i < int(FColumnFields.size()); ++i)
        if (TEditButtonEx *field = ColumnFilterField(i)) {
            field->SetText(QString());
            ColourField(field, false);
        }
    // In the other search modes the words are left in the field, because there they are not a
    // filter on this list.
    if (SearchEdit && AppConst->SearchMode() == smCatalogFilter) {
        SearchEdit->SetText(QString());
        ColourField(SearchEdit, false);
    }
    for (int node = 0; focused && node < FGrid->GetRecordCount(); ++node)
        if (FGrid->NodeData(node) == focused && FGrid->Node(node).Visible)
            FGrid->FocusNode(node, true);
    UpdateActions();
    DoFrameEvent(fmProductFocusChanged, FGrid);
}

void TfFrameProducts::FilterByFocusedValue()
{
    // The action's enabled state is the precondition for this method, so it is computed afresh for
    // the focused cell before it is tested.
    UpdateFilterColumnAction();
    if (!aFilterColumn->isEnabled())
        return;
    const int node = FGrid->FocusedNode();
    const int column = FGrid->FocusedColumn();
    TEditButtonEx *field = ColumnFilterField(column);
    if (node < 0 || !field)
        return;
    const QString text = FGrid->GetCellText(node, column);
    // A value filter column takes the value through its window, and the field's text is left to
    // ValueFilterChanged. For other columns the cell text is put into the field and applied as if
    // the user had typed it.
    if (HasValueFilter(column)) {
        if (TVTGridFilterWindow *window = ValueFilterWindow(column))
            window->SelectValue(text);
        return;
    }
    field->SetText(text);
    ApplyColumnFilter(column);
}

void TfFrameProducts::PopupViewMenu()
{
    ViewPortPopupMenu->clear();
    QStringList allowed;
    // Empty parts and blanks are dropped: "1, 3,,7" allows the views 1, 3 and 7. The ids are then
    // compared as text.
    for (const QString &id : AppConst->ProductListViewIds().split(QLatin1Char(','), Qt::SkipEmptyParts))
        allowed << id.trimmed();
    for (int i = 0; i < ViewportList.Count(); ++i) {
        const TVTGridViewportList::TViewport view = ViewportList.GetItem(i);
        // The view set as the product list's own is offered even when the list of ids leaves it
        // out.
        if (!view || (!allowed.contains(QString::number(view->ID)) && view->ID != AppConst->ProductListViewId()))
            continue;
        QAction *item = ViewPortPopupMenu->addAction(view->Title);
        item->setCheckable(true);
        item->setChecked(view->ID == FViewId);
        item->setData(view->ID);
        const int id = view->ID;
        connect(item, &QAction::triggered, this, [this, id] { SelectViewPort(id); });
    }
    ViewPortPopupMenu->popup(BtnSelectViewPort->mapToGlobal(QPoint(0, BtnSelectViewPort->height())));
}

void TfFrameProducts::SelectViewPort(int ViewId)
{
    // The choice is stored before the test for an unchanged view, so picking the view already
    // shown still makes it the saved one. Only the main list writes this setting.
    if (IsMainList())
        ConfigWriteInteger(QLatin1String(ViewSettingsKey), ViewId);
    if (ViewId == FViewId)
        return;
    FViewId = ViewId;
    CloseList();
    LoadList(-1);
}
