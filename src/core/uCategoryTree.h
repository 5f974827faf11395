// The category tree's nodes and how they are filled from the catalog: the special nodes (favourites, general list
// or search result, the selection root), the categories by their levels, and each parent's sub-category id list.
// No drawing here: the category tree frame shows a TCategoryTree through a model of its own.
#pragma once

#include "core/ucategorydata.h"

#include <functional>
#include <memory>
#include <vector>

class TNativeQuery;

// One node: its row (owned) and its sub-nodes.
class TCategoryNode
{
public:
    TCategoryDataClass *Row() const { return FRow.get(); }
    TCategoryNode *Parent() const { return FParent; }
    int ChildCount() const { return int(FChildren.size()); }
    TCategoryNode *Child(int Index) const { return FChildren[std::size_t(Index)].get(); }
    // Position among its parent's sub-nodes (or among the top-level nodes).
    int Index() const { return FIndex; }
    // Number of nodes above it (0 for a top-level node).
    int Depth() const;

    // Check state of the selection mode: 0 unchecked, 1 partly checked, 2 checked. Nodes start checked.
    int CheckState = 2;

private:
    friend class TCategoryTree;
    std::unique_ptr<TCategoryDataClass> FRow;
    TCategoryNode *FParent = nullptr;
    std::vector<std::unique_ptr<TCategoryNode>> FChildren;
    int FIndex = 0;
};

class TCategoryTree
{
public:
    TCategoryTree();
    ~TCategoryTree();
    TCategoryTree(const TCategoryTree &) = delete;
    TCategoryTree &operator=(const TCategoryTree &) = delete;

    // Appends a node with Row as the last sub-node of Parent (a top-level node when Parent is null).
    TCategoryNode *AddChild(TCategoryNode *Parent, std::unique_ptr<TCategoryDataClass> Row);
    // Frees every node and its row. Callers stop a running product count first (StopCategoryThread).
    void Clear();

    int TopCount() const { return int(FTop.size()); }
    TCategoryNode *Top(int Index) const { return FTop[std::size_t(Index)].get(); }
    // Every node in tree order (each node before its sub-nodes), whether expanded or not.
    TCategoryNode *First() const;
    TCategoryNode *Next(const TCategoryNode *Node) const;
    // The first node in tree order whose row id is Id, or null.
    TCategoryNode *FindNodeById(int Id) const;
    // Checks or unchecks a node with all its sub-nodes (State 0 or 2); each parent above it then becomes checked
    // when all its sub-nodes are, unchecked when none is, and partly checked otherwise.
    void SetCheckState(TCategoryNode *Node, int State);
    // Changes every time the nodes are rebuilt or cleared: a product count holds on to the generation it walks.
    quint64 Generation() const { return FGeneration; }

    // Told after counts changed, so that a view repaints (main thread).
    std::function<void()> OnRepaint;
    void Repaint() const;

    // Guards calls from worker threads into the tree: they are dropped once the tree is gone.
    const std::shared_ptr<int> &AliveToken() const { return FAlive; }

private:
    std::vector<std::unique_ptr<TCategoryNode>> FTop;
    quint64 FGeneration = 0;
    std::shared_ptr<int> FAlive;
};

// What the tree shows besides the categories.
struct TCategoryTreeOptions {
    bool SelectionMode = false; // the catalog report's choice: every category under the root "Разделы каталога"
    bool FavoritesEnabled = false;
    QString FavoritesTitle;
    bool CountProducts = false; // product counting is on
    int SearchMode = 0;         // 0 none, 1 catalog filter, 2 full-text search
    QString GeneralListTitle;
    int CategoryVariantId = -1; // -1 every category
    // The general list's count is left to the caller (who counts on a thread of its own, StartGeneralListCount).
    bool CountGeneralListLater = false;

    // The options of the application constants.
    static TCategoryTreeOptions FromAppConst(bool SelectionMode);
};

// The statement of the tree's category rows for a category variant (-1: every category).
QString CategoryTreeNodesSQL(int VariantId);

// Fills an empty tree: the special nodes, then the categories that Query reads with CategoryTreeNodesSQL, nested by
// their levels, each parent with its sub-category id list. Returns the node to focus: the node whose id is SelectId
// (the root in selection mode), or null. A failure while reading ends the filling quietly with the nodes made so far.
TCategoryNode *FillCategoryTree(TCategoryTree &Tree, TNativeQuery &Query, const TCategoryTreeOptions &Options,
                                int SelectId);
// The same with a new catalog query.
TCategoryNode *FillCategoryTree(TCategoryTree &Tree, const TCategoryTreeOptions &Options, int SelectId);

// The titles of the special nodes.
QString SearchResultTitle();          // "Результат поиска"
QString CategorySelectionRootTitle(); // "Разделы каталога"
