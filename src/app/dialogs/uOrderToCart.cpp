// The window that fills the cart from an order or a spreadsheet (see uOrderToCart.h).
#include "app/dialogs/uOrderToCart.h"

#include "app/dialogs/uDialogImages.h"
#include "app/frames/uFrameBase.h"
#include "controls/uActionButton.h"
#include "controls/uEditBtnEx.h"
#include "controls/uVTGrid.h"
#include "controls/udialoghtml.h"
#include "controls/usHtmlLabel.h"
#include "core/uAppEnv.h"
#include "core/uResourceStrings.h"
#include "core/uSettingsKeys.h"
#include "extensions/uOrderToCartThread.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

// Fills the cart by copying an order or importing a file, while a TOrderToCartThread does the work
// and this window shows what it reports. The constructor fixes the mode from the source id: a copy
// starts on the first show, an import waits behind the settings panel for Import. Both go through
// Start, which hands over a job, and Message then receives the questions, result lines and the
// finish. FStarted admits one run per window, and FCloseAllowed is false from the start of a run
// until its finish. UpdateActions has to follow a change of either flag.
const TResourceString simportfailed("uordertocart.simportfailed", "Импорт не выполнен");
const TResourceString scopyfailed("uordertocart.scopyfailed", "Копирование не выполнено");
const TResourceString snothingadded("uordertocart.snothingadded", "В корзину не добавлено ни одного товара");
const TResourceString sTitleImport("uordertocart.stitleimport", "Импорт в корзину из csv файла");
const TResourceString sTitleCopy("uordertocart.stitlecopy", "Копирование заказа в корзину");
const TResourceString sClose("uordertocart.sclose", "Закрыть");
const TResourceString sRun("uordertocart.srun", "Выполнить");
const TResourceString sChooseFile("uordertocart.schoosefile", "Выберите XLS или CSV файл");
const TResourceString sSkipLines("uordertocart.sskiplines", "Пропустить строки:");
const TResourceString sNumberColumn("uordertocart.snumbercolumn", "Столбец с кодом:");
const TResourceString sQuantityColumn("uordertocart.squantitycolumn", "Столбец с кол-вом:");
const TResourceString sFilter("uordertocart.sfilter", "Файлы xls, xlsx, csv (*.xls *.xlsx *.csv)");
const TResourceString sCopying("uordertocart.scopying", "Копирование заказа в корзину ...");
const TResourceString sImporting("uordertocart.simporting", "Импорт в корзину ...");
const TResourceString sErrorLine("uordertocart.serrorline", "[Ошибка]: ");
const TResourceString sImportCancelled("uordertocart.simportcancelled", "Импорт отменен");
const TResourceString sCopyCancelled("uordertocart.scopycancelled", "Копирование отменено");
const TResourceString sImportDone("uordertocart.simportdone", "Импорт завершен");
const TResourceString sCopyDone("uordertocart.scopydone", "Копирование завершено");

// Index into the ToolbarImages32 list given to LabelState, the same picture that OrderImage::Copy
// names.
constexpr int PictureRunning = 9;
constexpr int ModeCopy = 1;
constexpr int ModeImport = 2;

QSpinBox *NewSpinBox(QWidget *Parent, const char *Name, int Min, int Max)
{
    auto *Box = new QSpinBox(Parent);
    Box->setObjectName(QLatin1String(Name));
    Box->setRange(Min, Max);
    return Box;
}

// The position, from 1, of the grid's column showing Field; 1 without grid or column.
int ColumnPosition(TVTGrid *Grid, const QString &Field)
{
    const int Index = Grid ? Grid->GridColumnIndexByField(Field) : -1;
    // The import's spin boxes count columns from 1: a field at grid index 2 gives 3, and a field
    // that is not found gives 1.
    return Index < 0 ? 1 : Index + 1;
}

} // namespace

// Any source id other than OrderToCartFromFile is taken as an order to copy. The settings controls
// are built in both modes because UpdateActions, Start and resizeEvent use them without a null
// check; a copy merely keeps their panel hidden.
TfOrderToCart::TfOrderToCart(TfFrameBase *EventFrame, int SourceOrderId, int CartOrderId, TVTGrid *CartGrid,
                             QWidget *Parent)
    : QDialog(Parent), FEventFrame(EventFrame), FMode(SourceOrderId == OrderToCartFromFile ? ModeImport : ModeCopy),
      FSourceOrderId(SourceOrderId), FCartOrderId(CartOrderId), FCartGrid(CartGrid), FAlive(NewAliveToken())
{
    setObjectName(QStringLiteral("fOrderToCart"));
    setWindowTitle(FMode == ModeImport ? sTitleImport.Text() : sTitleCopy.Text());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *Layout = new QVBoxLayout(this);
    LabelState = new TsHtmlLabel(this);
    LabelState->setObjectName(QStringLiteral("LabelState"));
    LabelState->SetImages(ToolbarImages32());
    LabelState->SetAutoSize(false);
    LabelState->setMinimumHeight(40);
    Layout->addWidget(LabelState);
    ResultList = new QPlainTextEdit(this);
    ResultList->setObjectName(QStringLiteral("ResultList"));
    ResultList->setReadOnly(true);
    ResultList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Layout->addWidget(ResultList, 1);

    aClose = NewAction(this, "aClose", sClose.Text(), QKeySequence(Qt::Key_Escape));
    connect(aClose, &QAction::triggered, this, &TfOrderToCart::reject);
    aImport = NewAction(this, "aImport", sRun.Text());
    connect(aImport, &QAction::triggered, this, &TfOrderToCart::Import);
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Buttons->addWidget(NewActionButton(this, aClose, "bClose"));
    Layout->addLayout(Buttons);

    // The import settings cover the whole window until the import starts.
    pImportSettings = new QWidget(this);
    pImportSettings->setObjectName(QStringLiteral("pImportSettings"));
    pImportSettings->setAutoFillBackground(true);
    auto *Settings = new QVBoxLayout(pImportSettings);
    Settings->addWidget(new QLabel(sChooseFile.Text(), pImportSettings));
    eFileName = new TEditButtonEx(pImportSettings);
    eFileName->setObjectName(QStringLiteral("eFileName"));
    eFileName->LoadGlyphFromResource(QStringLiteral("EDITBUTTONEXDROPDOWN"));
    eFileName->OnButtonClick = [this](TEditButtonEx &) { ChooseFile(); };
    connect(eFileName, &TEditButtonEx::TextChanged, this, [this] { UpdateActions(); });
    Settings->addWidget(eFileName);
    auto *Numbers = new QFormLayout;
    seSkipLine = NewSpinBox(pImportSettings, "seSkipLine", 0, 1000);
    seColNumber = NewSpinBox(pImportSettings, "seColNumber", 1, 200);
    seColQTY = NewSpinBox(pImportSettings, "seColQTY", 1, 200);
    Numbers->addRow(sSkipLines.Text(), seSkipLine);
    Numbers->addRow(sNumberColumn.Text(), seColNumber);
    Numbers->addRow(sQuantityColumn.Text(), seColQTY);
    Settings->addLayout(Numbers);
    Settings->addStretch(1);
    auto *SettingsButtons = new QHBoxLayout;
    SettingsButtons->addStretch(1);
    SettingsButtons->addWidget(NewActionButton(pImportSettings, aImport, "bImport"));
    // The panel covers the window's own button row, so it has a second button on the same aClose
    // action; enabling or disabling the action governs both.
    SettingsButtons->addWidget(NewActionButton(pImportSettings, aClose, "bSettingsClose"));
    Settings->addLayout(SettingsButtons);
    pImportSettings->setVisible(FMode == ModeImport);

    setFixedSize(560, 360);
    if (FMode == ModeImport) {
        // Nothing runs before Import, so this window may be closed at once. A copy leaves the flag
        // false from construction until its finish message.
        FCloseAllowed = true;
        LoadSettings();
    }
    UpdateActions();
}

TfOrderToCart::~TfOrderToCart() = default;

QString TfOrderToCart::FileFilter()
{
    return sFilter.Text();
}

void TfOrderToCart::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    // The panel belongs to no layout, so this is what keeps it over the whole window.
    pImportSettings->setGeometry(rect());
}

void TfOrderToCart::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    pImportSettings->raise();
    // A window can get more than one show event, for instance when it is restored after being
    // minimised; FStarted keeps the order from being copied twice.
    if (FMode == ModeCopy && !FStarted) {
        ShowState(PictureRunning, sCopying.Text());
        Start();
    }
}

void TfOrderToCart::UpdateActions()
{
    const QString Name = eFileName->Text();
    // FStarted is never reset, so after one run the command stays disabled and another import
    // needs a new window.
    aImport->setEnabled(FMode == ModeImport && !FStarted && !Name.isEmpty() && QFileInfo(Name).isFile());
    aClose->setEnabled(FCloseAllowed);
}

void TfOrderToCart::ChooseFile()
{
    const QString Name = QFileDialog::getOpenFileName(this, sChooseFile.Text(), eFileName->Text(), FileFilter());
    if (!Name.isEmpty())
        eFileName->SetText(Name);
}

void TfOrderToCart::ShowState(int Picture, const QString &Text)
{
    // Text goes into the markup as it stands, so callers must pass ready HTML; here they pass
    // fixed resource texts. Picture 9 becomes the image source "idx:9".
    LabelState->SetCaption(QStringLiteral("<p align=\"left\"><IMG src=\"idx:%1\" align=\"middle\"></img><font "
                                          "size=\"14px\"> %2</font></p>")
                               .arg(Picture)
                               .arg(Text));
}

void TfOrderToCart::Import()
{
    // The file may have disappeared since its name was last edited, so the state is worked out
    // anew before it is tested.
    UpdateActions();
    if (!aImport->isEnabled())
        return;
    ShowState(PictureRunning, sImporting.Text());
    // Uncovers the state label and the result list, which the panel has hidden so far.
    pImportSettings->hide();
    Start();
}

void TfOrderToCart::Start()
{
    // Both flags are set before the thread is created, so the window is already locked when the
    // first message can arrive.
    FStarted = true;
    FCloseAllowed = false;
    UpdateActions();
    TOrderToCartJob Job;
    Job.SourceOrderId = FSourceOrderId;
    Job.CartOrderId = FCartOrderId;
    Job.FileName = eFileName->Text();
    // A copy fills these too, from the hidden controls: LoadSettings has not run in that mode, so
    // the boxes stand at their lowest values and give {0, 1, 1}.
    Job.Columns = {seSkipLine->value(), seColNumber->value(), seColQTY->value()};
    // The callback captures a bare this; FAlive is what ties it to the window's lifetime.
    TOrderToCartThread::Create(Job, FAlive, [this](TOrderToCartThread &Thread) { Message(Thread); });
}

void TfOrderToCart::Message(TOrderToCartThread &Thread)
{
    switch (Thread.MessageKind) {
    case TOrderToCartThread::mkQuestion:
        // The answer travels back in the thread object and is in place before this call returns.
        Thread.Answer = MsgQuestionCancel(Thread.MessageText);
        break;
    case TOrderToCartThread::mkResult:
        ResultList->appendPlainText(Thread.MessageText);
        break;
    case TOrderToCartThread::mkFinished: {
        // At the finish a non-empty text means failure: it is listed with the error prefix here
        // and selects the failure caption below.
        if (!Thread.MessageText.isEmpty())
            ResultList->appendPlainText(sErrorLine.Text() + Thread.MessageText);
        // The frame is told after every outcome, failure and cancellation included. Only an import
        // also asks it to reload the cart.
        if (FEventFrame) {
            FEventFrame->DoFrameEvent(fmCartChanged);
            FEventFrame->DoFrameEvent(fmCartSwitched);
            if (FMode == ModeImport)
                FEventFrame->DoFrameEvent(fmReloadCart);
        }
        FCloseAllowed = true;
        UpdateActions();
        // The order of the tests below matters: an error text wins over Stopped, and Stopped over
        // the count, so a run cancelled after adding 3 lines is shown as cancelled.
        const bool Import = FMode == ModeImport;
        // Success is shown only for a run that put something into the cart.
        if (!Thread.MessageText.isEmpty())
            ShowState(ToolbarImage::Error, Import ? simportfailed.Text() : scopyfailed.Text());
        else if (Thread.Stopped)
            ShowState(ToolbarImage::Error, Import ? sImportCancelled.Text() : sCopyCancelled.Text());
        else if (Thread.AddedLines == 0)
            ShowState(ToolbarImage::Error, snothingadded);
        else
            ShowState(ToolbarImage::Success, Import ? sImportDone.Text() : sCopyDone.Text());
        break;
    }
    default:
        break;
    }
}

QString TfOrderToCart::SettingsKey(const QString &Name) const
{
    // The key contains the window's object name, so the constructor must set that name before it
    // loads settings, and changing the name would orphan the stored values.
    return WindowSettingKey(objectName(), QStringLiteral("ImportCartDialog/") + Name);
}

void TfOrderToCart::LoadSettings()
{
    eFileName->SetText(ConfigReadString(SettingsKey(QStringLiteral("FileName")), QString()));
    // With nothing stored, one line is skipped. The spin boxes clamp what they are given, so a
    // stored column of 500 would become 200.
    seSkipLine->setValue(ConfigReadInteger(SettingsKey(QStringLiteral("SkipLine")), 1));
    // The grid only supplies the default. With nothing stored and fnumber at grid index 2, the box
    // shows 3; a stored number wins whatever the grid's order.
    seColNumber->setValue(ConfigReadInteger(SettingsKey(QStringLiteral("ColNumber")),
                                            ColumnPosition(FCartGrid, QStringLiteral("fnumber"))));
    seColQTY->setValue(
        ConfigReadInteger(SettingsKey(QStringLiteral("ColQTY")), ColumnPosition(FCartGrid, QStringLiteral("fqty"))));
}

void TfOrderToCart::SaveSettings()
{
    // The values are stored as they stand, whether or not an import ran. Column defaults taken
    // from the grid thus become fixed at the first close, and later changes of the grid's column
    // order no longer affect them.
    ConfigWriteString(SettingsKey(QStringLiteral("FileName")), eFileName->Text());
    ConfigWriteInteger(SettingsKey(QStringLiteral("SkipLine")), seSkipLine->value());
    ConfigWriteInteger(SettingsKey(QStringLiteral("ColNumber")), seColNumber->value());
    ConfigWriteInteger(SettingsKey(QStringLiteral("ColQTY")), seColQTY->value());
}

void TfOrderToCart::reject()
{
    // Esc and the title bar's close button both lead here, so this one test keeps the window open
    // while the worker runs.
    if (!FCloseAllowed)
        return;
    // A copy never loaded the settings, so saving them there would overwrite the remembered import
    // values with those of untouched controls.
    if (FMode == ModeImport)
        SaveSettings();
    QDialog::reject();
}

void ShowOrderToCart(TfFrameBase *EventFrame, int SourceOrderId, int CartOrderId, TVTGrid *CartGrid)
{
    // Without a frame the window has no parent and sends no frame events. exec returns once the
    // window has closed, so it can live on the stack.
    TfOrderToCart Window(EventFrame, SourceOrderId, CartOrderId, CartGrid, EventFrame ? EventFrame->window() : nullptr);
    Window.exec();
}

void ShowImportToCart(TfFrameBase *EventFrame, int CartOrderId, TVTGrid *CartGrid)
{
    ShowOrderToCart(EventFrame, OrderToCartFromFile, CartOrderId, CartGrid);
}
