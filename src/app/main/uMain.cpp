// The main window's parts and their arrangement, the top tab strip, the menu button, the pages and the closing of the
// window.
#include "app/main/uMain.h"

#include "app/dialogs/uAppAbout.h"
#include "app/frames/uFrameBase.h"
#include "app/frames/uFrameProducts.h"
#include "app/frames/uInfoPanel.h"
#include "app/main/uMainPanel.h"
#include "controls/KoTabs.h"
#include "controls/htmlqtcanvas.h"
#include "controls/uAlignHost.h"
#include "controls/uAppEnvWindows.h"
#include "controls/uClickThrough.h"
#include "controls/uSpeedButtonEx.h"
#include "controls/udialoghtml.h"
#include "controls/usHtmlLabel.h"
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uFreshen.h"
#include "core/uHttpRequest.h"
#include "core/uImagesUpdate.h"
#include "core/uResourceStrings.h"
#include "core/uSettingsKeys.h"
#include "core/uVTGridViewport.h"
#include "extensions/PluginManager.h"
#include "extensions/PluginMenus.h"
#include "extensions/udmData.h"

#include <QCloseEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace
{

const TResourceString sNoData("umain.snodata", "Нет данных для отображения");
const TResourceString sInfoCatalogUpdate("umain.sinfocatalogupdate", "<b>Загружено обновление каталога.</b>");
// The text is white because CreateInfoPanels puts it on a bar filled with the active tab's colour.
const TResourceString sInfoInstall("umain.sinfoinstall",
                                   "<p align=\"center\"><font color=\"#FFFFFF\"><b>Установить</b></font></p>");
const TResourceString sCloseQuestion("umain.sclosequestion", "Вы действительно хотите <b>закрыть программу</b>?");

} // namespace

// Set at the end of the constructor and cleared by the destructor. Callbacks that can run without
// a main window have to test it for null first.
TfMain *fMain = nullptr;

namespace
{

// The menu button: after the button has drawn itself, the drop-down arrow picture over its right end.
class TMenuButton : public QToolButton
{
public:
    // The owner is kept apart from the parent because BuildTopTabs later moves the button onto the
    // tab strip, while the pictures still come from the main window.
    TMenuButton(TfMain *Owner, QWidget *Parent) : QToolButton(Parent), FOwner(Owner) {}

protected:
    void paintEvent(QPaintEvent *Event) override
    {
        QToolButton::paintEvent(Event);
        QPainter Painter(this);
        // A 16 x 16 square, 4 pixels from the right edge and centred vertically: on the 96 x 26
        // button it starts at (76, 5).
        const QRect Box(width() - 4 - 16, (height() - 16) / 2, 16, 16);
        // Looked up at each painting, so pictures that are set after the button was made are used
        // from the next repaint on.
        if (FOwner->Toolbar16) {
            // bMainMenuAfterRenderBCButton: measured first, then drawn.
            THTMLQtCanvas Canvas(Painter);
            THTMLDrawParams Params;
            Params.ImageList = FOwner->Toolbar16;
            Params.MeasureOnly = true;
            THTMLDrawResult Result;
            const QString Arrow = QStringLiteral("<IMG src=\"idx:25\" align=\"middle\">");
            DrawHTMLText(Canvas, Arrow, Box, Params, Result);
            Params.MeasureOnly = false;
            DrawHTMLText(Canvas, Arrow, Box, Params, Result);
            return;
        }
        // Without the program's pictures: a small arrow of its own.
        Painter.setRenderHint(QPainter::Antialiasing);
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(palette().color(QPalette::ButtonText));
        // The centre is taken from a QRectF because QRect::center() rounds to whole pixels. For
        // the box at (76, 5) it is (84, 13), which puts the triangle's corners at (80, 11), (88,
        // 11) and (84, 16).
        const QPointF C = QRectF(Box).center();
        Painter.drawPolygon(QPolygonF({C + QPointF(-4, -2), C + QPointF(4, -2), C + QPointF(0, 3)}));
    }

private:
    TfMain *FOwner;
};

// A Height of 0 leaves the widget's own size, for panels whose extent comes from their alignment
// or is set later. The height is set before the alignment, so the panel is docked with its final
// height.
QWidget *Panel(QWidget *Parent, const QString &Name, TAlign Align, int Height = 0)
{
    auto *W = new QWidget(Parent);
    W->setObjectName(Name);
    if (Height > 0)
        W->resize(W->width(), Height);
    SetAlign(W, Align);
    return W;
}

TsHtmlLabel *Label(QWidget *Parent, const QString &Name)
{
    auto *L = new TsHtmlLabel(Parent);
    L->setObjectName(Name);
    return L;
}

// A flat button docked left on the toolbar, after the buttons made before it.
TSpeedButtonEx *ToolbarButton(QWidget *Parent, const QString &Name, const QString &Caption)
{
    // Finds the first free pixel right of the existing buttons. QRect::right() is the last pixel
    // inside, hence the + 1: a button at 0 with a width of 120 ends at 119 and the next one starts
    // at 120.
    int Right = 0;
    for (QObject *Child : Parent->children())
        if (auto *Other = qobject_cast<TSpeedButtonEx *>(Child))
            Right = std::max(Right, Other->geometry().right() + 1);
    auto *B = new TSpeedButtonEx(Parent);
    B->setObjectName(Name);
    B->SetCaption(Caption);
    B->SetFlat(true);
    // The caption has to be set by now, since sizeHint() provides the width; 16 pixels are added
    // to it.
    B->setGeometry(Right, 0, B->sizeHint().width() + 16, TfMain::ToolbarHeight);
    SetAlign(B, TAlign::Left);
    return B;
}

} // namespace

// Builds the widgets and timers only. The tab strip comes later from BuildTopTabs, and the work
// that needs a visible window waits for the first showEvent.
TfMain::TfMain(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("fMain"));
    resize(DesignWidth, DesignHeight);
    setAutoFillBackground(true);
    QPalette P = palette();
    P.setColor(QPalette::Window, HTMLColorToQColor(HTMLColorByName(QStringLiteral("clwindow"))));
    setPalette(P);
    CreateWidgets();
    CreateTimers();
    // Published only now, so that code reaching the window through fMain finds its widgets and
    // timers in place.
    fMain = this;
    PluginManager::GetPluginManager().SetMainWindow(this);
}

TfMain::~TfMain()
{
    // Has to run here, while the child widgets still exist; the QWidget base destructor deletes
    // them afterwards.
    FormDestroy();
    // If another window has put itself into fMain since, its pointer is left alone.
    if (fMain == this)
        fMain = nullptr;
}

void TfMain::CreateWidgets()
{
    // Paired with EnableAlign at the end of the method: the aligned children are arranged together
    // once they exist, not again after each one. A return in between would leave the alignment
    // off.
    TAlignHost::Of(this)->DisableAlign();
    StatusBar = Panel(this, QStringLiteral("StatusBar"), TAlign::Bottom, StatusBarHeight);
    pCustomerInfo = Label(StatusBar, QStringLiteral("pCustomerInfo"));
    pCustomerInfo->SetLayout(TsHtmlLabel::tlCenter);
    SetAlign(pCustomerInfo, TAlign::Left);
    pUpdateStatus = Label(StatusBar, QStringLiteral("pUpdateStatus"));
    pUpdateStatus->SetLayout(TsHtmlLabel::tlCenter);
    SetAlign(pUpdateStatus, TAlign::Right);
    // A double click on the customer line does nothing (the customer card has no place here).

    PANELMANIN = new TMainPanel(this);
    PANELMANIN->setObjectName(QStringLiteral("PANELMANIN"));
    // Seen while no page is shown; each page fills its own background and covers the text.
    PANELMANIN->SetCaption(sNoData.Text());
    SetAlign(PANELMANIN, TAlign::Client);
    connect(PANELMANIN, &TMainPanel::RetryClicked, this, [this] { StartCatalogDownload(); });
    // The five pages fill the same area on top of one another. They start hidden, and TopTabChange
    // brings the chosen one to the front.
    PCATALOG = Panel(PANELMANIN, QStringLiteral("PCATALOG"), TAlign::Client);
    PORDERS = Panel(PANELMANIN, QStringLiteral("PORDERS"), TAlign::Client);
    PFILEDOWNLOAD = Panel(PANELMANIN, QStringLiteral("PFILEDOWNLOAD"), TAlign::Client);
    PINFORMATION = Panel(PANELMANIN, QStringLiteral("PINFORMATION"), TAlign::Client);
    PTICKETS = Panel(PANELMANIN, QStringLiteral("PTICKETS"), TAlign::Client);
    for (QWidget *Page : {PCATALOG, PORDERS, PFILEDOWNLOAD, PINFORMATION, PTICKETS}) {
        Page->setAutoFillBackground(true);
        Page->hide();
    }
    CreateCatalogPage();

    // A child of the window for now, so that the menu can be reached before the tab strip exists;
    // BuildTopTabs moves it there.
    bMainMenu = new TMenuButton(this, this);
    bMainMenu->setObjectName(QStringLiteral("bMainMenu"));
    // The trailing blanks keep the word clear of the arrow, which TMenuButton paints over the last
    // 20 pixels.
    bMainMenu->setText(QStringLiteral("Меню     "));
    bMainMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bMainMenu->setAutoRaise(true);
    bMainMenu->setGeometry(3, 3, 96, 26);
    pmMain = new QMenu(this);
    pmMain->setObjectName(QStringLiteral("pmMain"));
    // The menu is opened by hand at the button's lower left corner. It is not attached with
    // setMenu, so the only arrow is the one TMenuButton draws.
    connect(bMainMenu, &QToolButton::clicked, this,
            [this] { pmMain->popup(bMainMenu->mapToGlobal(QPoint(0, bMainMenu->height()))); });

    CreateInfoPanels();
    TAlignHost::Of(this)->EnableAlign();
}

// Builds the toolbar first, then hands its contents to the plug-in toolbar, then makes the regions
// the frames go into. The page's alignment is held back until the end.
void TfMain::CreateCatalogPage()
{
    TAlignHost::Of(PCATALOG)->DisableAlign();
    CATALOGTOOLBAR = Panel(PCATALOG, QStringLiteral("CATALOGTOOLBAR"), TAlign::Top, ToolbarHeight);
    // The order of these four calls is the order on the toolbar, as ToolbarButton places each one
    // right of those before it.
    bOrderCreate = ToolbarButton(CATALOGTOOLBAR, QStringLiteral("bOrderCreate"), QStringLiteral("Оформить заказ"));
    bOrderClear = ToolbarButton(CATALOGTOOLBAR, QStringLiteral("bOrderClear"), QStringLiteral("Очистить корзину"));
    bCatalogPrint = ToolbarButton(CATALOGTOOLBAR, QStringLiteral("bCatalogPrint"), QStringLiteral("Печать каталога"));
    bFreshen = ToolbarButton(CATALOGTOOLBAR, QStringLiteral("bFreshen"), QStringLiteral("Обновить каталог"));
    // Ordering needs the cart, which is not part of the window yet; printing needs the catalog reports.
    bOrderCreate->setEnabled(false);
    bOrderClear->setEnabled(false);
    bCatalogPrint->setVisible(false);
    connect(bFreshen, &TSpeedButtonEx::clicked, this, [this] { StartUpdateCheck(UpdateNotify(), true); });
    pCustomerNotify = Label(CATALOGTOOLBAR, QStringLiteral("pCustomerNotify"));
    pCustomerNotify->SetLayout(TsHtmlLabel::tlCenter);
    SetAlign(pCustomerNotify, TAlign::Client);
    // The plug-in toolbar fills the catalog toolbar and carries its buttons and notice; plug-in buttons line up
    // right of the window's own.
    auto *PluginToolbar = new PluginManager::TPluginTabToolbar(CATALOGTOOLBAR);
    PluginToolbar->resize(PluginToolbar->width(), ToolbarHeight);
    SetAlign(PluginToolbar, TAlign::Client);
    for (QWidget *Item :
         std::initializer_list<QWidget *>{bOrderCreate, bOrderClear, bCatalogPrint, bFreshen, pCustomerNotify}) {
        // setParent() hides a widget, so the state is noted first and put back afterwards.
        // isHidden() is the right question here: isVisible() would be false for all of them while
        // the window is not shown. The print button thus stays hidden and the others return.
        const bool Hidden = Item->isHidden();
        Item->setParent(PluginToolbar);
        Item->setHidden(Hidden);
    }
    // The plug-in toolbar arranges the buttons it now holds, also when no plug-in adds one of its own.
    TAlignHost::Of(PluginToolbar)->Realign();
    // Registered after the window's own buttons have been arranged, so that plug-in buttons come
    // after them.
    PluginManager::PluginAnchors().Toolbar = PluginToolbar;

    // Four edge regions surround FRAME_CATALOG, which takes the remaining space and holds
    // FRAME_CENTER. The edge regions stay hidden here; only the centre is left to show with the
    // page.
    FRAME_TOP = Panel(PCATALOG, QStringLiteral("FRAME_TOP"), TAlign::Top);
    FRAME_LEFT = Panel(PCATALOG, QStringLiteral("FRAME_LEFT"), TAlign::Left);
    FRAME_RIGHT = Panel(PCATALOG, QStringLiteral("FRAME_RIGHT"), TAlign::Right);
    FRAME_BOTTOM = Panel(PCATALOG, QStringLiteral("FRAME_BOTTOM"), TAlign::Bottom);
    FRAME_CATALOG = Panel(PCATALOG, QStringLiteral("FRAME_CATALOG"), TAlign::Client);
    FRAME_CENTER = Panel(FRAME_CATALOG, QStringLiteral("FRAME_CENTER"), TAlign::Client);
    for (QWidget *Region : {FRAME_TOP, FRAME_LEFT, FRAME_RIGHT, FRAME_BOTTOM, FRAME_CENTER}) {
        Region->setMinimumSize(RegionMinSize, RegionMinSize);
        Region->setAutoFillBackground(true);
        if (Region != FRAME_CENTER)
            Region->hide();
    }
    // These are the regions whose resizing eventFilter passes to FRAME_RIGHTResize. FRAME_TOP is
    // not handled there and gets no filter.
    for (QWidget *Region : {FRAME_LEFT, FRAME_RIGHT, FRAME_BOTTOM})
        Region->installEventFilter(this);
    TAlignHost::Of(PCATALOG)->EnableAlign();
}

// Makes the two notices as direct children of the window, outside its alignment, so that they can
// lie over the page. Both start hidden.
void TfMain::CreateInfoPanels()
{
    // The package notice: its text and the bar to click, anchored to the top right, hidden until a package waits.
    pInfoPanel = new QWidget(this);
    pInfoPanel->setObjectName(QStringLiteral("pInfoPanel"));
    pInfoPanel->setAutoFillBackground(true);
    // 290 from the right edge with a width of 280 leaves a margin of 10: in a window 1000 wide the
    // notice covers 710 to 989.
    pInfoPanel->setGeometry(width() - 290, 40, 280, 76);
    // A style sheet turns the automatic background off: the sheet paints it, so that the notice reads whole
    // over whatever lies beneath it.
    pInfoPanel->setAttribute(Qt::WA_StyledBackground);
    pInfoPanel->setStyleSheet(
        QStringLiteral("#pInfoPanel { border: 1px solid #A0BEF9; background-color: palette(window); }"));
    pInfoPanelCaption = Label(pInfoPanel, QStringLiteral("pInfoPanelCaption"));
    pInfoPanelCaption->SetCaption(sInfoCatalogUpdate.Text());
    pInfoPanelCaption->setGeometry(12, 10, 256, 24);
    pInfoUpdateCatalog = Label(pInfoPanel, QStringLiteral("pInfoUpdateCatalog"));
    pInfoUpdateCatalog->SetCaption(sInfoInstall.Text());
    // With automatic sizing off, the bar keeps the 256 x 26 area given below, whatever its text
    // measures.
    pInfoUpdateCatalog->SetAutoSize(false);
    pInfoUpdateCatalog->SetLayout(TsHtmlLabel::tlCenter);
    pInfoUpdateCatalog->setGeometry(12, 40, 256, 26);
    pInfoUpdateCatalog->setAutoFillBackground(true);
    QPalette Bar = pInfoUpdateCatalog->palette();
    Bar.setColor(QPalette::Window, HTMLColorToQColor(ActiveTabColor));
    pInfoUpdateCatalog->setPalette(Bar);
    pInfoUpdateCatalog->setCursor(Qt::PointingHandCursor);
    // The bar is a label, not a button; eventFilter turns a mouse release on it into the
    // installation.
    pInfoUpdateCatalog->installEventFilter(this);
    pInfoPanel->hide();

    pInfoPanelSuccess = new QWidget(this);
    pInfoPanelSuccess->setObjectName(QStringLiteral("pInfoPanelSuccess"));
    pInfoPanelSuccess->setAutoFillBackground(true);
    pInfoPanelSuccess->setGeometry(width() - 290, 40, 280, 44);
    // A style sheet turns the automatic background off: the sheet paints it, so that the notice reads whole
    // over whatever lies beneath it.
    pInfoPanelSuccess->setAttribute(Qt::WA_StyledBackground);
    pInfoPanelSuccess->setStyleSheet(
        QStringLiteral("#pInfoPanelSuccess { border: 1px solid #A0BEF9; background-color: palette(window); }"));
    pInfoPanelSucessTitle = Label(pInfoPanelSuccess, QStringLiteral("pInfoPanelSucessTitle"));
    pInfoPanelSucessTitle->SetAutoSize(false);
    pInfoPanelSucessTitle->SetWordWrap(true);
    pInfoPanelSucessTitle->SetLayout(TsHtmlLabel::tlCenter);
    pInfoPanelSucessTitle->setGeometry(12, InfoPanelTitleTop, InfoPanelTitleWidth, InfoPanelTitleHeight);
    pInfoPanelSuccess->hide();
    // The notices lie over the page for a while: a click on their text reaches what lies beneath, only the bar
    // "Установить" keeps its clicks.
    TClickThrough::Install(pInfoPanel, {pInfoUpdateCatalog});
    TClickThrough::Install(pInfoPanelSuccess);
}

void TfMain::CreateTimers()
{
    // Setting the interval does not start a timer, so none of them runs yet. They belong to the
    // window and go with it. QTimer repeats by default, so a timer made here fires again until it
    // is stopped, unless it is set to single shot.
    auto MakeTimer = [this](const QString &Name, int Interval, void (TfMain::*Slot)()) {
        auto *T = new QTimer(this);
        T->setObjectName(Name);
        T->setInterval(Interval);
        connect(T, &QTimer::timeout, this, Slot);
        return T;
    };
    // The product details refresh after a focus change; the product frames start it.
    Timer = MakeTimer(QStringLiteral("Timer"), 700, &TfMain::TimerTimer);
    // Starting a running QTimer begins its interval anew, so focus changes less than 700 ms apart
    // end in a single refresh once they pause.
    Timer->setSingleShot(true);
    IdleTimer = MakeTimer(QStringLiteral("IdleTimer"), 60000, &TfMain::IdleTimerTimer);
    OrdersTimer = MakeTimer(QStringLiteral("OrdersTimer"), 500, &TfMain::OrdersTimerTimer);
    FileDownloadTimer = MakeTimer(QStringLiteral("FileDownloadTimer"), 500, &TfMain::FileDownloadTimerTimer);
    TicketsTimer = MakeTimer(QStringLiteral("TicketsTimer"), 500, &TfMain::TicketsTimerTimer);
    SetupUpdateIdleTimer = MakeTimer(QStringLiteral("SetupUpdateIdleTimer"), 5000, &TfMain::SetupUpdateIdleTimerTimer);
}

// The look common to tab strips of this window; what differs, such as indents for the menu button
// and the click handler, is left to the caller. Images may be null, as BuildTopTabs passes
// Toolbar16 without testing it.
void TfMain::SetTabStripLook(TKoTabs *Tabs, TImageList *Images)
{
    Tabs->Images = Images;
    Tabs->TabShowClose = 0;
    Tabs->TabShowPlus = false;
    Tabs->TabShowMenu = false;
    Tabs->TabDragEnabled = false;
    Tabs->TabDragOutEnabled = false;
    Tabs->TabDoubleClickClose = false;
    Tabs->TabDoubleClickPlus = false;
    Tabs->TabAngle = 0;
    Tabs->TabIndentInter = 2;
    Tabs->TabIndentTop = 3;
    Tabs->TabWidthMax = 170;
    // Whole captions where the strip has the room; else the long ones elided, their whole text as tool tip.
    Tabs->TabWidthByCaption = true;
    Tabs->UseWindowColors();
    Tabs->ColorCloseBg = clDefault;
    Tabs->ColorCloseBgOver = 0xD5C9BD;
    Tabs->ColorCloseBorderOver = 0xB0B0B0;
    Tabs->ColorCloseX = 0x808080;
    Tabs->ColorArrow = 0x808080;
    Tabs->ColorArrowOver = 0x808080;
    QFont Font = Tabs->font();
    Font.setPointSize(9);
    Tabs->setFont(Font);
    QPalette Palette = Tabs->palette();
    Palette.setColor(QPalette::WindowText, HTMLColorToQColor(HTMLColorByName(QStringLiteral("clwindowtext"))));
    Tabs->setPalette(Palette);
    // A first height only; FormShow computes the top strip's height from the menu button: 26 for
    // the button, 3 for the top indent and 3 more again give 32.
    Tabs->resize(Tabs->width(), 32);
}

void TfMain::BuildTopTabs()
{
    // A second call changes nothing, so the strip, its tabs and the moved menu button are kept.
    if (TopTabs)
        return;
    TopTabs = new TKoTabs(this);
    TopTabs->setObjectName(QStringLiteral("TopTabs"));
    SetTabStripLook(TopTabs, Toolbar16);
    if (Toolbar16)
        bMainMenu->setIcon(Toolbar16->Pixmap(24));
    // Leaves room at the left for the menu button: 3 + 96 + 1 starts the tabs at pixel 100.
    TopTabs->TabIndentInit = bMainMenu->x() + bMainMenu->width() + 1;
    TopTabs->TabIndentXSize = 13;
    TopTabs->TabWidthMin = 120;
    TopTabs->OnTabClick = [this](TKoTabs *Tabs) { TopTabChange(Tabs); };
    SetAlign(TopTabs, TAlign::Top);
    TopTabs->show();
    // setParent() hides the button and puts it at (0, 0) of the strip, so it has to be moved and
    // shown again. It then lies over the space reserved by TabIndentInit.
    bMainMenu->setParent(TopTabs);
    bMainMenu->move(3, 3);
    bMainMenu->show();
    ColourActiveTab(TopTabs);
}

// Text is inserted as it is and may carry markup. A Count of 3 adds a blue "(3)" after the bold
// text; 0 or a negative number adds nothing.
QString TfMain::TabCaption(const QString &Text, int IconIndex, int Count)
{
    QString Result = QStringLiteral("<p align=\"left\"><IMG src=\"idx:") + QString::number(IconIndex) +
                     QStringLiteral("\" align=\"middle\"></img><font size=\"9px\"> <b>") + Text +
                     QStringLiteral("</b></font>");
    if (Count > 0)
        Result += QStringLiteral(" <font color=\"clblue\">(") + QString::number(Count) + QStringLiteral(")</font>");
    return Result + QStringLiteral("</p>");
}

// Sets the colour of each tab, not just the active one, because the tab that was active before has
// to lose its own. A null strip is ignored, so callers need not check whether it has been built.
void TfMain::ColourActiveTab(TKoTabs *Tabs)
{
    if (!Tabs)
        return;
    for (int i = 0; i < Tabs->TabCount(); ++i)
        Tabs->GetTabData(i)->Color = i == Tabs->TabIndex() ? TColor(ActiveTabColor) : clNone;
    Tabs->update();
}

void TfMain::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    // Qt sends a show event each time the window is shown again after being hidden; the opening
    // steps belong to the first one only.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TfMain::FormShow()
{
    activateWindow();
    if (TopTabs) {
        TopTabs->TabIndentInit = bMainMenu->x() + bMainMenu->width() + 2;
        TopTabs->TabHeight = bMainMenu->height();
        TopTabs->resize(TopTabs->width(), TopTabs->TabHeight + TopTabs->TabIndentTop + 3);
    }
    // Placed before the return below, so the check starts even when there are no tabs or the
    // catalog has not been built.
    StartUpdateCheck(UpdateNotify(), true);
    if (!TopTabs || !FCatalogBuilt)
        return;
    // StartTab 0 asks for the catalog and 1 for the information page. A negative index means that
    // the tab does not exist; then, or with another StartTab, the strip stays as it is.
    if (AppConst->StartTab() == 0 && FCatalogTab >= 0)
        TopTabs->SetTabIndex(FCatalogTab);
    else if (AppConst->StartTab() == 1 && FInformationTab >= 0)
        TopTabs->SetTabIndex(FInformationTab);
}

void TfMain::TopTabChange(TKoTabs *Tabs)
{
    TKoTabData *Tab = Tabs->GetTabData(Tabs->TabIndex());
    // A tab without data or without a page leaves Page null; the tab is still coloured, but the
    // page in front stays.
    auto *Page = Tab ? qobject_cast<QWidget *>(Tab->Object) : nullptr;
    if (Page) {
        SetAlign(Page, TAlign::Client);
        // Raised before being shown, so the page appears on top at once. The previous page is not
        // hidden, only covered, which works because the pages fill their background.
        Page->raise();
        Page->show();
    }
    ColourActiveTab(Tabs);
    // Opening a page stops the timer that belongs to it; the same holds for the two pages below.
    // The timers of the pages not chosen run on.
    if (Page == PORDERS && OrdersTimer->isActive())
        OrdersTimer->stop();
    if (Page == PFILEDOWNLOAD && FileDownloadTimer->isActive())
        FileDownloadTimer->stop();
    if (Page == PTICKETS && TicketsTimer->isActive())
        TicketsTimer->stop();
}

void TfMain::CloseWithoutQuestion()
{
    SetUpdateTimer(false);
    // Cuts the timer's connections to this window, so an idle tick can no longer start work while
    // it closes.
    IdleTimer->disconnect(this);
    setEnabled(false);
    // Has to be set before close(), which runs closeEvent before it returns; otherwise the
    // question would be asked.
    FCloseWithoutQuestion = true;
    close();
}

void TfMain::closeEvent(QCloseEvent *Event)
{
    // Any answer other than yes, including dismissing the question, keeps the window open, and
    // nothing has been taken down at that point.
    if (!FCloseWithoutQuestion && MsgQuestion(sCloseQuestion.Text()) != mrYes) {
        Event->ignore();
        return;
    }
    FormClose();
    Event->accept();
}

// Takes the program's work down in a fixed order: plug-ins, settings, update and request threads,
// notices, then the lists and frames. FClosed lets it run only once, however many paths lead here.
void TfMain::FormClose()
{
    if (FClosed)
        return;
    FClosed = true;
    // The plug-ins go with the main window (their items and windows refer to it).
    if (dmData)
        dmData->UnloadPlugins();
    // Runs before the product list is closed, while there is still a selection to remember. The
    // three steps share one try, so a failure in the first skips the other two.
    try {
        RememberSelection();
        WriteSetting(Settings::SelectedCategory, AppConst->SelectedCategoryId());
        WriteSetting(Settings::SelectedProduct, AppConst->SelectedProductId());
    } catch (...) {
        // The selection is a convenience; a settings file that cannot be written does not stop the closing.
    }
    AppConst->SetKeepLoadedRows(false);
    SetUpdateTimer(false);
    CancelUpdateCheck();
    // The update and request threads are stopped before the product list, the viewports and the
    // frame list go.
    StopUpdateThreads();
    StopRequestThreads();
    StopInfoPanels();
    // The product list's rows go and its loading is cancelled.
    if (auto *Products = qobject_cast<TfFrameProducts *>(FrameProducts.data()))
        Products->CloseList(false);
    // Tested for null because CreateTimers does not make this timer.
    if (ActionUpdateTimer)
        ActionUpdateTimer->stop();
    SaveFormPosition(this);
    ViewportList.Clear();
    FFrameList.reset();
}

// Only listens: the result comes from the base class, which filters nothing out, so the watched
// widgets still receive their events. The event type is the only test on the bar, so releasing any
// mouse button there starts the installation.
bool TfMain::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::Resize && (Watched == FRAME_LEFT || Watched == FRAME_RIGHT || Watched == FRAME_BOTTOM))
        FRAME_RIGHTResize(static_cast<QWidget *>(Watched));
    else if (Watched == pInfoUpdateCatalog && Event->type() == QEvent::MouseButtonRelease)
        InstallCatalogPackage();
    return QWidget::eventFilter(Watched, Event);
}

// Serves the left, right and bottom regions alike, despite its name. A region counts as open only
// when both sides exceed RegionMinSize; one that is 200 wide but just RegionMinSize high is
// closed.
void TfMain::FRAME_RIGHTResize(QWidget *Region)
{
    Region->setMinimumSize(RegionMinSize, RegionMinSize);
    const bool Open = Region->width() > RegionMinSize && Region->height() > RegionMinSize;
    QPalette P = Region->palette();
    // The colour shows the state: an open region looks like the window, while a closed one turns
    // into a strip in the shadow colour.
    P.setColor(QPalette::Window,
               HTMLColorToQColor(HTMLColorByName(Open ? QStringLiteral("clwindow") : QStringLiteral("clbtnshadow"))));
    Region->setPalette(P);
    // Closed, the margins take up the strip that remains, leaving its contents no room; open, they
    // are 0 and the contents fill the region.
    const int Border = Open ? 0 : RegionMinSize;
    Region->setContentsMargins(Border, Border, Border, Border);
}
