// The catalog report selection window.
#include "app/dialogs/uformreportselect.h"

#include "app/dialogs/uDialogImages.h"
#include "app/dialogs/uformreportcatalogparams.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridColumn.h"
#include "controls/uvelborderpanel.h"
#include "core/uAppEnv.h"
#include "core/uResourceStrings.h"
#include "extensions/uReportsList.h"
#include "extensions/udmData.h"
#include "extensions/ureport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Lists the catalog report templates in a grid and previews or exports the focused one. The grid's
// callbacks are set first and the data is requested last, so the end of loading reaches
// UpdateButtons. That method and RunReport both depend on the focused row. RunReport passes the
// row's file to AskParameters and, only when that returns true, to RunSelected.
const TResourceString sTitle("uformreportselect.stitle", "Печать/Экспорт каталога товаров");
const TResourceString sShow("uformreportselect.sshow", "Сформировать");
const TResourceString sPdf("uformreportselect.spdf", "Экспорт в PDF");
const TResourceString sDesign("uformreportselect.sdesign", "Дизайн");
const TResourceString sClose("uformreportselect.sclose", "Закрыть");

// A negative Image gives a button without a picture, as for Close.
QPushButton *Button(QWidget *Parent, const QString &Name, const QString &Caption, int Image)
{
    auto *button = new QPushButton(Caption, Parent);
    button->setObjectName(Name);
    // The buttons' pictures: 31 and 32 of the 16-pixel toolbar list, 51 of the 16-pixel icons.
    if (Image >= 0)
        button->setIcon(ToolbarAndIconImages16()->Pixmap(Image));
    return button;
}

} // namespace

TfFormReportSelect::TfFormReportSelect(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("fFormReportSelect"));
    setWindowTitle(sTitle.Text());
    resize(437, 343);

    auto *layout = new QVBoxLayout(this);
    FReportPanel = new TVelBorderPanel(this);
    FReportPanel->setObjectName(QStringLiteral("ReportPanel"));
    auto *panelLayout = new QVBoxLayout(FReportPanel);
    panelLayout->setContentsMargins(1, 1, 1, 1);

    FGrid = new TVTGrid(FReportPanel);
    FGrid->setObjectName(QStringLiteral("reportslistselect"));
    // The settings file is handed over only when the environment is ready; otherwise the grid
    // works without one.
    if (AppEnvReady())
        FGrid->SetIniFile(&ConfigIni());
    FGrid->setHeaderHidden(true);
    FGrid->AddColumn(QString(), QStringLiteral("title"), Qt::AlignLeft | Qt::AlignVCenter, 300, false);
    FGrid->SetAutoSizeIndex(0);
    FGrid->SetAutoResize(true);
    FGrid->SetMultilines(true);
    FGrid->SetDefaultNodeHeight(35);
    FGrid->SetInlineEdit(false);
    if (dmData) {
        FGrid->SetImages(dmData->Toolbar32);
        FGrid->SetLoadingImages(dmData->LoadingImages);
    }
    // Sets only the index and leaves the image list argument as it came, so the picture comes from
    // the list the grid has chosen.
    FGrid->OnDataImageIndex = [](TVTGrid &, TVTGridDataClass *, int Column, int &ImageIndex, TImageList *&) {
        if (Column == 0)
            ImageIndex = 4;
    };
    // The callback is handed the data thread and captures nothing, so creating the query does not
    // touch the dialog or its widgets.
    FGrid->OnCreateNativeQuery = [](TVTGridDataThread &, std::unique_ptr<TNativeQuery> &Query) {
        Query = std::make_unique<TNativeQueryReportsList>();
    };
    // Both events can change what UpdateButtons tests: the end of loading brings the rows, and a
    // focus change decides whether there is a row to run.
    FGrid->OnAfterDataLoad = [this](TVTGrid &) { UpdateButtons(); };
    FGrid->OnFocusChange = [this](TVTGrid &, TVTGridDataClass *, int) { UpdateButtons(); };
    // A double click takes the path of the Show button, so it is ignored whenever that button is
    // disabled.
    connect(FGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnShow->isEnabled())
            btnShow->click();
    });
    panelLayout->addWidget(FGrid);
    layout->addWidget(FReportPanel, 1);

    auto *buttons = new QHBoxLayout;
    btnShow = Button(this, QStringLiteral("btnShow"), sShow.Text(), 31);
    btnPdf = Button(this, QStringLiteral("btnPdf"), sPdf.Text(), 32);
    btnDesign = Button(this, QStringLiteral("btnDesign"), sDesign.Text(), 51);
    btnDesign->setVisible(false);
    btnClose = Button(this, QStringLiteral("btnClose"), sClose.Text(), -1);
    buttons->addWidget(btnShow);
    buttons->addWidget(btnPdf);
    buttons->addWidget(btnDesign);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnShow, &QPushButton::clicked, this, [this] { RunReport(false); });
    connect(btnPdf, &QPushButton::clicked, this, [this] { RunReport(true); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // These defaults are set in the constructor, so a replacement has to be assigned afterwards.
    // RunReport calls both without testing them, and an empty function would throw.
    AskParameters = [](const QString &ReportFile) { return ShowReportCatalogParams(ReportFile); };
    RunSelected = [](int Kind, const QString &ReportFile, bool Pdf) {
        if (Pdf)
            ExportReportToPdf(Kind, ReportFile, 0);
        else
            ShowReport(Kind, ReportFile, 0);
    };

    // Disables the buttons before loading starts, since no row is focused yet; the load callback
    // enables them later.
    UpdateButtons();
    FGrid->RefreshData();
}

void TfFormReportSelect::UpdateButtons()
{
    // The conditions are tested together because a loaded list may be empty, and a list with rows
    // may have no focus.
    const bool enabled = FGrid->DataLoaded() && FGrid->GetRecordCount() > 0 && FGrid->FocusedData();
    btnShow->setEnabled(enabled);
    btnPdf->setEnabled(enabled);
    btnDesign->setEnabled(enabled);
}

void TfFormReportSelect::RunReport(bool Pdf)
{
    if (!FGrid->FocusedData())
        return;
    // A row with the file name "price.fr3" gives "catalog/price.fr3", the path relative to the
    // reports folder that the parameter window expects. File and kind are read before that window
    // opens, because it runs its own event loop and the grid's focus could change meanwhile.
    const QString reportFile = QStringLiteral("catalog/") + FGrid->FocusedAsString(QStringLiteral("filename"));
    const int kind = FGrid->FocusedAsInteger(QStringLiteral("reporttype"));
    // A cancelled parameter window, or one whose file was never saved, returns false and no report
    // is run.
    if (AskParameters(reportFile))
        RunSelected(kind, reportFile, Pdf);
}

void ShowReportSelect()
{
    // The active window becomes the parent, which keeps the dialog above it; the call returns once
    // the dialog is closed.
    TfFormReportSelect form(QApplication::activeWindow());
    form.exec();
}
