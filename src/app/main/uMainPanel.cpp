// The main window's page area with its caption and note (see uMainPanel.h).
#include "app/main/uMainPanel.h"

#include "controls/htmlcolors.h"

#include <QPainter>

TMainPanel::TMainPanel(QWidget *Parent) : QWidget(Parent)
{
    setAutoFillBackground(true);
    QPalette P = palette();
    P.setColor(QPalette::Window, HTMLColorToQColor(HTMLColorByName(QStringLiteral("clwindow"))));
    setPalette(P);
}

void TMainPanel::SetCaption(const QString &Value)
{
    FCaption = Value;
    update();
}

void TMainPanel::SetNote(const QString &Value)
{
    FNote = Value;
    update();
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
    const int NoteWidth = std::min(width() - 40, 520);
    const QRect NoteRect((width() - NoteWidth) / 2, Middle + Metrics.height(), NoteWidth, height() / 2);
    Painter.setPen(HTMLColorToQColor(clGray));
    Painter.drawText(NoteRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, FNote);
}
