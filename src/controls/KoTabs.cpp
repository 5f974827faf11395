// The tab strip's tabs, geometry, hit test, mouse handling, tab menu and dragging between strips.
#include "controls/KoTabs.h"

#include "controls/htmlcolors.h"
#include "controls/htmldrawing.h"
#include "controls/htmlmarkup.h"
#include "controls/htmlqtcanvas.h"
#include "controls/qtplaintext.h"

#include <QActionGroup>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>

namespace
{

// Keeps a strip's tabs in order and turns mouse and drag events into changes of that list. Tab
// rectangles are recalculated from the current settings on each geometry query, and HitTest turns
// a point into a tab index or a negative code on which the mouse handlers act. A press activates a
// tab, so a drag that follows moves the active tab: MoveActiveTab within the strip, or a Qt drag
// that ends in DropTabFrom of the receiving strip. Owners learn of changes through callbacks,
// which run in the middle of these methods and may change the tabs themselves.
const QString TabMimeType = QStringLiteral("application/x-catalog-tab-strip");

// The strips alive now, so that a drop can tell a strip from a stale address.
std::vector<TKoTabs *> &LiveStrips()
{
    static std::vector<TKoTabs *> Strips;
    return Strips;
}

// The drag data holds the source strip's address as decimal text. The number is only compared with
// the strips in LiveStrips and never turned into a pointer, so a strip destroyed during the drag
// gives nullptr.
TKoTabs *StripOf(const QMimeData *Data)
{
    if (!Data || !Data->hasFormat(TabMimeType))
        return nullptr;
    bool Ok = false;
    const auto Address = Data->data(TabMimeType).toULongLong(&Ok);
    if (!Ok)
        return nullptr;
    for (TKoTabs *Strip : LiveStrips())
        if (reinterpret_cast<quintptr>(Strip) == Address)
            return Strip;
    return nullptr;
}

// The number format of TabNumPrefix: "%d" (or "%s", "%u") takes the number, "%%" is a "%"; the text is never handed
// to a printf-like function.
QString FormatNumber(const QString &Format, int Number)
{
    QString Out;
    for (qsizetype I = 0; I < Format.size(); ++I) {
        const QChar C = Format.at(I);
        // The size test keeps a "%" at the very end as plain text. An unknown pair such as "%x" is
        // copied unchanged too; with number 3, "%d: " becomes "3: ".
        if (C == '%' && I + 1 < Format.size()) {
            const QChar Next = Format.at(I + 1);
            if (Next == '%') {
                Out += '%';
                ++I;
                continue;
            }
            if (Next == 'd' || Next == 's' || Next == 'u') {
                Out += QString::number(Number);
                ++I;
                continue;
            }
        }
        Out += C;
    }
    return Out;
}

} // namespace

TKoTabs::TKoTabs(QWidget *Parent) : QWidget(Parent)
{
    // Pairs with the removal in the destructor; a strip missing from this list could not be found
    // as the source of a drop.
    LiveStrips().push_back(this);
    resize(400, 35);
    QFont Font(QStringLiteral("Tahoma"));
    Font.setPointSize(8);
    setFont(Font);
    QPalette Palette = palette();
    Palette.setColor(QPalette::WindowText, HTMLColorToQColor(0xE0E0E0));
    setPalette(Palette);
    // Without tracking, Qt reports moves only while a button is down, and the hover index and
    // OnTabOver would not follow the mouse.
    setMouseTracking(true);
    setAcceptDrops(true);
    // Qt no longer clears the background before painting, so the paint code has to cover the whole
    // strip.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TKoTabs::~TKoTabs()
{
    auto &Strips = LiveStrips();
    Strips.erase(std::remove(Strips.begin(), Strips.end(), this), Strips.end());
}

// Looks the colours up once and stores them; a strip already on screen needs update() afterwards.
void TKoTabs::UseWindowColors()
{
    ColorBg = HTMLColorByName(QStringLiteral("clwindow"));
    ColorTabActive = HTMLColorByName(QStringLiteral("clwindow"));
    ColorBorderActive = HTMLColorByName(QStringLiteral("clactiveborder"));
    ColorBorderPassive = HTMLColorByName(QStringLiteral("clactiveborder"));
    ColorTabPassive = HTMLColorByName(QStringLiteral("clbtnface"));
    ColorTabOver = HTMLColorByName(QStringLiteral("clbtnface"));
}

int TKoTabs::AddTab(int Index, const QString &Caption, QObject *Object, bool Modified, TColor Color)
{
    auto Tab = std::make_unique<TKoTabData>();
    Tab->Caption = Caption;
    Tab->Object = Object;
    Tab->Modified = Modified;
    Tab->Color = Color;
    // Any index outside the present tabs means append. Inserting at or before the active index
    // leaves that number naming a different tab until the owner calls SetTabIndex.
    if (Index < 0 || Index >= TabCount())
        Index = TabCount();
    FTabs.insert(FTabs.begin() + Index, std::move(Tab));
    update();
    if (OnTabMove)
        OnTabMove(this, -1, Index);
    return Index;
}

bool TKoTabs::RemoveTab(int Index, bool WithEvent, bool AllowCancel)
{
    if (WithEvent && OnTabClose) {
        bool CanClose = true;
        // CanContinue starts as AllowCancel and counts only when that is true. A handler that
        // clears just CanClose keeps the tab but still gets the result true, so a run of closings
        // goes on to the next tab.
        bool CanContinue = AllowCancel;
        OnTabClose(this, Index, CanClose, CanContinue);
        if (AllowCancel && !CanContinue)
            return false;
        if (!CanClose)
            return true;
    }
    // Checked after the handler, which may have removed tabs itself and left Index out of range.
    if (Index < 0 || Index >= TabCount())
        return true;
    FTabs.erase(FTabs.begin() + Index);
    // Keeps the same tab active when an earlier one goes: with tab 2 active, removing tab 0
    // selects 1. Removing the active last tab selects its left neighbour; removing an active tab
    // further left selects the one that slides into its place. Removing the only tab leaves index
    // 0, and SetTabIndex then does nothing.
    if (Index < FTabIndex || (Index == FTabIndex && FTabIndex > 0 && FTabIndex >= TabCount()))
        SetTabIndex(FTabIndex - 1);
    else if (Index == FTabIndex)
        SetTabIndex(FTabIndex);
    if (FIndexUnderMouse >= TabCount())
        FIndexUnderMouse = hitNone;
    update();
    if (FTabs.empty() && OnTabEmpty)
        OnTabEmpty(this);
    if (OnTabMove)
        OnTabMove(this, Index, -1);
    return true;
}

void TKoTabs::ClearTabs()
{
    // FTabIndex keeps its old number, so an owner that refills the strip should choose a tab with
    // SetTabIndex.
    FTabs.clear();
}

void TKoTabs::SetTabIndex(int Index)
{
    if (Index < 0 || Index >= TabCount())
        return;
    FTabIndex = Index;
    update();
    // Fires even when the index was already active; RemoveTab relies on this to announce a new tab
    // under an unchanged number.
    if (OnTabClick)
        OnTabClick(this);
}

TKoTabData *TKoTabs::GetTabData(int Index)
{
    return Index >= 0 && Index < TabCount() ? FTabs[Index].get() : nullptr;
}

int TKoTabs::PlusWidth() const
{
    return TabShowPlus ? fontMetrics().horizontalAdvance(TabShowPlusText) + 2 * TabIndentLeft + TabAngle : 0;
}

int TKoTabs::TabWidth()
{
    // An empty strip reports the last width calculated, which also avoids dividing by zero below.
    if (FTabs.empty())
        return FTabWidth;
    const int Room =
        width() - PlusWidth() - 2 * TabAngle - TabIndentInter - TabIndentInit - (TabShowMenu ? TabIndentArrowRight : 0);
    // With the default settings, a 400 pixel strip and no plus tab, Room is 400 - 10 - 4 - 20 =
    // 366. Two tabs would get 183 and are capped at 130, six get 61, and twenty would get 18 and
    // are raised to 20, so many tabs can run past the strip's edge.
    int Width = Room / TabCount() - TabIndentInter;
    if (Width < TabWidthMin)
        Width = TabWidthMin;
    else
        Width = std::min(Width, TabWidthMax);
    FTabWidth = Width;
    return Width;
}

std::vector<int> TKoTabs::CaptionTabWidths(int Room)
{
    const int Count = TabCount();
    std::vector<int> Natural(size_t(Count), 0);
    for (int I = 0; I < Count; ++I) {
        // Repeats the mode test of CloseButtonShown without its minimum width, because that test
        // needs the width being worked out here.
        const int Close = TabShowClose == 1 || (TabShowClose == 2 && I == FTabIndex) ? TabIndentXRight : 0;
        Natural[size_t(I)] = std::clamp(CaptionWidth(I) + 2 * TabAngle + 2 * TabIndentLeft + Close + 1, TabWidthMin,
                                        std::max(TabWidthMin, TabWidthMax));
    }
    // The narrowest tabs first: each keeps its width while it is no wider than an even share of what is left.
    std::vector<int> Order(static_cast<size_t>(Count));
    for (int I = 0; I < Count; ++I)
        Order[size_t(I)] = I;
    std::sort(Order.begin(), Order.end(), [&](int A, int B) { return Natural[size_t(A)] < Natural[size_t(B)]; });
    std::vector<int> Widths(size_t(Count), 0);
    int Left = Room;
    for (int K = 0; K < Count; ++K) {
        const int I = Order[size_t(K)];
        // With Room 200 and natural widths 40, 130 and 100, the first share is 66 and the 40
        // stays; 160 is left, so the 100 gets 80 and the 130 gets the last 80. The share never
        // drops below TabWidthMin, so the sum may exceed Room.
        const int Share = std::max(TabWidthMin, Left / (Count - K));
        Widths[size_t(I)] = std::min(Natural[size_t(I)], Share);
        Left -= Widths[size_t(I)];
    }
    return Widths;
}

void TKoTabs::CalcTabRects()
{
    const int Width = TabWidth();
    std::vector<int> Widths;
    if (TabWidthByCaption && !FTabs.empty()) {
        const int Room = width() - PlusWidth() - 2 * TabAngle - TabIndentInter - TabIndentInit -
                         (TabShowMenu ? TabIndentArrowRight : 0) - TabCount() * TabIndentInter;
        Widths = CaptionTabWidths(Room);
    }
    int X = TabIndentInit + TabAngle;
    for (size_t I = 0; I < FTabs.size(); ++I) {
        const int Left = X + TabIndentInter;
        const int W = Widths.empty() ? Width : Widths[I];
        FTabs[I]->Rect = QRect(Left, TabIndentTop, W, TabHeight);
        X = Left + W;
    }
}

int TKoTabs::CaptionWidth(int Index)
{
    const QString Caption = TabCaptionText(Index);
    if (Caption.isEmpty())
        return 0;
    // The font is part of the key, so a font change does not return old widths; the control
    // character separates the two parts.
    const QString Key = font().key() + QChar(1) + Caption;
    const auto Known = FCaptionWidths.constFind(Key);
    if (Known != FCaptionWidths.constEnd())
        return *Known;
    THTMLQtCanvas Canvas(font(), this, clBlack);
    THTMLDrawParams Params;
    Params.ImageList = Images;
    Params.MeasureOnly = true;
    Params.WordWrap = false;
    THTMLDrawResult Result;
    DrawHTMLText(Canvas, Caption, QRect(0, 0, CaptionPictureWidth, CaptionPictureHeight), Params, Result);
    if (FCaptionWidths.size() > 1000)
        FCaptionWidths.clear();
    FCaptionWidths.insert(Key, Result.Width);
    return Result.Width;
}

QRect TKoTabs::CaptionArea(int Index)
{
    // Must come before CloseButtonShown, which reads the tab's Rect when TabWidthByCaption is set.
    // For a first tab at x 9 and 130 wide with a close button, the defaults give a caption from 20
    // to 118, 98 pixels wide.
    CalcTabRects();
    const TKoTabData *Tab = GetTabData(Index);
    if (!Tab)
        return QRect();
    const int Close = CloseButtonShown(Index) ? TabIndentXRight : 0;
    const int Left = Tab->Rect.x() + TabAngle + TabIndentLeft;
    const int Right = Tab->Rect.x() + Tab->Rect.width() - TabAngle - TabIndentLeft - Close;
    return QRect(Left, Tab->Rect.y(), std::max(0, Right - Left), Tab->Rect.height());
}

QString TKoTabs::TabToolTip(int Index)
{
    if (!GetTabData(Index) || CaptionWidth(Index) <= CaptionArea(Index).width())
        return QString();
    // The plain caption turns escaped characters back into markup: it is shown as plain text.
    return QtPlainText(HTMLPlainText(TabCaptionText(Index)).simplified());
}

bool TKoTabs::event(QEvent *Event)
{
    if (Event->type() == QEvent::ToolTip) {
        auto *Help = static_cast<QHelpEvent *>(Event);
        const int Index = HitTest(Help->pos());
        const QString Tip = Index >= 0 ? TabToolTip(Index) : QString();
        // Hides a tip still showing from another tab when the mouse is now over a caption that
        // fits or over no tab.
        if (Tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(Help->globalPos(), Tip, this, TabRect(Index));
        return true;
    }
    return QWidget::event(Event);
}

QRect TKoTabs::TabRect(int Index)
{
    CalcTabRects();
    const TKoTabData *Tab = GetTabData(Index);
    return Tab ? Tab->Rect : QRect();
}

QRect TKoTabs::PlusRect()
{
    CalcTabRects();
    const int Left =
        FTabs.empty() ? TabIndentInit + TabAngle : FTabs.back()->Rect.x() + FTabs.back()->Rect.width() + TabIndentInter;
    const int Width = fontMetrics().horizontalAdvance(TabShowPlusText) + 2 * TabIndentLeft + 2 * TabAngle;
    return QRect(Left, TabIndentTop, Width, TabHeight);
}

QRect TKoTabs::CloseButtonRect(int Index)
{
    CalcTabRects();
    const TKoTabData *Tab = GetTabData(Index);
    if (!Tab)
        return QRect();
    const int Right = Tab->Rect.x() + Tab->Rect.width();
    // For a tab at x 9 and 130 wide the defaults give 139 - 5 - 10 - 6 = 118, just where the
    // caption area ends.
    const int Left = Right - TabAngle - TabIndentXRight - TabIndentXSize / 2;
    const int Top = (Tab->Rect.y() + Tab->Rect.y() + Tab->Rect.height()) / 2 - TabIndentXSize / 2 + 1;
    return QRect(Left, Top, TabIndentXSize, TabIndentXSize);
}

QRect TKoTabs::MenuArrowRect() const
{
    return QRect(width() - TabIndentArrowRight, TabIndentTop, TabIndentArrowRight, TabHeight);
}

bool TKoTabs::CloseButtonShown(int Index)
{
    if (!GetTabData(Index))
        return false;
    const bool Wanted = TabShowClose == 1 || (TabShowClose == 2 && Index == FTabIndex);
    // With TabWidthByCaption this uses the Rect of the last CalcTabRects, so callers calculate the
    // rectangles first, directly or through HitTest.
    return Wanted && (TabWidthByCaption ? FTabs[size_t(Index)]->Rect.width() : TabWidth()) >= CloseButtonMinTabWidth;
}

int TKoTabs::HitTest(QPoint Point)
{
    CalcTabRects();
    // Tested before the tabs, since tabs held at their minimum width can reach under the arrow.
    if (TabShowMenu && MenuArrowRect().contains(Point))
        return hitMenuArrow;
    for (int I = 0; I < TabCount(); ++I) {
        const QRect &Rect = FTabs[I]->Rect;
        // The rectangles run from left to right, so no later tab can contain the point.
        if (Rect.x() > Point.x())
            break;
        if (Rect.contains(Point))
            return I;
    }
    if (TabShowPlus && PlusRect().contains(Point))
        return hitPlus;
    return hitNone;
}

QString TKoTabs::TabCaptionText(int Index) const
{
    if (Index < 0 || Index >= TabCount())
        return QString();
    const TKoTabData &Tab = *FTabs[Index];
    // With TabNumPrefix "%d. ", a modified first tab "Cart" reads "*1. Cart".
    return (Tab.Modified ? TabShowModifiedText : QString()) + FormatNumber(TabNumPrefix, Index + 1) + Tab.Caption;
}

void TKoTabs::ShowTabMenu()
{
    if (FTabs.empty())
        return;
    bool CanShow = true;
    if (OnTabMenu)
        OnTabMenu(this, CanShow);
    if (!CanShow)
        return;
    if (!FTabMenu) {
        FTabMenu = new QMenu(this);
        FTabMenu->setObjectName(QStringLiteral("TabMenu"));
    }
    // The items are rebuilt at each opening, so the index each one captures below matches the tabs
    // as they stand then.
    FTabMenu->clear();
    auto *Group = new QActionGroup(FTabMenu);
    for (int I = 0; I < TabCount(); ++I) {
        // Menu texts use "&" for their own shortcut letters.
        QString Text = HTMLPlainText(FTabs[I]->Caption);
        Text.replace('&', QLatin1String("&&"));
        QAction *Item = FTabMenu->addAction(Text);
        Item->setCheckable(true);
        Item->setChecked(I == FTabIndex);
        Group->addAction(Item);
        connect(Item, &QAction::triggered, this, [this, I] { SetTabIndex(I); });
    }
    FTabMenu->popup(mapToGlobal(MenuArrowRect().bottomLeft() + QPoint(0, 1)));
}

void TKoTabs::mousePressEvent(QMouseEvent *Event)
{
    const QPoint Point = Event->position().toPoint();
    if (Event->button() == Qt::MiddleButton) {
        const int Index = HitTest(Point);
        if (TabMiddleClickClose && Index >= 0)
            RemoveTab(Index, true, true);
        return;
    }
    if (Event->button() != Qt::LeftButton && Event->button() != Qt::RightButton)
        return;
    FPressPoint = Point;
    FPressed = true;
    const int Index = HitTest(Point);
    if (Index == hitMenuArrow) {
        // A menu or a plus handler may take the release, so the press is ended here; otherwise
        // later moves could start a drag.
        FPressed = false;
        FIndexUnderMouse = hitNone;
        update();
        ShowTabMenu();
    } else if (Index == hitPlus) {
        FPressed = false;
        FIndexUnderMouse = hitNone;
        update();
        if (OnTabPlusClick)
            OnTabPlusClick(this);
    } else if (Index >= 0 && CloseButtonShown(Index) && CloseButtonRect(Index).contains(Point)) {
        RemoveTab(Index, true, true);
    } else {
        // A right press activates the tab too, before OnTabRightClick fires on release. hitNone is
        // negative and SetTabIndex ignores it.
        SetTabIndex(Index);
    }
}

void TKoTabs::mouseDoubleClickEvent(QMouseEvent *Event)
{
    // Qt sends this event in place of the second press, so it is handled as a press first; the
    // flag then tells the following release to act as a double click.
    mousePressEvent(Event);
    FDoubleClick = true;
}

void TKoTabs::mouseMoveEvent(QMouseEvent *Event)
{
    const QPoint Point = Event->position().toPoint();
    FMousePoint = Point;
    const int Index = HitTest(Point);
    FIndexUnderMouse = Index;
    FDropIndex = Index;
    if (OnTabOver)
        OnTabOver(this, Index);
    // With a threshold of 10, a move of 11 pixels in either direction starts the drag.
    if (FPressed && TabDragEnabled && !FTabs.empty() && !FDragging &&
        (std::abs(Point.x() - FPressPoint.x()) > DragThreshold ||
         std::abs(Point.y() - FPressPoint.y()) > DragThreshold))
        FDragging = true;
    update();
    if (FDragging && TabDragOutEnabled && !rect().contains(Point))
        StartDragOut();
}

void TKoTabs::mouseReleaseEvent(QMouseEvent *Event)
{
    const QPoint Point = Event->position().toPoint();
    FPressed = false;
    FPressPoint = QPoint();
    unsetCursor();
    if (FDragging) {
        FDragging = false;
        // A release over no tab passes a negative index, which MoveActiveTab takes as the end of
        // the strip.
        MoveActiveTab(FDropIndex);
        update();
        return;
    }
    const int Index = HitTest(Point);
    if (FDoubleClick) {
        FDoubleClick = false;
        if (TabDoubleClickClose && Index >= 0)
            RemoveTab(Index, true, true);
        else if (TabDoubleClickPlus && Index < 0 && OnTabPlusClick)
            OnTabPlusClick(this);
    } else if (Event->button() == Qt::RightButton && Index >= 0 && OnTabRightClick) {
        OnTabRightClick(this, Point.x(), Point.y(), Index);
    }
}

void TKoTabs::leaveEvent(QEvent *Event)
{
    FIndexUnderMouse = hitNone;
    FMousePoint = QPoint(-1, -1);
    update();
    QWidget::leaveEvent(Event);
}

void TKoTabs::MoveActiveTab(int ToIndex)
{
    if (FTabs.empty())
        return;
    if (ToIndex < 0 || ToIndex >= TabCount())
        ToIndex = TabCount() - 1;
    const int FromIndex = FTabIndex;
    if (ToIndex == FromIndex || FromIndex < 0 || FromIndex >= TabCount())
        return;
    auto Tab = std::move(FTabs[FromIndex]);
    FTabs.erase(FTabs.begin() + FromIndex);
    // ToIndex is the final position, counted after the removal: moving A of A B C D to 2 gives B C
    // A D. The same tab stays active, so OnTabClick is not fired.
    FTabs.insert(FTabs.begin() + ToIndex, std::move(Tab));
    FTabIndex = ToIndex;
    update();
    if (OnTabMove)
        OnTabMove(this, FromIndex, ToIndex);
}

void TKoTabs::StartDragOut()
{
    auto *Data = new QMimeData;
    Data->setData(TabMimeType, QByteArray::number(reinterpret_cast<quintptr>(this)));
    auto *Drag = new QDrag(this);
    Drag->setMimeData(Data);
    // Blocks until the drag ends. The receiving strip removes the tab from this one in
    // DropTabFrom, so the result is not needed here.
    Drag->exec(Qt::MoveAction);
    // The drag took the release: whatever it did, this strip's own drag is over.
    FPressed = false;
    FDragging = false;
    FIndexUnderMouse = hitNone;
    update();
}

bool TKoTabs::AcceptsTabFrom(const TKoTabs *Source) const
{
    // The flags are those of the receiving strip; the source checked its own before the drag
    // began. Source may be this strip itself.
    return Source && TabDragEnabled && TabDragOutEnabled;
}

void TKoTabs::DropTabFrom(TKoTabs *Source, QPoint Point)
{
    if (!Source || !TabDragEnabled)
        return;
    const TKoTabData *Moved = Source->GetTabData(Source->TabIndex());
    if (!Moved)
        return;
    if (Source == this) {
        MoveActiveTab(HitTest(Point));
        return;
    }
    const TKoTabData Copy = *Moved;
    const int At = HitTest(Point);
    // A drop on the plus tab, the arrow or empty space appends the tab.
    const int NewIndex = AddTab(At >= 0 ? At : -1, Copy.Caption, Copy.Object, Copy.Modified, Copy.Color);
    // The page moves along only if it is a child of the source strip's parent; it then becomes a
    // child of this strip's parent.
    if (auto *Page = qobject_cast<QWidget *>(Copy.Object);
        Page && parentWidget() && Page->parentWidget() == Source->parentWidget()) {
        // setParent hides a widget, so its state is noted first and restored after. isHidden is
        // used because isVisible is also false when merely a parent is hidden.
        const bool Shown = !Page->isHidden();
        Page->setParent(parentWidget());
        Page->setVisible(Shown);
    }
    // Removed without OnTabClose, because the tab is moved and not closed; the source still fires
    // its other events.
    Source->RemoveTab(Source->TabIndex(), false, false);
    SetTabIndex(NewIndex);
}

void TKoTabs::dragEnterEvent(QDragEnterEvent *Event)
{
    // Qt sends no moves and no drop to a widget that ignores the enter event.
    if (AcceptsTabFrom(StripOf(Event->mimeData())))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TKoTabs::dragMoveEvent(QDragMoveEvent *Event)
{
    if (AcceptsTabFrom(StripOf(Event->mimeData()))) {
        Event->acceptProposedAction();
        FDropIndex = HitTest(Event->position().toPoint());
    } else {
        Event->ignore();
    }
}

void TKoTabs::dropEvent(QDropEvent *Event)
{
    // The source is looked up again at each drag event, as it may have been destroyed since the
    // last one.
    TKoTabs *Source = StripOf(Event->mimeData());
    if (!AcceptsTabFrom(Source)) {
        Event->ignore();
        return;
    }
    Event->acceptProposedAction();
    DropTabFrom(Source, Event->position().toPoint());
}
