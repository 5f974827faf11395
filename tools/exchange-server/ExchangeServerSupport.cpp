// The exchange server's tickets, news and order files (see ExchangeServerSupport.h).
#include "ExchangeServerSupport.h"

#include "ExchangeServer.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace exchange
{

namespace
{

using Json = nlohmann::ordered_json;

// Answers ticket, news and file requests from lists held in memory, which are filled from a JSON
// file or by setters. Requests bound to a device first pass DeviceRefusal, which checks the
// session and then the token for a task key; news needs no such check. A created ticket may also
// queue a sync event on the server, which is how the supplier's reply reaches a device. One mutex
// guards the lists, and answers copy what they need under it. Numbers arrive as text and count
// only when the whole text parses: "12" gives 12, while "12x", an empty text or an overflowing
// value gives the caller's default.
long long Number(const std::string &Value, long long Default = 0)
{
    long long Result = 0;
    const auto End = Value.data() + Value.size();
    const auto Parsed = std::from_chars(Value.data(), End, Result);
    return Parsed.ec == std::errc() && Parsed.ptr == End ? Result : Default;
}

// "dd.MM.yyyy HH:mm:ss" as "yyyyMMddHHmmss", which sorts by time; empty for other texts (and the no-date text).
std::string SortKey(const std::string &Date)
{
    // The length test comes first because the indexes below need at least ten characters. The last
    // test catches the no-date text by its first ten characters.
    if (Date.size() < 10 || Date[2] != '.' || Date[5] != '.' || Date.compare(0, 10, "30.11.-000") == 0)
        return {};
    std::string Key = Date.substr(6, 4) + Date.substr(3, 2) + Date.substr(0, 2);
    // Index 10 is the space between date and time. "05.03.2024 14:07:09" becomes "20240305140709";
    // a date without a time gives "20240305", which sorts before every timed key of that day.
    for (size_t I = 11; I < Date.size(); ++I)
        if (Date[I] != ':')
            Key += Date[I];
    return Key;
}

// Returns null when the file cannot be opened, which differs from an empty file: that gives a
// pointer to an empty string.
std::shared_ptr<const std::string> ReadFile(const std::filesystem::path &Path)
{
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        return nullptr;
    std::ostringstream Data;
    Data << In.rdbuf();
    return std::make_shared<const std::string>(Data.str());
}

} // namespace

std::optional<std::string> DeviceRefusal(const TExchangeServer &Server, const std::string &DeviceId,
                                         const std::string &Token, const std::string &TaskKey)
{
    // Text that is not a number becomes -1 and is refused like an unknown device. The upper bound
    // has to be tested before the casts to int, which could otherwise turn a large id into another
    // device's.
    const long long Id = Number(DeviceId, -1);
    if (Id <= 0 || Id > 0x7fffffff || Server.SessionOf(int(Id)).empty())
        return "Устройство не зарегистрировано";
    // The expected token depends on the device id and TaskKey, so each caller has to pass the same
    // key the client used for its token.
    if (Token != Server.TokenFor(int(Id), TaskKey))
        return "Неверный токен устройства";
    return std::nullopt;
}

bool TSupportStore::LoadFile(const std::string &FileName, TExchangeServer &Server)
{
    std::ifstream In(FileName);
    if (!In)
        return false;
    const Json Data = Json::parse(In, nullptr, false);
    if (!Data.is_object())
        return false;
    const auto Folder = std::filesystem::path(FileName).parent_path();
    std::lock_guard Lock(FLock);
    // Entries are appended to what the store already holds, so loading a second file adds to the
    // receivers and news instead of replacing them.
    for (const Json &Item : Data.value("receivers", Json::array()))
        if (Item.is_object())
            FReceivers.push_back({MemberText(Item, "id"), MemberText(Item, "name"), MemberText(Item, "select")});
    for (const Json &Item : Data.value("news", Json::array()))
        if (Item.is_object())
            FNews.push_back({Number(MemberText(Item, "_id")), Number(MemberText(Item, "category_id")),
                             MemberText(Item, "title"), MemberText(Item, "date_added"), MemberText(Item, "date_modify"),
                             MemberText(Item, "description"), MemberText(Item, "short_description"),
                             MemberText(Item, "_recstate") == "2"});
    FNewsCategories = MemberText(Data, "news_categories");
    for (const Json &Item : Data.value("files", Json::array())) {
        if (!Item.is_object())
            continue;
        const std::string Path = MemberText(Item, "path");
        // The path must stay below the data folder: joining an absolute path would discard Folder,
        // and ".." could climb out of it. The test is on the plain text, so a name such as
        // "a..b.pdf" is skipped too.
        if (Path.empty() || Path.find("..") != std::string::npos || Path[0] == '/')
            continue;
        // A file that cannot be read is left out, and a request for its id is then answered with
        // 404. When two items share a download id, the later one replaces the earlier.
        if (auto Bytes = ReadFile(Folder / Path))
            FFiles[Number(MemberText(Item, "download_id"))] = {MemberText(Item, "filename"), std::move(Bytes)};
    }
    FAutoReply = Data.value("auto_reply", false);
    for (const Json &Event : Data.value("sync_events", Json::array()))
        if (Event.is_object())
            Server.AddSyncEvent(Event);
    return true;
}

void TSupportStore::SetReceivers(std::vector<TTicketReceiverEntry> Receivers)
{
    std::lock_guard Lock(FLock);
    FReceivers = std::move(Receivers);
}

void TSupportStore::SetAutoReply(bool Value)
{
    std::lock_guard Lock(FLock);
    FAutoReply = Value;
}

std::vector<TCreatedTicket> TSupportStore::Tickets() const
{
    std::lock_guard Lock(FLock);
    return FTickets;
}

void TSupportStore::AddNews(TNewsEntry Item)
{
    std::lock_guard Lock(FLock);
    FNews.push_back(std::move(Item));
}

void TSupportStore::SetNewsCategories(std::string Text)
{
    std::lock_guard Lock(FLock);
    FNewsCategories = std::move(Text);
}

void TSupportStore::AddFile(long long DownloadId, std::string FileName, std::string Bytes)
{
    std::lock_guard Lock(FLock);
    // The bytes sit behind a shared pointer to const, so a download that already holds the old
    // pointer keeps its data when the id is given a new file.
    FFiles[DownloadId] = {std::move(FileName), std::make_shared<const std::string>(std::move(Bytes))};
}

std::optional<Json> TSupportStore::Answer(const TLoggedRequest &Entry, TExchangeServer &Server)
{
    const std::string &Task = Entry.Task;
    if (Task == "news_list")
        return NewsAnswer(Entry);
    if (Task != "get_ticket_receiver" && Task != "ticket_create")
        return std::nullopt;
    // The key for the receiver list is not the task name: "get_ticket_receiver" is checked against
    // "ticket_receiver", while "ticket_create" uses its own name.
    const std::string Key = Task == "get_ticket_receiver" ? "ticket_receiver" : "ticket_create";
    if (auto Refusal = DeviceRefusal(Server, Entry.Field("dev_id"), Entry.Field("dev_token"), Key))
        return Json{{"error_text", *Refusal}};
    if (Task == "get_ticket_receiver") {
        Json List = Json::array();
        std::lock_guard Lock(FLock);
        for (const auto &Receiver : FReceivers)
            List.push_back({{"select", Receiver.Select}, {"name", Receiver.Name}, {"id", Receiver.Id}});
        return Json{{"ticket_receiver", std::move(List)}};
    }
    // The values follow the member order of TCreatedTicket, so reordering that struct would mix up
    // the texts. The id 0 and the empty number are filled in later, under the lock.
    TCreatedTicket Ticket{0,
                          {},
                          Entry.Field("parent_id"),
                          Entry.Field("receiver_id"),
                          Entry.Field("customer_id"),
                          Entry.Field("ticket_theme"),
                          Entry.Field("ticket_text")};
    // Tested before an id is taken, so a refused message leaves no gap in the ticket numbers.
    if (Ticket.Text.empty())
        return Json{{"error_text", "Пустое сообщение"}};
    // These two copies carry what the reply needs out of the locked block, so that AddSyncEvent
    // below runs without FLock held.
    bool AutoReply;
    std::string ReceiverName;
    {
        std::lock_guard Lock(FLock);
        Ticket.TicketId = FNextTicketId++;
        Ticket.Number = "T-" + std::to_string(Ticket.TicketId);
        FTickets.push_back(Ticket);
        AutoReply = FAutoReply;
        // There is no break, so if several receivers share the id, the last one gives the name. An
        // unknown id leaves it empty and the reply uses a general department name.
        for (const auto &Receiver : FReceivers)
            if (Receiver.Id == Ticket.ReceiverId)
                ReceiverName = Receiver.Name;
    }
    if (AutoReply) {
        // The supplier answers under the ticket (a reply's own ticket is its parent).
        const long long Parent = Number(Ticket.ParentId) != 0 ? Number(Ticket.ParentId) : Ticket.TicketId;
        // A new ticket 5001 gets reply 105001 with parent 5001. If the client then writes under it
        // with parent_id "5001", that message becomes ticket 5002 and its reply is 105002, again
        // with parent 5001, so the thread stays flat.
        Server.AddSyncEvent({{"sync_type", "101"},
                             {"sync_date", ""},
                             {"sync_time", ""},
                             {"ticket_id", Ticket.TicketId + 100000},
                             {"parent_id", Parent},
                             {"status", 1},
                             {"receiver_id", Number(Ticket.ReceiverId)},
                             {"receiver_name", ReceiverName.empty() ? "Отдел продаж" : ReceiverName},
                             {"ticket_text", "Спасибо за сообщение! Мы ответим в течение рабочего дня."}});
    }
    return Json{{"ticket_id", Ticket.TicketId}, {"ticket_num", Ticket.Number}};
}

Json TSupportStore::NewsAnswer(const TLoggedRequest &Entry) const
{
    const std::string Since = SortKey(Entry.Field("last_update"));
    const long long Start = std::max(0LL, Number(Entry.Field("list_start")));
    // A missing or unreadable limit means 10 rows; a negative one becomes 0 and gives no rows,
    // though the total is still sent.
    const long long Limit = std::max(0LL, Number(Entry.Field("list_limit"), 10));
    std::vector<TNewsEntry> Changed;
    std::string Categories;
    {
        std::lock_guard Lock(FLock);
        // The comparison is strict, so an item changed exactly at last_update is not sent again.
        // Without a usable last_update every item is sent, including those whose own date gives an
        // empty key.
        for (const auto &Item : FNews)
            if (Since.empty() || SortKey(Item.DateModify) > Since)
                Changed.push_back(Item);
        Categories = FNewsCategories;
    }
    // Oldest change first, so that a client asking for the first few and then for what came after them gets all.
    std::stable_sort(Changed.begin(), Changed.end(), [](const TNewsEntry &A, const TNewsEntry &B) {
        // Items with equal keys keep the order in which they were added, so pages fetched one
        // after another agree with each other.
        return SortKey(A.DateModify) < SortKey(B.DateModify);
    });
    Json Rows = Json::array();
    // With 25 changed items, start 20 and limit 10, this gives the items at indexes 20 to 24. A
    // start past the end gives an empty table.
    for (long long I = Start; I < static_cast<long long>(Changed.size()) && I < Start + Limit; ++I) {
        const TNewsEntry &Item = Changed[size_t(I)];
        Rows.push_back({{"_id", Item.Id},
                        {"_recstate", Item.Deleted ? 2 : 1},
                        {"category_id", Item.CategoryId},
                        {"title", Item.Title},
                        {"date_added", Item.DateAdded},
                        {"date_modify", Item.DateModify},
                        {"description", Item.Description},
                        {"short_description", Item.ShortDescription}});
    }
    // The total counts all changed items before paging, so a client can work out whether more
    // pages remain.
    return Json{{"total", Changed.size()}, {"tag_data", Categories}, {"table_data", std::move(Rows)}};
}

std::shared_ptr<const std::string> TSupportStore::File(const TLoggedRequest &Entry, const TExchangeServer &Server,
                                                       int &Status) const
{
    Status = 0;
    if (Entry.Task != "get_file_download")
        return nullptr;
    TStoredFile Found;
    {
        std::lock_guard Lock(FLock);
        // An id that is missing or not a number becomes -1, which ends in 404 unless a file was
        // stored under -1.
        const auto Item = FFiles.find(Number(Entry.Param("file_id"), -1));
        if (Item == FFiles.end()) {
            Status = 404;
            return nullptr;
        }
        Found = Item->second;
    }
    // The token key contains the stored file name, for example "get_file_download_a.pdf", so the
    // file has to be found before the token can be checked. An unknown id therefore gives 404 even
    // when the token is wrong.
    if (DeviceRefusal(Server, Entry.Param("dev_id"), Entry.Param("dev_token"), "get_file_download_" + Found.FileName)) {
        Status = 403;
        return nullptr;
    }
    Status = 200;
    return Found.Bytes;
}

} // namespace exchange
