// The whole-quantity spin box: digits only, refused keys reported, a line's fraction shown until it is changed.
#include "controls/uQuantitySpinBox.h"

#include "core/uFloatText.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace
{

// The longest quantity text: the digits of the largest int.
constexpr qsizetype MaxDigits = 10;

bool IsDigit(QChar Char)
{
    return Char >= QLatin1Char('0') && Char <= QLatin1Char('9');
}

bool AllDigits(QStringView Text)
{
    for (const QChar Char : Text)
        if (!IsDigit(Char))
            return false;
    return true;
}

} // namespace

TQuantitySpinBox::TQuantitySpinBox(QWidget *Parent) : QSpinBox(Parent)
{
    setGroupSeparatorShown(false);
}

void TQuantitySpinBox::SetFraction(double Quantity)
{
    const QSignalBlocker Block(this);
    FFractionText.clear();
    if (std::isfinite(Quantity) && Quantity > 0 && Quantity < maximum() && Quantity != std::floor(Quantity)) {
        FFraction = Quantity;
        FFractionText = FloatToStrDot(Quantity);
        setValue(int(std::floor(Quantity)));
    } else {
        setValue(std::isfinite(Quantity) ? int(std::clamp<double>(Quantity, minimum(), maximum())) : minimum());
    }
    // The text follows also when the whole value did not change.
    lineEdit()->setText(textFromValue(value()));
}

void TQuantitySpinBox::DropFraction()
{
    if (!HasFraction())
        return;
    FFractionText.clear();
    lineEdit()->setText(textFromValue(value()));
    emit FractionDropped();
}

QValidator::State TQuantitySpinBox::validate(QString &Text, int &) const
{
    if (HasFraction() && Text == FFractionText)
        return QValidator::Acceptable;
    const QStringView Digits = QStringView(Text).trimmed();
    if (Digits.isEmpty())
        return QValidator::Intermediate;
    if (Digits.size() > MaxDigits || !AllDigits(Digits))
        return QValidator::Invalid;
    const qint64 Value = Digits.toLongLong();
    if (Value > maximum())
        return QValidator::Invalid;
    return Value < minimum() ? QValidator::Intermediate : QValidator::Acceptable;
}

int TQuantitySpinBox::valueFromText(const QString &Text) const
{
    if (HasFraction() && Text == FFractionText)
        return int(std::floor(FFraction));
    return int(std::clamp<qint64>(QStringView(Text).trimmed().toLongLong(), minimum(), maximum()));
}

QString TQuantitySpinBox::textFromValue(int Value) const
{
    if (HasFraction() && Value == int(std::floor(FFraction)))
        return FFractionText;
    return QString::number(Value);
}

void TQuantitySpinBox::fixup(QString &) const
{
    // Nothing to mend: the box never holds separators (the default fixup would drop the locale's group mark, the
    // "." of a fraction in some languages).
}

void TQuantitySpinBox::keyPressEvent(QKeyEvent *Event)
{
    const QString Text = Event->text();
    const bool Typing = !Text.isEmpty() && Text.at(0).isPrint();
    if (Typing && (Text.size() != 1 || !IsDigit(Text.at(0)))) {
        Event->accept();
        emit NotWhole(Text);
        return;
    }
    const bool Edits = Typing || Event->key() == Qt::Key_Backspace || Event->key() == Qt::Key_Delete;
    if (!HasFraction() || !Edits) {
        QSpinBox::keyPressEvent(Event);
        return;
    }
    // A fraction cannot be edited digit by digit: what the user types replaces it.
    FFractionText.clear();
    lineEdit()->selectAll();
    QSpinBox::keyPressEvent(Event);
    emit FractionDropped();
}

void TQuantitySpinBox::stepBy(int Steps)
{
    if (!HasFraction()) {
        QSpinBox::stepBy(Steps);
        return;
    }
    // From 1.5 one step up is 2 and one step down is 1.
    const int Whole = int(std::floor(FFraction));
    const qint64 Target = Steps > 0 ? qint64(Whole) + Steps : qint64(Whole) + Steps + 1;
    FFractionText.clear();
    setValue(int(std::clamp<qint64>(Target, minimum(), maximum())));
    lineEdit()->setText(textFromValue(value()));
    emit FractionDropped();
}
