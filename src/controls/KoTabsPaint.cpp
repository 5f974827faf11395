// The tab strip's painting: background and base line, the plus tab, passive tabs, the active tab, the menu arrow
// and the drop mark, each element announced to the owner's draw events.
#include "controls/KoTabs.h"

#include "controls/htmldrawing.h"
#include "controls/htmlqtcanvas.h"
#include "controls/uPaintedText.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>

namespace
{

// Gives an invalid QColor for clNone and clDefault, so the optional edge and box colours below
// pass through Or first.
QColor Q(TColor Color)
{
    return HTMLColorToQColor(Color);
}

// clNone and clDefault stand for the colour under them.
TColor Or(TColor Color, TColor Fallback)
{
    return Color == clNone || Color == clDefault ? Fallback : Color;
}

// Slopes are anti-aliased; level and upright lines are drawn plainly, one pixel longer.
void DrawEdge(QPainter &Painter, QPoint From, QPoint To, TColor Color)
{
    Painter.setPen(Q(Color));
    if (From.x() == To.x() || From.y() == To.y()) {
        Painter.setRenderHint(QPainter::Antialiasing, false);
        Painter.drawLine(From, To);
        Painter.drawPoint(To);
    } else {
        Painter.setRenderHint(QPainter::Antialiasing, true);
        // With anti-aliasing on, whole coordinates lie on pixel corners; the half-pixel shift runs
        // the slope through pixel centres, where it meets the plainly drawn edges.
        Painter.drawLine(QPointF(From) + QPointF(0.5, 0.5), QPointF(To) + QPointF(0.5, 0.5));
        Painter.setRenderHint(QPainter::Antialiasing, false);
    }
}

} // namespace

// Asks the owner whether the element's standard drawing should go ahead; without a handler it
// does. A refusal skips only that drawing: the callers still run DrawAfter for the element.
bool TKoTabs::DrawBefore(QPainter &Painter, TElement Element, int Index, const QRect &Rect)
{
    bool CanDraw = true;
    if (OnTabDrawBefore)
        OnTabDrawBefore(this, Element, Index, Painter, Rect, CanDraw);
    return CanDraw;
}

void TKoTabs::DrawAfter(QPainter &Painter, TElement Element, int Index, const QRect &Rect)
{
    // Needed only as an argument for the handler; its value is not read afterwards, since the
    // element is already painted.
    bool CanDraw = true;
    if (OnTabDrawAfter)
        OnTabDrawAfter(this, Element, Index, Painter, Rect, CanDraw);
}

// Paints back to front, so each later element covers what it overlaps: background, page area and
// base line, plus tab, passive tabs, active tab, and last the menu arrow and drop mark.
void TKoTabs::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    const QRect Client = rect();
    if (DrawBefore(Painter, teBackground, -1, Client))
        Painter.fillRect(Client, Q(ColorBg));
    DrawAfter(Painter, teBackground, -1, Client);

    // Must run before the loops below read the Rect stored in each tab.
    CalcTabRects();
    int BaseLine;
    if (!TabBottom) {
        // With TabIndentTop 5 and TabHeight 26 the base line lies at y = 31, and everything from
        // there down takes the active tab's colour, so that tab and page look like one surface.
        // With tabs at the bottom the band above them is filled instead.
        BaseLine = TabIndentTop + TabHeight;
        Painter.fillRect(QRect(0, BaseLine, width(), height() - BaseLine), Q(ColorTabActive));
    } else {
        BaseLine = TabIndentTop;
        Painter.fillRect(QRect(0, 0, width(), TabIndentTop), Q(ColorTabActive));
    }
    Painter.setPen(Q(ColorBorderActive));
    // Spans the full width; the active tab, painted later, can cover its own stretch of it.
    Painter.drawLine(0, BaseLine, width() - 1, BaseLine);

    if (TabShowPlus) {
        // Hover colours are held back during a drag, here and for the other elements.
        const bool Over = FIndexUnderMouse == hitPlus && !FDragging;
        const QRect Rect = PlusRect();
        const TElement Element = Over ? tePlusTabOver : tePlusTab;
        if (DrawBefore(Painter, Element, -1, Rect))
            DrawTab(Painter, -1, Rect, Over ? ColorTabOver : ColorTabPassive, ColorBorderPassive, ColorBorderActive);
        DrawAfter(Painter, Element, -1, Rect);
    }
    // Runs from last to first because slopes reach TabAngle pixels beyond a tab's Rect: where
    // neighbours overlap, the left one ends up on top. The active tab is left for later so that it
    // covers both neighbours.
    for (int I = TabCount() - 1; I >= 0; --I) {
        if (I == FTabIndex)
            continue;
        const bool Over = FIndexUnderMouse == I && !FDragging;
        const TElement Element = Over ? tePassiveTabOver : tePassiveTab;
        const QRect Rect = FTabs[I]->Rect;
        if (DrawBefore(Painter, Element, I, Rect))
            DrawTab(Painter, I, Rect, Over ? ColorTabOver : ColorTabPassive, ColorBorderPassive, ColorBorderActive);
        DrawAfter(Painter, Element, I, Rect);
    }
    if (const TKoTabData *Active = GetTabData(FTabIndex)) {
        // A bottom colour of clNone makes DrawTab draw the wide edge in the fill colour, which
        // opens the tab towards the page.
        if (DrawBefore(Painter, teActiveTab, FTabIndex, Active->Rect))
            DrawTab(Painter, FTabIndex, Active->Rect, ColorTabActive, ColorBorderActive,
                    TabShowBorderActiveLow ? ColorBorderActive : clNone);
        DrawAfter(Painter, teActiveTab, FTabIndex, Active->Rect);
    }
    if (TabShowMenu)
        DrawMenuArrow(Painter);
    DrawDropMark(Painter);
}

// Builds a trapezoid whose wide side faces the page. For a top tab with Rect (10, 5, 100 x 20) and
// TabAngle 4, the wide corners are (6, 25) and (114, 25), the narrow ones (14, 5) and (106, 5).
// Index -1 means the plus tab, which has no tab data and so no stripe or close button.
void TKoTabs::DrawTab(QPainter &Painter, int Index, const QRect &Rect, TColor Fill, TColor SideColor,
                      TColor BottomColor)
{
    if (Rect.x() >= width())
        return;
    const TKoTabData *Tab = GetTabData(Index);
    // The tab's own colour replaces the passed fill, hover and active colours included, and is
    // then also used behind the ellipsis and the close button.
    if (Tab && TabShowEntireColor && Tab->Color != clNone)
        Fill = Tab->Color;
    const int Left = Rect.x();
    const int Right = Rect.x() + Rect.width();
    const int NarrowY = TabBottom ? Rect.y() + Rect.height() : Rect.y();
    const int WideY = TabBottom ? Rect.y() : Rect.y() + Rect.height();
    const QPoint WideLeft(Left - TabAngle, WideY), NarrowLeft(Left + TabAngle, NarrowY);
    const QPoint NarrowRight(Right - TabAngle, NarrowY), WideRight(Right + TabAngle, WideY);

    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Q(Fill));
    Painter.drawPolygon(QPolygon({WideLeft, NarrowLeft, NarrowRight, WideRight}));
    Painter.setBrush(Qt::NoBrush);

    const bool Close = Tab && CloseButtonShown(Index);
    const int CaptionLeft = Left + TabAngle + TabIndentLeft;
    // The close button's room is taken off the right end only. With Left 10, Right 110, TabAngle
    // 4, TabIndentLeft 6 and TabIndentXRight 15, the caption runs from 20 to 85, or to 100 without
    // the button.
    const int CaptionRight = Right - TabAngle - TabIndentLeft - (Close ? TabIndentXRight : 0);
    const QString Caption = Tab ? TabCaptionText(Index) : TabShowPlusText;
    const TColor FontColor =
        Tab && Tab->Modified ? ColorFontModified : QColorToHTMLColor(palette().color(QPalette::WindowText));
    // A tool tip that is not empty is taken as the sign that the caption does not fit.
    const bool Elided = Tab && !TabToolTip(Index).isEmpty();
    DrawCaption(Painter, Index, Caption, QRect(CaptionLeft, Rect.y(), CaptionRight - CaptionLeft, Rect.height()),
                FontColor, Fill, Elided);

    // The edges follow the fill and the caption so that neither paints over them; the wide edge
    // comes last and settles the colour of the lower corners.
    DrawEdge(Painter, WideLeft, NarrowLeft, SideColor);
    DrawEdge(Painter, NarrowRight, WideRight, SideColor);
    DrawEdge(Painter, NarrowLeft, NarrowRight, SideColor);
    DrawEdge(Painter, WideLeft, WideRight, Or(BottomColor, Fill));

    if (Tab && Tab->Color != clNone) {
        // The stripe lies just inside the narrow edge: below it for top tabs, above it for bottom
        // tabs. Its width stops one pixel short of both narrow corners.
        const int StripeTop = TabBottom ? NarrowY - TabIndentColor : NarrowY + 1;
        Painter.fillRect(QRect(Left + TabAngle + 1, StripeTop, Right - Left - 2 * TabAngle - 1, TabIndentColor),
                         Q(Tab->Color));
    }
    if (Close)
        DrawCloseButton(Painter, Index, Fill);
}

// Lays the caption out twice: a measuring pass finds its height, then the drawing pass puts it at
// the centred position. Coordinates are relative to Area's top-left corner.
void TKoTabs::DrawCaption(QPainter &Painter, int Index, const QString &Text, const QRect &Area, TColor FontColor,
                          TColor Fill, bool Elided)
{
    if (Area.width() <= 0 || Text.isEmpty())
        return;
    // Clip, translation, font and pen are changed below; without the matching restore they would
    // carry over to the tab's edges and the following tabs.
    Painter.save();
    Painter.setClipRect(Area, Qt::IntersectClip);
    Painter.translate(Area.topLeft());
    Painter.setFont(font());
    Painter.setPen(Q(FontColor));
    THTMLQtCanvas Canvas(Painter, Fill);
    THTMLDrawParams Params;
    Params.ImageList = Images;
    Params.Owner = this;
    Params.MeasureOnly = true;
    Params.WordWrap = true;
    // One line is centred in the tab; a caption taller than a line (a large picture beside its text) is centred by
    // its own height, so that it is not cut at the tab's bottom.
    QRect Rect(0, 0, CaptionPictureWidth, CaptionPictureHeight);
    THTMLDrawResult Result;
    DrawHTMLText(Canvas, Text, Rect, Params, Result);
    // With TabHeight 26, a 14-pixel line starts at 6; a 32-pixel picture would give -3 and is held
    // at 0, so its top stays visible.
    const int Top = std::max(0, (TabHeight - std::max(Canvas.TextHeight(), Result.Height)) / 2);
    Rect = QRect(0, Top, CaptionPictureWidth, Result.Height);
    // The plus tab is not reported. The rectangles are in the translated coordinates, so the
    // report has to come before the painter is restored.
    if (PaintedTextListener && Index >= 0) {
        TPaintedText Painted;
        Painted.Painter = TTextPainter::Tab;
        Painted.Text = HTMLPlainText(Text);
        Painted.Room = QRect(QPoint(0, 0), Area.size());
        Painted.Painted = QRect(Rect.x() + 1, Rect.y(), Result.Width, Result.Height);
        Painted.Elided = Elided;
        Painted.Column = Index;
        ReportPaintedText(Painter, std::move(Painted));
    }
    Params.MeasureOnly = false;
    Params.WordWrap = false;
    DrawHTMLText(Canvas, Text, Rect, Params, Result);
    if (Elided) {
        // The end of a caption that does not fit gives way to an ellipsis; the tool tip holds the whole caption.
        const QString Ellipsis(QChar(0x2026));
        const int EllipsisWidth = Painter.fontMetrics().horizontalAdvance(Ellipsis) + 2;
        const QRect Mark(Area.width() - EllipsisWidth, 0, EllipsisWidth, Area.height());
        // Wipes out the end of the caption first, since the text beneath would otherwise show
        // through the ellipsis.
        Painter.fillRect(Mark, Q(Fill));
        Painter.setPen(Q(FontColor));
        Painter.drawText(Mark, int(Qt::AlignRight | Qt::AlignVCenter), Ellipsis);
    }
    Painter.restore();
}

void TKoTabs::DrawCloseButton(QPainter &Painter, int Index, TColor Fill)
{
    const QRect Box = CloseButtonRect(Index);
    // Being over the tab is not enough: the mouse must also be inside the box.
    const bool Over = FIndexUnderMouse == Index && !FDragging && Box.contains(FMousePoint);
    const TElement Element = Over ? teCloseButtonOver : teCloseButton;
    if (DrawBefore(Painter, Element, Index, Box)) {
        const TColor Back = Or(Over ? ColorCloseBgOver : ColorCloseBg, Fill);
        // Without the mouse over it, the border has the same colour as the box, so no outline
        // shows.
        const TColor Border = Or(Over ? ColorCloseBorderOver : ColorCloseBg, Fill);
        const TColor Cross = Over ? ColorCloseXOver : ColorCloseX;
        Painter.fillRect(Box, Q(Back));
        Painter.setPen(Q(Border));
        // A one-pixel pen draws the right and bottom sides one pixel beyond the rectangle's size;
        // the reduction keeps them inside Box.
        Painter.drawRect(Box.adjusted(0, 0, -1, -1));
        const int X1 = Box.left() + TabIndentXInner, Y1 = Box.top() + TabIndentXInner;
        const int X2 = Box.right() - TabIndentXInner, Y2 = Box.bottom() - TabIndentXInner;
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(Q(Cross));
        // Each stroke of the cross is a thin six-cornered band along a diagonal. For a 12 x 12 box
        // at 0 with TabIndentXInner 3, this one runs from (3, 3) to (8, 8), one pixel to either
        // side; the next mirrors it.
        Painter.drawPolygon(QPolygon({{X1, Y1}, {X1 + 1, Y1}, {X2, Y2 - 1}, {X2, Y2}, {X2 - 1, Y2}, {X1, Y1 + 1}}));
        Painter.drawPolygon(QPolygon({{X2, Y1}, {X2, Y1 + 1}, {X1 + 1, Y2}, {X1, Y2}, {X1, Y2 - 1}, {X2 - 1, Y1}}));
        Painter.setBrush(Qt::NoBrush);
    }
    DrawAfter(Painter, Element, Index, Box);
}

void TKoTabs::DrawMenuArrow(QPainter &Painter)
{
    const QRect Area = MenuArrowRect();
    const int Size = TabIndentArrowSize;
    const int X = Area.x() + Area.width() / 2;
    const int Y = Area.y() + (Area.height() - Size) / 2;
    const bool Over = FIndexUnderMouse == hitMenuArrow && !FDragging;
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Q(Over ? ColorArrowOver : ColorArrow));
    // Points down, twice as wide as high: for an area of 20 x 26 at (100, 0) and size 4 the
    // corners are (106, 11), (114, 11) and (110, 15).
    Painter.drawPolygon(QPolygon({{X - Size, Y}, {X + Size, Y}, {X, Y + Size}}));
    Painter.setBrush(Qt::NoBrush);
}

void TKoTabs::DrawDropMark(QPainter &Painter)
{
    if (!FDragging || FTabs.empty() || !rect().contains(FMousePoint))
        return;
    // A drop index outside the tabs stands for the last tab.
    const int DropTab = FDropIndex >= 0 && FDropIndex < TabCount() ? FDropIndex : TabCount() - 1;
    if (DropTab == FTabIndex)
        return;
    const QRect &Rect = FTabs[DropTab]->Rect;
    // The mark goes on the target's far side as seen from the active tab: the right edge when
    // moving right, the left edge when moving left.
    const int X = DropTab > FTabIndex ? Rect.x() + Rect.width() : Rect.x();
    const int From = X - TabIndentDropI / 2;
    // The integer division leaves 1 for an odd TabIndentDropI and 0 for an even one: 3 covers X -
    // 1 to X + 1, 4 covers X - 2 to X.
    const int To = X + TabIndentDropI - 2 * (TabIndentDropI / 2) + 1;
    Painter.fillRect(QRect(From, Rect.y(), To - From, Rect.height()), Q(ColorDrop));
}
