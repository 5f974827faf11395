// The saved-report file: a header ("CATRPT", a marker byte, a line break and a version), then the title and paper,
// the fonts, pens, brushes and pictures (PNG) the pages share, the pages with their clip rectangles and items, the
// outline and the spreadsheet cells. Numbers are little-endian; texts are UTF-8 with their byte count in front.
#include "extensions/reportfile.h"

#include "extensions/reportpages.h"
#include "extensions/uSheetData.h"
#include "platform/uExceptions.h"
#include "platform/uFileSave.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>
#include <cmath>

// Saves a finished report to one binary file and rebuilds it from that file. SavePreparedReport
// appends every section to a TWriter buffer and writes it out at the end; LoadPreparedReport takes
// the same sections in the same order through a TReader, which checks bounds and raises
// EReportError on the first value that does not fit. Page items hold only indices into the shared
// tables, so the tables come before the pages in both directions. The file has no section tags: a
// field added, removed or moved on one side needs the same change on the other.
const QString PreparedReportSuffix = QStringLiteral("prpt");

namespace
{

// The length is explicit and counts six letters and two control bytes. LoadPreparedReport compares
// these bytes and then steps over exactly Magic.size() of them.
const QByteArray Magic("CATRPT\x1a\n", 8);
// Loading accepts this number alone, so a change to the layout of any section needs a new value
// here; otherwise old files would be read with shifted fields.
constexpr quint32 Version = 1;
// The default bound of TReader::F64 in both directions. It covers rectangles, points, outline
// positions and picture sizes wherever the caller gives no tighter range.
constexpr double MaxCoordinate = 1e6;

using TLimits = TPreparedReportLimits;

// --- writing ---

class TWriter
{
public:
    // Grows only by appending, so the order of the calls is the file format itself.
    QByteArray Data;

    void U8(quint8 Value) { Data.append(char(Value)); }
    // The byte order is fixed whatever the machine: 1 is stored as 01 00 00 00.
    void U32(quint32 Value)
    {
        char bytes[4];
        qToLittleEndian(Value, bytes);
        Data.append(bytes, 4);
    }
    // The cast keeps the bit pattern: -1, the "no entry" index, is stored as FF FF FF FF, and
    // TReader::I32 turns it back into -1.
    void I32(qint32 Value) { U32(quint32(Value)); }
    void F64(double Value)
    {
        char bytes[8];
        qToLittleEndian(Value, bytes);
        Data.append(bytes, 8);
    }
    // The size prefix counts bytes, not characters, and TReader::Bytes relies on it to find the
    // next field.
    void Bytes(const QByteArray &Value)
    {
        U32(quint32(Value.size()));
        Data.append(Value);
    }
    void Str(const QString &Value) { Bytes(Value.toUtf8()); }
    void Rect(const QRectF &Value)
    {
        F64(Value.x());
        F64(Value.y());
        F64(Value.width());
        F64(Value.height());
    }
    void Point(const QPointF &Value)
    {
        F64(Value.x());
        F64(Value.y());
    }
};

// Stores the path element by element, 17 bytes each (a type byte and two doubles). Qt keeps a
// cubic curve as three elements, one CurveToElement and two CurveToDataElement, so a move followed
// by one curve has a count of 4. ReadPath regroups them.
void WritePath(TWriter &Out, const QPainterPath &Path)
{
    Out.U8(Path.fillRule() == Qt::WindingFill ? 1 : 0);
    Out.U32(quint32(Path.elementCount()));
    for (int i = 0; i < Path.elementCount(); ++i) {
        const QPainterPath::Element element = Path.elementAt(i);
        Out.U8(quint8(element.type));
        Out.F64(element.x);
        Out.F64(element.y);
    }
}

// The fields up to Descent are written for every kind and take 1+1+4+4+4+4+32+8 = 58 bytes; only
// the tail depends on the kind. A Shape must have a Path, because it is dereferenced here. The
// numeric values of TPageItemKind are part of the format, so renumbering them changes what
// existing files mean.
void WriteItem(TWriter &Out, const TPageItem &Item)
{
    Out.U8(quint8(Item.Kind));
    Out.U8(Item.RightToLeft ? 1 : 0);
    Out.I32(Item.Clip);
    Out.I32(Item.Style);
    Out.I32(Item.Pen);
    Out.U32(Item.Color);
    Out.Rect(Item.Rect);
    Out.F64(Item.Descent);
    if (Item.Kind == TPageItemKind::Text)
        Out.Str(Item.Text);
    else if (Item.Kind == TPageItemKind::Shape)
        WritePath(Out, *Item.Path);
    else if (Item.Kind == TPageItemKind::Image)
        Out.Rect(Item.Source);
}

QByteArray Png(const QImage &Image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Image.save(&buffer, "PNG");
    return bytes;
}

// --- reading ---

class TReader
{
public:
    TReader(const QByteArray &Data, const QString &FileName) : FData(Data), FFileName(FileName) {}

    // Being noreturn, it lets Index end without a return value and lets callers treat everything
    // after a failed check as unreachable.
    [[noreturn]] void Damaged(const QString &What) const
    {
        throw EReportError(QStringLiteral("Сохранённый отчёт «%1» повреждён: %2").arg(FFileName, What));
    }

    qsizetype Left() const { return FData.size() - FPos; }
    // Must run before every access to FData. The negative case is refused too, so a bad size
    // cannot move the position backwards.
    void Need(qsizetype Bytes)
    {
        if (Bytes < 0 || Bytes > Left())
            Damaged(QStringLiteral("файл обрывается"));
    }
    quint8 U8()
    {
        Need(1);
        return quint8(FData[FPos++]);
    }
    quint32 U32()
    {
        Need(4);
        const quint32 value = qFromLittleEndian<quint32>(FData.constData() + FPos);
        FPos += 4;
        return value;
    }
    qint32 I32() { return qint32(U32()); }
    // Infinity and NaN are refused explicitly: NaN compares false with both bounds and would
    // otherwise pass the range test.
    double F64(double Low = -MaxCoordinate, double High = MaxCoordinate)
    {
        Need(8);
        const double value = qFromLittleEndian<double>(FData.constData() + FPos);
        FPos += 8;
        if (!std::isfinite(value) || value < Low || value > High)
            Damaged(QStringLiteral("число вне допустимых пределов"));
        return value;
    }
    // A count of things each at least MinBytes long, at most Limit.
    int Count(qint64 Limit, qint64 MinBytes)
    {
        // The count is tested against the bytes left before anyone loops or reserves: 1000 clips
        // of 32 bytes need 32000 bytes, or the file is damaged. MinBytes must not exceed the real
        // smallest record, or valid files would be refused. The product is taken in 64 bits, where
        // a 32-bit count cannot overflow it.
        const quint32 count = U32();
        if (count > Limit || qint64(count) * MinBytes > Left())
            Damaged(QStringLiteral("слишком большое число записей (%1)").arg(count));
        return int(count);
    }
    QByteArray Bytes(qint64 Limit)
    {
        const quint32 size = U32();
        // The limit of the caller is checked before the remaining length, so an oversized record
        // is reported as too long rather than as a truncated file.
        if (size > Limit)
            Damaged(QStringLiteral("слишком длинная запись (%1 байт)").arg(size));
        Need(size);
        const QByteArray bytes = FData.mid(FPos, size);
        FPos += size;
        return bytes;
    }
    // The limit counts UTF-8 bytes, so Cyrillic text reaches it with about half as many letters as
    // Latin text.
    QString Str(qint64 Limit = TLimits::MaxTextBytes) { return QString::fromUtf8(Bytes(Limit)); }
    QRectF Rect()
    {
        // Separate declarations fix the reading order; F64 calls placed directly in the
        // constructor's arguments could be evaluated in any order. Width and height may be zero
        // but not negative.
        const double x = F64(), y = F64(), w = F64(0), h = F64(0);
        return QRectF(x, y, w, h);
    }
    QPointF Point()
    {
        const double x = F64(), y = F64();
        return QPointF(x, y);
    }
    // An index into a table of Size entries; -1 allowed when Optional.
    int Index(int Size, bool Optional)
    {
        const qint32 index = I32();
        if ((index == -1 && Optional) || (index >= 0 && index < Size))
            return index;
        Damaged(QStringLiteral("ссылка на несуществующую запись"));
    }

private:
    // Only a reference is held, so the byte array must outlive the reader.
    const QByteArray &FData;
    QString FFileName;
    // Stays between 0 and the data size, because each read calls Need before advancing it.
    qsizetype FPos = 0;
};

// Reads the paper size in millimetres, the orientation byte and the margins. Margins that leave no
// printable area are refused: on paper 210 wide, left 100 and right 110 already fail.
QPageLayout ReadLayout(TReader &In)
{
    const double width = In.F64(10, 10000), height = In.F64(10, 10000);
    const quint8 orientation = In.U8();
    const double left = In.F64(0, 1000), top = In.F64(0, 1000), right = In.F64(0, 1000), bottom = In.F64(0, 1000);
    if (orientation > 1 || left + right >= width || top + bottom >= height)
        In.Damaged(QStringLiteral("неверные размеры страницы"));
    // The size is stored as the portrait paper.
    const QPageSize size(QSizeF(width, height), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    // FuzzyMatch lets a size within Qt's tolerance be recognised as a standard paper format
    // instead of a custom one.
    return QPageLayout(size, orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(left, top, right, bottom), QPageLayout::Millimeter);
}

void ReadFonts(TReader &In, TPageResources &Resources)
{
    const int count = In.Count(1000000, 4);
    for (int i = 0; i < count; ++i) {
        const QString text = In.Str(1000);
        QFont font;
        // A font may carry its size in points or in pixels; the unused one is -1 in Qt, so one
        // positive value is enough.
        if (!font.fromString(text) || !(font.pointSizeF() > 0 || font.pixelSize() > 0) || font.pointSizeF() > 1000 ||
            font.pixelSize() > 2000)
            In.Damaged(QStringLiteral("неверный шрифт"));
        // Items refer to fonts by their position in the file, so the table must return that same
        // position. If an entry were merged with an earlier one, all later indices would point at
        // the wrong font.
        if (Resources.AddFontText(text) != i)
            In.Damaged(QStringLiteral("шрифт записан дважды"));
    }
}

void ReadPens(TReader &In, TPageResources &Resources)
{
    const int count = In.Count(1000000, 24);
    for (int i = 0; i < count; ++i) {
        TPagePen pen;
        pen.Color = In.U32();
        pen.Width = In.F64(0, 10000);
        // All three are stored as 32-bit values because Qt's pen enums do not all fit a byte:
        // SvgMiterJoin is 0x100.
        const quint32 style = In.U32(), cap = In.U32(), join = In.U32();
        pen.Cosmetic = In.U8() != 0;
        // Pen styles are consecutive, so an upper bound is enough; cap and join values have gaps
        // and are compared one by one before the casts below.
        if (style > Qt::CustomDashLine || (cap != Qt::FlatCap && cap != Qt::SquareCap && cap != Qt::RoundCap) ||
            (join != Qt::MiterJoin && join != Qt::BevelJoin && join != Qt::RoundJoin && join != Qt::SvgMiterJoin))
            In.Damaged(QStringLiteral("неверное перо"));
        pen.Style = Qt::PenStyle(style);
        pen.Cap = Qt::PenCapStyle(cap);
        pen.Join = Qt::PenJoinStyle(join);
        const int dashes = In.Count(64, 8);
        for (int d = 0; d < dashes; ++d)
            pen.Dashes << In.F64(0, 10000);
        Resources.AddPen(pen);
        // A pen that does not lengthen the table was merged with an earlier one, which would shift
        // the indices the page items use.
        if (int(Resources.Pens().size()) != i + 1)
            In.Damaged(QStringLiteral("перо записано дважды"));
    }
}

void ReadBrushes(TReader &In, TPageResources &Resources)
{
    // The smallest brush is a style byte and a colour, 5 bytes; only a linear gradient adds more.
    const int count = In.Count(1000000, 5);
    for (int i = 0; i < count; ++i) {
        TPageBrush brush;
        const quint8 style = In.U8();
        // The range takes in solid, dense and hatched patterns and the linear gradient. NoBrush
        // lies below it; radial and conical gradients and textures lie above it.
        if (style < Qt::SolidPattern || style > Qt::LinearGradientPattern)
            In.Damaged(QStringLiteral("неверная кисть"));
        brush.Style = Qt::BrushStyle(style);
        brush.Color = In.U32();
        if (brush.Style == Qt::LinearGradientPattern) {
            brush.Start = In.Point();
            brush.Final = In.Point();
            const quint8 spread = In.U8();
            if (spread > QGradient::RepeatSpread)
                In.Damaged(QStringLiteral("неверный градиент"));
            brush.Spread = QGradient::Spread(spread);
            const int stops = In.Count(256, 12);
            for (int s = 0; s < stops; ++s) {
                // The position is read into a local first, because it precedes the colour in the
                // file.
                const double position = In.F64(0, 1);
                brush.Stops.append({position, QColor::fromRgba(In.U32())});
            }
        }
        Resources.AddBrush(brush);
        // The same rule as for pens: entry i must become table entry i.
        if (int(Resources.Brushes().size()) != i + 1)
            In.Damaged(QStringLiteral("кисть записана дважды"));
    }
}

QImage ReadImage(TReader &In)
{
    QByteArray bytes = In.Bytes(TLimits::MaxFileBytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The size comes from the PNG header, so a small record that declares an enormous picture is
    // refused before its pixels are decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 20000 || size.height() > 20000 ||
        qint64(size.width()) * size.height() > TLimits::MaxImagePixels)
        In.Damaged(QStringLiteral("рисунок не читается или слишком велик"));
    const QImage image = reader.read();
    if (image.isNull())
        In.Damaged(QStringLiteral("рисунок не читается"));
    return image;
}

// Rebuilds a path from the elements of WritePath. Anything out of sequence, such as curve data
// without its curve, counts as damage.
std::shared_ptr<QPainterPath> ReadPath(TReader &In)
{
    auto path = std::make_shared<QPainterPath>();
    path->setFillRule(In.U8() == 1 ? Qt::WindingFill : Qt::OddEvenFill);
    const int count = In.Count(TLimits::MaxPathElements, 17);
    for (int i = 0; i < count; ++i) {
        const quint8 type = In.U8();
        const QPointF point = In.Point();
        if (type == QPainterPath::MoveToElement)
            path->moveTo(point);
        else if (type == QPainterPath::LineToElement)
            path->lineTo(point);
        else if (type == QPainterPath::CurveToElement && i + 2 < count) {
            // The first point is already read; the next two elements supply the second control
            // point and the end point. The condition above guarantees that both are within the
            // count.
            const quint8 second = In.U8();
            const QPointF c2 = In.Point();
            const quint8 third = In.U8();
            const QPointF end = In.Point();
            if (second != QPainterPath::CurveToDataElement || third != QPainterPath::CurveToDataElement)
                In.Damaged(QStringLiteral("неверный контур"));
            path->cubicTo(point, c2, end);
            // Skips the two data elements consumed here. With a count of 4 and a curve at i = 1, i
            // becomes 3 and the loop's own step ends it.
            i += 2;
        } else
            In.Damaged(QStringLiteral("неверный контур"));
    }
    return path;
}

// Reads one page and checks each index against the tables, which must therefore be complete before
// the first page is read.
TReportPage ReadPage(TReader &In, const TPageResources &Resources)
{
    TReportPage page;
    const int clips = In.Count(1000000, 32);
    for (int i = 0; i < clips; ++i)
        page.Clips.push_back(In.Rect());
    // The smallest item (a fill) takes 58 bytes.
    const int items = In.Count(TLimits::MaxItems, 58);
    page.Items.reserve(std::size_t(items));
    const int fonts = Resources.FontCount(), brushes = int(Resources.Brushes().size()),
              pens = int(Resources.Pens().size()), images = int(Resources.Images().size());
    for (int i = 0; i < items; ++i) {
        TPageItem item;
        const quint8 kind = In.U8();
        // Image is taken as the highest kind. A kind added after it needs this bound, the switch
        // below and WriteItem changed together.
        if (kind > quint8(TPageItemKind::Image))
            In.Damaged(QStringLiteral("неизвестный вид записи страницы"));
        item.Kind = TPageItemKind(kind);
        item.RightToLeft = In.U8() != 0;
        item.Clip = In.Index(clips, true);
        // Both are read raw because the table that Style points into depends on the kind: brushes
        // for Fill and Shape, fonts for Text, pictures for Image.
        const qint32 style = In.I32(), pen = In.I32();
        item.Color = In.U32();
        item.Rect = In.Rect();
        item.Descent = In.F64(0);
        const auto valid = [](qint32 Index, int Size, bool Optional) {
            return (Optional && Index == -1) || (Index >= 0 && Index < Size);
        };
        // Only a Shape may have a pen, so its case replaces this condition while the other kinds
        // keep it.
        bool ok = pen == -1;
        switch (item.Kind) {
        case TPageItemKind::Fill:
            ok = ok && valid(style, brushes, false);
            break;
        case TPageItemKind::Shape:
            // A shape may lack a brush or a pen but not both. With style -1 and pen 2 it is an
            // outline; with -1 and -1 the page is refused.
            ok = valid(style, brushes, true) && valid(pen, pens, true) && (style >= 0 || pen >= 0);
            item.Path = ReadPath(In);
            break;
        case TPageItemKind::Text:
            ok = ok && valid(style, fonts, false);
            item.Text = In.Str();
            break;
        case TPageItemKind::Image:
            ok = ok && valid(style, images, false);
            item.Source = In.Rect();
            break;
        }
        if (!ok)
            In.Damaged(QStringLiteral("ссылка на несуществующую запись"));
        item.Style = style;
        item.Pen = pen;
        page.Items.push_back(std::move(item));
    }
    return page;
}

} // namespace

// Report is not const because its pages are fetched through it while saving. The whole file is
// assembled in memory, and a failed write raises EFileError with the full path.
void SavePreparedReport(TPreparedReport &Report, const QString &FileName)
{
    TWriter out;
    out.Data.append(Magic);
    out.U32(Version);
    out.Str(Report.Title());
    const QPageLayout &layout = Report.PageLayout();
    const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    out.F64(paper.width());
    out.F64(paper.height());
    out.U8(layout.orientation() == QPageLayout::Landscape ? 1 : 0);
    out.F64(margins.left());
    out.F64(margins.top());
    out.F64(margins.right());
    out.F64(margins.bottom());

    // Every page first: recording them fills the shared tables.
    const int pages = Report.PageCount();
    for (int i = 0; i < pages; ++i)
        Report.Page(i);
    const std::vector<TReportOutlineEntry> &outline = Report.Outline();
    const std::vector<TReportSheetCell> cells = Report.SheetCells();
    const TPageResources &resources = Report.Resources();

    out.U32(quint32(resources.FontCount()));
    for (int i = 0; i < resources.FontCount(); ++i)
        out.Str(resources.FontText(i));
    out.U32(quint32(resources.Pens().size()));
    for (const TPagePen &pen : resources.Pens()) {
        out.U32(pen.Color);
        out.F64(pen.Width);
        out.U32(quint32(pen.Style));
        out.U32(quint32(pen.Cap));
        out.U32(quint32(pen.Join));
        out.U8(pen.Cosmetic ? 1 : 0);
        out.U32(quint32(pen.Dashes.size()));
        for (const qreal dash : pen.Dashes)
            out.F64(dash);
    }
    out.U32(quint32(resources.Brushes().size()));
    for (const TPageBrush &brush : resources.Brushes()) {
        out.U8(quint8(brush.Style));
        out.U32(brush.Color);
        if (brush.Style == Qt::LinearGradientPattern) {
            out.Point(brush.Start);
            out.Point(brush.Final);
            out.U8(quint8(brush.Spread));
            out.U32(quint32(brush.Stops.size()));
            for (const QGradientStop &stop : brush.Stops) {
                out.F64(stop.first);
                out.U32(stop.second.rgba());
            }
        }
    }
    // The pictures of the pages, then those only the cells show.
    std::vector<QImage> images = resources.Images();
    QHash<qint64, int> imageIndex;
    // cacheKey is equal for QImage copies that share the same data, so a picture used by both a
    // page and a cell is stored once. With three page pictures, the first new one from a cell gets
    // index 3.
    for (int i = 0; i < int(images.size()); ++i)
        imageIndex.insert(images[std::size_t(i)].cacheKey(), i);
    for (const TReportSheetCell &cell : cells)
        for (const TReportSheetCell::TPicture &picture : cell.Pictures)
            if (!imageIndex.contains(picture.Image.cacheKey())) {
                imageIndex.insert(picture.Image.cacheKey(), int(images.size()));
                images.push_back(picture.Image);
            }
    out.U32(quint32(images.size()));
    for (const QImage &image : images)
        out.Bytes(Png(image));

    out.U32(quint32(pages));
    for (int i = 0; i < pages; ++i) {
        const TReportPage &page = Report.Page(i);
        out.U32(quint32(page.Clips.size()));
        for (const QRectF &clip : page.Clips)
            out.Rect(clip);
        out.U32(quint32(page.Items.size()));
        for (const TPageItem &item : page.Items)
            WriteItem(out, item);
    }
    out.U32(quint32(outline.size()));
    for (const TReportOutlineEntry &entry : outline) {
        out.Str(entry.Text);
        out.U32(quint32(entry.Level));
        out.U32(quint32(entry.Page));
        out.F64(entry.Y);
    }
    out.U32(quint32(cells.size()));
    for (const TReportSheetCell &cell : cells) {
        out.U32(quint32(cell.Row));
        out.U32(quint32(cell.Col));
        out.Str(cell.Text);
        out.U32(quint32(cell.Pictures.size()));
        for (const TReportSheetCell::TPicture &picture : cell.Pictures) {
            // The key is always found, because the loop above entered the picture of every cell.
            out.I32(imageIndex.value(picture.Image.cacheKey()));
            out.F64(picture.Shown.width());
            out.F64(picture.Shown.height());
        }
    }
    QString error;
    if (!WriteFileAtomically(FileName, out.Data, &error))
        throw EFileError(
            QStringLiteral("Не удалось записать файл «%1»: %2").arg(QFileInfo(FileName).absoluteFilePath(), error));
}

// Reads the whole file and returns the report only if every section passes its checks; otherwise
// EReportError is raised and nothing partial reaches the caller.
std::unique_ptr<TPreparedReport> LoadPreparedReport(const QString &FileName)
{
    const QString shown = QFileInfo(FileName).fileName();
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EReportError(QStringLiteral("Файл «%1» не читается: %2").arg(shown, file.errorString()));
    if (file.size() > TLimits::MaxFileBytes)
        throw EReportError(QStringLiteral("Файл «%1» слишком велик для сохранённого отчёта").arg(shown));
    // The read is bounded as well, so a file that grows after the size test cannot be pulled in
    // without limit.
    const QByteArray data = file.read(TLimits::MaxFileBytes + 1);
    if (!data.startsWith(Magic))
        throw EReportError(QStringLiteral("Файл «%1» не является сохранённым отчётом").arg(shown));
    TReader in(data, shown);
    in.Need(Magic.size());
    // The bytes were compared above; this only moves the reader to the version.
    for (int i = 0; i < Magic.size(); ++i)
        in.U8();
    if (in.U32() != Version)
        throw EReportError(QStringLiteral("Сохранённый отчёт «%1» записан другой версией программы").arg(shown));

    TReportPagesData report;
    report.Title = in.Str(10000);
    report.Layout = ReadLayout(in);
    report.Resources = std::make_shared<TPageResources>();
    // Refers to the object the shared pointer owns. Fonts, pens, brushes and pictures are filled
    // in before any page or cell looks them up.
    TPageResources &resources = *report.Resources;
    ReadFonts(in, resources);
    ReadPens(in, resources);
    ReadBrushes(in, resources);
    const int images = in.Count(100000, 4);
    for (int i = 0; i < images; ++i)
        resources.AddImage(ReadImage(in));
    // An empty page still takes 8 bytes, its clip count and its item count.
    const int pages = in.Count(TLimits::MaxPages, 8);
    qint64 items = 0;
    for (int i = 0; i < pages; ++i) {
        report.Pages.push_back(ReadPage(in, resources));
        items += qint64(report.Pages.back().Items.size());
        // ReadPage limits one page; this limits their sum. Two pages with 60% of MaxItems each
        // pass separately but fail together.
        if (items > TLimits::MaxItems)
            in.Damaged(QStringLiteral("слишком много записей страниц"));
    }
    // An outline entry with empty text takes 4+4+4+8 = 20 bytes.
    const int entries = in.Count(1000000, 20);
    for (int i = 0; i < entries; ++i) {
        TReportOutlineEntry entry;
        entry.Text = in.Str(10000);
        entry.Level = int(in.U32());
        entry.Page = int(in.U32());
        entry.Y = in.F64();
        if (entry.Level > 64 || entry.Page >= std::max(1, pages))
            in.Damaged(QStringLiteral("неверная строка структуры"));
        report.Outline.push_back(entry);
    }
    // The smallest cell is row, column, an empty text and a zero picture count, 16 bytes in all.
    const int cells = in.Count(SheetMaxRow, 16);
    for (int i = 0; i < cells; ++i) {
        TReportSheetCell cell;
        cell.Row = int(in.U32());
        cell.Col = int(in.U32());
        if (cell.Row > SheetMaxRow || cell.Col > SheetMaxCol)
            in.Damaged(QStringLiteral("неверная ячейка"));
        cell.Text = in.Str();
        const int pictures = in.Count(1000, 20);
        for (int p = 0; p < pictures; ++p) {
            // No -1 here: a cell picture must name an entry of the picture table, which also holds
            // the pictures no page uses.
            const int index = in.Index(images, false);
            const double width = in.F64(0), height = in.F64(0);
            cell.Pictures.push_back({resources.Images()[std::size_t(index)], QSizeF(width, height)});
        }
        report.Cells.push_back(std::move(cell));
    }
    // The sections must use up the file exactly; leftover bytes mean that some count or length did
    // not match the content.
    if (in.Left() != 0)
        in.Damaged(QStringLiteral("лишние данные в конце"));
    return std::make_unique<TPreparedReport>(std::move(report));
}
