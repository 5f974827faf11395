// Edge docking of child widgets: each docked child sticks to an edge of its parent, in the order of its coordinate
// along that edge, and client children fill what the docked ones leave; and the splitter bar that resizes the docked
// child next to it.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

// Where a child docks in its parent.
enum class TAlign { None, Top, Bottom, Left, Right, Client };

// Docks Control in its parent (creating the parent's host when it has none) and arranges the parent. The value
// stays with the control when it moves to another parent.
void SetAlign(QWidget *Control, TAlign Align);
TAlign GetAlign(const QWidget *Control);

// A docked child may keep its share of the window, as the regions of a desktop window grow and shrink with it: Size
// pixels at the window extent Reference along the child's axis (the top-level window's width for left and right
// children, its height for top and bottom ones). Whenever its container is arranged, such a child is sized to
// Size x the window's extent now / Reference; a child whose Size is at most its minimum size stays at that minimum,
// so a collapsed region stays collapsed. A splitter bar that resizes the child gives it its share anew.
void SetWindowShare(QWidget *Control, int Size, int Reference);
void ClearWindowShare(QWidget *Control);
// The size the share gives the child now; -1 when it has none.
int WindowShareSize(const QWidget *Control);
// The window's extent along a child's axis: the width of its top-level window for a left or right child, else the
// height.
int WindowExtent(const QWidget *Control);

// Arranges the docked children of one container, whenever the container is resized or a child is shown, hidden,
// resized, docked, added or removed:
// - top children from the container's top down, in the order of their top coordinate (ties: the earlier child
//   first); bottom children from the bottom up, the lowest bottom edge first (ties: the later child first); then left
//   children from the left, in the order of their left coordinate, and right children from the right, the rightmost
//   right edge first, both in the height the top and bottom children leave;
// - every client child gets all that is left (the one raised last lies on top);
// - docked children keep their own height (top, bottom) or width (left, right), or the size their share of the window
//   gives them (SetWindowShare), at least their minimum size;
//   hidden children and children that are not docked are left where they are.
// So the coordinates a child has when the container is arranged decide its place among the children of its edge.
// Resizes of a container or child that is not on screen are seen when it is shown; until then Realign arranges.
class TAlignHost : public QObject
{
    Q_OBJECT

public:
    // The host of Container, created at the first call.
    static TAlignHost *Of(QWidget *Container);
    // The host of Container, null when it has none.
    static TAlignHost *Find(const QWidget *Container);

    QWidget *Container() const { return FContainer; }

    // While disabled (nestable) nothing is arranged; enabling the last level arranges once.
    void DisableAlign();
    void EnableAlign();
    bool AlignDisabled() const { return FDisabled > 0; }

    // Arranges the children now (nothing while disabled).
    void Realign();
    // Number of arrangements done so far (for tests and diagnostics).
    int AlignCount() const { return FAlignCount; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    explicit TAlignHost(QWidget *Container);
    void Watch(QObject *Child);

    QWidget *FContainer;
    int FDisabled = 0;
    bool FAligning = false;
    int FAlignCount = 0;
    const QObject *FLeaving = nullptr; // a child being destroyed
};

// A bar docked like the control it resizes: dragging it changes the height (top, bottom) or width (left, right) of the
// nearest visible sibling docked to the same edge on the bar's inner side, down to that sibling's minimum size and
// never past the container's room. Drawn as a one-pixel grey line along its middle on the window colour.
class TAlignSplitter : public QWidget
{
    Q_OBJECT

public:
    // The line's colour, 0xBBGGRR.
    static constexpr unsigned LineColor = 0xDADADA;
    static constexpr int DefaultThickness = 5;

    explicit TAlignSplitter(QWidget *Parent);

    // The sibling a drag resizes now; null when there is none.
    QWidget *ResizeControl() const;
    // Moves the bar by Delta pixels along its axis, as a drag does (for keyboard-less tests and programs).
    void MoveBy(int Delta);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    bool event(QEvent *Event) override;

private:
    bool Vertical() const; // docked top or bottom: the bar lies horizontally and moves up and down
    void UpdateCursor();

    QPointer<QWidget> FDragControl;
    int FDragStartSize = 0;
    QPoint FDragStart;
};
