// Locale-independent number to text in the general format with "." as decimal separator.
#include "core/uFloatText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace
{

constexpr int MaxDigits = 15;
// Below this magnitude the general format switches to the exponent form.
constexpr double SmallestPlain = 0.00001;

// Splits the scientific form "d.ddde+xx" into its significant digits and decimal exponent.
void SplitScientific(const char *first, const char *last, std::string &digits, int &exponent)
{
    const std::string text(first, last);
    const size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            digits += text[i];
    exponent = std::stoi(text.substr(e + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

} // namespace

QString FloatToStrDot(double value)
{
    if (std::isnan(value))
        return QStringLiteral("Nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    if (value == 0)
        return QStringLiteral("0");

    const double magnitude = std::fabs(value);
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    std::string digits;
    int exponent = 0;
    SplitScientific(buffer, result.ptr, digits, exponent);
    if (digits.size() > MaxDigits) {
        result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, MaxDigits - 1);
        digits.clear();
        SplitScientific(buffer, result.ptr, digits, exponent);
    }

    std::string text = value < 0 ? "-" : "";
    if (magnitude < SmallestPlain || exponent >= MaxDigits) {
        text += digits[0];
        if (digits.size() > 1)
            text += '.' + digits.substr(1);
        text += 'E' + std::to_string(exponent);
    } else if (exponent < 0) {
        text += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else {
        const size_t integerDigits = size_t(exponent) + 1;
        if (digits.size() <= integerDigits) {
            text += digits + std::string(integerDigits - digits.size(), '0');
        } else {
            text += digits.substr(0, integerDigits) + '.' + digits.substr(integerDigits);
        }
    }
    return QString::fromLatin1(text);
}
