// The report preview window: tool bar, page view, zoom, navigation, printing, page setup, PDF and spreadsheet export.
#include "extensions/reportpreview.h"
#include "controls/qtplaintext.h"

#include "core/uAppEnv.h"
#include "core/uIniFile.h"
#include "core/uResourceStrings.h"
#include "core/uSettingsKeys.h"
#include "extensions/reportpages.h"
#include "extensions/reportxlsx.h"
#include "platform/uExceptions.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace
{

const TResourceString sPreview("ureportpreview.spreview", "Предварительный просмотр");
const TResourceString sPreviewOf("ureportpreview.spreviewof", "Предварительный просмотр — %1");
const TResourceString sPrint("ureportpreview.sprint", "Печать");
const TResourceString sPageSetup("ureportpreview.spagesetup", "Параметры страницы");
const TResourceString sExportPdf("ureportpreview.sexportpdf", "Экспорт в PDF");
const TResourceString sFitWidth("ureportpreview.sfitwidth", "По ширине страницы");
const TResourceString sFitPage("ureportpreview.sfitpage", "Страница целиком");
const TResourceString sZoom("ureportpreview.szoom", "Масштаб");
const TResourceString sFirstPage("ureportpreview.sfirstpage", "Первая страница");
const TResourceString sPriorPage("ureportpreview.spriorpage", "Предыдущая страница");
const TResourceString sNextPage("ureportpreview.snextpage", "Следующая страница");
const TResourceString sLastPage("ureportpreview.slastpage", "Последняя страница");
const TResourceString sClose("ureportpreview.sclose", "Закрыть");
const TResourceString sPageCount("ureportpreview.spagecount", "из %1");
const TResourceString sPrintFailed("ureportpreview.sprintfailed", "Не удалось напечатать отчёт.");
const TResourceString sReportFileName("ureportpreview.sreportfilename", "Отчёт");
const TResourceString sPdfFilter("ureportpreview.spdffilter", "Документы PDF (*.pdf)");

const TResourceString sexportxlsx("reportpreview.sexportxlsx", "Экспорт в XLSX");
const TResourceString sxlsxfilter("reportpreview.sxlsxfilter", "Книга Excel (*.xlsx)");

} // namespace

TReportPreview::TReportPreview(std::unique_ptr<TPreparedReport> Report, const QString &SettingsFile, QWidget *Parent)
    : QDialog(Parent), FReport(std::move(Report)), FSettingsFile(SettingsFile)
{
    setObjectName(QStringLiteral("fReportPreview"));
    setWindowTitle(FReport->Title().isEmpty() ? sPreview.Text() : sPreviewOf.Text().arg(FReport->Title()));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(900, 800);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FToolBar = new QToolBar(this);
    FToolBar->setObjectName(QStringLiteral("ToolBar"));
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(FToolBar);

    FScroll = new QScrollArea(this);
    FScroll->setObjectName(QStringLiteral("PageScroll"));
    FScroll->setAlignment(Qt::AlignCenter);
    FScroll->setBackgroundRole(QPalette::Dark);
    // A scroll bar that comes and goes would change the room a fitted page has, and with it the page.
    FScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FScroll->viewport()->installEventFilter(this);
    FPageView = new QLabel;
    FPageView->setObjectName(QStringLiteral("PageView"));
    FPageView->setContentsMargins(0, 0, 0, 0);
    FScroll->setWidget(FPageView);
    layout->addWidget(FScroll, 1);

    BuildToolBar();
    ReportFailure = [this](const QString &Message) {
        QMessageBox::critical(this, windowTitle(), QtPlainText(Message));
    };
    LoadSettings();
    UpdateNavigation();
    Render();
}

TReportPreview::~TReportPreview() = default;

void TReportPreview::BuildToolBar()
{
    QStyle *style = this->style();
    QAction *print = FToolBar->addAction(QIcon::fromTheme(QStringLiteral("document-print")), sPrint.Text());
    print->setObjectName(QStringLiteral("actPrint"));
    print->setShortcut(QKeySequence::Print);
    connect(print, &QAction::triggered, this, &TReportPreview::Print);
    QAction *setup = FToolBar->addAction(sPageSetup.Text());
    setup->setObjectName(QStringLiteral("actPageSetup"));
    connect(setup, &QAction::triggered, this, &TReportPreview::PageSetup);
    QAction *pdf = FToolBar->addAction(QIcon::fromTheme(QStringLiteral("document-export")), sExportPdf.Text());
    pdf->setObjectName(QStringLiteral("actExportPdf"));
    connect(pdf, &QAction::triggered, this, &TReportPreview::ExportPdfAsked);
    QAction *xlsx = FToolBar->addAction(QIcon::fromTheme(QStringLiteral("x-office-spreadsheet")), sexportxlsx);
    xlsx->setObjectName(QStringLiteral("actExportXlsx"));
    connect(xlsx, &QAction::triggered, this, &TReportPreview::ExportXlsxAsked);
    FToolBar->addSeparator();

    FZoomBox = new QComboBox(FToolBar);
    FZoomBox->setObjectName(QStringLiteral("ZoomBox"));
    for (const int percent : {25, 50, 75, 100, 150, 200, 300})
        FZoomBox->addItem(QStringLiteral("%1%").arg(percent), double(percent));
    FZoomBox->addItem(sFitWidth.Text(), FitWidth);
    FZoomBox->addItem(sFitPage.Text(), FitPage);
    FZoomBox->setToolTip(sZoom.Text());
    connect(FZoomBox, &QComboBox::activated, this,
            [this](int Index) { SetZoom(FZoomBox->itemData(Index).toDouble()); });
    FToolBar->addWidget(FZoomBox);
    FToolBar->addSeparator();

    FFirst = FToolBar->addAction(style->standardIcon(QStyle::SP_MediaSkipBackward), QString());
    FFirst->setToolTip(sFirstPage.Text());
    connect(FFirst, &QAction::triggered, this, [this] { ShowPage(0); });
    FPrior = FToolBar->addAction(style->standardIcon(QStyle::SP_MediaSeekBackward), QString());
    FPrior->setToolTip(sPriorPage.Text());
    connect(FPrior, &QAction::triggered, this, [this] { ShowPage(FPage - 1); });
    FPageBox = new QSpinBox(FToolBar);
    FPageBox->setObjectName(QStringLiteral("PageBox"));
    FPageBox->setKeyboardTracking(false);
    connect(FPageBox, &QSpinBox::valueChanged, this, [this](int Value) { ShowPage(Value - 1); });
    FToolBar->addWidget(FPageBox);
    FPageCountLabel = new QLabel(FToolBar);
    FPageCountLabel->setObjectName(QStringLiteral("PageCountLabel"));
    FPageCountLabel->setContentsMargins(4, 0, 4, 0);
    FToolBar->addWidget(FPageCountLabel);
    FNext = FToolBar->addAction(style->standardIcon(QStyle::SP_MediaSeekForward), QString());
    FNext->setToolTip(sNextPage.Text());
    connect(FNext, &QAction::triggered, this, [this] { ShowPage(FPage + 1); });
    FLast = FToolBar->addAction(style->standardIcon(QStyle::SP_MediaSkipForward), QString());
    FLast->setToolTip(sLastPage.Text());
    connect(FLast, &QAction::triggered, this, [this] { ShowPage(FReport->PageCount() - 1); });
    FToolBar->addSeparator();
    QAction *close = FToolBar->addAction(sClose.Text());
    close->setObjectName(QStringLiteral("actClose"));
    connect(close, &QAction::triggered, this, &QDialog::reject);
}

QAction *TReportPreview::AddExportAction(const QString &Caption, const std::function<void(QWidget *)> &Run)
{
    auto *action = new QAction(Caption, this);
    connect(action, &QAction::triggered, this, [this, Run] { Run(this); });
    // Right after the PDF export.
    const QList<QAction *> actions = FToolBar->actions();
    const qsizetype pdf = actions.indexOf(FToolBar->findChild<QAction *>(QStringLiteral("actExportPdf")));
    FToolBar->insertAction(pdf + 1 < actions.size() ? actions[pdf + 1] : nullptr, action);
    return action;
}

void TReportPreview::ShowPage(int Index)
{
    const int page = std::clamp(Index, 0, FReport->PageCount() - 1);
    if (page == FPage && !FImage.isNull())
        return;
    FPage = page;
    UpdateNavigation();
    Render();
    FScroll->verticalScrollBar()->setValue(0);
}

void TReportPreview::SetZoom(double Zoom)
{
    FZoom = Zoom > 0 ? std::clamp(Zoom, 10.0, 400.0) : Zoom;
    const int index = FZoomBox->findData(FZoom);
    if (index >= 0)
        FZoomBox->setCurrentIndex(index);
    Render();
}

double TReportPreview::EffectiveDpi() const
{
    const QSizeF page = FReport->PageLayout().fullRect(QPageLayout::Inch).size();
    const QSize room = FScroll->viewport()->size() - QSize(24, 24);
    if (FZoom == FitWidth)
        return std::max(10.0, room.width() / page.width());
    if (FZoom == FitPage)
        return std::max(10.0, std::min(room.width() / page.width(), room.height() / page.height()));
    return logicalDpiX() * FZoom / 100;
}

void TReportPreview::Render()
{
    const double ratio = devicePixelRatioF();
    FImage = FReport->RenderPage(FPage, EffectiveDpi() * ratio);
    FImage.setDevicePixelRatio(ratio);
    FPageView->setPixmap(QPixmap::fromImage(FImage));
    FPageView->adjustSize();
}

void TReportPreview::UpdateNavigation()
{
    const int count = FReport->PageCount();
    FPage = std::clamp(FPage, 0, count - 1);
    const QSignalBlocker blocker(FPageBox);
    FPageBox->setRange(1, count);
    FPageBox->setValue(FPage + 1);
    FPageCountLabel->setText(sPageCount.Text().arg(count));
    FFirst->setEnabled(FPage > 0);
    FPrior->setEnabled(FPage > 0);
    FNext->setEnabled(FPage + 1 < count);
    FLast->setEnabled(FPage + 1 < count);
}

void TReportPreview::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(FReport->PageLayout());
    printer.setDocName(FReport->Title());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, FReport->PageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        if (!printer.pageLayout().isEquivalentTo(FReport->PageLayout())) {
            FReport->SetPageLayout(printer.pageLayout());
            UpdateNavigation();
            Render();
        }
        const bool range = printer.printRange() == QPrinter::PageRange;
        if (!FReport->Print(printer, range ? printer.fromPage() : 1, range ? printer.toPage() : 0))
            ReportFailure(sPrintFailed.Text());
    } catch (const Exception &error) {
        ReportFailure(error.Message());
    }
}

void TReportPreview::PageSetup()
{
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
    UpdateNavigation();
    Render();
}

bool TReportPreview::RunExport(const std::function<void()> &Write)
{
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Write();
        QApplication::restoreOverrideCursor();
        return true;
    } catch (const Exception &error) {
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
    const QString fileName = AskReportPdfFileName(this, FSettingsFile, FReport->Title());
    if (!fileName.isEmpty() && ExportPdf(fileName))
        RememberReportPdfFolder(FSettingsFile, fileName);
}

bool TReportPreview::ExportXlsx(const QString &FileName)
{
    return RunExport([&] {
        if (XlsxWriter)
            XlsxWriter(FileName);
        else
            WriteReportXlsx(*FReport, FileName);
    });
}

void TReportPreview::ExportXlsxAsked()
{
    const QString fileName = AskReportXlsxFileName(this, FSettingsFile, FReport->Title());
    if (!fileName.isEmpty() && ExportXlsx(fileName))
        RememberReportPdfFolder(FSettingsFile, fileName);
}

void TReportPreview::LoadSettings()
{
    double zoom = FitWidth;
    if (!FSettingsFile.isEmpty()) {
        const TIniFile settings(FSettingsFile);
        const int width = ReadSetting(settings, Settings::PreviewWidth);
        const int height = ReadSetting(settings, Settings::PreviewHeight);
        if (width >= 300 && height >= 200)
            resize(width, height);
        bool ok = false;
        const double stored = ReadSettingText(settings, Settings::PreviewZoom, {}).toDouble(&ok);
        if (ok && (stored == FitWidth || stored == FitPage || (stored >= 10 && stored <= 400)))
            zoom = stored;
        if (ReadSetting(settings, Settings::PreviewMaximized) == 1)
            setWindowState(Qt::WindowMaximized);
    }
    FZoom = zoom;
    const int index = FZoomBox->findData(FZoom);
    FZoomBox->setCurrentIndex(index >= 0 ? index : FZoomBox->findData(FitWidth));
}

void TReportPreview::SaveSettings() const
{
    if (FSettingsFile.isEmpty())
        return;
    try {
        TIniFile settings(FSettingsFile);
        const bool maximized = isMaximized();
        WriteSetting(settings, Settings::PreviewMaximized, maximized ? 1 : 0);
        if (!maximized) {
            WriteSetting(settings, Settings::PreviewWidth, width());
            WriteSetting(settings, Settings::PreviewHeight, height());
        }
        WriteSettingText(settings, Settings::PreviewZoom, QString::number(FZoom));
    } catch (const Exception &) {
        // Window geometry is a convenience; an unwritable settings file must not stop closing the preview.
    }
}

void TReportPreview::closeEvent(QCloseEvent *Event)
{
    SaveSettings();
    QDialog::closeEvent(Event);
}

void TReportPreview::keyPressEvent(QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_PageDown:
        ShowPage(FPage + 1);
        return;
    case Qt::Key_PageUp:
        ShowPage(FPage - 1);
        return;
    case Qt::Key_Home:
        if (Event->modifiers() & Qt::ControlModifier) {
            ShowPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (Event->modifiers() & Qt::ControlModifier) {
            ShowPage(FReport->PageCount() - 1);
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(Event);
}

bool TReportPreview::eventFilter(QObject *Watched, QEvent *Event)
{
    // The fitting scales follow the room the page has.
    if (Watched == FScroll->viewport() && Event->type() == QEvent::Resize && FZoom < 0)
        Render();
    if (Watched == FScroll->viewport() && Event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(Event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // The next listed percentage up or down from the scale shown now.
            const double current = FZoom > 0 ? FZoom : EffectiveDpi() * 100 / logicalDpiX();
            const bool up = wheel->angleDelta().y() > 0;
            double next = current;
            for (int i = 0; i < FZoomBox->count(); ++i) {
                const double step = FZoomBox->itemData(i).toDouble();
                if (step > 0 && (up ? step > current + 1 && (next == current || step < next)
                                    : step < current - 1 && (next == current || step > next)))
                    next = step;
            }
            if (next != current)
                SetZoom(next);
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

QString AskReportPdfFileName(QWidget *Parent, const QString &SettingsFile, const QString &ReportName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!SettingsFile.isEmpty())
        folder = ReadSettingText(TIniFile(SettingsFile), Settings::PreviewPdfFolder, folder);
    const QString name = (ReportName.isEmpty() ? sReportFileName.Text() : ReportName) + QStringLiteral(".pdf");
    QString fileName = QFileDialog::getSaveFileName(Parent, sExportPdf.Text(), QDir(folder).filePath(name),
                                                    sPdfFilter.Text(), nullptr, QFileDialog::DontConfirmOverwrite);
    if (!fileName.isEmpty() && !fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    return fileName;
}

QString AskReportXlsxFileName(QWidget *Parent, const QString &SettingsFile, const QString &ReportName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!SettingsFile.isEmpty())
        folder = ReadSettingText(TIniFile(SettingsFile), Settings::PreviewPdfFolder, folder);
    const QString name =
        (ReportName.trimmed().isEmpty() ? QStringLiteral("Отчёт") : MakeValidFileName(ReportName.trimmed())) +
        QStringLiteral(".xlsx");
    QString fileName = QFileDialog::getSaveFileName(Parent, sexportxlsx, QDir(folder).filePath(name), sxlsxfilter);
    if (!fileName.isEmpty() && !fileName.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".xlsx");
    return fileName;
}

void RememberReportPdfFolder(const QString &SettingsFile, const QString &FileName)
{
    if (SettingsFile.isEmpty())
        return;
    try {
        TIniFile settings(SettingsFile);
        WriteSettingText(settings, Settings::PreviewPdfFolder, QFileInfo(FileName).absolutePath());
    } catch (const Exception &) {
        // The folder is only a convenience for the next export.
    }
}

void ShowReportPreview(std::unique_ptr<TPreparedReport> Report, const QString &SettingsFile,
                       const TPdfDocumentInfo &PdfInfo, QWidget *Parent)
{
    TReportPreview preview(std::move(Report), SettingsFile, Parent);
    preview.PdfInfo = PdfInfo;
    preview.exec();
}
