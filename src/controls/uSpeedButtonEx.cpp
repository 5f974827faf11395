// The toolbar button: placing glyph and caption, states, mouse, groups, the accelerator and the action link.
#include "controls/uSpeedButtonEx.h"

#include "controls/uPaintedText.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QShortcut>
#include <QStyleOption>

namespace
{

bool Horizontal(TButtonLayout Layout)
{
    return Layout == blGlyphLeft || Layout == blGlyphRight;
}

} // namespace

// Works along the layout direction first: automatic margin and spacing are settled there, then
// each item is centred across it. Nothing is clamped, so a glyph of 16 and a caption of 40 with
// Spacing 4 in a width of 50 get a margin of -5 and overhang both ends alike.
TSpeedButtonPlacement PlaceGlyphAndCaption(QSize Content, QSize GlyphSize, QSize CaptionSize, TButtonLayout Layout,
                                           int Margin, int Spacing)
{
    const bool HasGlyph = !GlyphSize.isEmpty();
    const bool HasCaption = !CaptionSize.isEmpty();
    const QSize G = HasGlyph ? GlyphSize : QSize(0, 0);
    const QSize T = HasCaption ? CaptionSize : QSize(0, 0);
    const bool Across = Horizontal(Layout);
    const int Along = Across ? Content.width() : Content.height();
    const int GlyphAlong = Across ? G.width() : G.height();
    const int CaptionAlong = Across ? T.width() : T.height();
    const int Both = GlyphAlong + CaptionAlong;
    // Spacing only separates a glyph from a caption.
    const bool Pair = HasGlyph && HasCaption;
    // Both automatic: the free room is cut into three equal gaps. In a width of 100, a glyph of 16
    // and a caption of 40 give (100 - 56) / 3 = 14, so the glyph starts at 14 and the caption at
    // 44.
    if (Margin < 0 && Spacing < 0) {
        if (Pair) {
            Margin = (Along - Both) / 3;
            Spacing = Margin;
        } else {
            Margin = (Along - Both) / 2;
        }
    } else if (Margin < 0) {
        // The pair is centred as one block: with Spacing 4 the same sizes give (100 - 56 - 4) / 2
        // = 20.
        Margin = (Along - Both - (Pair ? Spacing : 0)) / 2;
    } else if (Spacing < 0) {
        // The room behind a fixed margin is halved between the gap and the far end: Margin 10
        // gives (100 - 10 - 56) / 2 = 17.
        Spacing = (Along - Margin - Both) / 2;
    }
    // A lone caption must start at Margin itself, not behind a gap to a glyph that is not shown.
    if (!Pair)
        Spacing = 0;

    TSpeedButtonPlacement P;
    P.Margin = Margin;
    P.Spacing = Spacing;
    const int W = Content.width();
    const int H = Content.height();
    switch (Layout) {
    case blGlyphLeft:
        P.Glyph = QPoint(Margin, (H - G.height()) / 2);
        P.Caption = QPoint(Margin + G.width() + Spacing, (H - T.height()) / 2);
        break;
    case blGlyphRight:
        P.Glyph = QPoint(W - Margin - G.width(), (H - G.height()) / 2);
        // Measured back from the glyph, so P.Glyph has to be set first; blGlyphBottom does the
        // same with y.
        P.Caption = QPoint(P.Glyph.x() - Spacing - T.width(), (H - T.height()) / 2);
        break;
    case blGlyphTop:
        P.Glyph = QPoint((W - G.width()) / 2, Margin);
        P.Caption = QPoint((W - T.width()) / 2, Margin + G.height() + Spacing);
        break;
    case blGlyphBottom:
        P.Glyph = QPoint((W - G.width()) / 2, H - Margin - G.height());
        P.Caption = QPoint((W - T.width()) / 2, P.Glyph.y() - Spacing - T.height());
        break;
    }
    return P;
}

// The counterpart of PlaceGlyphAndCaption. A 16x16 glyph and a 40x13 caption with Margin -1 and
// Spacing 4 want 2 * 2 + 4 + 16 + 40 = 64 by 20, and placing them in that width gives the margin
// of 2 again.
QSize PreferredButtonSize(QSize GlyphSize, QSize CaptionSize, TButtonLayout Layout, int Margin, int Spacing)
{
    const bool HasGlyph = !GlyphSize.isEmpty();
    const bool HasCaption = !CaptionSize.isEmpty();
    const QSize G = HasGlyph ? GlyphSize : QSize(0, 0);
    const QSize T = HasCaption ? CaptionSize : QSize(0, 0);
    if (Margin < 0)
        Margin = 2;
    // Automatic spacing copies the margin, so the margin must have lost its -1 before this.
    if (Spacing < 0)
        Spacing = Margin;
    if (!(HasGlyph && HasCaption))
        Spacing = 0;
    if (Horizontal(Layout))
        return QSize(2 * Margin + Spacing + G.width() + T.width(), qMax(G.height(), T.height()) + 2 * Margin);
    return QSize(qMax(G.width(), T.width()) + 2 * Margin, 2 * Margin + Spacing + G.height() + T.height());
}

// The button is the link's parent and so deletes it. FChecked and FGroupIndex hold what the action
// last said; comparing the button with them tells whether it still follows the action.
TSpeedButtonExActionLink::TSpeedButtonExActionLink(TCustomSpeedButtonEx *Client, QAction *Action)
    : QObject(Client), FClient(Client), FAction(Action), FChecked(Action->isChecked()),
      FGroupIndex(Action->property("GroupIndex").toInt())
{
    // Setting a dynamic property does not emit changed(), so a new GroupIndex is noticed through
    // the event filter instead.
    Action->installEventFilter(this);
    // changed() does not tell what changed, so the checked state is compared with the remembered
    // one before the rest is copied.
    connect(Action, &QAction::changed, this, [this] {
        if (FAction && FAction->isChecked() != FChecked)
            CheckedChanged(FAction->isChecked());
        FClient->ActionChanged(false);
    });
}

// Compares the button with the action's remembered state, not its present one; callers must ask
// before they store a new FChecked.
bool TSpeedButtonExActionLink::IsCheckedLinked() const
{
    return FClient->GroupIndex() != 0 && FClient->AllowAllUp() && FClient->Down() == FChecked;
}

bool TSpeedButtonExActionLink::IsGroupIndexLinked() const
{
    return FClient->GroupIndex() == FGroupIndex;
}

// Has to run before the button calls setChecked on the action: the changed() that follows then
// finds no difference and does not come back through SetDown.
void TSpeedButtonExActionLink::SyncChecked(bool Checked)
{
    FChecked = Checked;
}

void TSpeedButtonExActionLink::CheckedChanged(bool Checked)
{
    // Asked before FChecked is overwritten, else an agreeing button would look unlinked as soon as
    // the action changes.
    const bool Linked = IsCheckedLinked();
    FChecked = Checked;
    if (Linked)
        FClient->SetDown(Checked);
}

// Only watches; the event goes on to the action. When the action's group goes from 3 to 5, a
// button in group 3 moves along, while one set to group 2 stays there.
bool TSpeedButtonExActionLink::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FAction && Event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent *>(Event)->propertyName() == "GroupIndex") {
        const bool Linked = IsGroupIndexLinked();
        FGroupIndex = FAction->property("GroupIndex").toInt();
        if (Linked)
            FClient->SetGroupIndex(FGroupIndex);
    }
    return QObject::eventFilter(Watched, Event);
}

TCustomSpeedButtonEx::TCustomSpeedButtonEx(QWidget *Parent) : QWidget(Parent)
{
    resize(23, 22);
    setBackgroundRole(QPalette::Button);
    setAttribute(Qt::WA_Hover);
    // The first value UpdateState compares with. In a constructor the virtual call reaches this
    // class's version, not an override.
    FLastDrawDetails = GetDrawDetails();
}

TCustomSpeedButtonEx::~TCustomSpeedButtonEx() = default;

void TCustomSpeedButtonEx::SetCaption(const QString &Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    UpdateShortcut();
    ContentChanged();
}

// Tells the layout about the new size hint, then resizes when AutoSize is on. The update() is
// needed as well, because a resize to the same size paints nothing.
void TCustomSpeedButtonEx::ContentChanged()
{
    updateGeometry();
    if (FAutoSize)
        resize(sizeHint());
    update();
}

void TCustomSpeedButtonEx::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    ContentChanged();
}

// The shortcut is made at the first caption with a mnemonic and then kept. A later caption without
// one gives it an empty key, which nothing triggers.
void TCustomSpeedButtonEx::UpdateShortcut()
{
    const QKeySequence Key = QKeySequence::mnemonic(FCaption);
    if (!FAccelerator) {
        if (Key.isEmpty())
            return;
        FAccelerator = new QShortcut(this);
        FAccelerator->setObjectName(QStringLiteral("Accelerator"));
        connect(FAccelerator, &QShortcut::activated, this, &TCustomSpeedButtonEx::AcceleratorPressed);
    }
    FAccelerator->setKey(Key);
}

void TCustomSpeedButtonEx::AcceleratorPressed()
{
    if (!isEnabled())
        return;
    // Toggles before the click, as a mouse release does, so that listeners to clicked() read the
    // new Down.
    if (FGroupIndex != 0)
        SetDown(!FDown);
    Click();
}

void TCustomSpeedButtonEx::SetDown(bool Value)
{
    if (FGroupIndex == 0)
        Value = false;
    if (Value == FDown)
        return;
    // Value differs from FDown here, so a down button is being asked to go up. Refusing keeps one
    // button of the group down.
    if (FDown && !FAllowAllUp)
        return;
    FDown = Value;
    // Chosen as if the button could be enabled or not; UpdateState then turns it into bsDisabled
    // where needed.
    FState = Value ? bsExclusive : (FMouseInside && isEnabled() ? bsHot : bsUp);
    UpdateState(true);
    update();
    DownChanged();
    if (Value)
        UpdateExclusive();
}

void TCustomSpeedButtonEx::DownChanged()
{
    QAction *Action = this->Action();
    if (Action && Action->isCheckable() && Action->isChecked() != FDown) {
        // The link learns the new state first, so that the action's changed() is not taken for a
        // change from outside.
        FActionLink->SyncChecked(FDown);
        Action->setChecked(FDown);
    }
}

void TCustomSpeedButtonEx::SetAllowAllUp(bool Value)
{
    if (FAllowAllUp == Value)
        return;
    FAllowAllUp = Value;
    UpdateExclusive();
}

// Joining a group takes effect at once: if this button is down, the group's other down buttons go
// up, and its AllowAllUp replaces theirs.
void TCustomSpeedButtonEx::SetGroupIndex(int Value)
{
    if (FGroupIndex == Value)
        return;
    FGroupIndex = Value;
    UpdateExclusive();
}

// A group is the buttons with the same nonzero index among the direct children of one parent;
// equal indexes under different parents do not affect each other.
void TCustomSpeedButtonEx::UpdateExclusive()
{
    if (FGroupIndex == 0 || !parentWidget())
        return;
    for (QObject *Child : parentWidget()->children()) {
        auto *Other = qobject_cast<TCustomSpeedButtonEx *>(Child);
        if (!Other || Other == this || Other->FGroupIndex != FGroupIndex)
            continue;
        if (FDown && Other->FDown) {
            // Written directly, because SetDown would refuse to raise a down button without
            // AllowAllUp. UpdateState then turns bsUp into bsHot or bsDisabled where that applies.
            Other->FDown = false;
            Other->FState = bsUp;
            Other->UpdateState(true);
            Other->update();
            Other->DownChanged();
        }
        // Copied to each member, whether down or not, and past the setter, which would start
        // another round through the group.
        Other->FAllowAllUp = FAllowAllUp;
    }
}

void TCustomSpeedButtonEx::SetFlat(bool Value)
{
    if (FFlat == Value)
        return;
    FFlat = Value;
    update();
}

void TCustomSpeedButtonEx::SetLayout(int Value)
{
    // Values outside the enum are ignored, so the casts of FLayout to TButtonLayout always meet
    // one of the four layouts.
    if (FLayout == Value || Value < blGlyphLeft || Value > blGlyphBottom)
        return;
    FLayout = Value;
    ContentChanged();
}

void TCustomSpeedButtonEx::SetMargin(int Value)
{
    if (FMargin == Value)
        return;
    FMargin = Value;
    ContentChanged();
}

void TCustomSpeedButtonEx::SetSpacing(int Value)
{
    if (FSpacing == Value)
        return;
    FSpacing = Value;
    ContentChanged();
}

void TCustomSpeedButtonEx::SetNumGlyphs(int Value)
{
    // At least 1, because ContentGlyphSize divides by it; at most 5, one picture for each
    // TButtonState.
    Value = qBound(1, Value, 5);
    if (FNumGlyphs == Value)
        return;
    FNumGlyphs = Value;
    ContentChanged();
}

void TCustomSpeedButtonEx::SetShowCaption(bool Value)
{
    if (FShowCaption == Value)
        return;
    FShowCaption = Value;
    ContentChanged();
}

void TCustomSpeedButtonEx::SetTransparent(bool Value)
{
    // The setting lives only in the widget's auto-fill flag, which PaintBackground reads.
    setAutoFillBackground(!Value);
    update();
}

// Leaves NumGlyphs alone, so a strip needs its count set too. After a null picture the next change
// of a linked action brings in that action's icon.
void TCustomSpeedButtonEx::SetGlyph(const QPixmap &Value)
{
    FGlyph = Value;
    ContentChanged();
}

// Deleting the old link ends its event filter and its connection. Passing null only unlinks:
// caption, hint, group and glyph stay as the old action left them.
void TCustomSpeedButtonEx::SetAction(QAction *Action)
{
    delete FActionLink;
    FActionLink = nullptr;
    if (!Action)
        return;
    FActionLink = new TSpeedButtonExActionLink(this, Action);
    ActionChanged(true);
}

QAction *TCustomSpeedButtonEx::Action() const
{
    return FActionLink ? FActionLink->Action() : nullptr;
}

// Runs with CheckDefaults at linking and without it at each later change() of the action.
void TCustomSpeedButtonEx::ActionChanged(bool CheckDefaults)
{
    QAction *Action = this->Action();
    if (!Action)
        return;
    SetCaption(Action->text());
    setEnabled(Action->isEnabled());
    setVisible(Action->isVisible());
    setToolTip(Action->toolTip());
    const int ActionGroup = Action->property("GroupIndex").toInt();
    // Linking takes over the action's group in any case; later changes do so only for an ungrouped
    // button, so a group set on the button itself survives.
    if (CheckDefaults || FGroupIndex == 0)
        SetGroupIndex(ActionGroup);
    // The icon is copied only into an empty glyph, so once one is there a new icon on the action
    // does not replace it.
    if (FGlyph.isNull() && !Action->icon().isNull()) {
        const QList<QSize> Sizes = Action->icon().availableSizes();
        // An icon that lists no sizes is asked for 16x16.
        const QSize Size = Sizes.isEmpty() ? QSize(16, 16) : Sizes.first();
        FGlyph = Action->icon().pixmap(Size);
        // An icon gives a single picture; a count left from an earlier strip would cut it into
        // slices.
        FNumGlyphs = 1;
        ContentChanged();
    }
}

void TCustomSpeedButtonEx::Click()
{
    if (QAction *Action = this->Action()) {
        // The button has toggled a checkable action already; triggering it would toggle it back.
        if (Action->isCheckable())
            emit Action->triggered(Action->isChecked());
        else
            Action->trigger();
    }
    // Sent after the action has been executed, and also when no action is linked.
    emit clicked();
}

TCustomSpeedButtonEx::TDrawDetails TCustomSpeedButtonEx::GetDrawDetails() const
{
    TDrawDetails Details;
    Details.ToolBar = FFlat;
    if (FState == bsDisabled)
        return Details;
    Details.State = QStyle::State_Enabled;
    // Tested before FState, so a flat down button keeps its pressed look through a new press. A
    // flat button that is merely up ends with State_Enabled alone, for which PaintBackground draws
    // no frame.
    if (FFlat && FDown) {
        Details.State |= QStyle::State_On | QStyle::State_Sunken;
        if (FMouseInside)
            Details.State |= QStyle::State_MouseOver;
    } else if (FState == bsDown || FState == bsExclusive) {
        Details.State |= QStyle::State_Sunken | (FState == bsExclusive ? QStyle::State_On : QStyle::State_None);
    } else if (FState == bsHot) {
        Details.State |= QStyle::State_MouseOver | QStyle::State_Raised;
    } else if (!FFlat) {
        Details.State |= QStyle::State_Raised;
    }
    return Details;
}

// Corrects FState after a change of mouse or enabled state. bsDown outlives the pointer's leaving
// only while FDragging holds, and a button with FDown set is not sent back to bsUp.
void TCustomSpeedButtonEx::UpdateState(bool Repaint)
{
    const TButtonState Old = FState;
    if (isEnabled()) {
        // What the button was before it was disabled is not stored; it is worked out again from
        // FDown, the group and the mouse.
        if (FState == bsDisabled) {
            if (FDown && FGroupIndex != 0)
                FState = bsExclusive;
            else
                FState = FMouseInside ? bsHot : bsUp;
        } else if ((FState == bsDown || FState == bsHot) && !FMouseInside && !FDragging && !FDown) {
            FState = bsUp;
        } else if (FState == bsUp && FMouseInside) {
            FState = bsHot;
        }
    } else {
        FState = bsDisabled;
        // Ends a press under way, so the release that follows is ignored and does not click.
        FDragging = false;
    }
    // paintEvent passes false: asking for a repaint while painting would paint without end.
    if (!Repaint)
        return;
    // FState alone is not enough: when the mouse enters a flat down button it stays bsExclusive,
    // but State_MouseOver is added to its look.
    const TDrawDetails Details = GetDrawDetails();
    if (FState != Old || !(Details == FLastDrawDetails))
        update();
}

QSize TCustomSpeedButtonEx::ContentGlyphSize() const
{
    if (FGlyph.isNull())
        return QSize();
    const QSize Size = FGlyph.deviceIndependentSize().toSize();
    // Logical pixels: a strip 64 wide with four pictures gives 16, and so does one of 128 device
    // pixels at a ratio of 2.
    return QSize(Size.width() / FNumGlyphs, Size.height());
}

// Overriding this changes only the room paintEvent plans for the glyph; sizeHint, GetTextSize and
// GlyphPicture use ContentGlyphSize.
QSize TCustomSpeedButtonEx::GetGlyphSize(const QRect &) const
{
    return ContentGlyphSize();
}

// Only the width limits the caption, which wraps in what margin and glyph leave: 100 wide with a
// glyph of 16 at its left and Spacing 4 leaves 80. The height measured may exceed the button's.
QSize TCustomSpeedButtonEx::GetTextSize(const QRect &PaintRect) const
{
    if (!FShowCaption || FCaption.isEmpty())
        return QSize();
    QRect Available = PaintRect;
    if (FMargin > 0)
        Available.adjust(FMargin, FMargin, -FMargin, -FMargin);
    const QSize Glyph = ContentGlyphSize();
    if (!Glyph.isEmpty()) {
        const int Spacing = qMax(FSpacing, 0);
        if (Horizontal(TButtonLayout(FLayout)))
            Available.setWidth(Available.width() - Glyph.width() - Spacing);
        else
            Available.setHeight(Available.height() - Glyph.height() - Spacing);
    }
    // With no width left the caption is measured practically unwrapped.
    if (Available.width() <= 0)
        Available.setWidth(10000);
    return fontMetrics()
        .boundingRect(QRect(0, 0, Available.width(), 10000), Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
                      FCaption)
        .size();
}

QPixmap TCustomSpeedButtonEx::GlyphPicture(TButtonState State) const
{
    const QSize Size = ContentGlyphSize();
    if (Size.isEmpty())
        return QPixmap();
    const qreal Ratio = FGlyph.devicePixelRatio();
    // copy() counts device pixels, so the logical position is scaled: picture 2 of width 16 at a
    // ratio of 2 starts at 64.
    const auto Picture = [&](int Index) {
        return FGlyph.copy(QRect(QPoint(qRound(Index * Size.width() * Ratio), 0), Size * Ratio));
    };
    // The enum's value is the picture's place in the strip, so reordering TButtonState would
    // change which picture each state shows.
    const int Index = int(State);
    if (Index < FNumGlyphs)
        return Picture(Index);
    // A strip without a disabled picture has the style derive one from the up picture; other
    // states it lacks show the up picture as it is.
    if (State == bsDisabled) {
        QStyleOption Option;
        Option.initFrom(this);
        return style()->generatedIconPixmap(QIcon::Disabled, Picture(0), &Option);
    }
    return Picture(0);
}

// Only the top left corner of Client counts; the picture is drawn at its own size.
QRect TCustomSpeedButtonEx::DrawGlyph(QPainter &Painter, const QRect &Client, QPoint Offset, TButtonState State)
{
    const QPixmap Picture = GlyphPicture(State);
    if (Picture.isNull())
        return QRect();
    const QRect Where(Client.topLeft() + Offset, Picture.deviceIndependentSize().toSize());
    Painter.drawPixmap(Where.topLeft(), Picture);
    return Where;
}

void TCustomSpeedButtonEx::PaintBackground(QPainter &Painter, QRect &PaintRect)
{
    const TDrawDetails Details = GetDrawDetails();
    // Remembered as the look now on screen, for UpdateState to compare with.
    FLastDrawDetails = Details;
    QStyleOptionButton Option;
    Option.initFrom(this);
    Option.rect = PaintRect;
    Option.state = Details.State;
    if (autoFillBackground())
        Painter.fillRect(PaintRect, palette().color(QPalette::Button));
    if (Details.ToolBar) {
        // A flat button shows a frame only while it is hot, pressed or down.
        if (Details.State & (QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On)) {
            QStyleOptionToolButton Tool;
            Tool.initFrom(this);
            Tool.rect = PaintRect;
            Tool.state = Details.State | QStyle::State_AutoRaise;
            style()->drawPrimitive(QStyle::PE_PanelButtonTool, &Tool, &Painter, this);
        }
    } else {
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &Option, &Painter, this);
    }
}

void TCustomSpeedButtonEx::paintEvent(QPaintEvent *)
{
    UpdateState(false);
    QPainter Painter(this);
    QRect PaintRect = rect();
    // Goes before the measuring, because it may narrow PaintRect, and caption wrapping and
    // placement depend on that.
    PaintBackground(Painter, PaintRect);
    const QSize Glyph = GetGlyphSize(PaintRect);
    const QSize Text = GetTextSize(PaintRect);
    const TSpeedButtonPlacement Place =
        PlaceGlyphAndCaption(PaintRect.size(), Glyph, Text, TButtonLayout(FLayout), FMargin, FSpacing);
    // Glyph and caption move together one pixel right and down while the button is pressed or
    // down.
    const QPoint Offset = FState == bsDown || FState == bsExclusive ? QPoint(1, 1) : QPoint(0, 0);
    if (!Glyph.isEmpty())
        DrawGlyph(Painter, QRect(PaintRect.topLeft() + Place.Glyph, Glyph), Offset, FState);
    if (!Text.isEmpty()) {
        const QRect CaptionRect(PaintRect.topLeft() + Place.Caption + Offset, Text);
        int Flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
        if (layoutDirection() == Qt::RightToLeft)
            Flags |= Qt::AlignRight;
        style()->drawItemText(&Painter, CaptionRect, Flags, palette(), isEnabled(), FCaption, QPalette::ButtonText);
        if (PaintedTextListener) {
            TPaintedText Painted;
            Painted.Painter = TTextPainter::SpeedButton;
            // Without the accelerator marks: "&&" shows one "&", a single "&" none.
            Painted.Text = QString(FCaption).remove(QRegularExpression(QStringLiteral("&(?!&)")));
            // Room is not reduced by the glyph's share, only by a positive margin.
            Painted.Room = FMargin > 0 ? PaintRect.adjusted(FMargin, FMargin, -FMargin, -FMargin) : PaintRect;
            Painted.Painted = CaptionRect;
            ReportPaintedText(Painter, std::move(Painted));
        }
    }
}

// Measures in a very wide area, so the hint does not depend on the present size and AutoSize
// cannot feed on its own resizing.
QSize TCustomSpeedButtonEx::sizeHint() const
{
    const QSize Text = GetTextSize(QRect(0, 0, 10000, 10000));
    return PreferredButtonSize(ContentGlyphSize(), Text, TButtonLayout(FLayout), FMargin, FSpacing);
}

void TCustomSpeedButtonEx::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(Event);
        return;
    }
    // A button that is already down keeps its bsExclusive look while pressed, but the press is
    // still tracked.
    if (!FDown) {
        FState = bsDown;
        update();
    }
    FDragging = true;
}

void TCustomSpeedButtonEx::mouseMoveEvent(QMouseEvent *Event)
{
    if (!FDragging)
        return;
    const bool Inside = rect().contains(Event->position().toPoint());
    // Dragging off the button shows it up again, as a release there does not click.
    const TButtonState New = FDown ? bsExclusive : (Inside ? bsDown : bsUp);
    if (New != FState) {
        FState = New;
        update();
    }
}

void TCustomSpeedButtonEx::mouseReleaseEvent(QMouseEvent *Event)
{
    if (!FDragging || Event->button() != Qt::LeftButton)
        return;
    // Cleared before UpdateState, which would otherwise treat the press as still going on.
    FDragging = false;
    const bool Inside = rect().contains(Event->position().toPoint());
    if (FGroupIndex != 0) {
        if (Inside)
            SetDown(!FDown);
        // SetDown may have refused to raise the button, so the state is reset only when it really
        // is up.
        if (!FDown)
            FState = Inside ? bsHot : bsUp;
    } else {
        FState = Inside ? bsHot : bsUp;
    }
    UpdateState(true);
    update();
    // Comes last, so that the action and the listeners find Down and State settled.
    if (Inside)
        Click();
}

void TCustomSpeedButtonEx::enterEvent(QEnterEvent *Event)
{
    QWidget::enterEvent(Event);
    // A disabled button neither notes the mouse nor sends mouseEntered().
    if (!isEnabled())
        return;
    FMouseInside = true;
    UpdateState(true);
    emit mouseEntered();
}

void TCustomSpeedButtonEx::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    // Cleared even when disabled, so that a button disabled under the mouse does not turn hot when
    // enabled later.
    FMouseInside = false;
    UpdateState(true);
    emit mouseLeft();
}

void TCustomSpeedButtonEx::changeEvent(QEvent *Event)
{
    // Enabling or disabling, also through the parent, arrives here and moves FState into or out of
    // bsDisabled.
    if (Event->type() == QEvent::EnabledChange)
        UpdateState(true);
    QWidget::changeEvent(Event);
}
