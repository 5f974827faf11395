// Bar codes and gradients in report documents: the placeholders the expansion writes into the HTML, the picture
// handler that paints bar code placeholders as bars, and the gradient brushes of the reserved colours.
#include "extensions/reportobjects.h"

#include "extensions/reportexpr.h"

#include <QAbstractTextDocumentLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QTextDocument>
#include <QTextObjectInterface>

namespace
{

// Collects bar codes and gradients while the HTML is written and finds them again when the
// document is drawn. Both lists only grow, so an index written into a picture name or a colour
// stays valid. Install hands the document's handler a copy of the bar code list, so bar codes have
// to be added before it; GradientBrush looks in the current list.
const QString BarCodePrefix = QStringLiteral("rptbarcode:");

// The picture handler of a report document: bar code picture tags are painted as bar codes, every other picture by
// the document's own handler.
class TBarCodeHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    TBarCodeHandler(std::vector<std::shared_ptr<const TBarCode>> BarCodes, QObject *Pictures, QObject *Parent)
        : QObject(Parent), FBarCodes(std::move(BarCodes)), FPictures(Pictures)
    {
    }

    // The size comes from the tag's width and height, which AddBarCode wrote, so layout does not
    // ask the bar code itself.
    QSizeF intrinsicSize(QTextDocument *Document, int Position, const QTextFormat &Format) override
    {
        const QTextImageFormat image = Format.toImageFormat();
        if (BarCode(image))
            return QSizeF(image.width(), image.height());
        QTextObjectInterface *pictures = Pictures();
        return pictures ? pictures->intrinsicSize(Document, Position, Format) : QSizeF();
    }

    void drawObject(QPainter *Painter, const QRectF &Rect, QTextDocument *Document, int Position,
                    const QTextFormat &Format) override
    {
        if (const TBarCode *code = BarCode(Format.toImageFormat()))
            code->Paint(*Painter, Rect);
        else if (QTextObjectInterface *pictures = Pictures())
            pictures->drawObject(Painter, Rect, Document, Position, Format);
    }

private:
    const TBarCode *BarCode(const QTextImageFormat &Image) const
    {
        const QString name = Image.name();
        if (!name.startsWith(BarCodePrefix))
            return nullptr;
        bool ok = false;
        const int index = QStringView(name).mid(BarCodePrefix.size()).toInt(&ok);
        // With two bar codes, "rptbarcode:1" gives the second; "rptbarcode:2" or a name without a
        // number gives null and is treated as an ordinary picture.
        return ok && index >= 0 && index < int(FBarCodes.size()) ? FBarCodes[std::size_t(index)].get() : nullptr;
    }

    QTextObjectInterface *Pictures() const { return qobject_cast<QTextObjectInterface *>(FPictures.data()); }

    std::vector<std::shared_ptr<const TBarCode>> FBarCodes;
    // Not owned; becomes null by itself if the earlier handler is destroyed, and ordinary pictures
    // are then skipped.
    QPointer<QObject> FPictures;
};

} // namespace

QString TReportObjects::AddBarCode(std::shared_ptr<const TBarCode> BarCode)
{
    // Read before the move below, which leaves BarCode empty. The pointer must not be null.
    const QSizeF size = BarCode->SizePixels();
    FBarCodes.push_back(std::move(BarCode));
    return QStringLiteral("<img src=\"%1%2\" width=\"%3\" height=\"%4\">")
        .arg(BarCodePrefix)
        .arg(FBarCodes.size() - 1)
        .arg(size.width(), 0, 'f', 2)
        .arg(size.height(), 0, 'f', 2);
}

// Equal gradients share one number, so the limit counts different ones and reuse still works when
// the list is full.
QString TReportObjects::AddGradient(const TReportGradient &Gradient)
{
    auto found = std::find(FGradients.begin(), FGradients.end(), Gradient);
    if (found == FGradients.end()) {
        if (int(FGradients.size()) >= MaxGradients)
            throw EReportError(QStringLiteral("в отчёте больше %1 разных градиентов").arg(MaxGradients));
        FGradients.push_back(Gradient);
        found = FGradients.end() - 1;
    }
    // Alpha 1 and the gradient's number + 1 in the colour bits.
    return QStringLiteral("#01%1").arg(int(found - FGradients.begin()) + 1, 6, 16, QLatin1Char('0'));
}

void TReportObjects::Install(QTextDocument &Document) const
{
    if (FBarCodes.empty())
        return;
    QAbstractTextDocumentLayout *layout = Document.documentLayout();
    // Fetched before registerHandler replaces it. The interface is no QObject, hence the dynamic
    // cast.
    QObject *pictures = dynamic_cast<QObject *>(layout->handlerForObject(QTextFormat::ImageObject));
    // The layout does not own its handlers; as a child of Document this one is deleted with it.
    layout->registerHandler(QTextFormat::ImageObject, new TBarCodeHandler(FBarCodes, pictures, &Document));
}

bool TReportObjects::GradientBrush(QRgb Color, QBrush &Brush) const
{
    if (qAlpha(Color) != 1 || FGradients.empty())
        return false;
    // Undoes the + 1 of AddGradient: 0x010000ff gives index 254, and zero colour bits give -1,
    // refused below.
    const int index = int(Color & 0xffffff) - 1;
    if (index < 0 || index >= int(FGradients.size()))
        return false;
    const TReportGradient &gradient = FGradients[std::size_t(index)];
    QLinearGradient linear(0, 0, gradient.Vertical ? 0 : 1, gradient.Vertical ? 1 : 0);
    // Coordinates run from 0 to 1 over the filled shape, so one brush fits any size.
    linear.setCoordinateMode(QGradient::ObjectBoundingMode);
    linear.setColorAt(0, gradient.From);
    linear.setColorAt(1, gradient.To);
    Brush = QBrush(linear);
    return true;
}

#include "reportobjects.moc"
