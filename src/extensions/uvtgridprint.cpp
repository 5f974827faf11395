// Grid printing: the table of a grid as a report of its own.
#include "extensions/uvtgridprint.h"
#include "controls/qtplaintext.h"

#include "controls/uVTGrid.h"
#include "controls/uVTGridColumn.h"
#include "core/uAppEnv.h"
#include "core/uResourceStrings.h"
#include "extensions/reportdata.h"
#include "extensions/reportpages.h"
#include "extensions/reportpreview.h"
#include "extensions/reportxlsx.h"
#include "extensions/uSpreadSheetRW.h"
#include "extensions/ureport.h"
#include "platform/uExceptions.h"

#include <QApplication>

namespace
{

// Cells wider than this are wrapped.
constexpr int MaxCellWidth = 250;

// Right alignment is tested before centre. Anything else gives no attribute, which leaves the cell
// at the default left alignment.
QString CellAlign(Qt::Alignment Alignment)
{
    if (Alignment & Qt::AlignRight)
        return QStringLiteral(" align=\"right\"");
    if (Alignment & Qt::AlignHCenter)
        return QStringLiteral(" align=\"center\"");
    return QString();
}

// The print as a template: the date, time and user line, the title, and the table whose captions are variables and
// whose rows are the data set "qGrid" (fields C0, C1 …), so no grid text is read as template markup.
QString GridTemplate(const TGridPrintTable &Table)
{
    // The sum uses the capped widths, as the percentages below do; otherwise one very wide column
    // would shrink the shares of the others.
    int total = 0;
    for (const int width : Table.Widths)
        total += std::min(width, MaxCellWidth);
    QString head;
    QString cells;
    for (int i = 0; i < Table.Captions.size(); ++i) {
        // Each column's share of the capped total, rounded down but at least 1. Widths 100 and 300
        // count as 100 and 250 of 350 and give 28% and 71%. A total of 0 is caught before the
        // division.
        const int percent = total > 0 ? std::max(1, std::min(Table.Widths[i], MaxCellWidth) * 100 / total) : 1;
        head += QStringLiteral("<th width=\"%1%\">[Caption%2]</th>").arg(percent).arg(i);
        cells += QStringLiteral("<td%1>[qGrid.\"C%2\"]</td>").arg(CellAlign(Table.Alignments[i])).arg(i);
    }
    QString table;
    // A grid without printable columns gives no table at all, only the heading lines. The caption
    // row stands outside the band, so only the data row is repeated for the rows of qGrid.
    if (!Table.Captions.isEmpty())
        table = QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">"
                               "<thead><tr>") +
                head + QStringLiteral("</tr></thead>\n<!--#band qGrid--><tr>") + cells +
                QStringLiteral("</tr>\n<!--#end--></table>");
    return QStringLiteral(
               "<html><head><meta charset=\"utf-8\"><title>Печать таблицы</title>\n"
               "<!--#page size=A4 orientation=portrait margins=10-->\n"
               "<style>body { font-family: 'Liberation Sans'; font-size: 9pt; } th { background-color: #e8e8e8; }"
               "</style></head><body>\n"
               "<!--#pagefooter--><p align=\"right\">[Page]</p><!--#end-->\n"
               "<p align=\"center\" style=\"font-family: Arial; font-size: 11pt\">[Date] [Time] "
               "[qData.\"UserName\"]</p>\n"
               "<p align=\"center\" style=\"font-family: Arial; font-size: 15pt; font-weight: bold\">"
               "[qData.\"TableTitle\"]</p>\n") +
           table + QStringLiteral("\n</body></html>");
}

} // namespace

// Takes a snapshot of the grid as display texts. Captions, widths, alignments and the cells of
// each row share one column index, which counts only the printed columns, so GridTemplate and
// Prepare can use it throughout.
TGridPrintTable GridPrintTable(TVTGrid &Grid)
{
    TGridPrintTable table;
    std::vector<int> dataIndexes;
    for (int i = 0; i < Grid.ColumnCount(); ++i) {
        TVTGridColumn *column = Grid.GridColumnByIndex(i);
        // Hidden columns and those without width are left out of all the lists together, which
        // keeps the lists parallel.
        if (!column->Visible() || column->Width() <= 0)
            continue;
        table.Captions << column->Text();
        table.Widths.push_back(column->Width());
        table.Alignments.push_back(column->Alignment());
        dataIndexes.push_back(column->ResolveDataIndex());
    }
    for (int node = 0; node < Grid.NodeCount(); ++node) {
        const TVTGridDataClass *data = Grid.NodeData(node);
        QStringList row;
        // Missing node data or a negative data index gives an empty text instead of skipping the
        // cell, so each row has as many cells as there are captions.
        for (const int index : dataIndexes)
            row << (data && index >= 0 ? data->AsDisplayText(index) : QString());
        table.Rows.push_back(row);
    }
    return table;
}

TdmVTGridPrint::TdmVTGridPrint() = default;
TdmVTGridPrint::~TdmVTGridPrint() = default;

void TdmVTGridPrint::qDataGetValue(const QString &VarName, QVariant &Value) const
{
    // Value is written on every call: a name other than TableTitle gives an empty text, whereas
    // TdmReport's method leaves the caller's value as it was.
    Value = VarName.compare(QStringLiteral("TableTitle"), Qt::CaseInsensitive) == 0 ? FTitle : QString();
}

std::unique_ptr<TPreparedReport> TdmVTGridPrint::Prepare(const QString &Title, TVTGrid &Grid)
{
    FTitle = Title;
    FGrid = &Grid;
    // The table is kept as a member because ExportTable writes it later; an export therefore needs
    // a Prepare before it and shows the grid as it was then.
    FTable = GridPrintTable(Grid);

    TReportMemoryDataSet rows(QStringLiteral("qGrid"));
    std::vector<TReportMemoryDataSet::TField> fields;
    // The names C0, C1 and so on must match the fields that GridTemplate puts into the cells. All
    // are text, since the table holds display texts.
    for (int i = 0; i < FTable.Captions.size(); ++i)
        fields.push_back({QStringLiteral("C%1").arg(i), TTemplateFieldKind::Text});
    rows.SetFields(fields);
    for (const QStringList &row : FTable.Rows)
        rows.AppendRow(TReportMemoryDataSet::TRow(row.cbegin(), row.cend()));

    // The report object is reused from print to print, so the sets and variables of the previous
    // grid are removed first; a wider earlier grid would otherwise leave its extra captions
    // behind.
    FReport.ClearDataSets();
    FReport.ClearVariables();
    FReport.LoadFromText(GridTemplate(FTable), QString());
    for (const QString &name : {QStringLiteral("TableTitle"), QStringLiteral("UserName")}) {
        QVariant value;
        qDataGetValue(name, value);
        FReport.SetVariable(name, value);
    }
    for (int i = 0; i < FTable.Captions.size(); ++i)
        FReport.SetVariable(QStringLiteral("Caption%1").arg(i), FTable.Captions[i]);
    FReport.AddDataSet(&rows);
    std::unique_ptr<TPreparedReport> prepared = FReport.Prepare();
    // The set is a local object and the report was given its address, so it has to be taken out
    // again before this method returns.
    FReport.ClearDataSets();
    return prepared;
}

// Writes the table last prepared, choosing the writer by the file name's ending in any letter
// case. Both ways put the captions in row 0 and the first data row in row 1.
void TdmVTGridPrint::ExportTable(const QString &FileName) const
{
    if (FileName.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        // Through the reports' spreadsheet writer: quantities and prices become number cells.
        std::vector<TReportSheetCell> cells;
        for (int col = 0; col < FTable.Captions.size(); ++col)
            cells.push_back({0, col, FTable.Captions[col], {}});
        for (int row = 0; row < int(FTable.Rows.size()); ++row)
            for (int col = 0; col < FTable.Rows[std::size_t(row)].size(); ++col)
                cells.push_back({row + 1, col, FTable.Rows[std::size_t(row)][col], {}});
        WriteSheetCells(cells, FTitle.trimmed(), FileName);
        return;
    }
    TSpreadSheetRW sheet = TSpreadSheetRW::CreateWriter();
    for (int col = 0; col < FTable.Captions.size(); ++col)
        sheet.SetCellText(0, col, FTable.Captions[col]);
    for (int row = 0; row < int(FTable.Rows.size()); ++row)
        for (int col = 0; col < FTable.Rows[std::size_t(row)].size(); ++col)
            sheet.SetCellText(row + 1, col, FTable.Rows[std::size_t(row)][col]);
    sheet.SaveToFile(FileName);
}

void TdmVTGridPrint::PrintGrid(const QString &Title, TVTGrid &Grid)
{
    std::unique_ptr<TPreparedReport> prepared = Prepare(Title, Grid);
    // A replacement preview takes over the prepared report completely, and the built-in window is
    // then not created.
    if (ShowPreview) {
        ShowPreview(std::move(prepared));
        return;
    }
    // The preview is a local window run by exec, so it is gone before this method ends; the export
    // hook can therefore hold this object by plain pointer.
    TReportPreview preview(std::move(prepared), TdmReport::SettingsFile(), QApplication::activeWindow());
    // The preview's spreadsheet export writes the grid's own table.
    preview.XlsxWriter = [this](const QString &FileName) { ExportTable(FileName); };
    preview.exec();
    FGrid = nullptr;
}

TdmVTGridPrint &dmVTGridPrint()
{
    // Made at the first call and kept until the program ends, so all prints share one report
    // object and one stored table.
    static TdmVTGridPrint module;
    return module;
}

void PrintGrid(const QString &Title, TVTGrid &Grid)
{
    dmVTGridPrint().PrintGrid(Title, Grid);
}
