// The HTML label: measuring, sizing, painting through the mini-HTML renderer, and link clicks.
#include "controls/usHtmlLabel.h"

#include "controls/htmlqtcanvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace
{

// Measuring without word wrap lays the caption out this wide, so that no line is cut at the label's current width.
constexpr int UnwrappedLayoutWidth = 1 << 20;

} // namespace

TsHtmlLabel::TsHtmlLabel(QWidget *Parent) : QWidget(Parent), FPictureContainer(new TPictureContainer(this))
{
    setAutoFillBackground(false);
    setMouseTracking(true);
}

void TsHtmlLabel::SetCaption(const QString &Value)
{
    FCaption = Value;
    if (parentWidget()) {
        GetHTMLHeight();
        if (FAutoSize)
            resize(FMeasuredWidth, height());
    }
    updateGeometry();
    update();
}

void TsHtmlLabel::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    // Switched on, the label takes its caption's width at once, as a new caption makes it do.
    if (FAutoSize && parentWidget()) {
        GetHTMLHeight();
        resize(FMeasuredWidth, height());
    }
    updateGeometry();
}

void TsHtmlLabel::SetWordWrap(bool Value)
{
    FWordWrap = Value;
    updateGeometry();
    update();
}

void TsHtmlLabel::SetLayout(TTextLayout Value)
{
    FLayout = Value;
    update();
}

void TsHtmlLabel::SetImages(TImageList *Value)
{
    if (FImages != Value)
        FImages = Value;
}

TColor TsHtmlLabel::FontColor() const
{
    return QColorToHTMLColor(palette().color(foregroundRole()));
}

THTMLDrawParams TsHtmlLabel::Params() const
{
    THTMLDrawParams P;
    P.ImageList = FImages;
    P.PictureCache = const_cast<THTMLPictureCache *>(&FPictureCache);
    P.PictureContainer = FPictureContainer;
    P.Owner = const_cast<TsHtmlLabel *>(this);
    P.LinkColor = QColorToHTMLColor(palette().color(QPalette::Link));
    return P;
}

THTMLDrawParams TsHtmlLabel::PaintParams() const
{
    THTMLDrawParams P = Params();
    // A label as wide as its caption's measured single line keeps it on one line: wrapping it again at that very
    // width could break it where the measure did not. A label its owner made narrower paints as any other.
    if (FAutoSize && !FWordWrap && FMeasuredWidth > 0 && width() >= FMeasuredWidth)
        P.WordWrap = false;
    return P;
}

int TsHtmlLabel::GetHTMLHeight()
{
    THTMLQtCanvas Canvas(font(), this, FontColor());
    THTMLDrawParams P = Params();
    P.MeasureOnly = true;
    P.WordWrap = false;
    P.Selected = true;
    P.BlinkVisible = false;
    THTMLDrawResult Result;
    DrawHTMLText(Canvas, FCaption, QRect(0, 0, UnwrappedLayoutWidth, height()), P, Result);
    const QMargins Margins = contentsMargins();
    FMeasuredWidth = Result.Width > 0 ? Result.Width + Margins.left() + Margins.right() + 2 : 0;
    return Result.Height;
}

QSize TsHtmlLabel::sizeHint() const
{
    auto *Self = const_cast<TsHtmlLabel *>(this);
    const int Height = Self->GetHTMLHeight();
    int Limit = FWordWrap && width() > 0 ? width() : 10000;
    Limit = qBound(minimumWidth(), Limit, maximumWidth());
    const int Width = FAutoSize && FMeasuredWidth > 0 ? qMin(FMeasuredWidth, Limit) : width();
    return QSize(Width, Height);
}

bool TsHtmlLabel::hasHeightForWidth() const
{
    return FWordWrap;
}

int TsHtmlLabel::heightForWidth(int Width) const
{
    if (!FWordWrap)
        return -1;
    // Measured as painted: wrapped to the width.
    auto *Self = const_cast<TsHtmlLabel *>(this);
    THTMLQtCanvas Canvas(font(), Self, FontColor());
    THTMLDrawParams P = Params();
    P.MeasureOnly = true;
    THTMLDrawResult Result;
    DrawHTMLText(Canvas, FCaption, QRect(0, 0, qMax(Width, 1), qMax(height(), 1)), P, Result);
    return Result.Height;
}

QRect TsHtmlLabel::CaptionRect()
{
    QRect Rect = rect();
    if (FLayout == tlTop)
        return Rect;
    // A wrapped caption is centred by the height of its wrapped lines, so that none drops below the label.
    const int Height = FWordWrap ? heightForWidth(Rect.width()) : GetHTMLHeight();
    const int Bottom = Rect.top() + Rect.height();
    if (FLayout == tlCenter && Height <= Bottom)
        Rect.setTop(Rect.top() + (Bottom - Height) / 2);
    else if (FLayout == tlBottom && Height < Bottom)
        Rect.setTop(Bottom - Height);
    return Rect;
}

void TsHtmlLabel::paintEvent(QPaintEvent *)
{
    const QRect Rect = CaptionRect();
    QPainter Painter(this);
    Painter.setFont(font());
    Painter.setPen(palette().color(foregroundRole()));
    THTMLQtCanvas Canvas(Painter, QColorToHTMLColor(palette().color(backgroundRole())));
    THTMLDrawResult Result;
    DrawHTMLText(Canvas, FCaption, Rect, PaintParams(), Result);
}

QString TsHtmlLabel::LinkAt(QPoint Point)
{
    const QRect Rect = CaptionRect();
    THTMLQtCanvas Canvas(font(), this, FontColor());
    THTMLDrawParams P = PaintParams();
    P.MouseX = Point.x();
    P.MouseY = Point.y();
    THTMLDrawResult Result;
    if (!DrawHTMLText(Canvas, FCaption, Rect, P, Result) || Result.LinkUnderMouse == QLatin1String("ctrl"))
        return QString();
    return Result.LinkUnderMouse;
}

void TsHtmlLabel::mouseMoveEvent(QMouseEvent *Event)
{
    if (LinkAt(Event->position().toPoint()).isEmpty())
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(Event);
}

void TsHtmlLabel::mousePressEvent(QMouseEvent *Event)
{
    FPressedLink = Event->button() == Qt::LeftButton ? LinkAt(Event->position().toPoint()) : QString();
    QWidget::mousePressEvent(Event);
}

void TsHtmlLabel::mouseReleaseEvent(QMouseEvent *Event)
{
    const QString Pressed = FPressedLink;
    FPressedLink.clear();
    if (Event->button() == Qt::LeftButton && !Pressed.isEmpty() && LinkAt(Event->position().toPoint()) == Pressed)
        emit LinkClicked(Pressed);
    QWidget::mouseReleaseEvent(Event);
}
