// Grid columns: adding and removing them, building them from a view with their saved settings, widths in the header
// (the auto-size column and width saving), and the owner's controls above and below the columns.
#include "controls/uVTGrid.h"
#include "controls/uVTGridHeader.h"
#include "controls/uVTGridModel.h"
#include "core/uIniFile.h"
#include "core/uVTGridSettings.h"

#include <QScrollBar>
#include <algorithm>

namespace
{

// A function-local static is built on first use, so it does not depend on the order in which
// static objects are initialised. Reads and writes of the settings share this one section name.
const QString &ConfigSection()
{
    static const QString section = QStringLiteral("config");
    return section;
}

// A Position below 1 means the column takes no part in the sort. Direction 1 is descending, any
// other value ascending.
struct TViewColumnSort {
    int Position = 0;
    int Direction = 0;
};

// The sort position and direction of a view column: those saved in the settings (not for a hidden column), else the
// view's.
TViewColumnSort ViewColumnSort(const TVTGridViewportColumn &Source, TIniFile *Ini, const QString &Key)
{
    // The view supplies the position and direction 0; a saved value then replaces either one. With
    // SortOrder 2 and a saved sortorder of 0, Position becomes 0 and the column is not sorted.
    TViewColumnSort sort{Source.SortOrder, 0};
    if (Ini && Source.Width != 0) {
        sort.Position = Ini->ReadInteger(ConfigSection(), Key + QStringLiteral("/sortorder"), sort.Position);
        sort.Direction = Ini->ReadInteger(ConfigSection(), Key + QStringLiteral("/sortdirection"), 0);
    }
    return sort;
}

} // namespace

// Out-of-range indexes give null, so -1 can stand for "no column", as it does in FAutoSizeIndex.
// The grid keeps ownership; ClearColumns destroys the column.
TVTGridColumn *TVTGrid::GridColumnByIndex(int Index) const
{
    return Index >= 0 && Index < ColumnCount() ? FColumns[std::size_t(Index)].get() : nullptr;
}

int TVTGrid::GridColumnIndexByField(const QString &FieldName) const
{
    for (int i = 0; i < ColumnCount(); ++i)
        if (FColumns[std::size_t(i)]->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The path depends on the object name and FIDViewPort, so changing either leads to other settings.
// Callers append "column/" or a key name directly, without adding a separator.
QString TVTGrid::GetConfigPath() const
{
    return GridConfigPath(objectName(), FIDViewPort);
}

TVTGridColumn *TVTGrid::AddColumn(const QString &Caption, const QString &FieldName, Qt::Alignment Alignment, int Width,
                                  bool Hidden)
{
    int width = Width;
    if (FIniFile) {
        width = SavedGridWidth(
            FIniFile->ReadInteger(ConfigSection(),
                                  GetConfigPath() + QStringLiteral("column/") + GridColumnKey(FieldName) + "/width",
                                  Width),
            Width);
    }
    auto column = std::make_unique<TVTGridColumn>(*this);
    column->FText = Caption;
    column->FFieldName = FieldName;
    column->FAlignment = Alignment;
    column->FWidth = qMax(0, width);
    // Hidden is applied after the saved width, so a stored width cannot bring such a column back.
    if (Hidden) {
        column->FHidden = true;
        column->FWidth = 0;
        column->FEnabled = false;
        column->FVisible = false;
    }
    const int index = ColumnCount();
    // The vector may change only between the model's begin and end calls. SyncSection comes after
    // them, because it gives up while the header has no section for the index.
    FModel->BeginInsertColumn(index);
    FColumns.push_back(std::move(column));
    FModel->EndInsertColumn();
    SyncSection(index);
    return FColumns.back().get();
}

void TVTGrid::ClearColumns()
{
    if (FColumns.empty())
        return;
    FModel->BeginRemoveAllColumns(ColumnCount());
    // The columns move to a local vector, so the grid is already empty when the model announces
    // the removal, and the objects are destroyed on leaving the function.
    std::vector<std::unique_ptr<TVTGridColumn>> columns;
    columns.swap(FColumns);
    FModel->EndRemoveAllColumns();
    FAutoSizeIndex = -1;
    FAutoSizeMinWidth = 0;
}

// Carries a column's visibility and width over to its header section. Call it again after changing
// either one, as ApplyViewport does once it has read the saved visibility.
void TVTGrid::SyncSection(int Column)
{
    TVTGridColumn *column = GridColumnByIndex(Column);
    if (!column || Column >= FHeader->count())
        return;
    // While the flag is set, SectionResized does not save widths. The former value is restored
    // rather than false, so a call made during another adjustment does not end it early, and
    // AdjustAutoSize below then returns at once.
    const bool adjusting = FAdjustingSizes;
    FAdjustingSizes = true;
    FHeader->setSectionHidden(Column, !column->Shown());
    if (column->Shown())
        FHeader->resizeSection(Column, column->Width());
    FAdjustingSizes = adjusting;
    AdjustAutoSize();
}

void TVTGrid::SectionResized(int Logical, int, int NewSize)
{
    TVTGridColumn *column = GridColumnByIndex(Logical);
    // The size of a hidden section must not replace the column's own width, which SyncSection
    // needs when the column is shown again.
    if (!column || FHeader->isSectionHidden(Logical))
        return;
    column->FWidth = NewSize;
    // A multi-line row is as high as its text wrapped at its columns' widths.
    if (FMultilines)
        scheduleDelayedItemsLayout();
    // Changes made by the code itself end here: the column has its new width, but nothing is
    // stored as the user's choice.
    if (FAdjustingSizes || FApplyingViewport)
        return;
    SaveColumnWidth(*column);
    // Resizing another column changes the room left for the auto-size column. Resizing that column
    // itself must not recompute it, or the new width would be overwritten at once.
    if (Logical != FAutoSizeIndex)
        AdjustAutoSize();
    // Comes last, so that the controls are placed by the section sizes AdjustAutoSize has settled.
    PlaceColumnControls();
}

void TVTGrid::SaveColumnWidth(const TVTGridColumn &Column) const
{
    if (FIniFile)
        FIniFile->WriteInteger(ConfigSection(), Column.ConfigPath() + QStringLiteral("/width"), Column.Width());
}

// An index without a column, such as -1, switches the adjustment off. A negative MinWidth counts
// as 0.
void TVTGrid::SetAutoSizeIndex(int Value, int MinWidth)
{
    FAutoSizeIndex = Value;
    FAutoSizeMinWidth = std::max(MinWidth, 0);
    AdjustAutoSize();
}

void TVTGrid::SetAutoResize(bool Value)
{
    FAutoResize = Value;
    AdjustAutoSize();
}

// Gives the auto-size column the viewport width that the other visible sections leave. With 800
// pixels of room and 500 taken it gets 300; with 750 taken and a least width of 100 it gets 100,
// and the columns extend past the viewport.
void TVTGrid::AdjustAutoSize()
{
    TVTGridColumn *autoColumn = GridColumnByIndex(FAutoSizeIndex);
    if (!FAutoResize || !autoColumn || !autoColumn->Shown() || FAdjustingSizes)
        return;
    int others = 0;
    for (int i = 0; i < ColumnCount(); ++i)
        if (i != FAutoSizeIndex && !FHeader->isSectionHidden(i))
            others += FHeader->sectionSize(i);
    const int room = viewport()->width();
    // The requested minimum is capped at a share of the viewport, so it cannot claim a narrow
    // grid. The header's minimum section size plus 20 holds in any case.
    const int least = std::max(FHeader->minimumSectionSize() + 20, std::min(FAutoSizeMinWidth, room / AutoSizeShare));
    const int width = std::max(least, room - others);
    FAdjustingSizes = true;
    FHeader->resizeSection(FAutoSizeIndex, width);
    autoColumn->FWidth = width;
    FAdjustingSizes = false;
}

void TVTGrid::SetSearchBeginLine(bool Value)
{
    if (Value == FSearchBeginLine)
        return;
    FSearchBeginLine = Value;
    // Stored only once the widget has been created, so a value set during construction does not
    // overwrite the saved one. ApplyViewport reads the same key, so the two spellings must stay
    // equal.
    if (FIniFile && testAttribute(Qt::WA_WState_Created))
        FIniFile->WriteInteger(ConfigSection(), GetConfigPath() + QStringLiteral("seachmode"), Value ? 1 : 0);
}

void TVTGrid::ApplyViewport(int ViewId)
{
    // Handlers run while the columns are built and may call back; a nested call is dropped, not
    // queued.
    if (FApplyingViewport)
        return;
    const TVTGridViewportList::TViewport view = ViewportList.FindByID(ViewId);
    if (!view)
        return;
    // The destructor clears the flag on every way out, including an exception. SectionResized
    // saves no widths until then.
    struct TApplying {
        bool &Flag;
        explicit TApplying(bool &flag) : Flag(flag) { Flag = true; }
        ~TApplying() { Flag = false; }
    } applying(FApplyingViewport);
    const QString prefix = GetConfigPath();
    const TOnViewportGetFieldName hook = FieldNameHook();
    BeginUpdate();
    // Auto-sizing is off during the rebuild, because AddColumn leads to AdjustAutoSize through
    // SyncSection and would fit a column against an incomplete set.
    FAutoResize = false;
    FAutoSizeIndex = -1;
    FAutoSizeMinWidth = 0;
    SetDefaultNodeHeight(view->RowHeight);
    SetShowHorzGridLines(view->RowLines);
    SetShowVertGridLines(view->ColLines);
    ClearColumns();
    // The last column without a fixed width wins: if columns 1 and 2 of three are not fixed, 2
    // becomes the auto-size column. If all are fixed, -1 remains and auto-sizing stays off.
    int candidate = -1;
    int candidateWidth = 0;
    bool sorted = false;
    for (int i = 0; i < view->ColumnCount(); ++i) {
        const TVTGridViewportColumn &source = *view->GetColumn(i);
        int width = source.Width;
        // Decided from the view's width before any saved width is read, so the settings cannot
        // change which columns the view hides.
        const bool hidden = width == 0;
        const QString field = source.GetFieldName(hook);
        const QString key = prefix + QStringLiteral("column/") + GridColumnKey(field);
        if (source.WidthFixed && FIniFile && !hidden) {
            width =
                SavedGridWidth(FIniFile->ReadInteger(ConfigSection(), key + QStringLiteral("/width"), width), width);
        }
        TVTGridColumn *column = AddColumn(source.Title, field, source.Alignment, width, hidden);
        const int index = ColumnCount() - 1;
        if (!source.WidthFixed) {
            candidate = index;
            candidateWidth = source.Width;
        }
        column->FTotals = source.CalcTotal;
        column->FIsHTML = source.IsHTML;
        column->FScript = source.GridScript();
        column->FValuesType = source.ValuesType;
        if (source.ValuesType > 1)
            FillColumnValues(index, source.AttrSetupID);
        if (FIniFile && !hidden) {
            if (FIniFile->ReadString(ConfigSection(), key + QStringLiteral("/visible"), QStringLiteral("1")) !=
                QStringLiteral("1"))
                column->FVisible = false;
            if (FIniFile->ReadString(ConfigSection(), key + QStringLiteral("/sp_ch_ignore"), QStringLiteral("0")) ==
                QStringLiteral("1"))
                column->FSpChIgnore = true;
        }
        const TViewColumnSort sort = ViewColumnSort(source, FIniFile, key);
        if (sort.Position >= 1) {
            column->SetSortState(sort.Position, sort.Direction);
            sorted = true;
        }
        // AddColumn has already synchronised the section, but the saved visibility was read after
        // that.
        SyncSection(index);
    }
    // Set directly rather than through SetAutoSizeIndex, so the width is computed once, after
    // EndUpdate.
    FAutoSizeIndex = candidate;
    FAutoSizeMinWidth = candidateWidth;
    FAutoResize = candidate >= 0;
    if (FIniFile)
        SetSearchBeginLine(FIniFile->ReadInteger(ConfigSection(), prefix + QStringLiteral("seachmode"), 1) == 1);
    EndUpdate();
    FHeader->viewport()->update();
    AdjustAutoSize();
    if (FSortSupport && sorted)
        SortTree();
}

TOnViewportGetFieldName TVTGrid::FieldNameHook() const
{
    return [this](const TVTGridViewport &viewport, const TVTGridViewportColumn &column, QString &name) {
        if (OnViewportGetFieldName)
            OnViewportGetFieldName(viewport, column, name);
    };
}

// Works out the sort from the view and the settings alone, without looking at the grid's columns,
// so it does not need them to be built.
std::vector<TVTGridSortField> TVTGrid::ViewSortFields() const
{
    const TVTGridViewportList::TViewport view = ViewportList.FindByID(FIDViewPort);
    if (!FSortSupport || !view)
        return {};
    const QString prefix = GetConfigPath();
    const TOnViewportGetFieldName hook = FieldNameHook();
    std::vector<std::pair<int, TVTGridSortField>> sorted;
    for (int i = 0; i < view->ColumnCount(); ++i) {
        const TVTGridViewportColumn &source = *view->GetColumn(i);
        const QString field = source.GetFieldName(hook);
        const TViewColumnSort sort =
            ViewColumnSort(source, FIniFile, prefix + QStringLiteral("column/") + GridColumnKey(field));
        if (sort.Position >= 1)
            sorted.push_back({sort.Position, {field, sort.Direction == 1}});
    }
    // As the sort takes them: positions 1, 2, ... up to the first that no column has; the first column of a position.
    std::vector<TVTGridSortField> fields;
    // Positions 1, 2 and 4 yield two fields, because the gap at 3 ends the loop. Without a
    // position 1 the result is empty.
    for (int position = 1;; ++position) {
        const auto it =
            std::find_if(sorted.begin(), sorted.end(), [position](const auto &s) { return s.first == position; });
        if (it == sorted.end())
            break;
        fields.push_back(it->second);
    }
    return fields;
}

// Tells whether the view's own ORDER BY already gives this order. No fields count as satisfied,
// more than one as not. The clause must be exactly two words: "Name DESC" matches a descending
// field "name", while "Name" alone does not match.
bool TVTGrid::StatementSortsAs(const std::vector<TVTGridSortField> &Fields) const
{
    if (Fields.empty())
        return true;
    const TVTGridViewportList::TViewport view = ViewportList.FindByID(FIDViewPort);
    if (Fields.size() != 1 || !view)
        return false;
    const QStringList order = ViewportOrderBy(*view).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return order.size() == 2 && order[0].compare(Fields[0].FieldName, Qt::CaseInsensitive) == 0 &&
           (order[1] == QStringLiteral("DESC")) == Fields[0].Descending;
}

int TVTGrid::GetViewportRowHeight(int ViewId) const
{
    const TVTGridViewportList::TViewport view = ViewportList.FindByID(ViewId);
    return view ? view->RowHeight : FDefaultNodeHeight;
}

QString TVTGrid::GetViewportOrderBy(int ViewId) const
{
    const TVTGridViewportList::TViewport view = ViewportList.FindByID(ViewId);
    return view ? ViewportOrderBy(*view) : QString();
}

bool TVTGrid::FillColumnValues(int ColumnIndex, int GroupID)
{
    TVTGridColumn *column = GridColumnByIndex(ColumnIndex);
    if (!column)
        return false;
    // Emptied first, so old values do not remain when there is no handler or it fails. The handler
    // reports success through result, which stays false without one.
    column->SetValueList({});
    bool result = false;
    if (OnGetColumnValues)
        OnGetColumnValues(*this, *column, GroupID, result);
    return result;
}

void TVTGrid::PlaceColumnControls()
{
    if (!FFilterSupport || (!OnHeaderControlCreate && !OnFooterControlCreate))
        return;
    // One row of controls: the owner's control of each column, placed at the column's x in its parent, as high as
    // the parent of the first one found (22 until then); the parent's layout waits until all are placed.
    struct TControlRow {
        // Create refers to the grid's handler, and the member pointers let one loop serve both
        // rows. For a column at 100 with width 80, the header control gets x 100 and width 81, the
        // footer control x 101 and width 80.
        TOnVTGridControlCreate &Create;
        QWidget *(TVTGridColumn::*Get)() const;
        void (TVTGridColumn::*Set)(QWidget *);
        int LeftShift, WidthShift;
        QWidget *Parent = nullptr;
        int Height = 22;
    };
    TControlRow rows[] = {
        {OnHeaderControlCreate, &TVTGridColumn::HeaderControl, &TVTGridColumn::SetHeaderControl, 0, 1},
        {OnFooterControlCreate, &TVTGridColumn::FooterControl, &TVTGridColumn::SetFooterControl, 1, 0},
    };
    for (int i = 0; i < ColumnCount(); ++i) {
        TVTGridColumn &column = *FColumns[std::size_t(i)];
        // The section position is relative to the header's viewport; adding the grid viewport's x
        // turns it into the grid coordinate that mapToGlobal expects below.
        const int left = FHeader->sectionViewportPosition(i) + viewport()->x();
        const int width = FHeader->isSectionHidden(i) ? 0 : FHeader->sectionSize(i);
        for (TControlRow &row : rows) {
            QWidget *control = (column.*row.Get)();
            if (row.Create) {
                // Called on each placement with the current control, or null. The handler may
                // create or replace it through the reference, and the result is stored back.
                row.Create(*this, column, control);
                (column.*row.Set)(control);
            }
            QWidget *parent = control ? control->parentWidget() : nullptr;
            if (!parent)
                continue;
            if (!row.Parent) {
                row.Parent = parent;
                parent->setUpdatesEnabled(false);
                row.Height = parent->contentsRect().height();
            }
            // The control's parent is a different widget from the grid, so the position goes
            // through global coordinates.
            int x = parent->mapFromGlobal(mapToGlobal(QPoint(left + row.LeftShift, 0))).x();
            int w = width + row.WidthShift;
            // A control that may grow to the left takes the room it needs from the columns before its own.
            if (control->property(GridControlGrowsLeft).toBool() && !FHeader->isSectionHidden(i)) {
                const int wanted = control->sizeHint().width();
                if (wanted > w) {
                    // The right edge stays put while the left one moves. With x 200, width 80 and
                    // 150 wanted, the control runs from 130 to 280; with x 50 and width 40 it
                    // stops at 0 and gets 90.
                    const int right = x + w;
                    x = std::max(0, right - wanted);
                    w = right - x;
                }
            }
            control->setGeometry(x, 0, w, row.Height);
        }
    }
    for (const TControlRow &row : rows)
        if (row.Parent)
            row.Parent->setUpdatesEnabled(true);
}
