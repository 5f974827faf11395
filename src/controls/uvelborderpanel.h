// TVelBorderPanel: a panel with a one-pixel coloured frame (an error colour on demand), an optional tiled background,
// a centred mini-HTML caption and an optional resize strip along its bottom (TSizeDragPanel).
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QWidget>
#include <functional>

class TVelBorderPanel;

// The resize strip: 5 pixels high along the bottom of its panel; dragging it resizes the panel.
class TSizeDragPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int StripHeight = 5;

    explicit TSizeDragPanel(TVelBorderPanel *Panel);

    bool Dragging() const { return FDragging; }

protected:
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;

private:
    TVelBorderPanel *FPanel;
    QPoint FStartPoint; // where the drag began, in screen coordinates
    QSize FStartSize;   // the panel's size then
    QPoint FLastPoint;
    bool FDragging = false;
    bool FInMove = false;
};

class TVelBorderPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool ShowError READ ShowError WRITE SetShowError)
    Q_PROPERTY(bool DrawPattern READ DrawPattern WRITE SetDrawPattern)
    Q_PROPERTY(bool SizeDrag READ SizeDrag WRITE SetSizeDrag)

public:
    // Frame colours, 0xBBGGRR.
    static constexpr unsigned FrameColor = 0xF9BEA0;
    static constexpr unsigned ErrorFrameColor = 0xA2A2F9;

    explicit TVelBorderPanel(QWidget *Parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    bool ShowError() const { return FShowError; }
    // Takes effect at the next repaint.
    void SetShowError(bool Value) { FShowError = Value; }
    bool DrawPattern() const { return FDrawPattern; }
    void SetDrawPattern(bool Value);
    bool SizeDrag() const { return FSizeDrag; }
    void SetSizeDrag(bool Value);

    TSizeDragPanel *SizeDragPanel() const { return FSizeDragPanel; }

    // While the strip resizes the panel, and once when such a drag ends.
    std::function<void(TVelBorderPanel *Sender)> OnSizeDrag;
    std::function<void(TVelBorderPanel *Sender)> OnAfterSizeDrag;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    QString FCaption;
    bool FShowError = false;
    bool FDrawPattern = false;
    bool FSizeDrag = false;
    QImage FTile;
    TSizeDragPanel *FSizeDragPanel;
};

// The background tile "VelBorderPanel_TILE".
QImage VelBorderPanelTile();
