// TKoTabs: the program's tab strip. Trapezoid tabs drawn by the strip itself with mini-HTML captions, an optional
// "plus" tab, close buttons, a menu arrow listing every tab, reordering by dragging and moving tabs between strips.
#pragma once

#include "controls/htmlcolors.h"

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QPainter;
class TImageList;

// One tab. The attached object (typically the page the tab stands for) is not owned.
struct TKoTabData {
    QString Caption; // mini-HTML
    QObject *Object = nullptr;
    TColor Color = clNone;
    bool Modified = false;
    QRect Rect; // computed at each paint
};

class TKoTabs : public QWidget
{
    Q_OBJECT

public:
    // What a draw event is about.
    enum TElement {
        teBackground = 0,
        teActiveTab = 1,
        tePassiveTab = 2,
        tePassiveTabOver = 3,
        tePlusTab = 4,
        tePlusTabOver = 5,
        teCloseButton = 6,
        teCloseButtonOver = 7
    };
    // Hit-test results besides tab indexes.
    static constexpr int hitNone = -1;
    static constexpr int hitPlus = -2;
    static constexpr int hitMenuArrow = -3;
    // Tabs narrower than this show no close button.
    static constexpr int CloseButtonMinTabWidth = 55;
    // A press must move further than this before it drags a tab.
    static constexpr int DragThreshold = 10;
    // Width of the picture captions are drawn into; a longer caption is cut by the caption area.
    static constexpr int CaptionPictureWidth = 600;
    static constexpr int CaptionPictureHeight = 60;

    explicit TKoTabs(QWidget *Parent = nullptr);
    ~TKoTabs() override;

    // The strip in the window's colours: the background and the active tab as the window, the passive and hovered
    // tabs as buttons, the borders as active borders.
    void UseWindowColors();

    // Settings; owners set them right after creating the strip (call update() when changing them later).
    TImageList *Images = nullptr; // pictures of "IDX:" in captions
    TColor ColorBg = 0x000000;
    TColor ColorDrop = 0x6060E0;
    TColor ColorBorderActive = 0xA0A0A0;
    TColor ColorBorderPassive = 0xA07070;
    TColor ColorTabActive = 0x808080;
    TColor ColorTabPassive = 0x786868;
    TColor ColorTabOver = 0xA08080;
    TColor ColorFontModified = 0xA00000;
    TColor ColorCloseBg = clNone; // clNone or clDefault: the tab's fill
    TColor ColorCloseBgOver = 0x6060E0;
    TColor ColorCloseBorderOver = 0x6060E0;
    TColor ColorCloseX = 0xC0C0C0;
    TColor ColorCloseXOver = 0xFFFFFF;
    TColor ColorArrow = 0x999999;
    TColor ColorArrowOver = 0xE0E0E0;
    bool TabBottom = false; // tabs hang from a base line at the top
    int TabAngle = 5;
    int TabHeight = 24;
    int TabWidthMin = 20;
    int TabWidthMax = 130;
    QString TabNumPrefix; // "%d" in it becomes the tab's 1-based number
    int TabIndentDropI = 4;
    int TabIndentInter = 0;
    int TabIndentInit = 4;
    int TabIndentLeft = 6;
    int TabIndentTop = 5;
    int TabIndentXRight = 10;
    int TabIndentXInner = 3;
    int TabIndentXSize = 12;
    int TabIndentColor = 3;
    int TabIndentArrowSize = 4;
    int TabIndentArrowLeft = 4;
    int TabIndentArrowRight = 20;
    int TabShowClose = 1; // 0 never, 1 every tab, 2 the active tab only
    bool TabShowPlus = true;
    QString TabShowPlusText = QStringLiteral(" + ");
    QString TabShowModifiedText = QStringLiteral("*");
    bool TabShowMenu = true;
    bool TabShowBorderActiveLow = false;
    bool TabShowEntireColor = false;
    bool TabMiddleClickClose = false;
    bool TabDoubleClickClose = true;
    bool TabDoubleClickPlus = false;
    bool TabDragEnabled = true;
    bool TabDragOutEnabled = true;
    // Each tab as wide as its caption needs (within TabWidthMin and TabWidthMax) instead of all alike; when the strip
    // has too little room for that, the short captions keep their width and the long ones share the rest.
    bool TabWidthByCaption = false;

    // Events; each gets the strip as sender.
    std::function<void(TKoTabs *Sender)> OnTabClick;
    std::function<void(TKoTabs *Sender)> OnTabPlusClick;
    std::function<void(TKoTabs *Sender, int TabIndex, bool &CanClose, bool &CanContinue)> OnTabClose;
    std::function<void(TKoTabs *Sender, bool &CanShow)> OnTabMenu;
    using TDrawEvent = std::function<void(TKoTabs *Sender, TElement Element, int TabIndex, QPainter &Painter,
                                          const QRect &Rect, bool &CanDraw)>;
    TDrawEvent OnTabDrawBefore;
    TDrawEvent OnTabDrawAfter;
    std::function<void(TKoTabs *Sender)> OnTabEmpty;
    std::function<void(TKoTabs *Sender, int TabIndex)> OnTabOver;
    std::function<void(TKoTabs *Sender, int FromIndex, int ToIndex)> OnTabMove;
    std::function<void(TKoTabs *Sender, int X, int Y, int TabIndex)> OnTabRightClick;

    int TabCount() const { return int(FTabs.size()); }
    int TabIndex() const { return FTabIndex; }
    // Inserts a tab at a valid index or appends it; returns its index. Fires OnTabMove(-1, index). The active
    // index stays as it was: owners call SetTabIndex afterwards.
    int AddTab(int Index, const QString &Caption, QObject *Object = nullptr, bool Modified = false,
               TColor Color = clNone);
    // Removes a tab; with WithEvent OnTabClose may keep it (CanClose) or, with AllowCancel, stop a run of closings
    // (CanContinue: the result is false then). Fires OnTabClick for the tab that becomes active, OnTabEmpty when
    // none is left and OnTabMove(index, -1).
    bool RemoveTab(int Index, bool WithEvent, bool AllowCancel);
    // Frees every tab; no repaint and no events.
    void ClearTabs();
    // Makes a valid index active, repaints and fires OnTabClick; an invalid index changes nothing.
    void SetTabIndex(int Index);
    // The tab of a valid index, else nullptr.
    TKoTabData *GetTabData(int Index);

    // Geometry, as painting computes it.
    int TabWidth();
    int PlusWidth() const;
    QRect TabRect(int Index);
    QRect PlusRect();
    QRect CloseButtonRect(int Index);
    QRect MenuArrowRect() const;
    bool CloseButtonShown(int Index);
    // Tab index under a point, or hitMenuArrow, hitPlus, hitNone.
    int HitTest(QPoint Point);
    // The caption as drawn: modified mark, number, caption.
    QString TabCaptionText(int Index) const;
    // The width the caption takes when drawn whole, and the room its tab leaves it.
    int CaptionWidth(int Index);
    QRect CaptionArea(int Index);
    // A caption wider than its room is drawn elided (an ellipsis at its end) and its whole text is the tab's tool
    // tip; empty when the caption fits.
    QString TabToolTip(int Index);

    // The tab menu, created when the arrow opens it first.
    QMenu *TabMenu() const { return FTabMenu; }
    // Opens the tab menu below the menu arrow (as a click on the arrow does).
    void ShowTabMenu();

    int IndexUnderMouse() const { return FIndexUnderMouse; }
    int DropIndex() const { return FDropIndex; }
    bool Dragging() const { return FDragging; }

    // Dragging between strips: whether a tab of Source may be dropped here, and the drop of Source's active tab at
    // Point (a point of this strip).
    bool AcceptsTabFrom(const TKoTabs *Source) const;
    void DropTabFrom(TKoTabs *Source, QPoint Point);

    QSize sizeHint() const override { return QSize(400, 35); }

protected:
    bool event(QEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dragMoveEvent(QDragMoveEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;

private:
    void CalcTabRects();
    void MoveActiveTab(int ToIndex);
    void StartDragOut();
    // Drawing (KoTabsPaint.cpp).
    bool DrawBefore(QPainter &Painter, TElement Element, int Index, const QRect &Rect);
    void DrawAfter(QPainter &Painter, TElement Element, int Index, const QRect &Rect);
    // A tab (Index -1: the plus tab) with its fill, sides and top, and its bottom edge (clNone: in the fill).
    void DrawTab(QPainter &Painter, int Index, const QRect &Rect, TColor Fill, TColor SideColor, TColor BottomColor);
    // The caption of tab Index (-1: the plus tab) in its area.
    void DrawCaption(QPainter &Painter, int Index, const QString &Text, const QRect &Area, TColor FontColor,
                     TColor Fill, bool Elided);
    // The natural width of each tab (TabWidthByCaption) fitted into Room.
    std::vector<int> CaptionTabWidths(int Room);
    void DrawCloseButton(QPainter &Painter, int Index, TColor Fill);
    void DrawMenuArrow(QPainter &Painter);
    void DrawDropMark(QPainter &Painter);

    std::vector<std::unique_ptr<TKoTabData>> FTabs;
    int FTabIndex = 0;
    int FIndexUnderMouse = hitNone;
    int FDropIndex = hitNone;
    bool FPressed = false;
    QPoint FPressPoint;
    QPoint FMousePoint{-1, -1};
    bool FDoubleClick = false;
    bool FDragging = false;
    int FTabWidth = 0;
    QHash<QString, int> FCaptionWidths; // measured captions of the present font
    QMenu *FTabMenu = nullptr;
};
