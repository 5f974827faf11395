// Pages of prepared reports as lists of what is drawn on them: filled rectangles, shapes with their pen and brush,
// runs of text with their font and colour, and pictures, in the report's layout pixels (96 per inch) from the top
// left corner of the page's printable area. A page is recorded once from the laid-out documents, or read from a saved
// report, and painted the same way onto the preview, printers and PDF files; its texts are what the preview finds.
#pragma once

#include <QFont>
#include <QGradient>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QTextDocument;
class QTextLayout;

// The device reports are laid out for: 96 dots per inch, whatever the screen.
QPaintDevice *ReportLayoutDevice();
// Sets a report document up for the layout device: design metrics, no margin, the reports' default font.
void SetUpReportDocument(QTextDocument &Document);

enum class TPageItemKind : quint8 { Fill, Shape, Text, Image };

struct TPageItem {
    TPageItemKind Kind = TPageItemKind::Fill;
    bool RightToLeft = false;
    // Index of the page's clip rectangle the item is drawn in; -1: the whole page.
    qint32 Clip = -1;
    // Fill and Shape: the brush (-1: none); Text: the font; Image: the picture.
    qint32 Style = -1;
    // Shape: the pen (-1: none).
    qint32 Pen = -1;
    // Text: its colour.
    QRgb Color = 0;
    // Fill and Image: where. Text: the x of its start, the y of its baseline, its width and its ascent.
    QRectF Rect;
    // Text: how far it reaches below the baseline.
    double Descent = 0;
    QString Text;
    // Shape: its outline.
    std::shared_ptr<const QPainterPath> Path;
    // Image: the part of the picture drawn.
    QRectF Source;
};

struct TReportPage {
    std::vector<QRectF> Clips;
    std::vector<TPageItem> Items;
};

// A brush as pages keep it: a plain colour or pattern, or a linear gradient whose ends are in page coordinates.
struct TPageBrush {
    Qt::BrushStyle Style = Qt::SolidPattern;
    QRgb Color = 0xff000000;
    QPointF Start;
    QPointF Final;
    QGradientStops Stops;
    QGradient::Spread Spread = QGradient::PadSpread;

    QBrush ToBrush() const;
    bool operator==(const TPageBrush &Other) const;
};

struct TPagePen {
    QRgb Color = 0xff000000;
    double Width = 1;
    Qt::PenStyle Style = Qt::SolidLine;
    Qt::PenCapStyle Cap = Qt::SquareCap;
    Qt::PenJoinStyle Join = Qt::BevelJoin;
    QList<qreal> Dashes;
    bool Cosmetic = false;

    QPen ToPen() const;
    bool operator==(const TPagePen &Other) const;
};

// The fonts, brushes, pens and pictures the pages of one report share; pages name them by index.
class TPageResources
{
public:
    // Fonts are kept in the form QFont::toString gives, without underline, overline and strike-out (those lines are
    // items of their own).
    int AddFont(const QFont &Font);
    int AddFontText(const QString &Text);
    int AddBrush(const TPageBrush &Brush);
    int AddPen(const TPagePen &Pen);
    // Key: a cache key that tells the same picture again (0: always a new one).
    int AddImage(const QImage &Image, qint64 Key = 0);

    int FontCount() const { return int(FFontTexts.size()); }
    const QString &FontText(int Index) const { return FFontTexts[std::size_t(Index)]; }
    // The font for the layout device.
    const QFont &Font(int Index) const { return FFonts[std::size_t(Index)]; }
    const std::vector<TPageBrush> &Brushes() const { return FBrushes; }
    const std::vector<TPagePen> &Pens() const { return FPens; }
    const std::vector<QImage> &Images() const { return FImages; }

private:
    std::vector<QString> FFontTexts;
    std::vector<QFont> FFonts;
    QHash<QString, int> FFontIndex;
    std::vector<TPageBrush> FBrushes;
    std::vector<TPagePen> FPens;
    std::vector<QImage> FImages;
    QHash<qint64, int> FImageIndex;
};

// Gives the brush a plain colour stands for (a gradient filling what is painted), or false to keep the colour.
using TBrushSwap = std::function<bool(QRgb Color, QBrush &Brush)>;

// A paint device that records what is painted on it into a page. Painters on it may translate but not scale or turn.
class TPageRecorder : public QPaintDevice
{
public:
    TPageRecorder(TReportPage &Page, TPageResources &Resources, const QSizeF &Size, TBrushSwap Swap = {});
    ~TPageRecorder() override;

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric Metric) const override;

private:
    class TEngine;
    std::unique_ptr<TEngine> FEngine;
    QSizeF FSize;
};

// Paints Page with Painter set to layout pixels (the caller scales it to its device).
void PaintReportPage(QPainter &Painter, const TReportPage &Page, const TPageResources &Resources);

// Lays out the text of a text item as it is painted; returns the ascent of its line. The layout's line starts at
// the item's origin less that ascent.
double LayOutPageText(const TPageItem &Item, const TPageResources &Resources, QTextLayout &Layout);
// Where characters From to From + Length of a text item are painted.
QRectF PageTextRange(const TPageItem &Item, const TPageResources &Resources, int From, int Length);
