// Tests of the add-to-cart dialog's arithmetic: pack entries, quantities that fit them and typed quantities.
#include "core/uCartPack.h"

#include <gtest/gtest.h>

namespace
{

// Checks the arithmetic between a pack text, a quantity and typed text, with direct calls that
// need no database. A pack text is split into entries, the entries decide whether packs are
// offered and whether a quantity fits, and typed text becomes a number or nothing.
TEST(CartPack, EntriesAreTheNumbersOfThePackText)
{
    EXPECT_EQ(PackEntries("6/12"), (QStringList{"6", "12"}));
    EXPECT_EQ(PackEntries(" 6 / шт / 12,5 /"), (QStringList{"6", "12,5"}));
    EXPECT_TRUE(PackEntries("").isEmpty());
    // A lone pack of 1 is not offered, while two entries are, even when both are 1.
    EXPECT_FALSE(PacksOffered(PackEntries("1")));
    EXPECT_FALSE(PacksOffered(PackEntries("шт")));
    EXPECT_TRUE(PacksOffered(PackEntries("10")));
    EXPECT_TRUE(PacksOffered(PackEntries("1/1")));
    EXPECT_EQ(PackSize("12"), 12);
    EXPECT_EQ(PackSize("12,5"), 1);
    EXPECT_EQ(PackSize("0"), 1);
}

TEST(CartPack, AQuantityFitsWhenItIsAMultipleOfOnePack)
{
    const QStringList Packs{"6", "12"};
    // One matching pack is enough: 18 is 3 x 6 though 12 does not divide it. 2147483646 is 6 x
    // 357913941, and one more leaves a remainder. Negative multiples are refused.
    const std::pair<qint64, bool> Cases[] = {{0, true},          {6, true},          {12, true}, {18, true},
                                             {24, true},         {5, false},         {7, false}, {-6, false},
                                             {2147483646, true}, {2147483647, false}};
    for (const auto &[Quantity, Fits] : Cases)
        EXPECT_EQ(QuantityFitsPacks(Quantity, Packs), Fits) << Quantity;
    EXPECT_TRUE(QuantityFitsPacks(7, {}));
    EXPECT_FALSE(QuantityFitsPacks(-1, {}));
    EXPECT_TRUE(QuantityFitsPacks(7, {"шт"})); // an entry that is no whole number counts as a pack of 1
}

TEST(CartPack, TypedQuantitiesAreWholeNumbersWithinTheRange)
{
    const std::pair<QString, std::optional<qint64>> Cases[] = {
        {"5", 5},
        {" 12 ", 12},
        {"0", 0},
        {"", std::nullopt},
        {"-3", std::nullopt},
        {"+3", std::nullopt},
        {"2.5", std::nullopt},
        {"2,5", std::nullopt},
        {"abc", std::nullopt},
        {"1e3", std::nullopt},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"٣", std::nullopt},
    };
    for (const auto &[Text, Expected] : Cases)
        EXPECT_EQ(ReadQuantityText(Text), Expected) << Text.toStdString();
    // The second argument lowers the upper bound, so 11 fails against 10.
    EXPECT_EQ(ReadQuantityText("11", 10), std::nullopt);
}

} // namespace
