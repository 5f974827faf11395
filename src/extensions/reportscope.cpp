// Name resolution of report expressions.
#include "extensions/reportscope.h"

#include "extensions/reportdata.h"

// Answers the names that report expressions read: data set fields come through FieldValue, bare
// names through NamedValue, which tries the built-in names before the variables. The variables sit
// in a vector in the order they were first set, with a hash from lower-case name to index beside
// it, so SetVariable has to keep the two in step. The function table is held by reference and the
// data sets by plain pointer, so both must outlive this object.
TReportNames::TReportNames(const TVariables &Variables, const QDateTime &RunTime, const TFunctions &Functions)
    : FRunTime(RunTime), FFunctions(Functions)
{
    for (const TVariable &variable : Variables)
        SetVariable(variable.Name, variable.Value);
}

void TReportNames::AddDataSet(TReportDataSet *DataSet)
{
    FDataSets.insert(DataSet->UserName().toLower(), DataSet);
    // Adding a data set under a name already taken replaces the old one, so the remembered lookup
    // must not survive.
    FLastDataSet = nullptr;
}

TReportDataSet *TReportNames::FindDataSet(const QString &Name) const
{
    // This comparison is case-sensitive; another spelling of the same name merely falls through to
    // the hash.
    if (FLastDataSet && Name == FLastName)
        return FLastDataSet;
    TReportDataSet *found = FDataSets.value(Name.toLower(), nullptr);
    if (found) {
        FLastName = Name;
        FLastDataSet = found;
    }
    return found;
}

void TReportNames::SetPage(int Page, int TotalPages)
{
    FPage = Page;
    FTotalPages = TotalPages;
    FPageKnown = true;
}

QVariant TReportNames::FieldValue(const QString &DataSet, const QString &UpperField)
{
    if (TReportDataSet *dataSet = FindDataSet(DataSet))
        return dataSet->GetValue(UpperField);
    // Reached only when no data set is called qData. An unknown variable gives an empty QVariant
    // here, while NamedValue reports it by returning false.
    if (DataSet.compare(QStringLiteral("qData"), Qt::CaseInsensitive) == 0) {
        const auto found = FVariableIndex.constFind(UpperField.toLower());
        return found == FVariableIndex.cend() ? QVariant() : FVariables[found.value()].Value;
    }
    throw EReportError(QStringLiteral("нет набора данных «%1»").arg(DataSet));
}

bool TReportNames::NamedValue(const QString &Name, QVariant &Value)
{
    const QString name = Name.toLower();
    if (name == u"date")
        Value = FRunTime.date();
    else if (name == u"time")
        Value = FRunTime.time();
    else if (name == u"now")
        Value = FRunTime;
    else if (name == u"line" || name == u"line#")
        Value = qint64(Lines.empty() ? 0 : Lines.back());
    else if (name == u"page" || name == u"page#" || name == u"totalpages" || name == u"totalpages#") {
        if (!FPageKnown)
            throw EReportError(QStringLiteral("«%1» читается только в колонтитулах страницы").arg(Name));
        Value = qint64(name.startsWith(u'p') ? FPage : FTotalPages);
    } else {
        const auto found = FVariableIndex.constFind(name);
        if (found == FVariableIndex.cend())
            return false;
        Value = FVariables[found.value()].Value;
    }
    return true;
}

void TReportNames::SetVariable(const QString &Name, const QVariant &Value)
{
    const QString key = Name.toLower();
    const auto found = FVariableIndex.constFind(key);
    if (found != FVariableIndex.cend())
        FVariables[found.value()].Value = Value;
    else {
        FVariableIndex.insert(key, int(FVariables.size()));
        FVariables.push_back({Name, Value});
    }
}

TVariables TReportNames::Variables() const
{
    return FVariables;
}
