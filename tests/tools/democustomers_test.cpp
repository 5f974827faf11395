// Tests of the demo customers: over the demo products every rule line, every flag, the personal prices and both
// product limits take effect, and the exchange server answers the account tasks from the written customers.json.
#include "DemoCatalogContent.h"
#include "DemoCustomers.h"
#include "ExchangeServer.h"
#include "core/uCustomerPricing.h"
#include "core/uHttpRequest.h"
#include "core/uTextParse.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

using Json = nlohmann::ordered_json;

// The rule tests make products 1 to 1500 in memory, without a database. They expect each rule and
// limit to show on at least one product, so a smaller range could leave a rare rule without a
// match.
constexpr int Products = 1500;

// Returns a reference into a JSON document built on the first call and kept until the program
// ends, so callers may hold the reference. An unknown number is reported as a test failure that
// names it.
const Json &Customer(const char *Number)
{
    static const Json demo = DemoCustomers();
    for (const Json &c : demo["customers"])
        if (c["customer"]["number"] == Number)
            return c;
    static const Json none;
    ADD_FAILURE() << "no demo customer " << Number;
    return none;
}

// Parses the customer's pricing text into a new object on each call, so snapshots made from it
// share no state.
std::shared_ptr<TCustomerPricing> PricingOf(const Json &Customer)
{
    auto pricing = std::make_shared<TCustomerPricing>();
    pricing->SetText(QString::fromStdString(Customer["customer"]["pricing"].get<std::string>()));
    return pricing;
}

// Picks the product's price by the customer's price column, ignoring case: "FPrice2" gives Price2.
// A name other than fprice2 and fprice3 falls back to Price.
double PriceOf(const TDemoProduct &Product, const Json &Customer)
{
    const QString column = QString::fromStdString(Customer["customer"]["price_type"].get<std::string>()).toLower();
    return column == "fprice2" ? Product.Price2 : column == "fprice3" ? Product.Price3 : Product.Price;
}

// Joins the customer's pricing, discount and price column into the object whose CalcPrice the
// tests call. The discount is text in the JSON and is turned into a number here.
TPriceSnapshot SnapshotOf(const Json &Customer)
{
    return TPriceSnapshot(PricingOf(Customer), 0,
                          StrToFloatAnySeparator(QString::fromStdString(Customer["customer"]["discount_value"])),
                          QString::fromStdString(Customer["customer"]["price_type"]));
}

TEST(DemoCustomers, EveryRuleLineWinsForSomeProduct)
{
    for (const char *number : {"C-0077", "C-0902"}) {
        const auto pricing = PricingOf(Customer(number));
        const std::size_t count = pricing->Rules().size();
        ASSERT_GT(count, 1u) << number;
        // Rule k is the k-th line from the bottom of the text.
        QStringList lines = QString::fromStdString(Customer(number)["customer"]["pricing"]).split('\n');
        // A leading "flags:" line holds settings and is no rule. It has to go before lines are
        // matched to rules by position; the size check below confirms that one line is left for
        // each rule.
        if (lines.first().startsWith("flags:"))
            lines.removeFirst();
        ASSERT_EQ(std::size_t(lines.size()), count);
        std::vector<int> wins(count);
        for (int id = 1; id <= Products; ++id) {
            TPriceInfo info;
            if (!ParsePriceInfo(DemoPriceInfo(MakeDemoProduct(id)), info))
                continue;
            // The rules are tried in order: the first one that gives a price wins.
            for (std::size_t k = 0; k < count; ++k) {
                TCustomerPricing one;
                // Each line is loaded alone, so a hit tells which line gave the price. The index
                // runs from the bottom: with 4 rules, k = 0 reads lines[3] and k = 3 reads
                // lines[0].
                one.SetText(lines[qsizetype(count - 1 - k)]);
                // FindRule takes the price by reference, so each rule starts from a fresh 100. The
                // amount itself isn't looked at, just whether the rule gave a result.
                double price = 100;
                if (one.FindRule(price, info.G, info.PN, info.GN, info.BN, info.CN) != PricingRuleResult::None) {
                    ++wins[k];
                    // Later rules get no credit for a product that is already decided. A line
                    // hidden behind the rules tried before it thus keeps 0 wins and fails below.
                    break;
                }
            }
        }
        for (std::size_t k = 0; k < count; ++k)
            EXPECT_GT(wins[k], 0) << number << ": the rule of line " << count - k << " never applies";
    }
}

TEST(DemoCustomers, FlagsPersonalPricesAndLimitsTakeEffect)
{
    // These count the products on which each effect shows; a comparison adds 1 when it holds and 0
    // otherwise. One product is enough, as the effects depend on the product's tags.
    int lowestApplied = 0, highestApplied = 0, limitsIgnored = 0, noDiscountKept = 0;
    const TPriceSnapshot demo = SnapshotOf(Customer("C-0077"));
    const TPriceSnapshot markup = SnapshotOf(Customer("C-0903"));
    const TPriceSnapshot romashka = SnapshotOf(Customer("C-0902"));
    for (int id = 1; id <= Products; ++id) {
        const TDemoProduct p = MakeDemoProduct(id);
        const QString info = DemoPriceInfo(p);
        TPriceInfo tags;
        if (!ParsePriceInfo(info, tags))
            continue;
        // Limits are converted to TMoney so that they are compared with CalcPrice's result in the
        // same type, not as doubles.
        const TMoney lowest = MoneyFromDouble(tags.Min), highest = MoneyFromDouble(tags.Max);
        lowestApplied += demo.CalcPrice(QString::number(id), info, p.Price) == lowest;
        // A Max of 0 means that the product has no highest price, so it must not count as a cap.
        highestApplied += tags.Max != 0 && markup.CalcPrice(QString::number(id), info, p.Price) == highest;
        const TMoney ruled = romashka.CalcPrice(QString::number(id), info, p.Price3);
        limitsIgnored += ruled < lowest;
        // FindRule overwrites rulePrice with the price the rule gives. If CalcPrice returns that
        // same amount from the same Price3, no discount was taken off on top of it.
        double rulePrice = p.Price3;
        if (romashka.Pricing().FindRule(rulePrice, tags.G, tags.PN, tags.GN, tags.BN, tags.CN) !=
            PricingRuleResult::None)
            noDiscountKept += ruled == MoneyFromDouble(rulePrice);
    }
    EXPECT_GT(lowestApplied, 0) << "a product's lowest price lifts a rule price";
    EXPECT_GT(highestApplied, 0) << "a product's highest price caps a markup";
    EXPECT_GT(limitsIgnored, 0) << "nominmax lets a price fall below the lowest";
    EXPECT_GT(noDiscountKept, 0) << "nodiscount keeps rule prices free of the server's discount";

    const Json &petrov = Customer("C-0901");
    const TPriceSnapshot personal = SnapshotOf(petrov);
    EXPECT_TRUE(personal.Pricing().PriceMode());
    EXPECT_EQ(personal.CalcPrice("1", DemoPriceInfo(MakeDemoProduct(1)), PriceOf(MakeDemoProduct(1), petrov)),
              MoneyFromDouble(99.90));
    // The base price passed in is 1, far from the expected 1000, so the result can't be the base
    // price handed through.
    EXPECT_EQ(personal.CalcPrice("13", DemoPriceInfo(MakeDemoProduct(13)), 1), MoneyFromDouble(1000));
}

TEST(DemoCustomers, ServerAnswersFromTheWrittenFile)
{
    QTemporaryDir dir;
    // The customers are written before the server is created, because its DataDir points at this
    // folder.
    WriteDemoCustomers(dir.path());
    exchange::TServerOptions options;
    options.DataDir = dir.path().toStdString();
    exchange::TExchangeServer server(options);
    server.Start();
    // Sends the key and then the task's fields as a form. Parsing runs without exceptions, so an
    // answer that isn't JSON gives a discarded value instead of ending the test with a throw.
    const auto post = [&server](const std::vector<std::pair<QString, QString>> &Fields) {
        THTTPRequest request("POST");
        request.SetURL(QString::fromStdString(server.EndpointUrl()));
        request.AddFormField("pass", "demo-key");
        for (const auto &[name, value] : Fields)
            request.AddFormField(name, value);
        EXPECT_TRUE(request.Execute());
        return Json::parse(request.ResponseText().toStdString(), nullptr, false);
    };
    // The address is in mixed case on purpose: the login has to find the account whatever the case
    // of the letters.
    const Json login = post({{"task", "customer_login"}, {"email", "Demo@Example.com"}, {"password", "demo"}});
    EXPECT_EQ(login["customer_id"], "77");
    EXPECT_EQ(login["customer"]["number"], "C-0077");
    EXPECT_EQ(post({{"task", "customer_login"}, {"email", "demo@example.com"}, {"password", "x"}})["error_msg"],
              "Неверный логин или пароль");
    // The account waiting for activation logs in, and the activation check keeps reporting it locked.
    const Json locked = post({{"task", "customer_login"}, {"email", "locked@example.com"}, {"password", "locked"}});
    EXPECT_EQ(locked["customer"]["right_locked"], "1");
    EXPECT_EQ(post({{"task", "customer_check"},
                    {"email", "locked@example.com"},
                    {"sync_id", "0"},
                    {"num", ""}})["customer"]["right_locked"],
              "1");
    // With the email empty, the customer has to be found by number alone.
    const Json byNumber = post({{"task", "customer_check"}, {"email", ""}, {"sync_id", "0"}, {"num", "C-0902"}});
    EXPECT_EQ(byNumber["customer"]["company"], "ООО «Ромашка»");
    const Json dealer = post({{"task", "dealer_check"}, {"dealer_id", "7"}});
    ASSERT_EQ(dealer["dealer"]["customers_list"].size(), 3u);
    // Dealer rows are arrays without names, so the order of the values is part of the format. The
    // types count too: the id and the last value are numbers, while the rest are strings.
    EXPECT_EQ(dealer["dealer"]["customers_list"][0],
              Json::array({901, "C-0901", "Петров Пётр Петрович", "petrov@example.com", "+7 900 000-09-01", "Тверь",
                           "ИП Петров П. П.", "690000000000", "fprice2", "fstate2", "0", 0}));
    EXPECT_EQ(post({{"task", "dealer_check"}, {"dealer_id", "8"}})["error_msg"], "Дилер не найден");
}

} // namespace
