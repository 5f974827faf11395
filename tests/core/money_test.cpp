// Tests of the money rule: numbers to money, money to fewer decimals and quantity × price, all to the nearest unit
// with halves to even, on decimal values as the user wrote them (not on their binary approximations).
#include "core/uMoney.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace
{

TEST(Money, NumbersBecomeTenThousandthsHalvesToEven)
{
    const std::pair<double, TMoney> Cases[] = {
        {0, 0},
        {1, 10000},
        {12.5, 125000},
        {0.00005, 0},
        {0.00015, 2},
        {0.00025, 2},
        {-0.00015, -2},
        {2.675, 26750},
        {1.0000499, 10000},
        {1.00005001, 10001},
        {99.99995, 1000000},
        {-12.34565, -123456},
        {1e300, TMoney(9e18)},
        {-1e300, TMoney(-9e18)},
    };
    for (const auto &[Value, Expected] : Cases)
        EXPECT_EQ(MoneyFromDouble(Value), Expected) << Value;
    EXPECT_EQ(MoneyFromDouble(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(MoneyToDouble(123456), 12.3456);
}

// The table the closing note refers to: the rounding of amounts and prices to the currency's two decimals.
TEST(Money, RoundingToTwoDecimalsIsBankersRoundingOnTheDecimalValue)
{
    const std::pair<double, double> Cases[] = {
        {2.665, 2.66},   {2.675, 2.68},      {2.685, 2.68},    {2.695, 2.70},    {1.005, 1.00},
        {1.015, 1.02},   {0.125, 0.12},      {0.135, 0.14},    {-2.665, -2.66},  {-2.675, -2.68},
        {10.004999, 10}, {10.005001, 10.01}, {1234.5, 1234.5}, {0.1 + 0.2, 0.3}, {99.995, 100.00},
    };
    for (const auto &[Value, Expected] : Cases)
        EXPECT_EQ(RoundToDecimals(Value, 2), Expected) << Value;
    EXPECT_EQ(RoundToDecimals(2.5, 0), 2);
    EXPECT_EQ(RoundToDecimals(3.5, 0), 4);
    EXPECT_EQ(RoundToDecimals(0.12345, 4), 0.1234);
    EXPECT_EQ(RoundToDecimals(0.12355, 4), 0.1236);
    EXPECT_EQ(RoundMoney(26650, 2), 26600);
    EXPECT_EQ(RoundMoney(-26750, 2), -26800);
    EXPECT_EQ(RoundMoney(15000, 0), 20000);
    EXPECT_EQ(RoundMoney(25000, 0), 20000);
}

TEST(Money, QuantityTimesPriceIsExactOnWholeUnitsAndHalvesToEvenBelow)
{
    struct Case {
        double Quantity;
        double Price;
        double Amount;
    };
    const Case Cases[] = {
        {3, 19.99, 59.97},
        {0.1, 3.0, 0.3},
        {1000, 0.1, 100},
        {1.0001, 0.5, 0.5},
        {0.0003, 0.5, 0.0002},
        {0.0005, 0.5, 0.0002}, // 0.50005, 0.00015, 0.00025
        {0.0007, 0.5, 0.0004},
        {-2, 12.5, -25},
        {1000, 99999.99, 99999990},
        {-0.0003, 123456789012.5, -37037036.7038}, // -37037036.70375 halves to even
        {0.0005, 9e14, 4.5e11},                    // a product of ten-thousandths beyond 64 bits
        {2147483647, 999999.99, 9e14},             // beyond the largest amount: held there
    };
    for (const Case &C : Cases)
        EXPECT_EQ(MoneyToDouble(MoneyMul(MoneyFromDouble(C.Quantity), MoneyFromDouble(C.Price))), C.Amount)
            << C.Quantity << " x " << C.Price;
    // The largest amount itself is held to its last ten-thousandth; a ten-thousandth beyond it is held at it.
    const TMoney Largest = TMoney(900000000000000) * 10000;
    EXPECT_EQ(MoneyFromDouble(9e14), Largest);
    for (const TMoney Sign : {1, -1}) {
        EXPECT_EQ(MoneyMul(MoneyFromDouble(double(Sign)), Largest), Sign * Largest);
        EXPECT_EQ(MoneyMul(MoneyFromDouble(double(Sign) * 1.0001), Largest), Sign * Largest);
        EXPECT_EQ(MoneyMul(MoneyFromDouble(double(Sign)), Largest + 1), Sign * Largest);
    }
}

// Amounts that already have two decimals come back unchanged, and their money is exactly the cents × 100.
TEST(Money, TwoDecimalAmountsSurviveTheRoundTrip)
{
    std::mt19937_64 Random(19);
    std::uniform_int_distribution<qint64> Cents(-100000000000LL, 100000000000LL);
    for (int I = 0; I < 20000; ++I) {
        const qint64 C = Cents(Random);
        const double Value = double(C) / 100;
        ASSERT_EQ(MoneyFromDouble(Value), C * 100) << Value;
        ASSERT_EQ(RoundToDecimals(Value, 2), Value) << Value;
        ASSERT_EQ(MoneyText(C * 100), QString::number(Value, 'f', 2)) << Value;
    }
}

// Three-decimal values from their digits, small and large: a last digit below 5 rounds down, above 5 up, and 5 to
// the even cent.
TEST(Money, ThreeDecimalValuesRoundToTheirCentsByTheirDigits)
{
    std::mt19937_64 Random(23);
    for (const qint64 Limit : {qint64(1000), qint64(100000000), qint64(1000000000000)}) {
        std::uniform_int_distribution<qint64> Cents(-Limit, Limit);
        std::uniform_int_distribution<int> Digit(0, 9);
        for (int I = 0; I < 20000; ++I) {
            const qint64 C = Cents(Random);
            const int Last = Digit(Random);
            const qint64 Magnitude = C < 0 ? -C : C;
            const QString Text = QString("%1%2.%3%4")
                                     .arg(C < 0 ? "-" : "")
                                     .arg(Magnitude / 100)
                                     .arg(Magnitude % 100, 2, 10, QLatin1Char('0'))
                                     .arg(Last);
            const double Value = Text.toDouble();
            const bool Up = Last > 5 || (Last == 5 && Magnitude % 2 != 0);
            const qint64 Expected = (Magnitude + (Up ? 1 : 0)) * (C < 0 ? -1 : 1);
            ASSERT_EQ(MoneyFromDouble(Value), C * 100 + (C < 0 ? -Last * 10 : Last * 10)) << Text.toStdString();
            ASSERT_EQ(RoundToDecimals(Value, 2), double(Expected) / 100) << Text.toStdString();
        }
    }
}

TEST(Money, TextHasFixedDecimalsAndAPoint)
{
    EXPECT_EQ(MoneyText(MoneyFromDouble(1234.5)), "1234.50");
    EXPECT_EQ(MoneyText(MoneyFromDouble(2.675)), "2.68");
    EXPECT_EQ(MoneyText(MoneyFromDouble(-0.004)), "0.00");
    EXPECT_EQ(MoneyText(MoneyFromDouble(-0.006)), "-0.01");
    EXPECT_EQ(MoneyText(MoneyFromDouble(7), 0), "7");
    EXPECT_EQ(MoneyText(MoneyFromDouble(7.12345), 4), "7.1234");
}

} // namespace
