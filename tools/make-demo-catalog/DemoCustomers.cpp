// Demo customers, dealer and pricing (see DemoCustomers.h).
#include "DemoCustomers.h"

#include "DemoCatalogContent.h"
#include "platform/uExceptions.h"
#include "platform/uFileSave.h"

#include <QLocale>
#include <QStringList>

namespace
{

using Json = nlohmann::ordered_json;

// Formatted with the C locale, so the texts don't depend on the machine's settings: 1234.5 becomes
// "1234.50", with a point and no thousands separator.
QString Money(double Value)
{
    return QLocale::c().toString(Value, 'f', 2);
}

// A pricing rule line: the nine fields joined by TAB.
std::string RuleLine(const QStringList &Fields)
{
    // The number of fields isn't checked, so a caller passes all nine. Empty strings hold their
    // place as consecutive TABs; leaving one out would shift every later field.
    return Fields.join('\t').toStdString();
}

// Joins with a line feed between the lines and none after the last: {"a", "b"} gives "a\nb". The
// separator depends on the text being non-empty, so an empty line at the front would disappear.
std::string Lines(std::initializer_list<std::string> Lines)
{
    std::string text;
    for (const std::string &line : Lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

// The login data stays outside the "customer" object, which holds only Record. A DealerId of 0
// stands for a customer without a dealer; any other value needs a matching entry in the dealers
// array of DemoCustomers().
Json Customer(int Id, int DealerId, const char *Password, Json Record)
{
    return Json{{"customer_id", Id}, {"password", Password}, {"dealer_id", DealerId}, {"customer", std::move(Record)}};
}

} // namespace

// Only ids ending in 3 get a text, and the remainder by 30 splits them into three kinds (3, 13,
// 23). Product 13 gets part number 6 (13 % 7), groups "5" and class A (13 % 4 is 1); product 23
// gets part number 2, groups "2,7" and class B. The rules in DemoCustomers() name these groups and
// classes, so changing a remainder here changes which rules find a product.
QString DemoPriceInfo(const TDemoProduct &Product)
{
    const int id = Product.Id;
    if (id % 10 != 3)
        return {};
    const double price = Product.Price;
    // Each arg() fills the lowest marker still left, so the calls must stay in the order of the
    // markers; the first call fills %1 and %2 together. For a price of 100 the result has
    // opt=95.00, vip=90.00 and MIN 85.00. ManufacturerId counts from 1, the list of names from 0.
    QString info = QString("<G>opt=%1 vip=%2</G><PN>%3</PN><GN>%4</GN><BN>%5</BN><CN>%6</CN><MIN>%7</MIN>")
                       .arg(Money(price * 0.95), Money(price * 0.9))
                       .arg(id % 7)
                       .arg(id % 30 == 3    ? "3,5"
                            : id % 30 == 13 ? "5"
                                            : "2,7")
                       .arg(DemoManufacturers().value(Product.ManufacturerId - 1))
                       .arg(id % 4 == 1 ? "A" : "B")
                       .arg(Money(price * 0.85));
    // Every third of these products also gets a highest price, 110.00 for a price of 100. The
    // other two kinds leave the tag out, so both cases occur in the data.
    if (id % 30 == 23)
        info += QString("<MAX>%1</MAX>").arg(Money(price * 1.1));
    return info;
}

Json DemoCustomers()
{
    // Rule lines: group key, percent, amount, target, (unused), (unused), brand, class, value range.
    const std::string demoPricing = Lines({
        RuleLine({"opt", "-2", "0", "", "", "", "", "", "0/1000000"}),          // group price less 2 %
        RuleLine({"vip", "0", "-5", "5", "", "", "", "", "0/1000000"}),         // group price less 5 in group 5
        RuleLine({"", "0", "99", "3", "", "", "", "", "0/1000000"}),            // fixed price for part or group 3
        RuleLine({"opt", "-4", "0", "", "", "", "Офис-Лайн", "", "0/1000000"}), // brand rule
        RuleLine({"", "0", "149", "2", "", "", "", "A", "0/1000000"}),          // fixed price for part 2, class A
    });
    // Customers 77 and 78 have no dealer; 901 to 903 belong to dealer 7, which is added to the
    // dealers array below.
    Json customers = Json::array();
    // The discount of -3 is repeated in words in last_message, so change the two together.
    // Discounts, bonuses and flags are written as strings here, not as JSON numbers.
    customers.push_back(
        Customer(77, 0, "demo",
                 {{"number", "C-0077"},
                  {"name", "Иванов Иван Иванович"},
                  {"email", "demo@example.com"},
                  {"city", "Москва"},
                  {"phone", "+7 900 000-00-77"},
                  {"company", ""},
                  {"inn", ""},
                  {"price_type", "fprice"},
                  {"state_type", "fstate,fstate2"},
                  {"discount_value", "-3"},
                  {"bonuses_value", "1250.50"},
                  {"catalog_variant", "0"},
                  {"right_locked", "0"},
                  {"pricing", demoPricing},
                  {"last_message", "Добро пожаловать! Ваша скидка — 3 %."},
                  {"address_list", Json::array({Json::array({"a-77-1", "г. Москва, ул. Тверская, д. 1"}),
                                                Json::array({"a-77-2", "г. Москва, Ленинский проспект, д. 15"})})},
                  {"contract_list", Json::array({Json::array({0, "c-77-1", "Д-2024/77"})})}}));
    // An account still waiting for the supplier's activation: it logs in, but may not order.
    customers.push_back(Customer(78, 0, "locked",
                                 {{"number", "C-0078"},
                                  {"name", "Смирнова Мария"},
                                  {"email", "locked@example.com"},
                                  {"city", "Москва"},
                                  {"phone", "+7 900 000-00-78"},
                                  {"company", ""},
                                  {"inn", ""},
                                  {"price_type", "fprice"},
                                  {"state_type", "fstate"},
                                  {"discount_value", "0"},
                                  {"bonuses_value", "0"},
                                  {"catalog_variant", "0"},
                                  {"right_locked", "1"},
                                  {"pricing", ""},
                                  {"last_message", ""}}));
    // After the flags line, each line is a product id and a price. The prices use both a comma and
    // a point as decimal separator, so a reader has to accept both. Product 1 appears twice, with
    // 99,90 above and 50 below.
    customers.push_back(
        Customer(901, 7, "petrov",
                 {{"number", "C-0901"},
                  {"name", "Петров Пётр Петрович"},
                  {"email", "petrov@example.com"},
                  {"city", "Тверь"},
                  {"phone", "+7 900 000-09-01"},
                  {"company", "ИП Петров П. П."},
                  {"inn", "690000000000"},
                  {"price_type", "fprice2"},
                  {"state_type", "fstate2"},
                  {"discount_value", "0"},
                  {"bonuses_value", "0"},
                  {"catalog_variant", "0"},
                  {"right_locked", "0"},
                  // Personal prices; the upper line of a repeated product counts.
                  {"pricing", Lines({"flags:pricemode", "1/99,90", "2/149.50", "3/10", "13/1000", "1/50"})},
                  {"last_message", ""},
                  {"address_list", Json::array({Json::array({"a-901-1", "г. Тверь, ул. Советская, д. 3"})})},
                  {"contract_list",
                   Json::array({Json::array({0, "c-901-1", "Д-901"}), Json::array({0, "c-901-2", "Д-901/2"})})}}));
    // The flags line comes first, and tab-separated rules follow it. The second rule asks for
    // group 7 and class B, which DemoPriceInfo() gives to product 23 ("2,7", 23 % 4 is 3).
    customers.push_back(Customer(
        902, 7, "romashka",
        {{"number", "C-0902"},
         {"name", "Сидорова Анна"},
         {"email", "romashka@example.com"},
         {"city", "Клин"},
         {"phone", "+7 900 000-09-02"},
         {"company", "ООО «Ромашка»"},
         {"inn", "5020000000"},
         {"price_type", "fprice3"},
         {"state_type", "fstate,fstate2,fstate3"},
         {"discount_value", "-7"},
         {"bonuses_value", "300"},
         {"catalog_variant", "0"},
         {"right_locked", "0"},
         // Rule prices without discounts and without the products' limits.
         {"pricing", Lines({"flags:nodiscount nominmax", RuleLine({"vip", "-1", "0", "", "", "", "", "", "0/1000000"}),
                            RuleLine({"", "0", "55", "7", "", "", "", "B", "0/1000000"})})},
         {"last_message", ""},
         {"address_list", Json::array()},
         {"contract_list", Json::array()}}));
    // The price type is in upper case here and in lower case for the others. A markup of 12
    // percent goes past the highest price of 110 percent: a product at 100 would come to 112,
    // above its MAX of 110.00. The address and contract lists are left out, not empty.
    customers.push_back(Customer(903, 7, "kuznetsov",
                                 {{"number", "C-0903"},
                                  {"name", "Кузнецов Олег"},
                                  {"email", "kuznetsov@example.com"},
                                  {"city", "Дмитров"},
                                  {"phone", "+7 900 000-09-03"},
                                  {"company", ""},
                                  {"inn", ""},
                                  {"price_type", "FPRICE"},
                                  {"state_type", "fstate3"},
                                  // A markup: the products' highest prices cap it.
                                  {"discount_value", "12"},
                                  {"bonuses_value", "0"},
                                  {"catalog_variant", "0"},
                                  {"right_locked", "0"},
                                  {"pricing", ""},
                                  {"last_message", ""}}));
    // The id must stay equal to the dealer_id of customers 901 to 903. The rights are numbers
    // here, whereas the customers carry right_locked as a string.
    Json dealers = Json::array({Json{{"dealer_id", 7},
                                     {"number", "D-7"},
                                     {"name", "ООО «Дилер-Центр»"},
                                     {"right_change_price", 0},
                                     {"right_locked", 0}}});
    return Json{{"customers", std::move(customers)}, {"dealers", std::move(dealers)}};
}

// The JSON is built in memory and handed over in one piece. Dir is not created here, so it must
// exist before the call.
void WriteDemoCustomers(const QString &Dir)
{
    const QString file = Dir + "/customers.json";
    // dump(2) indents by two spaces and keeps the Cyrillic texts as UTF-8 instead of escaping
    // them.
    if (!WriteFileAtomically(file, QByteArray::fromStdString(DemoCustomers().dump(2))))
        throw EFileError(QString("Не удалось записать файл %1").arg(file));
}
