// The names report expressions read: data set fields, variables (qData), the run's date and time, the page number
// and count, and the row number of the band being printed.
#pragma once

#include "extensions/reportexpr.h"
#include "extensions/uIFF.h"
#include "extensions/ufrxMarloFunc.h"

#include <QDateTime>
#include <QHash>
#include <vector>

class TReportDataSet;

class TReportNames : public TReportScope
{
public:
    TReportNames(const TVariables &Variables, const QDateTime &RunTime, const TFunctions &Functions);

    void AddDataSet(TReportDataSet *DataSet);
    // The data set of that name (any letter case), or nullptr.
    TReportDataSet *FindDataSet(const QString &Name) const;
    // Makes "Page" and "TotalPages" readable; before that reading them is an error.
    void SetPage(int Page, int TotalPages);
    // Row numbers of the bands being printed, innermost last ("Line").
    std::vector<int> Lines;

    // A data set's field; "qData" without a data set of that name reads the variables.
    QVariant FieldValue(const QString &DataSet, const QString &UpperField) override;
    // Date, Time, Now, Page (Page#), TotalPages (TotalPages#), Line (Line#), then the variables.
    bool NamedValue(const QString &Name, QVariant &Value) override;
    void SetVariable(const QString &Name, const QVariant &Value) override;
    const TFunctions &Functions() const override { return FFunctions; }

    // The variables with the changes expressions made.
    TVariables Variables() const;
    const QDateTime &RunTime() const { return FRunTime; }

private:
    TVariables FVariables;
    QHash<QString, int> FVariableIndex;         // lower-case name -> index
    QHash<QString, TReportDataSet *> FDataSets; // lower-case name
    // The data set found last, by the name it was asked for: expressions ask for the same one row after row.
    mutable QString FLastName;
    mutable TReportDataSet *FLastDataSet = nullptr;
    QDateTime FRunTime;
    const TFunctions &FFunctions;
    int FPage = 0;
    int FTotalPages = 0;
    bool FPageKnown = false;
};
