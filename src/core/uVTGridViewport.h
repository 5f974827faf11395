// Grid views: the column layouts that the catalog defines (fields, titles, widths, alignment, totals, cell scripts,
// sort order, row height and grid lines) and the one process-wide registry of them, `ViewportList`.
#pragma once

#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TVTGridViewport;
class TVTGridViewportColumn;

// Lets a grid change the field name of a view column while it applies the view.
using TOnViewportGetFieldName =
    std::function<void(const TVTGridViewport &aViewport, const TVTGridViewportColumn &aColumn, QString &aFFieldName)>;

// One column of a view.
class TVTGridViewportColumn
{
public:
    // The view the column was added to (null before).
    const TVTGridViewport *Owner() const { return FOwner; }

    // The field name, passed through Hook when one is given.
    QString GetFieldName(const TOnViewportGetFieldName &Hook = {}) const;
    // The script as a grid uses it: the stored text with its line breaks removed.
    QString GridScript() const;

    Qt::Alignment Alignment = Qt::AlignLeft; // FALIGN: 0 left, 1 centre, 2 right
    bool CalcTotal = false;                  // FCALCTOTAL = 1
    int Width = 0;                           // FWIDTH; 0 makes the grid column hidden
    bool WidthFixed = false;                 // FWIDTHFIXED = 1
    QString FieldName;                       // the attribute's field name, else the column's own
    int AttrSetupID = 0;                     // FIDATTRSETUP
    bool IsHTML = false;                     // FISHTML = 1
    QString Script;                          // FSCRIPT as stored, a product text template
    int SortOrder = 0;                       // FSORTORDER: 0 not sorted, else the sort position
    QString Title;                           // FTITLE
    int ValuesType = 0;                      // the attribute's values type (1 for a filter column without one)
    int SortDirection = 0;                   // always 0 (ascending)
    int ColumnType = 0;                      // FTYPE of the view column
    int AttrFieldType = 0;                   // the attribute's ffieldtype (0 without an attribute)
    int AttrDataType = 0;                    // the attribute's FDATATYPE (0 without an attribute)

private:
    friend class TVTGridViewport;
    const TVTGridViewport *FOwner = nullptr;
};

// One view: a list of columns, which it owns, and how its rows look.
class TVTGridViewport
{
public:
    TVTGridViewport() = default;
    TVTGridViewport(const TVTGridViewport &) = delete;
    TVTGridViewport &operator=(const TVTGridViewport &) = delete;

    // Takes the column, sets its owner view and appends it; returns its index.
    int AddColumn(std::unique_ptr<TVTGridViewportColumn> Column);
    int ColumnCount() const { return int(FColumns.size()); }
    // The column at Index; null outside 0..ColumnCount-1.
    const TVTGridViewportColumn *GetColumn(int Index) const;
    TVTGridViewportColumn *GetColumn(int Index);
    void Clear() { FColumns.clear(); }

    int ID = 0;              // FID
    QString Title;           // FTITLE
    int RowHeight = 0;       // FHEIGHT, pixels
    bool ColLines = false;   // FCOLLINES = 1: vertical grid lines
    bool RowLines = false;   // FROWLINES = 1: horizontal grid lines
    bool SortChange = false; // FSORTCHANGE = 1: the user may change the sort
    QStringList Strings;     // kept for plug-ins; nothing in the program uses it

private:
    std::vector<std::unique_ptr<TVTGridViewportColumn>> FColumns;
};

// The registry of views. Views are read on loading threads while the main thread may refill the registry, so the
// registry hands out shared, unchangeable views: a view obtained stays valid and whole after a refill. All members
// may be called from any thread.
class TVTGridViewportList
{
public:
    using TViewport = std::shared_ptr<const TVTGridViewport>;

    // Appends a view; returns its index.
    int Add(std::unique_ptr<TVTGridViewport> Viewport);
    // Replaces every view by Viewports at once.
    void Assign(std::vector<std::unique_ptr<TVTGridViewport>> Viewports);
    int Count() const;
    // The view at Index; null outside 0..Count-1.
    TViewport GetItem(int Index) const;
    // Index of the first view with that id; -1 when none.
    int IndexOfID(int ID) const;
    // Index of the first view whose title equals Title without regard to case; -1 when none.
    int IndexOfTitle(const QString &Title) const;
    // The first view with that id; null when none.
    TViewport FindByID(int ID) const;
    void Clear();

private:
    mutable std::mutex FLock;
    std::vector<TViewport> FItems;
};

// The process-wide registry of the catalog's views, filled by LoadGridViews.
extern TVTGridViewportList ViewportList;

// True when Name is a plain identifier ([A-Za-z_][A-Za-z0-9_]*), the only field names that may reach SQL text.
bool IsPlainFieldName(const QString &Name);

// The ORDER BY fragment of a view: the field name of the first column (in view order) with a sort value, " ASC" for
// the value 1 and " DESC" for any other; empty when there is no such column or its field name is not a plain
// identifier. Hook may change the field name first.
QString ViewportOrderBy(const TVTGridViewport &Viewport, const TOnViewportGetFieldName &Hook = {});
