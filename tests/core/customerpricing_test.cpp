// Tests of customer pricing: pricing texts, price-info texts, rule matching, discounts, limits and rounding to the
// cent, and prices computed on two threads while the rules are replaced.
#include "core/uCustomer.h"
#include "core/uCustomerPricing.h"

#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

namespace
{

// A rule line of the nine fields given (missing ones empty): fields joined by TAB.
QString Rule(QStringList Fields)
{
    // Nine fields give the eight TABs a rule needs before its range. The fields are group key,
    // percent, amount, target, the pair of field 5, field 6, brand, kind and range.
    while (Fields.size() < 9)
        Fields << QString();
    return Fields.join('\t');
}

// Turns hundredths into the ten-thousandths in which money is counted: 9990 cents become 999000,
// that is 99.90.
TMoney Cents(qint64 Value)
{
    return Value * 100;
}

// The customer of the worked example: own discount 5 %, server discount -10 %, three rules (the lines L1 to L3).
const QString L1 = Rule({"OPT", "-10", "0", "", "", "", "", "", "0/100000"});
// Applies to group or part 12 of the brand Acme when the RRP value lies between 1000 and 2000, and
// takes 50 off that value.
const QString L2 = Rule({"RRP", "0", "-50", "12", "", "", "Acme", "", "1000/2000"});
// Without a group key the amount itself is the price: part B-200 costs 999.
const QString L3 = Rule({"", "0", "999", "B-200", "", "", "", "", "0/100000"});
// Rules are tried from the last line up, so L3 comes first, then L2, then L1.
const QString ExampleRules = L1 + "\n" + L2 + "\n" + L3;
const QString ExampleInfo = "<G>OPT=800 RRP=1200</G><PN>A-100</PN><GN>7,12,30</GN><BN>Acme</BN><CN></CN><MIN>750</MIN>";
// Group 12 is missing, so L2 no longer matches and L1 gets its turn.
const QString OtherGroupInfo = "<G>OPT=800 RRP=1200</G><PN>A-100</PN><GN>7,30</GN><BN>Acme</BN><MIN>750</MIN>";

struct PriceCase {
    const char *Name;
    QString Pricing;
    // Discount is the customer's own and DiscountValue the server's. Both are percentages that are
    // added together, and a negative sum lowers the price: 5 and -10 make 5 % off.
    double Discount;
    double DiscountValue;
    QString ProductId;
    QString Info;
    double Price;
    TMoney Expected;
};

TEST(CustomerPrice, TableOfCasesToTheCent)
{
    // Takes the value of key 12 and adds 10 %, so 200 becomes 220; the price passed in is
    // replaced, not raised.
    const QString groupRule12 = Rule({"12", "10", "0", "", "", "", "", "", "0/100000"});
    // A fixed price of 99 for whatever has 5 as its part number or among its group names. No
    // discount is put on a fixed price.
    const QString fixed99 = Rule({"", "", "99", "5", "", "", "", "", "0/1000"});
    // The worked example: L3 wants part B-200 and fails; L2 finds RRP 1200 in its range and gives
    // 1200 - 50 = 1150; the discounts of -5 % make 1092.50, above the minimum of 750. Without
    // group 12, L1 gives 800 - 10 % = 720, then 684 after the discounts, and the minimum lifts it
    // to 750. In the last case the rule's value overflows to infinity, and taking 5 % of infinity
    // from it leaves no number, which becomes 0.
    const PriceCase cases[] = {
        // The worked example and its variations.
        {"worked example", ExampleRules, 5, -10, "4711", ExampleInfo, 1000, 10925000},
        {"nodiscount keeps the rule's price", "flags:nodiscount\n" + ExampleRules, 5, -10, "4711", ExampleInfo, 1000,
         Cents(115000)},
        {"other group: percent rule, discounts, then the minimum", ExampleRules, 5, -10, "4711", OtherGroupInfo, 1000,
         Cents(75000)},
        {"nominmax leaves the discounted rule price", "flags:nominmax\n" + ExampleRules, 5, -10, "4711", OtherGroupInfo,
         1000, Cents(68400)},
        {"fixed price for the part number, no discounts", ExampleRules, 5, -10, "4711",
         "<G>OPT=800 RRP=1200</G><PN>B-200</PN><GN>7,30</GN><MIN>750</MIN>", 1000, Cents(99900)},
        {"no <G>: neither rules nor minimum", ExampleRules, 5, -10, "4711", "<MIN>750</MIN>", 1000, Cents(95000)},
        {"range 0/0 never applies", Rule({"OPT", "-10", "0", "", "", "", "", "", "0/0"}) + "\n" + L2 + "\n" + L3, 5,
         -10, "4711", OtherGroupInfo, 1000, Cents(95000)},
        // Personal prices.
        {"personal price: the upper line wins, no discount", "flags:pricemode\n4711/1099,90\n4711/900", 5, -10, "4711",
         ExampleInfo, 1000, Cents(109990)},
        {"no personal price: discounts, no minimum read", "flags:pricemode\n4711/1099,90\n4711/900", 5, -10, "4712",
         "<G>A=1</G><MIN>750</MIN>", 200, Cents(19000)},
        {"personal price 99.90 before 80", "flags:pricemode\n15/99.90\n15/80", 0, 0, "15", "", 50, Cents(9990)},
        {"personal price keys compare exactly", "flags:pricemode\n15/99.90", 0, 0, "015", "", 50, Cents(5000)},
        // Group rules.
        {"group rule: value plus percent", groupRule12, 0, 0, "1", "<G>12=200 14=150</G>", 100, Cents(22000)},
        {"group key missing: price unchanged", groupRule12, 0, 0, "1", "<G>14=150</G>", 100, Cents(10000)},
        {"group rule: the discounts come on top", groupRule12, 5, -10, "1", "<G>12=200 14=150</G>", 100, Cents(20900)},
        {"nodiscount: a group rule keeps its price", "flags:nodiscount\n" + groupRule12, 5, -10, "1",
         "<G>12=200 14=150</G>", 100, Cents(22000)},
        {"group rule: percent and amount", Rule({"OPT", "10", "5", "", "", "", "", "", "0/1000"}), 0, 0, "1",
         "<G>OPT=800</G>", 100, Cents(88500)},
        {"group rule: the looked-up value must lie in the range",
         Rule({"OPT", "10", "5", "", "", "", "", "", "900/1000"}), 0, 0, "1", "<G>OPT=800</G>", 100, Cents(10000)},
        // A range holds its bounds: a rule is skipped only below its bottom or above its top.
        {"group rule: the value on the range's top applies", Rule({"OPT", "0", "0", "", "", "", "", "", "0/200"}), 0, 0,
         "1", "<G>OPT=200</G>", 100, Cents(20000)},
        {"group rule: a cent above the top does not", Rule({"OPT", "0", "0", "", "", "", "", "", "0/200"}), 0, 0, "1",
         "<G>OPT=200.01</G>", 100, Cents(10000)},
        {"group rule: the value on the range's bottom applies", Rule({"OPT", "0", "0", "", "", "", "", "", "200/300"}),
         0, 0, "1", "<G>OPT=200</G>", 100, Cents(20000)},
        {"group rule: a cent below the bottom does not", Rule({"OPT", "0", "0", "", "", "", "", "", "200/300"}), 0, 0,
         "1", "<G>OPT=199.99</G>", 100, Cents(10000)},
        {"fixed price on its range's bottom", Rule({"", "", "99", "5", "", "", "", "", "99/500"}), 0, 0, "1",
         "<G>x=1</G><PN>5</PN>", 100, Cents(9900)},
        {"fixed price on its range's top", Rule({"", "", "99", "5", "", "", "", "", "0/99"}), 0, 0, "1",
         "<G>x=1</G><PN>5</PN>", 100, Cents(9900)},
        {"fixed price a cent above its range", Rule({"", "", "99", "5", "", "", "", "", "0/98.99"}), 0, 0, "1",
         "<G>x=1</G><PN>5</PN>", 100, Cents(10000)},
        {"fixed price a cent below its range", Rule({"", "", "99", "5", "", "", "", "", "99.01/500"}), 0, 0, "1",
         "<G>x=1</G><PN>5</PN>", 100, Cents(10000)},
        {"group value with a decimal comma", Rule({"opt", "0", "0", "", "", "", "", "", "0/1000"}), 0, 0, "1",
         "<G>vip=1 opt=12,5</G>", 100, 125000},
        {"without field 9 a rule never applies", "12\t10\t0\t", 0, 0, "1", "<G>12=200</G>", 100, Cents(10000)},
        // Fixed prices.
        {"fixed price by part number", fixed99, 5, -10, "1", "<G>x=1</G><PN>5</PN>", 100, Cents(9900)},
        {"fixed price by group name", fixed99, 5, -10, "1", "<G>x=1</G><PN>7</PN><GN>3,5,8</GN>", 100, Cents(9900)},
        {"fixed price needs a <G> part", fixed99, 0, 0, "1", "<PN>5</PN>", 100, Cents(10000)},
        {"fixed price: no group name matches", fixed99, 0, 0, "1", "<G>x=1</G><PN>55</PN><GN>35,58</GN>", 100,
         Cents(10000)},
        {"fixed price without target is skipped", Rule({"", "", "99", "", "", "", "", "", "0/1000"}), 0, 0, "1",
         "<G>x=1</G>", 100, Cents(10000)},
        {"brand and kind must both match", Rule({"", "", "77", "5", "", "", "Acme", "X", "0/1000"}), 0, 0, "1",
         "<G>x=1</G><PN>5</PN><BN>Acme</BN><CN>X</CN>", 100, Cents(7700)},
        {"brand differs", Rule({"", "", "77", "5", "", "", "Acme", "X", "0/1000"}), 0, 0, "1",
         "<G>x=1</G><PN>5</PN><BN>acme</BN><CN>X</CN>", 100, Cents(10000)},
        {"the later line wins", Rule({"", "", "50", "5", "", "", "", "", "0/1000"}) + "\r\n" + fixed99, 0, 0, "1",
         "<G>x=1</G><PN>5</PN>", 100, Cents(9900)},
        // Discounts, limits and rounding.
        {"own and server discount", "", 5, -10, "1", "", 200, Cents(19000)},
        {"7 % off a price of odd cents keeps its fourth decimal", "", 0, -7, "1", "", 19.99, 185907},
        {"minimum", "", 0, 0, "1", "<G></G><MIN>120</MIN>", 100, Cents(12000)},
        {"maximum", "", 0, 0, "1", "<G></G><MAX>90</MAX>", 100, Cents(9000)},
        {"nominmax ignores both", "flags:nominmax", 0, 0, "1", "<G></G><MIN>120</MIN><MAX>90</MAX>", 100, Cents(10000)},
        {"a missing closing tag gives an empty tag", "", 0, 0, "1", "<G>a=1</G><MIN>120", 100, Cents(10000)},
        {"halves to even, down", "", 0, 0, "1", "", 1.03125, 10312},
        {"halves to even, up", "", 0, 0, "1", "", 1.09375, 10938},
        {"a seven-TAB line is no rule", "\t\t99\t5\t\t\t\t0/1000", 0, 0, "1", "<G>x=1</G><PN>5</PN>", 100,
         Cents(10000)},
        // Numbers beyond what money holds (±900 000 000 000 000, in ten-thousandths ±9·10^18).
        {"a price above money's range is held at its top", Rule({"", "", "1e300", "5", "", "", "", "", "0/1e301"}), 0,
         0, "1", "<G>x=1</G><PN>5</PN>", 100, TMoney(9000000000000000000)},
        {"a price below money's range is held at its bottom", "flags:pricemode\n1/-1e300", 0, 0, "1", "", 100,
         TMoney(-9000000000000000000)},
        {"a rule value that overflows and then takes discounts is no number: 0",
         Rule({"k", "1e300", "0", "", "", "", "", "", "0/1e301"}), 5, -10, "1", "<G>k=1e300</G>", 100, 0},
    };
    for (const PriceCase &c : cases) {
        auto pricing = std::make_shared<TCustomerPricing>();
        pricing->SetText(c.Pricing);
        // The snapshot holds the rules by shared pointer together with both discounts, so a price
        // can be computed without a TCustomer.
        const TPriceSnapshot snapshot(pricing, c.Discount, c.DiscountValue, "FPRICE");
        // Money is a whole number, so the comparison is exact and needs no tolerance.
        EXPECT_EQ(snapshot.CalcPrice(c.ProductId, c.Info, c.Price), c.Expected) << c.Name;
    }
}

// FindRule works on the rules alone: no discounts, no limits, no rounding. The price goes in and
// out through the first argument, so it is set back to 100 before each call.
TEST(CustomerPrice, FindRuleReportsWhichKindApplied)
{
    TCustomerPricing pricing;
    pricing.SetText(Rule({"12", "10", "0", "", "", "", "", "", "0/100000"}) + "\n" +
                    Rule({"", "", "99", "5", "", "", "", "", "0/1000"}));
    double price = 100;
    EXPECT_EQ(pricing.FindRule(price, "12=200 14=150", "", "", "", ""), PricingRuleResult::GroupRule);
    EXPECT_DOUBLE_EQ(price, 220);
    price = 100;
    // Both lines match here, the first by its key and the second by its part number. The lower
    // line is tried first, so the fixed price wins.
    EXPECT_EQ(pricing.FindRule(price, "12=200", "5", "", "", ""), PricingRuleResult::FixedPrice);
    EXPECT_DOUBLE_EQ(price, 99);
    price = 100;
    // Neither line matches, and the price must come back untouched.
    EXPECT_EQ(pricing.FindRule(price, "14=150", "", "", "", ""), PricingRuleResult::None);
    EXPECT_DOUBLE_EQ(price, 100);
}

TEST(PricingText, LinesBecomeRulesOrPersonalPrices)
{
    TCustomerPricing pricing;
    // Six lines, four rules: the line without a TAB and the one with seven TABs are dropped. Lines
    // with one or three TABs do become rules, but they have no range and so do not apply to a
    // price.
    pricing.SetText("a\tb\n" + Rule({"K", "1,5", "2.25", "T", "3/4", "six", "B", "C", "10/20"}) +
                    "\nno tab\n1\t2\t3\t4\t5\t6\t7\t\n1\t2\t3\t\n" + Rule({"X", "", "", "", "", "", "", "", "1/2\t3"}));
    ASSERT_EQ(pricing.Rules().size(), 4u);
    // The last line comes first.
    const TPricingItem &extraTabs = pricing.Rules()[0];
    EXPECT_EQ(extraTabs.GKey, "X");
    EXPECT_EQ(extraTabs.ValueLow, 1);
    // The upper bound is the text "2 TAB 3", which is no number and reads as 0, while the lower
    // bound before the slash is still read.
    EXPECT_EQ(extraTabs.ValueHigh, 0) << "field 9 is the rest of the line, further TABs included";
    const TPricingItem &threeTabs = pricing.Rules()[1];
    EXPECT_EQ(threeTabs.GKey, "1");
    EXPECT_EQ(threeTabs.Amount, 3);
    EXPECT_TRUE(threeTabs.Target.isEmpty());
    // Without field 9 both bounds stay 0, and such a range takes in no positive value.
    EXPECT_EQ(threeTabs.ValueHigh, 0);
    const TPricingItem &full = pricing.Rules()[2];
    EXPECT_EQ(full.GKey, "K");
    EXPECT_DOUBLE_EQ(full.Percent, 1.5);
    EXPECT_DOUBLE_EQ(full.Amount, 2.25);
    EXPECT_EQ(full.Target, "T");
    EXPECT_EQ(full.Field5Low, 3);
    EXPECT_EQ(full.Field5High, 4);
    EXPECT_EQ(full.Field6, "six");
    EXPECT_EQ(full.BNValue, "B");
    EXPECT_EQ(full.CNValue, "C");
    EXPECT_EQ(full.ValueLow, 10);
    EXPECT_EQ(full.ValueHigh, 20);
    const TPricingItem &oneTab = pricing.Rules()[3];
    EXPECT_EQ(oneTab.GKey, "a");
    EXPECT_EQ(oneTab.Percent, 0) << "the text after the last TAB is not read";
    EXPECT_FALSE(pricing.PriceMode());

    // With pricemode the lines are personal prices of the form key/price. CR LF, LF and a lone CR
    // all end a line here. Key 7 appears twice, and the line without a slash is dropped, so two
    // prices remain.
    pricing.SetText("flags: pricemode nominmax nodiscount\r\n7/12,5\r\nnoslash\r\n" + QString(300, 'k') + "/3\r7/1");
    EXPECT_TRUE(pricing.PriceMode());
    EXPECT_TRUE(pricing.NoMinMax());
    EXPECT_TRUE(pricing.NoDiscount());
    EXPECT_EQ(pricing.FlagsText(), "flags: pricemode nominmax nodiscount");
    EXPECT_TRUE(pricing.Rules().empty());
    EXPECT_EQ(pricing.PersonalPrices().size(), 2);
    double price = 0;
    ASSERT_TRUE(pricing.FindPersonalPrice("7", price));
    // The upper line of key 7 counts, 12.5 and not 1. This is the reverse of the rules, where the
    // lower line wins.
    EXPECT_DOUBLE_EQ(price, 12.5);
    ASSERT_TRUE(pricing.FindPersonalPrice(QString(255, 'k'), price)) << "long keys are cut to 255 characters";
    EXPECT_DOUBLE_EQ(price, 3);

    // With a capital F the first line is not a flags line, so the rest is not read as personal
    // prices either.
    pricing.SetText("Flags:pricemode\n7/1");
    EXPECT_FALSE(pricing.PriceMode()) << "the flags line starts with \"flags:\" exactly";
    pricing.Clear();
    EXPECT_TRUE(pricing.Rules().empty());
    EXPECT_TRUE(pricing.PersonalPrices().isEmpty());
}

// A personal price's key keeps its first 255 characters (a character outside the basic plane counts as one): keys
// that differ only after them are one key, for which the upper line counts.
TEST(PricingText, PersonalPriceKeysKeep255Characters)
{
    // Two characters, two UTF-16 units each, whose first units are the same.
    const QString Emoji = QString::fromUtf8("\xF0\x9F\x94\xA9"), OtherEmoji = QString::fromUtf8("\xF0\x9F\x94\xA8");
    // With one emoji added this makes 255 characters but 256 UTF-16 units. A cut after 255 units
    // would keep just the first half of the emoji, which both have in common, and the two keys
    // would become one.
    const QString Base(254, u'k');
    const struct {
        const char *Name;
        QString Upper, Lower; // the keys of the lines "Upper/1" and "Lower/2"
        // The lower line's price is 2 while the keys stay different, and 1 when the cut makes them
        // one key, because then the upper line counts for both.
        double UpperPrice, LowerPrice;
    } Cases[] = {
        {"255 characters differ in the last", Base + 'x', Base + 'y', 1, 2},
        {"255 characters ending outside the basic plane", Base + Emoji, Base + OtherEmoji, 1, 2},
        {"256 characters differ only in the last", Base + "zx", Base + "zy", 1, 1},
        {"256 characters, the last outside the basic plane", Base + 'z' + Emoji, Base + "zy", 1, 1},
    };
    for (const auto &Case : Cases) {
        TCustomerPricing pricing;
        pricing.SetText("flags:pricemode\n" + Case.Upper + "/1\n" + Case.Lower + "/2");
        double price = 0;
        ASSERT_TRUE(pricing.FindPersonalPrice(Case.Upper, price)) << Case.Name;
        EXPECT_EQ(price, Case.UpperPrice) << Case.Name;
        // Looking up the full, uncut key must work too, so the lookup has to cut it the same way
        // as the reading did.
        ASSERT_TRUE(pricing.FindPersonalPrice(Case.Lower, price)) << Case.Name;
        EXPECT_EQ(price, Case.LowerPrice) << Case.Name;
    }
}

TEST(PriceInfoText, TagsAreReadFromTheirFirstOccurrence)
{
    TPriceInfo info;
    // The tags stand in no fixed order and after other text, and the second PN at the end must not
    // replace the first.
    EXPECT_TRUE(ParsePriceInfo("x<PN>P1</PN><G>a=1 b=2</G><GN>3,5</GN><BN>Бренд</BN><CN>C</CN><MIN>1,5</MIN>"
                               "<MAX>9.5</MAX><PN>P2</PN>",
                               info));
    EXPECT_EQ(info.G, "a=1 b=2");
    EXPECT_EQ(info.PN, "P1");
    EXPECT_EQ(info.GN, "3,5");
    EXPECT_EQ(info.BN, "Бренд");
    EXPECT_EQ(info.CN, "C");
    EXPECT_DOUBLE_EQ(info.Min, 1.5);
    EXPECT_DOUBLE_EQ(info.Max, 9.5);
    // The result says whether there is a G part, and tag names are case-sensitive. Without that
    // part the minimum is not read, and the 1.5 of the previous call must not be left over, so Min
    // is 0.
    EXPECT_FALSE(ParsePriceInfo("<MIN>1</MIN><g>a=1</g>", info));
    EXPECT_EQ(info.Min, 0);
    // An opening tag is enough for the result to be true; without its closing tag the content is
    // empty.
    EXPECT_TRUE(ParsePriceInfo("<G>a=1", info));
    EXPECT_TRUE(info.G.isEmpty());
}

TEST(CustomerPrice, MalformedTextsNeverFail)
{
    // Random texts of rules and price infos: the price is computed, and it is the plain price (no discounts here)
    // without a <G> part or a personal price. Every other round the rules are lines of fewer than the eight TABs a
    // rule needs before its range, of keys, targets and numbers that match the info's <G> and <PN> parts: such a line
    // never applies, so the price stays the plain one there too.
    quint32 seed = 7;
    // A simple generator that wraps around at 32 bits. With its fixed seed the same texts come in
    // each run, so a failure can be repeated.
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const auto random = [&](const char *alphabet, int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += QChar(alphabet[next() % strlen(alphabet)]);
        return text;
    };
    const QStringList fields = {"", "G", "P", "5", "10", "-20", "0/100", "Acme"};
    const auto shortRules = [&] {
        QStringList lines;
        for (int line = int(next() % 3); line >= 0; --line) {
            QStringList parts;
            // This gives two to eight fields, that is one to seven TABs, always one short of the
            // eight at the least.
            for (int tabs = 1 + int(next() % 7); tabs >= 0; --tabs)
                parts << fields[int(next() % fields.size())];
            lines << parts.join('\t');
        }
        return lines.join('\n');
    };
    // The characters that tags, rules, numbers and the flags line are made of, so that random
    // texts sometimes come close to real ones.
    const char *const anything = "<>/GPNMAXI\t\n=, 0123456789.-flags:pricemode";
    for (int round = 0; round < 500; ++round) {
        // Odd rounds pair short rules with a well-formed info; even rounds use random text for
        // both.
        const bool withG = round % 2 == 1;
        const QString rules = withG ? shortRules() : random(anything, 40);
        const QString info = withG ? "<G>G=5 P=10</G><PN>5</PN><GN>5,10</GN><BN>Acme</BN>" : random(anything, 40);
        auto pricing = std::make_shared<TCustomerPricing>();
        pricing->SetText(rules);
        const TPriceSnapshot snapshot(pricing, 0, 0, "FPRICE");
        const TMoney price = snapshot.CalcPrice("1", info, 10);
        double personal = 0;
        // In an even round a G part or a personal price may rightly change the price. Such a round
        // checks just that the computation comes to an end.
        if (withG || (!info.contains("<G>") && !pricing->FindPersonalPrice("1", personal)))
            EXPECT_EQ(price, Cents(1000)) << rules.toStdString() << " | " << info.toStdString();
    }
}

TEST(CustomerPrice, TwoThreadsPriceWhileTheRulesAreReplaced)
{
    // Two rule sets give 110 or 90 for the product; a reader must always see one whole set.
    const QString raise = Rule({"", "", "110", "5", "", "", "", "", "0/1000"});
    // The first set works through a fixed-price rule and this one through a personal price, so the
    // two differ in flags, rules and prices. A mixture of them, such as pricemode without its
    // price, could give the plain 100. The 200 lines for product 2 do not touch product 1 but make
    // the set longer to build.
    const QString lower = "flags:pricemode\n1/90\n" + QString("2/1\n").repeated(200);
    TCustomer customer;
    customer.SetPricingText(raise);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0}, priced{0};
    const auto reader = [&] {
        while (!stop) {
            // The price is computed from one snapshot taken once per round. It keeps its rules
            // alive and unchanged while the main thread puts in the next set.
            const auto snapshot = customer.PriceSnapshot();
            const TMoney price = snapshot->CalcPrice("1", "<G>x=1</G><PN>5</PN>", 100);
            // Both prices are exact, as this customer has no discounts, so any other value means a
            // reader saw a mixture.
            if (price != Cents(11000) && price != Cents(9000))
                ++wrong;
            ++priced;
        }
    };
    std::thread first(reader), second(reader);
    for (int i = 0; i < 2000; ++i)
        customer.SetPricingText(i % 2 ? raise : lower);
    // The replacing may be over before the readers have done much. Waiting for 2000 prices makes
    // sure that they really ran.
    while (priced < 2000)
        std::this_thread::yield();
    stop = true;
    // Both threads must have ended before the counter is judged and before the customer they read
    // from goes out of scope.
    first.join();
    second.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
