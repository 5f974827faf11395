// The grid-view half of the program environment: loading the catalog's views into the registry `ViewportList`, and
// the view statements that applying a view straight from the catalog shares with it.
#pragma once

#include <QString>
#include <Qt>
#include <memory>

class TNativeQuery;
class TVTGridViewportColumn;

// Fills the process-wide view registry `ViewportList` from the catalog's PRODVIDLIST and PRODVIDDATA. The registry
// is emptied first and receives the views all at once; a failing statement leaves it empty and raises.
void LoadGridViews();

// The statements of the catalog's views: every view in FORDER order (OneView false) or the view ViewId; the columns
// of view ViewId in FORDER order, with the filter column flag and the attribute's values type when asked for.
QString GridViewsSQL(int ViewId, bool OneView);
QString GridViewColumnsSQL(int ViewId, bool WithFilterColumns);
// A view column from the current row of a columns statement.
std::unique_ptr<TVTGridViewportColumn> ReadGridViewColumn(TNativeQuery &Query);
// FALIGN 1 centres, 2 aligns right, anything else aligns left.
Qt::Alignment GridViewAlignment(int FAlign);
