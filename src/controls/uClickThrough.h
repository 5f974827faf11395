// Clicks through a passive overlay: a notice that lies over the window for a while lets the clicks on its text reach
// the widget beneath it, as if it were not there; only its own controls keep their clicks.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class TClickThrough : public QObject
{
    Q_OBJECT

public:
    // Watches Overlay and each of its children but Controls (and theirs): a press, the moves and the release that
    // follow it, a double click and the wheel on them go to the widget under the pointer in the overlay's window.
    // Owned by Overlay.
    static TClickThrough *Install(QWidget *Overlay, const QList<QWidget *> &Controls = {});

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TClickThrough(QWidget *Overlay, const QList<QWidget *> &Controls);
    void Watch(QWidget *Widget);
    // The widget under the global point in the overlay's window, the overlay left out; the window when none.
    QWidget *Beneath(const QPointF &Global) const;

    QWidget *FOverlay;
    QList<QPointer<QWidget>> FControls;
    // The widget that took the last press, until its release.
    QPointer<QWidget> FPressed;
};
