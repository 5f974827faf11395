// Grid loading: refreshing, appending pages, closing, refilling from kept rows, and the stages of a load as the main
// thread handles them.
#include "controls/uLoadingPanel.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridDataThread.h"
#include "controls/uVTGridModel.h"
#include "core/uVTGridDataList.h"

#include <QEvent>
#include <QTimer>

void TVTGrid::SetLoadingImages(TImageList *Images)
{
    FLoadingPanel->SetImages(Images);
}

void TVTGrid::RefreshData(int SelectID)
{
    FDataLoaded = false;
    if (OnGetSQL)
        OnGetSQL(*this, FSQL);
    CancelLoad();
    StartLoad(false, SelectID);
}

void TVTGrid::LoadMoreData()
{
    if (OnGetSQL)
        OnGetSQL(*this, FSQL);
    StartLoad(true, -1);
}

void TVTGrid::StartLoad(bool Append, int SelectID)
{
    auto *load = new TVTGridDataThread(*this, Append, SelectID);
    FDataThread = load;
    load->Start();
}

void TVTGrid::CancelLoad()
{
    if (!FDataThread)
        return;
    FDataThread->Cancel(true);
    FDataThread = nullptr;
}

void TVTGrid::CloseData()
{
    FDataLoaded = false;
    CancelLoad();
    FLoading = false;
    FFirstRowsShown = false;
    HideLoadingPanel();
    // A list is mostly closed to show another: that load's thread frees the rows, as it frees those it replaces.
    FClosedNodes = ClearAndTakeNodes();
    for (auto &column : FColumns) {
        column->SetTag(-1);
        column->SetDataIndex(-1);
    }
    EndAllUpdates();
}

void TVTGrid::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void TVTGrid::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        viewport()->setUpdatesEnabled(true);
}

void TVTGrid::EndAllUpdates()
{
    if (FUpdateCount > 0) {
        FUpdateCount = 0;
        viewport()->setUpdatesEnabled(true);
    }
}

void TVTGrid::ApplyRowHeight()
{
    SetDefaultNodeHeight(GetViewportRowHeight(FIDViewPort));
    AutoRowHeight(true);
}

void TVTGrid::PlaceLoadingPanel(bool Append)
{
    FPanelDocked = Append;
    if (Append) {
        // At the bottom of the rows' area, above a horizontal scroll bar, so that the rows above it stay in view.
        const QRect view = viewport()->geometry();
        FLoadingPanel->setGeometry(view.left(), view.bottom() + 1 - 25, view.width(), 25);
    } else
        FLoadingPanel->setGeometry(rect());
    FLoadingPanel->raise();
}

bool TVTGrid::viewportEvent(QEvent *Event)
{
    if (Event->type() == QEvent::Resize && FPanelDocked && FLoadingPanel->isVisible())
        PlaceLoadingPanel(true);
    return QTreeView::viewportEvent(Event);
}

void TVTGrid::HideLoadingPanel()
{
    FLoadingPanel->StopAnimation();
    FLoadingPanel->hide();
}

void TVTGrid::LoadStarted(TVTGridDataThread &Load)
{
    FDataLoaded = false;
    FLoading = true;
    FFirstRowsShown = false;
    FLoadingPanel->SetText(TLoadingPanel::LoadingText());
    if (!Load.Append()) {
        ClearFieldDefs();
        // A fresh load shows pictures as they are now: one replaced or fetched since the last load is read again.
        if (FPictureCache)
            FPictureCache->Clear();
    }
    PlaceLoadingPanel(Load.Append());
    FLoadingPanel->show();
    FLoadingPanel->StartAnimation();
    BeginUpdate();
    if (!Load.Append()) {
        // The old rows are freed by the load's thread, so a refresh of many rows does not stall the window.
        Load.FOldNodes = std::move(FClosedNodes);
        FClosedNodes.clear();
        for (TVTGridNode &node : ClearAndTakeNodes())
            Load.FOldNodes.push_back(std::move(node));
        ApplyRowHeight();
    }
}

void TVTGrid::LoadProgress(TVTGridDataThread &, int Count)
{
    FTag = Count;
    if (FFirstRowsShown) {
        FLoadingPanel->update();
        return;
    }
    EndUpdate();
    FLoadingPanel->update();
    BeginUpdate();
}

void TVTGrid::MarkCheckBoxes(int FirstNode, int CheckIndex)
{
    if (!FCheckSupport)
        return;
    for (int i = FirstNode; i < FModel->NodeCount(); ++i) {
        TVTGridNode &node = FModel->Node(i);
        node.HasCheckBox = true;
        node.Checked = CheckIndex >= 0 && node.Data->AsInteger(CheckIndex) == 1;
    }
}

void TVTGrid::LoadFirstRows(TVTGridDataThread &, std::vector<std::unique_ptr<TVTGridDataClass>> Rows,
                            std::shared_ptr<TVTGridDataDefs> Defs, std::vector<TVTGridSortKey> SortedBy)
{
    AdoptDefs(std::move(Defs));
    FModel->AppendNodes(std::move(Rows), FMultilines);
    // They come in the grid's order: applying the view does not sort them.
    FRowsSortedBy = std::move(SortedBy);
    MarkCheckBoxes(0, FCheckSupport ? FDefs->IndexByName(QStringLiteral("check_state")) : -1);
    // The rows can be read and painted; the load is still running, so nothing takes them as the whole list (kept
    // rows, paging) and nothing is focused until the done stage.
    FFirstRowsShown = true;
    FDataLoaded = true;
    ApplyViewport(FIDViewPort);
    EndAllUpdates();
    PlaceLoadingPanel(true);
    SetVisibleRows(FModel->NodeCount());
}

void TVTGrid::LoadDone(TVTGridDataThread &Load, std::vector<TVTGridNode> Nodes, std::size_t Placeholders,
                       std::shared_ptr<TVTGridDataDefs> Defs, int CheckIndex, bool NoMorePages,
                       std::vector<TVTGridSortKey> SortedBy, std::vector<int> Permutation)
{
    const bool append = Load.Append();
    // A row the user focused among the first rows stays focused.
    const TVTGridDataClass *userFocus = FFirstRowsShown ? FFocusedData : nullptr;
    // A sort the user chose among the first rows is done again over every row when the view is applied.
    const bool sortKept = !FFirstRowsShown || FRowsSortedBy == SortedBy;
    StopRowJob();
    if (!append) {
        if (FDefs != Defs)
            AdoptDefs(std::move(Defs));
    } else {
        for (std::size_t i = Placeholders; i < Nodes.size(); ++i)
            Nodes[i].Data->SetDefs(FDefs);
    }
    // The columns come before the rows: with no rows yet, building them costs the view nothing. The first rows had
    // them built already.
    if (!append && !FFirstRowsShown) {
        FDataLoaded = true;
        ApplyViewport(FIDViewPort);
    }
    const int first = FModel->NodeCount();
    FModel->AdoptNodes(std::move(Nodes), Placeholders);
    if (!append) {
        // The loader put the rows in the grid's order (those shown first too, in the rare case that the statement
        // read them otherwise).
        if (sortKept && !Permutation.empty() && Permutation.size() == std::size_t(FModel->NodeCount()))
            FModel->Reorder(Permutation);
        FRowsSortedBy = sortKept ? std::move(SortedBy) : std::vector<TVTGridSortKey>();
    } else
        FRowsSortedBy.clear();
    MarkCheckBoxes(first, CheckIndex);
    int focusNode = -1;
    if (Load.SelectID() != -1)
        for (int i = FFirstRowsShown ? 0 : first; i < FModel->NodeCount(); ++i)
            if (FModel->Node(i).Data->ID() == Load.SelectID()) {
                focusNode = i;
                break;
            }
    if (NoMorePages)
        FSavedLoadMoreData = nullptr;
    FLoading = false;
    FFirstRowsShown = false;
    FDataLoaded = true;
    // A sort the user clicked among the first rows, or one that changed while the rows were read, is done over every
    // row (nothing is done when the rows stand in the columns' order already).
    if (!append)
        SortTree();
    CalcTotals();
    EndAllUpdates();
    HideLoadingPanel();
    // A filter the user set while the first rows were shown applies to every row.
    if (!append && FiltersSet())
        ApplyFilters(QString(), -1, 0, FQuickFilterSplit, nullptr);
    if (focusNode < 0 && userFocus)
        for (int i = 0; i < first; ++i)
            if (FModel->Node(i).Data.get() == userFocus) {
                FocusNode(i, false);
                break;
            }
    if (focusNode >= 0)
        FocusNode(focusNode, true);
    else if (!append && FModel->NodeCount() > 0 && !userFocus)
        FocusNode(0, false);
    else if (append && FocusedNode() >= 0)
        scrollTo(FModel->NodeIndex(FocusedNode(), qMax(0, FocusedColumn())), QAbstractItemView::PositionAtCenter);
    struct TRestorePaging {
        TVTGrid &Grid;
        bool Append;
        ~TRestorePaging()
        {
            if (Append)
                Grid.OnLoadMoreData = Grid.FSavedLoadMoreData;
        }
    } restore{*this, append};
    if (OnAfterDataLoad)
        OnAfterDataLoad(*this);
}

void TVTGrid::LoadFailed(TVTGridDataThread &, const QString &Message)
{
    FLoading = false;
    if (FFirstRowsShown) {
        // A failed load leaves no row of its own behind: the load's thread frees them.
        FFirstRowsShown = false;
        FDataLoaded = false;
        FClosedNodes = ClearAndTakeNodes();
    }
    EndAllUpdates();
    FLoadingPanel->StopAnimation();
    FLoadingPanel->SetText(Message);
    PlaceLoadingPanel(false);
    FLoadingPanel->show();
}

void TVTGrid::LoadEnded(TVTGridDataThread &Load)
{
    if (FDataThread == &Load)
        FDataThread = nullptr;
}

void TVTGrid::LoadFromDataList(TVTGridDataClassList &List, int SelectID)
{
    FDataLoaded = false;
    CancelLoad();
    BeginUpdate();
    int focusNode = -1;
    {
        struct TFinish {
            TVTGrid &Grid;
            TVTGridDataClassList &List;
            ~TFinish()
            {
                List.ForgetRows();
                Grid.EndUpdate();
                Grid.FDataLoaded = true;
                Grid.FLoading = false;
                Grid.HideLoadingPanel();
                Grid.ApplyViewport(Grid.FIDViewPort);
            }
        } finish{*this, List};
        FFocusedData = nullptr;
        FModel->ClearNodes();
        ApplyRowHeight();
        ClearFieldDefs();
        for (int i = 0; i < List.FieldDefs().Count(); ++i) {
            const TVTGridData_FieldDef &def = List.FieldDefs().Item(i);
            AddFieldDef(def.Name, def.DataType, def.DateKind, def.IsID);
        }
        std::vector<std::unique_ptr<TVTGridDataClass>> rows = List.TakeRows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i]->SetDefs(FDefs);
            if (focusNode < 0 && SelectID != -1 && rows[i]->ID() == SelectID)
                focusNode = int(i);
        }
        FModel->AppendNodes(std::move(rows), FMultilines);
    }
    if (OnAfterDataLoad)
        OnAfterDataLoad(*this);
    if (focusNode >= 0)
        FocusNode(focusNode, true);
}

void TVTGrid::CheckLoadMore(int NodeIndex)
{
    if (!FDataLoaded || FLoading || !OnLoadMoreData || NodeIndex != FModel->NodeCount() - 1 ||
        FModel->NodeCount() < FLoadMoreLimit)
        return;
    FSavedLoadMoreData = OnLoadMoreData;
    OnLoadMoreData = nullptr;
    // Painting must not change the rows: the page is asked for once the paint is over.
    QTimer::singleShot(0, this, [this] {
        if (FSavedLoadMoreData)
            FSavedLoadMoreData(*this);
        LoadMoreData();
    });
}
