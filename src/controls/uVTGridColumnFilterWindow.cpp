// The column value filter popup: its form, the list of values with their check boxes and counts, ticking, typing,
// confirming and the size it opens with.
#include "controls/uVTGridColumnFilterWindow.h"

#include "controls/htmldrawing.h"
#include "controls/htmlhighlight.h"
#include "controls/htmlqtcanvas.h"
#include "controls/uEditBtnEx.h"
#include "controls/uFormSizeDrag.h"
#include "controls/uVTGrid.h"
#include "controls/uWaitCursor.h"
#include "core/uIniFile.h"
#include "core/uResourceStrings.h"
#include "core/uVTGridMatch.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Shows a popup with the values of one grid column, each with a check box, and filters the grid's
// rows by the ticked ones. LoadValues reads the column's text from the grid's rows into FValues;
// TCheckedFilterModel maps the values not hidden to list rows, and the delegate paints them. Ticks
// change FValues only; confirming runs ApplyFilter, which turns the filter on, and AcceptNode then
// answers for single rows. There are two searches: the text box narrows the list, while keys typed
// in the list move to a matching value and hide nothing. After a change of which values are
// hidden, the model must be rebuilt before its rows are used.
const TResourceString sFilterTextHint("uvtgridcolumnfilterwindow.sfiltertexthint", "Текстовый фильтр");
const TResourceString sClearFilter("uvtgridcolumnfilterwindow.sclearfilter", "Сбросить фильтр");
const TResourceString sOK("uvtgridcolumnfilterwindow.sok", "ОК");
const TResourceString sCancel("uvtgridcolumnfilterwindow.scancel", "Отмена");
const TResourceString sCheckAll("uvtgridcolumnfilterwindow.scheckall", "Пометить все");
const TResourceString sUncheckAll("uvtgridcolumnfilterwindow.suncheckall", "Снять пометку со всех");
const TResourceString sSearchBeginLine("uvtgridcolumnfilterwindow.ssearchbeginline", "Поиск с начала строки");

const QColor CountColor(0, 0, 255);

// The constructor reads and SetSearchFromStart writes under this one key, so a changed spelling
// would lose the modes already saved.
QString SearchModeKey(const QString &Prefix)
{
    return Prefix + QStringLiteral("seachmode");
}

} // namespace

// The rows of the list: the select-all entry (while shown), then the shown values.
class TCheckedFilterModel : public QAbstractListModel
{
public:
    explicit TCheckedFilterModel(TCheckedFilterWindow &Window) : QAbstractListModel(&Window), FWindow(Window) {}

    // Must run after each change of the Hidden flags or of the select-all entry, since FRows is a
    // snapshot. With three values of which the second is hidden, FRows becomes -1, 0, 2, so list
    // row 2 is value 2. The model reset drops the view's current row; ValuesChanged puts it back.
    void Rebuild()
    {
        beginResetModel();
        FRows.clear();
        if (FWindow.SelectAllShown())
            FRows.push_back(-1);
        const auto &values = FWindow.Values().Values();
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!values[i].Hidden)
                FRows.push_back(int(i));
        endResetModel();
    }
    // Gives -1 both for the select-all entry and for a row that does not exist, so callers that
    // act on select-all must check the row's range as well.
    int ValueOfRow(int Row) const { return Row >= 0 && Row < int(FRows.size()) ? FRows[std::size_t(Row)] : -1; }
    // Passing -1 finds the select-all entry while it is shown; otherwise -1 comes back for a value
    // that is hidden.
    int RowOfValue(int Value) const
    {
        const auto at = std::find(FRows.begin(), FRows.end(), Value);
        return at == FRows.end() ? -1 : int(at - FRows.begin());
    }
    // Reports all rows even for a single tick, because that tick can also change the state of the
    // select-all entry.
    void Changed() { emit dataChanged(index(0), index(qMax(0, rowCount() - 1))); }

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override
    {
        return Parent.isValid() ? 0 : int(FRows.size());
    }
    Qt::ItemFlags flags(const QModelIndex &) const override
    {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
    }
    QVariant data(const QModelIndex &Index, int Role) const override
    {
        if (!Index.isValid())
            return QVariant();
        // The index is valid here, so a negative value can only be the select-all entry.
        const int value = ValueOfRow(Index.row());
        const auto &values = FWindow.Values().Values();
        switch (Role) {
        case Qt::DisplayRole:
            return value < 0 ? TVTGridFilterValues::SelectAllText() : values[std::size_t(value)].Text;
        case Qt::CheckStateRole: {
            if (value >= 0)
                return values[std::size_t(value)].Checked ? Qt::Checked : Qt::Unchecked;
            const TFilterCheckState state = FWindow.SelectAllState();
            return state == TFilterCheckState::Checked ? Qt::Checked
                   : state == TFilterCheckState::Mixed ? Qt::PartiallyChecked
                                                       : Qt::Unchecked;
        }
        default:
            return QVariant();
        }
    }
    // The base delegate calls this when the user clicks a check box. The state it passes is
    // ignored: ToggleRow works out the new one from FValues, which lets a partly ticked select-all
    // entry follow its own rule, and reports the change itself.
    bool setData(const QModelIndex &Index, const QVariant &, int Role) override
    {
        if (Role != Qt::CheckStateRole || !Index.isValid())
            return false;
        FWindow.ToggleRow(Index.row());
        return true;
    }

private:
    TCheckedFilterWindow &FWindow;
    std::vector<int> FRows; // value index per row; -1 the select-all entry
};

namespace
{

// Draws a row: the check box, the caption with the typed words marked and the number of shown rows in blue.
class TCheckedFilterDelegate : public QStyledItemDelegate
{
public:
    explicit TCheckedFilterDelegate(TCheckedFilterWindow &Window) : QStyledItemDelegate(&Window), FWindow(Window) {}

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        QPainter &painter = *Painter;
        painter.save();
        painter.setPen(Option.palette.color(QPalette::Midlight));
        painter.drawLine(Option.rect.bottomLeft(), Option.rect.bottomRight());
        // The fill stops one pixel short of the bottom to keep the separator line drawn above it.
        if (Option.state & QStyle::State_Selected)
            painter.fillRect(Option.rect.adjusted(0, 0, 0, -1), TVTGrid::UnfocusedSelectionColor());

        // The option handed to paint does not announce a check box yet. Without this feature flag
        // the style would give no usable rectangle for the indicator.
        QStyleOptionViewItem check = Option;
        check.features |= QStyleOptionViewItem::HasCheckIndicator;
        const auto state = Qt::CheckState(Index.data(Qt::CheckStateRole).toInt());
        // The old state flags go first, so that just one of on, off and partly ticked is left for
        // the style to draw.
        check.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange | QStyle::State_HasFocus);
        check.state |= state == Qt::Checked            ? QStyle::State_On
                       : state == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                       : QStyle::State_Off;
        QStyle *style = FWindow.vstFilter->style();
        check.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &check, FWindow.vstFilter);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, &painter, FWindow.vstFilter);

        // The text starts 4 pixels right of the check box: with the row's left edge at 10 and the
        // box ending at 25, the left edge moves by 19 to 29.
        QRect text = Option.rect.adjusted(check.rect.right() - Option.rect.left() + 4, 0, -2, -1);
        const int value = FWindow.ValueOfRow(Index.row());
        QString caption = Index.data(Qt::DisplayRole).toString();
        const bool html = value >= 0 && IsHTMLColumn();
        const QStringList words = MarkedWords(value);
        // DrawHTMLText reads markup, so a plain caption without marked words is escaped first;
        // otherwise a "<" in a value would be taken for a tag. With marked words, HighlightWords
        // is told by the html flag which kind of caption it gets.
        caption = words.isEmpty() ? (html ? caption : HTMLEscapeText(caption))
                                  : HighlightWords(caption, words, html, THighlightOrder::EachFromStart);
        painter.setFont(Option.font);
        painter.setPen(Option.palette.color(QPalette::Text));
        THTMLQtCanvas canvas(painter, QColorToHTMLColor(Option.palette.color(QPalette::Base)));
        THTMLDrawParams params;
        THTMLDrawResult result;
        QRect place = text;
        // Centres one line of text: a 20 pixel high area and a 14 pixel font move the top down by
        // 3. A font taller than the row stays at the top.
        place.setTop(text.top() + qMax(0, (text.height() - painter.fontMetrics().height()) / 2));
        DrawHTMLText(canvas, caption, place, params, result);
        if (value >= 0) {
            const int count = FWindow.VisibleRowCount(value);
            if (count > 0) {
                QFont font = Option.font;
                font.setBold(false);
                painter.setFont(font);
                painter.setPen(CountColor);
                // The count follows the caption at a distance of 6 pixels, using the width
                // DrawHTMLText reported. A caption that fills the row leaves a width of 0, not a
                // negative one.
                const QRect after(text.left() + result.Width + 6, text.top(), qMax(0, text.width() - result.Width - 6),
                                  text.height());
                painter.drawText(after, int(Qt::AlignLeft | Qt::AlignVCenter), QString::number(count));
            }
        }
        painter.restore();
    }

private:
    bool IsHTMLColumn() const
    {
        const TVTGridColumn *column = FWindow.Grid().GridColumnByIndex(FWindow.ColumnIndex());
        return column && column->IsHTML();
    }
    // The words marked in a row: the list's search words on the match (every row without a match), else the words
    // typed in the text box.
    QStringList MarkedWords(int Value) const
    {
        if (!FWindow.SearchText().isEmpty())
            return FWindow.SearchMatch() < 0 || FWindow.SearchMatch() == Value ? FWindow.SearchWords() : QStringList();
        return FWindow.Values().Count() > 0 ? FTextWords() : QStringList();
    }
    QStringList FTextWords() const { return FWindow.eFilterText->Text().toLower().split(u' ', Qt::SkipEmptyParts); }
    static QString HTMLEscapeText(const QString &Text) { return Text.toHtmlEscaped(); }

    TCheckedFilterWindow &FWindow;
};

} // namespace

// Builds the form and connects it, but loads no values; LoadValues must follow. The model receives
// the window before it is fully built, which works because its constructor only keeps the
// reference. Model, delegate, actions and menu have the window as parent and are freed with it.
TCheckedFilterWindow::TCheckedFilterWindow(QWidget *AOwner, TVTGrid &Grid, int ColumnIndex)
    : TVTGridFilterWindow(AOwner, Grid, ColumnIndex), FModel(new TCheckedFilterModel(*this))
{
    resize(181, 217);
    setAutoFillBackground(true);
    QPalette frame = palette();
    // The darkened window background shows only in the one pixel margin of the outer layout and so
    // forms the frame. The inner widget takes the application's palette back, or it would inherit
    // the dark colour.
    frame.setColor(QPalette::Window, frame.color(QPalette::Dark));
    setPalette(frame);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    auto *inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("pClient"));
    inner->setAutoFillBackground(true);
    inner->setPalette(QApplication::palette());
    inner->setBackgroundRole(QPalette::Button);
    outer->addWidget(inner);
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(3, 3, 3, 0);
    layout->setSpacing(3);

    eFilterText = new TEditButtonEx(inner);
    eFilterText->setObjectName(QStringLiteral("eFilterText"));
    eFilterText->SetButtonWidth(18);
    eFilterText->Edit()->setPlaceholderText(sFilterTextHint.Text());
    eFilterText->GetButton()->setToolTip(sClearFilter.Text());
    eFilterText->GetButton()->setText(QStringLiteral("×"));
    layout->addWidget(eFilterText);

    vstFilter = new QListView(inner);
    vstFilter->setObjectName(QStringLiteral("vstFilter"));
    vstFilter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vstFilter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vstFilter->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one row and use its height for the rest, which matters with long value
    // lists.
    vstFilter->setUniformItemSizes(true);
    vstFilter->setModel(FModel);
    vstFilter->setItemDelegate(new TCheckedFilterDelegate(*this));
    // The window sees the list's keys first, so eventFilter can use them for ticking and searching
    // before the view handles them.
    vstFilter->installEventFilter(this);
    layout->addWidget(vstFilter, 1);

    PBOTTOM = new QWidget(inner);
    PBOTTOM->setObjectName(QStringLiteral("PBOTTOM"));
    PBOTTOM->setFixedHeight(BottomHeight);
    auto *bottom = new QVBoxLayout(PBOTTOM);
    bottom->setContentsMargins(0, 3, 0, 0);
    bottom->setSpacing(0);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bOK = new QPushButton(sOK.Text(), PBOTTOM);
    bCancel = new QPushButton(sCancel.Text(), PBOTTOM);
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    bottom->addLayout(buttons);
    bottom->addStretch();
    SizeDrag = new TFormSizeDrag(PBOTTOM, this);
    bottom->addWidget(SizeDrag);
    layout->addWidget(PBOTTOM);

    aOK = new QAction(sOK.Text(), this);
    aClose = new QAction(sCancel.Text(), this);
    aClose->setShortcut(QKeySequence(Qt::Key_Escape));
    // A shortcut works only for an action that belongs to a widget, so without this line Escape
    // would not close the popup.
    addAction(aClose);
    aCheckAll = new QAction(sCheckAll.Text(), this);
    aUncheckAll = new QAction(sUncheckAll.Text(), this);
    miSearchMode = new QAction(sSearchBeginLine.Text(), this);
    miSearchMode->setCheckable(true);
    FilterPopupMenu = new QMenu(this);
    FilterPopupMenu->addAction(aCheckAll);
    FilterPopupMenu->addAction(aUncheckAll);
    FilterPopupMenu->addSeparator();
    FilterPopupMenu->addAction(miSearchMode);
    vstFilter->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(aOK, &QAction::triggered, this, [this] { aOKExecute(); });
    connect(aClose, &QAction::triggered, this, [this] { aCloseExecute(); });
    connect(aCheckAll, &QAction::triggered, this, [this] { aCheckAllExecute(); });
    connect(aUncheckAll, &QAction::triggered, this, [this] { aUncheckAllExecute(); });
    connect(bOK, &QPushButton::clicked, aOK, &QAction::trigger);
    connect(bCancel, &QPushButton::clicked, aClose, &QAction::trigger);
    // Connected to triggered and not to toggled, so the setChecked call made before the menu opens
    // does not write the setting again.
    connect(miSearchMode, &QAction::triggered, this, [this](bool Checked) { SetSearchFromStart(Checked); });
    connect(vstFilter, &QWidget::customContextMenuRequested, this, [this](const QPoint &At) {
        aCheckAll->setEnabled(FModel->rowCount() > 0);
        aUncheckAll->setEnabled(FModel->rowCount() > 0);
        miSearchMode->setChecked(FSearchFromStart);
        FilterPopupMenu->popup(vstFilter->viewport()->mapToGlobal(At));
    });
    connect(vstFilter, &QListView::doubleClicked, this, [this](const QModelIndex &Index) { ChooseRow(Index.row()); });
    connect(eFilterText->Edit(), &QLineEdit::textChanged, this, [this](const QString &Text) {
        // The flag is set while eFilterTextButtonClick empties the box, which does the follow-up
        // work itself.
        if (!FChangingText)
            eFilterTextChange(Text);
    });
    connect(eFilterText->Edit(), &QLineEdit::returnPressed, this, [this] { eFilterTextEnter(); });
    eFilterText->OnButtonClick = [this](TEditButtonEx &) { eFilterTextButtonClick(); };
    // The selection model exists only since setModel above, and another setModel call would
    // replace it and lose this connection.
    connect(vstFilter->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &Current) {
                // Moving away from the match ends the list's search.
                if (!FSearchText.isEmpty() && FModel->ValueOfRow(Current.row()) != FSearchMatch) {
                    FSearchText.clear();
                    FSearchWords.clear();
                    FSearchMatch = -1;
                    vstFilter->viewport()->update();
                }
            });
    SizeDrag->OnDragEnd = [this](TFormSizeDrag &) {
        // The size is stored when the drag ends, not while it goes on. The constructor's parameter
        // hides the Grid method, hence this->; the parameter itself is not captured.
        if (TIniFile *store = this->Grid().IniFile(); store && !SettingsPrefix().isEmpty()) {
            store->WriteInteger(QStringLiteral("config"), SettingsPrefix() + QStringLiteral("width"), width());
            store->WriteInteger(QStringLiteral("config"), SettingsPrefix() + QStringLiteral("height"), height());
        }
    };

    // Without a saved mode the search compares from the start of the text; a stored number other
    // than 1 selects the search by words.
    if (TIniFile *store = Grid.IniFile(); store && !SettingsPrefix().isEmpty())
        FSearchFromStart = store->ReadInteger(QStringLiteral("config"), SearchModeKey(SettingsPrefix()), 1) == 1;
}

TCheckedFilterWindow::~TCheckedFilterWindow() = default;

void TCheckedFilterWindow::SetSearchFromStart(bool Value)
{
    FSearchFromStart = Value;
    if (TIniFile *store = Grid().IniFile(); store && !SettingsPrefix().isEmpty())
        store->WriteInteger(QStringLiteral("config"), SearchModeKey(SettingsPrefix()), Value ? 1 : 0);
}

int TCheckedFilterWindow::ValueOfRow(int Row) const
{
    return FModel->ValueOfRow(Row);
}

// Rebuilds the rows and keeps the same value current, remembered by value because rows shift:
// value 5 on row 6 may be on row 2 once others are hidden. The current value must be read before
// Rebuild, whose reset clears it. If the value is now hidden, no row is made current here.
void TCheckedFilterWindow::ValuesChanged()
{
    const int current = FModel->ValueOfRow(vstFilter->currentIndex().row());
    FModel->Rebuild();
    const int row = FModel->RowOfValue(current);
    if (row >= 0)
        vstFilter->setCurrentIndex(FModel->index(row));
}

// Starts over: drops the list's search and the active state, then reads the column's text from
// every grid row, whether visible or not. When the column is missing, its field cannot be resolved
// or the grid has no records, the list holds only the select-all entry.
void TCheckedFilterWindow::LoadValues()
{
    FActive = false;
    FSearchText.clear();
    FSearchWords.clear();
    FSearchMatch = -1;
    FValues.Clear();
    FSelectAllShown = true;
    TVTGridColumn *column = Grid().GridColumnByIndex(ColumnIndex());
    const int index = column ? column->ResolveDataIndex() : -1;
    if (index >= 0 && Grid().GetRecordCount() > 0) {
        TWaitCursor wait;
        QStringList rows;
        rows.reserve(Grid().GetRecordCount());
        for (int node = 0; node < Grid().GetRecordCount(); ++node) {
            const TVTGridDataClass *data = Grid().NodeData(node);
            // A row without data still adds an empty text, because a position in rows is also the
            // grid's row number. Skipping it would shift the later rows, and AcceptNode and the
            // row counts would then look at the wrong ones.
            rows << (data ? data->AsString(index) : QString());
        }
        // Below type 2 the list is made from the texts found in the rows; from 2 on the column's
        // own value list supplies the entries.
        if (column->ValuesType() < 2)
            FValues.LoadDistinct(rows);
        else
            FValues.LoadListed(column->ValueList(), rows);
    }
    FModel->Rebuild();
    // Row 0 is the select-all entry, so row 1 is the first value.
    if (FModel->rowCount() > 1)
        vstFilter->setCurrentIndex(FModel->index(1));
}

// Empties FValues too, so the popup has no values to offer until LoadValues runs again.
void TCheckedFilterWindow::ClearFilter()
{
    FValues.Clear();
    FSearchText.clear();
    FSearchWords.clear();
    FSearchMatch = -1;
    FModel->Rebuild();
    FActive = false;
}

// Takes the select-all entry out before the filter is switched on; FormShow puts it back at the
// next opening.
void TCheckedFilterWindow::ApplyFilter()
{
    FSelectAllShown = false;
    FModel->Rebuild();
    SetActive(true);
}

void TCheckedFilterWindow::SelectValue(const QString &Text)
{
    FValues.SelectText(Text);
    ApplyFilter();
}

// A negative index names no row: it passes the ticks and the record count to FValues.Accept and
// returns true. Calls with a row number then read the answer from FValues.Accepts, so the negative
// call belongs before them and after a change of ticks.
bool TCheckedFilterWindow::AcceptNode(int NodeIndex)
{
    if (NodeIndex < 0) {
        FValues.Accept(Grid().GetRecordCount());
        return true;
    }
    return FValues.Accepts(NodeIndex);
}

// Changes only the height, and leaves the other three arguments alone.
void TCheckedFilterWindow::CalcPopupSize(int &, int &, int &, int &Height)
{
    const int row = qMax(vstFilter->sizeHintForRow(0), vstFilter->fontMetrics().height() + 4);
    const int header = eFilterText->height() + 3 + 2 + 3;
    const int minimum = row * MinVisibleRows + BottomHeight + header;
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int maximum = screen ? screen->geometry().height() / 2 : minimum;
    // One row is added for the select-all entry, and MaxRows limits how far a long list can
    // stretch the popup.
    const int rows = qMin(FValues.Count() + 1, MaxRows);
    // The limit is half the screen's height but never less than the minimum: with a minimum of 200
    // and a screen 300 high, the limit is 200 and not 150.
    Height = qMin(qMax(rows * row + BottomHeight + header, minimum), qMax(minimum, maximum));
}

bool TCheckedFilterWindow::RowShown(int GridRow) const
{
    // A row hidden only by this filter still counts: its value must stay in the list to be ticked again.
    return Grid().Node(GridRow).Visible || (Active() && !FValues.Accepts(GridRow));
}

// Asks for plain visibility, unlike RowShown. A value whose rows are hidden by this filter can
// therefore stay in the list with a count of 0, which the delegate does not draw.
int TCheckedFilterWindow::VisibleRowCount(int Value) const
{
    return FValues.VisibleRowCount(Value, [this](int Row) { return Grid().Node(Row).Visible; });
}

// Runs at each showing, because other filters may have changed the visible rows since. The Hidden
// flags must be set before Rebuild reads them. The focus goes to the list, so typed keys reach its
// search and not the text box.
void TCheckedFilterWindow::FormShow()
{
    FSelectAllShown = true;
    FValues.ShowVisible([this](int Row) { return RowShown(Row); });
    FModel->Rebuild();
    if (FModel->rowCount() > 1)
        vstFilter->setCurrentIndex(FModel->index(1));
    vstFilter->setFocus();
}

void TCheckedFilterWindow::showEvent(QShowEvent *Event)
{
    TVTGridFilterWindow::showEvent(Event);
    FormShow();
}

// Flips one value, or all of them through the select-all entry: a mixed or empty state becomes
// fully ticked, and only a fully ticked one is cleared. The grid is not filtered until the choice
// is confirmed.
void TCheckedFilterWindow::ToggleRow(int Row)
{
    const int value = FModel->ValueOfRow(Row);
    // The range check tells the select-all entry from having no current row, since ValueOfRow
    // gives -1 for both.
    if (value < 0 && Row >= 0 && Row < FModel->rowCount())
        FValues.SetAllChecked(FValues.SelectAllState() != TFilterCheckState::Checked);
    else if (value >= 0)
        FValues.Values()[std::size_t(value)].Checked = !FValues.Values()[std::size_t(value)].Checked;
    FModel->Changed();
}

// Used for a double click and for Enter. A value becomes the only ticked one and the popup is
// confirmed at once, while the select-all entry just toggles and leaves the popup open.
void TCheckedFilterWindow::ChooseRow(int Row)
{
    const int value = FModel->ValueOfRow(Row);
    if (value >= 0) {
        FValues.SetAllChecked(false);
        FValues.Values()[std::size_t(value)].Checked = true;
        aOKExecute();
    } else if (Row >= 0 && Row < FModel->rowCount()) {
        FValues.SetAllChecked(FValues.SelectAllState() != TFilterCheckState::Checked);
        FModel->Changed();
    }
}

void TCheckedFilterWindow::aOKExecute()
{
    // Ticks replace a typed filter, so the column's text is emptied first and is already gone when
    // ApplyFilter turns the filter on.
    if (TVTGridColumn *column = Grid().GridColumnByIndex(ColumnIndex()))
        column->SetFilterText(QString());
    ApplyFilter();
    hide();
}

void TCheckedFilterWindow::aCloseExecute()
{
    // Leaves without ApplyFilter, so closing does not switch the filter on.
    hide();
}

void TCheckedFilterWindow::aCheckAllExecute()
{
    FValues.SetAllChecked(true);
    FModel->Changed();
}

void TCheckedFilterWindow::aUncheckAllExecute()
{
    FValues.SetAllChecked(false);
    FModel->Changed();
}

// Narrows the list while the user types; the column's filter text stays as it was until Enter. The
// list's own search ends first, so the delegate marks the typed words instead. Case and extra
// blanks do not matter: "Ab  c" gives the words "ab" and "c".
void TCheckedFilterWindow::eFilterTextChange(const QString &Text)
{
    FSearchText.clear();
    FSearchMatch = -1;
    FTextWords = Text.toLower().split(u' ', Qt::SkipEmptyParts);
    FSelectAllShown = true;
    FValues.ShowMatching(FTextWords);
    ValuesChanged();
}

// Makes the typed text the column's filter text and has FValues select by it. The column is set
// first, so it holds the new text when SelectValue activates the filter.
void TCheckedFilterWindow::eFilterTextEnter()
{
    const QString text = eFilterText->Text();
    if (TVTGridColumn *column = Grid().GridColumnByIndex(ColumnIndex()))
        column->SetFilterText(text);
    SelectValue(text);
    hide();
}

void TCheckedFilterWindow::eFilterTextButtonClick()
{
    // Keeps the textChanged signal from running eFilterTextChange in the middle of the reset. The
    // steps below do that work once, and the filter is switched off last, when the column's text
    // and the list are already up to date.
    FChangingText = true;
    eFilterText->SetText(QString());
    FChangingText = false;
    FTextWords.clear();
    if (TVTGridColumn *column = Grid().GridColumnByIndex(ColumnIndex()))
        column->SetFilterText(QString());
    FValues.ShowMatching({});
    FSelectAllShown = true;
    ValuesChanged();
    SetActive(false);
}

void TCheckedFilterWindow::FocusValue(int Value)
{
    const int row = FModel->RowOfValue(Value);
    if (row < 0)
        return;
    // Setting the current index runs the currentChanged handler at once, and that may clear the
    // search, so its text and match are kept here and put back afterwards.
    const QString text = FSearchText;
    const int match = FSearchMatch;
    vstFilter->setCurrentIndex(FModel->index(row));
    // Focusing the match is no move away from it.
    FSearchText = text;
    FSearchMatch = match;
    FSearchWords = text.toLower().split(u' ', Qt::SkipEmptyParts);
    vstFilter->scrollTo(FModel->index(row));
    vstFilter->viewport()->update();
}

// Looks from Start down to the end without wrapping round, skipping hidden values. If nothing
// fits, FSearchMatch keeps its old value and the caller decides whether the search ends.
bool TCheckedFilterWindow::FindSearchMatch(int Start)
{
    const QString lower = FSearchText.toLower();
    const QStringList words = lower.split(u' ', Qt::SkipEmptyParts);
    const auto &values = FValues.Values();
    for (int i = qMax(0, Start); i < int(values.size()); ++i) {
        if (values[std::size_t(i)].Hidden)
            continue;
        const QString caption = MaskGridTags(values[std::size_t(i)].Text).toLower();
        // In the first mode the whole typed text must begin the caption, blanks included: "ap"
        // finds "Apple" but not "Red apple". In the other mode the text is split into words that
        // are checked in order.
        const bool match = FSearchFromStart ? caption.startsWith(lower) : GridTextHasWordsInOrder(caption, words);
        if (match) {
            FSearchMatch = i;
            FocusValue(i);
            return true;
        }
    }
    return false;
}

// Adds the key to the search and looks again from the top. A key that fits nothing ends the
// search, and the next one starts afresh: with Apple and Banana, searching from the start, "b"
// goes to Banana, "x" clears the text, and "a" then finds Apple.
void TCheckedFilterWindow::ListSearchKey(const QString &Key)
{
    FSearchText += Key;
    FSearchWords = FSearchText.toLower().split(u' ', Qt::SkipEmptyParts);
    if (!FindSearchMatch(0)) {
        FSearchText.clear();
        FSearchWords.clear();
        FSearchMatch = -1;
    }
    vstFilter->viewport()->update();
}

// Returning true keeps a key from the list view, whose own keyboard search would otherwise run as
// well. Keys not used here go on to the base class.
bool TCheckedFilterWindow::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == vstFilter && Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        const int row = vstFilter->currentIndex().row();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ChooseRow(row);
            return true;
        }
        // Space ticks the row only while no search is running; during one it falls through to
        // ListSearchKey and separates words.
        if (key->key() == Qt::Key_Space && key->text() == QStringLiteral(" ") && FSearchText.isEmpty()) {
            ToggleRow(row);
            return true;
        }
        // During a search Down goes to the next match, and at the last one the key is used up
        // without moving. Otherwise the view moves down one row as usual.
        if (key->key() == Qt::Key_Down && !FSearchText.isEmpty() && FSearchMatch >= 0) {
            FindSearchMatch(FSearchMatch + 1);
            return true;
        }
        const QString text = key->text();
        if (!text.isEmpty() && text[0].isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            ListSearchKey(text);
            return true;
        }
    }
    return TVTGridFilterWindow::eventFilter(Watched, Event);
}

// The window has no parent, so the caller must see to its deletion, for instance by giving it to
// the column's SetFilterWindow. The values are loaded before it is returned, so it can be shown at
// once.
TCheckedFilterWindow *CreateCheckedFilterWindow(TVTGrid &Grid, int ColumnIndex,
                                                TVTGridFilterWindow::TOnFilterChange OnFilterChange)
{
    auto *window = new TCheckedFilterWindow(nullptr, Grid, ColumnIndex);
    window->OnFilterChange = std::move(OnFilterChange);
    window->LoadValues();
    return window;
}
