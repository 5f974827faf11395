// Product options offered when a product goes into a cart: its option types with their values, read from the
// catalog, and, in combination mode, the combinations that tie values of several types to one orderable option with
// its own name, price and stock.
#pragma once

#include <QString>
#include <vector>

// One row of a product's combinations: combination OptionId holds value ValueId.
struct TOptionsRelated {
    int OptionId = 0;
    int ValueId = 0;
    QString Name;
    double Price = 0;
    double State = 0;
};
using TOptionsRelatedList = std::vector<TOptionsRelated>;

// One value the user can choose.
struct TOptionsEditValue {
    int Id = 0;
    QString Name;
    double Price = 0;
    double State = 0;
    QString Color;        // "#RRGGBB" or empty
    int Combination = -1; // the combination it was offered with (its row in the related list), -1 when none
};

// One option type with its values.
struct TOptionsType {
    int TypeId = 0;
    QString Name;
    bool ColorMode = false; // the values carry colours
    std::vector<TOptionsEditValue> Values;
};

struct TProductOptions {
    bool CombinationMode = false;
    TOptionsRelatedList Related;
    std::vector<TOptionsType> Types;
};

// Reads the options of ProductId from the catalog. In combination mode every type that occurs in the product's
// combinations, with the values that occur there; otherwise only the first option type with the product's options.
TProductOptions LoadProductOptions(int ProductId, bool CombinationMode);

// The values of Values that occur in a combination together with value ValueId, in their order, each with the
// last such combination (in row order) as its Combination.
std::vector<TOptionsEditValue> ValuesWith(const TOptionsRelatedList &Related,
                                          const std::vector<TOptionsEditValue> &Values, int ValueId);

// The row of the last combination (in row order) that holds every value of Chosen; -1 when none does or Chosen is
// empty.
int CombinationOf(const TOptionsRelatedList &Related, const std::vector<int> &Chosen);
