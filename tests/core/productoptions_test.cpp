// Combinations of product options: which values of another type combine with a chosen one, and which combination the
// chosen values make, on a small table of colour and size combinations.
#include "core/uProductOptions.h"

#include <gtest/gtest.h>

namespace
{

enum { Red = 2, Blue = 3, S = 5, M = 6, L = 7 };

// Combination 10 = red/M, 11 = red/L, 12 = blue/M, 13 = red/M again (a later row of the same pair).
const TOptionsRelatedList Related = {
    {10, Red, "Красный / M", 110, 1},   {10, M, "Красный / M", 110, 1},       {11, Red, "Красный / L", 120, 2},
    {11, L, "Красный / L", 120, 2},     {12, Blue, "Синий / M", 130, 3},      {12, M, "Синий / M", 130, 3},
    {13, M, "Красный / M (2)", 140, 4}, {13, Red, "Красный / M (2)", 140, 4},
};

const std::vector<TOptionsEditValue> Sizes = {{S, "S"}, {M, "M"}, {L, "L"}};

std::vector<int> Ids(const std::vector<TOptionsEditValue> &Values)
{
    std::vector<int> Result;
    for (const TOptionsEditValue &Value : Values)
        Result.push_back(Value.Id);
    return Result;
}

TEST(ProductOptions, AnotherTypeOffersOnlyTheValuesThatCombineWithTheChoice)
{
    const std::vector<TOptionsEditValue> WithRed = ValuesWith(Related, Sizes, Red);
    EXPECT_EQ(Ids(WithRed), (std::vector<int>{M, L})); // in the list's own order; S combines with nothing
    // Each offered value carries the last combination that holds it with red: M the row of combination 13.
    EXPECT_EQ(WithRed[0].Combination, 6);
    EXPECT_EQ(WithRed[1].Combination, 3);
    EXPECT_EQ(Ids(ValuesWith(Related, Sizes, Blue)), (std::vector<int>{M}));
    EXPECT_TRUE(ValuesWith(Related, Sizes, 99).empty());
    EXPECT_TRUE(ValuesWith({}, Sizes, Red).empty());
}

TEST(ProductOptions, TheChosenValuesMakeTheLastCombinationThatHoldsThemAll)
{
    struct TCase {
        std::vector<int> Chosen;
        int OptionId; // 0: none
    };
    const TCase Cases[] = {
        {{Red, M}, 13}, // two combinations hold red and M: the later one
        {{M, Red}, 13}, {{Red, L}, 11}, {{Blue, M}, 12}, {{Blue, L}, 0}, {{Red}, 13}, {{S}, 0}, {{}, 0},
    };
    for (const TCase &Case : Cases) {
        const int Row = CombinationOf(Related, Case.Chosen);
        EXPECT_EQ(Row < 0 ? 0 : Related[Row].OptionId, Case.OptionId) << ::testing::PrintToString(Case.Chosen);
    }
}

} // namespace
