// The content frame base (see uFrameBase.h).
#include "app/frames/uFrameBase.h"

#include "controls/htmlcolors.h"

#include <QPalette>

// Keeps the title, header switch and margin that content frames share, and chooses between the
// normal and the collapsed look. The constructor, SetMargin and resizeEvent all lead to
// FrameResize, which changes the palette and border only when the collapsed state flips. The
// virtual methods do nothing or return empty values until a frame overrides them.
TfFrameBase::TfFrameBase(QWidget *Parent) : QFrame(Parent)
{
    setAutoFillBackground(true);
    resize(DesignWidth, DesignHeight);
    FrameResize();
}

void TfFrameBase::SetTitle(const QString &Text)
{
    if (Text == FTitle)
        return;
    // TitleChanging edits this copy, so FTitle still holds the old title during the call.
    QString NewTitle = Text;
    TitleChanging(NewTitle);
    FTitle = NewTitle;
}

void TfFrameBase::SetShowHeader(bool Value)
{
    FShowHeader = Value;
    ShowHeaderChanged(Value);
}

void TfFrameBase::SetMargin(int Value)
{
    if (Value == FMargin)
        return;
    FMargin = Value;
    FrameResize();
}

void TfFrameBase::DoFrameEvent(int Code, QObject *Data)
{
    if (FOnFrameEvent)
        FOnFrameEvent(this, Code, Data);
}

void TfFrameBase::Notify(int, QObject *) {}

void TfFrameBase::TitleChanging(QString &) {}

void TfFrameBase::ShowHeaderChanged(bool) {}

double TfFrameBase::GetFloatValue(const QString &)
{
    return 0.0;
}

int TfFrameBase::GetIntValue(const QString &)
{
    return 0;
}

void TfFrameBase::GetTextValue(const QString &, QString &Text)
{
    Text.clear();
}

void TfFrameBase::resizeEvent(QResizeEvent *Event)
{
    QFrame::resizeEvent(Event);
    FrameResize();
}

void TfFrameBase::FrameResize()
{
    setMinimumSize(CollapsedWidth, FMargin);
    // With a margin of 5, a frame 5 wide or 5 high is collapsed, and one of 6 by 6 is not.
    const bool Collapsed = !(width() > CollapsedWidth && height() > FMargin);
    // FLookSet lets the first call through; FCollapsed starts as false, so a frame of normal size
    // would otherwise never get its window colour.
    if (FLookSet && Collapsed == FCollapsed)
        return;
    FLookSet = true;
    FCollapsed = Collapsed;
    QPalette Palette = palette();
    Palette.setColor(QPalette::Window, HTMLColorToQColor(HTMLColorByName(Collapsed ? QStringLiteral("clbtnshadow")
                                                                                   : QStringLiteral("clwindow"))));
    setPalette(Palette);
    const int Border = Collapsed ? CollapsedBorder : 0;
    setContentsMargins(Border, Border, Border, Border);
}
