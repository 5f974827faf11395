// The report preview's commands: printing, page setup, PDF and spreadsheet export, the quick PDF export, saving the
// prepared report and opening a saved one, editing the template; and the file questions they ask.
#include "extensions/reportpreview.h"

#include "core/uAppEnv.h"
#include "core/uIniFile.h"
#include "core/uResourceStrings.h"
#include "core/uSettingsKeys.h"
#include "extensions/reportfile.h"
#include "extensions/reportpages.h"
#include "extensions/reportxlsx.h"
#include "platform/uExceptions.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTreeWidget>

namespace
{

const TResourceString sExportPdf("reportpreview.spdfdialog", "Экспорт в PDF");
const TResourceString sExportXlsx("reportpreview.sxlsxdialog", "Экспорт в XLSX");
const TResourceString sOpen("reportpreview.sopentitle", "Открыть сохранённый отчёт");
const TResourceString sSave("reportpreview.ssavetitle", "Сохранить отчёт");
const TResourceString sPrintFailed("ureportpreview.sprintfailed", "Не удалось напечатать отчёт.");
const TResourceString sReportFileName("ureportpreview.sreportfilename", "Отчёт");
const TResourceString sPdfFilter("ureportpreview.spdffilter", "Документы PDF (*.pdf)");
const TResourceString sXlsxFilter("reportpreview.sxlsxfilter", "Книга Excel (*.xlsx)");
const TResourceString sReportFilter("reportpreview.sreportfilter", "Сохранённые отчёты (*.%1)");
const TResourceString sSaved("reportpreview.ssaved", "Отчёт записан в файл %1");

const QString SettingsSection = QLatin1String(Settings::PreviewSection);

// A report window without a settings file has nowhere to look up a folder, so it starts in the
// user's documents folder, which is also the fallback when the key has not been written yet.
QString LastFolder(const QString &SettingsFile, const QString &Key)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (SettingsFile.isEmpty())
        return documents;
    return TIniFile(SettingsFile).ReadString(SettingsSection, Key, documents);
}

// Called after a file was written or opened successfully, so a cancelled question or a failed
// export leaves the remembered folder as it was.
void RememberFolder(const QString &SettingsFile, const QString &Key, const QString &FileName)
{
    if (SettingsFile.isEmpty())
        return;
    try {
        // Only the directory part is kept: for "/home/u/reports/Sales.pdf" the stored value is
        // "/home/u/reports".
        TIniFile(SettingsFile).WriteString(SettingsSection, Key, QFileInfo(FileName).absolutePath());
    } catch (const Exception &) {
        // The folder is only a convenience for the next question.
    }
}

// The report's name as a file name without its extension.
QString BaseName(const QString &ReportName)
{
    const QString name = ReportName.trimmed();
    // A title that is empty or only spaces would give a nameless file such as ".pdf", so the
    // translated default name takes its place. Other titles go through MakeValidFileName, since
    // they may hold characters a file name can't.
    return name.isEmpty() ? sReportFileName.Text() : MakeValidFileName(name);
}

QString WithSuffix(QString FileName, const QString &Suffix)
{
    // The check ignores case: with the suffix "pdf", "Sales" becomes "Sales.pdf", "Sales.PDF"
    // stays, and "Sales.v2" becomes "Sales.v2.pdf". An empty name stays empty, because callers
    // read it as a cancelled question.
    if (!FileName.isEmpty() && !FileName.endsWith(QLatin1Char('.') + Suffix, Qt::CaseInsensitive))
        FileName += QLatin1Char('.') + Suffix;
    return FileName;
}

} // namespace

void TReportPreview::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    // The dialog starts from the report's own paper and margins, so accepting it untouched leaves
    // an equivalent layout and the report is not laid out again below.
    printer.setPageLayout(FReport->PageLayout());
    printer.setDocName(FReport->Title());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, FReport->PageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        // If the user chose other paper in the print dialog, the report is laid out for it before
        // printing and the window shows the new pages. A report that can't be laid out again keeps
        // its pages and is printed as it is.
        if (FReport->CanLayOut() && !printer.pageLayout().isEquivalentTo(FReport->PageLayout())) {
            FReport->SetPageLayout(printer.pageLayout());
            UpdateNavigation();
            Render();
        }
        // The printer's page numbers count only when the user picked a page range; any other
        // choice passes 1 and 0. Pages are numbered from 1 here, while FPage counts from 0.
        const bool range = printer.printRange() == QPrinter::PageRange;
        if (!FReport->Print(printer, range ? printer.fromPage() : 1, range ? printer.toPage() : 0))
            ReportFailure(sPrintFailed.Text());
    } catch (const Exception &error) {
        ReportFailure(error.Message());
    }
}

void TReportPreview::PageSetup()
{
    if (!FReport->CanLayOut())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(FReport->PageLayout());
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        FReport->SetPageLayout(printer.pageLayout());
    } catch (const Exception &error) {
        ReportFailure(error.Message());
    }
    // This also runs after a reported failure, so the window is rebuilt from whatever layout the
    // report holds by then.
    PagesChanged();
}

// Write runs to its end before this returns, which is why callers can pass lambdas that capture
// their locals and parameters by reference.
bool TReportPreview::RunExport(const std::function<void()> &Write)
{
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Write();
        QApplication::restoreOverrideCursor();
        return true;
    } catch (const Exception &error) {
        // Override cursors are stacked, so each one set needs its own restore. It comes before
        // ReportFailure, so that an error box is not shown under the wait cursor.
        QApplication::restoreOverrideCursor();
        ReportFailure(error.Message());
        return false;
    }
}

bool TReportPreview::ExportPdf(const QString &FileName)
{
    return RunExport([&] { WriteReportPdf(*FReport, FileName, PdfInfo); });
}

void TReportPreview::ExportPdfAsked()
{
    const QString fileName = AskFileName(PdfFile);
    // The order of the conditions matters: a cancelled question never reaches the export, and the
    // folder is stored only after the file was written.
    if (!fileName.isEmpty() && ExportPdf(fileName))
        RememberReportPdfFolder(FSettingsFile, fileName);
}

bool TReportPreview::ExportXlsx(const QString &FileName)
{
    return RunExport([&] {
        // The writer is looked up at each export, so it may be set or replaced at any time after
        // the window is created.
        if (XlsxWriter)
            XlsxWriter(FileName);
        else
            WriteReportXlsx(*FReport, FileName);
    });
}

void TReportPreview::ExportXlsxAsked()
{
    const QString fileName = AskFileName(XlsxFile);
    // Spreadsheets share the PDF folder key, so an export of either kind sets the starting folder
    // for both.
    if (!fileName.isEmpty() && ExportXlsx(fileName))
        RememberReportPdfFolder(FSettingsFile, fileName);
}

QString TReportPreview::QuickExport()
{
    const QDir folder(LastFolder(FSettingsFile, Settings::PreviewPdfFolder.Key()));
    const QString base = BaseName(FReport->Title());
    QString fileName = folder.filePath(base + QStringLiteral(".pdf"));
    // Looks for the first free name: with "Sales.pdf" and "Sales (2).pdf" present, the result is
    // "Sales (3).pdf". The last number tried is 9999.
    for (int number = 2; QFileInfo::exists(fileName) && number < 10000; ++number)
        fileName = folder.filePath(QStringLiteral("%1 (%2).pdf").arg(base).arg(number));
    // The name still exists only when all the numbers were used up; then nothing is written. A
    // failed export has already been reported by RunExport, so the empty result needs no second
    // message.
    if (QFileInfo::exists(fileName) || !ExportPdf(fileName))
        return QString();
    RememberReportPdfFolder(FSettingsFile, fileName);
    FStatus->showMessage(sSaved.Text().arg(QDir::toNativeSeparators(fileName)), 20000);
    return fileName;
}

void TReportPreview::QuickExportAsked()
{
    QuickExport();
}

bool TReportPreview::SaveReport(const QString &FileName)
{
    return RunExport([&] { SavePreparedReport(*FReport, FileName); });
}

void TReportPreview::SaveAsked()
{
    const QString fileName = AskFileName(SaveReportFile);
    if (!fileName.isEmpty() && SaveReport(fileName)) {
        RememberFolder(FSettingsFile, QStringLiteral("ReportFolder"), fileName);
        FStatus->showMessage(sSaved.Text().arg(QDir::toNativeSeparators(fileName)), 20000);
    }
}

bool TReportPreview::OpenReport(const QString &FileName)
{
    // The file is read into a local pointer first, so a failed load leaves the report on show
    // untouched.
    std::unique_ptr<TPreparedReport> loaded;
    if (!RunExport([&] { loaded = LoadPreparedReport(FileName); }))
        return false;
    SetReport(std::move(loaded));
    return true;
}

void TReportPreview::OpenAsked()
{
    const QString fileName = AskFileName(OpenReportFile);
    if (!fileName.isEmpty() && OpenReport(fileName))
        RememberFolder(FSettingsFile, QStringLiteral("ReportFolder"), fileName);
}

void TReportPreview::Edit()
{
    // Both conditions are needed: an editor callback must be set, and the current report must be
    // one that can be laid out.
    if (!FEditTemplate || !FReport->CanLayOut())
        return;
    std::unique_ptr<TPreparedReport> prepared;
    try {
        prepared = FEditTemplate(this);
    } catch (const Exception &error) {
        ReportFailure(error.Message());
        return;
    }
    if (prepared) {
        // The page is noted before SetReport replaces the report, so that the user returns to the
        // place they were editing for. A null result skips all this and keeps the current report.
        const int page = FPage;
        SetReport(std::move(prepared));
        ShowPage(page);
    }
}

QString TReportPreview::DefaultAsk(TFileKind Kind)
{
    switch (Kind) {
    case PdfFile:
        return AskReportPdfFileName(this, FSettingsFile, FReport->Title());
    case XlsxFile:
        return AskReportXlsxFileName(this, FSettingsFile, FReport->Title());
    // Saved reports use their own "ReportFolder" key, shared by saving and opening and separate
    // from the export folder.
    case SaveReportFile: {
        const QString start = QDir(LastFolder(FSettingsFile, QStringLiteral("ReportFolder")))
                                  .filePath(BaseName(FReport->Title()) + QLatin1Char('.') + PreparedReportSuffix);
        return WithSuffix(
            QFileDialog::getSaveFileName(this, sSave.Text(), start, sReportFilter.Text().arg(PreparedReportSuffix)),
            PreparedReportSuffix);
    }
    case OpenReportFile:
        return QFileDialog::getOpenFileName(this, sOpen.Text(),
                                            LastFolder(FSettingsFile, QStringLiteral("ReportFolder")),
                                            sReportFilter.Text().arg(PreparedReportSuffix));
    }
    // Reached only with a value outside the enumeration, as each case returns; the empty name then
    // counts as cancelled.
    return QString();
}

QString AskReportPdfFileName(QWidget *Parent, const QString &SettingsFile, const QString &ReportName)
{
    const QString start =
        QDir(LastFolder(SettingsFile, Settings::PreviewPdfFolder.Key())).filePath(BaseName(ReportName) + ".pdf");
    return WithSuffix(QFileDialog::getSaveFileName(Parent, sExportPdf.Text(), start, sPdfFilter.Text(), nullptr,
                                                   QFileDialog::DontConfirmOverwrite),
                      QStringLiteral("pdf"));
}

QString AskReportXlsxFileName(QWidget *Parent, const QString &SettingsFile, const QString &ReportName)
{
    const QString start =
        QDir(LastFolder(SettingsFile, Settings::PreviewPdfFolder.Key())).filePath(BaseName(ReportName) + ".xlsx");
    return WithSuffix(QFileDialog::getSaveFileName(Parent, sExportXlsx.Text(), start, sXlsxFilter.Text()),
                      QStringLiteral("xlsx"));
}

void RememberReportPdfFolder(const QString &SettingsFile, const QString &FileName)
{
    RememberFolder(SettingsFile, Settings::PreviewPdfFolder.Key(), FileName);
}

void ShowReportPreview(std::unique_ptr<TPreparedReport> Report, const QString &SettingsFile,
                       const TPdfDocumentInfo &PdfInfo, QWidget *Parent,
                       std::function<std::unique_ptr<TPreparedReport>(QWidget *)> Edit)
{
    // The window takes over the report and lives on the stack, so both are gone when this function
    // returns. The document information and the edit callback are set before exec, which blocks
    // until the window closes.
    TReportPreview preview(std::move(Report), SettingsFile, Parent);
    preview.PdfInfo = PdfInfo;
    preview.SetEditTemplate(std::move(Edit));
    preview.exec();
}
