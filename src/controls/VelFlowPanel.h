// TVelFlowPanel: a panel that lays its children out left to right in rows and fits its height to them.
#pragma once

#include <QRect>
#include <QVector>
#include <QWidget>

class TVelFlowPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TVelFlowPanel(QWidget *Parent = nullptr);

    // Space between neighbouring children, across and down.
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);

    // Places the visible children in rows within the panel's width; then, when some child is visible, the panel's
    // height becomes the largest bottom edge among them. Runs by itself when the panel or a child changes.
    void AlignControls();
    // Where the visible children go (in child order) for a panel Width pixels wide.
    QVector<QRect> FlowRects(int Width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    QVector<QWidget *> VisibleChildren() const;

    int FSpacing = 0;
    bool FAligning = false;
};
