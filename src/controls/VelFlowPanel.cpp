// The flow panel's row layout and its height fitting.
#include "controls/VelFlowPanel.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>

TVelFlowPanel::TVelFlowPanel(QWidget *Parent) : QWidget(Parent) {}

// A negative value counts as 0, and the children are placed anew at once.
void TVelFlowPanel::SetSpacing(int Value)
{
    FSpacing = qMax(0, Value);
    AlignControls();
}

QVector<QWidget *> TVelFlowPanel::VisibleChildren() const
{
    QVector<QWidget *> Result;
    // isHidden, unlike isVisible, does not depend on the panel being on screen, so the layout also
    // works before it is shown. Child windows such as dialogs take no room.
    for (QObject *Child : children())
        if (auto *Widget = qobject_cast<QWidget *>(Child); Widget && !Widget->isWindow() && !Widget->isHidden())
            Result.append(Widget);
    return Result;
}

// Only calculates, from the children's present sizes. With Width 100, spacing 5 and children 40 x
// 20, 50 x 30 and 30 x 10, the results start at (0, 0), (45, 0) and (0, 35).
QVector<QRect> TVelFlowPanel::FlowRects(int Width) const
{
    QVector<QRect> Rects;
    int X = 0, Y = 0, RowHeight = 0;
    for (QWidget *Child : VisibleChildren()) {
        const QSize Size = Child->size();
        // A child that does not fit starts a new row, unless it is the first of its row.
        if (X > 0 && X + Size.width() > Width) {
            X = 0;
            Y += RowHeight + FSpacing;
            RowHeight = 0;
        }
        Rects.append(QRect(QPoint(X, Y), Size));
        X += Size.width() + FSpacing;
        RowHeight = qMax(RowHeight, Size.height());
    }
    return Rects;
}

int TVelFlowPanel::heightForWidth(int Width) const
{
    int Bottom = 0;
    for (const QRect &Rect : FlowRects(Width))
        Bottom = qMax(Bottom, Rect.y() + Rect.height());
    // Without visible children the present height stands, so the panel does not collapse.
    return Bottom > 0 ? Bottom : height();
}

QSize TVelFlowPanel::sizeHint() const
{
    return QSize(width(), heightForWidth(width()));
}

void TVelFlowPanel::AlignControls()
{
    // Placing children and resizing the panel lead back here through eventFilter and resizeEvent;
    // the flag stops that recursion.
    if (FAligning)
        return;
    FAligning = true;
    const QVector<QWidget *> Children = VisibleChildren();
    // Matches Children index by index, as both come from VisibleChildren in the same order.
    const QVector<QRect> Rects = FlowRects(width());
    int Bottom = 0;
    for (int I = 0; I < Children.size(); ++I) {
        Children[I]->setGeometry(Rects[I]);
        Bottom = qMax(Bottom, Rects[I].y() + Rects[I].height());
    }
    // Only the height changes, so the rows just worked out for this width stay valid.
    if (Bottom > 0 && Bottom != height()) {
        resize(width(), Bottom);
        updateGeometry();
    }
    FAligning = false;
}

bool TVelFlowPanel::event(QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::ChildAdded:
        if (auto *Widget = qobject_cast<QWidget *>(static_cast<QChildEvent *>(Event)->child()))
            Widget->installEventFilter(this);
        [[fallthrough]];
    case QEvent::ChildRemoved:
        // Children are placed once they are complete, from the event loop.
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
        break;
    case QEvent::LayoutRequest:
        AlignControls();
        break;
    default:
        break;
    }
    return QWidget::event(Event);
}

bool TVelFlowPanel::eventFilter(QObject *Watched, QEvent *Event)
{
    // The filter is not removed from a child that leaves, so its parent is checked. The event
    // itself is passed on.
    if (Watched->parent() == this && !FAligning &&
        (Event->type() == QEvent::Show || Event->type() == QEvent::Hide || Event->type() == QEvent::Resize ||
         Event->type() == QEvent::ShowToParent || Event->type() == QEvent::HideToParent))
        AlignControls();
    return QWidget::eventFilter(Watched, Event);
}

void TVelFlowPanel::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    AlignControls();
}
