// Customer pricing: parsing of pricing texts and price-info texts, rule matching and the customer's price (see
// uCustomerPricing.h).
#include "core/uCustomerPricing.h"

#include "core/uTextParse.h"

#include <cmath>

namespace
{

// Compared with letter case and only at the very start of the first line; its length also tells
// SetText where the flags begin.
const QLatin1String FlagsPrefix("flags:");

// The lines of Text; CR LF, LF and CR each end a line.
QStringList SplitLines(const QString &Text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = Text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = Text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << Text.mid(start, i - start);
        // CR LF is stepped over as one line end; otherwise it would add an empty line. "a", CR LF,
        // CR LF, "b" gives "a", "" and "b".
        if (c == QLatin1Char('\r') && i + 1 < size && Text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A line end at the very end of the text adds no empty last line.
    if (start < size)
        lines << Text.mid(start);
    return lines;
}

// The first Count characters (code points) of Text.
QString CutToCharacters(const QString &Text, int Count)
{
    // Counts in UTF-16 units but steps over a surrogate pair as a whole, so a cut never leaves
    // half a character. A high surrogate at the end of the text counts as one unit.
    qsizetype units = 0;
    for (int chars = 0; chars < Count && units < Text.size(); ++chars)
        units += Text[units].isHighSurrogate() && units + 1 < Text.size() ? 2 : 1;
    return units >= Text.size() ? Text : Text.left(units);
}

// A range "low/high"; both 0 without "/".
void SplitRange(const QString &Text, double &Low, double &High)
{
    const qsizetype slash = Text.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        Low = 0;
        High = 0;
        return;
    }
    Low = StrToFloatAnySeparator(Text.left(slash));
    High = StrToFloatAnySeparator(Text.mid(slash + 1));
}

// The content of the first "<Tag>" up to the first "</Tag>" after it; empty without a closing tag. False when the
// opening tag is missing.
bool TagContent(const QString &Text, QLatin1String Open, QLatin1String Close, QString &Content)
{
    // Cleared before the search because ParsePriceInfo reuses one string for "<MIN>" and "<MAX>":
    // without this a missing "<MAX>" would take over the minimum.
    Content.clear();
    const qsizetype open = Text.indexOf(Open);
    if (open < 0)
        return false;
    const qsizetype start = open + Open.size();
    const qsizetype close = Text.indexOf(Close, start);
    if (close >= 0)
        Content = Text.mid(start, close - start);
    return true;
}

} // namespace

// ---- pricing text ------------------------------------------------------------------------------------------------

void TCustomerPricing::Clear()
{
    FFlagsText.clear();
    FNoMinMax = false;
    FNoDiscount = false;
    FPriceMode = false;
    FPersonalPrices.clear();
    FRules.clear();
}

void TCustomerPricing::SetText(const QString &Text)
{
    // Flags, prices and rules of the previous text must go first, since a text without a flags
    // line sets no flag.
    Clear();
    QStringList lines = SplitLines(Text);
    if (!lines.isEmpty() && lines.first().startsWith(FlagsPrefix)) {
        // Taken out of the list so that the loop below does not read it as a price or a rule. The
        // flags are then found as substrings, so what separates them does not matter, but letter
        // case does.
        FFlagsText = lines.takeFirst();
        const QString flags = FFlagsText.mid(FlagsPrefix.size());
        FPriceMode = flags.contains(QLatin1String("pricemode"));
        FNoMinMax = flags.contains(QLatin1String("nominmax"));
        FNoDiscount = flags.contains(QLatin1String("nodiscount"));
    }
    // FPriceMode must be settled before this loop, as it decides how every remaining line is read.
    // The downward order also fixes the order of FRules, and with it which of several matching
    // rules wins.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (FPriceMode)
            AddPersonalPrice(lines[i]);
        else
            AddRule(lines[i]);
}

void TCustomerPricing::AddPersonalPrice(const QString &Line)
{
    // The first "/" ends the key, which is not trimmed: "A17/120" stores 120 under "A17". A line
    // without "/" is skipped.
    const qsizetype slash = Line.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return;
    // Lines are entered from the last one up, so the upper line of a repeated key replaces the lower one.
    FPersonalPrices.insert(CutToCharacters(Line.left(slash), MaxKeyLength),
                           TPersonalPriceItem{StrToFloatAnySeparator(Line.mid(slash + 1))});
}

void TCustomerPricing::AddRule(const QString &Line)
{
    // Fields 1 to 8 end at a TAB; field 9 is the rest of the line after the eighth TAB. A line of one to six TABs
    // gives the fields its TABs end (the rest is not read); one of seven TABs is no rule.
    QStringList fields;
    qsizetype start = 0;
    while (fields.size() < 8) {
        const qsizetype tab = Line.indexOf(QLatin1Char('\t'), start);
        if (tab < 0)
            break;
        fields << Line.mid(start, tab - start);
        start = tab + 1;
    }
    // With the fields "KEY", "5", "10" and "X" split by three TABs, the first three are read and
    // "X" is dropped.
    if (fields.isEmpty() || fields.size() == 7)
        return;
    if (fields.size() == 8)
        fields << Line.mid(start);
    // Padding lets the code below read all nine fields. An empty ninth field gives the range 0/0,
    // which no non-zero value fits, so such a line stays in Rules() but FindRule passes over it.
    while (fields.size() < 9)
        fields << QString();

    TPricingItem item;
    item.GKey = fields[0];
    item.Percent = StrToFloatAnySeparator(fields[1]);
    item.Amount = StrToFloatAnySeparator(fields[2]);
    item.Target = fields[3];
    SplitRange(fields[4], item.Field5Low, item.Field5High);
    item.Field6 = fields[5];
    item.BNValue = fields[6];
    item.CNValue = fields[7];
    SplitRange(fields[8], item.ValueLow, item.ValueHigh);
    FRules.push_back(std::move(item));
}

bool TCustomerPricing::FindPersonalPrice(const QString &Key, double &Price) const
{
    // The key is cut as AddPersonalPrice cuts it, or long keys would never be found. The size
    // counts units, which are never fewer than the characters, so a key within the limit needs no
    // cut.
    const auto found = FPersonalPrices.constFind(Key.size() > MaxKeyLength ? CutToCharacters(Key, MaxKeyLength) : Key);
    // Price stays untouched here, and CalcPrice relies on that to go on with the list price.
    if (found == FPersonalPrices.constEnd())
        return false;
    Price = found->Price;
    return true;
}

int TCustomerPricing::FindRule(double &Price, const QString &G, const QString &PN, const QString &GN, const QString &BN,
                               const QString &CN) const
{
    // Separators around the lists and the searched entry make only whole entries match, so key "A"
    // is not found in "BA=5". The blank at the end also guarantees an end for the last number.
    const QString groups = QLatin1Char(' ') + G + QLatin1Char(' ');
    const QString groupNames = QLatin1Char(',') + GN + QLatin1Char(',');
    for (const TPricingItem &rule : FRules) {
        double value = 0;
        if (!rule.GKey.isEmpty()) {
            const QString key = QLatin1Char(' ') + rule.GKey + QLatin1Char('=');
            const qsizetype at = groups.indexOf(key);
            if (at < 0)
                continue;
            const qsizetype start = at + key.size();
            // With the groups "A=100 B=250" and GKey "B", the key " B=" is found at 6, start is 9
            // and the text up to the next blank is "250".
            value = StrToFloatAnySeparator(groups.mid(start, groups.indexOf(QLatin1Char(' '), start) - start));
        } else {
            // A rule with neither key nor target is passed over; otherwise its fixed price could
            // apply to products it does not name.
            if (rule.Target.isEmpty())
                continue;
            value = rule.Amount;
        }
        // The range is inclusive and tests the value before percent and amount are applied; for a
        // fixed price it tests the amount itself.
        if (value == 0 || value < rule.ValueLow || value > rule.ValueHigh)
            continue;
        // The target must equal PN as a whole or one entry of GN. Entries are not trimmed, so a
        // blank after a comma belongs to the name.
        if (!rule.Target.isEmpty() && rule.Target != PN &&
            !groupNames.contains(QLatin1Char(',') + rule.Target + QLatin1Char(',')))
            continue;
        // An empty BNValue or CNValue sets no condition; a filled one must match exactly.
        if ((!rule.BNValue.isEmpty() && rule.BNValue != BN) || (!rule.CNValue.isEmpty() && rule.CNValue != CN))
            continue;
        // Percent comes before the amount: a value of 200 with Percent 10 and Amount 5 becomes
        // 220, then 225.
        if (!rule.GKey.isEmpty() && rule.Percent != 0)
            value = value * (1 + rule.Percent / 100);
        if (rule.Amount != 0)
            value = rule.GKey.isEmpty() ? rule.Amount : value + rule.Amount;
        // The adjustments can bring the value to zero, as Percent -100 without an amount does; the
        // search then goes on with the next rule.
        if (value == 0)
            continue;
        Price = value;
        return rule.GKey.isEmpty() ? PricingRuleResult::FixedPrice : PricingRuleResult::GroupRule;
    }
    return PricingRuleResult::None;
}

// ---- price-info text ---------------------------------------------------------------------------------------------

bool ParsePriceInfo(const QString &Text, TPriceInfo &Info)
{
    Info = TPriceInfo();
    if (!TagContent(Text, QLatin1String("<G>"), QLatin1String("</G>"), Info.G))
        return false;
    TagContent(Text, QLatin1String("<PN>"), QLatin1String("</PN>"), Info.PN);
    TagContent(Text, QLatin1String("<GN>"), QLatin1String("</GN>"), Info.GN);
    TagContent(Text, QLatin1String("<BN>"), QLatin1String("</BN>"), Info.BN);
    TagContent(Text, QLatin1String("<CN>"), QLatin1String("</CN>"), Info.CN);
    QString number;
    TagContent(Text, QLatin1String("<MIN>"), QLatin1String("</MIN>"), number);
    Info.Min = StrToFloatAnySeparator(number);
    TagContent(Text, QLatin1String("<MAX>"), QLatin1String("</MAX>"), number);
    Info.Max = StrToFloatAnySeparator(number);
    return true;
}

// ---- the customer's price ----------------------------------------------------------------------------------------

TMoney TPriceSnapshot::CalcPrice(const QString &ProductId, const QString &PriceInfo, double Price) const
{
    const TCustomerPricing &pricing = *FPricing;
    bool applied = false;
    double lowest = 0, highest = 0;
    // In price mode the price-info text is not read, so both limits stay 0 and no clamping takes
    // place below. A product without a personal price keeps the list price and still gets the
    // discounts.
    if (pricing.PriceMode()) {
        applied = pricing.FindPersonalPrice(ProductId, Price);
    } else {
        TPriceInfo info;
        if (ParsePriceInfo(PriceInfo, info)) {
            lowest = info.Min;
            highest = info.Max;
            const int rule = pricing.FindRule(Price, info.G, info.PN, info.GN, info.BN, info.CN);
            // A group rule normally leaves room for the discounts and counts as final only with
            // "nodiscount"; a fixed price is final either way.
            applied =
                rule == PricingRuleResult::FixedPrice || (rule == PricingRuleResult::GroupRule && pricing.NoDiscount());
        }
    }
    // Both percentages are summed and applied once, and a negative sum lowers the price: 1000 with
    // -10 and 3 gives 1000 - 70 = 930.
    if ((FDiscount != 0 || FDiscountValue != 0) && !applied)
        Price = Price + (FDiscount + FDiscountValue) * (Price / 100);
    // Limits come after the discounts so that a discount cannot push the price below the minimum.
    // The maximum is applied last and wins if the two contradict each other.
    if (!pricing.NoMinMax()) {
        if (lowest != 0 && Price < lowest)
            Price = lowest;
        if (highest != 0 && Price > highest)
            Price = highest;
    }
    return MoneyFromDouble(Price);
}
