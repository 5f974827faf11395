// The report preview window: tool bar, find bar, outline panel, the page view with its zoom and mouse tools, page
// navigation and the window's kept settings. Its commands (print, exports, saving, opening, editing) are in
// reportpreviewcommands.cpp.
#include "extensions/reportpreview.h"

#include "core/uIniFile.h"
#include "core/uResourceStrings.h"
#include "core/uSettingsKeys.h"
#include "extensions/reportfindbar.h"
#include "platform/uExceptions.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "controls/qtplaintext.h"

namespace
{

// Shows a prepared report one page at a time as a picture in a scroll area, with commands to move,
// zoom, search and follow the outline. The commands change the shared state, namely the current
// page, the zoom and the last search hit, and then call Render, which draws the page anew from
// that state. A positive zoom is a percentage, while the two fitting modes are special values
// whose scale is worked out from the viewport. The constructor builds the widgets and actions
// first, then loads the settings, and installs the report last, because that step already draws.
const TResourceString sPreview("ureportpreview.spreview", "Предварительный просмотр");
const TResourceString sPreviewOf("ureportpreview.spreviewof", "Предварительный просмотр — %1");
const TResourceString sPrint("ureportpreview.sprint", "Печать");
const TResourceString sOpen("reportpreview.sopen", "Открыть отчёт…");
const TResourceString sSave("reportpreview.ssave", "Сохранить отчёт…");
const TResourceString sExport("reportpreview.sexport", "Экспорт");
const TResourceString sExportPdf("ureportpreview.sexportpdf", "Экспорт в PDF");
const TResourceString sExportXlsx("reportpreview.sexportxlsx", "Экспорт в XLSX");
const TResourceString sQuickExport("reportpreview.squickexport", "Быстрый экспорт в PDF");
const TResourceString sFind("reportpreview.sfind", "Найти");
const TResourceString sOutline("reportpreview.soutline", "Структура отчёта");
const TResourceString sNoOutline("reportpreview.snooutline", "В отчёте нет разделов");
const TResourceString sPageSetup("ureportpreview.spagesetup", "Параметры страницы");
const TResourceString sTools("reportpreview.stools", "Инструменты");
const TResourceString sHandTool("reportpreview.shandtool", "Рука: перетаскивать страницу");
const TResourceString sZoomTool("reportpreview.szoomtool", "Лупа: щелчок увеличивает, правый щелчок уменьшает");
const TResourceString sFullScreen("reportpreview.sfullscreen", "Во весь экран");
const TResourceString sEdit("reportpreview.sedit", "Изменить шаблон");
const TResourceString sZoomIn("reportpreview.szoomin", "Крупнее");
const TResourceString sZoomOut("reportpreview.szoomout", "Мельче");
const TResourceString sFitWidth("ureportpreview.sfitwidth", "По ширине");
const TResourceString sFitPage("ureportpreview.sfitpage", "Вся страница");
const TResourceString sZoom("ureportpreview.szoom", "Масштаб");
const TResourceString sFirstPage("ureportpreview.sfirstpage", "Первая страница");
const TResourceString sPriorPage("ureportpreview.spriorpage", "Предыдущая страница");
const TResourceString sNextPage("ureportpreview.snextpage", "Следующая страница");
const TResourceString sLastPage("ureportpreview.slastpage", "Последняя страница");
const TResourceString sPageNumber("reportpreview.spagenumber", "Номер страницы");
const TResourceString sClose("ureportpreview.sclose", "Закрыть");
const TResourceString sPageCount("ureportpreview.spagecount", "из %1");

// Pictures of the tool bar, in the program's resources.
enum TIcon {
    // The values count from 0 and become picture file names in PreviewIcon, so inserting or
    // reordering entries gives the later commands other pictures.
    icPrint,
    icOpen,
    icSave,
    icExport,
    icPdf,
    icFind,
    icOutline,
    icPageSetup,
    icTools,
    icEdit,
    icFirst,
    icPrior,
    icNext,
    icLast,
    icClose,
    icZoomIn,
    icZoomOut,
    icFullScreen,
    icZoomTool
};

// The enum value is the file's base name: icZoomIn is 15 and loads ":/icons/Preview/15.png".
QIcon PreviewIcon(int Index)
{
    return QIcon(QStringLiteral(":/icons/Preview/%1.png").arg(Index));
}

// The text a tool tip shows: the command and its keys.
QString Hint(const QString &Text, const QKeySequence &Key)
{
    QString text = Text;
    // The ellipsis belongs to the menu caption and is dropped from the tip: "Открыть отчёт…" with
    // Ctrl+O becomes "Открыть отчёт (Ctrl+O)".
    text.remove(QStringLiteral("…"));
    return Key.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, Key.toString(QKeySequence::NativeText));
}

} // namespace

TReportPreview::TReportPreview(std::unique_ptr<TPreparedReport> Report, const QString &SettingsFile, QWidget *Parent)
    : QDialog(Parent), FReport(std::move(Report)), FSettingsFile(SettingsFile)
{
    setObjectName(QStringLiteral("fReportPreview"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    // Within the designed screen of 913 x 604; the user's size is kept (LoadSettings).
    resize(900, 600);
    if (const QScreen *screen = Parent ? Parent->screen() : QGuiApplication::primaryScreen())
        resize(size().boundedTo(screen->availableSize()));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FToolBar = new QToolBar(this);
    FToolBar->setObjectName(QStringLiteral("ToolBar"));
    FToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    FToolBar->setIconSize(QSize(22, 22));
    layout->addWidget(FToolBar);
    FFindBar = new TReportFindBar(this);
    FFindBar->hide();
    layout->addWidget(FFindBar);
    connect(FFindBar, &TReportFindBar::FindRequested, this, &TReportPreview::FindAsked);
    // Closing the find bar forgets the hit and draws again, which removes the highlight from the
    // page. The next search then starts from the beginning or the end of the report.
    connect(FFindBar, &TReportFindBar::Closed, this, [this] {
        FHit = TReportFindHit();
        Render();
        FScroll->setFocus();
    });

    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("Splitter"));
    FSplitter->setChildrenCollapsible(false);
    FOutline = new QTreeWidget(FSplitter);
    FOutline->setObjectName(QStringLiteral("Outline"));
    FOutline->setHeaderHidden(true);
    FOutline->setMinimumWidth(120);
    FOutline->hide();
    connect(FOutline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *Item) { OutlineChosen(Item); });
    connect(FOutline, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *Item) { OutlineChosen(Item); });
    FScroll = new QScrollArea(FSplitter);
    FScroll->setObjectName(QStringLiteral("PageScroll"));
    FScroll->setAlignment(Qt::AlignCenter);
    FScroll->setBackgroundRole(QPalette::Dark);
    // A scroll bar that comes and goes would change the room a fitted page has, and with it the page.
    FScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Resize and wheel events of a scroll area arrive at its viewport, so the filter is installed
    // there; the label below gets its own for the mouse tools.
    FScroll->viewport()->installEventFilter(this);
    FPageView = new QLabel;
    FPageView->setObjectName(QStringLiteral("PageView"));
    FPageView->setContentsMargins(0, 0, 0, 0);
    FPageView->installEventFilter(this);
    FScroll->setWidget(FPageView);
    // Adding both widgets explicitly fixes their order, outline at index 0 and page at index 1,
    // which the stretch factor and the sizes below depend on. Extra width goes to the page.
    FSplitter->addWidget(FOutline);
    FSplitter->addWidget(FScroll);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setSizes({220, 680});
    layout->addWidget(FSplitter, 1);
    FStatus = new QStatusBar(this);
    FStatus->setObjectName(QStringLiteral("StatusBar"));
    FStatus->setSizeGripEnabled(true);
    layout->addWidget(FStatus);

    // The order of these calls matters. BuildToolBar finds the actions by the names BuildActions
    // gives them, LoadSettings needs the zoom box, and SetTool needs the tool actions and the page
    // label.
    BuildActions();
    BuildToolBar();
    ReportFailure = [this](const QString &Message) {
        QMessageBox::critical(this, windowTitle(), QtPlainText(Message));
    };
    AskFileName = [this](TFileKind Kind) { return DefaultAsk(Kind); };
    LoadSettings();
    SetTool(HandTool);
    // FReport is moved out into the parameter and back in again, so the first report takes the
    // same path as one set later. This also makes the first drawing, with the zoom already loaded.
    SetReport(std::move(FReport));
}

TReportPreview::~TReportPreview() = default;

// Creates an action owned by the window. The object name is the key by which findChild gets it
// back elsewhere, so it must be unique and match those lookups. A negative Icon means no picture,
// and an empty Key leaves the action without a shortcut.
QAction *TReportPreview::NewAction(const char *Name, int Icon, const QString &Text, const QKeySequence &Key)
{
    auto *action = new QAction(Icon >= 0 ? PreviewIcon(Icon) : QIcon(), Text, this);
    action->setObjectName(QLatin1String(Name));
    action->setToolTip(Hint(Text, Key));
    if (!Key.isEmpty()) {
        action->setShortcut(Key);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    // Attaching the action to the window itself keeps its shortcut working when no tool bar or
    // menu holds it, as with actFindNext and actFindPrior.
    addAction(action);
    return action;
}

void TReportPreview::BuildActions()
{
    connect(NewAction("actPrint", icPrint, sPrint.Text(), QKeySequence::Print), &QAction::triggered, this,
            &TReportPreview::Print);
    connect(NewAction("actOpen", icOpen, sOpen.Text(), QKeySequence::Open), &QAction::triggered, this,
            &TReportPreview::OpenAsked);
    connect(NewAction("actSave", icSave, sSave.Text(), QKeySequence::Save), &QAction::triggered, this,
            &TReportPreview::SaveAsked);
    connect(NewAction("actExportPdf", icPdf, sExportPdf.Text() + QStringLiteral("…")), &QAction::triggered, this,
            &TReportPreview::ExportPdfAsked);
    connect(NewAction("actExportXlsx", -1, sExportXlsx.Text() + QStringLiteral("…")), &QAction::triggered, this,
            &TReportPreview::ExportXlsxAsked);
    connect(NewAction("actQuickExport", icPdf, sQuickExport.Text(), QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, &TReportPreview::QuickExportAsked);
    connect(NewAction("actFind", icFind, sFind.Text(), QKeySequence::Find), &QAction::triggered, FFindBar,
            &TReportFindBar::Open);
    connect(NewAction("actFindNext", -1, sFind.Text(), QKeySequence::FindNext), &QAction::triggered, this,
            [this] { FindAsked(true); });
    connect(NewAction("actFindPrior", -1, sFind.Text(), QKeySequence::FindPrevious), &QAction::triggered, this,
            [this] { FindAsked(false); });
    QAction *outline = NewAction("actOutline", icOutline, sOutline.Text(), QKeySequence(Qt::CTRL | Qt::Key_L));
    outline->setCheckable(true);
    // This listens to toggled, not triggered, so a change of the check mark made from code also
    // shows or hides the panel.
    connect(outline, &QAction::toggled, this, &TReportPreview::ShowOutline);
    connect(NewAction("actPageSetup", icPageSetup, sPageSetup.Text() + QStringLiteral("…")), &QAction::triggered, this,
            &TReportPreview::PageSetup);
    connect(NewAction("actEdit", icEdit, sEdit.Text() + QStringLiteral("…")), &QAction::triggered, this,
            &TReportPreview::Edit);
    connect(NewAction("actZoomIn", icZoomIn, sZoomIn.Text(), QKeySequence::ZoomIn), &QAction::triggered, this,
            [this] { ZoomStep(true); });
    connect(NewAction("actZoomOut", icZoomOut, sZoomOut.Text(), QKeySequence::ZoomOut), &QAction::triggered, this,
            [this] { ZoomStep(false); });
    QAction *hand = NewAction("actHandTool", icTools, sHandTool.Text());
    QAction *zoom = NewAction("actZoomTool", icZoomTool, sZoomTool.Text());
    for (QAction *tool : {hand, zoom})
        tool->setCheckable(true);
    // The tools listen to triggered because SetTool sets the check marks itself, and setChecked
    // does not emit triggered, so there is no recursion. Clicking the tool already in use would
    // uncheck it; SetTool checks it again.
    connect(hand, &QAction::triggered, this, [this] { SetTool(HandTool); });
    connect(zoom, &QAction::triggered, this, [this] { SetTool(ZoomTool); });
    QAction *full = NewAction("actFullScreen", icFullScreen, sFullScreen.Text(), QKeySequence::FullScreen);
    full->setCheckable(true);
    connect(full, &QAction::triggered, this, &TReportPreview::ToggleFullScreen);
    connect(NewAction("actClose", icClose, sClose.Text()), &QAction::triggered, this, &QDialog::reject);
}

void TReportPreview::BuildToolBar()
{
    // Looks an action up by object name and gives null for an unknown one, so a renamed action
    // must be renamed here as well.
    const auto action = [this](const char *Name) { return findChild<QAction *>(QLatin1String(Name)); };
    const auto withText = [this](QAction *Action) {
        FToolBar->addAction(Action);
        if (auto *button = qobject_cast<QToolButton *>(FToolBar->widgetForAction(Action)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    };
    const auto menuButton = [this](const char *Name, int Icon, const QString &Text, QMenu *Menu) {
        auto *button = new QToolButton(FToolBar);
        button->setObjectName(QLatin1String(Name));
        button->setIcon(PreviewIcon(Icon));
        button->setToolTip(Text);
        button->setText(Text);
        button->setMenu(Menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setAutoRaise(true);
        FToolBar->addWidget(button);
    };
    FToolBar->addAction(action("actPrint"));
    FToolBar->addAction(action("actOpen"));
    FToolBar->addAction(action("actSave"));
    FExportMenu = new QMenu(this);
    FExportMenu->setObjectName(QStringLiteral("ExportMenu"));
    FExportMenu->addAction(action("actExportPdf"));
    FExportMenu->addAction(action("actExportXlsx"));
    menuButton("btnExport", icExport, sExport.Text(), FExportMenu);
    FToolBar->addAction(action("actQuickExport"));
    FToolBar->addSeparator();
    FToolBar->addAction(action("actFind"));
    FToolBar->addAction(action("actOutline"));
    FToolBar->addSeparator();
    FZoomBox = new QComboBox(FToolBar);
    FZoomBox->setObjectName(QStringLiteral("ZoomBox"));
    // The item data holds the zoom value itself, a percentage or a fitting mode, so a choice goes
    // straight to SetZoom. ZoomStep takes its steps from the same items, which means a percentage
    // added here also becomes a zoom step.
    for (const int percent : {25, 50, 75, 100, 150, 200, 300, 400})
        FZoomBox->addItem(QStringLiteral("%1%").arg(percent), double(percent));
    FZoomBox->addItem(sFitWidth.Text(), FitWidth);
    FZoomBox->addItem(sFitPage.Text(), FitPage);
    FZoomBox->setToolTip(sZoom.Text());
    FZoomBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so SetZoom
    // can select an item without being called again.
    connect(FZoomBox, &QComboBox::activated, this,
            [this](int Index) { SetZoom(FZoomBox->itemData(Index).toDouble()); });
    FToolBar->addWidget(FZoomBox);
    auto *tools = new QMenu(this);
    tools->setObjectName(QStringLiteral("ToolsMenu"));
    tools->addAction(action("actHandTool"));
    tools->addAction(action("actZoomTool"));
    tools->addSeparator();
    tools->addAction(action("actZoomIn"));
    tools->addAction(action("actZoomOut"));
    tools->addSeparator();
    tools->addAction(action("actFullScreen"));
    menuButton("btnTools", icTools, sTools.Text(), tools);
    FToolBar->addSeparator();
    FToolBar->addAction(action("actPageSetup"));
    FToolBar->addAction(action("actEdit"));
    FToolBar->addSeparator();
    BuildNavigator();
    // The stretching empty widget takes up the free width and pushes the close button to the far
    // end of the tool bar.
    auto *spacer = new QWidget(FToolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    FToolBar->addWidget(spacer);
    withText(action("actClose"));
}

void TReportPreview::BuildNavigator()
{
    FFirst = NewAction("actFirst", icFirst, sFirstPage.Text());
    connect(FFirst, &QAction::triggered, this, [this] { ShowPage(0); });
    FPrior = NewAction("actPrior", icPrior, sPriorPage.Text());
    // The page asked for may lie outside the report; ShowPage brings it back into range.
    connect(FPrior, &QAction::triggered, this, [this] { ShowPage(FPage - 1); });
    FNext = NewAction("actNext", icNext, sNextPage.Text());
    connect(FNext, &QAction::triggered, this, [this] { ShowPage(FPage + 1); });
    FLast = NewAction("actLast", icLast, sLastPage.Text());
    connect(FLast, &QAction::triggered, this, [this] { ShowPage(FReport->PageCount() - 1); });
    FToolBar->addAction(FFirst);
    FToolBar->addAction(FPrior);
    FPageBox = new QSpinBox(FToolBar);
    FPageBox->setObjectName(QStringLiteral("PageBox"));
    // Without keyboard tracking the value changes when the input is finished, so typing 12 does
    // not show page 1 on the way.
    FPageBox->setKeyboardTracking(false);
    FPageBox->setToolTip(sPageNumber.Text());
    connect(FPageBox, &QSpinBox::valueChanged, this, [this](int Value) { ShowPage(Value - 1); });
    FToolBar->addWidget(FPageBox);
    FPageCountLabel = new QLabel(FToolBar);
    FPageCountLabel->setObjectName(QStringLiteral("PageCountLabel"));
    FPageCountLabel->setContentsMargins(4, 0, 4, 0);
    FToolBar->addWidget(FPageCountLabel);
    FToolBar->addAction(FNext);
    FToolBar->addAction(FLast);
}

// Adds a command to the export menu. Run is copied into the connection, so it lives as long as the
// action does, and it gets this window as its argument, for instance as a parent for dialogs.
QAction *TReportPreview::AddExportAction(const QString &Caption, const std::function<void(QWidget *)> &Run)
{
    auto *action = new QAction(Caption, this);
    connect(action, &QAction::triggered, this, [this, Run] { Run(this); });
    FExportMenu->addAction(action);
    return action;
}

// Replaces the report and starts at its first page. The old picture is dropped and the commands
// are updated before PagesChanged draws, because what is enabled depends on the new report. Report
// must not be null, as its title is read at once.
void TReportPreview::SetReport(std::unique_ptr<TPreparedReport> Report)
{
    FReport = std::move(Report);
    setWindowTitle(FReport->Title().isEmpty() ? sPreview.Text() : sPreviewOf.Text().arg(FReport->Title()));
    FPage = 0;
    FImage = QImage();
    UpdateCommands();
    PagesChanged();
}

// Brings the window up to date after the pages have changed. The old hit and outline positions
// refer to the former pages, so both are cleared. A hidden outline is left empty, which is the
// sign for ShowOutline to fill it when it is next opened.
void TReportPreview::PagesChanged()
{
    FHit = TReportFindHit();
    FOutline->clear();
    if (FOutline->isVisible())
        FillOutline();
    // UpdateNavigation must come before Render, since it pulls FPage back into range when there
    // are now fewer pages.
    UpdateNavigation();
    Render();
}

void TReportPreview::UpdateCommands()
{
    findChild<QAction *>(QStringLiteral("actPageSetup"))->setEnabled(FReport->CanLayOut());
    // Editing needs both a callback and a report that can be laid out again, so the action stays
    // disabled for a report read from a file even when a callback is set.
    findChild<QAction *>(QStringLiteral("actEdit"))->setEnabled(FEditTemplate && FReport->CanLayOut());
}

void TReportPreview::SetEditTemplate(std::function<std::unique_ptr<TPreparedReport>(QWidget *)> Edit)
{
    FEditTemplate = std::move(Edit);
    UpdateCommands();
}

// Shows the page nearest to Index: with 5 pages, -1 gives page 0 and 7 gives page 4. The report
// needs at least one page for the clamp to have valid bounds. A new page starts at its top.
void TReportPreview::ShowPage(int Index)
{
    const int page = std::clamp(Index, 0, FReport->PageCount() - 1);
    // Nothing is redrawn or scrolled when the page is already shown. Callers that change something
    // else about the picture, such as the highlight, have to call Render themselves.
    if (page == FPage && !FImage.isNull())
        return;
    FPage = page;
    UpdateNavigation();
    Render();
    FScroll->verticalScrollBar()->setValue(0);
}

void TReportPreview::SetZoom(double Zoom)
{
    // Percentages are held between 10 and 400; values that are not positive are fitting modes and
    // pass unchanged.
    FZoom = Zoom > 0 ? std::clamp(Zoom, 10.0, 400.0) : Zoom;
    const int index = FZoomBox->findData(FZoom);
    if (index >= 0)
        FZoomBox->setCurrentIndex(index);
    Render();
}

// Works from the scale on screen, so stepping also works out of a fitting mode, whose scale is
// first turned into a percentage. At the end of the list no step qualifies and the zoom stays as
// it is.
void TReportPreview::ZoomStep(bool In)
{
    // The next listed percentage up or down from the scale shown now.
    const double current = FZoom > 0 ? FZoom : EffectiveDpi() * 100 / logicalDpiX();
    double next = current;
    for (int i = 0; i < FZoomBox->count(); ++i) {
        const double step = FZoomBox->itemData(i).toDouble();
        // Picks the nearest listed step beyond the current scale; the fitting entries drop out
        // through step > 0. From 110, zooming in gives 150 and zooming out gives 100. The margin
        // of 1 skips a step that would hardly be seen: from a fitted 99.6, zooming in goes to 150,
        // not 100.
        if (step > 0 && (In ? step > current + 1 && (next == current || step < next)
                            : step < current - 1 && (next == current || step > next)))
            next = step;
    }
    if (next != current)
        SetZoom(next);
}

void TReportPreview::SetTool(TTool Tool)
{
    FTool = Tool;
    findChild<QAction *>(QStringLiteral("actHandTool"))->setChecked(Tool == HandTool);
    findChild<QAction *>(QStringLiteral("actZoomTool"))->setChecked(Tool == ZoomTool);
    FPageView->setCursor(Tool == HandTool ? Qt::OpenHandCursor : Qt::CrossCursor);
}

// Gives the resolution in logical pixels per inch, before the screen's pixel ratio. The 24 pixels
// taken off leave a border around a fitted page: a viewport 824 wide leaves 800, which for a page
// 8 inches wide is 100. Fitting the whole page uses the smaller of the two ratios, and 10 is the
// floor for very small windows.
double TReportPreview::EffectiveDpi() const
{
    const QSizeF page = FReport->PageLayout().fullRect(QPageLayout::Inch).size();
    const QSize room = FScroll->viewport()->size() - QSize(24, 24);
    if (FZoom == FitWidth)
        return std::max(10.0, room.width() / page.width());
    if (FZoom == FitPage)
        return std::max(10.0, std::min(room.width() / page.width(), room.height() / page.height()));
    return logicalDpiX() * FZoom / 100;
}

// Converts a point of the printable area, in layout pixels, to device pixels of the page picture.
// The picture includes the margins, so they are added: at 192 device pixels per inch with a
// half-inch left margin, x = 96 becomes 96 + 192 = 288. Divide by the pixel ratio to get widget
// coordinates.
QPointF TReportPreview::ToImage(const QPointF &LayoutPoint) const
{
    const double dpi = EffectiveDpi() * devicePixelRatioF();
    const QMarginsF margins = FReport->PageLayout().margins(QPageLayout::Inch);
    return QPointF(margins.left() * dpi + LayoutPoint.x() * dpi / TPreparedReport::LayoutDpi,
                   margins.top() * dpi + LayoutPoint.y() * dpi / TPreparedReport::LayoutDpi);
}

void TReportPreview::Render()
{
    const double ratio = devicePixelRatioF();
    // The picture is made in device pixels, so on a screen with ratio 2 it has twice the
    // resolution and stays sharp.
    FImage = FReport->RenderPage(FPage, EffectiveDpi() * ratio);
    if (FHit.Found() && FHit.Page == FPage) {
        QPainter painter(&FImage);
        const QRectF rect(ToImage(FHit.Rect.topLeft()), ToImage(FHit.Rect.bottomRight()));
        // Multiplying darkens the paper to yellow and leaves black text black, so the highlight
        // can be painted over the finished page.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.fillRect(rect.adjusted(-1, -1, 1, 1), QColor(255, 225, 60));
    }
    // The ratio is set after the highlight is painted. Set earlier, it would make the painter
    // scale its coordinates, and the rectangle from ToImage is already in device pixels.
    FImage.setDevicePixelRatio(ratio);
    FPageView->setPixmap(QPixmap::fromImage(FImage));
    // The scroll area does not resize the label, so the label has to take the size of the new
    // picture itself; the scroll ranges follow from it.
    FPageView->adjustSize();
}

void TReportPreview::UpdateNavigation()
{
    const int count = FReport->PageCount();
    FPage = std::clamp(FPage, 0, count - 1);
    // Setting the range or value would otherwise emit valueChanged and lead back into ShowPage
    // during the update.
    const QSignalBlocker blocker(FPageBox);
    FPageBox->setRange(1, count);
    FPageBox->setValue(FPage + 1);
    FPageCountLabel->setText(sPageCount.Text().arg(count));
    FFirst->setEnabled(FPage > 0);
    FPrior->setEnabled(FPage > 0);
    FNext->setEnabled(FPage + 1 < count);
    FLast->setEnabled(FPage + 1 < count);
}

// The position is converted to widget pixels, and 12 pixels are left above it so the target does
// not touch the upper edge. The scroll bar limits values outside its range.
void TReportPreview::ScrollToY(double LayoutY)
{
    const double y = ToImage(QPointF(0, LayoutY)).y() / devicePixelRatioF();
    FScroll->verticalScrollBar()->setValue(int(y) - 12);
}

bool TReportPreview::Find(const QString &Text, bool Forward, bool MatchCase)
{
    // The same text goes on from the last hit, while a new text starts over. A failed search
    // leaves a hit without a page, so repeating it also starts over.
    const TReportFindHit from = Text == FHitText ? FHit : TReportFindHit();
    FHitText = Text;
    FHit = FReport->Find(Text, from, Forward, MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (!FHit.Found()) {
        // The former hit may be on the shown page, so the page is drawn again to remove its
        // highlight.
        Render();
        return false;
    }
    if (FHit.Page != FPage) {
        FPage = FHit.Page;
        UpdateNavigation();
    }
    // The page is drawn even when its number has not changed, since the highlight has moved. The
    // picture must also have its final size before the scroll below.
    Render();
    const QRectF rect(ToImage(FHit.Rect.topLeft()), ToImage(FHit.Rect.bottomRight()));
    const QPointF center = rect.center() / devicePixelRatioF();
    // Half the size of the hit plus 40 pixels serves as the margin around its center, so the whole
    // text comes into view with some space about it.
    FScroll->ensureVisible(int(center.x()), int(center.y()), int(rect.width() / 2) + 40, int(rect.height() / 2) + 40);
    return true;
}

void TReportPreview::FindAsked(bool Forward)
{
    // With nothing to search for, the find keys open the bar instead.
    if (FFindBar->Text().isEmpty()) {
        FFindBar->Open();
        return;
    }
    FFindBar->SetNotFound(!Find(FFindBar->Text(), Forward, FFindBar->MatchCase()));
}

void TReportPreview::ShowOutline(bool Show)
{
    // An empty tree means the outline has not been filled for the present pages. Once filled it
    // holds at least the placeholder entry, so opening the panel again does not rebuild it.
    if (Show && FOutline->topLevelItemCount() == 0)
        FillOutline();
    FOutline->setVisible(Show);
    if (Show)
        FOutline->setFocus();
}

void TReportPreview::FillOutline()
{
    FOutline->clear();
    // An entry goes under the last entry before it that stands less deep.
    std::vector<std::pair<QTreeWidgetItem *, int>> parents;
    for (const TReportOutlineEntry &entry : FReport->Outline()) {
        // The stack holds the chain of open ancestors. For levels 0, 1, 1, 0 the second 1 removes
        // the first and goes under the 0, and the last 0 empties the stack and stands at the top.
        // A jump from 0 to 2 goes directly under the 0.
        while (!parents.empty() && parents.back().second >= entry.Level)
            parents.pop_back();
        auto *item = parents.empty() ? new QTreeWidgetItem(FOutline) : new QTreeWidgetItem(parents.back().first);
        item->setText(0, entry.Text);
        item->setToolTip(0, entry.Text);
        // The page and the height on it are kept in two data roles of the item, which
        // OutlineChosen reads back.
        item->setData(0, Qt::UserRole, entry.Page);
        item->setData(0, Qt::UserRole + 1, entry.Y);
        parents.emplace_back(item, entry.Level);
    }
    if (FOutline->topLevelItemCount() == 0) {
        auto *none = new QTreeWidgetItem(FOutline, {sNoOutline.Text()});
        // Without flags the placeholder is disabled, and OutlineChosen ignores disabled items.
        none->setFlags(Qt::NoItemFlags);
    }
    FOutline->expandToDepth(0);
}

void TReportPreview::OutlineChosen(QTreeWidgetItem *Item)
{
    if (!Item || !(Item->flags() & Qt::ItemIsEnabled))
        return;
    // The page comes first because ShowPage moves a new page to its top, which would undo the
    // scroll. When the page is already shown, only the scroll takes effect.
    ShowPage(Item->data(0, Qt::UserRole).toInt());
    ScrollToY(Item->data(0, Qt::UserRole + 1).toDouble());
}

void TReportPreview::ToggleFullScreen()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
    // Escape also leads here, so the check mark is set from the window's real state. The action
    // listens to triggered, which setChecked does not emit, so this does not toggle again.
    findChild<QAction *>(QStringLiteral("actFullScreen"))->setChecked(isFullScreen());
}

// Takes over the stored size and zoom where they are usable and otherwise keeps the defaults: the
// size set in the constructor and fitting to the width. FZoom is set directly instead of through
// SetZoom, which would draw too early; the constructor draws afterwards.
void TReportPreview::LoadSettings()
{
    double zoom = FitWidth;
    if (!FSettingsFile.isEmpty()) {
        const TIniFile settings(FSettingsFile);
        const int width = ReadSetting(settings, Settings::PreviewWidth);
        const int height = ReadSetting(settings, Settings::PreviewHeight);
        // A missing or tiny size is passed over, so the window cannot open too small to use.
        if (width >= 300 && height >= 200)
            resize(width, height);
        bool ok = false;
        const double stored = ReadSettingText(settings, Settings::PreviewZoom, {}).toDouble(&ok);
        // Text that is not a number, or a percentage outside 10 to 400, leaves the zoom at fitting
        // the width.
        if (ok && (stored == FitWidth || stored == FitPage || (stored >= 10 && stored <= 400)))
            zoom = stored;
        if (ReadSetting(settings, Settings::PreviewMaximized) == 1)
            setWindowState(Qt::WindowMaximized);
    }
    FZoom = zoom;
    const int index = FZoomBox->findData(FZoom);
    FZoomBox->setCurrentIndex(index >= 0 ? index : FZoomBox->findData(FitWidth));
}

void TReportPreview::SaveSettings() const
{
    if (FSettingsFile.isEmpty())
        return;
    try {
        TIniFile settings(FSettingsFile);
        const bool maximized = isMaximized();
        WriteSetting(settings, Settings::PreviewMaximized, maximized ? 1 : 0);
        // The size of a maximized or full-screen window is not stored, so the last normal size
        // remains in the settings for the next time.
        if (!maximized && !isFullScreen()) {
            WriteSetting(settings, Settings::PreviewWidth, width());
            WriteSetting(settings, Settings::PreviewHeight, height());
        }
        WriteSettingText(settings, Settings::PreviewZoom, QString::number(FZoom));
    } catch (const Exception &) {
        // Window geometry is a convenience; an unwritable settings file must not stop closing the preview.
    }
}

void TReportPreview::closeEvent(QCloseEvent *Event)
{
    SaveSettings();
    QDialog::closeEvent(Event);
}

// Handles the keys that the focused widget leaves over. Home and End turn pages only together with
// Ctrl; otherwise they go on to the dialog.
void TReportPreview::keyPressEvent(QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_PageDown:
        ShowPage(FPage + 1);
        return;
    case Qt::Key_PageUp:
        ShowPage(FPage - 1);
        return;
    case Qt::Key_Home:
        if (Event->modifiers() & Qt::ControlModifier) {
            ShowPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (Event->modifiers() & Qt::ControlModifier) {
            ShowPage(FReport->PageCount() - 1);
            return;
        }
        break;
    case Qt::Key_Escape:
        // In full screen, Escape returns to the normal window first. Otherwise the base class gets
        // the key and closes the dialog.
        if (isFullScreen()) {
            ToggleFullScreen();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(Event);
}

bool TReportPreview::eventFilter(QObject *Watched, QEvent *Event)
{
    // The fitting scales follow the room the page has.
    if (Watched == FScroll->viewport() && Event->type() == QEvent::Resize && FZoom < 0)
        Render();
    // Ctrl with the wheel zooms and the event is consumed, so the page does not scroll as well; a
    // plain wheel turn goes on to the scroll area.
    if (Watched == FScroll->viewport() && Event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(Event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            ZoomStep(wheel->angleDelta().y() > 0);
            return true;
        }
    }
    // Of the page's events only those of the mouse buttons and moves concern the tools.
    auto *mouse = Watched == FPageView ? dynamic_cast<QMouseEvent *>(Event) : nullptr;
    if (!mouse)
        return QDialog::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
        if (FTool == ZoomTool) {
            // The point clicked stays under the mouse.
            const QPointF fraction(mouse->position().x() / std::max(1, FPageView->width()),
                                   mouse->position().y() / std::max(1, FPageView->height()));
            const QPoint inView = FPageView->mapTo(FScroll->viewport(), mouse->position().toPoint());
            // The right button or Shift zooms out, other clicks zoom in. The page is redrawn
            // within this call, so the label already has its new size in the lines below, while
            // fraction and inView still describe the moment of the click.
            ZoomStep(!(mouse->button() == Qt::RightButton || (mouse->modifiers() & Qt::ShiftModifier)));
            // With a click at 200 of 800 pixels the fraction is 0.25. If that point lay at 150 in
            // the viewport and the label is now 1200 wide, the bar goes to 300 - 150 = 150.
            FScroll->horizontalScrollBar()->setValue(int(fraction.x() * FPageView->width()) - inView.x());
            FScroll->verticalScrollBar()->setValue(int(fraction.y() * FPageView->height()) - inView.y());
            return true;
        }
        if (mouse->button() == Qt::LeftButton) {
            FDragging = true;
            // Global positions are used because the label itself moves under the mouse while
            // scrolling, which would distort positions measured within it.
            FDragStart = mouse->globalPosition().toPoint();
            FDragScroll = QPoint(FScroll->horizontalScrollBar()->value(), FScroll->verticalScrollBar()->value());
            FPageView->setCursor(Qt::ClosedHandCursor);
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (FDragging) {
            // The distance is taken from the start of the drag and applied to the scroll values
            // saved there, so rounding or reaching an edge does not add up over many moves.
            const QPoint moved = mouse->globalPosition().toPoint() - FDragStart;
            FScroll->horizontalScrollBar()->setValue(FDragScroll.x() - moved.x());
            FScroll->verticalScrollBar()->setValue(FDragScroll.y() - moved.y());
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // Dragging starts only with the hand tool, so its open hand is the cursor to go back to.
        if (FDragging) {
            FDragging = false;
            FPageView->setCursor(Qt::OpenHandCursor);
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(Watched, Event);
}
