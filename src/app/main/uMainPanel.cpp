// The main window's page area with its caption and note (see uMainPanel.h).
#include "app/main/uMainPanel.h"

#include "controls/htmlcolors.h"

#include <QPainter>
#include <QPushButton>

// Paints a centred caption and a wrapped grey note straight onto the widget, and keeps one child
// button under the note's last line. The texts are only stored and repainted, but the button is a
// real widget, so PlaceRetry has to run again after a change of the note, the button's text or the
// panel's size.
TMainPanel::TMainPanel(QWidget *Parent) : QWidget(Parent)
{
    setAutoFillBackground(true);
    QPalette P = palette();
    P.setColor(QPalette::Window, HTMLColorToQColor(HTMLColorByName(QStringLiteral("clwindow"))));
    setPalette(P);
    FRetry = new QPushButton(this);
    FRetry->setObjectName(QStringLiteral("bRetry"));
    FRetry->hide();
    connect(FRetry, &QPushButton::clicked, this, &TMainPanel::RetryClicked);
}

void TMainPanel::SetCaption(const QString &Value)
{
    FCaption = Value;
    update();
}

void TMainPanel::SetNote(const QString &Value)
{
    FNote = Value;
    PlaceRetry();
    update();
}

void TMainPanel::SetRetryCaption(const QString &Value)
{
    FRetry->setText(Value);
    // Shown or hidden before PlaceRetry, which leaves a hidden button where it is.
    FRetry->setVisible(!Value.isEmpty());
    PlaceRetry();
}

void TMainPanel::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    PlaceRetry();
}

QRect TMainPanel::NoteRect() const
{
    const QFontMetrics Metrics(font());
    const int Middle = height() / 2;
    // At least 20 pixels stay free on each side: a width of 600 gives a note 520 wide at x 40, 300
    // gives 260 at x 20, and below 40 the width stops at 0.
    const int NoteWidth = std::max(std::min(width() - 40, 520), 0);
    return QRect((width() - NoteWidth) / 2, Middle + Metrics.height(), NoteWidth, height() / 2);
}

void TMainPanel::PlaceRetry()
{
    // Asks isHidden, not isVisible, so that the button is also placed while the panel itself is
    // not yet on screen.
    if (FRetry->isHidden())
        return;
    const QRect Note = NoteRect();
    // Measured with the rectangle, font and flags paintEvent draws with; if they differed, the
    // button could cover the note's last line.
    const QRect Used =
        QFontMetrics(font()).boundingRect(Note, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, FNote);
    const QSize Size(std::max(FRetry->sizeHint().width(), 160), FRetry->sizeHint().height());
    FRetry->setGeometry((width() - Size.width()) / 2, Used.bottom() + 12, Size.width(), Size.height());
    FRetry->raise();
}

void TMainPanel::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    const QFontMetrics Metrics(font());
    const int Middle = height() / 2;
    Painter.setPen(palette().color(QPalette::WindowText));
    Painter.drawText(QRect(0, Middle - Metrics.height() / 2, width(), Metrics.height()), Qt::AlignCenter, FCaption);
    if (FNote.isEmpty())
        return;
    Painter.setPen(HTMLColorToQColor(clGray));
    Painter.drawText(NoteRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, FNote);
}
