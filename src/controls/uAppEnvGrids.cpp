// Grid settings of the program environment: a grid's columns replaced by a catalog view read straight from the
// catalog, and a grid's column widths, sort and search mode saved under its view.
#include "controls/uAppEnvWindows.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridHeader.h"
#include "core/uAppEnv.h"
#include "core/uAppEnvGridViews.h"
#include "core/uNativeSQLLite3.h"
#include "core/uVTGridSettings.h"
#include "core/uVTGridViewport.h"

void ApplyGridView(bool UseSettings, TVTGrid &Grid, int ViewId)
{
    // Auto-sizing refers to a column by index, so it is switched off while the columns are
    // replaced and set again when all exist.
    Grid.SetAutoSizeIndex(-1);
    const QString prefix = GridConfigPath(Grid.objectName(), ViewId);
    // Painting stays off until the function is left, by an exception too, so the half-built grid
    // is not drawn.
    struct TUpdate {
        TVTGrid &Grid;
        explicit TUpdate(TVTGrid &grid) : Grid(grid) { Grid.setUpdatesEnabled(false); }
        ~TUpdate() { Grid.setUpdatesEnabled(true); }
    } update(Grid);
    Grid.ClearColumns();
    Grid.SetTag(ViewId);
    auto query = NewCatalogQuery();
    query->SetSQL(GridViewsSQL(ViewId, true));
    query->Open();
    // A view without a row leaves the grid's row height and lines as they were.
    if (!query->Eof()) {
        Grid.SetDefaultNodeHeight(query->FieldByNameAsInteger(QStringLiteral("FHEIGHT")));
        Grid.SetShowHorzGridLines(query->FieldByNameAsInteger(QStringLiteral("frowlines")) != 0);
        Grid.SetShowVertGridLines(query->FieldByNameAsInteger(QStringLiteral("fcollines")) != 0);
    }
    query->Close();
    query->SetSQL(GridViewColumnsSQL(ViewId, false));
    query->Open();
    int candidate = -1;
    int candidateWidth = 0;
    for (; !query->Eof(); query->Next()) {
        const std::unique_ptr<TVTGridViewportColumn> source = ReadGridViewColumn(*query);
        const QString key = prefix + QStringLiteral("column/") + GridColumnKey(source->FieldName);
        int width = source->Width;
        // Only a fixed width is taken from the settings; a column of variable width starts from
        // the view's value, even though SaveGridSettings stores widths for all.
        if (UseSettings && source->WidthFixed)
            width = SavedGridWidth(ConfigReadInteger(key + QStringLiteral("/width"), width), width);
        TVTGridColumn *column = Grid.AddColumn(source->Title, source->FieldName, source->Alignment, width, false);
        // The last column without a fixed width wins: if columns 1 and 2 both qualify, 2 is
        // auto-sized.
        if (!source->WidthFixed) {
            candidate = column->Index();
            candidateWidth = source->Width;
        }
        column->SetTotals(source->CalcTotal);
        column->SetIsHTML(source->IsHTML);
        column->SetScript(source->GridScript());
        if (UseSettings) {
            // A missing setting counts as visible; any stored text other than "1" hides the
            // column.
            if (ConfigReadString(key + QStringLiteral("/visible"), QStringLiteral("1")) != QStringLiteral("1"))
                column->SetVisible(false);
            column->SetSortState(ConfigReadInteger(key + QStringLiteral("/sortorder"), column->SortPosition()),
                                 ConfigReadInteger(key + QStringLiteral("/sortdirection"), column->SortDirection()));
        }
    }
    query->Close();
    // When every width is fixed, candidate is still -1 and both auto-sizing and auto-resizing stay
    // off.
    Grid.SetAutoSizeIndex(candidate, candidateWidth);
    Grid.SetAutoResize(candidate >= 0);
    // The key's spelling must match the one in SaveGridSettings, or the stored mode is lost.
    // Without a stored value the search starts at the beginning of the line.
    if (UseSettings)
        Grid.SetSearchBeginLine(ConfigReadInteger(prefix + QStringLiteral("seachmode"), 1) == 1);
}

void SaveGridSettings(TVTGrid &Grid, int ViewId)
{
    const QString prefix = GridConfigPath(Grid.objectName(), ViewId);
    for (int i = 0; i < Grid.ColumnCount(); ++i) {
        const TVTGridColumn &column = *Grid.GridColumnByIndex(i);
        // Keys go by field name, not by position, so settings survive a reordering of the view's
        // columns. ViewId must be the one given to ApplyGridView, as it is part of the path.
        const QString key = prefix + QStringLiteral("column/") + GridColumnKey(column.FieldName());
        ConfigWriteInteger(key + QStringLiteral("/width"), column.Width());
        ConfigWriteInteger(key + QStringLiteral("/sortorder"), column.SortPosition());
        ConfigWriteInteger(key + QStringLiteral("/sortdirection"), column.SortDirection());
    }
    ConfigWriteInteger(prefix + QStringLiteral("seachmode"), Grid.SearchBeginLine() ? 1 : 0);
}
