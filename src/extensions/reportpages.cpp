// Laying out and painting prepared reports: one text document for the body, cut into page slices, and small
// documents for the page header and footer of each page.
#include "extensions/reportpages.h"

#include "extensions/reportpictures.h"
#include "extensions/reportscope.h"
#include "extensions/reportvalue.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>

namespace
{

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
        return QVariant();
    }

private:
    TReportPictures *FPictures;
};

// The device reports are laid out for: a fixed resolution, whatever the screen.
QPaintDevice *LayoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(TPreparedReport::LayoutDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

} // namespace

TPreparedReport::TPreparedReport(TParts Parts) : FParts(std::move(Parts))
{
    FBody = NewDocument(FParts.Head + FParts.Body + FParts.Tail);
    Layout();
}

TPreparedReport::~TPreparedReport() = default;

std::unique_ptr<QTextDocument> TPreparedReport::NewDocument(const QString &Html) const
{
    auto document = std::make_unique<TReportDocument>(FParts.Pictures.get());
    document->documentLayout()->setPaintDevice(LayoutDevice());
    document->setUseDesignMetrics(true);
    document->setDocumentMargin(0);
    document->setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
    document->setHtml(Html);
    return document;
}

QString TPreparedReport::PageHtml(const TPageText &Text, int Page, int TotalPages) const
{
    TReportNames names(FParts.Variables, FParts.RunTime, FParts.Functions);
    names.SetPage(Page, TotalPages);
    QString html = FParts.Head;
    for (const TPageText::TPiece &piece : Text.Pieces)
        html += piece.Expression ? ReportValueToHtml(piece.Expression->Evaluate(names), piece.InTag) : piece.Html;
    return html + FParts.Tail;
}

QTextDocument &TPreparedReport::PageDocument(std::unique_ptr<QTextDocument> &Cache, const QString &Html)
{
    if (!Cache || Cache->property("html").toString() != Html) {
        Cache = NewDocument(Html);
        Cache->setProperty("html", Html);
        Cache->setTextWidth(FWidth);
    }
    return *Cache;
}

void TPreparedReport::Layout()
{
    const QRectF area = FParts.Layout.paintRect(QPageLayout::Point);
    FWidth = area.width() * LayoutDpi / 72;
    FContentHeight = area.height() * LayoutDpi / 72;
    // Measured with the widest page numbers the report could show.
    FHeaderHeight =
        FParts.Header.IsEmpty() ? 0 : PageDocument(FHeaderDoc, PageHtml(FParts.Header, 99999, 99999)).size().height();
    FFooterHeight =
        FParts.Footer.IsEmpty() ? 0 : PageDocument(FFooterDoc, PageHtml(FParts.Footer, 99999, 99999)).size().height();
    FBodyHeight = FContentHeight - FHeaderHeight - FFooterHeight;
    if (FBodyHeight < FContentHeight / 10)
        throw EReportError(QStringLiteral("Колонтитулы отчёта «%1» не оставляют места на странице").arg(FParts.Title));
    FBody->setPageSize(QSizeF(FWidth, FBodyHeight));
}

void TPreparedReport::SetPageLayout(const QPageLayout &Layout)
{
    FParts.Layout = Layout;
    this->Layout();
}

int TPreparedReport::PageCount() const
{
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

QString TPreparedReport::BodyHtml() const
{
    return FParts.Body;
}

void TPreparedReport::PaintPage(QPainter &Painter, int Index, double DotsPerInch)
{
    const double scale = DotsPerInch / LayoutDpi;
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    Painter.save();
    Painter.scale(scale, scale);
    if (!FParts.Header.IsEmpty()) {
        QTextDocument &header = PageDocument(FHeaderDoc, HeaderHtml(Index));
        context.clip = QRectF(0, 0, FWidth, FHeaderHeight);
        header.documentLayout()->draw(&Painter, context);
    }
    Painter.save();
    Painter.translate(0, FHeaderHeight - Index * FBodyHeight);
    context.clip = QRectF(0, Index * FBodyHeight, FWidth, FBodyHeight);
    Painter.setClipRect(context.clip);
    FBody->documentLayout()->draw(&Painter, context);
    Painter.restore();
    if (!FParts.Footer.IsEmpty()) {
        QTextDocument &footer = PageDocument(FFooterDoc, FooterHtml(Index));
        Painter.translate(0, FContentHeight - FFooterHeight);
        context.clip = QRectF(0, 0, FWidth, FFooterHeight);
        footer.documentLayout()->draw(&Painter, context);
    }
    Painter.restore();
}

QImage TPreparedReport::RenderPage(int Index, double DotsPerInch)
{
    const QSizeF pageSize = FParts.Layout.fullRect(QPageLayout::Inch).size() * DotsPerInch;
    QImage image(pageSize.toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(DotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(DotsPerInch / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QMarginsF margins = FParts.Layout.margins(QPageLayout::Inch);
    painter.translate(margins.left() * DotsPerInch, margins.top() * DotsPerInch);
    PaintPage(painter, Index, DotsPerInch);
    return image;
}

bool TPreparedReport::Print(QPagedPaintDevice &Device, int From, int To)
{
    const int last = To <= 0 ? PageCount() : std::min(To, PageCount());
    const int first = std::max(1, From);
    QPainter painter;
    if (!painter.begin(&Device))
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int page = first; page <= last; ++page) {
        if (page > first && !Device.newPage())
            return false;
        PaintPage(painter, page - 1, Device.logicalDpiX());
    }
    return painter.end();
}
