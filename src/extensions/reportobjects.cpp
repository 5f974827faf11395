// Bar codes and gradients in report documents: the placeholders the expansion writes into the HTML and the pass over
// a read document that swaps them for a text object handler and gradient brushes.
#include "extensions/reportobjects.h"

#include "extensions/reportexpr.h"

#include <QAbstractTextDocumentLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <QTextTable>

namespace
{

const QString BarCodePrefix = QStringLiteral("rptbarcode:");
// The object type of bar codes in report documents, and the property that holds the bar code's index.
constexpr int BarCodeObjectType = QTextFormat::UserObject + 39;
constexpr int BarCodeIndexProperty = QTextFormat::UserProperty + 39;

// Paints the bar codes of one document.
class TBarCodeHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    TBarCodeHandler(std::vector<std::shared_ptr<const TBarCode>> BarCodes, QObject *Parent)
        : QObject(Parent), FBarCodes(std::move(BarCodes))
    {
    }

    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &Format) override
    {
        const QTextImageFormat image = Format.toImageFormat();
        return QSizeF(image.width(), image.height());
    }

    void drawObject(QPainter *Painter, const QRectF &Rect, QTextDocument *, int, const QTextFormat &Format) override
    {
        const int index = Format.intProperty(BarCodeIndexProperty);
        if (index >= 0 && index < int(FBarCodes.size()))
            FBarCodes[std::size_t(index)]->Paint(*Painter, Rect);
    }

private:
    std::vector<std::shared_ptr<const TBarCode>> FBarCodes;
};

// The gradient a reserved colour stands for: alpha 1 and the gradient's number + 1 in the colour bits; -1 for other
// brushes.
int GradientIndex(const QBrush &Brush, int Count)
{
    if (Brush.style() != Qt::SolidPattern || Brush.color().alpha() != 1)
        return -1;
    const int index = int(Brush.color().rgb() & 0xffffff) - 1;
    return index >= 0 && index < Count ? index : -1;
}

QBrush GradientBrush(const TReportGradient &Gradient)
{
    QLinearGradient gradient(0, 0, Gradient.Vertical ? 0 : 1, Gradient.Vertical ? 1 : 0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, Gradient.From);
    gradient.setColorAt(1, Gradient.To);
    return QBrush(gradient);
}

} // namespace

QString TReportObjects::AddBarCode(std::shared_ptr<const TBarCode> BarCode)
{
    const QSizeF size = BarCode->SizePixels();
    FBarCodes.push_back(std::move(BarCode));
    return QStringLiteral("<img src=\"%1%2\" width=\"%3\" height=\"%4\">")
        .arg(BarCodePrefix)
        .arg(FBarCodes.size() - 1)
        .arg(size.width(), 0, 'f', 2)
        .arg(size.height(), 0, 'f', 2);
}

QString TReportObjects::AddGradient(const TReportGradient &Gradient)
{
    auto found = std::find(FGradients.begin(), FGradients.end(), Gradient);
    if (found == FGradients.end()) {
        if (int(FGradients.size()) >= MaxGradients)
            throw EReportError(QStringLiteral("в отчёте больше %1 разных градиентов").arg(MaxGradients));
        FGradients.push_back(Gradient);
        found = FGradients.end() - 1;
    }
    return QStringLiteral("#01%1").arg(int(found - FGradients.begin()) + 1, 6, 16, QLatin1Char('0'));
}

void TReportObjects::Apply(QTextDocument &Document) const
{
    if (IsEmpty())
        return;
    const int gradients = int(FGradients.size());
    if (!FBarCodes.empty())
        Document.documentLayout()->registerHandler(BarCodeObjectType, new TBarCodeHandler(FBarCodes, &Document));
    // Found first and changed afterwards: changing a format splits and joins the fragments being walked.
    std::vector<std::pair<int, int>> barCodes;      // position, index
    std::vector<std::tuple<int, int, int>> spans;   // position, length, gradient
    std::vector<std::pair<QTextBlock, int>> blocks; // block, gradient
    for (QTextBlock block = Document.begin(); block.isValid(); block = block.next()) {
        if (gradients > 0) {
            const int index = GradientIndex(block.blockFormat().background(), gradients);
            if (index >= 0)
                blocks.emplace_back(block, index);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                const QString name = format.toImageFormat().name();
                bool ok = false;
                const int index = name.startsWith(BarCodePrefix) ? name.mid(BarCodePrefix.size()).toInt(&ok) : -1;
                if (ok && index >= 0 && index < int(FBarCodes.size()))
                    barCodes.emplace_back(fragment.position(), index);
            } else if (gradients > 0) {
                const int index = GradientIndex(format.background(), gradients);
                if (index >= 0)
                    spans.emplace_back(fragment.position(), fragment.length(), index);
            }
        }
    }
    QTextCursor cursor(&Document);
    for (const auto &[position, index] : barCodes) {
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        QTextCharFormat format = cursor.charFormat();
        format.setObjectType(BarCodeObjectType);
        format.setProperty(BarCodeIndexProperty, index);
        cursor.setCharFormat(format);
    }
    for (const auto &[position, length, index] : spans) {
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setBackground(GradientBrush(FGradients[std::size_t(index)]));
        cursor.mergeCharFormat(format);
    }
    for (const auto &[block, index] : blocks) {
        QTextBlockFormat format = block.blockFormat();
        format.setBackground(GradientBrush(FGradients[std::size_t(index)]));
        QTextCursor(block).setBlockFormat(format);
    }
    if (gradients == 0)
        return;
    std::vector<QTextFrame *> frames{Document.rootFrame()};
    while (!frames.empty()) {
        QTextFrame *frame = frames.back();
        frames.pop_back();
        for (QTextFrame *child : frame->childFrames())
            frames.push_back(child);
        QTextFrameFormat format = frame->frameFormat();
        const int index = GradientIndex(format.background(), gradients);
        if (index >= 0) {
            format.setBackground(GradientBrush(FGradients[std::size_t(index)]));
            frame->setFrameFormat(format);
        }
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;
                QTextCharFormat cellFormat = cell.format();
                const int cellIndex = GradientIndex(cellFormat.background(), gradients);
                if (cellIndex >= 0) {
                    cellFormat.setBackground(GradientBrush(FGradients[std::size_t(cellIndex)]));
                    cell.setFormat(cellFormat);
                }
            }
    }
}

#include "reportobjects.moc"
