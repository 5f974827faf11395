// Customer pricing: the customer's pricing text parsed into personal prices or rule lines, the product's price-info
// text, and the customer's price of a product, computed from an immutable snapshot that loading threads share.
#pragma once

#include "core/uMoney.h"

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

struct TPersonalPriceItem {
    double Price = 0;
};

// One rule line of a pricing text (nine TAB-separated fields).
struct TPricingItem {
    QString GKey;          // 1: key looked up in the product's "<G>" list
    double Percent = 0;    // 2: percent adjustment of the looked-up value
    double Amount = 0;     // 3: amount added to the looked-up value, or the fixed price of a rule without GKey
    QString Target;        // 4: the product's "<PN>" text or one of its "<GN>" entries
    double Field5Low = 0;  // 5: kept, used by no calculation
    double Field5High = 0; //
    QString Field6;        // 6: kept, used by no calculation
    QString BNValue;       // 7: the product's "<BN>" text
    QString CNValue;       // 8: the product's "<CN>" text
    double ValueLow = 0;   // 9: the range the value must lie in
    double ValueHigh = 0;  //
};
using TPricingList = std::vector<TPricingItem>;

// What FindRule reports.
namespace PricingRuleResult
{
constexpr int None = 0;       // no rule applied; the price is unchanged
constexpr int GroupRule = 1;  // a rule with a group key applied
constexpr int FixedPrice = 2; // a rule without group key (a fixed price) applied
} // namespace PricingRuleResult

// A parsed pricing text. Its first line may be a flags line ("flags:" followed by any of "pricemode", "nominmax",
// "nodiscount"); with "pricemode" every other line is a personal price "product id/price", otherwise a rule line.
// Lines are read from the last to the first: for a key given twice the upper line counts, and the rules are tried
// lowest line first.
class TCustomerPricing
{
public:
    // Longest personal-price key; longer keys are cut.
    static constexpr int MaxKeyLength = 255;

    void SetText(const QString &Text);
    void Clear();

    bool FindPersonalPrice(const QString &Key, double &Price) const;
    // Tries the rules in order; the first one that gives a non-zero value replaces Price. Returns a
    // PricingRuleResult.
    int FindRule(double &Price, const QString &G, const QString &PN, const QString &GN, const QString &BN,
                 const QString &CN) const;

    const QString &FlagsText() const { return FFlagsText; }
    bool NoMinMax() const { return FNoMinMax; }
    bool NoDiscount() const { return FNoDiscount; }
    bool PriceMode() const { return FPriceMode; }
    const QHash<QString, TPersonalPriceItem> &PersonalPrices() const { return FPersonalPrices; }
    const TPricingList &Rules() const { return FRules; }

private:
    void AddPersonalPrice(const QString &Line);
    void AddRule(const QString &Line);

    QString FFlagsText;
    bool FNoMinMax = false;
    bool FNoDiscount = false;
    bool FPriceMode = false;
    QHash<QString, TPersonalPriceItem> FPersonalPrices;
    TPricingList FRules;
};

// The tags of a product's price-info text (the catalog's FPRICING column).
struct TPriceInfo {
    double Min = 0; // "<MIN>": lowest price, 0 none
    double Max = 0; // "<MAX>": highest price, 0 none
    QString G;      // "<G>": group list "key=number key=number"
    QString PN;     // "<PN>"
    QString GN;     // "<GN>": list separated by ","
    QString BN;     // "<BN>"
    QString CN;     // "<CN>"
};

// Reads the tags of Text, each from its first occurrence up to the first closing tag after it (empty without a
// closing tag). False, with Info left empty, when Text has no "<G>".
bool ParsePriceInfo(const QString &Text, TPriceInfo &Info);

// Everything a customer's prices depend on, frozen: the parsed rules, the installation's own discount, the
// server's discount and the price column. Shared read-only by any number of threads.
class TPriceSnapshot
{
public:
    TPriceSnapshot() : FPricing(std::make_shared<TCustomerPricing>()) {}
    TPriceSnapshot(std::shared_ptr<const TCustomerPricing> Pricing, double Discount, double DiscountValue,
                   const QString &PriceType)
        : FPricing(std::move(Pricing)), FDiscount(Discount), FDiscountValue(DiscountValue), FPriceType(PriceType)
    {
    }

    // The customer's price of a product: its personal price, or the winning rule for its price-info text, then the
    // discounts unless a personal price, a fixed price or (with "nodiscount") a rule applied, then the product's
    // lowest and highest price unless "nominmax".
    TMoney CalcPrice(const QString &ProductId, const QString &PriceInfo, double Price) const;

    const TCustomerPricing &Pricing() const { return *FPricing; }
    const std::shared_ptr<const TCustomerPricing> &SharedPricing() const { return FPricing; }
    double Discount() const { return FDiscount; }
    double DiscountValue() const { return FDiscountValue; }
    const QString &PriceType() const { return FPriceType; }

private:
    std::shared_ptr<const TCustomerPricing> FPricing;
    double FDiscount = 0;
    double FDiscountValue = 0;
    QString FPriceType = QStringLiteral("FPRICE");
};
