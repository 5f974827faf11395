// TfFormReportCatalogParams: the catalog report parameters ("Параметры формирования каталога"): the sort order and
// the catalog sections, read from and stored in the report's parameter file.
#pragma once

#include "extensions/uProfileXML.h"

#include <QDialog>

class QPushButton;
class TEditButtonPickList;
class TVelBorderPanel;
class TfFrameCategory;

class TfFormReportCatalogParams : public QDialog
{
    Q_OBJECT

public:
    // ReportFile: the template relative to the reports folder ("catalog/price.fr3").
    explicit TfFormReportCatalogParams(const QString &ReportFile, QWidget *Parent = nullptr);

    const QString &ParamsFile() const { return FParamsFile; }
    TEditButtonPickList *edSort;
    TfFrameCategory *Categories;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    // Stores the choice in the parameter file and closes with "ОК"; a file that cannot be written is reported and
    // the window stays.
    void Confirm();

private:
    QString FParamsFile;
    TProfileXML FProfile;
    TVelBorderPanel *FTreePanel;
};

// Shows the parameter window of a catalog report template; true when the user confirmed with "ОК".
bool ShowReportCatalogParams(const QString &ReportFile);
