// Product counts of the category tree, counted in the background: one thread counts the products of every category
// with one statement on a connection of its own, then walks the tree depth first, storing each category's count and
// adding it to the category's parents. It touches the tree only on the main thread, through synchronous calls that do
// nothing once it was asked to stop.
#pragma once

#include "platform/uThread.h"

#include <QString>
#include <memory>

class TCategoryTree;
class TCategoryNode;
class TNativeQuerySqlite3;

// Starts counting the products of every category of Tree when product counting is on (local constant
// CountProducts = 1). A count still running is asked to stop, without waiting for it. Main thread.
void StartCategoryThread(TCategoryTree &Tree);
// Asks the running count to stop; with Wait it also waits until the thread has ended (running pending synchronous
// calls meanwhile). Main thread.
void StopCategoryThread(bool Wait);
// True while a count thread exists (main thread).
bool CategoryThreadRunning();
// Counts the products of the catalog variant VariantId (-1 every product) on a thread of its own and gives the count
// to Tree's general-list row, unless the tree was rebuilt or freed meanwhile. The count of a large catalog takes a
// while, so that the window is not kept waiting for it. Main thread.
void StartGeneralListCount(TCategoryTree &Tree, int VariantId);
// The products the last general-list count found (0 before one ended).
int CountedCatalogProducts();

// The statement counting the products of every category at once, a row (category id, count) per category that has
// products; Stock is a checked stock column, empty when out-of-stock products are not hidden. It reads the products
// in their stored order and looks up their categories, rather than looking up the product of every category entry.
QString CategoryCountSQL(const QString &Stock);

class TCategoryThread : public TThread
{
public:
    // Made on the main thread; the thread frees itself when it ends.
    static TCategoryThread *Create(TCategoryTree &Tree);
    ~TCategoryThread() override;

    // Repaint the tree after this many processed nodes (and at the end).
    static constexpr int RepaintEvery = 11;

protected:
    void Execute() override;

private:
    explicit TCategoryThread(TCategoryTree &Tree);
    // The node after Node in tree order (the first one for null), read on the main thread: false when the thread
    // was asked to stop or the tree is gone or was rebuilt.
    bool TakeNext(TCategoryNode *&Node, int &Id, int &DirType, bool &Special);
    // Stores the count of Node and adds it to its parents, on the main thread.
    bool Store(TCategoryNode *Node, int Count);
    void Repaint();
    bool TreeUsable() const;

    TCategoryTree *FTree;
    TSyncGuard FGuard;
    quint64 FGeneration;
    QString FStock;
    int FProcessed = 0;
};
