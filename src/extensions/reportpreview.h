// The report preview window: one page at a time with navigation and zoom, printing, page setup, PDF and spreadsheet
// export.
// Its size, position and zoom are kept in the report settings file ("reports.ini").
#pragma once

#include "extensions/reportpdf.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolBar;
class TPreparedReport;

class TReportPreview : public QDialog
{
    Q_OBJECT

public:
    // Zoom choices besides the percentages.
    static constexpr double FitWidth = -1;
    static constexpr double FitPage = -2;

    // SettingsFile: where the window keeps its geometry and zoom (empty: nowhere).
    TReportPreview(std::unique_ptr<TPreparedReport> Report, const QString &SettingsFile, QWidget *Parent = nullptr);
    ~TReportPreview() override;

    TPreparedReport &Report() { return *FReport; }
    // Page shown, from 0.
    int CurrentPage() const { return FPage; }
    void ShowPage(int Index);
    // A percentage (100 = actual size, 10 to 400) or FitWidth / FitPage.
    double Zoom() const { return FZoom; }
    void SetZoom(double Zoom);
    // The picture of the page as shown.
    const QImage &PageImage() const { return FImage; }

    // Writes the report as PDF; failures are reported through ReportFailure. True when written.
    bool ExportPdf(const QString &FileName);
    // The document information PDF exports carry.
    TPdfDocumentInfo PdfInfo;
    // Writes the report as an .xlsx spreadsheet (through XlsxWriter when set, else the report body); failures are
    // reported through ReportFailure. True when written.
    bool ExportXlsx(const QString &FileName);
    // A spreadsheet of the caller's own (a grid print writes its table); raises on failure.
    std::function<void(const QString &FileName)> XlsxWriter;
    // Adds an export of the caller's own (a spreadsheet of a grid print) to the tool bar.
    QAction *AddExportAction(const QString &Caption, const std::function<void(QWidget *Parent)> &Run);

    // Shows a failure; the default is an error box. Tests replace it.
    std::function<void(const QString &Message)> ReportFailure;

protected:
    void closeEvent(QCloseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void BuildToolBar();
    void Render();
    void UpdateNavigation();
    void Print();
    void PageSetup();
    void ExportPdfAsked();
    void ExportXlsxAsked();
    // Runs Write under the wait cursor; a failure is shown as the report's failure. True when it succeeded.
    bool RunExport(const std::function<void()> &Write);
    double EffectiveDpi() const;
    void LoadSettings();
    void SaveSettings() const;

    std::unique_ptr<TPreparedReport> FReport;
    QString FSettingsFile;
    int FPage = 0;
    double FZoom = FitWidth;
    QImage FImage;
    QToolBar *FToolBar;
    QScrollArea *FScroll;
    QLabel *FPageView;
    QComboBox *FZoomBox;
    QSpinBox *FPageBox;
    QLabel *FPageCountLabel;
    QAction *FFirst;
    QAction *FPrior;
    QAction *FNext;
    QAction *FLast;
};

// Shows a prepared report in a modal preview window.
void ShowReportPreview(std::unique_ptr<TPreparedReport> Report, const QString &SettingsFile,
                       const TPdfDocumentInfo &PdfInfo = {}, QWidget *Parent = nullptr);
// Asks for the file a PDF export goes to (starting in the folder of the last export, named after the report; no
// question before replacing a file); empty when the user cancels.
QString AskReportPdfFileName(QWidget *Parent, const QString &SettingsFile, const QString &ReportName);
// The same for a spreadsheet export (.xlsx).
QString AskReportXlsxFileName(QWidget *Parent, const QString &SettingsFile, const QString &ReportName);
// Remembers the folder of a written PDF file for the next question.
void RememberReportPdfFolder(const QString &SettingsFile, const QString &FileName);
