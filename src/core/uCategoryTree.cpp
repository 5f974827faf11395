// The category tree's nodes and their filling from the catalog.
#include "core/uCategoryTree.h"

#include "core/uAppEnv.h"
#include "core/uCatalogHelpers.h"
#include "core/uConst.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "core/uResourceStrings.h"
#include "platform/uExceptions.h"

namespace
{

const TResourceString ssearchcategory("uframecategory.ssearchcategory", "Результат поиска");
const TResourceString sSelectionRoot("uframecategory.sselectionroot", "Разделы каталога");

} // namespace

QString SearchResultTitle()
{
    return ssearchcategory.Text();
}

QString CategorySelectionRootTitle()
{
    return sSelectionRoot.Text();
}

int TCategoryNode::Depth() const
{
    int depth = 0;
    for (const TCategoryNode *node = FParent; node; node = node->FParent)
        ++depth;
    return depth;
}

// The number inside the token carries no meaning; what counts is how long the token lives. Whoever
// watches the tree through AliveToken should hold a weak pointer, since a shared copy would keep
// the token alive after the tree is gone.
TCategoryTree::TCategoryTree() : FAlive(std::make_shared<int>(0)) {}

// Members are destroyed in reverse order of declaration, so FAlive, declared last, goes first: a
// weak pointer to the token has expired before the nodes in FTop are freed. Keep that order when
// adding members.
TCategoryTree::~TCategoryTree() = default;

TCategoryNode *TCategoryTree::AddChild(TCategoryNode *Parent, std::unique_ptr<TCategoryDataClass> Row)
{
    auto node = std::make_unique<TCategoryNode>();
    node->FRow = std::move(Row);
    node->FParent = Parent;
    std::vector<std::unique_ptr<TCategoryNode>> &siblings = Parent ? Parent->FChildren : FTop;
    // The index is set once, here. It stays right because nodes are only appended and are freed
    // all together by Clear; removing or reordering single nodes would have to renumber the
    // siblings, as Next relies on it.
    node->FIndex = int(siblings.size());
    siblings.push_back(std::move(node));
    return siblings.back().get();
}

void TCategoryTree::Clear()
{
    // A holder of node pointers compares generations to learn that its pointers are stale, as the
    // pointers themselves cannot tell. AddChild leaves the number alone.
    ++FGeneration;
    FTop.clear();
}

TCategoryNode *TCategoryTree::First() const
{
    return FTop.empty() ? nullptr : FTop.front().get();
}

TCategoryNode *TCategoryTree::Next(const TCategoryNode *Node) const
{
    if (!Node)
        return nullptr;
    if (!Node->FChildren.empty())
        return Node->FChildren.front().get();
    // Without sub-nodes the walk climbs until some ancestor-or-self has a following sibling. With
    // A holding B and C, and B holding D, the order is A, B, D, C: after D, the climb stops at B,
    // whose next sibling is C. No state is kept between calls, so a walk can resume from any live
    // node.
    for (const TCategoryNode *node = Node; node; node = node->FParent) {
        const auto &siblings = node->FParent ? node->FParent->FChildren : FTop;
        if (node->FIndex + 1 < int(siblings.size()))
            return siblings[std::size_t(node->FIndex + 1)].get();
    }
    return nullptr;
}

TCategoryNode *TCategoryTree::FindNodeById(int Id) const
{
    // A linear walk over the whole tree. Special nodes are found too, as their ids are compared
    // like those of categories.
    for (TCategoryNode *node = First(); node; node = Next(node))
        if (node->Row() && node->Row()->ID() == Id)
            return node;
    return nullptr;
}

void TCategoryTree::SetCheckState(TCategoryNode *Node, int State)
{
    if (!Node)
        return;
    // An explicit stack replaces recursion, so the depth of the tree does not matter. The order of
    // visits is irrelevant because every node gets the same State.
    std::vector<TCategoryNode *> open{Node};
    while (!open.empty()) {
        TCategoryNode *node = open.back();
        open.pop_back();
        node->CheckState = State;
        for (auto &child : node->FChildren)
            open.push_back(child.get());
    }
    // Parents are worked out from the bottom up, as each one reads the fresh state of the child
    // below it. Child states 2, 2, 1 give neither all nor none, so the parent becomes 1, and so
    // does every parent above it.
    for (TCategoryNode *parent = Node->FParent; parent; parent = parent->FParent) {
        bool all = true, none = true;
        for (const auto &child : parent->FChildren) {
            all = all && child->CheckState == 2;
            none = none && child->CheckState == 0;
        }
        parent->CheckState = all ? 2 : none ? 0 : 1;
    }
}

void TCategoryTree::Repaint() const
{
    if (OnRepaint)
        OnRepaint();
}

TCategoryTreeOptions TCategoryTreeOptions::FromAppConst(bool SelectionMode)
{
    TCategoryTreeOptions options;
    options.SelectionMode = SelectionMode;
    options.FavoritesEnabled = AppConst->FavoritesEnabled();
    options.FavoritesTitle = AppConst->FavoritesTitle();
    options.CountProducts = AppConst->CountProducts() == 1;
    options.SearchMode = AppConst->SearchMode();
    options.GeneralListTitle = AppConst->GeneralListTitle();
    options.CategoryVariantId = AppConst->CategoryVariantId();
    return options;
}

QString CategoryTreeNodesSQL(int VariantId)
{
    // FillCategoryTree reads these columns by position (0, 1, 2, 5, 6, 7), so a column may be
    // added only at the end. Nesting comes from flevel and the row order alone, not from fparent:
    // forder has to list each category right before its sub-categories.
    QString sql = QStringLiteral("select c._id, c.fname, c.flevel, c.fparent, c.fpcount,c.fimageindex, c.fprodvidlist, "
                                 "c.fdirtype from category c ");
    // The where condition on variant_id also drops categories without an entry for the variant, so
    // the left join works like an inner join here.
    if (VariantId != -1)
        sql +=
            QStringLiteral(" left  join variant_to_category vc on(c._id = vc.category_id ) where (vc.variant_id = ") +
            QString::number(VariantId) + QStringLiteral(") ");
    return sql + QStringLiteral(" order by c.forder, c.flevel");
}

namespace
{

std::unique_ptr<TCategoryDataClass> NewCategoryRow(int Id, const QString &Name, int ImageIndex, int ViewId,
                                                   qint16 DirType)
{
    auto row = std::make_unique<TCategoryDataClass>();
    row->SetID(Id);
    row->SetName(Name);
    row->SetImageIndex(ImageIndex);
    row->SetViewId(ViewId);
    row->SetDirType(DirType);
    return row;
}

// The level stack of the filling. Each open parent remembers the level of its sub-categories, so a level that
// jumps by more than one, or a first row below level 1, never closes more parents than were opened.
class TLevelFill
{
public:
    TLevelFill(TCategoryTree &Tree, TCategoryNode *Root) : FTree(Tree), FRoot(Root) {}

    void Add(int Id, const QString &Name, int Level, int ImageIndex, int ViewId, qint16 DirType)
    {
        // A deeper level opens the previous row as parent. Levels 1, 2, 2, 1 put rows two and
        // three under row one, and row four back beside it. If the very first row is already
        // deeper than 1 there is no previous row, and it goes directly under FRoot.
        if (Level > CurrentLevel() && FPrevious) {
            FOpen.push_back({FPrevious, Level});
            FRunning.clear();
        } else if (Level < CurrentLevel()) {
            while (!FOpen.empty() && FOpen.back().ChildLevel > Level)
                CloseLevel();
        }
        FRunning += QLatin1Char(',') + QString::number(Id);
        // FRoot is null outside selection mode, which makes AddChild append a top-level node.
        TCategoryNode *parent = FOpen.empty() ? FRoot : FOpen.back().Node;
        FPrevious = FTree.AddChild(parent, NewCategoryRow(Id, Name, ImageIndex, ViewId, DirType));
    }

    void CloseAll()
    {
        while (!FOpen.empty())
            CloseLevel();
    }

private:
    struct TOpenParent {
        TCategoryNode *Node;
        int ChildLevel;
    };

    // With no parent open, rows are expected at level 1.
    int CurrentLevel() const { return FOpen.empty() ? 1 : FOpen.back().ChildLevel; }

    // The parent on top gets itself and everything read below it; the parent under it (a real category) adds that.
    void CloseLevel()
    {
        TCategoryDataClass *closed = FOpen.back().Node->Row();
        closed->SetSubCategoryIds(closed->SubCategoryIds() + QLatin1Char(',') + QString::number(closed->ID()) +
                                  FRunning);
        FRunning = closed->SubCategoryIds();
        FOpen.pop_back();
        if (!FOpen.empty()) {
            TCategoryDataClass *parent = FOpen.back().Node->Row();
            parent->SetSubCategoryIds(parent->SubCategoryIds() + FRunning);
            FRunning = parent->SubCategoryIds();
        }
    }

    TCategoryTree &FTree;
    TCategoryNode *FRoot;
    TCategoryNode *FPrevious = nullptr;
    std::vector<TOpenParent> FOpen;
    QString FRunning;
};

} // namespace

TCategoryNode *FillCategoryTree(TCategoryTree &Tree, TNativeQuery &Query, const TCategoryTreeOptions &Options,
                                int SelectId)
{
    TCategoryNode *root = nullptr;
    // The root is handed to the level fill only as the parent of outermost rows. It is never
    // opened as a level, so its own row gets no sub-category id list.
    if (Options.SelectionMode)
        root = Tree.AddChild(nullptr, NewCategoryRow(ciSelectionRoot, CategorySelectionRootTitle(), 0, -1, 0));
    TLevelFill fill(Tree, root);
    try {
        if (!Options.SelectionMode && Options.FavoritesEnabled) {
            // Special nodes bypass the level fill, so they never become a parent of categories.
            // Being appended first, they stand above them.
            TCategoryNode *node = Tree.AddChild(nullptr, NewCategoryRow(ciFavorites, Options.FavoritesTitle, 4, -1, 0));
            if (Options.CountProducts)
                node->Row()->SetProductCount(CountFavorites());
        }
        if (!Options.SelectionMode && Options.SearchMode > 0) {
            // Mode 1 shows the general list with its configured title and a count; a higher mode
            // shows the search result title and no count.
            const bool filter = Options.SearchMode == 1;
            TCategoryNode *node = Tree.AddChild(
                nullptr,
                NewCategoryRow(ciGeneralList, filter ? Options.GeneralListTitle : SearchResultTitle(), 2, -1, 0));
            if (filter && !Options.CountGeneralListLater)
                node->Row()->SetProductCount(CountProductsOfVariant(Options.CategoryVariantId));
        }
        Query.SetSQL(CategoryTreeNodesSQL(Options.CategoryVariantId));
        Query.Open();
        for (; !Query.Eof(); Query.Next())
            fill.Add(Query.AsInteger(0), Query.AsString(1), Query.AsInteger(2), Query.AsInteger(5), Query.AsInteger(6),
                     qint16(Query.AsInteger(7)));
        Query.Close();
    } catch (const Exception &) {
        // A damaged catalog or local database ends the filling: the nodes made so far stay.
    }
    // Runs after a failed read as well, so that parents still open at that moment get their id
    // lists too.
    fill.CloseAll();
    return Options.SelectionMode ? root : Tree.FindNodeById(SelectId);
}

TCategoryNode *FillCategoryTree(TCategoryTree &Tree, const TCategoryTreeOptions &Options, int SelectId)
{
    auto query = NewCatalogQuery();
    return FillCategoryTree(Tree, *query, Options, SelectId);
}
