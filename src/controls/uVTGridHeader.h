// The grid's header: flat cells in a light grey with a bottom line and separators, and small sort triangles.
#pragma once

#include <QHeaderView>

class TVTGrid;

class TVTGridHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit TVTGridHeader(TVTGrid &Grid);

    static QColor BackgroundColor() { return QColor(249, 249, 249); }
    static QColor LineColor() { return QColor(211, 211, 211); }
    // The keys held down at the mouse release that clicked a section (Shift or Ctrl join a column to the sort).
    Qt::KeyboardModifiers ClickModifiers() const { return FClickModifiers; }
    // True when the section's title does not fit its width and is drawn cut with "…" (its tool tip then shows it).
    bool TitleElided(int LogicalIndex) const;

signals:
    // A mouse button was released on the header (the end of a column resize or move).
    void MouseReleased();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void paintSection(QPainter *Painter, const QRect &Rect, int LogicalIndex) const override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    QSize sizeHint() const override;

private:
    TVTGrid &FGrid;
    Qt::KeyboardModifiers FClickModifiers;
};
