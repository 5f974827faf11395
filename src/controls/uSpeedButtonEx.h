// TSpeedButtonEx: the program's toolbar button. A glyph strip (up, disabled, down, exclusive and hot pictures) and an
// optional caption, flat or raised, hot tracking, grouped toggling with AllowAllUp, and a link to an action whose
// picture it takes when it has none.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QWidget>

class QAction;
class QShortcut;
class TCustomSpeedButtonEx;

// Where the glyph stands against the caption.
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive, bsHot };

// Where glyph and caption go inside a content area; sizes along and across the layout direction.
struct TSpeedButtonPlacement {
    QPoint Glyph;
    QPoint Caption;
    int Margin = 0;
    int Spacing = 0;
};

// Places a glyph of GlyphSize and a caption of CaptionSize (an empty size: not shown) in a Content-sized area.
// Margin and Spacing -1 mean automatic.
TSpeedButtonPlacement PlaceGlyphAndCaption(QSize Content, QSize GlyphSize, QSize CaptionSize, TButtonLayout Layout,
                                           int Margin, int Spacing);
// The size a button wants for its glyph and caption.
QSize PreferredButtonSize(QSize GlyphSize, QSize CaptionSize, TButtonLayout Layout, int Margin, int Spacing);

// Ties a button to an action: the action's checked state and group index reach the button when they are linked.
class TSpeedButtonExActionLink : public QObject
{
    Q_OBJECT

public:
    TSpeedButtonExActionLink(TCustomSpeedButtonEx *Client, QAction *Action);

    QAction *Action() const { return FAction; }
    // The action's checked state is linked while the button is grouped, may be released, and agreed with it.
    bool IsCheckedLinked() const;
    bool IsGroupIndexLinked() const;
    // The button changed the action's checked state itself.
    void SyncChecked(bool Checked);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CheckedChanged(bool Checked);

    TCustomSpeedButtonEx *FClient;
    QPointer<QAction> FAction;
    bool FChecked = false;
    int FGroupIndex = 0;
};

class TCustomSpeedButtonEx : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(bool AllowAllUp READ AllowAllUp WRITE SetAllowAllUp)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(int Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_PROPERTY(bool ShowCaption READ ShowCaption WRITE SetShowCaption)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(QPixmap Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)

public:
    // The themed look of a state: a toolbar button when flat, else a push button.
    struct TDrawDetails {
        bool ToolBar = false;
        QStyle::State State = QStyle::State_None;
        bool operator==(const TDrawDetails &) const = default;
    };

    explicit TCustomSpeedButtonEx(QWidget *Parent = nullptr);
    ~TCustomSpeedButtonEx() override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    bool Down() const { return FDown; }
    // Only a grouped button can be down; a down button goes up only with AllowAllUp. A button going down raises
    // the others of its group.
    void SetDown(bool Value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    int Layout() const { return FLayout; }
    void SetLayout(int Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    // Number of pictures side by side in the glyph, 1 to 5.
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    // Always reads true; writing false makes the button paint its whole background.
    bool Transparent() const { return true; }
    void SetTransparent(bool Value);
    QPixmap Glyph() const { return FGlyph; }
    void SetGlyph(const QPixmap &Value);

    // With AutoSize the button takes its preferred size whenever glyph, caption or their placement change.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);

    // Takes the action's caption, state, hint and (when the button has no glyph) its picture; clicks execute it.
    void SetAction(QAction *Action);
    QAction *Action() const;

    TButtonState State() const { return FState; }
    bool MouseInside() const { return FMouseInside; }
    bool Dragging() const { return FDragging; }

    // The click: executes the linked action, and reports clicked().
    virtual void Click();

    QSize sizeHint() const override;

signals:
    void clicked();
    void mouseEntered();
    void mouseLeft();

protected:
    // Paints the themed background; may narrow the rectangle glyph and caption go into.
    virtual void PaintBackground(QPainter &Painter, QRect &PaintRect);
    // Moves the state along with the mouse and the enabled state; repaints on a change.
    virtual void UpdateState(bool Repaint);
    virtual TDrawDetails GetDrawDetails() const;
    virtual QSize GetGlyphSize(const QRect &PaintRect) const;
    virtual QSize GetTextSize(const QRect &PaintRect) const;
    // Draws the glyph picture of the state at the offset; returns where it went.
    virtual QRect DrawGlyph(QPainter &Painter, const QRect &Client, QPoint Offset, TButtonState State);

    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    friend class TSpeedButtonExActionLink;

    void ActionChanged(bool CheckDefaults);
    // Raises the other down buttons of the group and hands them this button's AllowAllUp.
    void UpdateExclusive();
    // A checkable linked action follows the button's down state.
    void DownChanged();
    QPixmap GlyphPicture(TButtonState State) const;
    QSize ContentGlyphSize() const;
    // The caption's accelerator ("&" before a letter) toggles a grouped button and clicks.
    void UpdateShortcut();
    // A change of what the preferred size depends on.
    void ContentChanged();
    void AcceleratorPressed();

    QString FCaption;
    QPixmap FGlyph;
    int FNumGlyphs = 1;
    int FGroupIndex = 0;
    bool FDown = false;
    bool FAllowAllUp = false;
    bool FFlat = false;
    int FLayout = blGlyphLeft;
    int FMargin = -1;
    int FSpacing = 4;
    bool FShowCaption = true;
    TButtonState FState = bsUp;
    bool FMouseInside = false;
    bool FDragging = false;
    TDrawDetails FLastDrawDetails;
    QShortcut *FAccelerator = nullptr;
    bool FAutoSize = false;
    TSpeedButtonExActionLink *FActionLink = nullptr;
};

// The button as forms and plug-ins use it.
class TSpeedButtonEx : public TCustomSpeedButtonEx
{
    Q_OBJECT

public:
    using TCustomSpeedButtonEx::TCustomSpeedButtonEx;
};
