// Finding the catalog report templates and listing them as rows.
#include "extensions/uReportsList.h"

#include "core/uAppEnv.h"
#include "extensions/reporttemplate.h"

#include <QDir>
#include <QDirIterator>

namespace
{

// Searches a folder tree for report templates and serves those that load as a four-column row set.
// Open fills FItems, rewinds FRow and declares the columns; the cell getters then read the item at
// FRow, which First and Next move. The order of these names must match the column numbers used in
// Open, AsString and AsInteger.
const char *const ColumnNames[] = {"_id", "title", "filename", "reporttype"};

} // namespace

std::vector<TReportItem> FindCatalogReports(const QString &Folder)
{
    const QDir root(Folder);
    QStringList files;
    QDirIterator found(Folder, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext())
        files << root.relativeFilePath(found.next());
    // Sorting comes before numbering, so Index does not depend on the order in which the directory
    // is listed.
    files.sort();

    std::vector<TReportItem> items;
    for (int i = 0; i < files.size(); ++i) {
        QString name;
        // A file that does not load is skipped but keeps its number: if the second of three fails,
        // the items carry 0 and 2.
        if (!TReportTemplate::ReadReportName(root.filePath(files[i]), name))
            continue;
        TReportItem item;
        item.Index = i;
        // The path inside the folder, so that a template of a sub-folder runs as itself.
        item.FileName = files[i];
        item.Title = name.isEmpty() ? QFileInfo(files[i]).fileName() : name;
        items.push_back(item);
    }
    return items;
}

TNativeQueryReportsList::TNativeQueryReportsList() = default;

void TNativeQueryReportsList::Open()
{
    FItems = FindCatalogReports(Folder.isEmpty() ? ReportsDir + QStringLiteral("catalog/") : Folder);
    FRow = 0;
    // Clearing first keeps a repeated Open from declaring the columns twice.
    FieldDefs().Clear();
    for (int i = 0; i < 4; ++i)
        FieldDefs().Add(QString::fromLatin1(ColumnNames[i]),
                        i == 0 || i == 3 ? NativeFieldType::Integer : NativeFieldType::Text);
}

void TNativeQueryReportsList::Close()
{
    FItems.clear();
    FRow = 0;
    TNativeQuery::Close();
}

void TNativeQueryReportsList::AsString(int Index, QString &Text)
{
    Text.clear();
    // Next moves FRow without a limit, so it can stand past the last item; the text is then empty,
    // and AsInteger gives 0.
    if (FRow < 0 || FRow >= int(FItems.size()))
        return;
    const TReportItem &item = FItems[std::size_t(FRow)];
    switch (Index) {
    case 0:
        Text = QString::number(item.Index);
        break;
    case 1:
        Text = item.Title;
        break;
    case 2:
        Text = item.FileName;
        break;
    case 3:
        Text = QString::number(item.ReportType);
        break;
    }
}

int TNativeQueryReportsList::AsInteger(int Index)
{
    if (FRow < 0 || FRow >= int(FItems.size()))
        return 0;
    const TReportItem &item = FItems[std::size_t(FRow)];
    return Index == 0 ? item.Index : Index == 3 ? item.ReportType : 0;
}
