// The category tree row set: reading the categories, ordering them into tree order and their path names.
#include "core/ucategorysql.h"

#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uNativeSQLLite3.h"

#include <QHash>
#include <QSet>

// Reads the category rows through an inner query, then serves them from memory as a row set in
// tree order. Open runs the steps in a fixed order: reading fills the rows and column positions,
// ordering moves the reachable rows into depth-first order and sets their levels, and path
// building relies on parents standing before their children. The cursor is a plain index into the
// finished rows, so moving through them does not touch the database.
QString CategoryTreeSQL(int VariantId)
{
    QString sql = QStringLiteral("select c._id as fid, c.fname, c.flevel, c.fparent, c.fpcount,c.fimageindex, "
                                 "c.fprodvidlist, c.fdirtype, 0 as check_state , 0 as ftag, '' as fpathname  "
                                 "from category c ");
    // The condition on vc.variant_id drops categories without a matching link row, since null
    // never equals the id, so the left join selects like an inner one. A category linked twice to
    // the variant comes back twice.
    if (VariantId != -1)
        sql +=
            QStringLiteral(" left  join variant_to_category vc on(c._id = vc.category_id ) where (vc.variant_id = ") +
            QString::number(VariantId) + QStringLiteral(") ");
    return sql + QStringLiteral(" order by c.forder, c.flevel");
}

TNativeQueryCategoryTree::TNativeQueryCategoryTree() = default;

TNativeQueryCategoryTree::~TNativeQueryCategoryTree() = default;

TCategoryDataClass *TNativeQueryCategoryTree::CurrentRow() const
{
    // Next moves the index without a limit, so the range is checked here; past the end the value
    // readers return an empty text or zero.
    return FRow >= 0 && FRow < int(FRows.size()) ? FRows[std::size_t(FRow)].get() : nullptr;
}

void TNativeQueryCategoryTree::AsString(int Index, QString &Text)
{
    const TCategoryDataClass *row = CurrentRow();
    Text = row ? row->AsString(Index) : QString();
}

int TNativeQueryCategoryTree::AsInteger(int Index)
{
    const TCategoryDataClass *row = CurrentRow();
    return row ? row->AsInteger(Index) : 0;
}

double TNativeQueryCategoryTree::AsFloat(int Index)
{
    const TCategoryDataClass *row = CurrentRow();
    return row ? row->AsFloat(Index) : 0.0;
}

void TNativeQueryCategoryTree::ResetIndexes()
{
    FNameIndex = FParentIndex = FIdIndex = FLevelIndex = FPathNameIndex = FTagIndex = FCheckStateIndex = -1;
}

void TNativeQueryCategoryTree::Close()
{
    ResetIndexes();
    FRow = 0;
    FRows.clear();
    if (FInner)
        FInner->Close();
    TNativeQuery::Close();
}

void TNativeQueryCategoryTree::Open()
{
    if (!FInner)
        FInner = NewCatalogQuery();
    // The previous result goes first, so the object can be opened again without Close; the inner
    // query is created once and reused.
    FRows.clear();
    FRow = 0;
    FieldDefs().Clear();
    ReadRows();
    OrderRows();
    if (PathNames)
        BuildPathNames();
}

void TNativeQueryCategoryTree::ReadRows()
{
    TNativeQuery &inner = *FInner;
    inner.SetSQL(CategoryTreeSQL(AppConst->CategoryVariantId()));
    inner.Open();
    FDefs = std::make_shared<TVTGridDataDefs>();
    std::vector<int> types;
    int idColumn = -1;
    const auto copyFieldDefs = [&] {
        for (int i = 0; i < inner.FieldCount(); ++i) {
            const QString name = inner.FieldName(i);
            const int type = inner.FieldType(i);
            FieldDefs().Add(name, type);
            FDefs->Add(name, type, quint8(inner.FieldDateKind(i)), false);
            types.push_back(type);
            if (idColumn < 0 && type == NativeFieldType::Integer && name.compare("fid", Qt::CaseInsensitive) == 0)
                idColumn = i;
        }
    };
    for (; !inner.Eof(); inner.Next()) {
        // The field list is copied once, at the first row, before any value is read. The values
        // are then added in the same field order, which keeps column positions equal to the
        // definitions.
        if (types.empty())
            copyFieldDefs();
        auto row = std::make_unique<TCategoryDataClass>(FDefs);
        for (int i = 0; i < int(types.size()); ++i) {
            switch (types[std::size_t(i)]) {
            case NativeFieldType::Integer:
                row->AddInteger(inner.AsInteger(i));
                break;
            case NativeFieldType::Float:
                row->AddDouble(inner.AsFloat(i));
                break;
            default:
                row->AddString(inner.AsString(i));
            }
        }
        if (idColumn >= 0)
            row->SetID(row->AsInteger(idColumn));
        FRows.push_back(std::move(row));
    }
    // With no rows the loop never copied the fields; doing it here, before the inner query closes,
    // still gives an empty result its columns and positions.
    if (types.empty())
        copyFieldDefs();
    FNameIndex = FDefs->IndexByName("fname");
    FParentIndex = FDefs->IndexByName("fparent");
    FIdIndex = FDefs->IndexByName("fid");
    FLevelIndex = FDefs->IndexByName("flevel");
    FPathNameIndex = FDefs->IndexByName("fpathname");
    FTagIndex = FDefs->IndexByName("ftag");
    FCheckStateIndex = FDefs->IndexByName("check_state");
    inner.Close();
}

// Depth first from the top level (parent 0): each category's sub-categories in the order they were read. A row is
// placed once at most; rows that no chain of parents links to the top level are dropped.
void TNativeQueryCategoryTree::OrderRows()
{
    QHash<int, std::vector<int>> children; // parent id -> row positions, in reading order
    // Positions are stored instead of pointers because the rows are moved out of FRows during the
    // walk.
    for (int i = 0; i < int(FRows.size()); ++i)
        children[FRows[std::size_t(i)]->AsInteger(FParentIndex)].push_back(i);
    QSet<QString> filter(CategoryFilter.begin(), CategoryFilter.end());

    std::vector<std::unique_ptr<TCategoryDataClass>> ordered;
    ordered.reserve(FRows.size());
    std::vector<bool> taken(FRows.size(), false);
    struct TOpen {
        const std::vector<int> *Children;
        std::size_t Next;
    };
    static const std::vector<int> none;
    std::vector<TOpen> stack;
    const auto childrenOf = [&](int Id) {
        // The stack keeps pointers to the lists inside the hash, so it must not change during the
        // walk; constFind inserts nothing for an id without children.
        const auto found = children.constFind(Id);
        return found == children.constEnd() ? &none : &found.value();
    };
    stack.push_back({childrenOf(0), 0});
    while (!stack.empty()) {
        TOpen &top = stack.back();
        if (top.Next >= top.Children->size()) {
            stack.pop_back();
            continue;
        }
        const int position = (*top.Children)[top.Next++];
        // Guards against a row moved out earlier, whose pointer is null by now. Two rows with the
        // same id share one child list: the first takes the children and the second finds them
        // taken. A row with id 0 under parent 0 cannot loop either.
        if (taken[std::size_t(position)])
            continue;
        taken[std::size_t(position)] = true;
        std::unique_ptr<TCategoryDataClass> &row = FRows[std::size_t(position)];
        // A skipped row is not pushed, so its branch is never entered: in the chain 1, 2, 3 a
        // filter of 1 and 3 keeps only 1. Ids are compared as text, so "07" does not match 7.
        if (!filter.isEmpty() && !filter.contains(QString::number(row->ID())))
            continue;
        // The stack holds one entry per open level and the row's own is not pushed yet: top-level
        // rows get 1, their children 2.
        row->SetAsInteger(FLevelIndex, qint32(stack.size()));
        row->SetAsInteger(FTagIndex, 1);
        row->SetModified(false);
        const int id = row->ID();
        ordered.push_back(std::move(row));
        // Pushing may move the stack's storage, so top must not be used after this.
        stack.push_back({childrenOf(id), 0});
    }
    // Rows still in the old list, unreachable or filtered out, are freed here.
    FRows = std::move(ordered);
}

// A category's path is its parent's path, the separator and its name; the parent is the nearest row before it with
// the parent's id.
void TNativeQueryCategoryTree::BuildPathNames()
{
    QHash<int, QString> paths;
    for (auto &row : FRows) {
        QString path = row->AsString(FNameIndex);
        const int parent = row->AsInteger(FParentIndex);
        if (parent != 0) {
            const auto found = paths.constFind(parent);
            // The stored parent path is already complete, so one lookup is enough: "Tools\Drills"
            // and "Cordless" give "Tools\Drills\Cordless" with the default separator.
            if (found != paths.constEnd())
                path = found.value() + FPathSeparator + path;
        }
        paths.insert(row->ID(), path);
        row->SetAsString(FPathNameIndex, path);
        row->SetModified(false);
    }
}
