// The settings dialog (see uAppSetup.h).
#include "app/main/uAppSetup.h"

#include "app/dialogs/uDialogImages.h"
#include "controls/KoTabs.h"
#include "controls/htmlcolors.h"
#include "controls/uActionButton.h"
#include "controls/uEditBtnEx.h"
#include "controls/udialoghtml.h"
#include "core/uAppEnv.h"
#include "core/uAppSetupValues.h"
#include "core/uResourceStrings.h"
#include "core/uSettingsKeys.h"
#include "core/ulanglist.h"
#include "core/uveltranslator.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

const TResourceString sPageCatalog("uappsetup.spagecatalog", "Параметры каталога");
const TResourceString sPageProxy("uappsetup.spageproxy", "Прокси сервер");
const TResourceString sLanguageRestart("uappsetup.smsglanguagerestart",
                                       "Для применения параметров языка перезапустите программу!");
const TResourceString sSearchModeRestart("uappsetup.smsgsearchmoderestart",
                                         "Режим поиска изменится после перезапуска программы.");

// Colour of the selected tab, RGB(24,122,231).
constexpr TColor SelectedTabColor = 0xE77A18;
// Height of the whole strip in pixels; the constructor gives the tabs 6 less, so 48 leaves tabs of
// 42.
constexpr int TabStripHeight = 48;

// Builds the tab's HTML: a 32 x 32 picture cell, then the caption. Caption is inserted as it is,
// so markup characters in it would become part of the tab's HTML.
QString TabCaption(int Picture, const QString &Caption)
{
    return QStringLiteral("<col width=\"32\" height=\"32\"><IMG src=\"idx:%1\" align=\"top\"></img></col><col><p "
                          "align=\"left\"><font size=\"9px\"> %2</font></p></col>")
        .arg(Picture)
        .arg(Caption);
}

// Index serves twice: as the button's id in Items and as its place in the grid. With Columns = 2,
// Index 1 lands in row 0, column 1; with Columns = 1, Index 2 lands in row 2, column 0. Columns
// must not be 0.
QRadioButton *AddItem(QGroupBox *Group, QButtonGroup *Items, QGridLayout *Layout, int Index, const char *Name,
                      const QString &Text, int Columns)
{
    auto *Item = new QRadioButton(Text, Group);
    Item->setObjectName(QString::fromLatin1(Name));
    // The id has to be given: QButtonGroup would otherwise hand out negative ids, which SaveValues
    // takes for "nothing chosen".
    Items->addButton(Item, Index);
    Layout->addWidget(Item, Index / Columns, Index % Columns);
    return Item;
}

} // namespace

// Both pages are built whatever the flags say, because LoadValues and SaveValues touch the fields
// of both. The flags only decide which pages get a tab and, through that, which can be seen.
TfAppSetup::TfAppSetup(bool ShowCatalogPage, bool ShowProxyPage, QWidget *Parent)
    : QDialog(Parent), FShowCatalogPage(ShowCatalogPage), FShowProxyPage(ShowProxyPage)
{
    setObjectName(QStringLiteral("fAppSetup"));
    setWindowTitle(QStringLiteral("Настройки программы"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Tabs = new TKoTabs(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs->Images = ToolbarImages32();
    Tabs->TabHeight = TabStripHeight - 6;
    Tabs->TabWidthMax = 200;
    Tabs->TabShowClose = 0;
    Tabs->TabShowPlus = false;
    Tabs->TabShowMenu = false;
    Tabs->TabDragEnabled = false;
    Tabs->TabDragOutEnabled = false;
    Tabs->TabDoubleClickClose = false;
    Tabs->TabAngle = 0;
    Tabs->ColorBg = HTMLColorByName(QStringLiteral("clbtnface"));
    Tabs->ColorTabActive = HTMLColorByName(QStringLiteral("clwindow"));
    Tabs->ColorTabPassive = HTMLColorByName(QStringLiteral("clbtnface"));
    Tabs->ColorTabOver = HTMLColorByName(QStringLiteral("clwindow"));
    Tabs->ColorBorderActive = HTMLColorByName(QStringLiteral("clactiveborder"));
    Tabs->ColorBorderPassive = HTMLColorByName(QStringLiteral("clactiveborder"));
    QPalette TabPalette = Tabs->palette();
    TabPalette.setColor(QPalette::WindowText, HTMLColorToQColor(HTMLColorByName(QStringLiteral("clwindowtext"))));
    Tabs->setPalette(TabPalette);
    Tabs->setFixedHeight(TabStripHeight);
    Layout->addWidget(Tabs);

    auto *Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("pClient"));
    auto *ClientLayout = new QVBoxLayout(Client);
    ClientLayout->setContentsMargins(8, 8, 8, 8);
    Layout->addWidget(Client, 1);
    PUPDATE = new QWidget(Client);
    PUPDATE->setObjectName(QStringLiteral("PUPDATE"));
    PPROXY = new QWidget(Client);
    PPROXY->setObjectName(QStringLiteral("PPROXY"));
    // Both pages share one layout; a hidden widget takes no room in it, so the page that is shown
    // gets the whole client area.
    ClientLayout->addWidget(PUPDATE);
    ClientLayout->addWidget(PPROXY);
    BuildUpdatePage();
    BuildProxyPage();

    auto *Bottom = new QWidget(this);
    Bottom->setObjectName(QStringLiteral("pBottom"));
    auto *BottomLayout = new QHBoxLayout(Bottom);
    BottomLayout->setContentsMargins(8, 6, 8, 8);
    aClose = NewAction(this, "aClose", QStringLiteral("Закрыть"));
    // QDialog::reject ends in done(), so this button, Escape and the window's close button take
    // the same path and all save the values. The dialog has no way to leave without saving.
    connect(aClose, &QAction::triggered, this, &QDialog::reject);
    auto *CloseButton = NewActionButton(Bottom, aClose, "bClose");
    CloseButton->setMinimumWidth(90);
    BottomLayout->addStretch(1);
    BottomLayout->addWidget(CloseButton);
    Layout->addWidget(Bottom);

    // Hiding the group does not remove its buttons: the search mode is still loaded into them and
    // written back on closing.
    rgModeSearch->setVisible(TAppSetupValues::SearchModeOffered());
    if (FShowCatalogPage)
        AddPage(PUPDATE, ToolbarImage::Settings, sPageCatalog);
    else
        PUPDATE->hide();
    // A page left off the strip must be hidden here, since ShowPage only reaches pages that belong
    // to a tab and the page would otherwise appear with the dialog.
    if (FShowProxyPage)
        AddPage(PPROXY, ToolbarImage::Proxy, sPageProxy);
    else
        PPROXY->hide();
    Tabs->OnTabClick = [this](TKoTabs *Sender) { ShowPage(Sender->TabIndex()); };
    Tabs->SetTabIndex(0);
    // Called outright so that the first page does not depend on a click. Index 0 is the first tab
    // added: the catalog page when it is offered, otherwise the proxy page.
    ShowPage(0);
    LoadValues();
    resize(500, FShowCatalogPage ? 470 : 300);
}

void TfAppSetup::BuildUpdatePage()
{
    auto *Layout = new QVBoxLayout(PUPDATE);
    Layout->setContentsMargins(0, 0, 0, 0);

    auto *LanguageGroup = new QGroupBox(QStringLiteral("Язык интерфейса"), PUPDATE);
    LanguageGroup->setObjectName(QStringLiteral("gbLanguage"));
    auto *LanguageLayout = new QVBoxLayout(LanguageGroup);
    EditSelectLanguage = new TEditButtonPickList(LanguageGroup);
    EditSelectLanguage->setObjectName(QStringLiteral("EditSelectLanguage"));
    EditSelectLanguage->SetDirectInput(false);
    // The key goes in first and the display name second; the key is the language code that
    // LoadValues sets and SelectLanguage receives.
    EditSelectLanguage->OnCreatePickListData = [](TEditButtonPickList &, TPickList &List, bool &) {
        // A list that already has entries is left alone; filling it again would show each language
        // twice.
        if (List.Count() > 0)
            return; // filled once
        const TAppLangList &Languages = AppLangList();
        for (int I = 0; I < Languages.Count(); ++I)
            List.Add(Languages.Items(I).Key, Languages.Items(I).DisplayName);
    };
    // The language takes effect and is stored at the moment of choosing; it is not among the
    // values SaveValues writes.
    EditSelectLanguage->OnSelectItem = [this](TEditButtonPickList &Sender) { SelectLanguage(Sender.Value()); };
    LanguageLayout->addWidget(EditSelectLanguage);
    Layout->addWidget(LanguageGroup);

    auto *IntervalGroup = new QGroupBox(QStringLiteral("Интервал проверки обновлений"), PUPDATE);
    IntervalGroup->setObjectName(QStringLiteral("gbInterval"));
    auto *IntervalLayout = new QHBoxLayout(IntervalGroup);
    auto *Every = new QLabel(QStringLiteral("Каждые"), IntervalGroup);
    Every->setObjectName(QStringLiteral("lEvery"));
    seCheckInterval = new QSpinBox(IntervalGroup);
    seCheckInterval->setObjectName(QStringLiteral("seCheckInterval"));
    // The range has to be set before LoadValues runs, because the spin box forces values into it.
    // A stored interval outside the range is therefore shown, and on closing saved, as the nearest
    // limit.
    seCheckInterval->setRange(TAppSetupValues::MinInterval, TAppSetupValues::MaxInterval);
    seCheckInterval->setMinimumWidth(70);
    auto *Minutes = new QLabel(QStringLiteral("мин."), IntervalGroup);
    Minutes->setObjectName(QStringLiteral("lMinutes"));
    IntervalLayout->addWidget(Every);
    IntervalLayout->addWidget(seCheckInterval);
    IntervalLayout->addWidget(Minutes);
    IntervalLayout->addStretch(1);
    Layout->addWidget(IntervalGroup);

    rgDownloadImages = new QGroupBox(QStringLiteral("Загрузка новых изображений"), PUPDATE);
    rgDownloadImages->setObjectName(QStringLiteral("rgDownloadImages"));
    // The ids 0 to 2 of these buttons are the stored DownloadImages value itself, so changing
    // their order would change the meaning of existing settings.
    DownloadImagesItems = new QButtonGroup(rgDownloadImages);
    auto *ImagesLayout = new QGridLayout(rgDownloadImages);
    AddItem(rgDownloadImages, DownloadImagesItems, ImagesLayout, 0, "rgDownloadImages0",
            QStringLiteral("Не загружать из сети интернет"), 1);
    AddItem(rgDownloadImages, DownloadImagesItems, ImagesLayout, 1, "rgDownloadImages1",
            QStringLiteral("Загружать при позиционировании на товаре"), 1);
    AddItem(rgDownloadImages, DownloadImagesItems, ImagesLayout, 2, "rgDownloadImages2",
            QStringLiteral("Загружать все при обновлении каталога"), 1);
    Layout->addWidget(rgDownloadImages);

    cbCalcCategoryTree = new QCheckBox(QStringLiteral("Расчитывать кол-во позиций в разделах каталога"), PUPDATE);
    cbCalcCategoryTree->setObjectName(QStringLiteral("cbCalcCategoryTree"));
    Layout->addWidget(cbCalcCategoryTree);

    rgModeSearch = new QGroupBox(QStringLiteral("Режим поиска"), PUPDATE);
    rgModeSearch->setObjectName(QStringLiteral("rgModeSearch"));
    // Here the ids are one below the stored value: button 0 stands for SearchMode 1 and button 1
    // for SearchMode 2.
    ModeSearchItems = new QButtonGroup(rgModeSearch);
    auto *SearchLayout = new QGridLayout(rgModeSearch);
    AddItem(rgModeSearch, ModeSearchItems, SearchLayout, 0, "rgModeSearch0", QStringLiteral("Фильтр по каталогу"), 2);
    AddItem(rgModeSearch, ModeSearchItems, SearchLayout, 1, "rgModeSearch1", QStringLiteral("Полнотекстовый поиск"), 2);
    Layout->addWidget(rgModeSearch);
    Layout->addStretch(1);
}

void TfAppSetup::BuildProxyPage()
{
    auto *Layout = new QGridLayout(PPROXY);
    Layout->setContentsMargins(0, 0, 0, 0);
    cbProxyActive = new QCheckBox(QStringLiteral("Использовать прокси сервер"), PPROXY);
    cbProxyActive->setObjectName(QStringLiteral("cbProxyActive"));
    Layout->addWidget(cbProxyActive, 0, 0, 1, 2);
    // One line per field: object names, caption and the address of the member that receives the
    // edit. The loop creates the widget through that address, so a new field needs a line here and
    // its own handling in LoadValues and SaveValues.
    const struct {
        const char *Label;
        const char *Name;
        const char *Caption;
        QLineEdit **Edit;
    } Rows[] = {{"lProxyServer", "eProxyServer", "Адрес", &eProxyServer},
                {"lProxyPort", "eProxyPort", "Порт", &eProxyPort},
                {"lProxyUser", "eProxyUser", "Пользователь", &eProxyUser},
                {"lProxyPass", "eProxyPass", "Пароль", &eProxyPass}};
    // Row 0 holds the check box, so the four fields take rows 1 to 4. After the loop Row is 5, the
    // empty row that gets the stretch and pushes the fields to the top.
    int Row = 1;
    for (const auto &R : Rows) {
        // The captions are Cyrillic and need UTF-8 decoding; the object names are plain ASCII, for
        // which Latin-1 is enough.
        auto *Label = new QLabel(QString::fromUtf8(R.Caption), PPROXY);
        Label->setObjectName(QString::fromLatin1(R.Label));
        *R.Edit = new QLineEdit(PPROXY);
        (*R.Edit)->setObjectName(QString::fromLatin1(R.Name));
        Layout->addWidget(Label, Row, 0);
        Layout->addWidget(*R.Edit, Row, 1);
        ++Row;
    }
    // Possible only after the loop, which creates the edit.
    eProxyPass->setEchoMode(QLineEdit::Password);
    Layout->setColumnStretch(1, 1);
    Layout->setRowStretch(Row, 1);
    // What the fields hold is kept (and saved) while they are off.
    connect(cbProxyActive, &QCheckBox::toggled, this, &TfAppSetup::EnableProxyFields);
    // A new check box is already unchecked and toggled() reports changes only, so the starting
    // state has to be applied by hand.
    EnableProxyFields(false);
}

// Works on the direct children of the page, which covers labels and edits without reaching into
// their inner parts. The check box itself is left out; disabled along with the rest, it could not
// be switched on again.
void TfAppSetup::EnableProxyFields(bool Active)
{
    for (QWidget *Field : PPROXY->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (Field != cbProxyActive)
            Field->setEnabled(Active);
}

// The page travels with the tab as its Object, which is where ShowPage finds it again.
void TfAppSetup::AddPage(QWidget *Page, int Picture, const QString &Caption)
{
    Tabs->AddTab(-1, TabCaption(Picture, Caption), Page);
}

// Goes through the tabs once, marking the one at Index and showing its page while the others lose
// their colour and are hidden. An Index that matches no tab would hide the page of each tab.
void TfAppSetup::ShowPage(int Index)
{
    for (int I = 0; I < Tabs->TabCount(); ++I) {
        TKoTabData *Tab = Tabs->GetTabData(I);
        Tab->Color = I == Index ? SelectedTabColor : clNone;
        if (auto *Page = qobject_cast<QWidget *>(Tab->Object))
            Page->setVisible(I == Index);
    }
    Tabs->update();
}

void TfAppSetup::LoadValues()
{
    const TAppSetupValues Values = TAppSetupValues::Load();
    EditSelectLanguage->SetValue(AppLangList().Current());
    // A current language that is not in the list falls back to the first entry. Only the field
    // changes: the program's language and the stored setting stay as they are.
    if (EditSelectLanguage->ItemIndex() < 0)
        EditSelectLanguage->SetValue(AppLangList().Items(0).Key);
    seCheckInterval->setValue(Values.CheckInterval);
    cbProxyActive->setChecked(Values.Proxy.Active);
    // Needed besides setChecked, which sends no signal when the box already has that state.
    EnableProxyFields(Values.Proxy.Active);
    eProxyServer->setText(Values.Proxy.Host);
    eProxyPort->setText(Values.Proxy.Port);
    eProxyUser->setText(Values.Proxy.User);
    eProxyPass->setText(Values.Proxy.Password);
    // button() returns null for an id the group does not have. An unknown stored value thus leaves
    // no button chosen, and SaveValues then keeps that value.
    if (QAbstractButton *Item = DownloadImagesItems->button(Values.DownloadImages))
        Item->setChecked(true);
    cbCalcCategoryTree->setChecked(Values.CalcCategoryTree);
    // SearchMode counts from 1 and the ids from 0: mode 2 checks button 1.
    if (QAbstractButton *Item = ModeSearchItems->button(Values.SearchMode - 1))
        Item->setChecked(true);
}

void TfAppSetup::SelectLanguage(const QString &Code)
{
    TAppLangList &Languages = AppLangList();
    // Taken before SetAppLanguage, so that the failure branch can restore it.
    const QString Previous = Languages.Current();
    // A false result alone is no failure; only one that comes with an error text is. False with an
    // empty text goes on to store the code.
    if (!SetAppLanguage(Code) && !LastTranslationError().isEmpty()) {
        // The language's file cannot be read: the program keeps its language and the setting stays as it was.
        Languages.SetCurrent(Previous);
        // The list already shows the new choice and has to be set back too.
        EditSelectLanguage->SetValue(Previous);
        // The message is shown as HTML, so characters such as < in the error text have to be
        // escaped.
        MsgError(LastTranslationError().toHtmlEscaped());
        return;
    }
    WriteSettingText(Settings::Language, Code);
    MsgInformation(sLanguageRestart);
}

void TfAppSetup::SaveValues()
{
    // Starting from the stored values keeps whatever the dialog does not set, including a choice
    // whose group has no button checked.
    TAppSetupValues Values = TAppSetupValues::Load();
    Values.CheckInterval = seCheckInterval->value();
    Values.Proxy.Active = cbProxyActive->isChecked();
    Values.Proxy.Host = eProxyServer->text();
    Values.Proxy.Port = eProxyPort->text();
    Values.Proxy.User = eProxyUser->text();
    Values.Proxy.Password = eProxyPass->text();
    if (DownloadImagesItems->checkedId() >= 0)
        Values.DownloadImages = DownloadImagesItems->checkedId();
    Values.CalcCategoryTree = cbCalcCategoryTree->isChecked();
    // checkedId() is -1 when nothing is chosen; stored without this check it would become mode 0.
    // Button 1 is saved as mode 2.
    if (ModeSearchItems->checkedId() >= 0)
        Values.SearchMode = ModeSearchItems->checkedId() + 1;
    if (Values.Save())
        MsgInformation(sSearchModeRestart);
}

// Saves before the base class closes the dialog, so a message from SaveValues appears while the
// dialog is still open. FSaved is set before saving, so a second call, even one made while that
// message is open, does not save again. One dialog object therefore saves once.
void TfAppSetup::done(int Result)
{
    if (!FSaved) {
        FSaved = true;
        SaveValues();
    }
    QDialog::done(Result);
}

void ShowAppSetup()
{
    // A new object for each call, since FSaved is not reset. The result of exec() is of no use
    // because closing saves in any case.
    TfAppSetup Dialog(true, true);
    Dialog.exec();
}

void ShowAppSetupProxy()
{
    // The catalog page is built but hidden; its values are loaded and written back along with the
    // proxy's.
    TfAppSetup Dialog(false, true);
    Dialog.exec();
}
