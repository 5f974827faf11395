// The main window's catalog window: built from the catalog and its settings, its frames placed by the catalog's
// layout, the region tab strips, the top tabs of the pages, and the teardown before a catalog installation.
#include "app/main/uMain.h"

#include "app/frames/uFrameBase.h"
#include "app/main/uAppLogo.h"
#include "app/main/uCatalogFrames.h"
#include "app/main/uMainPanel.h"
#include "app/main/uStartUp.h"
#include "controls/KoTabs.h"
#include "controls/htmlmarkup.h"
#include "controls/uAlignHost.h"
#include "controls/udialoghtml.h"
#include "core/uAppEnv.h"
#include "core/uAppEnvGridViews.h"
#include "core/uAttrSetup.h"
#include "core/uCatalogHelpers.h"
#include "core/uConst.h"
#include "core/uConstModes.h"
#include "core/uFreshen.h"
#include "core/uResourceStrings.h"
#include "core/uSettingsKeys.h"
#include "extensions/uIFF.h"
#include "platform/uExceptionHandler.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>
#include <algorithm>

namespace
{

// Each entry pairs a key with its Russian text. Several texts are halves of a sentence: a leading
// or trailing space or a colon is there because the code glues another text on, so it must survive
// an edit.
const TResourceString sCatalogMissing("umain.scatalogmissing", "Каталог товаров еще не загружен.");
const TResourceString sCatalogUnreadable("umain.scatalogunreadable", "Файл каталога поврежден или не читается: ");
// Opens with a space because it is appended to the problem text; %1 takes the data folder.
const TResourceString sCatalogNoServer("umain.scatalognoserver",
                                       " Адрес сервера каталога неизвестен: положите файл каталога catalog.sqlite3 в "
                                       "папку данных %1 и запустите программу снова.");
const TResourceString sCatalogForeign("umain.scatalogforeign", "Каталог не предназначен для этой программы.");
const TResourceString
    sCatalogForeignMessage("umain.scatalogforeignmessage",
                           "<b>Каталог товаров не предназначен для этой программы.</b><br>Файл каталога %1 поврежден "
                           "или получен не от поставщика. Программа будет закрыта.");
const TResourceString sRegionTop("umain.sregiontop", "Верхний блок (шапка)");
const TResourceString sRegionLeft("umain.sregionleft", "Левая колонка");
const TResourceString sRegionCenter("umain.sregioncenter", "Центральная колонка");
const TResourceString sRegionRight("umain.sregionright", "Правая колонка");
const TResourceString sRegionBottom("umain.sregionbottom", "Нижний блок (подвал)");
const TResourceString sFrameCategory("umain.sframecategory", "Категории товаров");
const TResourceString sFrameProducts("umain.sframeproducts", "Список товаров");
const TResourceString sFrameStockSelection("umain.sframestockselection", "Выбор склада");
const TResourceString sFrameCart("umain.sframecart", "Корзина товаров");
const TResourceString sFrameImages("umain.sframeimages", "Изображение товара");
const TResourceString sFrameDescr("umain.sframedescr", "Описание товара");
const TResourceString sFrameAttr("umain.sframeattr", "Характеристики товара");
// The trailing space separates the title from the list number, as in "Сопутствующие товары 2".
const TResourceString sFrameRelated("umain.sframerelated", "Сопутствующие товары ");
const TResourceString sFrameBanners("umain.sframebanners", "Баннеры");
const TResourceString sTabCatalog("umain.stabcatalog", "Каталог товаров");
const TResourceString sTabOrders("umain.staborders", "Журнал заказов");
const TResourceString sTabDocuments("umain.stabdocuments", "Документы заказов");
const TResourceString sTabInformation("umain.stabinformation", "Информация");
const TResourceString sTabContact("umain.stabcontact", "Связь");

const TResourceString sCatalogDownloading("umain.scatalogdownloading", "Идет загрузка каталога с сервера.");
const TResourceString sCatalogDownloadFailed("umain.scatalogdownloadfailed",
                                             "Загрузить каталог с сервера не удалось: %1");
// Used in place of the text above when the update gives no reason, so that the note does not end
// in a bare colon.
const TResourceString sCatalogDownloadFailedNoReason("umain.scatalogdownloadfailednoreason",
                                                     "Загрузить каталог с сервера не удалось.");
const TResourceString sCatalogDownloadRetry("umain.scatalogdownloadretry", "Повторить загрузку");
} // namespace

namespace
{

// What the related-products lists are called in the layout: "FRAME_PRODUCTS_RELATED" + number.
QString RelatedName(int Number)
{
    // RelatedName(1) gives "FRAME_PRODUCTS_RELATED1". The same name becomes the frame's object
    // name and its layout item's name, so both places must go through this function.
    return QStringLiteral("FRAME_PRODUCTS_RELATED") + QString::number(Number);
}

} // namespace

// Replaces the note on the main panel and takes any retry caption away; an empty text clears the
// note. A caller that wants a retry offer has to set the caption after this call.
void TfMain::ShowCatalogProblem(const QString &Text)
{
    FCatalogProblem = Text;
    PANELMANIN->SetNote(Text);
    PANELMANIN->SetRetryCaption(QString());
}

// Expects FMissingCatalog to hold the reason the catalog is absent, since the note is that reason
// followed by the downloading text. BuildCatalogWindow sets it just before calling.
void TfMain::StartCatalogDownload()
{
    // Cleared before the check starts, so the check does not run with the hash of a catalog that
    // is missing or cannot be read.
    AppConst->SetCatalogHash(QString());
    ShowCatalogProblem(FMissingCatalog + u' ' + sCatalogDownloading.Text());
    StartUpdateCheck(UpdateNotify(), false);
}

// Turns the waiting note into a failure note with a retry caption, but only while the window is
// still without a catalog.
void TfMain::CatalogDownloadFailed()
{
    // A failed check matters here only if BuildCatalogWindow started a download for a missing
    // catalog. With a built window or an empty FMissingCatalog the failure leaves the panel as it
    // is.
    if (FCatalogBuilt || FMissingCatalog.isEmpty())
        return;
    // Trimmed first, so a reason made of blanks counts as none.
    const QString Reason = UpdateErrorText().trimmed();
    ShowCatalogProblem(FMissingCatalog + u' ' +
                       (Reason.isEmpty() ? sCatalogDownloadFailedNoReason.Text() : sCatalogDownloadFailed.arg(Reason)));
    // Has to follow ShowCatalogProblem, which resets the caption to empty.
    PANELMANIN->SetRetryCaption(sCatalogDownloadRetry);
}

// Ends in one of four ways: a download is started, a problem note is left, the program is told to
// terminate, or the window is built. The first three return early, before the catalog's frames are
// created and before FCatalogBuilt is set.
void TfMain::BuildCatalogWindow()
{
    // The details refresh works on this grid, so the choice made in an earlier catalog is
    // forgotten before anything is built.
    FLastProductGrid = nullptr;
    AppConst->LoadLocalConst();
    // Emptied on each run and filled again only if a download starts below; CatalogDownloadFailed
    // reads it to tell whether the window is waiting for one.
    FMissingCatalog.clear();

    // The catalog: missing, unreadable, or read.
    QString Problem;
    // isFile is also false for a folder of that name, which therefore counts as a missing catalog.
    if (!QFileInfo(CatalogDBFile).isFile()) {
        Problem = sCatalogMissing.Text();
    } else {
        // Whatever loading throws becomes part of the note instead of leaving this method, and the
        // build goes on to the download branch below.
        try {
            AppConst->LoadCatalogConst();
        } catch (...) {
            Problem = sCatalogUnreadable.Text() + ExceptionMessage(std::current_exception());
        }
    }
    if (!Problem.isEmpty()) {
        // Fetch the catalog from the server this installation knew last.
        AppConst->SetServerAddress(AppConst->SavedServerAddress());
        AppConst->SetServerKey(AppConst->SavedServerKey());
        // A download needs both the address and the key. With either one empty the user is told to
        // put the file into the data folder by hand.
        if (!AppConst->SavedServerAddress().isEmpty() && !AppConst->SavedServerKey().isEmpty()) {
            FMissingCatalog = Problem;
            StartCatalogDownload();
            return;
        } else {
            // The path is shown with the platform's own separators, as the user has to find this
            // folder.
            Problem += sCatalogNoServer.Text().arg(QDir::toNativeSeparators(DataDir));
        }
        ShowCatalogProblem(Problem);
        return;
    }
    // Asked only after LoadCatalogConst has succeeded, and before the catalog's server, title,
    // icon or layout is put to use.
    if (!AppConst->CatalogAuthentic()) {
        // A catalog that is not meant for this program: the program ends, saying why, and keeps the server it knew.
        ShowCatalogProblem(sCatalogForeign.Text());
        // The message is HTML, so the path is escaped: a folder named "A&B" would otherwise be
        // read as markup.
        MsgError(sCatalogForeignMessage.Text().arg(HTMLEscape(QDir::toNativeSeparators(CatalogDBFile))));
        TerminateProgram();
        return;
    }
    // Only an authentic catalog may tell which server to fetch the next catalog from.
    AppConst->SetSavedServer(AppConst->ServerAddress(), AppConst->ServerKey());
    // Removes a note left by an earlier run, such as the one about the download.
    ShowCatalogProblem(QString());

    setWindowTitle(AppConst->CatalogTitle());
    // An empty icon name stays empty rather than turning into the bare resources folder. The name
    // is joined without a separator, so ResourcesDir must end in one.
    const QString IconFile = AppConst->IconFile().isEmpty() ? QString() : ResourcesDir + AppConst->IconFile();
    if (!IconFile.isEmpty() && QFileInfo(IconFile).isFile()) {
        const QIcon Icon(IconFile);
        if (!Icon.isNull())
            QApplication::setWindowIcon(Icon);
    }
    if (fAppLogo)
        fAppLogo->show();
    // The folder and the file name are joined directly, so ProductImagesDir has to end in a
    // separator.
    SetTemplateDefaults(ProductImagesDir + QStringLiteral("no_image.jpg"), AppConst->CurrencySymbol(),
                        QStringLiteral(".jpg"), ProductImagesDir);
    if (AppConst->SearchMode() == smFullText) {
        try {
            BuildFullTextIndex();
        } catch (...) {
            // Search then works without the full-text table.
        }
    }
    AttrSetupList();
    ApplyCustomerToCatalog();
    RefreshCustomerInfo();
    LoadGridViews();

    // The order from here to PlaceFrames is fixed: the frames must exist before their pointers are
    // registered, the items must be registered before the layout text is parsed, and placing reads
    // the parsed items.
    CreatePageFrames();
    CreateCatalogFrames();
    FFrameList = std::make_unique<TWindowFrameList>();
    // The prefix follows the layout's hash, so a catalog with a different layout gets a different
    // prefix; without a layout the prefix is empty.
    FFrameList->KeyPrefix = AppConst->WindowLayout().isEmpty() ? QString() : AppConst->WindowLayoutHash();
    // The layout's sizes are meant for the designed window; regions and frames with a splitter keep their share of a
    // larger or smaller one.
    FFrameList->DesignWindowSize = QSize(DesignWidth, DesignHeight);
    RegisterLayoutItems();
    FFrameList->ParseLayout(AppConst->WindowLayout());
    PlaceFrames();
    BuildPageTabs();

    // Shown only now, with the frames placed and the tabs built, so the user does not see them
    // being moved about.
    PCATALOG->show();
    if (FrameStockSelection)
        FrameStockSelection->Notify(fmPricesChanged, nullptr);
    // The banner frame fetches its banners when it offers to (an invokable ReloadBanners).
    if (AppConst->BannersEnabled() && FrameBanners && FrameBanners->metaObject()->indexOfMethod("ReloadBanners()") >= 0)
        QMetaObject::invokeMethod(FrameBanners, "ReloadBanners");
    SetUpdateTimer(true);
    // Set last, once each step above has gone through. From here on CatalogDownloadFailed ignores
    // failed checks.
    FCatalogBuilt = true;
}

// Returns null when there is no factory or the factory makes nothing, so a frame may be absent and
// code that uses the frame pointers has to test them.
TfFrameBase *TfMain::MakeFrame(const TFrameFactory &Factory, QWidget *Parent, const QString &Name, int Number)
{
    if (!Factory)
        return nullptr;
    TfFrameBase *Frame = Factory(Parent, Number);
    if (!Frame)
        return nullptr;
    // The name is more than a label: PlaceFrames derives the key of the frame's splitter from it,
    // for example "FRAME_CART_SPLITTER".
    Frame->setObjectName(Name);
    // All frames report through this one hook, which hands their events to FrameNotify. The lambda
    // holds the window's pointer, so a frame must not send events after the window is gone.
    Frame->SetOnFrameEvent([this](TfFrameBase *Sender, int Code, QObject *Data) { FrameNotify(Sender, Code, Data); });
    return Frame;
}

// Makes the frames of the pages beside the catalog. FreeFrames leaves these alone, so they live
// through a catalog installation and are made at most once while they exist.
void TfMain::CreatePageFrames()
{
    const TCatalogFrameFactories &F = CatalogFrameFactories();
    auto OnPage = [this](QPointer<TfFrameBase> &Frame, const TFrameFactory &Factory, QWidget *Page,
                         const QString &Name) {
        // On a rebuild the page keeps the frame it has; a second one would cover it.
        if (Frame)
            return;
        Frame = MakeFrame(Factory, Page, Name);
        if (Frame) {
            SetAlign(Frame, TAlign::Client);
            Frame->show();
        }
    };
    OnPage(FrameOrders, F.Orders, PORDERS, QStringLiteral("FRAME_ORDERS"));
    OnPage(FrameFileDownload, F.FileDownload, PFILEDOWNLOAD, QStringLiteral("FRAME_FILEDOWNLOAD"));
    OnPage(FrameInformation, F.Information, PINFORMATION, QStringLiteral("FRAME_INFORMATION"));
    OnPage(FrameTickets, F.Tickets, PTICKETS, QStringLiteral("FRAME_TICKETS"));
}

// Overwrites the frame pointers without looking at them. Before a rebuild FreeFrames must have
// run, or the old frames would stay on the panel with nothing here pointing to them.
void TfMain::CreateCatalogFrames()
{
    const TCatalogFrameFactories &F = CatalogFrameFactories();
    FrameCart = MakeFrame(F.Cart, FRAME_CATALOG, QStringLiteral("FRAME_CART"));
    FrameAttr = MakeFrame(F.Attributes, FRAME_CATALOG, QStringLiteral("FRAME_ATTR"));
    FrameProducts = MakeFrame(F.Products, FRAME_CATALOG, QStringLiteral("FRAME_PRODUCTS"));
    FrameStockSelection = MakeFrame(F.StockSelection, FRAME_CATALOG, QStringLiteral("FRAME_STOCKSELECTION"));
    FrameImages = MakeFrame(F.Images, FRAME_CATALOG, QStringLiteral("FRAME_IMAGES"));
    FrameDescr = MakeFrame(F.Description, FRAME_CATALOG, QStringLiteral("FRAME_DESCR"));
    FrameCategory = MakeFrame(F.Category, FRAME_CATALOG, QStringLiteral("FRAME_CATEGORY"));
    // At least one related list is made even if the catalog asks for 0, and no more than
    // MaxRelatedLists. Lists are numbered from 1 but stored from 0, so list 1 sits in
    // FrameRelated[0].
    const int Related = std::clamp(AppConst->RelatedListCount(), 1, MaxRelatedLists);
    for (int i = 1; i <= Related; ++i)
        FrameRelated[std::size_t(i - 1)] = MakeFrame(F.Related, FRAME_CATALOG, RelatedName(i), i);
    FrameBanners = MakeFrame(F.Banners, FRAME_CATALOG, QStringLiteral("FRAME_BANNERS"));
}

// Gives the layout parser its vocabulary of names, titles and controls. A frame that was not made
// is registered too, with a null control, and PlaceFrames passes over it.
void TfMain::RegisterLayoutItems()
{
    // Regions belong to the window, frames to the catalog panel they are made on.
    auto Add = [this](std::unique_ptr<TFrameDataItem> Item, QWidget *Control, const QString &OwnerName) {
        Item->Control = Control;
        Item->OwnerName = OwnerName;
        FFrameList->Add(std::move(Item));
    };
    auto Region = [&](const QString &Name, const QString &Title, QWidget *Control) {
        Add(std::make_unique<TFrameDataItem>(Name, Title), Control, objectName());
    };
    auto Frame = [&](const QString &Name, const QString &Title, QWidget *Control) {
        Add(std::make_unique<TFrameDataItem>(fkFrame, Name, Title), Control, FRAME_CATALOG->objectName());
    };
    Region(QStringLiteral("FRAME_TOP"), sRegionTop.Text(), FRAME_TOP);
    Region(QStringLiteral("FRAME_LEFT"), sRegionLeft.Text(), FRAME_LEFT);
    Region(QStringLiteral("FRAME_CENTER"), sRegionCenter.Text(), FRAME_CENTER);
    Region(QStringLiteral("FRAME_RIGHT"), sRegionRight.Text(), FRAME_RIGHT);
    Region(QStringLiteral("FRAME_BOTTOM"), sRegionBottom.Text(), FRAME_BOTTOM);
    Frame(QStringLiteral("FRAME_CATEGORY"), sFrameCategory.Text(), FrameCategory);
    Frame(QStringLiteral("FRAME_PRODUCTS"), sFrameProducts.Text(), FrameProducts);
    Frame(QStringLiteral("FRAME_STOCKSELECTION"), sFrameStockSelection.Text(), FrameStockSelection);
    Frame(QStringLiteral("FRAME_CART"), sFrameCart.Text(), FrameCart);
    Frame(QStringLiteral("FRAME_IMAGES"), sFrameImages.Text(), FrameImages);
    Frame(QStringLiteral("FRAME_DESCR"), sFrameDescr.Text(), FrameDescr);
    Frame(QStringLiteral("FRAME_ATTR"), sFrameAttr.Text(), FrameAttr);
    // Lists beyond the fifth have no frame; a catalog asking for absurdly many registers no more than a few of them.
    for (int i = 1; i <= std::clamp(AppConst->RelatedListCount(), 1, MaxRelatedItems); ++i)
        Frame(RelatedName(i), sFrameRelated.Text() + QString::number(i),
              i <= MaxRelatedLists ? FrameRelated[std::size_t(i - 1)].data() : nullptr);
    Frame(QStringLiteral("FRAME_BANNERS"), sFrameBanners.Text(), FrameBanners);
}

// Stops aligning in the window and its nested containers while many controls move. Each call needs
// a matching ResumeLayout; a container added to one list belongs in the other as well.
void TfMain::SuspendLayout()
{
    for (QWidget *Container : std::initializer_list<QWidget *>{this, PANELMANIN, PCATALOG, FRAME_CATALOG, FRAME_TOP,
                                                               FRAME_LEFT, FRAME_CENTER, FRAME_RIGHT, FRAME_BOTTOM})
        TAlignHost::Of(Container)->DisableAlign();
}

// Goes through the containers in exactly the reverse order, innermost first, so the window itself
// is aligned last, when its contents are already settled.
void TfMain::ResumeLayout()
{
    for (QWidget *Container : std::initializer_list<QWidget *>{FRAME_BOTTOM, FRAME_RIGHT, FRAME_CENTER, FRAME_LEFT,
                                                               FRAME_TOP, FRAME_CATALOG, PCATALOG, PANELMANIN, this})
        TAlignHost::Of(Container)->EnableAlign();
}

// Works in three passes with aligning off: parents, visibility and sizes first, then the tab
// strips, then the splitters. The tabs must come before the splitters because BuildRegionTabs
// hides the tabbed frames and clears their HasSplitter.
void TfMain::PlaceFrames()
{
    SuspendLayout();
    // A frame goes into the region that precedes it in the list, so the order of the items decides
    // where each frame lands.
    TFrameDataItem *LastRegion = nullptr;
    QWidget *Previous = nullptr;
    for (int i = 0; i < FFrameList->Count(); ++i) {
        TFrameDataItem &Item = *FFrameList->Items(i);
        QWidget *Control = Item.Control;
        if (!Control)
            continue;
        if (auto *Frame = qobject_cast<TfFrameBase *>(Control))
            Frame->SetTitle(Item.Title);
        // Removes the bar of an earlier placing, found under the same name the third pass stores
        // it by. The QPointer is null if the bar has already gone with its parent.
        if (QPointer<QWidget> Old = FSplitters.take(Control->objectName() + QStringLiteral("_SPLITTER")))
            delete Old.data();
        if (Item.Kind == fkRegion) {
            Control->setVisible(Item.Visible);
            LastRegion = &Item;
        } else {
            // isHidden tells whether the region itself was hidden. isVisible would be false for
            // each of them on a first build, because PCATALOG is shown only after this method.
            const bool RegionShown = LastRegion && !LastRegion->Control->isHidden();
            // Frames of a hidden region, or with no region before them, are parked on the catalog
            // panel and hidden. Visibility is set after setParent, since Qt hides a widget when
            // its parent changes.
            Control->setParent(RegionShown ? LastRegion->Control.data() : FRAME_CATALOG);
            Control->setVisible(Item.Visible && RegionShown);
        }
        TWindowFrameList::ApplyAlignText(Item);
        FFrameList->LoadSize(Item);
        // Only neighbours in the list that share a parent are ordered against each other.
        if (Item.HasSplitter && !Control->isHidden() && Previous &&
            Previous->parentWidget() == Control->parentWidget()) {
            // Puts the control nearer its own edge than the previous one. With the previous
            // control at y 100 and 50 high, a top-aligned control goes to y 50 and a
            // bottom-aligned one to y 150; left and right do the same with x.
            switch (GetAlign(Control)) {
            case TAlign::Top:
                Control->move(Control->x(), Previous->y() - Previous->height());
                break;
            case TAlign::Bottom:
                Control->move(Control->x(), Previous->y() + Previous->height());
                break;
            case TAlign::Left:
                Control->move(Previous->x() - Previous->width(), Control->y());
                break;
            case TAlign::Right:
                Control->move(Previous->x() + Previous->width(), Control->y());
                break;
            default:
                break;
            }
        }
        // A hidden control still counts as the previous one; an item without a control does not.
        Previous = Control;
    }
    // Needs the first pass to be complete, because a region's tabs are found by looking for
    // controls whose parent is that region.
    for (int i = 0; i < FFrameList->Count(); ++i) {
        TFrameDataItem &Item = *FFrameList->Items(i);
        if (Item.Kind == fkRegion && Item.Control && !Item.Control->isHidden())
            BuildRegionTabs(Item);
    }
    for (int i = 0; i < FFrameList->Count(); ++i) {
        TFrameDataItem &Item = *FFrameList->Items(i);
        QWidget *Control = Item.Control;
        if (!Control || !Item.HasSplitter || Control->isHidden())
            continue;
        auto *Bar = new TAlignSplitter(Control->parentWidget());
        Bar->setObjectName(Control->objectName() + QStringLiteral("_SPLITTER"));
        const TAlign Align = GetAlign(Control);
        // The bar goes on the control's inner side. A top-aligned control at y 0 and 120 high gets
        // its bar at y 121, a bottom-aligned one at y 300 gets it at y 299.
        switch (Align) {
        case TAlign::Top:
            Bar->setFixedHeight(SplitterSize);
            Bar->move(Bar->x(), Control->y() + Control->height() + 1);
            break;
        case TAlign::Bottom:
            Bar->setFixedHeight(SplitterSize);
            Bar->move(Bar->x(), Control->y() - 1);
            break;
        case TAlign::Left:
            Bar->setFixedWidth(SplitterSize);
            Bar->move(Control->x() + Control->width() + 1, Bar->y());
            break;
        case TAlign::Right:
            Bar->setFixedWidth(SplitterSize);
            Bar->move(Control->x() - 1, Bar->y());
            break;
        default:
            break;
        }
        // With any other alignment the bar is left without one.
        if (Align == TAlign::Top || Align == TAlign::Bottom || Align == TAlign::Left || Align == TAlign::Right)
            SetAlign(Bar, Align);
        Bar->show();
        FSplitters.insert(Bar->objectName(), Bar);
        FFrameList->LoadSize(Item);
    }
    // Turned on only after the sizes have been loaded and the bars made, and before aligning
    // resumes.
    FFrameList->SaveSizes = true;
    ResumeLayout();
}

// Gathers the region's visible frames that have no alignment of their own and lets them share the
// space under one tab strip. Aligned frames keep their place beside the strip.
void TfMain::BuildRegionTabs(TFrameDataItem &Region)
{
    QWidget *RegionControl = Region.Control;
    std::vector<TFrameDataItem *> Frames;
    for (int i = 0; i < FFrameList->Count(); ++i) {
        TFrameDataItem *Item = FFrameList->Items(i);
        if (Item->Kind != fkRegion && Item->Control && Item->Control->parentWidget() == RegionControl &&
            GetAlign(Item->Control) == TAlign::None && Item->Visible)
            Frames.push_back(Item);
    }
    if (Frames.empty())
        return;
    const QString Name = RegionControl->objectName() + QStringLiteral("_TABS");
    // A reference into the map: the strip assigned below is stored at once, and a later call for
    // the same region finds it and only refills it.
    QPointer<TKoTabs> &Tabs = FRegionTabs[Name];
    if (!Tabs) {
        Tabs = new TKoTabs(RegionControl);
        Tabs->setObjectName(Name);
        SetTabStripLook(Tabs, Toolbar16);
        Tabs->TabIndentInit = 3;
        Tabs->TabIndentXSize = 3;
        Tabs->TabWidthMin = 50;
        // Below the region's other top-docked children and the splitters that follow them.
        int Below = RegionControl->height();
        for (QObject *Child : RegionControl->children())
            if (auto *W = qobject_cast<QWidget *>(Child); W && W != Tabs)
                Below = std::max(Below, W->y() + W->height() + SplitterSize + 2);
        // Below starts at the region's height and grows if a child reaches further. In a region
        // 400 high, a child from y 0 to 500 moves the strip to 500 plus the splitter size plus 2.
        Tabs->setGeometry(0, Below, RegionControl->width(), Tabs->height());
        Tabs->OnTabClick = [this](TKoTabs *Sender) { RegionTabChange(Sender); };
        SetAlign(Tabs, TAlign::Top);
        Tabs->show();
    } else {
        Tabs->ClearTabs();
    }
    for (TFrameDataItem *Item : Frames) {
        // The frame travels with the tab as its object, which is how RegionTabChange knows what to
        // show.
        Tabs->AddTab(-1, Item->Title, Item->Control);
        // Keeps the splitter pass of PlaceFrames from giving a tabbed frame a bar.
        Item->HasSplitter = false;
        Item->Control->hide();
        // The tab already carries the title, so the frame's own header would repeat it.
        if (auto *Frame = qobject_cast<TfFrameBase *>(Item->Control))
            Frame->SetShowHeader(false);
    }
    Tabs->SetTabIndex(0);
    ColourActiveTab(Tabs);
}

// Brings the chosen tab's frame to the front of its region. With no tab data, or an object that is
// not a widget, only the tab colours are refreshed.
void TfMain::RegionTabChange(TKoTabs *Tabs)
{
    TKoTabData *Tab = Tabs->GetTabData(Tabs->TabIndex());
    if (auto *Frame = Tab ? qobject_cast<QWidget *>(Tab->Object) : nullptr) {
        SetAlign(Frame, TAlign::Client);
        // The frame shown before is not hidden here; both fill the same space, so the new one has
        // to be raised above it.
        Frame->raise();
        Frame->show();
    }
    ColourActiveTab(Tabs);
}

// The strip is built once and its tabs are filled anew for each catalog, since the catalog's
// settings decide whether the documents and contact tabs appear.
void TfMain::BuildPageTabs()
{
    if (!TopTabs)
        BuildTopTabs();
    TopTabs->ClearTabs();
    // The value -1 stands for a tab that is not there, so an optional tab from an earlier catalog
    // is not remembered after it has been dropped.
    FOrdersTab = FDocumentsTab = FContactTab = -1;
    auto Add = [this](const QString &Text, int Icon, QWidget *Page) {
        return TopTabs->AddTab(-1, TabCaption(Text, Icon, 0), Page);
    };
    FCatalogTab = Add(sTabCatalog.Text(), 1, PCATALOG);
    FOrdersTab = Add(sTabOrders.Text(), 3, PORDERS);
    if (AppConst->DocumentsTabEnabled())
        FDocumentsTab = Add(sTabDocuments.Text(), 27, PFILEDOWNLOAD);
    // This tab's position depends on whether the documents tab was added before it, so the code
    // keeps what AddTab returns instead of a fixed number.
    FInformationTab = Add(sTabInformation.Text(), 0, PINFORMATION);
    if (AppConst->ContactTabEnabled())
        FContactTab = Add(sTabContact.Text(), 5, PTICKETS);
    ColourActiveTab(TopTabs);
}

// Takes down what BuildCatalogWindow made from the catalog, so that it can be built again. The
// page frames, the top tabs and the region panels stay.
void TfMain::FreeFrames()
{
    // Stopped first, so no timed update check starts during the teardown.
    SetUpdateTimer(false);
    // The product details refresh must not reach a grid of the frames freed here.
    Timer->stop();
    FLastProductGrid = nullptr;
    // The items hold pointers to the frames, so the list goes before the frames do.
    FFrameList.reset();
    for (QPointer<TfFrameBase> *Frame : {&FrameCart, &FrameAttr, &FrameImages, &FrameDescr, &FrameProducts,
                                         &FrameStockSelection, &FrameCategory, &FrameBanners}) {
        // Deleting a null pointer does nothing, so frames that were not made need no test.
        delete Frame->data();
        *Frame = nullptr;
    }
    for (QPointer<TfFrameBase> &Frame : FrameRelated) {
        delete Frame.data();
        Frame = nullptr;
    }
    for (QPointer<QWidget> &Bar : FSplitters)
        delete Bar.data();
    // The bars are children of regions that live on, so they are deleted one by one; clearing the
    // map alone would leave them on screen.
    FSplitters.clear();
    for (QPointer<TKoTabs> &Tabs : FRegionTabs)
        delete Tabs.data();
    FRegionTabs.clear();
    FreeAttrSetupList();
}

// Reads the interval from the settings on each call, so a changed setting takes effect the next
// time this is called. The setting is in minutes and the timer in milliseconds: 5 becomes 300000.
// Enabling a running timer starts its wait afresh.
void TfMain::SetUpdateTimer(bool Enabled)
{
    const int Minutes = ReadSetting(Settings::UpdateInterval);
    IdleTimer->setInterval(Minutes * 60000);
    if (Enabled)
        IdleTimer->start();
    else
        IdleTimer->stop();
}
