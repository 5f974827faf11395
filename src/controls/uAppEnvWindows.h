// Window and splitter positions kept in the settings file: the widget half of the program environment.
#pragma once

#include <QString>

class QWidget;
class TVTGrid;

// Stores a top-level window under "windows/" + name ("" = the window's objectName): "/Left", "/Top", "/Width",
// "/Height" (only when not maximized; a minimized window stores its normal bounds) and "/WindowState" ("Normal" or
// "Maximized"). Every visible, named QSplitter inside the window (not inside a dialog or other window parented to
// it) stores the size of the pane it resizes under
// "windows/" + the window's own objectName + "/" + splitter name + "/Pos" (width for a horizontal splitter, height
// for a vertical one). The resized pane is the first pane without a stretch factor when some pane stretches,
// otherwise the first pane.
void SaveFormPosition(QWidget *form, const QString &name = QString());
// Reads back what SaveFormPosition stored; missing keys keep the current values. A stored "Maximized" (any letter
// case) maximizes the window and leaves its bounds alone. Bounds that would put the window off every screen are
// moved onto the primary screen. May be called before the window is first shown: splitters not shown yet take their
// pane size when they are.
void RestoreFormPosition(QWidget *form, const QString &name = QString());

// Replaces a grid's columns by those of catalog view ViewId, read from the catalog's PRODVIDLIST and PRODVIDDATA: row
// height and grid lines of the view, one shown column per view column in FORDER order, the last column that is not
// fixed taking the room left; the grid's Tag becomes ViewId. With UseSettings, the saved widths of fixed columns,
// the visible, sort and search-mode settings under "tables/" + grid name + "/view" + ViewId + "/" are applied.
// A failing statement raises; the grid is never left in update mode.
void ApplyGridView(bool UseSettings, TVTGrid &Grid, int ViewId);
// Writes the width, sort position and sort direction of every column of the grid, and its search mode, under the
// same keys.
void SaveGridSettings(TVTGrid &Grid, int ViewId);
