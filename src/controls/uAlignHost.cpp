// Edge docking of child widgets and the splitter bar between docked children (see uAlignHost.h).
#include "controls/uAlignHost.h"

#include "controls/htmlcolors.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Docking and share are kept as dynamic properties of the child itself, so they follow it to
// another parent, and each change sends it a DynamicPropertyChange event, from which a splitter
// bar refreshes its cursor.
const char *const AlignProperty = "AlignHostAlign";
const char *const ShareSizeProperty = "AlignHostShareSize";
const char *const ShareReferenceProperty = "AlignHostShareReference";

// The far edge of a docked child along its edge's axis, as the order of its edge reads it.
int EdgeKey(const QWidget *W, TAlign Align)
{
    switch (Align) {
    case TAlign::Top:
        return W->y();
    case TAlign::Bottom:
        return W->y() + W->height();
    case TAlign::Left:
        return W->x();
    case TAlign::Right:
        return W->x() + W->width();
    default:
        // Client children all get the same key, so InsertBefore never puts one ahead of another
        // and they keep the container's child order.
        return 0;
    }
}

// True when C goes before E: top and left children by their smaller coordinate (ties: the earlier child first);
// bottom and right children by their larger far edge (ties: the later child first, nearer the edge).
bool InsertBefore(const QWidget *C, const QWidget *E, TAlign Align)
{
    // The comparison includes equality so that a later child goes in front of an equal one. Two
    // bottom children both ending at y 100 are therefore taken in reverse child order, while two
    // top children at the same y keep theirs.
    if (Align == TAlign::Bottom || Align == TAlign::Right)
        return EdgeKey(C, Align) >= EdgeKey(E, Align);
    return EdgeKey(C, Align) < EdgeKey(E, Align);
}

// The docked, not hidden children of Container with the given alignment, in the order they take their edge.
std::vector<QWidget *> DockedChildren(QWidget *Container, TAlign Align, const QObject *Leaving = nullptr)
{
    std::vector<QWidget *> Result;
    for (QObject *Child : Container->children()) {
        QWidget *Widget = qobject_cast<QWidget *>(Child);
        // isHidden() is true for a child that is hidden itself, not for one that merely waits for
        // its parent to be shown, so a container can be arranged before it is on screen. Leaving
        // is still in the child list while it is being destroyed and has to be passed over.
        if (!Widget || Child == Leaving || Widget->isWindow() || Widget->isHidden() || GetAlign(Widget) != Align)
            continue;
        // Insertion sort: the child goes in front of the first one it precedes. Top children at y
        // 40, 0 and 40 come out as second, first, third.
        auto Place = Result.begin();
        while (Place != Result.end() && !InsertBefore(Widget, *Place, Align))
            ++Place;
        Result.insert(Place, Widget);
    }
    return Result;
}

int Clamped(int Value, int Minimum)
{
    return std::max(Value, std::max(Minimum, 0));
}

bool Sideways(const QWidget *W)
{
    const TAlign Align = GetAlign(W);
    return Align == TAlign::Left || Align == TAlign::Right;
}

// The size a docked child takes along its edge's axis: its share of the window when it has one, else its own.
int DockedSize(const QWidget *W)
{
    const int Share = WindowShareSize(W);
    if (Share >= 0)
        return Share;
    return Sideways(W) ? W->width() : W->height();
}

} // namespace

void SetAlign(QWidget *Control, TAlign Align)
{
    if (!Control)
        return;
    // The value must be stored before the host is asked to arrange, because Realign reads it back
    // from the child. Setting None arranges too, so that the remaining children close the gap. A
    // control without a parent just keeps the value.
    Control->setProperty(AlignProperty, int(Align));
    if (QWidget *Parent = Control->parentWidget(); Parent && !Control->isWindow())
        TAlignHost::Of(Parent)->Realign();
}

TAlign GetAlign(const QWidget *Control)
{
    if (!Control)
        return TAlign::None;
    const QVariant Value = Control->property(AlignProperty);
    return Value.isValid() ? TAlign(Value.toInt()) : TAlign::None;
}

void SetWindowShare(QWidget *Control, int Size, int Reference)
{
    // Reference later becomes a divisor, so zero or less is refused and the old share stays.
    // Nothing is arranged here; the share takes effect at the next Realign.
    if (!Control || Reference <= 0)
        return;
    Control->setProperty(ShareSizeProperty, std::max(Size, 0));
    Control->setProperty(ShareReferenceProperty, Reference);
}

void ClearWindowShare(QWidget *Control)
{
    if (!Control)
        return;
    // Setting an invalid QVariant removes a dynamic property, after which WindowShareSize answers
    // -1 and the child's own size counts again.
    Control->setProperty(ShareSizeProperty, QVariant());
    Control->setProperty(ShareReferenceProperty, QVariant());
}

int WindowExtent(const QWidget *Control)
{
    const QWidget *Window = Control->window();
    return Sideways(Control) ? Window->width() : Window->height();
}

int WindowShareSize(const QWidget *Control)
{
    const QVariant Size = Control ? Control->property(ShareSizeProperty) : QVariant();
    const int Reference = Control ? Control->property(ShareReferenceProperty).toInt() : 0;
    if (!Size.isValid() || Reference <= 0)
        return -1;
    const int Minimum = Sideways(Control) ? Control->minimumWidth() : Control->minimumHeight();
    // A size at or below the minimum is returned unscaled, so a growing window does not reopen a
    // collapsed child; Realign still raises it to the minimum.
    if (Size.toInt() <= Minimum)
        return Size.toInt();
    // A share of 200 at reference 800 gives 300 in a window of 1200. It is computed from the
    // stored pair each time, so rounding does not build up over many resizes.
    return int(std::lround(double(Size.toInt()) * WindowExtent(Control) / Reference));
}

TAlignHost::TAlignHost(QWidget *Container) : QObject(Container), FContainer(Container)
{
    setObjectName(QStringLiteral("AlignHost"));
    // The host is a child of its container, which is how Find locates it and how it gets deleted.
    // The filter reports children added later; those already there are watched by the loop below.
    Container->installEventFilter(this);
    for (QObject *Child : Container->children())
        Watch(Child);
}

TAlignHost *TAlignHost::Of(QWidget *Container)
{
    if (TAlignHost *Host = Find(Container))
        return Host;
    return new TAlignHost(Container);
}

TAlignHost *TAlignHost::Find(const QWidget *Container)
{
    // The search stops at direct children, or the host of a nested container would be taken for
    // this one's.
    return Container ? Container->findChild<TAlignHost *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TAlignHost::Watch(QObject *Child)
{
    // The host is in the container's child list itself and must not watch itself.
    if (Child == this || !Child->isWidgetType())
        return;
    Child->installEventFilter(this);
    connect(Child, &QObject::destroyed, this, [this](QObject *Gone) {
        // The connection outlasts a move to another parent, so the destruction of a child that has
        // left is ignored.
        if (Gone->parent() != FContainer)
            return;
        // destroyed is emitted while the child is still listed by its parent. FLeaving keeps it
        // out of this arrangement, so its neighbours take its room.
        FLeaving = Gone;
        Realign();
        FLeaving = nullptr;
    });
}

void TAlignHost::DisableAlign()
{
    ++FDisabled;
}

void TAlignHost::EnableAlign()
{
    // A surplus call leaves the counter at zero and arranges nothing.
    if (FDisabled > 0 && --FDisabled == 0)
        Realign();
}

void TAlignHost::Realign()
{
    // Each setGeometry below may send a Resize event back through eventFilter; FAligning keeps
    // that from starting a nested arrangement.
    if (FDisabled > 0 || FAligning)
        return;
    FAligning = true;
    ++FAlignCount;
    // Room is what is still free, and each docked child cuts its strip off it. The order of the
    // loops decides the corners: top and bottom children span the full width, left and right ones
    // get the height between them.
    QRect Room = FContainer->contentsRect();
    for (QWidget *W : DockedChildren(FContainer, TAlign::Top, FLeaving)) {
        // The size is not limited to Room. When the docked children need more than there is, Room
        // turns negative and later children get zero for their other dimension through std::max.
        const int H = Clamped(DockedSize(W), W->minimumHeight());
        W->setGeometry(Room.left(), Room.top(), std::max(Room.width(), 0), H);
        Room.setTop(Room.top() + H);
    }
    for (QWidget *W : DockedChildren(FContainer, TAlign::Bottom, FLeaving)) {
        const int H = Clamped(DockedSize(W), W->minimumHeight());
        // QRect::bottom() is the last row inside, hence the + 1. With rows 0 to 99 free and H 20,
        // the child starts at 80 and Room then ends at 79.
        W->setGeometry(Room.left(), Room.bottom() + 1 - H, std::max(Room.width(), 0), H);
        Room.setBottom(Room.bottom() - H);
    }
    for (QWidget *W : DockedChildren(FContainer, TAlign::Left, FLeaving)) {
        const int Wd = Clamped(DockedSize(W), W->minimumWidth());
        W->setGeometry(Room.left(), Room.top(), Wd, std::max(Room.height(), 0));
        Room.setLeft(Room.left() + Wd);
    }
    for (QWidget *W : DockedChildren(FContainer, TAlign::Right, FLeaving)) {
        const int Wd = Clamped(DockedSize(W), W->minimumWidth());
        W->setGeometry(Room.right() + 1 - Wd, Room.top(), Wd, std::max(Room.height(), 0));
        Room.setRight(Room.right() - Wd);
    }
    for (QWidget *W : DockedChildren(FContainer, TAlign::Client, FLeaving))
        W->setGeometry(Room.left(), Room.top(), std::max(Room.width(), 0), std::max(Room.height(), 0));
    FAligning = false;
}

bool TAlignHost::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FContainer) {
        switch (Event->type()) {
        case QEvent::Resize:
            Realign();
            break;
        case QEvent::ChildAdded: {
            QObject *Child = static_cast<QChildEvent *>(Event)->child();
            Watch(Child);
            // A child just being constructed has no alignment yet and waits for SetAlign; one
            // moved here from another parent brings its own.
            if (Child->isWidgetType() && GetAlign(static_cast<QWidget *>(Child)) != TAlign::None)
                Realign();
            break;
        }
        case QEvent::ChildRemoved:
            // The removed child may be partly destroyed, so its alignment is not read and the loss
            // of any widget arranges.
            if (static_cast<QChildEvent *>(Event)->child()->isWidgetType())
                Realign();
            break;
        default:
            break;
        }
        return false;
    }
    // The filter stays installed on a child that moved elsewhere; the parent check drops its
    // events.
    if (Watched->isWidgetType() && Watched->parent() == FContainer) {
        switch (Event->type()) {
        // These two events report a child's own show or hide, even while the container is not on
        // screen.
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            if (GetAlign(static_cast<QWidget *>(Watched)) != TAlign::None)
                Realign();
            break;
        case QEvent::Resize:
            // A docked child resized from outside keeps its new size along its axis, its
            // neighbours move up, and its other dimension is set back to the room.
            if (!FAligning && GetAlign(static_cast<QWidget *>(Watched)) != TAlign::None)
                Realign();
            break;
        default:
            break;
        }
    }
    // The filter only observes: every event goes on to its receiver.
    return false;
}

TAlignSplitter::TAlignSplitter(QWidget *Parent) : QWidget(Parent)
{
    // Qt skips erasing the background, so paintEvent has to fill the whole bar.
    setAttribute(Qt::WA_OpaquePaintEvent);
    UpdateCursor();
}

bool TAlignSplitter::Vertical() const
{
    const TAlign Align = GetAlign(this);
    return Align == TAlign::Top || Align == TAlign::Bottom;
}

void TAlignSplitter::UpdateCursor()
{
    setCursor(Vertical() ? Qt::SplitVCursor : Qt::SplitHCursor);
}

QWidget *TAlignSplitter::ResizeControl() const
{
    QWidget *Container = parentWidget();
    const TAlign Align = GetAlign(this);
    if (!Container || Align == TAlign::None || Align == TAlign::Client)
        return nullptr;
    QWidget *Best = nullptr;
    int BestEdge = 0;
    for (QWidget *W : DockedChildren(Container, Align)) {
        if (W == this || qobject_cast<TAlignSplitter *>(W))
            continue;
        // The distance from the sibling's inner edge to the bar, in the direction of the bar's edge.
        int Edge = 0;
        switch (Align) {
        case TAlign::Top:
            Edge = y() - (W->y() + W->height());
            break;
        case TAlign::Bottom:
            Edge = W->y() - (y() + height());
            break;
        case TAlign::Left:
            Edge = x() - (W->x() + W->width());
            break;
        default:
            Edge = W->x() - (x() + width());
            break;
        }
        // A sibling on the outer side gives a clearly negative distance and is skipped; -1
        // tolerates an overlap of one pixel. For a top bar at y 100, siblings ending at 100 and 40
        // give 0 and 60, so the first is chosen.
        if (Edge >= -1 && (!Best || Edge < BestEdge)) {
            Best = W;
            BestEdge = Edge;
        }
    }
    return Best;
}

void TAlignSplitter::MoveBy(int Delta)
{
    // During a drag the control found at the press is kept, so the bar cannot switch to another
    // sibling midway.
    QWidget *Control = FDragControl ? FDragControl.data() : ResizeControl();
    QWidget *Container = parentWidget();
    if (!Control || !Container || Delta == 0)
        return;
    const TAlign Align = GetAlign(this);
    const bool Vert = Vertical();
    // Room the client children have now: what a docked child may grow by.
    int Free = Vert ? Container->contentsRect().height() : Container->contentsRect().width();
    // All docked children on this axis count, the bar and the control included. In a container 500
    // high with children of 200, 5 and 95, Free is 200 and the first can grow to 400.
    for (QObject *Child : Container->children()) {
        QWidget *W = qobject_cast<QWidget *>(Child);
        if (!W || W->isWindow() || W->isHidden())
            continue;
        const TAlign A = GetAlign(W);
        if (Vert && (A == TAlign::Top || A == TAlign::Bottom))
            Free -= W->height();
        else if (!Vert && (A == TAlign::Left || A == TAlign::Right))
            Free -= W->width();
    }
    const int Size = Vert ? Control->height() : Control->width();
    // For bottom and right bars the control lies beyond the bar, so moving down or right shrinks
    // it: a Delta of 10 gives a Grow of -10.
    const int Grow = (Align == TAlign::Top || Align == TAlign::Left) ? Delta : -Delta;
    const int Minimum = Vert ? Control->minimumHeight() : Control->minimumWidth();
    const int NewSize = std::clamp(Size + Grow, std::max(Minimum, 0), Size + std::max(Free, 0));
    if (NewSize == Size)
        return;
    // The user's division is kept as the share of the window the control has now.
    if (WindowShareSize(Control) >= 0)
        SetWindowShare(Control, NewSize, WindowExtent(Control));
    // The new share has to be stored by now: the Resize event of this call can run Realign, which
    // would put the control back to its old share.
    if (Vert)
        Control->resize(Control->width(), NewSize);
    else
        Control->resize(NewSize, Control->height());
    // A control not on screen gets no Resize event yet, so the arrangement is asked for
    // explicitly.
    if (TAlignHost *Host = TAlignHost::Find(Container))
        Host->Realign();
}

void TAlignSplitter::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    Painter.fillRect(rect(), HTMLColorToQColor(HTMLColorByName(QStringLiteral("clwindow"))));
    Painter.setPen(HTMLColorToQColor(LineColor));
    if (Vertical())
        Painter.drawLine(0, height() / 2, width() - 1, height() / 2);
    else
        Painter.drawLine(width() / 2, 0, width() / 2, height() - 1);
}

void TAlignSplitter::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    FDragControl = ResizeControl();
    // Global coordinates are needed because the bar itself moves under the mouse during the drag.
    FDragStart = Event->globalPosition().toPoint();
    FDragStartSize = FDragControl ? (Vertical() ? FDragControl->height() : FDragControl->width()) : 0;
}

void TAlignSplitter::mouseMoveEvent(QMouseEvent *Event)
{
    if (!FDragControl || !(Event->buttons() & Qt::LeftButton))
        return;
    const QPoint Moved = Event->globalPosition().toPoint() - FDragStart;
    const int Wanted = Vertical() ? Moved.y() : Moved.x();
    const int Size = Vertical() ? FDragControl->height() : FDragControl->width();
    const TAlign Align = GetAlign(this);
    // MoveBy works from the current size: turn the total move since the press into the step still to do.
    const int Done = (Align == TAlign::Top || Align == TAlign::Left) ? Size - FDragStartSize : FDragStartSize - Size;
    // With a start size of 100, a mouse 30 pixels down and a top control now at 120, Done is 20
    // and the step is 10. If the control stopped at its minimum, the mouse must first come back to
    // the bar before it moves again.
    MoveBy(Wanted - Done);
}

void TAlignSplitter::mouseReleaseEvent(QMouseEvent *)
{
    FDragControl = nullptr;
}

bool TAlignSplitter::event(QEvent *Event)
{
    // SetAlign arrives here as a property change, which is when the cursor can follow the new
    // direction.
    if (Event->type() == QEvent::DynamicPropertyChange)
        UpdateCursor();
    return QWidget::event(Event);
}
