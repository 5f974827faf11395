// Settings keys of the program's grids in "catalog.ini": the per-grid prefix and the field part of column keys.
#pragma once

#include <QString>

// "tables/" + grid name + "/", then "view" + view id + "/" unless ViewId is -1.
QString GridConfigPath(const QString &GridName, int ViewId);
// The field part of a column key: the field name in lower case. (The settings file escapes what a key cannot hold,
// so no catalog name can add keys or sections to it.)
QString GridColumnKey(const QString &FieldName);
// A saved column width, or Default when the saved value is no width a user could have given (below 1 or above
// 10000 pixels).
int SavedGridWidth(int Saved, int Default);
