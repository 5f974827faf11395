// Money: conversions, rounding and products on ten-thousandths, all halves to even on the decimal value.
#include "core/uMoney.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace
{

constexpr double MoneyLimit = 9e14;               // × 10000 stays well inside a 64-bit integer
constexpr TMoney MoneyMax = TMoney(9e14) * 10000; // the largest amount of money

TMoney Power10(int Exponent)
{
    TMoney Result = 1;
    for (int I = 0; I < Exponent; ++I)
        Result *= 10;
    return Result;
}

// Value / Divisor rounded to the nearest integer, halves to even, clamped to the money range. Int is qint64 for the
// values that fit (every amount of a real order), __int128 for products that do not.
template <class Int> TMoney DivideHalfEven(Int Value, Int Divisor)
{
    Int Quotient = Value / Divisor;
    Int Rest = Value % Divisor;
    if (Rest < 0)
        Rest = -Rest;
    const Int Twice = Rest * 2;
    if (Twice > Divisor || (Twice == Divisor && (Quotient % 2) != 0))
        Quotient += Value < 0 ? -1 : 1;
    return TMoney(std::clamp<Int>(Quotient, -MoneyMax, MoneyMax));
}

// Value × 10^Decimals rounded to a whole number, halves to even, on the shortest decimal text that reads back as
// Value: 0.00015 is the 0.00015 the user typed, not the binary 0.000149999... it is stored as. |Value| <= MoneyLimit.
TMoney ScaledHalfEven(double Value, int Decimals)
{
    // Below 1e8 the scaled double is within a few ten-thousandths of the scaled decimal text, so a value that is not
    // close to a half rounds the same on either: no text is needed.
    if (std::abs(Value) < 1e8) {
        const double Scaled = Value * double(Power10(Decimals));
        const double Nearest = std::round(Scaled);
        if (std::abs(Scaled - Nearest) < 0.49)
            return TMoney(Nearest);
    }
    char Text[64];
    const auto Written = std::to_chars(Text, Text + sizeof Text, std::abs(Value), std::chars_format::scientific);
    const std::string_view Scientific(Text, size_t(Written.ptr - Text)); // "d.ddde±xx"
    const size_t E = Scientific.find('e');
    std::string Digits;
    for (char C : Scientific.substr(0, E))
        if (C != '.')
            Digits += C;
    int Exponent = 0;
    std::string_view ExponentText = Scientific.substr(E + 1);
    if (!ExponentText.empty() && ExponentText.front() == '+')
        ExponentText.remove_prefix(1);
    std::from_chars(ExponentText.data(), ExponentText.data() + ExponentText.size(), Exponent);

    // The value is Digits × 10^Shift units.
    const int Count = int(Digits.size());
    const int Shift = Exponent - (Count - 1) + Decimals;
    TMoney Result = 0;
    if (Shift >= 0) {
        for (char C : Digits)
            Result = Result * 10 + (C - '0');
        Result *= Power10(Shift);
    } else {
        const int Kept = Count + Shift; // digits before the unit point
        if (Kept < 0)
            return 0; // below a tenth of a unit
        for (int I = 0; I < Kept; ++I)
            Result = Result * 10 + (Digits[size_t(I)] - '0');
        const char First = Digits[size_t(Kept)];
        const bool RestIsZero = Digits.find_first_not_of('0', size_t(Kept) + 1) == std::string::npos;
        if (First > '5' || (First == '5' && (!RestIsZero || Result % 2 != 0)))
            ++Result;
    }
    return Value < 0 ? -Result : Result;
}

double Clamped(double Value)
{
    return std::clamp(Value, -MoneyLimit, MoneyLimit);
}

} // namespace

TMoney MoneyFromDouble(double Value)
{
    if (std::isnan(Value))
        return 0;
    return ScaledHalfEven(Clamped(Value), 4);
}

TMoney RoundMoney(TMoney Value, int Decimals)
{
    Decimals = std::clamp(Decimals, 0, 4);
    const TMoney Unit = Power10(4 - Decimals);
    return DivideHalfEven<qint64>(Value, Unit) * Unit;
}

TMoney MoneyMul(TMoney Quantity, TMoney Price)
{
    qint64 Product = 0;
    if (!__builtin_mul_overflow(Quantity, Price, &Product))
        return DivideHalfEven<qint64>(Product, MoneyScale);
    return DivideHalfEven<__int128>(__int128(Quantity) * Price, MoneyScale);
}

double RoundToDecimals(double Value, int Decimals)
{
    if (std::isnan(Value))
        return 0;
    Decimals = std::clamp(Decimals, 0, 4);
    return double(ScaledHalfEven(Clamped(Value), Decimals)) / double(Power10(Decimals));
}

QString MoneyText(TMoney Value, int Decimals)
{
    Decimals = std::clamp(Decimals, 0, 4);
    const TMoney Rounded = RoundMoney(Value, Decimals);
    const TMoney Whole = (Rounded < 0 ? -Rounded : Rounded) / MoneyScale;
    QString Text = (Rounded < 0 ? QStringLiteral("-") : QString()) + QString::number(Whole);
    if (Decimals > 0) {
        const TMoney Fraction = (Rounded < 0 ? -Rounded : Rounded) % MoneyScale / Power10(4 - Decimals);
        Text += QLatin1Char('.') + QString::number(Fraction).rightJustified(Decimals, QLatin1Char('0'));
    }
    return Text;
}
