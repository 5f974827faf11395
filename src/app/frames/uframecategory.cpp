// The category tree frame.
#include "app/frames/uframecategory.h"

#include "app/frames/uCategoryTreeModel.h"
#include "core/uCategoryThread.h"
#include "core/uCategoryTree.h"
#include "core/uConst.h"
#include "core/uConstModes.h"
#include "core/uOrdersData.h"
#include "extensions/udmData.h"

#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{

// Selection colours: the selection blue blended over the window at 200 of 255, and the unfocused selection.
const QColor SelectionColor(83, 170, 255);
const QColor UnfocusedSelectionColor(170, 213, 255);

} // namespace

TfFrameCategory::TfFrameCategory(QWidget *Parent, bool SelectionMode)
    : TfFrameBase(Parent), FTree(std::make_unique<TCategoryTree>()), FSelectionMode(SelectionMode)
{
    setObjectName(QStringLiteral("FRAME_CATEGORY"));
    vstCategory = new QTreeView(this);
    vstCategory->setObjectName(QStringLiteral("vstCategory"));
    vstCategory->setFrameShape(QFrame::NoFrame);
    vstCategory->setHeaderHidden(true);
    // Lets the view take one row's height for all, which keeps a large tree quick; the delegate
    // must therefore give every row the same height.
    vstCategory->setUniformRowHeights(true);
    vstCategory->setRootIsDecorated(true);
    vstCategory->setExpandsOnDoubleClick(true);
    vstCategory->setSelectionBehavior(QAbstractItemView::SelectRows);
    vstCategory->setSelectionMode(QAbstractItemView::SingleSelection);
    vstCategory->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vstCategory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette palette = vstCategory->palette();
    palette.setColor(QPalette::Active, QPalette::Highlight, SelectionColor);
    palette.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, UnfocusedSelectionColor);
    // Unfocused selected text keeps the normal text colour, as white would stand out poorly on the
    // paler highlight.
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Active, QPalette::Text));
    vstCategory->setPalette(palette);

    FModel = new TCategoryTreeModel(*FTree, this);
    vstCategory->setModel(FModel);
    vstCategory->setItemDelegate(new TCategoryTreeDelegate(vstCategory));
    // Connected after setModel, which gives the view a new selection model. Clicks, keys and
    // FocusNode all reach FocusChanged this way.
    connect(vstCategory->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &Current) { FocusChanged(FModel->NodeOf(Current)); });
    FTree->OnRepaint = [this] { Repaint(); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vstCategory);
}

TfFrameCategory::~TfFrameCategory()
{
    // A selection tree starts no count of its own, and the stop call names no tree, so stopping
    // here would end the main window's count.
    if (!FSelectionMode)
        StopCategoryThread(false);
}

void TfFrameCategory::SetImages(TImageList *Images)
{
    FModel->SetImages(Images);
}

void TfFrameCategory::SetCheckBoxes(bool Value)
{
    if (Value != FModel->CheckBoxes())
        FModel->SetCheckBoxes(Value);
}

void TfFrameCategory::LoadTree(int SelectId)
{
    FFocusedRow = nullptr;
    // Cleared along with the row: a new node may get the address of a freed one, and FocusChanged
    // would then take it for the node already focused and tell nobody.
    FLastFocused = nullptr;
    FFavoritesRow = FGeneralListRow = nullptr;
    FGeneralListNode = nullptr;
    if (!FSelectionMode)
        StopCategoryThread(false);

    TCategoryNode *found = nullptr;
    // The count was stopped above because it works on the nodes that Clear removes. Clearing and
    // filling stay between BeginRebuild and EndRebuild, since the view holds indexes to the old
    // nodes.
    FModel->BeginRebuild();
    FTree->Clear();
    TCategoryTreeOptions options = TCategoryTreeOptions::FromAppConst(FSelectionMode);
    // In the main window the fill leaves out the general list's count; StartGeneralListCount is
    // called for it below, in search mode 1 only.
    options.CountGeneralListLater = !FSelectionMode;
    found = FillCategoryTree(*FTree, options, SelectId);
    FModel->EndRebuild();
    if (!FSelectionMode && options.SearchMode == 1)
        StartGeneralListCount(*FTree, options.CategoryVariantId);
    // Either special node may be absent from the tree; its pointer then stays null, which the
    // users of these fields check for.
    if (TCategoryNode *node = FTree->FindNodeById(ciFavorites))
        FFavoritesRow = node->Row();
    if ((FGeneralListNode = FTree->FindNodeById(ciGeneralList)))
        FGeneralListRow = FGeneralListNode->Row();

    // Comes after the special pointers are set, because the owner's handler runs inside this call
    // and may ask for StartNode. When the fill found no node, nothing is focused here and the
    // caller can choose one.
    FocusNode(found);
    if (!FSelectionMode) {
        StartCategoryThread(*FTree);
        return;
    }
    // Opens the selected node and each of its ancestors up to the root, so that its children show
    // at once.
    for (TCategoryNode *node = found; node; node = node->Parent())
        vstCategory->expand(FModel->IndexOf(node));
}

TCategoryDataClass *TfFrameCategory::GetSelectedCategory() const
{
    return FFocusedRow;
}

TCategoryNode *TfFrameCategory::FindNodeById(int Id) const
{
    return FTree->FindNodeById(Id);
}

TCategoryNode *TfFrameCategory::StartNode() const
{
    // In full-text search the node is the search result, empty until something is searched.
    if (FGeneralListNode && AppConst->SearchMode() == smCatalogFilter)
        return FGeneralListNode;
    // Walks the tree in its own order; rows with an id of 0 or below are passed over, as they are
    // not catalog categories.
    for (TCategoryNode *node = FTree->First(); node; node = FTree->Next(node))
        if (node->Row()->ID() > 0)
            return node;
    return nullptr;
}

void TfFrameCategory::FocusNode(TCategoryNode *Node)
{
    if (!Node)
        return;
    const QModelIndex index = FModel->IndexOf(Node);
    // The change signal fires inside this call, so the owner has already handled the new node when
    // the scrolling happens.
    vstCategory->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    vstCategory->scrollTo(index);
}

void TfFrameCategory::FocusChanged(TCategoryNode *Node)
{
    // A null node, as for an invalid index, keeps the former focus, and the same node twice in a
    // row is reported once.
    if (!Node || Node == FLastFocused)
        return;
    FLastFocused = Node;
    // Set before the handler is called, so that GetSelectedCategory and "categoryid" already give
    // the new node there.
    FFocusedRow = Node->Row();
    if (FOnChange)
        FOnChange(this);
}

void TfFrameCategory::RefreshFavoritesCount()
{
    if (!FFavoritesRow)
        return;
    // Counted afresh rather than stepped up or down, so one call serves additions, removals and
    // whole orders alike.
    FFavoritesRow->SetProductCount(CountFavorites());
    Repaint();
}

void TfFrameCategory::Repaint()
{
    // A scroll area draws its content on the viewport, so that is the widget to update; no model
    // signal is sent.
    vstCategory->viewport()->update();
}

void TfFrameCategory::Notify(int Code, QObject *)
{
    switch (Code) {
    case fmFavoriteAdded:
    case fmFavoriteRemoved:
    case fmOrderToFavorites:
        RefreshFavoritesCount();
        break;
    case fmShowGeneralList:
        FocusNode(FGeneralListNode);
        break;
    case fmPricesChanged:
        // Prices, stock or customer changed: rows kept for any category are stale now.
        for (TCategoryNode *node = FTree->First(); node; node = FTree->Next(node))
            node->Row()->ClearKeptRows();
        // The nodes stay as they are, and with them the focus; only the counting runs again.
        StartCategoryThread(*FTree);
        break;
    case fmCartCustomerChanged:
        // The one notification that replaces the nodes: node and row pointers taken from this
        // frame earlier are no longer valid after it.
        LoadTree(-1);
        break;
    case fmRepaintCounts:
        Repaint();
        break;
    case fmSearchNodeChanged:
        if (FGeneralListRow)
            FGeneralListRow->ClearKeptRows();
        break;
    default:
        break;
    }
}

int TfFrameCategory::GetIntValue(const QString &Name)
{
    // The name is matched without regard to case; any other name goes to the base frame.
    if (Name.compare(QLatin1String("categoryid"), Qt::CaseInsensitive) == 0)
        return FFocusedRow ? FFocusedRow->ID() : -1;
    return TfFrameBase::GetIntValue(Name);
}

TfFrameCategory *CreateFrameCategory(QWidget *Parent, TCategoryChangeEvent OnChange)
{
    auto *frame = new TfFrameCategory(Parent, false);
    frame->SetImages(dmData ? dmData->Icons16 : nullptr);
    // Set before LoadTree so that the first focus is reported too. The handler then runs before
    // this function has returned, so it must use its Sender argument, not the variable that will
    // receive the frame.
    frame->SetOnChange(std::move(OnChange));
    frame->LoadTree(AppConst->SelectedCategoryId());
    // The product list opens with the list the user left, or, without one (a first start, a category the new
    // catalog no longer has), with the general list: it never waits empty for a click.
    if (!frame->GetSelectedCategory())
        frame->FocusNode(frame->StartNode());
    return frame;
}

TfFrameCategory *CreateFrameCategorySelect(QWidget *Parent, TCategoryChangeEvent OnChange, bool CheckBoxes)
{
    auto *frame = new TfFrameCategory(Parent, true);
    frame->SetImages(dmData ? dmData->Icons16 : nullptr);
    frame->SetOnChange(std::move(OnChange));
    frame->SetCheckBoxes(CheckBoxes);
    // As in the main tree, the handler is already set and can be called during this load; the
    // check boxes are also settled before the nodes are made.
    frame->LoadTree(-1);
    return frame;
}
