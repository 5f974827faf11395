// Locale-independent number to text in the general format with "." as decimal separator.
#include "core/uFloatText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace
{

constexpr int MaxDigits = 15;
// Below this magnitude the general format switches to the exponent form.
constexpr double SmallestPlain = 0.00001;

// Splits the scientific form "d.ddde+xx" into its significant digits (trailing zeros dropped, at least one), which it
// writes to digits, and its decimal exponent; returns the number of digits.
int SplitScientific(const char *first, const char *last, char *digits, int &exponent)
{
    int count = 0;
    const char *p = first;
    for (; p < last && *p != 'e'; ++p)
        if (*p != '.')
            digits[count++] = *p;
    if (p < last)
        ++p;
    const bool negative = p < last && *p == '-';
    if (p < last && (*p == '+' || *p == '-'))
        ++p;
    int value = 0;
    std::from_chars(p, last, value);
    exponent = negative ? -value : value;
    while (count > 1 && digits[count - 1] == '0')
        --count;
    return count;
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

    // The shortest scientific form has at most 17 digits; the texts below take at most 24 characters.
    const double magnitude = std::fabs(value);
    char buffer[64];
    char digits[32];
    int exponent = 0;
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    int count = SplitScientific(buffer, result.ptr, digits, exponent);
    if (count > MaxDigits) {
        result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, MaxDigits - 1);
        count = SplitScientific(buffer, result.ptr, digits, exponent);
    }

    char text[64];
    char *out = text;
    auto put = [&out](const char *from, int length) {
        std::memcpy(out, from, std::size_t(length));
        out += length;
    };
    auto zeros = [&out](int length) {
        std::memset(out, '0', std::size_t(length));
        out += length;
    };
    if (value < 0)
        *out++ = '-';
    if (magnitude < SmallestPlain || exponent >= MaxDigits) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            put(digits + 1, count - 1);
        }
        *out++ = 'E';
        out = std::to_chars(out, text + sizeof text, exponent).ptr;
    } else if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        zeros(-exponent - 1);
        put(digits, count);
    } else {
        const int integerDigits = exponent + 1;
        if (count <= integerDigits) {
            put(digits, count);
            zeros(integerDigits - count);
        } else {
            put(digits, integerDigits);
            *out++ = '.';
            put(digits + integerDigits, count - integerDigits);
        }
    }
    return QString::fromLatin1(text, out - text);
}
