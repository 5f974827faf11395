// The report: a template, its data sets and variables, prepared into pages. Templates hold no script: expressions
// only read values and call the report functions, so a template can neither start programs nor touch files.
#pragma once

#include "extensions/reportpages.h"
#include "extensions/reporttemplate.h"
#include "extensions/uIFF.h"
#include "extensions/ufrxMarloFunc.h"

#include <QDateTime>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class TReportDataSet;
class TReportPictures;

class TReport
{
public:
    TReport();
    ~TReport();

    // Reads a template file; pictures come from its folder and PictureFolders. Raises EReportError for a file that
    // cannot be read or is no valid template; the report then stays empty.
    void LoadFromFile(const QString &FileName);
    // Reads a template from text; FileName names it in messages and gives the folder of its pictures.
    void LoadFromText(const QString &Text, const QString &FileName);
    // An empty report: no name, one blank page.
    void Clear();

    const QString &FileName() const { return FTemplate.FileName; }
    const QString &ReportName() const { return FTemplate.ReportName; }
    const TReportTemplate &Template() const { return FTemplate; }

    // Variables, found without regard to letter case; also readable as fields of "qData".
    void SetVariable(const QString &Name, const QVariant &Value);
    QVariant Variable(const QString &Name) const;
    const TVariables &Variables() const { return FVariables; }
    void ClearVariables();

    // Data sets the bands run over (not owned); a closed one is opened when its band starts.
    void AddDataSet(TReportDataSet *DataSet);
    void ClearDataSets();
    const std::vector<TReportDataSet *> &DataSets() const { return FDataSets; }

    // Folders besides the template's own that pictures may come from (the product pictures); set before loading.
    QStringList PictureFolders;
    // The report functions: their picture folder and file dialogs.
    TFunctions Functions;
    // The moment "Date", "Time" and "Now" show; the current time when not set.
    std::optional<QDateTime> RunTime;

    // Expands the bands over the data sets and lays the result out on pages (the template's page layout unless
    // Layout is given). Raises EReportError for a band over an unknown data set, a band nested in a band over the
    // same data set, page numbers outside the page header and footer, and errors of expressions.
    std::unique_ptr<TPreparedReport> Prepare(const std::optional<QPageLayout> &Layout = std::nullopt);

private:
    std::shared_ptr<TReportPictures> NewPictures(const QString &TemplateFile) const;

    TReportTemplate FTemplate;
    std::shared_ptr<TReportPictures> FPictures;
    TVariables FVariables;
    std::vector<TReportDataSet *> FDataSets;
};
