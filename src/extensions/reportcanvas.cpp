// Recording pages from what a painter draws (a paint engine that keeps each drawing call as an item in page
// coordinates) and painting them again, texts laid out with the layout device's font metrics so that they take the
// width they had.
#include "extensions/reportcanvas.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

// Turns painting into lists of page items and plays them back. A recorder hands its engine to a
// painter; the engine maps each call to page coordinates, drops what lies outside the clip or
// page, puts fonts, brushes, pens and pictures into the shared resources and appends an item
// holding their indexes. Playback walks the items in recorded order, so later ones cover earlier
// ones, and needs the same resources the page was recorded with. Text ties both halves to one
// layout device: its recorded width is compared with a fresh layout, and the blanks are adjusted
// to make up the difference.
QPaintDevice *ReportLayoutDevice()
{
    // A one-pixel image serves only as a carrier of resolution. Being a function's static, it is
    // built on the first call, and the pointer returned stays valid for the rest of the program.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // Images keep their resolution in whole dots per metre: 96 / 0.0254 is about 3779.5,
        // rounded to 3780, which converts back to 96.01 and so is reported as 96 dots per inch.
        const int dotsPerMeter = qRound(96 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

void SetUpReportDocument(QTextDocument &Document)
{
    Document.documentLayout()->setPaintDevice(ReportLayoutDevice());
    // LayOutPageText sets the same option. If only one of the two used design metrics, the widths
    // recorded from a document would differ from those measured again at painting.
    Document.setUseDesignMetrics(true);
    Document.setUndoRedoEnabled(false);
    Document.setDocumentMargin(0);
    Document.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
}

// --- brushes, pens and the resource tables ---

QBrush TPageBrush::ToBrush() const
{
    // The stored ends are already in page coordinates, so the gradient is built in its default
    // logical mode, without regard to the shape it fills.
    if (Style == Qt::LinearGradientPattern) {
        QLinearGradient gradient(Start, Final);
        gradient.setStops(Stops);
        gradient.setSpread(Spread);
        return QBrush(gradient);
    }
    return QBrush(QColor::fromRgba(Color), Style);
}

bool TPageBrush::operator==(const TPageBrush &Other) const
{
    return Style == Other.Style && Color == Other.Color && Start == Other.Start && Final == Other.Final &&
           Stops == Other.Stops && Spread == Other.Spread;
}

QPen TPagePen::ToPen() const
{
    QPen pen(QBrush(QColor::fromRgba(Color)), Width, Style, Cap, Join);
    // A dash list matters to the custom style only; the other styles carry their own pattern, and
    // AddShape leaves their list empty.
    if (Style == Qt::CustomDashLine && !Dashes.isEmpty())
        pen.setDashPattern(Dashes);
    pen.setCosmetic(Cosmetic);
    return pen;
}

bool TPagePen::operator==(const TPagePen &Other) const
{
    return Color == Other.Color && Width == Other.Width && Style == Other.Style && Cap == Other.Cap &&
           Join == Other.Join && Dashes == Other.Dashes && Cosmetic == Other.Cosmetic;
}

// Texts, fonts and the index grow together: the font at position n is built from the text at
// position n, and the hash leads from the text to n. A text seen before gives its old index.
int TPageResources::AddFontText(const QString &Text)
{
    const auto found = FFontIndex.constFind(Text);
    if (found != FFontIndex.cend())
        return found.value();
    QFont font;
    font.fromString(Text);
    // Binding the font to the layout device makes its point size resolve at 96 dots per inch,
    // whatever screen the program runs on.
    FFonts.push_back(QFont(font, ReportLayoutDevice()));
    FFontTexts.push_back(Text);
    FFontIndex.insert(Text, int(FFontTexts.size()) - 1);
    return int(FFontTexts.size()) - 1;
}

// Fonts that differ only in their lines become one entry, since the flags are cleared before the
// text form is made.
int TPageResources::AddFont(const QFont &Font)
{
    QFont plain = Font;
    plain.setUnderline(false);
    plain.setOverline(false);
    plain.setStrikeOut(false);
    return AddFontText(plain.toString());
}

// Returns the index of an equal brush among the last 64, or appends. With 65 brushes stored, the
// one at index 0 is no longer looked at and would be stored a second time, so different indexes do
// not prove different brushes.
int TPageResources::AddBrush(const TPageBrush &Brush)
{
    // Pages mostly repeat a few brushes; the last ones are looked at first.
    for (int i = int(FBrushes.size()) - 1, seen = 0; i >= 0 && seen < 64; --i, ++seen)
        if (FBrushes[std::size_t(i)] == Brush)
            return i;
    FBrushes.push_back(Brush);
    return int(FBrushes.size()) - 1;
}

// Searches the last 64 entries as AddBrush does; an equal pen further back is stored again.
int TPageResources::AddPen(const TPagePen &Pen)
{
    for (int i = int(FPens.size()) - 1, seen = 0; i >= 0 && seen < 64; --i, ++seen)
        if (FPens[std::size_t(i)] == Pen)
            return i;
    FPens.push_back(Pen);
    return int(FPens.size()) - 1;
}

// The key alone decides whether a picture is known; the pixels are not compared. A key must
// therefore stand for one picture as long as these resources are in use.
int TPageResources::AddImage(const QImage &Image, qint64 Key)
{
    if (Key != 0) {
        const auto found = FImageIndex.constFind(Key);
        if (found != FImageIndex.cend())
            return found.value();
    }
    FImages.push_back(Image);
    const int index = int(FImages.size()) - 1;
    if (Key != 0)
        FImageIndex.insert(Key, index);
    return index;
}

// --- recording ---

class TPageRecorder::TEngine : public QPaintEngine
{
public:
    // Claiming all features makes QPainter pass its calls on without emulating transforms,
    // gradients or the like. Coordinates therefore arrive untransformed, and the Add methods apply
    // the painter's combined transform themselves.
    TEngine(TReportPage &Page, TPageResources &Resources, const QSizeF &Size, TBrushSwap Swap)
        : QPaintEngine(QPaintEngine::AllFeatures), FPage(Page), FResources(Resources), FBounds(QPointF(0, 0), Size),
          FSwap(std::move(Swap))
    {
    }

    bool begin(QPaintDevice *) override
    {
        FClipDirty = true;
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &State) override
    {
        // The clip is kept in page coordinates, so a changed transform outdates it as much as a
        // changed clip does. It is only marked here and worked out by ClipIndex when something is
        // drawn.
        if (State.state() & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled | DirtyTransform))
            FClipDirty = true;
    }

    void drawRects(const QRectF *Rects, int Count) override
    {
        for (int i = 0; i < Count; ++i) {
            const QRectF rect = Rects[i].normalized();
            // Without an outline a rectangle becomes the simpler Fill item; with one it needs a
            // path, so that pen and brush are painted together.
            if (painter()->pen().style() == Qt::NoPen)
                AddFill(rect);
            else {
                QPainterPath path;
                path.addRect(rect);
                AddShape(path);
            }
        }
    }

    void drawRects(const QRect *Rects, int Count) override
    {
        for (int i = 0; i < Count; ++i) {
            const QRectF rect(Rects[i]);
            drawRects(&rect, 1);
        }
    }

    void drawLines(const QLineF *Lines, int Count) override
    {
        QPainterPath path;
        for (int i = 0; i < Count; ++i) {
            path.moveTo(Lines[i].p1());
            path.lineTo(Lines[i].p2());
        }
        // Lines have no inside: passing false keeps the painter's current brush from filling the
        // area between them.
        AddShape(path, false);
    }

    void drawLines(const QLine *Lines, int Count) override
    {
        QPainterPath path;
        for (int i = 0; i < Count; ++i) {
            path.moveTo(Lines[i].p1());
            path.lineTo(Lines[i].p2());
        }
        AddShape(path, false);
    }

    void drawEllipse(const QRectF &Rect) override
    {
        QPainterPath path;
        path.addEllipse(Rect);
        AddShape(path);
    }

    void drawEllipse(const QRect &Rect) override { drawEllipse(QRectF(Rect)); }

    void drawPath(const QPainterPath &Path) override { AddShape(Path); }

    void drawPoints(const QPointF *Points, int Count) override
    {
        QPainterPath path;
        for (int i = 0; i < Count; ++i) {
            path.moveTo(Points[i]);
            path.lineTo(Points[i]);
        }
        AddShape(path, false);
    }

    void drawPoints(const QPoint *Points, int Count) override
    {
        for (int i = 0; i < Count; ++i) {
            const QPointF point(Points[i]);
            drawPoints(&point, 1);
        }
    }

    void drawPolygon(const QPointF *Points, int Count, PolygonDrawMode Mode) override
    {
        if (Count <= 0)
            return;
        QPainterPath path;
        path.setFillRule(Mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        path.moveTo(Points[0]);
        for (int i = 1; i < Count; ++i)
            path.lineTo(Points[i]);
        // A polyline stays open and unfilled; the other modes join the last point to the first and
        // take the brush.
        if (Mode != PolylineMode)
            path.closeSubpath();
        AddShape(path, Mode != PolylineMode);
    }

    void drawPolygon(const QPoint *Points, int Count, PolygonDrawMode Mode) override
    {
        std::vector<QPointF> points(Points, Points + Count);
        drawPolygon(points.data(), Count, Mode);
    }

    void drawPixmap(const QRectF &Target, const QPixmap &Pixmap, const QRectF &Source) override
    {
        // The key comes from the pixmap rather than from the converted image, so that drawing one
        // pixmap repeatedly finds the picture already stored.
        AddImage(Target, Pixmap.toImage(), Pixmap.cacheKey(), Source);
    }

    void drawImage(const QRectF &Target, const QImage &Image, const QRectF &Source, Qt::ImageConversionFlags) override
    {
        AddImage(Target, Image, Image.cacheKey(), Source);
    }

    void drawTiledPixmap(const QRectF &Rect, const QPixmap &Pixmap, const QPointF &Offset) override
    {
        // A null pixmap has no width or height, and both are divisors below.
        if (Pixmap.isNull())
            return;
        const QImage image = Pixmap.toImage();
        const double w = image.width(), h = image.height();
        // A background of many small tiles is kept as one stretched picture.
        if ((Rect.width() / w) * (Rect.height() / h) > 400) {
            // For example, 10 by 10 tiles over a 300 by 200 area would make 600 items and become
            // one picture, while over 100 by 100 they make 100 and are laid one by one.
            AddImage(Rect, image, Pixmap.cacheKey(), QRectF(0, 0, w, h));
            return;
        }
        // Starts at or before the top left corner for offsets from zero up. With an offset of 3,
        // tiles 10 wide and the area beginning at 0, the first tile starts at -3.
        for (double y = Rect.top() - std::fmod(Offset.y(), h); y < Rect.bottom(); y += h)
            for (double x = Rect.left() - std::fmod(Offset.x(), w); x < Rect.right(); x += w) {
                // Tiles are cut to the area and the source is cut alike. The tile from -3 to 7 is
                // drawn at 0 to 7, and moving it by 3 gives the source 3 to 10.
                const QRectF tile = QRectF(x, y, w, h).intersected(Rect);
                if (!tile.isEmpty())
                    AddImage(tile, image, Pixmap.cacheKey(), tile.translated(-x, -y));
            }
    }

    void drawTextItem(const QPointF &Origin, const QTextItem &Item) override
    {
        const QString text = Item.text();
        if (text.isEmpty())
            return;
        const QTransform transform = painter()->combinedTransform();
        // Only the origin goes through the transform. Width, ascent, descent and font are kept as
        // given, which relies on painters that do no more than translate.
        const QPointF origin = transform.map(Origin);
        // The origin lies on the baseline: at y 100 with ascent 12 and descent 3 the text covers
        // 88 to 103.
        const QRectF extent(origin.x(), origin.y() - Item.ascent(), Item.width(), Item.ascent() + Item.descent());
        const int clip = ClipIndex();
        if (!Visible(extent, clip))
            return;
        TPageItem item;
        item.Kind = TPageItemKind::Text;
        item.RightToLeft = Item.renderFlags() & QTextItem::RightToLeft;
        item.Clip = clip;
        item.Style = FResources.AddFont(Item.font());
        item.Color = painter()->pen().color().rgba();
        // The width is what LayOutPageText later compares with the natural width to find how far a
        // justified line was stretched.
        item.Rect = QRectF(origin.x(), origin.y(), Item.width(), Item.ascent());
        item.Descent = Item.descent();
        item.Text = text;
        FPage.Items.push_back(std::move(item));
    }

private:
    // Gives the index in the page's clips for the next item, or -1 when there is no clip. The
    // painter is asked only after a change; until then the last answer is returned.
    int ClipIndex()
    {
        if (FClipDirty) {
            FClipDirty = false;
            QPainter *p = painter();
            // A clip of any form is reduced to its bounding rectangle, then taken from the
            // painter's coordinates to the page's.
            FClip = p->hasClipping() ? p->combinedTransform().mapRect(p->clipBoundingRect()) : QRectF();
            FClipIndex = -1;
            if (!FClip.isNull()) {
                // Compared with the last entry only, so a clip that returns after a different one
                // is stored anew. Entries are not removed, since recorded items refer to them by
                // position.
                if (FPage.Clips.empty() || FPage.Clips.back() != FClip)
                    FPage.Clips.push_back(FClip);
                FClipIndex = int(FPage.Clips.size()) - 1;
            }
        }
        return FClipIndex;
    }

    // The edges are compared by hand because QRectF::intersects answers false for a rectangle
    // without width or height, such as the bounds of a horizontal line.
    bool Visible(const QRectF &Extent, int Clip) const
    {
        const QRectF area = Clip < 0 ? FBounds : FPage.Clips[std::size_t(Clip)].intersected(FBounds);
        // A line or a text of no height still shows where it crosses the area.
        return Extent.left() <= area.right() && Extent.right() >= area.left() && Extent.top() <= area.bottom() &&
               Extent.bottom() >= area.top();
    }

    // The brush in page coordinates; -1 for none. Bounds: what it fills, in the painter's coordinates.
    int BrushIndex(const QBrush &Brush, const QRectF &Bounds)
    {
        QBrush swapped;
        // The replacement passes through the same method, so a gradient's ends are mapped like
        // those of a painted one. A plain colour given back would be offered to the swap again, so
        // swaps must not lead round in a circle.
        if (FSwap && Brush.style() == Qt::SolidPattern && FSwap(Brush.color().rgba(), swapped))
            return BrushIndex(swapped, Bounds);
        TPageBrush out;
        out.Style = Brush.style();
        out.Color = Brush.color().rgba();
        switch (Brush.style()) {
        case Qt::NoBrush:
            return -1;
        case Qt::TexturePattern:
            return -1;
        case Qt::LinearGradientPattern: {
            const auto *gradient = static_cast<const QLinearGradient *>(Brush.gradient());
            QPointF start = gradient->start(), final = gradient->finalStop();
            if (gradient->coordinateMode() == QGradient::LogicalMode) {
                start = Brush.transform().map(start);
                final = Brush.transform().map(final);
            } else {
                // Ends outside logical mode are fractions of the filled bounds: with the left edge
                // at 20 and a width of 100, 0.5 becomes x 70.
                const auto inBounds = [&](QPointF P) {
                    return QPointF(Bounds.left() + P.x() * Bounds.width(), Bounds.top() + P.y() * Bounds.height());
                };
                start = inBounds(start);
                final = inBounds(final);
            }
            // After the fractions or the brush's own transform are resolved, the ends move to page
            // coordinates, as the painter's state is gone when the page is painted.
            const QTransform transform = painter()->combinedTransform();
            out.Start = transform.map(start);
            out.Final = transform.map(final);
            out.Stops = gradient->stops();
            out.Spread = gradient->spread();
            break;
        }
        case Qt::RadialGradientPattern:
        case Qt::ConicalGradientPattern:
            // Kept as the colour they start with.
            out.Style = Qt::SolidPattern;
            out.Color =
                Brush.gradient()->stops().isEmpty() ? 0xff000000 : Brush.gradient()->stops().front().second.rgba();
            break;
        default:
            break;
        }
        return FResources.AddBrush(out);
    }

    void AddFill(const QRectF &Rect)
    {
        const QTransform transform = painter()->combinedTransform();
        const QRectF rect = transform.mapRect(Rect);
        const int clip = ClipIndex();
        // Tested before the brush is looked up, so that what falls outside the page leaves nothing
        // in the resources.
        if (!Visible(rect, clip))
            return;
        // Takes the unmapped rectangle, since BrushIndex maps gradient ends itself; passing the
        // mapped one would apply the transform twice.
        const int brush = BrushIndex(painter()->brush(), Rect);
        if (brush < 0)
            return;
        TPageItem item;
        item.Kind = TPageItemKind::Fill;
        item.Clip = clip;
        item.Style = brush;
        item.Rect = rect;
        FPage.Items.push_back(std::move(item));
    }

    void AddShape(const QPainterPath &Path, bool Filled = true)
    {
        const QTransform transform = painter()->combinedTransform();
        auto path = std::make_shared<QPainterPath>(transform.map(Path));
        const QPen &pen = painter()->pen();
        // The square root of the area factor gives the length factor: doubling both axes has
        // determinant 4 and scale 2, so a pen of 1.5 becomes 3. A mere translation gives 1.
        const double scale = std::sqrt(std::fabs(transform.determinant()));
        const int clip = ClipIndex();
        // The outline is widened by the pen before the visibility test, by at least 1 because a
        // pen of width 0 still draws a thin line. Without this, a line just off the edge would
        // lose the part that reaches in.
        const double reach = pen.style() == Qt::NoPen ? 0 : std::max(1.0, pen.widthF() * scale);
        if (!Visible(path->boundingRect().adjusted(-reach, -reach, reach, reach), clip))
            return;
        TPageItem item;
        item.Kind = TPageItemKind::Shape;
        item.Clip = clip;
        item.Style = Filled ? BrushIndex(painter()->brush(), Path.boundingRect()) : -1;
        if (pen.style() != Qt::NoPen) {
            TPagePen out;
            out.Color = pen.color().rgba();
            // A cosmetic pen keeps its width under any transform, so it is recorded unscaled.
            out.Width = pen.widthF() * (pen.isCosmetic() ? 1 : scale);
            out.Style = pen.style();
            out.Cap = pen.capStyle();
            out.Join = pen.joinStyle();
            if (pen.style() == Qt::CustomDashLine)
                out.Dashes = pen.dashPattern();
            out.Cosmetic = pen.isCosmetic();
            item.Pen = FResources.AddPen(out);
        }
        // With neither brush nor pen the shape would paint nothing.
        if (item.Style < 0 && item.Pen < 0)
            return;
        item.Path = std::move(path);
        FPage.Items.push_back(std::move(item));
    }

    void AddImage(const QRectF &Target, const QImage &Image, qint64 Key, const QRectF &Source)
    {
        if (Image.isNull())
            return;
        const QRectF rect = painter()->combinedTransform().mapRect(Target);
        const int clip = ClipIndex();
        if (!Visible(rect, clip))
            return;
        TPageItem item;
        item.Kind = TPageItemKind::Image;
        item.Clip = clip;
        item.Style = FResources.AddImage(Image, Key);
        item.Rect = rect;
        // A null source stands for the whole picture; it is spelled out here so that painting can
        // use the item as it is.
        item.Source = Source.isNull() ? QRectF(Image.rect()) : Source;
        FPage.Items.push_back(std::move(item));
    }

    // Page and resources are referred to, not owned: both must outlive the recorder.
    TReportPage &FPage;
    TPageResources &FResources;
    QRectF FBounds;
    TBrushSwap FSwap;
    bool FClipDirty = true;
    // The current clip in page coordinates and its place in the page's clips; both hold only while
    // FClipDirty is false.
    QRectF FClip;
    int FClipIndex = -1;
};

TPageRecorder::TPageRecorder(TReportPage &Page, TPageResources &Resources, const QSizeF &Size, TBrushSwap Swap)
    : FEngine(std::make_unique<TEngine>(Page, Resources, Size, std::move(Swap))), FSize(Size)
{
}

// Defined here, where TEngine is complete: the header only declares it, and unique_ptr needs the
// full type to delete it.
TPageRecorder::~TPageRecorder() = default;

QPaintEngine *TPageRecorder::paintEngine() const
{
    return FEngine.get();
}

int TPageRecorder::metric(PaintDeviceMetric Metric) const
{
    switch (Metric) {
    case PdmWidth:
        return qCeil(FSize.width());
    case PdmHeight:
        return qCeil(FSize.height());
    case PdmWidthMM:
        // 96 pixels make 25.4 mm; a width of 794 pixels gives 210.08 and is reported as 210.
        return qRound(FSize.width() * 25.4 / 96);
    case PdmHeightMM:
        return qRound(FSize.height() * 25.4 / 96);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        // Has to agree with ReportLayoutDevice, or fonts given in points would be recorded at
        // another size than they are measured at.
        return 96;
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return INT_MAX;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(Metric);
    }
}

// --- painting ---

double LayOutPageText(const TPageItem &Item, const TPageResources &Resources, QTextLayout &Layout)
{
    QFont font = Resources.Font(Item.Style);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    option.setTextDirection(Item.RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    const auto layOut = [&] {
        Layout.clearLayout();
        Layout.setText(Item.Text);
        Layout.setFont(font);
        Layout.setTextOption(option);
        Layout.beginLayout();
        QTextLine line = Layout.createLine();
        // Far wider than a page, so the line's width does not limit the text.
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, 0));
        Layout.endLayout();
        return line;
    };
    QTextLine line = layOut();
    // A justified line was painted with wider blanks: the same blanks again.
    const double missing = Item.Rect.width() - line.naturalTextWidth();
    // Half a pixel or less is taken as rounding. Otherwise the difference is shared among the
    // blanks: 210 recorded against 200 natural with 4 blanks adds 2.5 to each. A negative
    // difference narrows them; a text without blanks keeps its natural width.
    if (std::fabs(missing) > 0.5) {
        const qsizetype blanks = Item.Text.count(u' ') + Item.Text.count(QChar::Nbsp);
        if (blanks > 0) {
            font.setWordSpacing(font.wordSpacing() + missing / double(blanks));
            line = layOut();
        }
    }
    return line.ascent();
}

// Repeats the layout used for painting, adjusted blanks included, so the rectangle fits the
// painted characters.
QRectF PageTextRange(const TPageItem &Item, const TPageResources &Resources, int From, int Length)
{
    QTextLayout layout(QString(), QFont(), ReportLayoutDevice());
    LayOutPageText(Item, Resources, layout);
    const QTextLine line = layout.lineAt(0);
    const double a = line.cursorToX(From), b = line.cursorToX(From + Length);
    const double top = Item.Rect.y() - Item.Rect.height();
    // In right-to-left text x falls as the position rises, so the smaller end is the left edge:
    // ends at 45 and 20 give left 20 and width 25, as 20 and 45 do.
    return QRectF(Item.Rect.x() + std::min(a, b), top, std::fabs(b - a), Item.Rect.height() + Item.Descent);
}

void PaintReportPage(QPainter &Painter, const TReportPage &Page, const TPageResources &Resources)
{
    Painter.save();
    // Matches no index an item carries, not even -1, so the first item sets the clip state
    // whatever the caller had set.
    int clip = -2;
    QTextLayout layout(QString(), QFont(), ReportLayoutDevice());
    for (const TPageItem &item : Page.Items) {
        // Items recorded under one clip follow each other, so the painter's clip is changed only
        // when the index does.
        if (item.Clip != clip) {
            clip = item.Clip;
            if (clip < 0)
                Painter.setClipping(false);
            else
                Painter.setClipRect(Page.Clips[std::size_t(clip)]);
        }
        switch (item.Kind) {
        case TPageItemKind::Fill:
            // A fill must name a brush, as -1 is not checked for here; AddFill records none
            // without one.
            Painter.fillRect(item.Rect, Resources.Brushes()[std::size_t(item.Style)].ToBrush());
            break;
        case TPageItemKind::Shape:
            Painter.setPen(item.Pen < 0 ? QPen(Qt::NoPen) : Resources.Pens()[std::size_t(item.Pen)].ToPen());
            Painter.setBrush(item.Style < 0 ? QBrush() : Resources.Brushes()[std::size_t(item.Style)].ToBrush());
            Painter.drawPath(*item.Path);
            break;
        case TPageItemKind::Image:
            Painter.drawImage(item.Rect, Resources.Images()[std::size_t(item.Style)], item.Source);
            break;
        case TPageItemKind::Text: {
            // The shared layout is filled anew for each text and has to be drawn before the next
            // one replaces it.
            const double ascent = LayOutPageText(item, Resources, layout);
            Painter.setPen(QColor::fromRgba(item.Color));
            // A layout is drawn from its top, while the item keeps the baseline: baseline 100 less
            // ascent 12 starts it at 88.
            layout.draw(&Painter, QPointF(item.Rect.x(), item.Rect.y() - ascent));
            break;
        }
        }
    }
    // Gives the caller back its own clip, pen and brush.
    Painter.restore();
}
