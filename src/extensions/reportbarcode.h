// Bar codes of report templates: the kinds a template may name, their size and text settings, and a value encoded by
// zint into bars (rectangles) and the digits beneath, which are painted as shapes so that they stay sharp at any
// zoom, on paper and in PDF files.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class QPainter;

enum class TBarCodeKind { Ean13, Ean8, UpcA, Code39, Code128, Qr, DataMatrix };

struct TBarCodeSpec {
    TBarCodeKind Kind = TBarCodeKind::Code128;
    // Size in millimetres; 0: the kind's usual size for the value.
    double WidthMm = 0;
    double HeightMm = 0;
    // The value's characters under the bars (linear kinds only).
    bool ShowText = true;
};

// The kind of a template's "type=" value ("ean13", "ean8", "upca", "code39", "code128", "qr", "datamatrix", any
// letter case); false for another name.
bool ParseBarCodeKind(const QString &Name, TBarCodeKind &Kind);
// The name a message shows ("EAN-13", "Code 128", "QR" …).
QString BarCodeKindTitle(TBarCodeKind Kind);
// True for the two-dimensional kinds (QR, Data Matrix).
bool IsMatrixBarCode(TBarCodeKind Kind);

class TBarCode
{
public:
    // Values longer than this are refused before they reach the encoder.
    static constexpr int MaxValueLength = 2000;

    // Encodes Value as Spec's kind. An empty value gives null (the template shows no bar code then); a value the
    // kind cannot hold (letters or a wrong check digit in an EAN-13, too long a text …) raises EReportError with the
    // reason in Russian and the encoder's own words.
    static std::shared_ptr<const TBarCode> Encode(const TBarCodeSpec &Spec, const QString &Value);

    // The size it is laid out at, in layout pixels (96 per inch).
    QSizeF SizePixels() const { return FSizePixels; }
    const QString &Value() const { return FValue; }
    TBarCodeKind Kind() const { return FKind; }

    // Paints the symbol, its quiet zones included, stretched over Rect.
    void Paint(QPainter &Painter, const QRectF &Rect) const;

private:
    struct TCaption {
        QPointF Position; // baseline point, in symbol units
        double Size = 0;  // font height in symbol units
        int Align = 0;    // 0 centre, 1 left, 2 right
        QString Text;
    };

    TBarCodeKind FKind = TBarCodeKind::Code128;
    QString FValue;
    QSizeF FSymbol;
    QSizeF FSizePixels;
    std::vector<QRectF> FBars;
    std::vector<TCaption> FCaptions;
};
