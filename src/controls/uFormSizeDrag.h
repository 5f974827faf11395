// The size grip of the program's popups: a strip with three diagonal strokes in its bottom-right corner; dragging
// it resizes the popup, whose top-left corner stays where it is.
#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>
#include <functional>

class TFormSizeDrag : public QWidget
{
    Q_OBJECT

public:
    static constexpr int GripHeight = 7;

    // A grip on Parent that resizes Target (Parent's window when none).
    explicit TFormSizeDrag(QWidget *Parent, QWidget *Target = nullptr);

    QWidget *Target() const;
    bool Dragging() const { return FDragging; }

    // Once when a drag ends, with the target's new size.
    std::function<void(TFormSizeDrag &Sender)> OnDragEnd;

protected:
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;

private:
    QWidget *FTarget;
    QPoint FStartPoint; // where the drag began, in screen coordinates
    QSize FStartSize;   // the target's size then
    QPoint FLastPoint;
    bool FDragging = false;
    bool FInMove = false;
};
