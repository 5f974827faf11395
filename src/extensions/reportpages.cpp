// Laying out prepared reports (one text document for the body, cut into page slices, and small documents for the
// page header and footer of each page), recording their pages, finding their outline anchors and texts, and painting
// the recorded pages.
#include "extensions/reportpages.h"

#include "extensions/reportpictures.h"
#include "extensions/reportscope.h"
#include "extensions/reportvalue.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

namespace
{

// Turns report parts into pages and serves them for painting, printing and searching. A report
// built from parts keeps a body document, which Layout cuts into slices; Page records a slice with
// its header and footer when first asked for. A report read back has no FBody, and its pages come
// already recorded. Painting, printing and Find go through Page, so they work alike for both
// kinds. A new layout discards the recorded pages, their shared resources and the outline
// together.
const QString OutlineAnchor = QStringLiteral("rptoutline-");

// Documents of reports ask for pictures only by their registered names; they never read files by themselves.
class TReportDocument : public QTextDocument
{
public:
    explicit TReportDocument(TReportPictures *Pictures) : FPictures(Pictures) {}

protected:
    QVariant loadResource(int Type, const QUrl &Name) override
    {
        if (Type == QTextDocument::ImageResource && FPictures) {
            const QImage image = FPictures->Image(Name.toString());
            if (!image.isNull())
                return image;
        }
        // The base class would try to load the name as a file, so a picture that is not registered
        // yields nothing instead.
        return QVariant();
    }

private:
    TReportPictures *FPictures;
};

} // namespace

TPreparedReport::TPreparedReport(TParts Parts)
    : FTitle(Parts.Title), FLayout(Parts.Layout), FParts(std::move(Parts)),
      FResources(std::make_shared<TPageResources>())
{
    // Can throw EReportError when header and footer leave too little room, so construction itself
    // may fail.
    Layout();
}

// FBody stays null, which is how other methods recognise a report that cannot be laid out anew.
// FRecorded takes its size from FPages, so FPages has to be declared before it.
TPreparedReport::TPreparedReport(TReportPagesData Data)
    : FTitle(std::move(Data.Title)), FLayout(Data.Layout), FResources(std::move(Data.Resources)),
      FPages(std::move(Data.Pages)), FRecorded(FPages.size(), true), FOutline(std::move(Data.Outline)),
      FOutlineKnown(true), FCells(std::move(Data.Cells))
{
    // At least one blank page, because Page clamps its index to the range 0 to PageCount() - 1.
    if (FPages.empty()) {
        FPages.emplace_back();
        FRecorded.push_back(true);
    }
}

TPreparedReport::~TPreparedReport() = default;

std::unique_ptr<QTextDocument> TPreparedReport::NewDocument(const QString &Html) const
{
    auto document = std::make_unique<TReportDocument>(FParts.Pictures.get());
    SetUpReportDocument(*document);
    // Installed before setHtml, so the bar code handler is in place when the content is laid out.
    FParts.Objects.Install(*document);
    document->setHtml(Html);
    return document;
}

// Page counts from 1 here. Pieces with an expression are evaluated on each call, which is how page
// numbers differ from page to page.
QString TPreparedReport::PageHtml(const TPageText &Text, int Page, int TotalPages) const
{
    TReportNames names(FParts.Variables, FParts.RunTime, FParts.Functions);
    names.SetPage(Page, TotalPages);
    QString html = FParts.Head;
    for (const TPageText::TPiece &piece : Text.Pieces)
        html += piece.Expression ? ReportValueToHtml(piece.Expression->Evaluate(names), piece.InTag) : piece.Html;
    return html + FParts.Tail;
}

// Rebuilds the document just when its HTML changes, so a header that reads the same on every page
// is built once. The returned reference lasts until the next rebuild or reset of Cache.
QTextDocument &TPreparedReport::PageDocument(std::unique_ptr<QTextDocument> &Cache, const QString &Html)
{
    if (!Cache || Cache->property("html").toString() != Html) {
        Cache = NewDocument(Html);
        // The source text is kept as a property because toHtml() would return Qt's own rewriting
        // of it.
        Cache->setProperty("html", Html);
        Cache->setTextWidth(FWidth);
    }
    return *Cache;
}

QString TPreparedReport::BodyHtml() const
{
    if (FParts.CrossTabs.empty())
        return FParts.Body;
    QString body;
    qsizetype done = 0;
    // Positions refer to the original Body and must ascend. With marks at 40 and 70, the result is
    // characters 0-39, a table, 40-69, a table, then the rest from 70.
    for (const auto &[at, index] : FParts.CrossTabsAt) {
        body += QStringView(FParts.Body).mid(done, at - done);
        body += FParts.CrossTabs[std::size_t(index)]->Html(FWidth, FParts.Head, FParts.Tail);
        done = at;
    }
    body += QStringView(FParts.Body).mid(done);
    return body;
}

// The order matters: the width fixes the header and footer heights, these fix the body height, and
// that fixes the page count, which sizes the page lists.
void TPreparedReport::Layout()
{
    const QRectF area = FLayout.paintRect(QPageLayout::Point);
    // Points to layout units: 540 points are 7.5 inches, so 7.5 * LayoutDpi.
    const double width = area.width() * LayoutDpi / 72;
    const bool widthChanged = width != FWidth;
    FWidth = width;
    FContentHeight = area.height() * LayoutDpi / 72;
    if (widthChanged) {
        // PageDocument sets the text width just when it builds a document, so cached ones would
        // keep the old width.
        FHeaderDoc.reset();
        FFooterDoc.reset();
    }
    // Measured with the widest page numbers the report could show.
    FHeaderHeight =
        FParts.Header.IsEmpty() ? 0 : PageDocument(FHeaderDoc, PageHtml(FParts.Header, 99999, 99999)).size().height();
    // The real page count is not known until the body is cut, and the body height needs this value
    // first.
    FFooterHeight =
        FParts.Footer.IsEmpty() ? 0 : PageDocument(FFooterDoc, PageHtml(FParts.Footer, 99999, 99999)).size().height();
    FBodyHeight = FContentHeight - FHeaderHeight - FFooterHeight;
    // Also keeps FBodyHeight above zero for the division in FindOutline. With 1000 units of
    // content height, the body needs at least 100.
    if (FBodyHeight < FContentHeight / 10)
        throw EReportError(QStringLiteral("Колонтитулы отчёта «%1» не оставляют места на странице").arg(FTitle));
    // Cross-tabs split their columns by the page's width: a new width lays the body out anew.
    if (!FBody || (widthChanged && !FParts.CrossTabs.empty()))
        FBody = NewDocument(FParts.Head + BodyHtml() + FParts.Tail);
    // Giving the document a page size makes Qt break it into pages; PageCount() below depends on
    // it.
    FBody->setPageSize(QSizeF(FWidth, FBodyHeight));
    // A new object rather than a cleared one, so anyone still sharing the old resources keeps them
    // intact.
    FResources = std::make_shared<TPageResources>();
    FPages.assign(std::size_t(PageCount()), TReportPage());
    FRecorded.assign(FPages.size(), false);
    FOutlineKnown = false;
}

// Does nothing for a report read back. If the new layout leaves no room, the old one is laid out
// again and the error passed on, so the report stays usable; recorded pages are discarded either
// way.
void TPreparedReport::SetPageLayout(const QPageLayout &Layout)
{
    if (!CanLayOut())
        return;
    const QPageLayout old = FLayout;
    FLayout = Layout;
    try {
        this->Layout();
    } catch (...) {
        FLayout = old;
        this->Layout();
        throw;
    }
}

int TPreparedReport::PageCount() const
{
    // Without a body the recorded pages are the count.
    if (!FBody)
        return int(FPages.size());
    return std::max(1, FBody->pageCount());
}

QString TPreparedReport::HeaderHtml(int Index) const
{
    return FParts.Header.IsEmpty() ? QString() : PageHtml(FParts.Header, Index + 1, PageCount());
}

QString TPreparedReport::FooterHtml(int Index) const
{
    return FParts.Footer.IsEmpty() ? QString() : PageHtml(FParts.Footer, Index + 1, PageCount());
}

// Draws in layout units from the top left corner of the content area. Needs FBody, so it serves
// reports laid out here.
void TPreparedReport::DrawDocuments(QPainter &Painter, int Index)
{
    QAbstractTextDocumentLayout::PaintContext context;
    // Keeps text black even when the application's palette has light text.
    context.palette.setColor(QPalette::Text, Qt::black);
    if (!FParts.Header.IsEmpty()) {
        QTextDocument &header = PageDocument(FHeaderDoc, HeaderHtml(Index));
        context.clip = QRectF(0, 0, FWidth, FHeaderHeight);
        Painter.setClipRect(context.clip);
        header.documentLayout()->draw(&Painter, context);
    }
    Painter.save();
    // With a header of 50 and a body height of 800, page index 2 shifts by 50 - 1600 = -1550, so
    // body position 1600 lands just below the header.
    Painter.translate(0, FHeaderHeight - Index * FBodyHeight);
    // In body coordinates, 1600 to 2400 in that example. The context's clip lets the layout skip
    // distant blocks; the painter's clip cuts what crosses the edge.
    context.clip = QRectF(0, Index * FBodyHeight, FWidth, FBodyHeight);
    Painter.setClipRect(context.clip);
    FBody->documentLayout()->draw(&Painter, context);
    // Undoes the body's shift, so the footer's offset counts from the top of the content again.
    Painter.restore();
    if (!FParts.Footer.IsEmpty()) {
        QTextDocument &footer = PageDocument(FFooterDoc, FooterHtml(Index));
        Painter.translate(0, FContentHeight - FFooterHeight);
        context.clip = QRectF(0, 0, FWidth, FFooterHeight);
        Painter.setClipRect(context.clip);
        footer.documentLayout()->draw(&Painter, context);
    }
}

// An index out of range gives the nearest page. The reference is valid until the next layout,
// which replaces the page list.
const TReportPage &TPreparedReport::Page(int Index)
{
    const std::size_t index = std::size_t(std::clamp(Index, 0, PageCount() - 1));
    if (!FRecorded[index]) {
        TReportPage &page = FPages[index];
        // Starts empty, so a recording broken off by an exception leaves nothing behind for the
        // next try; the page is marked as recorded only at the end.
        page = TReportPage();
        TPageRecorder device(page, *FResources, QSizeF(FWidth, FContentHeight),
                             [this](QRgb Color, QBrush &Brush) { return FParts.Objects.GradientBrush(Color, Brush); });
        QPainter painter(&device);
        DrawDocuments(painter, int(index));
        painter.end();
        FRecorded[index] = true;
    }
    return FPages[index];
}

void TPreparedReport::FindOutline()
{
    FOutline.clear();
    QAbstractTextDocumentLayout &layout = *FBody->documentLayout();
    const int pages = PageCount();
    const auto place = [&](const QTextBlock &Block, int Position, TReportOutlineEntry &Entry) {
        double y = layout.blockBoundingRect(Block).top();
        if (QTextLayout *lines = Block.layout(); lines && lines->lineCount() > 0)
            y += lines->lineForTextPosition(std::max(0, Position - Block.position())).y();
        // With a body height of 800 and a header of 50, y = 1700 falls on page index 2 at Y = 50 +
        // 1700 - 1600 = 150.
        Entry.Page = std::clamp(int(y / FBodyHeight), 0, pages - 1);
        Entry.Y = FHeaderHeight + y - Entry.Page * FBodyHeight;
    };
    if (FParts.Outline.empty()) {
        // Without outline markers the headings of the body are its sections.
        for (QTextBlock block = FBody->begin(); block.isValid(); block = block.next()) {
            const int level = block.blockFormat().headingLevel();
            const QString text = block.text().simplified();
            if (level <= 0 || text.isEmpty())
                continue;
            TReportOutlineEntry entry{text, level - 1};
            place(block, block.position(), entry);
            FOutline.push_back(entry);
        }
        return;
    }
    // Entries are created first, in the order of the marks, because the number in an anchor's name
    // is an index into them.
    std::vector<bool> placed(FParts.Outline.size(), false);
    for (const TOutlineMark &mark : FParts.Outline)
        FOutline.push_back({mark.Text, mark.Level});
    for (QTextBlock block = FBody->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            for (const QString &name : fragment.charFormat().anchorNames()) {
                bool ok = false;
                const int index = name.startsWith(OutlineAnchor) ? name.mid(OutlineAnchor.size()).toInt(&ok) : -1;
                // The first anchor with a given number sets the place; repeats and numbers out of
                // range are ignored.
                if (ok && index >= 0 && index < int(FOutline.size()) && !placed[std::size_t(index)]) {
                    place(block, fragment.position(), FOutline[std::size_t(index)]);
                    placed[std::size_t(index)] = true;
                }
            }
        }
    // An anchor with nothing after it stands where the entry before it does.
    for (std::size_t i = 1; i < FOutline.size(); ++i)
        if (!placed[i]) {
            // Going upwards, a run of unplaced entries takes over the last known place. The first
            // entry has none before it and keeps its initial one.
            FOutline[i].Page = FOutline[i - 1].Page;
            FOutline[i].Y = FOutline[i - 1].Y;
        }
}

// Searched for on first use and kept until the next layout; a report read back returns its saved
// outline.
const std::vector<TReportOutlineEntry> &TPreparedReport::Outline()
{
    if (!FOutlineKnown && FBody) {
        FindOutline();
        FOutlineKnown = true;
    }
    return FOutline;
}

std::vector<TReportSheetCell> TPreparedReport::SheetCells()
{
    return FBody ? ReportSheetCells(*FBody) : FCells;
}

// Expects the painter's origin at the corner of the content area, so callers add the margins. At
// twice LayoutDpi the scale is 2.
void TPreparedReport::PaintPage(QPainter &Painter, int Index, double DotsPerInch)
{
    const double scale = DotsPerInch / LayoutDpi;
    const TReportPage &page = Page(Index);
    Painter.save();
    Painter.scale(scale, scale);
    PaintReportPage(Painter, page, *FResources);
    Painter.restore();
}

QImage TPreparedReport::RenderPage(int Index, double DotsPerInch)
{
    const QSizeF pageSize = FLayout.fullRect(QPageLayout::Inch).size() * DotsPerInch;
    QImage image(pageSize.toSize(), QImage::Format_RGB32);
    // Dots per metre, with 0.0254 metres to the inch: 96 dpi gives 3780.
    image.setDotsPerMeterX(qRound(DotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(DotsPerInch / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QMarginsF margins = FLayout.margins(QPageLayout::Inch);
    // Recorded pages start inside the margins, while the image covers the whole paper.
    painter.translate(margins.left() * DotsPerInch, margins.top() * DotsPerInch);
    PaintPage(painter, Index, DotsPerInch);
    return image;
}

// From and To count from 1 and are inclusive; To of zero or less means the last page. Of 10 pages,
// 3 and 0 print 3 to 10, as do 3 and 99.
bool TPreparedReport::Print(QPagedPaintDevice &Device, int From, int To)
{
    const int last = To <= 0 ? PageCount() : std::min(To, PageCount());
    const int first = std::max(1, From);
    QPainter painter;
    if (!painter.begin(&Device))
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int page = first; page <= last; ++page) {
        // begin() has already opened the first sheet, so a new one is asked for from the second
        // page on.
        if (page > first && !Device.newPage())
            return false;
        // No margins are added, unlike in RenderPage: a paged device starts at its paintable area
        // unless set to full page.
        PaintPage(painter, page - 1, Device.logicalDpiX());
    }
    return painter.end();
}

// Returns one hit, to be passed back as From for the next. The search wraps round the report and
// looks within single text items, so a phrase split between two items is not found.
TReportFindHit TPreparedReport::Find(const QString &What, const TReportFindHit &From, bool Forward,
                                     Qt::CaseSensitivity Case)
{
    TReportFindHit hit;
    const int pages = PageCount();
    if (What.isEmpty())
        return hit;
    // A hit on a page that no longer exists is ignored, and the search starts from the report's
    // end or beginning.
    const bool resume = From.Found() && From.Page < pages;
    const int start = resume ? From.Page : Forward ? 0 : pages - 1;
    // Step 0 is the start page after (or before) From, the last step the same page up to From.
    for (int step = 0; step <= pages; ++step) {
        if (step == pages && !resume)
            break;
        // The second remainder handles negatives: going back 3 steps from index 1 of 5 pages, -2
        // becomes 3.
        const int index = ((start + (Forward ? step : -step)) % pages + pages) % pages;
        const TReportPage &page = Page(index);
        const int count = int(page.Items.size());
        for (int k = 0; k < count; ++k) {
            const int item = Forward ? k : count - 1 - k;
            const TPageItem &text = page.Items[std::size_t(item)];
            if (text.Kind != TPageItemKind::Text)
                continue;
            // Characters of the item the search may start at: [low, high].
            qsizetype low = 0, high = text.Text.size() - What.size();
            if (resume && step == 0) {
                if (Forward ? item < From.Item : item > From.Item)
                    continue;
                // Moving by one character, not by the length of What, also finds overlapping
                // places: after a hit at 4, forward starts at 5 and backward at 3.
                if (item == From.Item)
                    (Forward ? low : high) = Forward ? From.From + 1 : From.From - 1;
            } else if (resume && step == pages) {
                if (Forward ? item > From.Item : item < From.Item)
                    continue;
                // The old position itself is allowed here, so a sole match is found again after a
                // full round.
                if (item == From.Item)
                    (Forward ? high : low) = From.From;
            }
            // Skips items shorter than What. It also stops a high of -1, which lastIndexOf would
            // take as counting from the end.
            if (high < low)
                continue;
            const qsizetype at = Forward ? text.Text.indexOf(What, low, Case) : text.Text.lastIndexOf(What, high, Case);
            // indexOf can run past high and lastIndexOf below low, so places outside the range are
            // dropped.
            if (at < 0 || at < low || at > high)
                continue;
            hit.Page = index;
            hit.Item = item;
            hit.From = int(at);
            hit.Length = int(What.size());
            hit.Rect = PageTextRange(text, *FResources, hit.From, hit.Length);
            return hit;
        }
    }
    return hit;
}
