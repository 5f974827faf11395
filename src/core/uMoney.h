// Money: the program's one rounding rule. Money is an integer count of ten-thousandths; numbers become money, money
// becomes fewer decimals and quantities times prices become money by rounding to the nearest unit, halves to even,
// on the decimal value of a number (its shortest decimal text), never on its binary approximation.
#pragma once

#include <QString>
#include <QtGlobal>

using TMoney = qint64;

// Units of money in 1 (four decimals).
inline constexpr TMoney MoneyScale = 10000;
// Decimals of prices and amounts shown and stored for the user (the currency's usual two).
inline constexpr int MoneyDecimals = 2;

// Value × 10000 rounded to the nearest integer, halves to even; NaN gives 0 and values beyond ±9e14 are clamped.
// Every result of this unit stays within ±9e14 × 10000.
TMoney MoneyFromDouble(double Value);
inline double MoneyToDouble(TMoney Value)
{
    return double(Value) / double(MoneyScale);
}
// Money rounded to Decimals (0 to 4) on the integer: nearest, halves to even (2.665 → 2.66, 2.675 → 2.68).
TMoney RoundMoney(TMoney Value, int Decimals);
// Quantity × Price of two money values, rounded to money (nearest ten-thousandth, halves to even).
TMoney MoneyMul(TMoney Quantity, TMoney Price);
// A number rounded to Decimals (0 to 4) by the money rule, in one step on its decimal value.
double RoundToDecimals(double Value, int Decimals);
// Money as fixed text with Decimals (0 to 4) and "." as separator, e.g. "1234.50"; rounded by the money rule.
QString MoneyText(TMoney Value, int Decimals = MoneyDecimals);
