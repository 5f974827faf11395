// The product detail window (see uProductDetail.h).
#include "app/dialogs/uProductDetail.h"

#include "app/frames/uFrameProductDescr.h"
#include "app/frames/uFrameProductImage.h"
#include "controls/uAppEnvWindows.h"
#include "controls/usHtmlLabel.h"
#include "controls/uvelsplitter.h"
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uResourceStrings.h"
#include "core/uSettingsKeys.h"
#include "extensions/uProductHeading.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>
#include <utility>

namespace
{

// Shows one product in a modeless window that is reused for the next one: ShowProductDetail
// creates it when DetailWindow is empty and otherwise hands it the new product. SetProduct stores
// the request, and Refresh passes it to the heading, the pictures and the optional attribute and
// description frames. The constructor decides which frames exist from AppConst and the attributes
// factory, so the factory must be set before the window is created. The form position is restored
// at construction and saved on closing, and the first show sets default splitter sizes where none
// are kept.
const TResourceString sShowTitle("uproductdetail.sshowtitle", "Показывать наименование");
const TResourceString sTitle("uproductdetail.stitle", "Информация о товаре");

QPointer<TfProductDetail> DetailWindow;
TDetailAttributesFactory AttributesFactory;

QWidget *NewPanel(const QString &Name, QWidget *Parent)
{
    auto *Panel = new QWidget(Parent);
    Panel->setObjectName(Name);
    auto *Layout = new QVBoxLayout(Panel);
    Layout->setContentsMargins(0, 0, 0, 0);
    return Panel;
}

} // namespace

const QString TfProductDetail::ShowCaptionKey = Settings::ProductDetailCaption.Key();

TfProductDetail::TfProductDetail(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("fProductDetail"));
    setWindowTitle(sTitle.Text());
    setAttribute(Qt::WA_DeleteOnClose);
    resize(DesignWidth, DesignHeight);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 4);
    Layout->setSpacing(2);

    LabelProduct = new TsHtmlLabel(this);
    LabelProduct->setObjectName(QStringLiteral("LabelProduct"));
    LabelProduct->SetAutoSize(false);
    LabelProduct->setFixedHeight(0);
    LabelProduct->setVisible(ReadSetting(Settings::ProductDetailCaption) == 1);
    Layout->addWidget(LabelProduct);

    PANEL_LEFT = NewPanel(QStringLiteral("PANEL_LEFT"), this);
    FramePictures = CreateFrameProductImage(PANEL_LEFT);
    PANEL_LEFT->layout()->addWidget(FramePictures);

    // Catalog constant 113 asks for the attributes beside the pictures (the pictures are always shown).
    if (AppConst->DetailUsesPictureFrame() && AttributesFactory) {
        // The pictures stand on the left, and the right panel holds a second, vertical splitter
        // with the attributes on top and room for the description below.
        PANEL_LEFT_SPLITTER = new TVelSplitter(Qt::Horizontal, this);
        PANEL_LEFT_SPLITTER->setObjectName(QStringLiteral("PANEL_LEFT_SPLITTER"));
        PANEL_RIGHT = NewPanel(QStringLiteral("PANEL_RIGHT"), PANEL_LEFT_SPLITTER);
        PANEL_LEFT_SPLITTER->addWidget(PANEL_LEFT);
        PANEL_LEFT_SPLITTER->addWidget(PANEL_RIGHT);
        // When the window is widened, the extra width goes to the right pane and the pictures keep
        // theirs.
        PANEL_LEFT_SPLITTER->setStretchFactor(1, 1);
        // The pictures are what the window is opened for: their pane cannot be dragged shut.
        PANEL_LEFT->setMinimumWidth(PicturesMinWidth);
        PANEL_LEFT_SPLITTER->setCollapsible(0, false);
        Layout->addWidget(PANEL_LEFT_SPLITTER, 1);
        PANEL_RIGHT_BOTTOM_SPLITTER = new TVelSplitter(Qt::Vertical, PANEL_RIGHT);
        FrameAttributes = AttributesFactory(PANEL_RIGHT_BOTTOM_SPLITTER);
        PANEL_RIGHT_BOTTOM_SPLITTER->addWidget(FrameAttributes);
        PANEL_RIGHT->layout()->addWidget(PANEL_RIGHT_BOTTOM_SPLITTER);
    } else {
        // Without attributes the description goes below the pictures, on the window itself.
        PANEL_RIGHT_BOTTOM_SPLITTER = new TVelSplitter(Qt::Vertical, this);
        PANEL_RIGHT_BOTTOM_SPLITTER->addWidget(PANEL_LEFT);
        Layout->addWidget(PANEL_RIGHT_BOTTOM_SPLITTER, 1);
    }
    PANEL_RIGHT_BOTTOM_SPLITTER->setObjectName(QStringLiteral("PANEL_RIGHT_BOTTOM_SPLITTER"));
    // Extra height goes to the upper pane, the attributes or the pictures, while the description
    // added below keeps its height.
    PANEL_RIGHT_BOTTOM_SPLITTER->setStretchFactor(0, 1);

    if (AppConst->DetailUsesDescriptionFrame()) {
        PANEL_RIGHT_BOTTOM = NewPanel(QStringLiteral("PANEL_RIGHT_BOTTOM"), PANEL_RIGHT_BOTTOM_SPLITTER);
        FrameDescription = CreateFrameProductDescr(PANEL_RIGHT_BOTTOM);
        PANEL_RIGHT_BOTTOM->layout()->addWidget(FrameDescription);
        PANEL_RIGHT_BOTTOM_SPLITTER->addWidget(PANEL_RIGHT_BOTTOM);
    }

    pmModules = new QMenu(this);
    pmModules->setObjectName(QStringLiteral("pmModules"));
    miShowTitle = pmModules->addAction(sShowTitle.Text());
    miShowTitle->setObjectName(QStringLiteral("miShowTitle"));
    miShowTitle->setCheckable(true);
    connect(pmModules, &QMenu::aboutToShow, this, &TfProductDetail::pmModulesPopup);
    connect(miShowTitle, &QAction::triggered, this, &TfProductDetail::miShowTitleClick);

    // Esc closes the window, wherever in it the focus is, as it closes the program's other windows.
    aClose = new QAction(this);
    aClose->setObjectName(QStringLiteral("aClose"));
    aClose->setShortcut(Qt::Key_Escape);
    aClose->setShortcutContext(Qt::WindowShortcut);
    addAction(aClose);
    connect(aClose, &QAction::triggered, this, &QWidget::close);

    // Comes after resize and the building of the splitters, so that a restored geometry overrides
    // the designed size.
    RestoreFormPosition(this);
}

TfProductDetail::~TfProductDetail()
{
    // A newer window may already be stored while this one still waits for deletion, so the pointer
    // is cleared only if it means this object.
    if (DetailWindow == this)
        DetailWindow = nullptr;
}

void TfProductDetail::SetProduct(int ProductId, int PictureIndex, const QString &PictureList, const QString &Number)
{
    FProductId = ProductId;
    FPictureIndex = PictureIndex;
    FPictureList = PictureList;
    FNumber = Number;
    Refresh();
}

void TfProductDetail::Refresh()
{
    FHeading = ProductHeadingText(FProductId);
    LabelProduct->SetCaption(QStringLiteral("<p align=\"center\"><font size=\"14px\">") + FHeading +
                             QStringLiteral("</font></p>"));
    // Visibility is the user's choice, while the height depends on the text: a product without a
    // heading takes no space even with the title switched on.
    LabelProduct->setFixedHeight(FHeading.isEmpty() ? 0 : HeadingHeight);
    // Product -1: the picture frame here never moves the detail window itself.
    FramePictures->SelectPictureOnArrival(FPictureIndex);
    FramePictures->ShowProduct(-1, FNumber, FPictureList);
    // The frame comes from a factory, so ShowProduct is called by name through the meta-object
    // system. It must be a slot or invokable taking (int, QObject *); a mismatch shows up only as
    // a warning at run time, not when compiling.
    if (FrameAttributes)
        QMetaObject::invokeMethod(FrameAttributes, "ShowProduct", Q_ARG(int, FProductId), Q_ARG(QObject *, nullptr));
    if (FrameDescription)
        FrameDescription->ShowDescription(FProductId);
}

void TfProductDetail::SetShowTitle(bool Value)
{
    LabelProduct->setVisible(Value);
    ConfigWriteInteger(ShowCaptionKey, Value ? 1 : 0);
}

void TfProductDetail::pmModulesPopup()
{
    // isVisibleTo gives the label's own state even while the window itself is hidden, where
    // isVisible would say false.
    miShowTitle->setChecked(LabelProduct->isVisibleTo(this));
}

void TfProductDetail::miShowTitleClick()
{
    // Qt has already flipped the tick when triggered arrives, so the new state is derived from the
    // label and not from the action.
    SetShowTitle(!LabelProduct->isVisibleTo(this));
}

void TfProductDetail::contextMenuEvent(QContextMenuEvent *Event)
{
    pmModules->popup(Event->globalPos());
}

void TfProductDetail::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    // exchange returns the old value, so the first show goes on and later ones leave here without
    // touching the sizes.
    if (std::exchange(FShownOnce, true))
        return;
    // The designed division, until the user has moved a splitter (then its kept position counts).
    auto Kept = [this](const QSplitter *Splitter) {
        const QString Key = WindowSettingKey(objectName(), Splitter->objectName() + QStringLiteral("/Pos"));
        // A missing key reads as -1, so a stored position of 0 still counts as kept.
        return ConfigReadInteger(Key, -1) >= 0;
    };
    if (PANEL_LEFT_SPLITTER && !Kept(PANEL_LEFT_SPLITTER)) {
        // setSizes takes the panes without the handle between them, so its width is subtracted
        // first. If Total is below PicturesMinWidth, the right pane is asked for 0 and not for a
        // negative width.
        const int Total = PANEL_LEFT_SPLITTER->width() - PANEL_LEFT_SPLITTER->handleWidth();
        const int Pictures = std::max(PicturesMinWidth, Total * PicturesPercent / 100);
        PANEL_LEFT_SPLITTER->setSizes({Pictures, std::max(0, Total - Pictures)});
    }
    // The panel is tested and not the splitter, because the splitter exists in every layout but
    // has a second pane only with a description.
    if (PANEL_RIGHT_BOTTOM && !Kept(PANEL_RIGHT_BOTTOM_SPLITTER)) {
        const int Total = PANEL_RIGHT_BOTTOM_SPLITTER->height();
        PANEL_RIGHT_BOTTOM_SPLITTER->setSizes({std::max(0, Total - DescriptionHeight), DescriptionHeight});
    }
}

void TfProductDetail::closeEvent(QCloseEvent *Event)
{
    SaveFormPosition(this);
    // WA_DeleteOnClose deletes the window only later, from the event loop. Clearing the pointer
    // now makes a product requested in between open a new window instead of filling the closing
    // one.
    if (DetailWindow == this)
        DetailWindow = nullptr;
    QWidget::closeEvent(Event);
}

void SetProductDetailAttributesFactory(TDetailAttributesFactory Factory)
{
    // A window that is already open keeps its layout; the factory takes effect with the next one
    // created.
    AttributesFactory = std::move(Factory);
}

void ShowProductDetail(QWidget *Owner, int ProductId, int PictureIndex, const QString &PictureList,
                       const QString &Number)
{
    // The first caller's top-level window becomes the parent and stays so while this window is
    // reused, even when later calls come from another owner.
    if (!DetailWindow)
        DetailWindow = new TfProductDetail(Owner ? Owner->window() : nullptr);
    DetailWindow->SetProduct(ProductId, PictureIndex, PictureList, Number);
    // The product is set before the first show, so the window appears with its content. One that
    // is already visible only changes its content and is not raised.
    if (!DetailWindow->isVisible())
        DetailWindow->show();
}

bool IsProductDetailVisible()
{
    return DetailWindow && DetailWindow->isVisible();
}

TfProductDetail *ProductDetailWindow()
{
    // Null when no detail window is open. The window deletes itself on closing, so callers should
    // not keep the pointer.
    return DetailWindow;
}
