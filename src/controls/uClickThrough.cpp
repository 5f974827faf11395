// Clicks through a passive overlay (see uClickThrough.h).
#include "controls/uClickThrough.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QWheelEvent>

// The new object is a QObject child of Overlay, so the caller has nothing to delete. A null
// Overlay gives null and watches nothing.
TClickThrough *TClickThrough::Install(QWidget *Overlay, const QList<QWidget *> &Controls)
{
    return Overlay ? new TClickThrough(Overlay, Controls) : nullptr;
}

TClickThrough::TClickThrough(QWidget *Overlay, const QList<QWidget *> &Controls) : QObject(Overlay), FOverlay(Overlay)
{
    // The control list must be complete before Watch runs, since Watch compares against it.
    // QPointer turns a control deleted early into null.
    for (QWidget *Control : Controls)
        FControls << QPointer<QWidget>(Control);
    Watch(Overlay);
}

// Stopping at a listed control also skips its subtree, so everything inside it keeps its own
// events.
void TClickThrough::Watch(QWidget *Widget)
{
    for (const QPointer<QWidget> &Control : FControls)
        if (Control == Widget)
            return;
    Widget->installEventFilter(this);
    for (QWidget *Child : Widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        Watch(Child);
}

// childAt passes over widgets that are transparent for mouse events, so the overlay takes that
// attribute just for the lookup and then gets its former value back. Without it the lookup would
// find the overlay itself and the event would come back into this filter.
QWidget *TClickThrough::Beneath(const QPointF &Global) const
{
    QWidget *Window = FOverlay->window();
    const bool Transparent = FOverlay->testAttribute(Qt::WA_TransparentForMouseEvents);
    FOverlay->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget *Widget = Window->childAt(Window->mapFromGlobal(Global.toPoint()));
    FOverlay->setAttribute(Qt::WA_TransparentForMouseEvents, Transparent);
    return Widget ? Widget : Window;
}

bool TClickThrough::eventFilter(QObject *, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::ChildAdded:
        // Children added after Install are watched too, even one meant as a control, because
        // FControls is filled once.
        if (auto *Child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(Event)->child()))
            Watch(Child);
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto *Mouse = static_cast<QMouseEvent *>(Event);
        if (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick)
            FPressed = Beneath(Mouse->globalPosition());
        // Moves without a press are the overlay's own (its cursor, its tool tip).
        QPointer<QWidget> Target = FPressed;
        // The pressed widget may have been deleted since the press; the event then stays with the
        // overlay.
        if (!Target)
            return false;
        if (Event->type() == QEvent::MouseButtonRelease)
            FPressed = nullptr;
        // Positions are local to the receiver, so the event is rebuilt from the global point.
        QMouseEvent Copy(Event->type(), Target->mapFromGlobal(Mouse->globalPosition()),
                         Target->window()->mapFromGlobal(Mouse->globalPosition()), Mouse->globalPosition(),
                         Mouse->button(), Mouse->buttons(), Mouse->modifiers(), Mouse->pointingDevice());
        QApplication::sendEvent(Target, &Copy);
        return true;
    }
    case QEvent::Wheel: {
        auto *Wheel = static_cast<QWheelEvent *>(Event);
        // The wheel looks up its target anew each time, independent of FPressed.
        QWidget *Target = Beneath(Wheel->globalPosition());
        QWheelEvent Copy(Target->mapFromGlobal(Wheel->globalPosition()), Wheel->globalPosition(), Wheel->pixelDelta(),
                         Wheel->angleDelta(), Wheel->buttons(), Wheel->modifiers(), Wheel->phase(), Wheel->inverted(),
                         Wheel->source(), Wheel->pointingDevice());
        QApplication::sendEvent(Target, &Copy);
        return true;
    }
    default:
        return false;
    }
}
