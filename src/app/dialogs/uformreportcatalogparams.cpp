// The catalog report parameter window.
#include "app/dialogs/uformreportcatalogparams.h"

#include "app/frames/uframecategory.h"
#include "controls/htmlmarkup.h"
#include "controls/uEditBtnEx.h"
#include "controls/udialoghtml.h"
#include "controls/uvelborderpanel.h"
#include "core/uAttrSetup.h"
#include "core/uCategoryTree.h"
#include "core/uResourceStrings.h"
#include "extensions/uReportParams.h"
#include "platform/uExceptions.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{

// Lets the user edit two values of a report's parameter file, the sort field and the category
// list, in a modal window. The constructor loads the file into a profile and fills the controls
// from it. Confirm is the only place that writes the controls back, and it closes the window only
// after the file was saved. A true result from ShowReportCatalogParams therefore means that the
// report can read the new choice from the file.
const TResourceString sTitle("uformreportcatalogparams.stitle", "Параметры формирования каталога");
const TResourceString sSort("uformreportcatalogparams.ssort", "Сортировка:");
const TResourceString sSections("uformreportcatalogparams.ssections", "Разделы каталога:");
const TResourceString sOK("uformreportcatalogparams.sok", "ОК");
const TResourceString sCancel("uformreportcatalogparams.scancel", "Отмена");

} // namespace

TfFormReportCatalogParams::TfFormReportCatalogParams(const QString &ReportFile, QWidget *Parent)
    : QDialog(Parent), FParamsFile(ReportParamsFileName(ReportFile))
{
    setObjectName(QStringLiteral("fFormReportCatalogParams"));
    setWindowTitle(sTitle.Text());
    resize(339, 306);

    // A parameter file that cannot be read counts as none: sorted by number, nothing chosen.
    try {
        FProfile.LoadFromFile(FParamsFile);
    } catch (const Exception &) {
        // Replaces whatever a failed load may have left behind with an empty profile.
        FProfile = TProfileXML();
    }
    // Index 0 must exist before it is made current, also for a new or unreadable file.
    if (FProfile.Count() == 0)
        FProfile.AddProfile(QString(), QString());
    FProfile.SetCurrent(0);

    auto *layout = new QVBoxLayout(this);
    auto *sortLabel = new QLabel(sSort.Text(), this);
    layout->addWidget(sortLabel);
    edSort = new TEditButtonPickList(this);
    edSort->setObjectName(QStringLiteral("edSort"));
    edSort->SetDirectInput(false);
    for (const TReportSortChoice &choice : ReportSortChoices(*AttrSetupList()))
        edSort->PickList().Add(choice.Column, choice.Name);
    edSort->SetValue(FProfile.ReadValue(QStringLiteral("sort-field"), QStringLiteral("FNUMBER")));
    layout->addWidget(edSort);

    auto *sectionsLabel = new QLabel(sSections.Text(), this);
    layout->addWidget(sectionsLabel);
    FTreePanel = new TVelBorderPanel(this);
    FTreePanel->setObjectName(QStringLiteral("TreePanel"));
    auto *panelLayout = new QVBoxLayout(FTreePanel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    Categories = CreateFrameCategorySelect(FTreePanel, nullptr, true);
    panelLayout->addWidget(Categories);
    layout->addWidget(FTreePanel, 1);
    // The value holds one category per line, the form Confirm stores through CategoryListText. A
    // missing value splits into a list with one empty string, not into an empty list.
    CheckCategoryList(Categories->Tree(),
                      FProfile.ReadValue(QStringLiteral("category-list"), QString()).split(QLatin1Char('\n')));
    Categories->vstCategory->viewport()->update();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(sOK.Text(), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(sCancel.Text(), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // OK goes to Confirm and not straight to accept, so that a failed save can keep the window
    // open. Cancel leaves the profile and the file as they were.
    connect(btnOk, &QPushButton::clicked, this, &TfFormReportCatalogParams::Confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfFormReportCatalogParams::Confirm()
{
    FProfile.WriteValue(QStringLiteral("sort-field"), edSort->Value());
    FProfile.WriteValue(QStringLiteral("category-list"), CategoryListText(Categories->Tree()));
    try {
        FProfile.SaveToFile(FParamsFile);
    } catch (const Exception &error) {
        // The message box shows mini-HTML, so a "<" in the error text would be read as markup
        // without the escaping. The profile in memory already holds the new values, and pressing
        // OK again repeats the save.
        MsgError(HTMLEscape(error.Message()));
        return;
    }
    accept();
}

bool ShowReportCatalogParams(const QString &ReportFile)
{
    // The window lives on the stack, and exec blocks until it is closed.
    TfFormReportCatalogParams form(ReportFile, QApplication::activeWindow());
    return form.exec() == QDialog::Accepted;
}
