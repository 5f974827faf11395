// The framed entry with a side button and the error frame.
#include "controls/uEditBtnEx.h"
#include "controls/qtplaintext.h"

#include "controls/htmlcolors.h"
#include "platform/uNamedResources.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

// The edit has no frame and a transparent background, so the colour and frame drawn by paintEvent
// show around and behind it. Focus given to the control goes to the edit through the proxy.
TEditButtonEx::TEditButtonEx(QWidget *Parent)
    : QWidget(Parent), FEdit(new QLineEdit(this)), FButton(new QToolButton(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(FEdit);
    FEdit->setObjectName(QStringLiteral("Edit"));
    FEdit->setFrame(false);
    FEdit->setAutoFillBackground(false);
    FEdit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    FButton->setObjectName(QStringLiteral("Button"));
    FButton->setAutoRaise(true);
    // A click on the button leaves the typing focus in the edit.
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setCursor(Qt::ArrowCursor);
    // Both lambdas call virtual methods, so a descendant's override runs without connecting again.
    connect(FButton, &QToolButton::clicked, this, [this] { ButtonClick(); });
    connect(FEdit, &QLineEdit::textChanged, this, [this](const QString &Text) { EditTextChanged(Text); });
    FEdit->installEventFilter(this);
    resize(121, DefaultHeight);
}

QString TEditButtonEx::Text() const
{
    return FEdit->text();
}

// Setting a different text runs EditTextChanged, and so OnChange, just as typing does.
void TEditButtonEx::SetText(const QString &Value)
{
    FEdit->setText(Value);
    // A text set while the user is elsewhere shows from its start, not scrolled to its end.
    if (!FEdit->hasFocus())
        FEdit->setCursorPosition(0);
}

bool TEditButtonEx::eventFilter(QObject *Watched, QEvent *Event)
{
    // Leaving the entry shows its text from the start again, so that a text wider than the entry keeps its first
    // letters in view.
    if (Watched == FEdit && Event->type() == QEvent::FocusOut)
        FEdit->setCursorPosition(0);
    // The event is only observed; the edit still handles the focus change itself.
    return QWidget::eventFilter(Watched, Event);
}

void TEditButtonEx::SetShowError(bool Value)
{
    if (FShowError == Value)
        return;
    FShowError = Value;
    update();
}

void TEditButtonEx::SetColor(const QColor &Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    update();
}

void TEditButtonEx::SetButtonWidth(int Value)
{
    // A negative width counts as 0, for which PlaceChildren hides the button.
    FButtonWidth = qMax(0, Value);
    PlaceChildren();
}

// Read-only stops typing alone; SetText still changes the text and still notifies.
void TEditButtonEx::SetDirectInput(bool Value)
{
    FDirectInput = Value;
    FEdit->setReadOnly(!Value);
    // Text that cannot be typed shows no typing cursor.
    FEdit->setCursor(Value ? Qt::IBeamCursor : Qt::ArrowCursor);
}

QString TEditButtonEx::TextHint() const
{
    return FEdit->placeholderText();
}

void TEditButtonEx::SetTextHint(const QString &Value)
{
    FEdit->setPlaceholderText(Value);
}

void TEditButtonEx::SetButtonHint(const QString &Value)
{
    FButton->setToolTip(QtPlainText(Value));
}

void TEditButtonEx::SetGlyph(const QPixmap &Glyph)
{
    FButton->setIcon(QIcon(Glyph));
    FButton->setIconSize(Glyph.size());
}

void TEditButtonEx::LoadGlyphFromResource(const QString &Name)
{
    // The glyphs must be registered before the lookup. A missing or undecodable resource leaves
    // the present icon in place.
    RegisterEditButtonGlyphs();
    QByteArray data;
    QPixmap glyph;
    if (FindNamedResource(Name, QStringLiteral("PNG"), data) && glyph.loadFromData(data, "PNG"))
        SetGlyph(glyph);
}

void TEditButtonEx::ButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(*this);
}

QSize TEditButtonEx::sizeHint() const
{
    return QSize(121, DefaultHeight);
}

QSize TEditButtonEx::minimumSizeHint() const
{
    // With the default button width of 22 - 4 = 18 this is 38 wide: the button and 20 pixels for
    // frame and text.
    return QSize(FButtonWidth + 20, DefaultHeight);
}

// The signal goes out before OnChange. An override that doesn't call this method silences both.
void TEditButtonEx::EditTextChanged(const QString &Text)
{
    emit TextChanged(Text);
    if (OnChange)
        OnChange(*this);
}

// At 121 x 22 with an 18 pixel button, client spans x 1 to 119. The button starts at 119 + 1 - 18
// = 102, where the + 1 is needed because QRect::right() is the last pixel inside. The edit starts
// at 3 and is 119 - 18 - 2 = 99 wide, so it ends at 101, right beside the button.
void TEditButtonEx::PlaceChildren()
{
    // The children lie inside the frame.
    const QRect client = rect().adjusted(1, 1, -1, -1);
    const int buttonWidth = FButtonWidth;
    FButton->setVisible(buttonWidth > 0);
    FButton->setGeometry(client.right() + 1 - buttonWidth, client.top(), buttonWidth, client.height());
    FEdit->setGeometry(client.left() + 2, client.top() + 1, client.width() - buttonWidth - 2, client.height() - 1);
}

void TEditButtonEx::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    PlaceChildren();
}

void TEditButtonEx::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), FColor.isValid() ? FColor : palette().color(QPalette::Base));
    painter.setPen(HTMLColorToQColor(FShowError ? ErrorFrameColor : FrameColor));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size, so
    // it is shrunk by one to keep them visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
