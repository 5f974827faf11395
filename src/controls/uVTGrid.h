// The program's one data grid: rows loaded on a thread of their own through the owner's query, columns built from
// the catalog's views with their settings kept in "catalog.ini", quick and column filters, incremental search,
// multi-column sorting and column totals.
#pragma once

#include "controls/htmlpictures.h"
#include "controls/uVTGridColumn.h"
#include "core/uTemplateRow.h"
#include "core/uVTGridData.h"
#include "core/uVTGridFilterPlan.h"
#include "core/uVTGridSort.h"
#include "core/uVTGridViewport.h"

#include <QStringList>
#include <QStringView>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>
#include <vector>

class TIniFile;
class TImageList;
class TLoadingPanel;
class TNativeQuery;
class TVTGrid;
class TVTGridDataClassList;
class TVTGridDataThread;
class TVTGridRowJob;
class TVTGridEditLink;
class TVTGridHeader;
class QPainter;
class TVTGridModel;

using TVTGridNotifyEvent = std::function<void(TVTGrid &Sender)>;
// The owner's statement text, asked on the main thread before each load.
using TOnVTGridGetSQL = std::function<void(TVTGrid &Sender, QString &SQL)>;
// The owner's query for a load, created on the loading thread (never touch controls here). Load tells the load's
// statement, view id and kind.
using TOnVTGridCreateNativeQuery =
    std::function<void(TVTGridDataThread &Load, std::unique_ptr<TNativeQuery> &aNativeQuery)>;
// Binds the parameters, on the loading thread, after the statement was prepared on the query.
using TOnVTGridNativeQuerySetParams = std::function<void(TVTGridDataThread &Load, TNativeQuery &aNativeQuery)>;
using TOnVTGridRefreshNativeQuery = std::function<void(std::unique_ptr<TNativeQuery> &aNativeQuery, int aRefreshID)>;
using TOnVTGridGetColumnValues =
    std::function<void(TVTGrid &Sender, TVTGridColumn &Column, int GroupID, bool &aResult)>;
using TOnVTGridControlCreate = std::function<void(TVTGrid &Sender, TVTGridColumn &Column, QWidget *&aControl)>;
using TVTGridFocusChange = std::function<void(TVTGrid &Sender, TVTGridDataClass *Data, int Column)>;
using TOnVTGridUTF8KeyPress = std::function<void(TVTGrid &Sender, QString &Key)>;
// Makes the row objects of a load (on the loading thread); descendants of TVTGridDataClass add fields of their own.
using TVTGridRowFactory = std::function<std::unique_ptr<TVTGridDataClass>(std::shared_ptr<TVTGridDataDefs> Defs)>;
// Evaluates a cell script of an HTML column (the product text template engine); without one the cell keeps its text.
using TVTGridCellScript = std::function<QString(TVTGrid &Grid, TVTGridDataClass &Row, TVTGridColumn &Column,
                                                const QString &Script, const QString &Value)>;
// Cell painting hooks of the owner: the painter's pen, brush and font are given back afterwards.
using TVTGridBeforeDataPaint = std::function<void(TVTGrid &Sender, int NodeIndex, TVTGridDataClass *Data, int Column,
                                                  QPainter &TargetCanvas, const QRect &CellRect)>;
// The owner may change the font (and pen) of a cell's text.
using TVTGridPainTextData =
    std::function<void(TVTGrid &Sender, int NodeIndex, TVTGridDataClass *Data, int Column, QPainter &TargetCanvas)>;
// The picture of a cell: an index into ImageList (the grid's image list unless the owner gives another); -1 none.
using TVTGridDataImageIndex =
    std::function<void(TVTGrid &Sender, TVTGridDataClass *Data, int Column, int &aImageIndex, TImageList *&ImageList)>;
// The owner chooses the kind of an in-place editor: 0 text, 1 integer, 2 float, 3 text with a select button.
using TOnVTGridCreateEditLink = std::function<void(TVTGrid &Sender, int Column, int &EditType)>;
using TVTGridEditLinkEvent = std::function<void(TVTGridEditLink &Link)>;
using TVTGridAfterModify = std::function<void(TVTGrid &Sender, TVTGridDataClass *Data, int Column)>;
using TVTGridDataChange = std::function<void(TVTGrid &Sender, TVTGridDataClass *Data)>;

// One row of the grid (a tree node of the flat tree): its row object, which the node owns, and its node state.
struct TVTGridNode {
    std::unique_ptr<TVTGridDataClass> Data;
    bool Visible = true;
    bool Initialized = false;
    bool MultiLine = false;
    bool HasCheckBox = false;
    bool Checked = false;
};

// A header or footer control with this property set (true) is placed to end where its column ends and grows to the
// left, over the columns before, when its column is narrower than the control wants.
inline constexpr const char *GridControlGrowsLeft = "GrowsLeft";

class TVTGrid : public QTreeView, public TTemplateGrid
{
    Q_OBJECT

public:
    explicit TVTGrid(QWidget *Parent = nullptr);
    // Stops the search clearing, cancels a running load (which never touches the grid again) and frees the rows.
    ~TVTGrid() override;

    // --- field definitions ---
    void AddFieldDef(const QString &Name, int DataType, quint8 DateKind, bool IsID);
    void ClearFieldDefs();
    // The definition at Index; raises EListError "Index of Bounds TVTGrid.GetField" outside 0..GetFieldCount-1.
    const TVTGridData_FieldDef &GetField(int Index) const;
    int FieldIndexByName(const QString &Name) const;
    int GetFieldCount() const;
    const std::shared_ptr<TVTGridDataDefs> &FieldDefs() const { return FDefs; }

    // --- rows ---
    // Number of rows (nodes), visible or not.
    int GetRecordCount() const;
    int NodeCount() const { return GetRecordCount(); }
    const TVTGridNode &Node(int NodeIndex) const;
    // The row object of a node; null for a node without one.
    TVTGridDataClass *NodeData(int NodeIndex) const;
    // The node of a model row (a visible row), -1 for none; and back (-1 for a hidden node).
    int NodeOfRow(int Row) const;
    int RowOfNode(int NodeIndex) const;
    // Number of visible rows.
    int VisibleCount() const;
    // Moves every row object out of the grid; the nodes stay, without rows and not initialised.
    std::vector<std::unique_ptr<TVTGridDataClass>> ReleaseRows();
    // Empties the tree and resets filter and search state and the modified flag.
    void Clear();
    // As Clear, but hands the removed nodes to the caller, who frees them.
    std::vector<TVTGridNode> ClearAndTakeNodes();

    // --- the focused row ---
    TVTGridDataClass *FocusedData() const { return FFocusedData; }
    // The focused node, -1 when none.
    int FocusedNode() const;
    int FocusedColumn() const;
    // Focuses a node and scrolls it into view (centred when Centre); -1 clears the focus.
    void FocusNode(int NodeIndex, bool Centre);
    // Brings a row into view; sideways only when none of the cell was in sight, so that a click on a wide name cell
    // (or a row focused in code) never scrolls the columns before it out of view.
    void scrollTo(const QModelIndex &Index, ScrollHint Hint = EnsureVisible) override;
    QString FocusedAsString(const QString &FieldName) const;
    qint32 FocusedAsInteger(const QString &FieldName) const;
    double FocusedAsFloat(const QString &FieldName) const;
    void SetFocusedAsString(const QString &FieldName, const QString &Text);
    void SetFocusedAsInteger(const QString &FieldName, qint32 Value);
    void SetFocusedAsFloat(const QString &FieldName, double Value);

    // --- loading ---
    // Loads afresh through the owner's query and focuses the row whose id is SelectID (-1: the first row).
    void RefreshData(int SelectID = -1);
    // Appends the next page of rows.
    void LoadMoreData();
    // Cancels a running load and empties the grid.
    void CloseData();
    // Shows the rows kept in List, without a query; the grid takes them over.
    void LoadFromDataList(TVTGridDataClassList &List, int SelectID = -1);
    bool DataLoaded() const { return FDataLoaded; }
    bool Loading() const { return FLoading; }
    // A hint written in grey in the empty viewport while a completed load shows no row; empty: none.
    const QString &EmptyText() const { return FEmptyText; }
    void SetEmptyText(const QString &Value);
    // The running load, null when none.
    TVTGridDataThread *DataThread() const { return FDataThread; }
    TLoadingPanel *LoadingPanel() const { return FLoadingPanel; }
    void SetLoadingImages(TImageList *Images);
    bool DelayOpen() const { return FDelayOpen; }
    void SetDelayOpen(bool Value) { FDelayOpen = Value; }
    int LoadMoreLimit() const { return FLoadMoreLimit; }
    void SetLoadMoreLimit(int Value) { FLoadMoreLimit = Value; }
    const QString &SQL() const { return FSQL; }
    void SetSQL(const QString &Value) { FSQL = Value; }
    TVTGridRowFactory RowFactory;

    TOnVTGridGetSQL OnGetSQL;
    TOnVTGridCreateNativeQuery OnCreateNativeQuery;
    TOnVTGridNativeQuerySetParams OnNativeQuerySetParams;
    TOnVTGridRefreshNativeQuery OnRefreshNativeQuery; // never fired
    TVTGridNotifyEvent OnAfterDataLoad;
    TVTGridNotifyEvent OnLoadMoreData;

    // --- columns, views and settings ---
    TVTGridHeader *Header() const { return FHeader; }
    int ColumnCount() const { return int(FColumns.size()); }
    // The column at Index; null outside the columns (also for -1).
    TVTGridColumn *GridColumnByIndex(int Index) const;
    // Index of the first column showing FieldName (any letter case); -1 when none.
    int GridColumnIndexByField(const QString &FieldName) const;
    // Appends a column; its width is the saved one when a settings store is set, else Width.
    TVTGridColumn *AddColumn(const QString &Caption, const QString &FieldName, Qt::Alignment Alignment, int Width,
                             bool Hidden);
    void ClearColumns();
    // The settings prefix: "tables/" + objectName + "/" (+ "view" + IDViewPort + "/").
    QString GetConfigPath() const;
    void SetIniFile(TIniFile *Store) { FIniFile = Store; }
    TIniFile *IniFile() const { return FIniFile; }
    int IDViewPort() const { return FIDViewPort; }
    void SetIDViewPort(int Value) { FIDViewPort = Value; }
    // Builds the columns from a view of `ViewportList` with their saved settings; a view that does not exist
    // changes nothing.
    void ApplyViewport(int ViewId);
    int GetViewportRowHeight(int ViewId) const;
    // The ORDER BY fragment of a view ("field ASC" or "field DESC"), empty when it has no sorted column.
    QString GetViewportOrderBy(int ViewId) const;
    // The sort of the view IDViewPort as the columns will have it: the saved sort positions and directions, else the
    // view's (none without SortSupport).
    std::vector<TVTGridSortField> ViewSortFields() const;
    // Empties the column's value list and asks the owner to fill it; false without a handler.
    bool FillColumnValues(int ColumnIndex, int GroupID);
    // Places the owner's header and footer controls in line with the columns (with FilterSupport).
    void PlaceColumnControls();
    // The column that takes the room the other shown columns leave whenever the grid is resized (-1 none). On a grid
    // too narrow for all columns it keeps the smaller of MinWidth (a view gives its column's designed width) and
    // 1/AutoSizeShare of the visible width, so that the columns after it stay in sight instead of lying beyond a
    // name column of its full designed width; the grid then scrolls sideways to the rest.
    static constexpr int AutoSizeShare = 3;
    int AutoSizeIndex() const { return FAutoSizeIndex; }
    void SetAutoSizeIndex(int Value, int MinWidth = 0);
    bool AutoResize() const { return FAutoResize; }
    void SetAutoResize(bool Value);
    // Writes a column's width under its settings key (when a settings store is set).
    void SaveColumnWidth(const TVTGridColumn &Column) const;

    TOnViewportGetFieldName OnViewportGetFieldName;
    TOnVTGridGetColumnValues OnGetColumnValues;
    TOnVTGridControlCreate OnHeaderControlCreate;
    TOnVTGridControlCreate OnFooterControlCreate;

    // --- filters, search, sorting and totals ---
    // A grid of at least this many rows sorts and filters on a thread of its own, so that the window answers
    // meanwhile; the rows are hidden, shown or put in order when the work is done. Smaller grids do it at once.
    int BackgroundRows() const { return FBackgroundRows; }
    void SetBackgroundRows(int Value) { FBackgroundRows = Value; }
    // A sort or filter runs on its thread.
    bool RowJobRunning() const { return FRowJob != nullptr; }
    bool FilterPending() const { return FRowJob != nullptr && FRowJobIsFilter; }
    // Stops a running sort or filter: it reads no row once this returns and its result is dropped. Main thread.
    void StopRowJob();
    // Told after a filter was applied (also one that ran on its thread) and after the filters were cleared.
    TVTGridNotifyEvent OnFilterApplied;
    // The visible row count (-1 while the filter runs on its thread; the rows change when it is done).
    int SetQuickFilter(const QString &Text, bool SplitMode);
    int SetColumnFilter(int Column, const QString &Text, bool Flag, int Operator);
    void ClearFilters();
    int ApplyFilters(const QString &Text, int Column, int Reserved, int Operator, bool SplitMode);
    // A quick filter text, a column filter text or an active filter window is set.
    bool FiltersSet() const;
    int SearchNext(bool Next);
    void CalcTotals();
    // Sorts the rows by the columns' sort positions and directions (on its thread for a grid of BackgroundRows rows).
    void SortTree();
    // Adds a column at the end of the sort, or takes it out (later positions move down).
    void ToggleSortColumn(int Column);
    int SortedColumnCount() const;
    // What a click on a column header does (SortSupport).
    void HeaderClick(int Column, Qt::KeyboardModifiers Modifiers);
    // Stores the visible row count and updates the view.
    void SetVisibleRows(int Count);
    // Adds a typed character to the incremental search.
    void SearchKey(const QString &Key);

    const QString &QuickFilterText() const { return FQuickFilterText; }
    const QStringList &QuickFilterWords() const { return FQuickFilterWords; }
    const QString &SearchText() const { return FSearchText; }
    const QStringList &SearchWords() const { return FSearchWords; }
    int SearchMatchNode() const { return FSearchMatchNode; }
    int SearchMatchColumn() const { return FSearchMatchColumn; }
    int FilteredCount() const { return FFilteredCount; }
    bool SearchBeginLine() const { return FSearchBeginLine; }
    void SetSearchBeginLine(bool Value);
    bool SortSupport() const { return FSortSupport; }
    void SetSortSupport(bool Value);
    bool FilterSupport() const { return FFilterSupport; }
    void SetFilterSupport(bool Value) { FFilterSupport = Value; }
    // Milliseconds after a search miss until the search text is emptied (5000).
    int SearchClearInterval() const { return FSearchClearTimer.interval(); }
    void SetSearchClearInterval(int Ms) { FSearchClearTimer.setInterval(Ms); }

    // --- cells and look ---
    // The displayed text of a cell: the row's display text of the column's field, keys looked up for values type
    // 3, and the column's script for HTML columns. Empty for column -1, before the data is loaded, and for a field
    // the rows do not have.
    QString GetCellText(int NodeIndex, int Column);
    // The height of one text line in the grid's font; with Apply the default row height is raised to it.
    int AutoRowHeight(bool Apply);
    int DefaultNodeHeight() const { return FDefaultNodeHeight; }
    void SetDefaultNodeHeight(int Value);
    int DefaultRowHeight() const override { return FDefaultNodeHeight; }
    bool ShowHorzGridLines() const { return FShowHorzGridLines; }
    void SetShowHorzGridLines(bool Value);
    bool ShowVertGridLines() const { return FShowVertGridLines; }
    void SetShowVertGridLines(bool Value);
    const QString &FloatFormat() const { return FFloatFormat; }
    void SetFloatFormat(const QString &Value);
    int Decimals() const { return FDecimals; }
    void SetDecimals(int Value) { FDecimals = Value; }
    bool CheckSupport() const { return FCheckSupport; }
    void SetCheckSupport(bool Value) { FCheckSupport = Value; }
    bool Multilines() const { return FMultilines; }
    void SetMultilines(bool Value);
    bool GridModified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    // Evaluates the cell scripts of HTML columns for every grid; set once by the template engine's layer.
    static void SetCellScript(TVTGridCellScript Script);
    static bool HasCellScript();

    TVTGridFocusChange OnBeforeFocusChange;
    TVTGridFocusChange OnFocusChange;
    TOnVTGridUTF8KeyPress OnUTF8KeyPress;

    // --- drawing, clipboard, in-place editing, new and deleted rows, export ---
    // Colours of the cells: even rows, the focused cell of the selected row and its other cells while the grid has
    // the focus, the selected row without the focus, the selection frame.
    static QColor EvenRowColor() { return QColor(242, 249, 255); }
    static QColor FocusedSelectionColor() { return QColor(55, 149, 223); }
    static QColor SelectedCellColor() { return QColor(106, 175, 232); }
    static QColor UnfocusedSelectionColor() { return QColor(170, 213, 255); }
    static QColor SelectionBlendColor() { return QColor(36, 146, 255); }
    // Pictures of "IDX:" sources in mini-HTML cells and of OnDataImageIndex.
    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *Value);
    THTMLPictureCache *PictureCache() const { return FPictureCache.get(); }
    TPictureContainer *PictureContainer() const { return FPictureContainer; }
    // Height of a mini-HTML cell's text wrapped to Width.
    int MeasureHTMLCell(int NodeIndex, int Column, int Width);
    // The displayed text of the focused row's cell in Column; empty without loaded data, focused row or column.
    QString GetFocusedCellText(int Column);
    // Puts the focused cell's text on the clipboard.
    void CopyCellToClipboard();

    // Cells are edited in place (double click or F2).
    bool InlineEdit() const { return FInlineEdit; }
    void SetInlineEdit(bool Value);
    // A cell's editor is open.
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
    // Stores an edited text by the field's type (integer: 0 when no integer; float: either decimal separator; other
    // fields as the row converts texts, which may raise), marks row and grid modified, tells OnAfterModifyData.
    void StoreCellText(int NodeIndex, int Column, const QString &Text);
    // Inserts a row below the focused one (at the end without one) with the columns' default values and ID in the
    // id field, focuses it and tells OnNewRecord.
    void NewRecord(qint32 ID);
    // Deletes the focused row; the next row (or the one before) gets the focus. Nothing without a focused row.
    void DeleteFocusedRecord();
    // Writes the column captions and every row's displayed texts (hidden rows included) as ";"-separated lines.
    // Raises EFileError when the file cannot be written; nothing is written for a grid without rows.
    void ExportToCSV(const QString &FileName);

    TVTGridBeforeDataPaint OnBeforeDataPaint;
    TVTGridBeforeDataPaint OnAfterDataPaint;
    TVTGridPainTextData OnPainTextData;
    TVTGridDataImageIndex OnDataImageIndex;
    TOnVTGridCreateEditLink OnBeforeCreateEdit;
    TVTGridEditLinkEvent OnAfterCreateEdit;
    TVTGridNotifyEvent OnAfterEditChange; // never fired
    TVTGridAfterModify OnAfterModifyData;
    TVTGridDataChange OnNewRecord;
    TVTGridNotifyEvent OnAfterDataDelete;

    // The model behind the view (one flat list of the visible rows).
    TVTGridModel *GridModel() const { return FModel; }

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void keyboardSearch(const QString &Search) override;
    void currentChanged(const QModelIndex &Current, const QModelIndex &Previous) override;
    void focusInEvent(QFocusEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    // A docked loading panel follows the viewport when scroll bars come or go.
    bool viewportEvent(QEvent *Event) override;
    void scrollContentsBy(int Dx, int Dy) override;
    // A grid without rows shows no sideways scroll bar: its header alone has nothing to scroll to.
    void updateGeometries() override;
    void paintEvent(QPaintEvent *Event) override;
    void drawRow(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;

private:
    friend class TVTGridColumn;
    friend class TVTGridDataThread;
    friend class TVTGridModel;
    friend class TVTGridRowJob;

    // Loading stages, on the main thread, for the current load only.
    void LoadStarted(TVTGridDataThread &Load);
    void LoadProgress(TVTGridDataThread &Load, int Count);
    // The first rows of a long fresh load, shown while the rest is read (the panel docked at the bottom).
    void LoadFirstRows(TVTGridDataThread &Load, std::vector<std::unique_ptr<TVTGridDataClass>> Rows,
                       std::shared_ptr<TVTGridDataDefs> Defs, std::vector<TVTGridSortKey> SortedBy);
    // Nodes holds the load's rows after Placeholders empty nodes (the rows the first-rows stage showed).
    void LoadDone(TVTGridDataThread &Load, std::vector<TVTGridNode> Nodes, std::size_t Placeholders,
                  std::shared_ptr<TVTGridDataDefs> Defs, int CheckIndex, bool NoMorePages,
                  std::vector<TVTGridSortKey> SortedBy, std::vector<int> Permutation);
    // Takes over the definitions of a load: rows changed through them first stop a sort or filter reading them.
    void AdoptDefs(std::shared_ptr<TVTGridDataDefs> Defs);
    // Whether a fresh load's statement reads the rows in Fields' order already (the owner orders it by the view).
    bool StatementSortsAs(const std::vector<TVTGridSortField> &Fields) const;
    TOnViewportGetFieldName FieldNameHook() const;
    void MarkCheckBoxes(int FirstNode, int CheckIndex);
    void LoadFailed(TVTGridDataThread &Load, const QString &Message);
    void LoadEnded(TVTGridDataThread &Load);
    void CancelLoad();
    void StartLoad(bool Append, int SelectID);
    void PlaceLoadingPanel(bool Append);
    void HideLoadingPanel();
    void BeginUpdate();
    void EndUpdate();
    void EndAllUpdates();
    void ResetDataIndexes();
    // Height of the default row from the view, raised to one text line.
    void ApplyRowHeight();
    void CheckLoadMore(int NodeIndex);
    // Sets up the cell drawing: the delegate, the picture cache and container, the colours.
    void InitDrawing();

    void ForgetSearchMatch();
    void ClearSearch();
    bool SearchMatches(int NodeIndex, int Column, const QString &LowerSearch);
    // Walks the nodes From..To-1 for the search; the first match shown becomes the match. The matches met.
    int SearchRange(int From, int To, int Column, const QString &LowerSearch);
    int ApplyFilters(const QString &Text, int Column, int Operator, bool SplitMode, TVTGridDataClass *Before);
    // The rows of the nodes in node order, for a sort or filter.
    std::vector<const TVTGridDataClass *> RowSnapshot() const;
    // The sort keys of the columns' sort positions; a column whose field the rows lack is left out.
    std::vector<TVTGridSortKey> ColumnSortKeys();
    void ApplySortOrder(const std::vector<int> &Order, const std::vector<TVTGridSortKey> &Keys);
    TVTGridFilterPlan MakeFilterPlan(bool SplitMode);
    TVTGridFilterField FilterField(TVTGridColumn &Column);
    int ApplyFilterResult(const std::vector<char> &Shown, TVTGridDataClass *Before);
    // Starts Work on a thread of its own over the rows (a filter when IsFilter); Redo runs it again after a row
    // changed under it.
    void StartRowJob(std::function<std::function<void(TVTGrid &)>(TVTGridRowJob &)> Work, bool IsFilter,
                     std::function<void()> Redo);
    void RowJobEnded(TVTGridRowJob &Job);
    // A row is about to change: a sort or filter reading the rows stops, and runs again afterwards.
    void BeforeRowChange();
    // Does a sort that a filter stopped.
    void ResumeSort();
    void RefocusAfterFilter(TVTGridDataClass *Before);
    void SyncSection(int Column);
    void SectionResized(int Logical, int OldSize, int NewSize);
    void AdjustAutoSize();
    void FireFocusChange(int Column);

    TVTGridModel *FModel = nullptr;
    TVTGridHeader *FHeader = nullptr;
    TLoadingPanel *FLoadingPanel = nullptr;
    std::shared_ptr<TVTGridDataDefs> FDefs;
    std::vector<std::unique_ptr<TVTGridColumn>> FColumns;
    TVTGridDataClass *FFocusedData = nullptr;
    int FFocusedColumn = -1;
    bool FSettingFocus = false;

    TVTGridDataThread *FDataThread = nullptr;
    // The rows CloseData took out: the next load's thread frees them (or the next close, or the grid itself).
    std::vector<TVTGridNode> FClosedNodes;
    TVTGridNotifyEvent FSavedLoadMoreData;
    bool FDataLoaded = false;
    bool FLoading = false;
    // The running load has shown its first rows: they can be read and painted while the rest is read.
    bool FFirstRowsShown = false;
    bool FDelayOpen = true;
    int FLoadMoreLimit = 10;
    QString FSQL;
    QString FEmptyText;
    bool FSideBarHidden = false; // the sideways scroll bar is off because the grid has no rows
    int FUpdateCount = 0;
    bool FPanelDocked = false;

    TIniFile *FIniFile = nullptr;
    int FIDViewPort = -1;
    bool FApplyingViewport = false;
    int FAutoSizeIndex = -1;
    int FAutoSizeMinWidth = 0;
    bool FAutoResize = false;
    bool FAdjustingSizes = false;

    QString FQuickFilterText;
    QStringList FQuickFilterWords;
    QString FSearchText;
    QString FPrevSearchText;
    QStringList FSearchWords;
    int FSearchMatchNode = -1;
    int FSearchMatchColumn = -1;
    int FFilteredCount = 0;
    QTimer FSearchClearTimer;
    bool FSearchBeginLine = false;
    bool FSortSupport = false;
    bool FFilterSupport = false;
    QString FSearchScratch;
    bool FQuickFilterSplit = false;
    int FBackgroundRows = 20000;
    TVTGridRowJob *FRowJob = nullptr;
    bool FRowJobIsFilter = false;
    std::function<void()> FRedoRowJob;
    bool FRedoPending = false;
    // A sort was stopped for a filter (or for the rows' change) and is still to be done.
    bool FSortPending = false;
    // The keys the rows stand sorted by (a load or a sort put them so); a change of the rows forgets them.
    std::vector<TVTGridSortKey> FRowsSortedBy;

    int FDefaultNodeHeight = 18;
    bool FShowHorzGridLines = true;
    bool FShowVertGridLines = true;
    QString FFloatFormat = QStringLiteral("0.00");
    int FDecimals = 2;
    bool FCheckSupport = false;
    bool FMultilines = false;
    bool FModified = false;
    int FTag = 0;

    TImageList *FImages = nullptr;
    std::unique_ptr<THTMLPictureCache> FPictureCache;
    TPictureContainer *FPictureContainer = nullptr;
    bool FInlineEdit = false;
};
