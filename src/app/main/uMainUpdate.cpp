// The main window's reactions: frame messages passed on between frames, the update service's notifications shown in
// the status bar and acted on (catalog installation, notices, blinking tabs), and the timers.
#include "app/main/uMain.h"
#include "controls/qtplaintext.h"

#include "app/frames/uFrameBase.h"
#include "app/frames/uInfoPanel.h"
#include "app/main/uStartUp.h"
#include "controls/KoTabs.h"
#include "controls/htmlmarkup.h"
#include "controls/uVTGrid.h"
#include "controls/udialoghtml.h"
#include "controls/usHtmlLabel.h"
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uFreshen.h"
#include "core/uFreshenSetup.h"
#include "core/uResourceStrings.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

const TResourceString sFavoriteAdded("umain.sfavoriteadded", "Товар добавлен в «%1»");
const TResourceString sFavoriteRemoved("umain.sfavoriteremoved", "Товар удален из «%1»");
const TResourceString sOrderToFavorites("umain.sordertofavorites", "Товары нового заказа добавлены в «%1»");
const TResourceString sUpdateIdle("umain.supdateidle", "<b>Обновление от %1</b>");
const TResourceString sUpdateSearching("umain.supdatesearching", "Поиск обновлений каталога");
const TResourceString sUpdateCatalogProgress("umain.supdatecatalogprogress", "Загрузка обновления каталога %1 %");
const TResourceString sUpdateSearchingPictures("umain.supdatesearchingpictures", "Поиск новых изображений");
const TResourceString sUpdatePictureProgress("umain.supdatepictureprogress", "Загрузка новых изображений %1 из %2");
const TResourceString sUpdateInstall("umain.supdateinstall", "Установка обновления ассортимента");
const TResourceString sUpdateProgramProgress("umain.supdateprogramprogress", "Загрузка обновления ПО %1 %");
const TResourceString sUpdateFailed("umain.supdatefailed", "<b>Ошибка обновления. </b>");
const TResourceString sUpdateInstalled("umain.supdateinstalled", "Обновление каталога установлено");
const TResourceString sProgramUpdateReady(
    "umain.sprogramupdateready",
    "<b>Загружено обновление программных файлов.</b> <br>Для установки обновления, приложение будет перезагружено!");

// The longest reason of a failed update the status line shows; the whole reason stays in the tool tip.
constexpr int MaxShownReason = 120;

// The reason of a failed update as the status line shows it: its first line, cut to MaxShownReason characters.
QString ShownFailureReason(const QString &Reason)
{
    QString Line = Reason.section(QLatin1Char('\n'), 0, 0).simplified();
    if (Line.size() > MaxShownReason)
        Line = Line.left(MaxShownReason - 1).trimmed() + QChar(0x2026);
    return Line;
}

} // namespace

void TfMain::FrameNotify(TfFrameBase *Sender, int Code, QObject *Data)
{
    auto Pass = [&](TfFrameBase *Frame, int MessageCode, bool NotToSender) {
        if (Frame && !(NotToSender && Frame == Sender))
            Frame->Notify(MessageCode, Data);
    };
    const QString Favorites = AppConst->FavoritesTitle();
    switch (Code) {
    case fmCartChanged:
    case fmReloadCart:
        Pass(FrameCart, Code, Code == fmCartChanged);
        break;
    case fmOrdersChanged:
        Pass(FrameOrders, fmOrdersChanged, true);
        Pass(FrameCart, fmCartChanged, true);
        break;
    case fmCartSwitched:
        if (Sender && Sender == FrameCart)
            Pass(FrameProducts, Code, false);
        break;
    case fmFavoriteAdded:
        Pass(FrameCategory, Code, false);
        ShowSuccessPanel(sFavoriteAdded.Text().arg(HTMLEscape(Favorites)));
        break;
    case fmFavoriteRemoved:
        Pass(FrameCategory, Code, false);
        ShowSuccessPanel(sFavoriteRemoved.Text().arg(HTMLEscape(Favorites)));
        break;
    case fmOrderToFavorites:
        Pass(FrameCategory, Code, false);
        ShowSuccessPanel(sOrderToFavorites.Text().arg(HTMLEscape(Favorites)));
        break;
    case fmOrderFilesChanged:
        if (AppConst->DocumentsTabEnabled()) {
            if (FrameFileDownload)
                FrameFileDownload->Notify(Code, nullptr);
            FileDownloadTimer->stop();
            SetTabColor(FDocumentsTab, clNone);
        }
        break;
    case fmShowGeneralList:
    case fmRepaintCounts:
    case fmSearchNodeChanged:
        Pass(FrameCategory, Code, false);
        break;
    case fmProductFocusChanged:
        Pass(FrameAttr, Code, false);
        break;
    case fmPricesChanged:
        Pass(FrameCategory, Code, false);
        Pass(FrameProducts, Code, false);
        Pass(FrameCart, Code, true);
        Pass(FrameStockSelection, Code, true);
        break;
    case fmCartCustomerChanged:
        RefreshCustomerInfo();
        Pass(FrameCategory, Code, false);
        break;
    case fmShowProductInCatalog:
        if (auto *Grid = qobject_cast<TVTGrid *>(Data); Grid && Grid->FocusedData())
            ShowProductInCatalog(Grid->FocusedData()->ID());
        break;
    default:
        // 106 reaches the tickets frame only directly; other codes are not frame messages.
        break;
    }
}

void TfMain::UpdateStatus(int Code, int A, int B)
{
    if (FInUpdateStatus)
        return;
    FInUpdateStatus = true;
    struct TClear {
        bool &Flag;
        ~TClear() { Flag = false; }
    } Clear{FInUpdateStatus};

    pUpdateStatus->SetAutoSize(false);
    pUpdateStatus->resize(UpdateStatusWidth, pUpdateStatus->height());
    const bool Animated = Code == ucCatalogProgress || Code == ucProgramProgress;
    pUpdateStatus->SetImages(Animated ? LoadingImages : Toolbar16);
    const int Percent = B >= 1 ? int(std::lround(double(A) / double(B) * 100.0)) : 0;
    QString Text;
    int Icon = 0;
    switch (Code) {
    case ucIdle:
        // Before the first catalog arrives there is no date to name.
        if (!AppConst->CatalogDate().trimmed().isEmpty())
            Text = sUpdateIdle.Text().arg(HTMLEscape(AppConst->CatalogDate()));
        break;
    case ucSearching:
        Text = sUpdateSearching.Text();
        Icon = 22;
        break;
    case ucCatalogProgress:
        Text = sUpdateCatalogProgress.Text().arg(Percent);
        Icon = AnimationStep();
        break;
    case ucSearchingPictures:
        Text = sUpdateSearchingPictures.Text();
        Icon = 22;
        break;
    case ucPictureProgress:
        Text = sUpdatePictureProgress.Text().arg(A).arg(B);
        Icon = 22;
        break;
    case ucInstallStarted:
    case ucInstalling:
    case ucInstallFinished:
        Text = sUpdateInstall.Text();
        Icon = 22;
        break;
    case ucProgramProgress:
        Text = sUpdateProgramProgress.Text().arg(Percent);
        Icon = AnimationStep();
        break;
    case ucFailed:
        // The reason is shown beside the words, so that the user need not hover to learn it.
        Text = sUpdateFailed.Text() + HTMLEscape(ShownFailureReason(UpdateErrorText()));
        break;
    default:
        break;
    }
    pUpdateStatus->setToolTip(Code == ucFailed ? QtPlainText(UpdateErrorText()) : QString());
    auto Caption = [Icon](const QString &Shown) {
        return QStringLiteral("<p align=\"right\"><IMG src=\"idx:") + QString::number(Icon) +
               QStringLiteral("\" align=\"middle\"></img><font size=\"9px\"> ") + Shown +
               QStringLiteral(" </font></p>") + u' ';
    };
    pUpdateStatus->SetCaption(Text.isEmpty() ? QString() : Caption(Text));
    // The status takes what the customer line leaves of the status bar, and no less than its usual width.
    const int Room =
        std::max(UpdateStatusWidth, StatusBar->width() - (pCustomerInfo->isVisible() ? pCustomerInfo->width() : 0) - 8);
    if (Code == ucFailed) {
        // A reason too long for that room is cut to fit it; the tool tip keeps the whole reason.
        const QString Reason = ShownFailureReason(UpdateErrorText());
        auto Fits = [&](qsizetype Length) {
            const QString Shown = Length < Reason.size() ? Reason.left(Length).trimmed() + QChar(0x2026) : Reason;
            pUpdateStatus->SetCaption(Caption(sUpdateFailed.Text() + HTMLEscape(Shown)));
            pUpdateStatus->GetHTMLHeight();
            return pUpdateStatus->MeasuredWidth() <= Room;
        };
        if (!Fits(Reason.size())) {
            qsizetype Low = 0, High = Reason.size();
            while (Low < High) {
                const qsizetype Middle = (Low + High + 1) / 2;
                if (Fits(Middle))
                    Low = Middle;
                else
                    High = Middle - 1;
            }
            Fits(Low);
        }
    }

    switch (Code) {
    case ucIdle:
        RefreshCustomerInfo();
        // An installation ends with 7 whatever its outcome; only the 0 after it tells that it succeeded.
        if (std::exchange(FInstallEnded, false))
            ShowSuccessPanel(sUpdateInstalled.Text());
        break;
    case ucFailed:
        FInstallEnded = false;
        CatalogDownloadFailed();
        break;
    case ucInstallStarted:
        FInstallEnded = false;
        RememberSelection();
        TShowInfoPanel::Create(pInfoPanel, ipHide);
        SuspendLayout();
        setEnabled(false);
        FreeFrames();
        break;
    case ucInstallFinished:
        BuildCatalogWindow();
        setEnabled(true);
        ResumeLayout();
        if (OnCatalogInstalled)
            OnCatalogInstalled();
        FInstallEnded = true;
        break;
    case ucCatalogReady:
        if (!FCatalogBuilt) {
            // The first catalog: nothing to replace and nothing to show meanwhile, so it is installed at once.
            InstallCatalogPackage();
            break;
        }
        PlaceInfoPanel(pInfoPanel);
        // The notice is shown at once, still beyond the right edge where its slide begins, so that the installation
        // timer never takes a notice whose slide has not started yet for one the user closed.
        pInfoPanel->move(width(), pInfoPanel->y());
        pInfoPanel->show();
        TShowInfoPanel::Create(pInfoPanel, ipShowWait);
        SetupUpdateIdleTimer->start();
        break;
    case ucProgramReady:
        if (IsProgramPackageReady()) {
            MsgInformation(sProgramUpdateReady.Text());
            RunUpdater();
            TerminateProgram();
        }
        break;
    case ucOrderStatesChanged:
        if (FrameOrders)
            FrameOrders->Notify(fmOrdersChanged, nullptr);
        OrdersTimer->start();
        break;
    case ucOrderFilesAvailable:
        if (AppConst->DocumentsTabEnabled()) {
            if (FrameFileDownload)
                FrameFileDownload->Notify(fmOrderFilesChanged, nullptr);
            FileDownloadTimer->start();
        }
        break;
    case ucTicketsChanged:
        if (AppConst->ContactTabEnabled()) {
            if (FrameTickets)
                FrameTickets->Notify(fmTicketsChanged, nullptr);
            TicketsTimer->start();
        }
        break;
    default:
        break;
    }
    pUpdateStatus->setMaximumWidth(Room);
    pUpdateStatus->SetAutoSize(true);
}

std::function<void(int Code, int A, int B)> TfMain::UpdateNotify()
{
    return [Window = QPointer<TfMain>(this)](int Code, int A, int B) {
        if (Window)
            Window->UpdateStatus(Code, A, B);
    };
}

int TfMain::AnimationStep()
{
    const int Count = pUpdateStatus->Images() ? pUpdateStatus->Images()->Count() : 0;
    FAnimationCounter = FAnimationCounter >= Count - 1 ? 0 : FAnimationCounter + 1;
    return FAnimationCounter;
}

void TfMain::RememberSelection()
{
    // The category tree and the product list report their selection when they are part of the window; without
    // them there is none to keep.
    AppConst->SetSelectedCategoryId(-1);
    AppConst->SetSelectedProductId(-1);
    if (FrameCategory)
        AppConst->SetSelectedCategoryId(FrameCategory->GetIntValue(QStringLiteral("categoryid")));
    if (FrameCategory && FrameProducts && AppConst->SelectedCategoryId() != -1)
        AppConst->SetSelectedProductId(FrameProducts->GetIntValue(QStringLiteral("productid")));
}

void TfMain::SetTabColor(int Index, unsigned Color)
{
    if (!TopTabs)
        return;
    if (TKoTabData *Tab = TopTabs->GetTabData(Index)) {
        Tab->Color = Color == clNone && Index == TopTabs->TabIndex() ? TColor(ActiveTabColor) : TColor(Color);
        TopTabs->update();
    }
}

void TfMain::BlinkTab(QTimer *BlinkTimer, int Index)
{
    TKoTabData *Tab = TopTabs ? TopTabs->GetTabData(Index) : nullptr;
    if (!Tab) {
        BlinkTimer->stop();
        return;
    }
    Tab->Color = Tab->Color == TColor(BlinkTabColor) ? clNone : TColor(BlinkTabColor);
    TopTabs->update();
}

void TfMain::OrdersTimerTimer()
{
    BlinkTab(OrdersTimer, FOrdersTab);
}

void TfMain::FileDownloadTimerTimer()
{
    BlinkTab(FileDownloadTimer, FDocumentsTab);
}

void TfMain::TicketsTimerTimer()
{
    BlinkTab(TicketsTimer, FContactTab);
}

void TfMain::IdleTimerTimer()
{
    StartUpdateCheck(UpdateNotify(), true);
}

void TfMain::SetupUpdateIdleTimerTimer()
{
    if (pInfoPanel->isHidden()) {
        SetupUpdateIdleTimer->stop();
        return;
    }
    if (isActiveWindow()) {
        SetupUpdateIdleTimer->stop();
        InstallCatalogPackage();
    }
}

void TfMain::InstallCatalogPackage()
{
    // One installation at a time: the installation service refuses a second one while the first runs.
    SetupUpdateIdleTimer->stop();
    StartCatalogInstall(CatalogPackageFile(), UpdateNotify());
}

void TfMain::pInfoPanelCloseClick()
{
    SetInfoPanelTag(pInfoPanel, 1);
}

void TfMain::PlaceInfoPanel(QWidget *Panel)
{
    // Below the catalog toolbar (or the top tabs), so that the notice never covers the toolbar's texts.
    int Top = TopTabs ? TopTabs->geometry().bottom() + 1 : 0;
    if (PCATALOG->isVisible() && CATALOGTOOLBAR->isVisible())
        Top = std::max(Top, CATALOGTOOLBAR->mapTo(this, QPoint(0, CATALOGTOOLBAR->height())).y());
    Panel->move(Panel->x(), Top + InfoPanelGap);
}

void TfMain::ShowSuccessPanel(const QString &Text)
{
    pInfoPanelSucessTitle->SetCaption(QStringLiteral("<col><p align=\"left\"><font size=\"9px\"><b>") + Text +
                                      QStringLiteral("</b></font></p></col>"));
    // A long text wraps: the panel grows to hold every line.
    const int TitleHeight = std::max(InfoPanelTitleHeight, pInfoPanelSucessTitle->heightForWidth(InfoPanelTitleWidth));
    pInfoPanelSucessTitle->resize(InfoPanelTitleWidth, TitleHeight);
    pInfoPanelSuccess->resize(pInfoPanelSuccess->width(), TitleHeight + 2 * InfoPanelTitleTop);
    PlaceInfoPanel(pInfoPanelSuccess);
    TShowInfoPanel::Create(pInfoPanelSuccess, ipShowWaitHide);
}
