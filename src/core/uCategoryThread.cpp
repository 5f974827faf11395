// The product count thread of the category tree.
#include "core/uCategoryThread.h"

#include "core/uAppEnv.h"
#include "core/uCatalogHelpers.h"
#include "core/uCatalogUsers.h"
#include "core/uCategoryTree.h"
#include "core/uConst.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uProductListSQL.h"

#include <QHash>

namespace
{

// The running count; read and written on the main thread only.
TCategoryThread *RunningCount = nullptr;
// The general list's last count; main thread.
int CatalogProducts = 0;

} // namespace

// One grouped statement replaces a count per category. A product linked to two categories counts
// in both, and a category without matching products returns no row, which Execute reads as 0. In
// SQLite, cross join also fixes the loop order, with products as the outer table. Stock goes into
// the SQL as a column name, so it must have been checked beforehand, as the thread's constructor
// does.
QString CategoryCountSQL(const QString &Stock)
{
    QString sql = QStringLiteral("select p2c.category_id, count(p._id) from products p cross join product_to_category "
                                 "p2c on (p2c.product_id = p._id) ");
    if (!Stock.isEmpty())
        sql += QStringLiteral(" where (p.") + ProductColumnSQL(Stock) + QStringLiteral("<>0)");
    return sql + QStringLiteral(" group by p2c.category_id");
}

void StartCategoryThread(TCategoryTree &Tree)
{
    if (AppConst->CountProducts() != 1)
        return;
    // The earlier count is only asked to end, so it may still be running when the new one takes
    // its place in RunningCount.
    StopCategoryThread(false);
    RunningCount = TCategoryThread::Create(Tree);
}

void StopCategoryThread(bool Wait)
{
    if (RunningCount)
        RunningCount->Terminate();
    // The wait ends when the thread's destructor clears RunningCount, not as soon as Terminate is
    // called.
    if (Wait)
        WaitWhile([] { return RunningCount != nullptr; }, 10);
}

bool CategoryThreadRunning()
{
    return RunningCount != nullptr;
}

void StartGeneralListCount(TCategoryTree &Tree, int VariantId)
{
    // The guard and generation are taken before the worker starts; the worker touches the tree
    // only inside Synchronize.
    const TSyncGuard guard(Tree.AliveToken());
    TCategoryTree *tree = &Tree;
    const quint64 generation = Tree.Generation();
    RunInThread([guard, tree, generation, VariantId](TAnonymousThread &thread) {
        int count = 0;
        try {
            // A catalog installation waits for the count, which ends by itself.
            const TCatalogUse catalogUse([&thread] { thread.Terminate(); });
            // The catalog registration ends with the try block, so it is no longer held while the
            // thread waits in Synchronize.
            count = CountProductsOfVariant(VariantId);
        } catch (...) {
            return; // the row keeps no count, as when the statement fails on the main thread
        }
        if (thread.Terminated())
            return;
        thread.Synchronize(guard, [&] {
            // A changed generation means the count was started for an earlier state of the tree,
            // so both the row and CatalogProducts are left alone.
            if (tree->Generation() != generation)
                return;
            CatalogProducts = count;
            if (TCategoryNode *node = tree->FindNodeById(ciGeneralList)) {
                node->Row()->SetProductCount(count);
                tree->Repaint();
            }
        });
    });
}

int CountedCatalogProducts()
{
    return CatalogProducts;
}

TCategoryThread *TCategoryThread::Create(TCategoryTree &Tree)
{
    return Started(std::unique_ptr<TCategoryThread>(new TCategoryThread(Tree)));
}

TCategoryThread::TCategoryThread(TCategoryTree &Tree)
    : FTree(&Tree), FGuard(Tree.AliveToken()), FGeneration(Tree.Generation())
{
    SetFreeOnTerminate(true);
    // Column names are checked on the main thread, where the application constants live.
    if (AppConst->HideOutOfStock())
        FStock = CheckedStockColumn(AppConst->StockField(), ProductColumns());
}

TCategoryThread::~TCategoryThread()
{
    // A replaced thread can be destroyed after its successor has started; without this test it
    // would clear the successor's pointer.
    if (RunningCount == this)
        RunningCount = nullptr;
}

bool TCategoryThread::TreeUsable() const
{
    // Called from inside Synchronize, so the answer still holds for the tree access that follows
    // it in the same block.
    return !Terminated() && FTree->Generation() == FGeneration;
}

bool TCategoryThread::TakeNext(TCategoryNode *&Node, int &Id, int &DirType, bool &Special)
{
    // Stays false if the synchronized block does not run or returns early, which ends the walk in
    // Execute.
    bool taken = false;
    Synchronize(FGuard, [&] {
        if (!TreeUsable())
            return;
        // A null Node starts at the first node; after that, the node from the previous call is the
        // position to go on from.
        Node = Node ? FTree->Next(Node) : FTree->First();
        taken = Node != nullptr;
        if (!taken)
            return;
        TCategoryDataClass *row = Node->Row();
        Id = row->ID();
        DirType = row->DirType();
        Special = Id == ciFavorites || Id == ciGeneralList;
    });
    return taken;
}

bool TCategoryThread::Store(TCategoryNode *Node, int Count)
{
    bool stored = false;
    Synchronize(FGuard, [&] {
        if (!TreeUsable())
            return;
        stored = true;
        TCategoryDataClass *row = Node->Row();
        const int id = row->ID();
        // The favourites and general list rows keep the counts they already have; the 0 that
        // Execute passes for them is not stored.
        if (id != ciFavorites && id != ciGeneralList)
            row->SetProductCount(Count);
        // Adds the row's count to each ancestor: children with 5 and 3 bring a directory from 0 to
        // 8, and its own parent gains 8 too. A parent has to be visited before its children, since
        // storing its own count later would overwrite the sum.
        if (row->DirType() != cdtNotInParents)
            for (TCategoryNode *parent = Node->Parent(); parent; parent = parent->Parent())
                parent->Row()->SetProductCount(parent->Row()->ProductCount() + row->ProductCount());
        // Repainting in batches spares a repaint per row; the last incomplete batch is covered by
        // the Repaint at the end of Execute.
        if (++FProcessed >= RepaintEvery) {
            FTree->Repaint();
            FProcessed = 0;
        }
    });
    return stored;
}

void TCategoryThread::Repaint()
{
    Synchronize(FGuard, [&] {
        if (TreeUsable())
            FTree->Repaint();
    });
}

void TCategoryThread::Execute()
{
    try {
        // A catalog installation stops the count before it replaces the catalog file.
        const TCatalogUse catalogUse([this] { Terminate(); });
        // All counts are read into the hash first and the query is closed by the inner block, so
        // the walk over the tree runs no SQL. Each step then takes a node and stores its count in
        // two separate synchronized calls, which lets the main thread work in between.
        QHash<int, int> counts;
        {
            auto query = NewCatalogQuery();
            query->SetSQL(CategoryCountSQL(FStock));
            query->Open();
            for (; !query->Eof() && !Terminated(); query->Next())
                counts.insert(query->AsInteger(0), query->AsInteger(1));
        }
        TCategoryNode *node = nullptr;
        int id = 0, dirType = 0;
        bool special = false;
        while (!Terminated() && TakeNext(node, id, dirType, special)) {
            // Directories start at 0 because their total is built up by Store from the rows below
            // them.
            const int count = !special && dirType != cdtDirectory ? counts.value(id, 0) : 0;
            // False means that the count was terminated or the tree has changed, so node may no
            // longer be valid and must not be used for another step.
            if (!Store(node, count))
                break;
        }
        Repaint();
    } catch (...) {
        // A failing count ends quietly; the counts stored so far stay.
    }
}
