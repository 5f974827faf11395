// The report preview window: one page at a time with navigation, zoom, the hand and zoom tools and full screen;
// printing and page setup; PDF and spreadsheet export and the quick PDF export; saving the prepared report and
// opening a saved one; finding texts over all pages; the report's outline; and editing its template.
// Its size, position and zoom are kept in the report settings file ("reports.ini").
#pragma once

#include "extensions/reportpages.h"
#include "extensions/reportpdf.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TReportFindBar;

class TReportPreview : public QDialog
{
    Q_OBJECT

public:
    // Zoom choices besides the percentages.
    static constexpr double FitWidth = -1;
    static constexpr double FitPage = -2;

    // What the mouse does on the page: drag it (hand), or zoom in with a click and out with a right click (zoom).
    enum TTool { HandTool, ZoomTool };

    // The files the preview asks for.
    enum TFileKind { PdfFile, XlsxFile, SaveReportFile, OpenReportFile };

    // SettingsFile: where the window keeps its geometry and zoom (empty: nowhere).
    TReportPreview(std::unique_ptr<TPreparedReport> Report, const QString &SettingsFile, QWidget *Parent = nullptr);
    ~TReportPreview() override;

    TPreparedReport &Report() { return *FReport; }
    // Shows another report (one read from a file, or the report prepared again after its template was edited).
    void SetReport(std::unique_ptr<TPreparedReport> Report);
    // Page shown, from 0.
    int CurrentPage() const { return FPage; }
    void ShowPage(int Index);
    // A percentage (100 = actual size, 10 to 400) or FitWidth / FitPage.
    double Zoom() const { return FZoom; }
    void SetZoom(double Zoom);
    // One listed step larger or smaller than the scale shown.
    void ZoomStep(bool In);
    TTool Tool() const { return FTool; }
    void SetTool(TTool Tool);
    // The picture of the page as shown.
    const QImage &PageImage() const { return FImage; }

    // Finds Text after (or before) the place found last, shows its page with the place marked and scrolled into
    // view; false when it is nowhere in the report.
    bool Find(const QString &Text, bool Forward, bool MatchCase = false);
    const TReportFindHit &FindHit() const { return FHit; }

    // Writes the report as PDF; failures are reported through ReportFailure. True when written.
    bool ExportPdf(const QString &FileName);
    // The document information PDF exports carry.
    TPdfDocumentInfo PdfInfo;
    // Writes the report as an .xlsx spreadsheet (through XlsxWriter when set, else the report body); failures are
    // reported through ReportFailure. True when written.
    bool ExportXlsx(const QString &FileName);
    // A spreadsheet of the caller's own (a grid print writes its table); raises on failure.
    std::function<void(const QString &FileName)> XlsxWriter;
    // Adds an export of the caller's own to the export menu.
    QAction *AddExportAction(const QString &Caption, const std::function<void(QWidget *Parent)> &Run);
    // The default export in one step: a PDF named after the report in the folder of the last export (the documents
    // folder at first), never replacing a file. The file written; empty when it failed.
    QString QuickExport();

    // Saves the prepared report into a file of the program's own / shows a saved one instead. Failures are reported
    // through ReportFailure; true when done.
    bool SaveReport(const QString &FileName);
    bool OpenReport(const QString &FileName);

    // Edit opens the report's template in the template editor and prepares the report anew (null when nothing new
    // is to be shown). Unset, and for a report read from a file, the edit command is off.
    void SetEditTemplate(std::function<std::unique_ptr<TPreparedReport>(QWidget *Parent)> Edit);

    // Shows a failure; the default is an error box. Tests replace it.
    std::function<void(const QString &Message)> ReportFailure;
    // Asks for a file name; empty when the user cancels. The default shows a file dialog. Tests replace it.
    std::function<QString(TFileKind Kind)> AskFileName;

protected:
    void closeEvent(QCloseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QAction *NewAction(const char *Name, int Icon, const QString &Text, const QKeySequence &Key = {});
    void BuildActions();
    void BuildToolBar();
    void BuildNavigator();
    void Render();
    void UpdateNavigation();
    void UpdateCommands();
    void Print();
    void PageSetup();
    void ExportPdfAsked();
    void ExportXlsxAsked();
    void QuickExportAsked();
    void SaveAsked();
    void OpenAsked();
    void Edit();
    void FindAsked(bool Forward);
    void ShowOutline(bool Show);
    void FillOutline();
    // After the pages changed: no find mark, the outline read again, the navigator and the page shown anew.
    void PagesChanged();
    void OutlineChosen(QTreeWidgetItem *Item);
    void ToggleFullScreen();
    void ScrollToY(double LayoutY);
    // Runs Write under the wait cursor; a failure is shown as the report's failure. True when it succeeded.
    bool RunExport(const std::function<void()> &Write);
    QString DefaultAsk(TFileKind Kind);
    double EffectiveDpi() const;
    // Layout pixels of the page's printable area to pixels of the page picture.
    QPointF ToImage(const QPointF &LayoutPoint) const;
    void LoadSettings();
    void SaveSettings() const;

    std::unique_ptr<TPreparedReport> FReport;
    std::function<std::unique_ptr<TPreparedReport>(QWidget *Parent)> FEditTemplate;
    QString FSettingsFile;
    int FPage = 0;
    double FZoom = FitWidth;
    TTool FTool = HandTool;
    QImage FImage;
    TReportFindHit FHit;
    QString FHitText;
    QPoint FDragStart;
    QPoint FDragScroll;
    bool FDragging = false;
    QToolBar *FToolBar;
    TReportFindBar *FFindBar;
    QSplitter *FSplitter;
    QTreeWidget *FOutline;
    QScrollArea *FScroll;
    QLabel *FPageView;
    QStatusBar *FStatus;
    QComboBox *FZoomBox;
    QSpinBox *FPageBox;
    QLabel *FPageCountLabel;
    QMenu *FExportMenu;
    QAction *FFirst;
    QAction *FPrior;
    QAction *FNext;
    QAction *FLast;
};

// Shows a prepared report in a modal preview window; Edit (when set) opens its template in the template editor.
void ShowReportPreview(std::unique_ptr<TPreparedReport> Report, const QString &SettingsFile,
                       const TPdfDocumentInfo &PdfInfo = {}, QWidget *Parent = nullptr,
                       std::function<std::unique_ptr<TPreparedReport>(QWidget *Parent)> Edit = nullptr);
// Asks for the file a PDF export goes to (starting in the folder of the last export, named after the report; no
// question before replacing a file); empty when the user cancels.
QString AskReportPdfFileName(QWidget *Parent, const QString &SettingsFile, const QString &ReportName);
// The same for a spreadsheet export (.xlsx).
QString AskReportXlsxFileName(QWidget *Parent, const QString &SettingsFile, const QString &ReportName);
// Remembers the folder of a written PDF file for the next question.
void RememberReportPdfFolder(const QString &SettingsFile, const QString &FileName);
