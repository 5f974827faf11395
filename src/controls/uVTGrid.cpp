// The grid control: construction, field definitions, nodes, the focused row and its values, cell texts, row heights
// and the keyboard.
#include "controls/uVTGrid.h"

#include "controls/uLoadingPanel.h"
#include "controls/uVTGridDataThread.h"
#include "controls/uVTGridHeader.h"
#include "controls/uVTGridModel.h"
#include "core/uVTGridMatch.h"
#include "platform/uExceptions.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace
{

// Room around the hint of an empty grid, and its colour.
constexpr int EmptyTextMargin = 8;
const QColor EmptyTextColor(110, 110, 110);

TVTGridCellScript &CellScript()
{
    // Being a function-local static, the script holder is built at its first use, whichever source
    // file asks first. The reference it gives lets SetCellScript replace the one script that every
    // grid shares.
    static TVTGridCellScript script;
    return script;
}

} // namespace

TVTGrid::TVTGrid(QWidget *Parent) : QTreeView(Parent), FDefs(std::make_shared<TVTGridDataDefs>())
{
    FModel = new TVTGridModel(*this);
    FHeader = new TVTGridHeader(*this);
    setHeader(FHeader);
    setModel(FModel);
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    // With uniform heights the view measures one row and takes its height for all, which keeps the
    // layout of long lists cheap. SetMultilines turns this off when rows may differ.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The grid sorts its rows itself; switching the view's own sorting off also makes the header unclickable,
    // so the header is made clickable again afterwards.
    setSortingEnabled(false);
    FHeader->setSectionsClickable(true);
    FLoadingPanel = new TLoadingPanel(this);
    InitDrawing();
    FSearchClearTimer.setSingleShot(true);
    FSearchClearTimer.setInterval(5000);
    connect(&FSearchClearTimer, &QTimer::timeout, this, [this] {
        FSearchText.clear();
        ForgetSearchMatch();
        viewport()->update();
    });
    connect(FHeader, &QHeaderView::sectionResized, this,
            [this](int logical, int oldSize, int newSize) { SectionResized(logical, oldSize, newSize); });
    // The signal carries only the section, so the modifier keys of the click are asked from the
    // header.
    connect(FHeader, &QHeaderView::sectionClicked, this,
            [this](int logical) { HeaderClick(logical, FHeader->ClickModifiers()); });
    connect(FHeader, &QHeaderView::sectionMoved, this, [this] { PlaceColumnControls(); });
    connect(FHeader, &TVTGridHeader::MouseReleased, this, [this] { PlaceColumnControls(); });
    AutoRowHeight(true);
    // The hook captures this grid, while the definitions are shared and may outlive it. Whoever
    // lets go of them has to take the hook off again, as AdoptDefs and the destructor do.
    FDefs->SetBeforeRowChange([this] { BeforeRowChange(); });
}

TVTGrid::~TVTGrid()
{
    FSearchClearTimer.stop();
    // The row job reads the row objects, so it has to end before CloseData and the clearing of
    // FClosedNodes take those rows away.
    StopRowJob();
    CloseData();
    FClosedNodes.clear();
    FDefs->SetBeforeRowChange(nullptr);
    // The columns go before the model and header they tell about.
    ClearColumns();
}

void TVTGrid::SetCellScript(TVTGridCellScript Script)
{
    CellScript() = std::move(Script);
}

bool TVTGrid::HasCellScript()
{
    return bool(CellScript());
}

// --- field definitions ---

void TVTGrid::AddFieldDef(const QString &Name, int DataType, quint8 DateKind, bool IsID)
{
    FDefs->Add(Name, DataType, DateKind, IsID);
}

void TVTGrid::ClearFieldDefs()
{
    // Rows kept elsewhere keep the definitions they were read with.
    auto defs = std::make_shared<TVTGridDataDefs>();
    // Fresh definitions know nothing of the grid's number format, so it is handed over before they
    // are adopted.
    defs->SetFloatFormat(FFloatFormat);
    AdoptDefs(std::move(defs));
}

void TVTGrid::AdoptDefs(std::shared_ptr<TVTGridDataDefs> Defs)
{
    // The old definitions can live on with rows that were moved out of the grid. Without this, a
    // change to such a row would still call BeforeRowChange here. The comparison has to come
    // before the move below, which empties Defs.
    if (FDefs && FDefs != Defs)
        FDefs->SetBeforeRowChange(nullptr);
    FDefs = std::move(Defs);
    FDefs->SetBeforeRowChange([this] { BeforeRowChange(); });
    ResetDataIndexes();
}

const TVTGridData_FieldDef &TVTGrid::GetField(int Index) const
{
    if (Index < 0 || Index >= FDefs->Count())
        throw EListError(QStringLiteral("Index of Bounds TVTGrid.GetField"));
    return FDefs->Item(Index);
}

int TVTGrid::FieldIndexByName(const QString &Name) const
{
    return FDefs->IndexByName(Name);
}

int TVTGrid::GetFieldCount() const
{
    return FDefs->Count();
}

void TVTGrid::SetFloatFormat(const QString &Value)
{
    // The grid keeps its own copy because the definitions can be replaced; ClearFieldDefs passes
    // this copy on to the new ones.
    FFloatFormat = Value;
    FDefs->SetFloatFormat(Value);
    FModel->AllChanged();
}

void TVTGrid::ResetDataIndexes()
{
    // An index found in one set of definitions may point at another field in the next, so the
    // columns give theirs up whenever the definitions change.
    for (auto &column : FColumns)
        column->SetDataIndex(-1);
}

// --- rows ---

int TVTGrid::GetRecordCount() const
{
    return FModel->NodeCount();
}

const TVTGridNode &TVTGrid::Node(int NodeIndex) const
{
    return FModel->Node(NodeIndex);
}

TVTGridDataClass *TVTGrid::NodeData(int NodeIndex) const
{
    // The range check turns -1 and numbers past the end into null. FocusNode, GetCellText and
    // currentChanged pass node numbers in unchecked and rely on this.
    return NodeIndex >= 0 && NodeIndex < FModel->NodeCount() ? FModel->Node(NodeIndex).Data.get() : nullptr;
}

int TVTGrid::NodeOfRow(int Row) const
{
    return FModel->NodeOfRow(Row);
}

int TVTGrid::RowOfNode(int NodeIndex) const
{
    return FModel->RowOfNode(NodeIndex);
}

int TVTGrid::VisibleCount() const
{
    return FModel->VisibleCount();
}

std::vector<std::unique_ptr<TVTGridDataClass>> TVTGrid::ReleaseRows()
{
    // The job is stopped first because it reads the very rows that are moved out. The pending sort
    // and the remembered sort keys go too, as they describe rows the grid no longer has.
    StopRowJob();
    FSortPending = false;
    FRowsSortedBy.clear();
    FFocusedData = nullptr;
    return FModel->ReleaseRows();
}

void TVTGrid::Clear()
{
    ClearAndTakeNodes();
}

// The nodes are returned instead of destroyed here, so the caller chooses when the row objects are
// freed. Clear ignores the result, which frees them at once.
std::vector<TVTGridNode> TVTGrid::ClearAndTakeNodes()
{
    StopRowJob();
    FSortPending = false;
    FRowsSortedBy.clear();
    // This is a plain pointer to a row that a node owns, so it is dropped while that row still
    // exists.
    FFocusedData = nullptr;
    std::vector<TVTGridNode> nodes = FModel->ClearNodes();
    FFilteredCount = 0;
    FQuickFilterText.clear();
    FQuickFilterWords.clear();
    FSearchText.clear();
    FPrevSearchText.clear();
    ForgetSearchMatch();
    FModified = false;
    return nodes;
}

// --- the focused row ---

int TVTGrid::FocusedNode() const
{
    if (!FFocusedData)
        return -1;
    // The view's current row is tried first, as it usually is the focused one. The row objects are
    // compared because the view can keep its index while another row has moved behind it.
    const QModelIndex current = currentIndex();
    const int node = current.isValid() ? FModel->NodeOfRow(current.row()) : -1;
    if (node >= 0 && NodeData(node) == FFocusedData)
        return node;
    // A focused row that is hidden has no place in the view, so all nodes are searched for its
    // object. The cost grows with the number of rows.
    for (int i = 0; i < FModel->NodeCount(); ++i)
        if (NodeData(i) == FFocusedData)
            return i;
    return -1;
}

int TVTGrid::FocusedColumn() const
{
    return FFocusedColumn;
}

void TVTGrid::FocusNode(int NodeIndex, bool Centre)
{
    TVTGridDataClass *data = NodeData(NodeIndex);
    if (!data) {
        FFocusedData = nullptr;
        // Clearing the selection model makes the current index invalid, and currentChanged returns
        // early for that, so OnFocusChange is not told when the focus is cleared this way.
        selectionModel()->clear();
        return;
    }
    int column = FFocusedColumn;
    if (column < 0 || column >= ColumnCount())
        column = 0;
    const QModelIndex index = FModel->NodeIndex(NodeIndex, column);
    if (!index.isValid()) {
        // A hidden row, or a grid without columns: the row is focused without a place in the view.
        if (FFocusedData != data) {
            if (OnBeforeFocusChange)
                OnBeforeFocusChange(*this, data, column);
            FFocusedData = data;
            FireFocusChange(column);
        }
        return;
    }
    // Setting the index that is already current makes Qt report no change, so currentChanged would
    // not run and the new row has to be recorded and told here.
    if (index == currentIndex() && FFocusedData != data) {
        // The view keeps its current index while the row behind it changed (after a reload).
        FFocusedData = data;
        FireFocusChange(column);
    }
    // Focusing a row in code leaves the focused column as it is.
    const bool settingFocus = FSettingFocus;
    // The call below runs currentChanged before it returns, and that stores the row and tells the
    // owner. The flag makes it leave FFocusedColumn alone. The earlier value is put back, not
    // false, because a handler may call FocusNode again from inside.
    FSettingFocus = true;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FSettingFocus = settingFocus;
    scrollTo(index, Centre ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
}

void TVTGrid::scrollTo(const QModelIndex &Index, ScrollHint Hint)
{
    // One visible pixel column is enough to count as in sight. A section 300 wide that starts at
    // -250 ends at 50, which is above 0, so the sideways position is restored after the view has
    // scrolled.
    const int left = FHeader->sectionViewportPosition(Index.column());
    const bool inSight =
        Index.isValid() && left < viewport()->width() && left + FHeader->sectionSize(Index.column()) > 0;
    const int sideways = horizontalScrollBar()->value();
    QTreeView::scrollTo(Index, Hint);
    if (inSight)
        horizontalScrollBar()->setValue(sideways);
}

void TVTGrid::FireFocusChange(int Column)
{
    if (OnFocusChange)
        OnFocusChange(*this, FFocusedData, Column);
}

void TVTGrid::currentChanged(const QModelIndex &Current, const QModelIndex &Previous)
{
    QTreeView::currentChanged(Current, Previous);
    // An invalid index leaves FFocusedData as it is, so a row that loses its place in the view
    // stays focused. Code that removes rows has to reset the pointer itself.
    if (!Current.isValid())
        return;
    const int node = FModel->NodeOfRow(Current.row());
    TVTGridDataClass *data = NodeData(node);
    // Row objects are compared, not positions, so a row that only moved to another place does not
    // count as a change of focus.
    const bool rowChanged = data != FFocusedData;
    // FFocusedData still holds the row being left at this point, so a handler can read the old row
    // through FocusedData and gets the new one as its argument.
    if (rowChanged && OnBeforeFocusChange)
        OnBeforeFocusChange(*this, data, Current.column());
    const bool columnChanged = !FSettingFocus && Current.column() != FFocusedColumn;
    // Moving to another row than the search match, or to another column, ends the incremental search.
    if ((rowChanged && node != FSearchMatchNode) || columnChanged) {
        if (FSearchMatchNode >= 0 || !FSearchText.isEmpty()) {
            FSearchText.clear();
            ForgetSearchMatch();
            viewport()->update();
        }
    }
    if (!FSettingFocus)
        FFocusedColumn = Current.column();
    if (rowChanged) {
        FFocusedData = data;
        FireFocusChange(Current.column());
    }
}

void TVTGrid::focusInEvent(QFocusEvent *Event)
{
    QTreeView::focusInEvent(Event);
    // The focused row is told again when the grid gets the keyboard focus, even though the row
    // itself did not change.
    if (FFocusedData)
        FireFocusChange(FocusedColumn());
}

QString TVTGrid::FocusedAsString(const QString &FieldName) const
{
    const int index = FieldIndexByName(FieldName);
    // An unknown field, no focused row or data not yet loaded gives an empty text here and 0 in
    // the two number readers, so a caller cannot tell these cases from a stored empty or zero
    // value.
    return FDataLoaded && FFocusedData && index >= 0 ? FFocusedData->AsString(index) : QString();
}

qint32 TVTGrid::FocusedAsInteger(const QString &FieldName) const
{
    const int index = FieldIndexByName(FieldName);
    return FDataLoaded && FFocusedData && index >= 0 ? FFocusedData->AsInteger(index) : 0;
}

double TVTGrid::FocusedAsFloat(const QString &FieldName) const
{
    const int index = FieldIndexByName(FieldName);
    return FDataLoaded && FFocusedData && index >= 0 ? FFocusedData->AsFloat(index) : 0;
}

void TVTGrid::SetFocusedAsString(const QString &FieldName, const QString &Text)
{
    const int index = FieldIndexByName(FieldName);
    // Under the same conditions the setters do nothing and report nothing.
    if (FDataLoaded && FFocusedData && index >= 0)
        FFocusedData->SetAsString(index, Text);
}

void TVTGrid::SetFocusedAsInteger(const QString &FieldName, qint32 Value)
{
    const int index = FieldIndexByName(FieldName);
    if (FDataLoaded && FFocusedData && index >= 0)
        FFocusedData->SetAsInteger(index, Value);
}

void TVTGrid::SetFocusedAsFloat(const QString &FieldName, double Value)
{
    const int index = FieldIndexByName(FieldName);
    if (FDataLoaded && FFocusedData && index >= 0)
        FFocusedData->SetAsFloat(index, Value);
}

// --- cells and look ---

QString TVTGrid::GetCellText(int NodeIndex, int Column)
{
    TVTGridColumn *column = GridColumnByIndex(Column);
    TVTGridDataClass *data = NodeData(NodeIndex);
    if (!column || !data || !FDataLoaded)
        return QString();
    const int dataIndex = column->ResolveDataIndex();
    if (dataIndex < 0)
        return QString();
    QString text = data->AsDisplayText(dataIndex);
    // Such a cell can hold several keys. "3; 7" is split into "3" and " 7", each is trimmed and
    // looked up, and the results are joined with "; ". An empty text is left out because splitting
    // it would still give one empty key to look up.
    if (column->ValuesType() == 3 && !text.isEmpty()) {
        QStringList texts;
        for (const QString &key : text.split(u';'))
            texts << column->ValueText(key.trimmed());
        text = texts.join(QStringLiteral("; "));
    }
    // The script runs last and so receives the text with its keys already looked up; what it
    // returns replaces the whole cell text.
    if (column->IsHTML() && !column->Script().isEmpty() && CellScript())
        text = CellScript()(*this, *data, *column, column->Script(), text);
    return text;
}

int TVTGrid::AutoRowHeight(bool Apply)
{
    const QFontMetrics metrics(font());
    // The viewport may have no width yet, and the measuring rectangle needs at least one pixel.
    const int width = qMax(1, viewport()->width());
    int height = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, QStringLiteral("Wg")).height();
    if (FShowHorzGridLines)
        ++height;
    // The default height is only ever raised here. With a default of 18, a text of 15 plus the
    // grid line gives 16: 16 is returned and 18 stays. A text of 20 gives 21, which becomes the
    // default.
    if (Apply && height > FDefaultNodeHeight)
        SetDefaultNodeHeight(height);
    return height;
}

void TVTGrid::SetDefaultNodeHeight(int Value)
{
    if (Value == FDefaultNodeHeight)
        return;
    FDefaultNodeHeight = Value;
    // The layout is only scheduled, so several changes in a row cost one pass.
    scheduleDelayedItemsLayout();
}

void TVTGrid::SetShowHorzGridLines(bool Value)
{
    FShowHorzGridLines = Value;
    viewport()->update();
}

void TVTGrid::SetShowVertGridLines(bool Value)
{
    FShowVertGridLines = Value;
    viewport()->update();
}

void TVTGrid::SetMultilines(bool Value)
{
    FMultilines = Value;
    setUniformRowHeights(!Value);
}

void TVTGrid::SetSortSupport(bool Value)
{
    FSortSupport = Value;
    FHeader->viewport()->update();
}

void TVTGrid::paintEvent(QPaintEvent *Event)
{
    // Panel and viewport are both children of the grid, so their geometries compare directly.
    // While the panel covers everything no row is drawn, and so drawRow does not ask for more rows
    // either. A panel covering only part of the viewport leaves the rows painted.
    if (FLoadingPanel->isVisible() && FLoadingPanel->geometry().contains(viewport()->geometry())) {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
        return;
    }
    QTreeView::paintEvent(Event);
    if (!FEmptyText.isEmpty() && FDataLoaded && !FLoading && VisibleCount() == 0) {
        QPainter painter(viewport());
        painter.setPen(EmptyTextColor);
        painter.drawText(viewport()->rect().adjusted(EmptyTextMargin, EmptyTextMargin, -EmptyTextMargin, 0),
                         int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap), FEmptyText);
    }
}

void TVTGrid::updateGeometries()
{
    QTreeView::updateGeometries();
    // An owner's own choice of the bar stays; only the bar the grid shows as needed goes while there are no rows.
    const bool empty = VisibleCount() == 0;
    if (empty && !FSideBarHidden && horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
        // The flag is set before the policy, because changing the policy lays the view out again
        // and can come back into this method. It also records that the grid itself hid the bar, so
        // only then is the bar given back.
        FSideBarHidden = true;
        horizontalScrollBar()->setValue(0);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else if (!empty && FSideBarHidden) {
        FSideBarHidden = false;
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

void TVTGrid::SetEmptyText(const QString &Value)
{
    FEmptyText = Value;
    viewport()->update();
}

void TVTGrid::drawRow(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    QTreeView::drawRow(Painter, Option, Index);
    // Only rows in sight are drawn, so scrolling down is what brings CheckLoadMore the later
    // nodes. The cast is needed because Qt declares drawRow const while loading changes the grid.
    const_cast<TVTGrid *>(this)->CheckLoadMore(FModel->NodeOfRow(Index.row()));
}

// --- keyboard ---

void TVTGrid::keyboardSearch(const QString &)
{
    // The grid's own incremental search replaces the view's type-ahead.
}

void TVTGrid::keyPressEvent(QKeyEvent *Event)
{
    // While a search has a match, Down goes to the next match instead of the next row.
    if (Event->key() == Qt::Key_Down && !FSearchText.isEmpty() && FSearchMatchNode >= 0) {
        SearchNext(true);
        Event->accept();
        return;
    }
    const QString text = Event->text();
    // Shift is not excluded, so capitals can be searched for. A space counts as printable too and
    // therefore goes to the search, not to the view.
    const bool printable = !text.isEmpty() && text[0].isPrint() &&
                           !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable) {
        SearchKey(text);
        // The handler gets a copy after the search has taken the key, so changing it has no effect
        // on the search.
        QString key = text;
        if (OnUTF8KeyPress)
            OnUTF8KeyPress(*this, key);
        Event->accept();
        return;
    }
    // Return is not printable and so gets past the branch above. Without a handler it goes on to
    // the view's own handling.
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && OnUTF8KeyPress) {
        QString key = QStringLiteral("\r");
        OnUTF8KeyPress(*this, key);
        Event->accept();
        return;
    }
    QTreeView::keyPressEvent(Event);
}

void TVTGrid::resizeEvent(QResizeEvent *Event)
{
    QTreeView::resizeEvent(Event);
    // The column widths are settled first, since the header and footer controls are placed by
    // them.
    AdjustAutoSize();
    PlaceColumnControls();
    if (FLoadingPanel->isVisible())
        PlaceLoadingPanel(FPanelDocked);
}

void TVTGrid::scrollContentsBy(int Dx, int Dy)
{
    QTreeView::scrollContentsBy(Dx, Dy);
    // The controls line up with columns, so only sideways scrolling moves them.
    if (Dx != 0)
        PlaceColumnControls();
}
