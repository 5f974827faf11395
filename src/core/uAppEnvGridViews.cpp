// The grid views of the catalog: the view statements of the program environment and the loading of the view
// registry from PRODVIDLIST and PRODVIDDATA.
#include "core/uAppEnvGridViews.h"

#include "core/uAppEnv.h"
#include "core/uNativeSQLLite3.h"
#include "core/uVTGridViewport.h"

// Builds the statements that read the catalog's views and their columns, and turns the rows into
// the entries of ViewportList. LoadGridViews walks the views on one query, runs the column
// statement for each view on a second one and passes every column row to ReadGridViewColumn. The
// views are gathered aside and handed to the registry only at the end. Only integers are put into
// the statement texts, so nothing needs quoting. Fields are read by name, so a field renamed in a
// statement must be renamed in the reading code too.
QString GridViewsSQL(int ViewId, bool OneView)
{
    QString sql = QStringLiteral("SELECT FID,FTYPE,FORDER,FSORTCHANGE, FTITLE,FCOMMENTS,FHEIGHT,fcollines, frowlines,"
                                 "FHEIGHTFIXED,FACCESSEDITOR,FACCESSCLIENT FROM PRODVIDLIST ");
    return OneView ? sql + QStringLiteral("WHERE FID=") + QString::number(ViewId)
                   : sql + QStringLiteral(" ORDER BY FORDER");
}

// The outer join keeps columns that belong to no attribute; they use their own field name, while a
// column tied to an attribute takes the attribute's. WithFilterColumns adds FFILTERCOLUMN and
// fvaluestype together, and ReadGridViewColumn relies on that pairing.
QString GridViewColumnsSQL(int ViewId, bool WithFilterColumns)
{
    return QStringLiteral("SELECT PVD.FID,PVD.FSORTORDER,PVD.FIDPRODVIDLIST,PVD.FIDATTRSETUP,PVD.FORDER,PVD.FISHTML,"
                          "PVD.FTYPE, PVD.FALIGN,PVD.FCALCTOTAL,PVD.FTITLE,PVD.FWIDTH,PVD.FWIDTHFIXED,PVD.FSCRIPT, ") +
           (WithFilterColumns ? QStringLiteral("PVD.FFILTERCOLUMN,") : QString()) +
           QStringLiteral(
               "CASE WHEN ATS.ffieldname is null THEN PVD.ffieldname  ELSE ATS.ffieldname END as ffieldname  "
               ",  ATS.ffieldtype , ATS.FDATATYPE") +
           (WithFilterColumns ? QStringLiteral(", ATS.fvaluestype") : QString()) +
           QStringLiteral("  FROM PRODVIDDATA PVD LEFT OUTER JOIN attrsetup ATS ON  ATS._id=PVD.fidattrsetup WHERE  "
                          "PVD.fidprodvidlist=") +
           QString::number(ViewId) + QStringLiteral(" ORDER BY PVD.FORDER");
}

Qt::Alignment GridViewAlignment(int FAlign)
{
    switch (FAlign) {
    case 1:
        return Qt::AlignHCenter;
    case 2:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

// Reads the current row without moving the query, so the caller checks Eof before and calls Next
// after. The caller owns the returned column.
std::unique_ptr<TVTGridViewportColumn> ReadGridViewColumn(TNativeQuery &Query)
{
    auto column = std::make_unique<TVTGridViewportColumn>();
    column->AttrSetupID = Query.FieldByNameAsInteger(QStringLiteral("FIDATTRSETUP"));
    column->FieldName = Query.FieldByNameAsString(QStringLiteral("ffieldname"));
    column->Alignment = GridViewAlignment(Query.FieldByNameAsInteger(QStringLiteral("FALIGN")));
    // A negative stored width becomes 0.
    column->Width = qMax(0, Query.FieldByNameAsInteger(QStringLiteral("FWIDTH")));
    column->Title = Query.FieldByNameAsString(QStringLiteral("FTITLE"));
    column->WidthFixed = Query.FieldByNameAsInteger(QStringLiteral("FWIDTHFIXED")) == 1;
    column->CalcTotal = Query.FieldByNameAsInteger(QStringLiteral("FCALCTOTAL")) == 1;
    column->IsHTML = Query.FieldByNameAsInteger(QStringLiteral("FISHTML")) == 1;
    column->Script = Query.FieldByNameAsString(QStringLiteral("FSCRIPT"));
    column->SortOrder = Query.FieldByNameAsInteger(QStringLiteral("FSORTORDER"));
    column->ColumnType = Query.FieldByNameAsInteger(QStringLiteral("FTYPE"));
    column->AttrFieldType = Query.FieldByNameAsInteger(QStringLiteral("ffieldtype"));
    column->AttrDataType = Query.FieldByNameAsInteger(QStringLiteral("FDATATYPE"));
    // The presence of fvaluestype shows that the statement was built with the filter columns, so
    // FFILTERCOLUMN can be read as well. Otherwise ValuesType keeps its initial value.
    if (Query.FieldIndex(QStringLiteral("fvaluestype")) >= 0) {
        column->ValuesType = Query.FieldByNameAsInteger(QStringLiteral("fvaluestype"));
        // The filter flag only fills in for a missing values type: type 0 with the flag set
        // becomes 1, while type 3 stays 3 whatever the flag says.
        if (column->ValuesType == 0 && Query.FieldByNameAsInteger(QStringLiteral("FFILTERCOLUMN")) != 0)
            column->ValuesType = 1;
    }
    return column;
}

void LoadGridViews()
{
    ViewportList.Clear();
    std::vector<std::unique_ptr<TVTGridViewport>> views;
    auto query = NewCatalogQuery();
    // A second query is needed because the first is still on its current view while that view's
    // columns are read; reusing it would lose the place in the outer loop.
    auto columns = NewCatalogQuery();
    query->SetSQL(GridViewsSQL(0, false));
    query->Open();
    while (!query->Eof()) {
        auto view = std::make_unique<TVTGridViewport>();
        view->ID = query->FieldByNameAsInteger(QStringLiteral("FID"));
        view->Title = query->FieldByNameAsString(QStringLiteral("FTITLE"));
        view->RowHeight = qMax(0, query->FieldByNameAsInteger(QStringLiteral("FHEIGHT")));
        view->RowLines = query->FieldByNameAsInteger(QStringLiteral("frowlines")) == 1;
        view->ColLines = query->FieldByNameAsInteger(QStringLiteral("fcollines")) == 1;
        view->SortChange = query->FieldByNameAsInteger(QStringLiteral("FSORTCHANGE")) == 1;
        // The same query object gets a new statement for each view, and it is closed after each
        // column loop before the next one is set.
        columns->SetSQL(GridViewColumnsSQL(view->ID, true));
        columns->Open();
        while (!columns->Eof()) {
            view->AddColumn(ReadGridViewColumn(*columns));
            columns->Next();
        }
        columns->Close();
        views.push_back(std::move(view));
        query->Next();
    }
    query->Close();
    // Reached only when all views were read: an exception before this line discards the gathered
    // views and leaves the registry empty, as cleared at the start.
    ViewportList.Assign(std::move(views));
}
