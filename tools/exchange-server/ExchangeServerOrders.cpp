// The exchange server's orders: "order_create" checked, numbered and kept; repeats recognised by "order_uid".
#include "ExchangeServerOrders.h"
#include "ExchangeServer.h"
#include "core/uJsonParse.h"

#include <filesystem>
#include <fstream>

namespace exchange
{

namespace
{

using Json = nlohmann::ordered_json;

// Answers "order_create" requests by checking the uploaded document and either finding the order
// it already made or storing a new one. A new order takes its id and number from two counters,
// which SetFile moves past the values read from disk, so numbering continues after a restart. One
// mutex guards the orders, counters and file name, and it is held from the search for a repeat
// until the file is written. SetFile is therefore best called before requests arrive, since it
// replaces the list in memory.
Json Error(const std::string &Message)
{
    return Json{{"error_msg", Message}};
}

// New and repeated uploads are both answered from here, so a client cannot tell them apart. The id
// goes out as text, while Save writes it as a number.
Json Accepted(const TReceivedOrder &Order)
{
    return Json{{"order_id", std::to_string(Order.OrderId)}, {"order_number", Order.Number}};
}

} // namespace

void TOrderStore::SetFile(const std::string &FileName)
{
    std::lock_guard Lock(FLock);
    FFile = FileName;
    if (FFile.empty())
        return;
    // FFile is already set here, so when the file does not exist yet the first Save creates it.
    std::ifstream In(FFile);
    if (!In)
        return;
    // With exceptions off, malformed text gives a discarded value, which fails the object test
    // below and leaves the orders in memory as they were.
    const Json Saved = Json::parse(In, nullptr, false);
    if (!Saved.is_object() || !Saved.contains("orders") || !Saved["orders"].is_array())
        return;
    FOrders.clear();
    for (const Json &Item : Saved["orders"]) {
        if (!Item.is_object())
            continue;
        TReceivedOrder Order;
        Order.OrderId = Item.value("order_id", 0LL);
        Order.Number = Item.value("order_number", std::string());
        Order.Uid = Item.value("order_uid", std::string());
        Order.Uploads = Item.value("uploads", 1);
        Order.Document = Item.contains("jsondata") ? Item["jsondata"] : Json::object();
        FNextId = std::max(FNextId, Order.OrderId + 1);
        // A saved number "10007" makes the next one 10008. A number that is not numeric counts as
        // 0 and leaves the counter unchanged.
        FNextNumber = std::max(FNextNumber, std::atoll(Order.Number.c_str()) + 1);
        FOrders.push_back(std::move(Order));
    }
}

std::optional<nlohmann::ordered_json> TOrderStore::Answer(const TLoggedRequest &Entry)
{
    if (Entry.Task != "order_create")
        return std::nullopt;
    // A client's upload is outside input: read with bounded nesting.
    const std::string Upload = Entry.Field("jsondata");
    // fromRawData does not copy the bytes, so Upload has to stay alive and unchanged while they
    // are parsed.
    const Json Document = ParseJsonText(QByteArray::fromRawData(Upload.data(), qsizetype(Upload.size())));
    // Each contains test must come before its operator[], because looking up a missing key in a
    // const object is undefined.
    if (!Document.is_object() || !Document.contains("header") || !Document["header"].is_array() ||
        Document["header"].size() != 1 || !Document["header"][0].is_object() || !Document.contains("products") ||
        !Document["products"].is_array())
        return Error("Неверные данные заказа");
    if (Document["products"].empty())
        return Error("Заказ не содержит товаров");
    const Json &Header = Document["header"][0];
    // An "order_uid" that is missing or not text counts as empty, and such an upload makes a new
    // order each time.
    const std::string Uid =
        Header.contains("order_uid") && Header["order_uid"].is_string() ? Header["order_uid"].get<std::string>() : "";

    // Held over both the search and the append, so two simultaneous uploads with one uid cannot
    // both create an order.
    std::lock_guard Lock(FLock);
    if (!Uid.empty())
        for (TReceivedOrder &Order : FOrders)
            if (Order.Uid == Uid) {
                // The same order uploaded again: the order made the first time, nothing new.
                ++Order.Uploads;
                Save();
                return Accepted(Order);
            }
    TReceivedOrder Order;
    Order.OrderId = FNextId++;
    Order.Number = std::to_string(FNextNumber++);
    // Both counters have already advanced, so a forced order still uses up its own number: if
    // 10001 was replaced, the next unforced order gets 10002.
    if (!FForcedNumber.empty()) {
        Order.Number = FForcedNumber;
        if (!FOrders.empty())
            Order.OrderId = FOrders.front().OrderId;
    }
    Order.Uid = Uid;
    Order.Document = Document;
    FOrders.push_back(Order);
    Save();
    return Accepted(Order);
}

std::vector<TReceivedOrder> TOrderStore::Orders() const
{
    std::lock_guard Lock(FLock);
    return FOrders;
}

void TOrderStore::SetFirstNumber(long long Value)
{
    std::lock_guard Lock(FLock);
    FNextNumber = Value;
}

void TOrderStore::SetForcedNumber(const std::string &Number)
{
    std::lock_guard Lock(FLock);
    FForcedNumber = Number;
}

void TOrderStore::Clear()
{
    std::lock_guard Lock(FLock);
    FOrders.clear();
    FNextId = 1;
    FNextNumber = 10001;
    FForcedNumber.clear();
    Save();
}

// Callers must already hold FLock; std::mutex is not recursive, so locking it here as well would
// be an error.
void TOrderStore::Save() const
{
    if (FFile.empty())
        return;
    Json Items = Json::array();
    for (const TReceivedOrder &Order : FOrders)
        Items.push_back(Json{{"order_id", Order.OrderId},
                             {"order_number", Order.Number},
                             {"order_uid", Order.Uid},
                             {"uploads", Order.Uploads},
                             {"jsondata", Order.Document}});
    // Written beside and renamed over, so a stopped server never leaves half a file.
    const std::string Temporary = FFile + ".tmp";
    {
        std::ofstream Out(Temporary, std::ios::trunc);
        // The replace handler writes invalid UTF-8 as the replacement character, where the default
        // handler would throw.
        Out << Json{{"orders", std::move(Items)}}.dump(1, ' ', false, Json::error_handler_t::replace);
        if (!Out)
            return;
    }
    std::error_code Ignored;
    // The inner block has closed the stream by now. If the rename fails, the previous file stays
    // in place.
    std::filesystem::rename(Temporary, FFile, Ignored);
}

} // namespace exchange
