// Taking rows out of a grid and keeping them.
#include "controls/uVTGridDataList.h"

#include "controls/uVTGrid.h"

// Moves a grid's rows into a list that keeps its own copy of the field definitions and float
// format, shared by the rows it takes. Callers can move the rows out again, forget them while the
// definitions stay, or clear both.
void TVTGridDataClassList::TakeFromGrid(TVTGrid &Grid)
{
    FDefs = std::make_shared<TVTGridDataDefs>();
    FDefs->SetFloatFormat(Grid.FloatFormat());
    for (int i = 0; i < Grid.GetFieldCount(); ++i) {
        const TVTGridData_FieldDef &def = Grid.GetField(i);
        FDefs->Add(def.Name, def.DataType, def.DateKind, def.IsID);
    }
    std::vector<std::unique_ptr<TVTGridDataClass>> rows = Grid.ReleaseRows();
    for (auto &row : rows) {
        row->SetDefs(FDefs);
        FRows.push_back(std::move(row));
    }
    FOwnsRows = true;
}

void TVTGridDataClassList::Clear()
{
    FRows.clear();
    FDefs.reset();
    FOwnsRows = false;
}

const TVTGridDataDefs &TVTGridDataClassList::FieldDefs() const
{
    // Gives callers a valid reference before anything was taken and after Clear(), when FDefs is
    // null.
    static const TVTGridDataDefs empty;
    return FDefs ? *FDefs : empty;
}

std::vector<std::unique_ptr<TVTGridDataClass>> TVTGridDataClassList::TakeRows()
{
    std::vector<std::unique_ptr<TVTGridDataClass>> rows;
    rows.swap(FRows);
    return rows;
}

void TVTGridDataClassList::ForgetRows()
{
    FRows.clear();
    FOwnsRows = false;
}
