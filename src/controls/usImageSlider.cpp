// The image slider and its pictures (see usImageSlider.h).
#include "controls/usImageSlider.h"
#include "controls/qtplaintext.h"

#include "controls/htmldrawing.h"
#include "controls/htmlqtcanvas.h"
#include "core/uImageSliderLayout.h"
#include "core/uResourceStrings.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

namespace
{

// "Нет изображения" in two lines, bold.
const TResourceString simageslidernoimages("usimageslider.simageslidernoimages", "<b>Нет <br>изображения</b>");

} // namespace

// Shows one large picture with small framed previews, painted from an off-screen pixmap. A
// TsImageSlideItem decodes a file, brings it to a format that scales fast and keeps one scaled
// copy for the large view and one for the preview. TsImageSlider owns the items; changes to them
// or to the look end in Redraw, which stores each preview's rectangle and fills the buffer that
// paintEvent copies to the screen. Mouse moves are tested against those rectangles and select
// through SetImageIndex, which keeps index, Selected flags, hint and cursor in step. Between
// BeginUpdate and EndUpdate Redraw does nothing.
bool TsImageSlideItem::LoadFromFile(const QString &FileName)
{
    return TakePicture(ReadPicture(FileName), FileName);
}

QImage TsImageSlideItem::ReadPicture(const QString &FileName)
{
    QImageReader Reader(FileName);
    Reader.setDecideFormatFromContent(true);
    Reader.setAutoTransform(true);
    // The size is asked for before decoding, so an oversized picture is refused without spending
    // memory on its pixels. Some formats report no valid size; those are checked after reading.
    const QSize Size = Reader.size();
    // The product is taken in 64 bits: 50000 x 50000 is 2,500,000,000, beyond the range of int.
    // Exactly 40,000,000 pixels, such as 8000 x 5000, still pass.
    if (Size.isValid() && qint64(Size.width()) * Size.height() > MaxPixels)
        return QImage();
    QImage Picture;
    if (!Reader.read(&Picture) || Picture.isNull() || qint64(Picture.width()) * Picture.height() > MaxPixels)
        return QImage();
    return Picture;
}

// A null picture returns before anything in the item is changed. Picture is taken by value, so
// converting it leaves the caller's image as it was.
bool TsImageSlideItem::TakePicture(QImage Picture, const QString &FileName)
{
    if (Picture.isNull())
        return false;
    // Decoders may give 24-bit pictures, which every smooth scaling would first convert in full: the conversion is
    // done once here, on the loading thread.
    const QImage::Format Fast = Picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (Picture.format() != Fast)
        Picture.convertTo(Fast);
    SetPicture(Picture);
    FFileName = FileName;
    return true;
}

std::unique_ptr<TsImageSlideItem> TsImageSlideItem::FromFile(const QString &FileName)
{
    auto Item = std::make_unique<TsImageSlideItem>();
    if (!Item->LoadFromFile(FileName))
        return nullptr;
    return Item;
}

// Both scaled copies go with the old picture: ScaledCopy compares only sizes, so a kept copy of
// the old picture would be returned for the new one.
void TsImageSlideItem::SetPicture(const QImage &Picture)
{
    FPicture = Picture;
    FScaled = QImage();
    FScaledPreview = QImage();
}

void TsImageSlideItem::SetLink(const QString &Value)
{
    if (FLink != Value)
        FLink = Value;
}

void TsImageSlideItem::SetCaption(const QString &Value)
{
    if (FCaption != Value)
        FCaption = Value;
}

// Returns a reference to Picture or Copy, so the result holds only until another size is asked for
// or SetPicture is called. The aspect ratio can be ignored because Redraw passes sizes FitPicture
// worked out from the picture's own.
const QImage &TsImageSlideItem::ScaledCopy(const QImage &Picture, QImage &Copy, QSize Size)
{
    if (Picture.size() == Size)
        return Picture;
    if (Copy.isNull() || Copy.size() != Size)
        Copy = Picture.scaled(Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return Copy;
}

const QImage &TsImageSlideItem::Scaled(QSize Size)
{
    return ScaledCopy(FPicture, FScaled, Size);
}

// Redraw asks for both sizes of the selected picture; with one shared copy each request would push
// out the other and scale again every time.
const QImage &TsImageSlideItem::ScaledPreview(QSize Size)
{
    return ScaledCopy(FPicture, FScaledPreview, Size);
}

bool TsImageSlideItem::HasScaled(QSize Size) const
{
    return FPicture.size() == Size || (!FScaled.isNull() && FScaled.size() == Size);
}

TsImageSlider::TsImageSlider(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("sImageSlider"));
    // Without tracking, Qt sends moves only while a button is held, and hovering could not select
    // a preview.
    setMouseTracking(true);
    // Qt then does not clear the widget before painting, so paintEvent has to cover the whole
    // area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(DefaultWidth, DefaultHeight);
}

TsImageSlider::~TsImageSlider() = default;

bool TsImageSlider::AddItem(const QString &FileName, std::unique_ptr<TsImageSlideItem> Item)
{
    if (!Item) {
        Item = TsImageSlideItem::FromFile(FileName);
        if (!Item)
            return false;
    }
    FItems.push_back(std::move(Item));
    // SetImageIndex redraws by itself, so Redraw is called only when the selection stays.
    if (FImageIndex < 0)
        SetImageIndex(0);
    else
        Redraw();
    return true;
}

// With numbers 1, 3, 0 in the list, a new 3 takes the old one's place, a 2 goes before the 3, and
// a 4 goes before the unnumbered item. An item numbered 0 matches nothing and lands at the end.
TsImageSlideItems TsImageSlider::MergeItems(TsImageSlideItems Items)
{
    TsImageSlideItems Replaced;
    // Insertions shift indexes and a replacement is another object, so the selection is remembered
    // by number.
    const int SelectedNumber = GetItem(FImageIndex) ? GetItem(FImageIndex)->Number : 0;
    for (auto &Item : Items) {
        if (!Item)
            continue;
        auto Same = std::find_if(FItems.begin(), FItems.end(),
                                 [&](const auto &Old) { return Item->Number > 0 && Old->Number == Item->Number; });
        if (Same != FItems.end()) {
            Replaced.push_back(std::move(*Same));
            *Same = std::move(Item);
            continue;
        }
        auto Later = std::find_if(FItems.begin(), FItems.end(), [&](const auto &Old) {
            return Item->Number > 0 && (Old->Number > Item->Number || Old->Number == 0);
        });
        FItems.insert(Later, std::move(Item));
    }
    // Without a numbered selection the first item is selected, or nothing when the list is empty.
    int Index = FItems.empty() ? -1 : 0;
    for (int i = 0; i < Count() && SelectedNumber > 0; ++i)
        if (FItems[std::size_t(i)]->Number == SelectedNumber)
            Index = i;
    FImageIndex = -1;
    // Needed even when the index comes out the same, because the Selected flags, hint and cursor
    // must follow the new objects.
    SetImageIndex(Index);
    return Replaced;
}

void TsImageSlider::Clear()
{
    // The returned list is a temporary, so the items are freed at the end of this statement, when
    // the slider no longer refers to them.
    TakeItems();
}

TsImageSlideItems TsImageSlider::TakeItems()
{
    SetHint(QString(), false);
    TsImageSlideItems Items = std::move(FItems);
    FItems.clear();
    FImageIndex = -1;
    Redraw();
    return Items;
}

TsImageSlideItem *TsImageSlider::GetItem(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems[std::size_t(Index)].get() : nullptr;
}

void TsImageSlider::BeginUpdate()
{
    // A plain switch, not a counter: the first EndUpdate ends any nesting. Setters still store
    // their values meanwhile, and the last picture stays on the screen.
    FRedraw = false;
}

void TsImageSlider::EndUpdate()
{
    FRedraw = true;
    Redraw();
}

void TsImageSlider::SetImageIndex(int Value)
{
    if (Value < -1 || Value >= Count())
        Value = -1;
    FImageIndex = Value;
    for (int i = 0; i < Count(); ++i)
        FItems[std::size_t(i)]->Selected = i == Value;
    const TsImageSlideItem *Item = GetItem(Value);
    SetHint(Item ? Item->Caption() : QString(), Item && !Item->Link().isEmpty());
    Redraw();
}

void TsImageSlider::SetHint(const QString &Hint, bool Link)
{
    // Each change goes through the application's event handling; changing products seldom changes either.
    const QString Shown = QtPlainText(Hint);
    if (toolTip() != Shown)
        setToolTip(Shown);
    // WA_SetCursor is on only while the widget has a cursor of its own, so unsetCursor is skipped
    // when there is nothing to undo.
    if (Link)
        setCursor(Qt::PointingHandCursor);
    else if (testAttribute(Qt::WA_SetCursor))
        unsetCursor();
}

void TsImageSlider::SetPreviewWidth(int Value)
{
    FPreviewWidth = Value;
    Redraw();
}

void TsImageSlider::SetPreviewHeight(int Value)
{
    FPreviewHeight = Value;
    Redraw();
}

void TsImageSlider::SetPreviewColor(const QColor &Value)
{
    FPreviewColor = Value;
    Redraw();
}

void TsImageSlider::SetPreviewActiveColor(const QColor &Value)
{
    FPreviewActiveColor = Value;
    Redraw();
}

void TsImageSlider::SetShowNoImage(bool Value)
{
    FShowNoImage = Value;
    // EmptyPicture checks only the size, so a picture drawn with the old setting has to be dropped
    // here.
    FEmptyPicture = QPixmap();
    Redraw();
}

void TsImageSlider::SetFontSize(int Value)
{
    FFontSize = Value;
    FEmptyPicture = QPixmap();
    Redraw();
}

// The parameter hides the Count method, so the layout can be asked for before the pictures are
// added.
QSize TsImageSlider::PictureAreaSize(int Count) const
{
    return SliderLayout(size(), Count, FPreviewWidth, FPreviewHeight).PictureArea.size();
}

QSize TsImageSlider::PreviewPictureSize(int Count) const
{
    const TSliderLayout Layout = SliderLayout(size(), Count, FPreviewWidth, FPreviewHeight);
    return Layout.Previews.empty() ? QSize() : PreviewPictureRect(Layout.Previews.front()).size();
}

void TsImageSlider::Redraw()
{
    if (!FRedraw)
        return;
    const TSliderLayout Layout = SliderLayout(size(), Count(), FPreviewWidth, FPreviewHeight);
    FShowsEmpty = false;
    if (!Layout.Drawable) {
        // Rectangles left from an earlier layout would still be hit by mouseMoveEvent.
        for (auto &Item : FItems)
            Item->PreviewRect = QRect();
        FBuffer = QPixmap();
        update();
        return;
    }
    if (FItems.empty()) {
        // Shown at every change of product: the picture drawn once is painted as it stands, so that clearing neither
        // draws nor copies, and the buffer is kept for the next pictures instead of being made anew.
        EmptyPicture();
        FShowsEmpty = true;
        update();
        return;
    }
    if (FBuffer.size() != size())
        FBuffer = QPixmap(size());
    QPainter Painter(&FBuffer);
    DrawBackground(Painter);

    for (int i = 0; i < Count(); ++i) {
        TsImageSlideItem &Item = *FItems[std::size_t(i)];
        // Items beyond the previews the layout has room for get an empty rectangle, so they are
        // neither drawn nor hit by the mouse.
        Item.PreviewRect = i < int(Layout.Previews.size()) ? Layout.Previews[std::size_t(i)] : QRect();
        if (Item.PreviewRect.isEmpty())
            continue;
        Painter.setPen(Item.Selected ? FPreviewActiveColor : FPreviewColor);
        // A one-pixel pen draws one pixel past the rectangle's width and height, so a 40 x 40
        // frame is passed as 39 x 39 to stay inside.
        Painter.drawRect(Item.PreviewRect.adjusted(0, 0, -1, -1));
        const QRect Target = FitPicture(Item.Picture().size(), PreviewPictureRect(Item.PreviewRect), true);
        if (!Target.isEmpty())
            Painter.drawImage(Target.topLeft(), Item.ScaledPreview(Target.size()));
    }

    bool Drawn = false;
    if (TsImageSlideItem *Item = GetItem(FImageIndex)) {
        const QRect Target = FitPicture(Item->Picture().size(), Layout.PictureArea, true);
        if (!Target.isEmpty()) {
            Painter.drawImage(Target.topLeft(), Item->Scaled(Target.size()));
            Drawn = true;
        }
    }
    // Reached with items present when none is selected or the selected picture has no area to
    // fill.
    if (!Drawn && FShowNoImage)
        DrawNoImage(Painter);
    Painter.end();
    update();
}

void TsImageSlider::DrawBackground(QPainter &Painter)
{
    Painter.fillRect(rect(), Qt::white);
    Painter.setPen(palette().color(QPalette::Dark));
    Painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

const QPixmap &TsImageSlider::EmptyPicture()
{
    if (FEmptyPicture.size() != size()) {
        FEmptyPicture = QPixmap(size());
        QPainter Painter(&FEmptyPicture);
        DrawBackground(Painter);
        if (FShowNoImage)
            DrawNoImage(Painter);
    }
    return FEmptyPicture;
}

void TsImageSlider::DrawNoImage(QPainter &Painter)
{
    QFont Font = font();
    Font.setPointSize(std::max(1, FFontSize));
    Painter.setFont(Font);
    Painter.setPen(Qt::gray);
    THTMLQtCanvas Canvas(Painter, clWhite);
    THTMLDrawParams Params;
    THTMLDrawResult Result;
    // The text starts 10 pixels above the middle: at height 32 the top is 6 and 26 pixels remain
    // below it.
    const QRect Rect(0, height() / 2 - 10, width(), height() - (height() / 2 - 10));
    DrawHTMLText(Canvas, QStringLiteral("<p align=\"center\">") + simageslidernoimages.Text() + QStringLiteral("</p>"),
                 Rect, Params, Result);
}

void TsImageSlider::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    if (Buffer().isNull())
        Painter.fillRect(rect(), palette().color(backgroundRole()));
    else
        Painter.drawPixmap(0, 0, Buffer());
}

void TsImageSlider::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    Redraw();
}

void TsImageSlider::mouseMoveEvent(QMouseEvent *Event)
{
    QWidget::mouseMoveEvent(Event);
    if (!FSelectPreview)
        return;
    const QPoint At = Event->position().toPoint();
    // The selected preview is skipped, so moving within it does not redraw at each step.
    for (int i = 0; i < Count(); ++i)
        if (i != FImageIndex && FItems[std::size_t(i)]->PreviewRect.contains(At)) {
            SetImageIndex(i);
            break;
        }
}

void TsImageSlider::mouseReleaseEvent(QMouseEvent *Event)
{
    QWidget::mouseReleaseEvent(Event);
    // Qt keeps sending the mouse to the pressed widget, so a release may come from outside it;
    // that one is no click.
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
        emit Clicked();
}
