// Grid printing: the rows and shown columns of any data grid as a table under a title, on A4 with 10 mm margins and
// the page number below, in the report preview, with an export of the same table to a spreadsheet.
#pragma once

#include "extensions/reportengine.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TVTGrid;
class TPreparedReport;

// What a grid print shows: one column per grid column (by its position) that is visible and wider than 0, headed by
// its caption; one row per grid node, in node order.
struct TGridPrintTable {
    QStringList Captions;
    std::vector<int> Widths;
    std::vector<Qt::Alignment> Alignments;
    std::vector<QStringList> Rows;
};

TGridPrintTable GridPrintTable(TVTGrid &Grid);

class TdmVTGridPrint
{
public:
    TdmVTGridPrint();
    ~TdmVTGridPrint();

    // Prepares the print of Grid under Title afresh and shows it in the preview.
    void PrintGrid(const QString &Title, TVTGrid &Grid);
    // The prepared print of Grid under Title (what PrintGrid shows).
    std::unique_ptr<TPreparedReport> Prepare(const QString &Title, TVTGrid &Grid);
    // Writes the table of the last print as a spreadsheet (.xlsx or .csv by the extension): captions, then rows.
    void ExportTable(const QString &FileName) const;

    // "TableTitle" gives the title; every other name an empty text.
    void qDataGetValue(const QString &VarName, QVariant &Value) const;

    const QString &Title() const { return FTitle; }
    const TGridPrintTable &Table() const { return FTable; }

    // Shows the prepared print; tests replace it. The default is the preview, whose spreadsheet export writes the
    // table.
    std::function<void(std::unique_ptr<TPreparedReport> Prepared)> ShowPreview;

private:
    QString FTitle;
    TVTGrid *FGrid = nullptr;
    TGridPrintTable FTable;
    TReport FReport;
};

// The grid-print module of the program, made at its first use.
TdmVTGridPrint &dmVTGridPrint();

void PrintGrid(const QString &Title, TVTGrid &Grid);
