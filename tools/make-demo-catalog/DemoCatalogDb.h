// The demo catalog database "catalog.sqlite3".
#pragma once

#include "DemoCatalog.h"
#include "DemoCatalogContent.h"

#include <functional>

// Gives the picture list text ("name|md5;...") of a product, writing its pictures as a side effect.
using TPictureListFn = std::function<QString(const TDemoProduct &)>;

// Writes the catalog database (replacing an existing file); returns the number of categories.
int WriteDemoCatalogDatabase(const QString &FileName, const TDemoCatalogOptions &Options,
                             const std::vector<TDemoConstant> &Constants, const TPictureListFn &PictureList);
