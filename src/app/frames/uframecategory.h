// TfFrameCategory: the category tree frame. In the main window it shows the favourites, the general list (or the
// search result) and the catalog's categories with their product counts, and tells its owner which node is focused;
// in the selection mode (the catalog report's choice) every category hangs under one root, with check boxes when
// asked for, and nothing is counted.
#pragma once

#include "app/frames/uFrameBase.h"

#include <functional>
#include <memory>

class QTreeView;
class TCategoryDataClass;
class TCategoryNode;
class TCategoryTree;
class TCategoryTreeModel;
class TImageList;
class TfFrameCategory;

// Told when the user (or the program) focuses another node; Sender is the frame.
using TCategoryChangeEvent = std::function<void(TfFrameCategory *Sender)>;

class TfFrameCategory : public TfFrameBase
{
    Q_OBJECT

public:
    TfFrameCategory(QWidget *Parent, bool SelectionMode);
    // Asks a running product count to stop (main-window mode) before the nodes go.
    ~TfFrameCategory() override;

    // Rebuilds the whole tree; the node whose id is SelectId (the root in the selection mode) becomes focused and
    // selected. In the main window the product count starts afresh.
    void LoadTree(int SelectId);
    // The row of the focused node, or null.
    TCategoryDataClass *GetSelectedCategory() const;
    TCategoryNode *FindNodeById(int Id) const;
    // The node a product list opens with when no category is remembered: the general list when the tree has it (not
    // the search result of full-text search), else the first category; null for a tree without categories.
    TCategoryNode *StartNode() const;
    // Focuses and selects a node (null: nothing changes) and scrolls it into view.
    void FocusNode(TCategoryNode *Node);
    const TCategoryChangeEvent &OnChange() const { return FOnChange; }
    void SetOnChange(TCategoryChangeEvent Handler) { FOnChange = std::move(Handler); }
    // Check boxes of the selection mode on or off.
    void SetCheckBoxes(bool Value);
    // The favourites node's count becomes the number of favourites.
    void RefreshFavoritesCount();
    // 103-105 favourites count, 108 focus the general list, 111 count again, 112 rebuild, 113 repaint, 115 drop the
    // general list's kept rows.
    void Notify(int Code, QObject *Data) override;
    // "categoryid": the id of the focused node's category (-1 none).
    int GetIntValue(const QString &Name) override;

    // The 16-pixel pictures of the nodes.
    void SetImages(TImageList *Images);
    bool SelectionMode() const { return FSelectionMode; }
    TCategoryTree &Tree() const { return *FTree; }
    TCategoryTreeModel *Model() const { return FModel; }

    QTreeView *vstCategory;

private:
    void FocusChanged(TCategoryNode *Node);
    void Repaint();

    std::unique_ptr<TCategoryTree> FTree;
    TCategoryTreeModel *FModel;
    bool FSelectionMode;
    TCategoryChangeEvent FOnChange;
    TCategoryNode *FLastFocused = nullptr;
    TCategoryDataClass *FFocusedRow = nullptr;
    // Special rows and node of the current tree (null until made by the fill).
    TCategoryDataClass *FFavoritesRow = nullptr;
    TCategoryDataClass *FGeneralListRow = nullptr;
    TCategoryNode *FGeneralListNode = nullptr;
};

// The main window's tree on Parent, showing the last selected category.
TfFrameCategory *CreateFrameCategory(QWidget *Parent, TCategoryChangeEvent OnChange);
// The selection mode's tree on Parent.
TfFrameCategory *CreateFrameCategorySelect(QWidget *Parent, TCategoryChangeEvent OnChange, bool CheckBoxes);
