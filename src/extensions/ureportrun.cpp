// Running a report of the report module: the preview, the template editor in place of a designer, or a PDF file.
#include "extensions/reportdialogs.h"
#include "extensions/reporteditor.h"
#include "extensions/reportpdf.h"
#include "extensions/reportpreview.h"
#include "extensions/ureport.h"

#include "core/uAppEnv.h"

#include <QApplication>
#include <QFileInfo>

namespace
{

// The PDF's document information: its title is the report's own name (the order form's is "Заказ").
TPdfDocumentInfo PdfInfoOf(const QString &ReportName)
{
    TPdfDocumentInfo Info;
    if (!ReportName.trimmed().isEmpty())
        Info.Title = ReportName.trimmed();
    return Info;
}

} // namespace

void TdmReport::ShowReport(int aKind, const QString &aReportFile, int aOrderId)
{
    Start(aKind, aReportFile, aOrderId);
    SetMode(0);
    ShowNow = true;
    Run();
}

void TdmReport::ExportReportToPdf(int aKind, const QString &aReportFile, int aOrderId)
{
    Start(aKind, aReportFile, aOrderId);
    SetMode(1);
    Run();
}

void TdmReport::Start(int aKind, const QString &aReportFile, int aOrderId)
{
    ReportFile = aReportFile;
    Kind = aKind;
    OrderId = aOrderId;
    Prepare();
}

void TdmReport::Run()
{
    QWidget *parent = QApplication::activeWindow();
    TReportFileDialogs dialogs(parent);
    FReport.Functions.Dialogs = &dialogs;
    // Afterwards the data sets go at once: each holds a connection of its own, which would keep a catalog that an
    // update replaces open until the next report.
    struct TAfterRun {
        TdmReport &Module;
        ~TAfterRun()
        {
            Module.FReport.Functions.Dialogs = nullptr;
            Module.FreeDataSets();
        }
    } afterRun{*this};

    const QString file = ReportsDir + ReportFile;
    const bool exists = QFileInfo(file).isFile();
    if (ShowNow && Designer) {
        // The editor reads the text itself, so a template with faults can still be opened and mended.
        try {
            if (exists)
                FReport.LoadFromFile(file);
            else
                FReport.Clear();
        } catch (const EReportError &) {
            FReport.Clear();
        }
        if (ShowDesigner)
            ShowDesigner();
        else
            ShowReportEditor(FReport, file, SettingsFile(), parent);
        return;
    }

    if (exists)
        FReport.LoadFromFile(file);
    else
        FReport.Clear();
    std::unique_ptr<TPreparedReport> prepared = FReport.Prepare();
    if (ShowNow) {
        if (ShowPreview)
            ShowPreview(std::move(prepared));
        else
            ShowReportPreview(std::move(prepared), SettingsFile(), PdfInfoOf(FReport.ReportName()), parent,
                              [this, file](QWidget *Parent) { return EditAndPrepare(file, Parent); });
        return;
    }
    if (Mode() != 1)
        return;
    const QString pdf = AskPdfFileName ? AskPdfFileName(FReport.ReportName())
                                       : AskReportPdfFileName(parent, SettingsFile(), FReport.ReportName());
    if (pdf.isEmpty())
        return;
    WriteReportPdf(*prepared, pdf, PdfInfoOf(FReport.ReportName()));
    RememberReportPdfFolder(SettingsFile(), pdf);
}

std::unique_ptr<TPreparedReport> TdmReport::EditAndPrepare(const QString &File, QWidget *Parent)
{
    // The editor works on the template's text; the report is then read and prepared from the file as saved.
    ShowReportEditor(FReport, File, SettingsFile(), Parent);
    if (!QFileInfo(File).isFile())
        return nullptr;
    FReport.LoadFromFile(File);
    return FReport.Prepare();
}

TdmReport &dmReport()
{
    static TdmReport module;
    return module;
}

void ShowReport(int Kind, const QString &ReportFile, int OrderId)
{
    dmReport().ShowReport(Kind, ReportFile, OrderId);
}

void ExportReportToPdf(int Kind, const QString &ReportFile, int OrderId)
{
    dmReport().ExportReportToPdf(Kind, ReportFile, OrderId);
}
