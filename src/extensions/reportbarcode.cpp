// Bar codes through zint: the value checked for its kind, encoded into zint's vector output (rectangles and texts in
// module units, quiet zones included) and painted stretched over the place the template gives it.
#include "extensions/reportbarcode.h"

#include "extensions/reportcanvas.h"
#include "extensions/reportexpr.h"
#include "extensions/reportvalue.h"
#include "platform/uOwnedHandle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <zint.h>

namespace
{

using TZintSymbol = TOwnedHandle<zint_symbol, ZBarcode_Delete>;

// One row of the table that ties a kind to its name in templates, its title in messages and its
// zint symbology. ParseBarCodeKind searches it by Name, Info by Kind.
struct TKindInfo {
    TBarCodeKind Kind;
    const char *Name;
    const char *Title;
    int Symbology;
    // Millimetres per module when the template gives no width.
    double ModuleMm;
};

// EAN-13 and EAN-8 share one symbology, in which zint tells them apart by the number of digits.
// Encode therefore has to check the length for the kind first.
const TKindInfo Kinds[] = {
    {TBarCodeKind::Ean13, "ean13", "EAN-13", BARCODE_EANX, 0.33},
    {TBarCodeKind::Ean8, "ean8", "EAN-8", BARCODE_EANX, 0.33},
    {TBarCodeKind::UpcA, "upca", "UPC-A", BARCODE_UPCA, 0.33},
    {TBarCodeKind::Code39, "code39", "Code 39", BARCODE_CODE39, 0.25},
    {TBarCodeKind::Code128, "code128", "Code 128", BARCODE_CODE128, 0.25},
    {TBarCodeKind::Qr, "qr", "QR", BARCODE_QRCODE, 0.5},
    {TBarCodeKind::DataMatrix, "datamatrix", "Data Matrix", BARCODE_DATAMATRIX, 0.5},
};

const TKindInfo &Info(TBarCodeKind Kind)
{
    for (const TKindInfo &info : Kinds)
        if (info.Kind == Kind)
            return info;
    // A kind without a row gets the first one, so the returned reference is valid for any
    // argument.
    return Kinds[0];
}

// The height of linear bar codes when the template gives none.
constexpr double DefaultLinearHeightMm = 15;
// 96 pixels to the inch of 25.4 mm: 10 mm is about 37.8 pixels.
constexpr double PixelsPerMm = 96 / 25.4;

[[noreturn]] void Refuse(TBarCodeKind Kind, const QString &Value, const QString &Reason)
{
    throw EReportError(QStringLiteral("штрихкод %1 для значения «%2»: %3")
                           .arg(QLatin1String(Info(Kind).Title), QuotedInMessage(Value), Reason));
}

// The check digit of an EAN or UPC number given without it.
int CheckDigit(const QString &Digits)
{
    int sum = 0;
    for (int i = 0; i < Digits.size(); ++i) {
        // Weights 3, 1, 3, ... run from the right, so one loop serves every length. For
        // 400638133393 the digits weighted 3 add up to 23 and the others to 20. The sum is 3 * 23
        // + 20 = 89, and the check digit is 1.
        const int digit = Digits[Digits.size() - 1 - i].digitValue();
        sum += digit * (i % 2 == 0 ? 3 : 1);
    }
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    return (10 - sum % 10) % 10;
}

// An EAN or UPC value: Length digits with the check digit, or one fewer without it; gives the digits without it.
QString RetailDigits(TBarCodeKind Kind, const QString &Value, int Length)
{
    // Compared with the plain range because QChar::isDigit also accepts the digits of other
    // scripts. It must come before CheckDigit, which relies on each character having a digit
    // value.
    for (const QChar c : Value)
        if (c < u'0' || c > u'9')
            Refuse(Kind, Value, QStringLiteral("в номере допустимы только цифры"));
    if (Value.size() != Length && Value.size() != Length - 1)
        Refuse(Kind, Value, QStringLiteral("нужно %1 цифр (или %2 без контрольной)").arg(Length).arg(Length - 1));
    // Takes the whole value when it came without its check digit. Zint works that digit out
    // itself, so a given one is only compared and then dropped.
    const QString digits = Value.left(Length - 1);
    if (Value.size() == Length) {
        const int expected = CheckDigit(digits);
        if (Value.back().digitValue() != expected)
            Refuse(Kind, Value,
                   QStringLiteral("неверная контрольная цифра %1, должна быть %2").arg(Value.back()).arg(expected));
    }
    return digits;
}

QString ZintReason(int Code)
{
    switch (Code) {
    case ZINT_ERROR_TOO_LONG:
        return QStringLiteral("значение слишком длинное");
    case ZINT_ERROR_INVALID_DATA:
        return QStringLiteral("в значении есть знаки, которых нет в этом штрихкоде");
    case ZINT_ERROR_INVALID_CHECK:
        return QStringLiteral("неверная контрольная цифра");
    default:
        return QStringLiteral("значение не подходит для этого штрихкода");
    }
}

bool IsAscii(const QString &Text)
{
    for (const QChar c : Text)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

} // namespace

bool ParseBarCodeKind(const QString &Name, TBarCodeKind &Kind)
{
    // Kind is left untouched when no name matches.
    for (const TKindInfo &info : Kinds)
        if (Name.compare(QLatin1String(info.Name), Qt::CaseInsensitive) == 0) {
            Kind = info.Kind;
            return true;
        }
    return false;
}

QString BarCodeKindTitle(TBarCodeKind Kind)
{
    return QLatin1String(Info(Kind).Title);
}

bool IsMatrixBarCode(TBarCodeKind Kind)
{
    return Kind == TBarCodeKind::Qr || Kind == TBarCodeKind::DataMatrix;
}

// A blank value gives a null pointer, not an error, so callers must test the result. A value that
// does not suit the kind raises EReportError.
std::shared_ptr<const TBarCode> TBarCode::Encode(const TBarCodeSpec &Spec, const QString &Value)
{
    const QString value = Value.trimmed();
    if (value.isEmpty())
        return nullptr;
    if (value.size() > MaxValueLength)
        Refuse(Spec.Kind, value, QStringLiteral("значение длиннее %1 знаков").arg(MaxValueLength));
    // Only data goes to zint. Messages and the stored value keep the trimmed text as it was given,
    // check digit included.
    QString data = value;
    if (Spec.Kind == TBarCodeKind::Ean13)
        data = RetailDigits(Spec.Kind, value, 13);
    else if (Spec.Kind == TBarCodeKind::Ean8)
        data = RetailDigits(Spec.Kind, value, 8);
    else if (Spec.Kind == TBarCodeKind::UpcA)
        data = RetailDigits(Spec.Kind, value, 12);

    // The owner deletes the symbol on every way out, including the exceptions thrown below. The
    // vector belongs to the symbol, so all that is needed from it must be copied before returning.
    TZintSymbol owner(ZBarcode_Create());
    zint_symbol *symbol = owner.get();
    if (!symbol)
        throw EReportError(QStringLiteral("не хватает памяти для штрихкода"));
    const TKindInfo &info = Info(Spec.Kind);
    symbol->symbology = info.Symbology;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = Spec.ShowText && !IsMatrixBarCode(Spec.Kind) ? 1 : 0;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    // Texts beyond plain ASCII go into matrix codes as UTF-8, which readers tell by its ECI mark.
    if (IsMatrixBarCode(Spec.Kind) && !IsAscii(data))
        symbol->eci = 26;
    const QByteArray bytes = data.toUtf8();
    int result = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
    // Codes below ZINT_ERROR are success or warnings, so a symbol encoded with a warning is still
    // drawn. After an error the vector step is skipped and its code stays in result for the
    // message.
    if (result < ZINT_ERROR)
        result = ZBarcode_Buffer_Vector(symbol, 0);
    if (result >= ZINT_ERROR || !symbol->vector)
        Refuse(Spec.Kind, value,
               QStringLiteral("%1 (%2)").arg(ZintReason(result), QString::fromUtf8(symbol->errtxt).trimmed()));

    auto code = std::make_shared<TBarCode>();
    code->FKind = Spec.Kind;
    code->FValue = value;
    const zint_vector &vector = *symbol->vector;
    code->FSymbol = QSizeF(vector.width, vector.height);
    for (const zint_vector_rect *rect = vector.rectangles; rect; rect = rect->next)
        code->FBars.emplace_back(rect->x, rect->y, rect->width, rect->height);
    for (const zint_vector_string *text = vector.strings; text; text = text->next)
        code->FCaptions.push_back({QPointF(text->x, text->y), text->fsize, text->halign,
                                   QString::fromUtf8(reinterpret_cast<const char *>(text->text), text->length)});
    // Zint writes hexagons and rings only for kinds not offered here.
    double widthMm = Spec.WidthMm > 0 ? Spec.WidthMm : vector.width * info.ModuleMm;
    double heightMm = Spec.HeightMm;
    // A matrix code given only a width becomes a square of that width. With neither size given,
    // each side follows from its modules: a vector 40 units high at 0.5 mm gives 20 mm.
    if (heightMm <= 0)
        heightMm = IsMatrixBarCode(Spec.Kind) ? (Spec.WidthMm > 0 ? widthMm : vector.height * info.ModuleMm)
                                              : DefaultLinearHeightMm;
    // The opposite case: a matrix code given only a height takes it as its width too. Linear codes
    // keep the width computed from their modules.
    if (Spec.WidthMm <= 0 && Spec.HeightMm > 0 && IsMatrixBarCode(Spec.Kind))
        widthMm = heightMm;
    code->FSizePixels = QSizeF(widthMm * PixelsPerMm, heightMm * PixelsPerMm);
    return code;
}

void TBarCode::Paint(QPainter &Painter, const QRectF &Rect) const
{
    // A symbol without width or height would make the scales below divide by zero.
    if (FSymbol.isEmpty())
        return;
    // The two directions scale independently, so the symbol fills Rect even when the proportions
    // differ.
    const double sx = Rect.width() / FSymbol.width();
    const double sy = Rect.height() / FSymbol.height();
    Painter.save();
    // Smoothing would blur bar edges that fall between pixels into grey, which makes the code
    // harder to scan.
    Painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF &bar : FBars)
        Painter.fillRect(
            QRectF(Rect.left() + bar.left() * sx, Rect.top() + bar.top() * sy, bar.width() * sx, bar.height() * sy),
            Qt::black);
    Painter.setPen(Qt::black);
    for (const TCaption &caption : FCaptions) {
        QFont font(QStringLiteral("Liberation Sans"));
        // The smaller scale keeps the text from outgrowing the tighter direction, and 72 / 96
        // turns pixels into points: size 8 with scales 2 and 3 gives 12 points. The lower bound is
        // there because Qt requires a point size above 0.
        font.setPointSizeF(std::max(1.0, caption.Size * std::min(sx, sy) * 72 / 96));
        Painter.setFont(font);
        const double width = QFontMetricsF(font, ReportLayoutDevice()).horizontalAdvance(caption.Text);
        double x = Rect.left() + caption.Position.x() * sx;
        // Alignment 0 centres the text on its position, 2 ends it there and any other value starts
        // it there. At x = 100 a text 30 wide starts at 85, 70 or 100.
        if (caption.Align == 0)
            x -= width / 2;
        else if (caption.Align == 2)
            x -= width;
        // drawText takes the point as the left end of the baseline, so the caption's y places the
        // baseline, not the top of the text.
        Painter.drawText(QPointF(x, Rect.top() + caption.Position.y() * sy), caption.Text);
    }
    Painter.restore();
}
