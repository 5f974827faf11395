// The report module: the variables of the publisher's details and currency, the data sets of the order form and of
// the catalog reports (with the customer's prices), and running a report as preview, template editor or PDF file.
#pragma once

#include "extensions/reportdata.h"
#include "extensions/reportengine.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TNativeQuery;
class TPreparedReport;
class QWidget;

// A report data set whose rows come from a query: Open reads every row of the SQL text into memory (integers,
// floats and texts by the column's type, dates as text) and closes the query.
class TNativeDataSet : public TReportMemoryDataSet
{
public:
    TNativeDataSet(const QString &UserName, std::unique_ptr<TNativeQuery> Query);
    ~TNativeDataSet() override;

    QString SQL;
    TNativeQuery &Query() const { return *FQuery; }

protected:
    void ReadRows() override;

private:
    std::unique_ptr<TNativeQuery> FQuery;
};

// The two kinds of report.
constexpr int ReportKindCatalog = 0;
constexpr int ReportKindOrder = 1;

class TdmReport
{
public:
    TdmReport();
    ~TdmReport();

    // Shows the report (the template editor instead when the settings key "reports/designer" is 1).
    void ShowReport(int Kind, const QString &ReportFile, int OrderId);
    // Asks for a file name and writes the report there as PDF.
    void ExportReportToPdf(int Kind, const QString &ReportFile, int OrderId);

    // Sets up variables and data sets for Kind, ReportFile and OrderId (called by ShowReport and ExportReportToPdf).
    void Prepare();
    // Loads the template and shows, edits or exports the report as Mode and ShowNow say.
    void Run();

    // The value of a report variable (letter case ignored); Value stays as it was for an unknown name.
    void qDataGetValue(const QString &VarName, QVariant &Value) const;

    int Kind = ReportKindCatalog;
    int OrderId = 0;
    QString ReportFile;
    // 0 preview or template editor, 1 PDF export; changing it clears ShowNow.
    int Mode() const { return FMode; }
    void SetMode(int Value);
    bool ShowNow = false;
    bool Designer = false;

    // The base products select of catalog reports, and what the parameter file gave.
    QString ProductsSql;
    QString SortField;
    QStringList CategoryList;

    TReport &Report() { return FReport; }
    const std::vector<std::unique_ptr<TNativeDataSet>> &DataSets() const { return FDataSets; }
    // The data set of that name (letter case ignored), or null.
    TNativeDataSet *DataSet(const QString &Name) const;

    // How the report reaches the user; tests replace them. The defaults show the modal preview, open the template
    // editor, and ask for the PDF file with a save dialog that does not ask before replacing a file.
    std::function<void(std::unique_ptr<TPreparedReport> Prepared)> ShowPreview;
    std::function<void()> ShowDesigner;
    std::function<QString(const QString &ReportName)> AskPdfFileName;

    // The settings file of the report windows: DataDir + "reports.ini".
    static QString SettingsFile();

    // Opens the template File in the template editor, then reads and prepares it again (the preview's edit
    // command); null when there is no template file afterwards.
    std::unique_ptr<TPreparedReport> EditAndPrepare(const QString &File, QWidget *Parent);

private:
    void Start(int aKind, const QString &aReportFile, int aOrderId);
    void SetVariables();
    void PrepareOrder();
    void PrepareCatalog();
    TNativeDataSet &AddDataSet(const QString &Name);
    void FreeDataSets();
    void ReadParameters();

    TReport FReport;
    std::vector<std::unique_ptr<TNativeDataSet>> FDataSets;
    int FMode = 0;
};

// The report module of the program, made at its first use.
TdmReport &dmReport();

void ShowReport(int Kind, const QString &ReportFile, int OrderId);
void ExportReportToPdf(int Kind, const QString &ReportFile, int OrderId);

// The base products select of catalog reports for the catalog's products columns (in their order): the stock
// column read as "fstate", every other column, the customer's price column as FBASEPRICE, the manufacturer's name,
// the attribute list and the product's category. Columns not found among Columns fall back to "fstate" and
// "FPRICE".
QString ReportProductsSQL(const QStringList &Columns, const QString &StockColumn, const QString &PriceColumn,
                          bool HideOutOfStock);
