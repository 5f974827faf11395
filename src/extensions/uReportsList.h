// The list of catalog report templates as a row set for the report selection grid.
#pragma once

#include "core/uNativeSQL.h"

#include <QString>
#include <vector>

// One template found in the catalog reports folder.
struct TReportItem {
    int Index = 0;      // position among the files found (templates that do not load leave gaps)
    int ReportType = 0; // 0 for every catalog template
    QString FileName;   // the path inside the folder "catalog" ("price.fr3", "sub/price.fr3")
    QString Title;      // the template's report name, or the file name when it has none
};

// The templates of a folder and its sub-folders (in path order) that load as report templates.
std::vector<TReportItem> FindCatalogReports(const QString &Folder);

// Columns "_id" (Index), "title", "filename" and "reporttype", in this order. Open reads ReportsDir + "catalog/"
// unless Folder is set.
class TNativeQueryReportsList : public TNativeQuery
{
public:
    TNativeQueryReportsList();

    using TNativeQuery::AsString;

    QString Folder;

    void Open() override;
    void Close() override;
    bool DoEof() override { return FRow >= int(FItems.size()); }
    void First() override { FRow = 0; }
    void Next() override { ++FRow; }
    int RecordCount() override { return int(FItems.size()); }
    void AsString(int Index, QString &Text) override;
    int AsInteger(int Index) override;
    double AsFloat(int Index) override { return AsInteger(Index); }

    const std::vector<TReportItem> &Items() const { return FItems; }

private:
    std::vector<TReportItem> FItems;
    int FRow = 0;
};
