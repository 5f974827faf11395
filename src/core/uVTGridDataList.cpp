// Keeping rows out of a grid.
#include "core/uVTGridDataList.h"

// Keeps rows outside a grid under one fresh copy of the definitions, and gives them back in two
// steps: TakeRows moves the row objects out but leaves the ownership flag set, and ForgetRows then
// clears that flag.
void TVTGridDataClassList::Keep(const TVTGridDataDefs &Defs, std::vector<std::unique_ptr<TVTGridDataClass>> Rows)
{
    FDefs = std::make_shared<TVTGridDataDefs>(Defs);
    for (auto &row : Rows) {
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
    // Lets callers hold a reference even when no definitions are kept.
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
