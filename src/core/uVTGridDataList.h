// Rows kept out of a grid: a list takes a grid's rows and field definitions and gives them back to a grid later
// without a query. A row object is held either by a list or by a grid, never by both.
#pragma once

#include "core/uVTGridData.h"

#include <memory>
#include <vector>

class TVTGridDataClassList
{
public:
    TVTGridDataClassList() = default;
    TVTGridDataClassList(const TVTGridDataClassList &) = delete;
    TVTGridDataClassList &operator=(const TVTGridDataClassList &) = delete;

    // Copies the grid's field definitions and takes every row object out of the grid, in tree order; the grid keeps
    // its nodes, without rows. The list must hold no rows. (Any grid with the data grid's row interface.)
    template <class TGrid> void TakeFromGrid(TGrid &Grid)
    {
        TVTGridDataDefs defs;
        defs.SetFloatFormat(Grid.FloatFormat());
        for (int i = 0; i < Grid.GetFieldCount(); ++i) {
            const TVTGridData_FieldDef &def = Grid.GetField(i);
            defs.Add(def.Name, def.DataType, def.DateKind, def.IsID);
        }
        Keep(defs, Grid.ReleaseRows());
    }
    // Keeps Rows with a copy of Defs, which the rows then share. The list must hold no rows.
    void Keep(const TVTGridDataDefs &Defs, std::vector<std::unique_ptr<TVTGridDataClass>> Rows);
    // Frees the rows and the definition copies.
    void Clear();

    int Count() const { return int(FRows.size()); }
    TVTGridDataClass *Items(int Index) const { return FRows[std::size_t(Index)].get(); }
    // True once the list has taken rows from a grid, false again after they were handed to a grid.
    bool OwnsRows() const { return FOwnsRows; }
    const TVTGridDataDefs &FieldDefs() const;

    // For a grid taking the rows back: moves them out.
    std::vector<std::unique_ptr<TVTGridDataClass>> TakeRows();
    // Ends the hand-over: no row is left and the list owns none.
    void ForgetRows();

private:
    std::shared_ptr<TVTGridDataDefs> FDefs;
    std::vector<std::unique_ptr<TVTGridDataClass>> FRows;
    bool FOwnsRows = false;
};
