// The catalog's categories as a read-only row set in tree order (each category directly followed by its
// sub-categories, depth first), with levels taken from the tree and, on request, the full path name of each.
#pragma once

#include "core/uNativeSQL.h"
#include "core/ucategorydata.h"

#include <QStringList>
#include <memory>
#include <vector>

class TNativeQuerySqlite3;

// Columns, in this order: fid, fname, flevel, fparent, fpcount, fimageindex, fprodvidlist, fdirtype, check_state
// (always 0), ftag (1 on every row placed in the tree), fpathname (empty unless path names are on). Rows whose
// parent is missing, and their sub-categories, are left out.
class TNativeQueryCategoryTree : public TNativeQuery
{
public:
    TNativeQueryCategoryTree();
    ~TNativeQueryCategoryTree() override;

    using TNativeQuery::AsString;

    // Reads the categories of the catalog (of the current category variant when one is set) and orders them.
    void Open() override;
    bool DoEof() override { return FRow >= int(FRows.size()); }
    void First() override { FRow = 0; }
    void Next() override { ++FRow; }
    int RecordCount() override { return int(FRows.size()); }
    void AsString(int Index, QString &Text) override;
    int AsInteger(int Index) override;
    double AsFloat(int Index) override;
    void Close() override;

    // Path names are built at Open when on (off after creation).
    bool PathNames = false;
    const QString &PathSeparator() const { return FPathSeparator; }
    void SetPathSeparator(const QString &Text) { FPathSeparator = Text; }
    // Category ids as decimal texts; when not empty, a category is kept only when it and all its ancestors are
    // listed.
    QStringList CategoryFilter;

    // The current row, null past the end.
    TCategoryDataClass *CurrentRow() const;
    // Column positions, -1 before Open.
    int NameIndex() const { return FNameIndex; }
    int ParentIndex() const { return FParentIndex; }
    int IdIndex() const { return FIdIndex; }
    int LevelIndex() const { return FLevelIndex; }
    int PathNameIndex() const { return FPathNameIndex; }
    int TagIndex() const { return FTagIndex; }
    int CheckStateIndex() const { return FCheckStateIndex; }

private:
    void ReadRows();
    void OrderRows();
    void BuildPathNames();
    void ResetIndexes();

    std::unique_ptr<TNativeQuerySqlite3> FInner;
    std::vector<std::unique_ptr<TCategoryDataClass>> FRows;
    std::shared_ptr<TVTGridDataDefs> FDefs;
    int FRow = 0;
    QString FPathSeparator = QStringLiteral("\\");
    int FNameIndex = -1;
    int FParentIndex = -1;
    int FIdIndex = -1;
    int FLevelIndex = -1;
    int FPathNameIndex = -1;
    int FTagIndex = -1;
    int FCheckStateIndex = -1;
};

// The statement of the category rows for a category variant (-1: every category), ordered by forder and flevel.
QString CategoryTreeSQL(int VariantId);
