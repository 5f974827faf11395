// The favourites import window (see uImportFavorites.h).
#include "app/dialogs/uImportFavorites.h"

#include "controls/uActionButton.h"
#include "controls/uEditBtnEx.h"
#include "controls/udialoghtml.h"
#include "core/uConst.h"
#include "core/uFavoritesImport.h"
#include "core/uResourceStrings.h"
#include "platform/uExceptions.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Imports a list of products from a text file into the favourites and shows how far it has got.
// ImportFavoritesFile does the work inside Import, on the window's own thread, and its callback
// moves the bar, shows messages and pumps the event loop so that the window keeps repainting.
// FRunning is the state the methods share: Import sets it, UpdateActions turns it into disabled
// controls and reject refuses to close while it is set. A change of FRunning therefore has to be
// followed by a call of UpdateActions.
const TResourceString sTitle("uimportfavorites.stitle", "Импорт списка товаров в «%1»");
const TResourceString sChooseFile("uimportfavorites.schoosefile", "Выберите CSV файл");
const TResourceString sFilter("uimportfavorites.sfilter", "Файлы csv, txt (*.csv *.txt)");
const TResourceString sRunning("uimportfavorites.srunning", "Выполняется импорт : ");
const TResourceString sDone("uimportfavorites.sdone", "Импорт завершен. Загружено товаров: ");

} // namespace

TfImportFavorites::TfImportFavorites(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("fImportFavorites"));
    setWindowTitle(sTitle.Text().arg(AppConst->FavoritesTitle()));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *Layout = new QVBoxLayout(this);
    auto *Caption = new QLabel(sChooseFile.Text(), this);
    Caption->setObjectName(QStringLiteral("lFileName"));
    Layout->addWidget(Caption);
    eFileName = new TEditButtonEx(this);
    eFileName->setObjectName(QStringLiteral("eFileName"));
    eFileName->LoadGlyphFromResource(QStringLiteral("EDITBUTTONEXDROPDOWN"));
    eFileName->OnButtonClick = [this](TEditButtonEx &) { ChooseFile(); };
    connect(eFileName, &TEditButtonEx::TextChanged, this, [this] { UpdateActions(); });
    Layout->addWidget(eFileName);
    aStatus = new QLabel(this);
    aStatus->setObjectName(QStringLiteral("aStatus"));
    aStatus->setTextFormat(Qt::PlainText); // messages quote the imported file
    aStatus->setWordWrap(true);
    Layout->addWidget(aStatus);
    gProgress = new QProgressBar(this);
    gProgress->setObjectName(QStringLiteral("gProgress"));
    gProgress->setTextVisible(false);
    Layout->addWidget(gProgress);

    aImport = NewAction(this, "aImport", QStringLiteral("Выполнить"));
    aClose = NewAction(this, "aClose", QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape));
    connect(aImport, &QAction::triggered, this, &TfImportFavorites::Import);
    connect(aClose, &QAction::triggered, this, &TfImportFavorites::reject);
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Buttons->addWidget(NewActionButton(this, aImport, "bImport"));
    Buttons->addWidget(NewActionButton(this, aClose, "bClose"));
    Layout->addStretch(1);
    Layout->addLayout(Buttons);
    setFixedSize(460, 190);
    UpdateActions();
}

void TfImportFavorites::UpdateActions()
{
    const QString Name = eFileName->Text();
    // The path is checked on disk, so a half-typed name or the name of a folder leaves the command
    // disabled.
    aImport->setEnabled(!FRunning && !Name.isEmpty() && QFileInfo(Name).isFile());
    aClose->setEnabled(!FRunning);
    eFileName->setEnabled(!FRunning);
}

void TfImportFavorites::ChooseFile()
{
    const QString Name = QFileDialog::getOpenFileName(this, windowTitle(), eFileName->Text(), sFilter.Text());
    if (!Name.isEmpty())
        eFileName->SetText(Name);
}

void TfImportFavorites::Import()
{
    // Import is public and can be called without the action, so the action's state serves as the
    // check for a chosen file and a free window.
    if (!aImport->isEnabled())
        return;
    // The import keeps the window's messages going; nothing else may start or close it meanwhile.
    FRunning = true;
    UpdateActions();
    // The range 0 to 1 gives an empty bar until the first callback brings the real count; 0 to 0
    // would show Qt's busy animation.
    gProgress->setRange(0, 1);
    gProgress->setValue(0);
    aStatus->setText(sRunning.Text() + QFileInfo(eFileName->Text()).fileName());
    try {
        const int Loaded = ImportFavoritesFile(eFileName->Text(), [this](int Line, int Count, const QString &Message) {
            gProgress->setMaximum(Count);
            gProgress->setValue(Line);
            if (!Message.isEmpty())
                aStatus->setText(Message);
            QApplication::processEvents();
        });
        aStatus->setText(sDone.Text() + QString::number(Loaded));
        // Fills the bar even when the last callback stopped short of its count, or when none came
        // and the maximum is still 1.
        gProgress->setValue(gProgress->maximum());
    } catch (const Exception &E) {
        // The "running" text goes away and the message box reports the failure; escaping keeps a
        // character such as < in the message from being read as markup.
        aStatus->clear();
        MsgError(E.Message().toHtmlEscaped());
    }
    FRunning = false;
    UpdateActions();
}

void TfImportFavorites::reject()
{
    // The title bar's close button also ends up here without passing aClose, so disabling that
    // action alone would not hold the window open.
    if (!FRunning)
        QDialog::reject();
}

void ShowImportFavorites()
{
    TfImportFavorites Window;
    Window.exec();
}
