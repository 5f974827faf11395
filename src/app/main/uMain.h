// TfMain: the program's main window. The top tab strip with the menu button, the status bar with the customer and the
// update status, the catalog page whose regions and content frames the catalog's layout places, the other pages, the
// notices that slide in from the right, and the timers; its start-up, its catalog window build and rebuild after a
// catalog installation, and its reactions to the update service.
#pragma once

#include "app/dialogs/uWindowFrameSetup.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTimer;
class QToolButton;
class TImageList;
class TKoTabs;
class TSpeedButtonEx;
class TCategoryDataClass;
class TfFrameBase;
class TsHtmlLabel;
class TMainPanel;

class TfMain : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 913;
    static constexpr int DesignHeight = 604;
    static constexpr int StatusBarHeight = 22;
    static constexpr int ToolbarHeight = 40;
    static constexpr int SplitterSize = 5;
    static constexpr int RegionMinSize = 5;
    static constexpr int UpdateStatusWidth = 300;
    static constexpr int MaxRelatedLists = 5;
    static constexpr int MaxRelatedItems = 20; // related-list items registered in the layout at most
    // The splash stays for this many passes of pending messages, each followed by a 100 ms pause, however fast the
    // catalog window was built; a benchmark of the catalog's own start-up work sets it to 0.
    static constexpr int DefaultSplashPasses = 11;
    static inline int SplashPasses = DefaultSplashPasses;
    // Colour of the selected tab's stripe (0xBBGGRR) and of a blinking tab.
    static constexpr unsigned ActiveTabColor = 0xE77A18;
    static constexpr unsigned BlinkTabColor = 0x008000;
    // The notices' places: a gap below the catalog toolbar; the success notice's title room.
    static constexpr int InfoPanelGap = 4;
    static constexpr int InfoPanelTitleTop = 6;
    static constexpr int InfoPanelTitleWidth = 256;
    static constexpr int InfoPanelTitleHeight = 32;

    explicit TfMain(QWidget *Parent = nullptr);
    ~TfMain() override;

    // Start-up, once, after the window and the program's modules exist: tabs and menu, the last selection, a waiting
    // catalog package, the proxy, the catalog window, the plug-ins, the window's position, the splash and the login
    // gate.
    void StartUp();

    // The top tab strip (once).
    void BuildTopTabs();
    // Builds the catalog window from the catalog and its settings; ends early, showing why, when the catalog is
    // missing, unreadable or not authentic.
    void BuildCatalogWindow();
    // Places the regions and frames by the parsed layout list.
    void PlaceFrames();
    // A tab strip on top of a region for its visible frames without alignment, the first one shown.
    void BuildRegionTabs(TFrameDataItem &Region);
    void RegionTabChange(TKoTabs *Tabs);
    // Frees the catalog page's frames, the layout list (storing the frame sizes) and the attribute definitions.
    void FreeFrames();
    // The periodic update check on or off, its interval read from the settings anew.
    void SetUpdateTimer(bool Enabled);
    // The customer line, the notice and the window caption.
    void RefreshCustomerInfo();
    void UpdateCustomerNotify();
    // The caption of a top tab: picture, bold text and, when Count > 0, the count in blue.
    static QString TabCaption(const QString &Text, int IconIndex, int Count);
    // The selected tab gets the blue stripe, the others the default colour.
    static void ColourActiveTab(TKoTabs *Tabs);
    // The first show: tab geometry, the first update check and the start tab.
    void FormShow();

    // Frame messages: from a frame (Sender) or the window itself (no sender), passed on to the frames concerned.
    void FrameNotify(TfFrameBase *Sender, int Code, QObject *Data);
    // The update service's notification: shown in the status bar and acted on (installation, notices, blinking tabs).
    // A call made while one is handled is dropped.
    void UpdateStatus(int Code, int A, int B);
    // UpdateStatus as the update service and the installation take it; dropped once the window is gone.
    std::function<void(int Code, int A, int B)> UpdateNotify();
    // The next picture of the loading animation.
    int AnimationStep();
    void RememberSelection();
    // The category tree's change handler: the product details are emptied and the product list shows the category.
    void CategoryChanged(TCategoryDataClass *Row);
    // The focus handler of the product grids: the details follow 700 ms after the last focus change.
    void ProductFocusChanged(QObject *Grid);
    void TimerTimer();
    // Shows the focused product of the grid whose focus changed last in the pictures, attributes and description
    // frames and its related products in the related lists.
    void RefreshProductDetails();
    // Focuses the product's category in the tree (its first one within the category variant) and the product in
    // the product list; nothing for a product without a category.
    void ShowProductInCatalog(int ProductId);
    void InstallCatalogPackage();
    void ShowSuccessPanel(const QString &Text);
    // Puts a notice panel below the catalog toolbar, at its present distance from the right edge.
    void PlaceInfoPanel(QWidget *Panel);
    void pInfoPanelCloseClick();
    // Timers: the periodic update check, the blinking tabs, the deferred installation.
    void IdleTimerTimer();
    void OrdersTimerTimer();
    void FileDownloadTimerTimer();
    void TicketsTimerTimer();
    void SetupUpdateIdleTimerTimer();

    // A top tab was clicked: its page comes to the front.
    void TopTabChange(TKoTabs *Tabs);
    // The drop-down menu of the menu button: the window's commands under their top items, named so that plug-ins
    // find them (uMainActions.cpp).
    void BuildMainMenu();
    // Adds a command (Action), a caption item holding further items (no action) or a separator ("-") under Parent
    // (the top level when null); returns the item.
    QAction *AddMenuItem(const QString &Caption, QAction *Action, const QString &Name, QMenu *Parent);
    // The menu opens: the commands' states, the favourites caption and the items shown for this installation.
    void pmMainPopup();
    // The commands' enabled states, brought up to date while the program is idle.
    void UpdateActions();
    // Whether ordering may go on: a logged-in customer whose account is not locked, else the login window (and the
    // activation check for a locked account; the window closes when that fails).
    bool EnsureCustomerLogin();
    void aOrderCreateExecute();
    void aOrderClearExecute();
    void aAppSetupExecute();
    void aClientDiscountExecute();
    void aAccountExecute();
    void aAccountLoginExecute();
    void aAccountLogoutExecute();
    // The end of the window: the plug-ins unloaded, the disk cache's index written (once).
    void FormDestroy();

    // The window's commands (made by BuildMainMenu).
    QAction *aOrderCreate = nullptr, *aOrderClear = nullptr, *aFreshen = nullptr, *aCatalogPrint = nullptr,
            *aCloseApp = nullptr, *aImportFavoriteProducts = nullptr, *aAppSetup = nullptr, *aClientDiscount = nullptr,
            *aAppHelp = nullptr, *aAppAbout = nullptr, *aAccount = nullptr, *aAccountLogin = nullptr,
            *aAccountLogout = nullptr;
    // The anchors of plug-in menu items.
    QMenu *FileMenu = nullptr;
    QMenu *ServiceMenu = nullptr;
    // Closes the window without the closing question (login refused, account not usable).
    void CloseWithoutQuestion();
    // The shut-down of the window's part: the selection, threads, the window's position, the frame sizes.
    void FormClose();

    // Image lists of the program (16-pixel toolbar pictures, the loading animation); none until the program sets them.
    TImageList *Toolbar16 = nullptr;
    TImageList *LoadingImages = nullptr;

    // Why the catalog window could not be built (Russian; empty when it was built).
    const QString &CatalogProblem() const { return FCatalogProblem; }
    TWindowFrameList *FrameList() const { return FFrameList.get(); }
    // Tab indexes of the top strip; -1 when the tab does not exist.
    int CatalogTabIndex() const { return FCatalogTab; }
    int OrdersTabIndex() const { return FOrdersTab; }
    int DocumentsTabIndex() const { return FDocumentsTab; }
    int InformationTabIndex() const { return FInformationTab; }
    int ContactTabIndex() const { return FContactTab; }
    // The catalog window was built at least once since the window exists.
    bool CatalogBuilt() const { return FCatalogBuilt; }
    // The window was closed (its shut-down part is done).
    bool Closed() const { return FClosed; }

    // Told after a catalog installation rebuilt the window (the plug-in broadcast).
    std::function<void()> OnCatalogInstalled;

    // The window's parts, named as their object names.
    QWidget *StatusBar;
    TsHtmlLabel *pCustomerInfo;
    TsHtmlLabel *pUpdateStatus;
    TMainPanel *PANELMANIN;
    QWidget *PCATALOG, *PORDERS, *PFILEDOWNLOAD, *PINFORMATION, *PTICKETS;
    QWidget *CATALOGTOOLBAR;
    TSpeedButtonEx *bOrderCreate, *bOrderClear, *bCatalogPrint, *bFreshen;
    TsHtmlLabel *pCustomerNotify;
    QWidget *FRAME_TOP, *FRAME_LEFT, *FRAME_RIGHT, *FRAME_BOTTOM, *FRAME_CATALOG, *FRAME_CENTER;
    QToolButton *bMainMenu;
    QMenu *pmMain;
    TKoTabs *TopTabs = nullptr;
    QWidget *pInfoPanel;
    TsHtmlLabel *pInfoPanelCaption;
    TsHtmlLabel *pInfoUpdateCatalog;
    QWidget *pInfoPanelSuccess;
    TsHtmlLabel *pInfoPanelSucessTitle;
    QTimer *Timer, *IdleTimer, *OrdersTimer, *FileDownloadTimer, *TicketsTimer, *SetupUpdateIdleTimer;

    // The content frames; null while they do not exist.
    QPointer<TfFrameBase> FrameCategory, FrameCart, FrameProducts, FrameImages, FrameDescr, FrameAttr,
        FrameStockSelection, FrameBanners, FrameOrders, FrameFileDownload, FrameInformation, FrameTickets;
    std::array<QPointer<TfFrameBase>, MaxRelatedLists> FrameRelated;

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CreateWidgets();
    void CreateActions();
    void CreateCatalogPage();
    void CreateInfoPanels();
    void CreateTimers();
    // The frames of step "catalog page" and "other pages" of the build.
    void CreatePageFrames();
    void CreateCatalogFrames();
    void RegisterLayoutItems();
    // The customer's part of the build: the customer's category variant, the account refresh.
    void ApplyCustomerToCatalog();
    // The login gate of the start-up; false when it closed the window.
    bool LoginGate();
    TfFrameBase *MakeFrame(const std::function<TfFrameBase *(QWidget *, int)> &Factory, QWidget *Parent,
                           const QString &Name, int Number = 0);
    void BuildPageTabs();
    // Shows why there is no catalog window (empty: nothing to say).
    void ShowCatalogProblem(const QString &Text);
    // The first catalog download from the server: started (saying so), failed (saying why and offering to try
    // again).
    void StartCatalogDownload();
    void CatalogDownloadFailed();
    // A region of the catalog page becomes a grey band when collapsed.
    void FRAME_RIGHTResize(QWidget *Region);
    void SetTabColor(int Index, unsigned Color);
    // The settings the window's tab strips share: rectangular tabs without close buttons, "+" tab, menu or dragging,
    // captions in the window-text colour, the active tab in the window colour.
    static void SetTabStripLook(TKoTabs *Tabs, TImageList *Images);
    void BlinkTab(QTimer *Timer, int Index);
    // The alignment hosts of the window's containers, suspended together while the frames are placed.
    void SuspendLayout();
    void ResumeLayout();

    std::unique_ptr<TWindowFrameList> FFrameList;
    QHash<QString, QPointer<QWidget>> FSplitters;  // control name + "_SPLITTER"
    QHash<QString, QPointer<TKoTabs>> FRegionTabs; // region name + "_TABS"
    int FCatalogTab = -1, FOrdersTab = -1, FDocumentsTab = -1, FInformationTab = -1, FContactTab = -1;
    QPointer<QObject> FLastProductGrid;
    int FAnimationCounter = 0;
    bool FInUpdateStatus = false;
    bool FInstallEnded = false; // an installation reported its end; its outcome (0 or -1) follows
    bool FShown = false;
    bool FCatalogBuilt = false;
    bool FCloseWithoutQuestion = false;
    bool FClosed = false;
    bool FDestroyed = false;
    QTimer *ActionUpdateTimer = nullptr;
    QAction *ManualSeparator = nullptr;
    QString FCatalogProblem;
    // Why there is no catalog while the window fetches the first one from the server; empty otherwise.
    QString FMissingCatalog;
};

// The program's main window; null before it is made and after it is freed.
extern TfMain *fMain;
