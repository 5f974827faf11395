// The exchange server's support tasks: ticket receivers and new tickets ("get_ticket_receiver", "ticket_create",
// answered later through a device event when auto-reply is on), news and information items ("news_list") and the
// files attached to orders ("get_file_download"); filled by tests or from the data folder's support.json.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace exchange
{

struct TLoggedRequest;
class TExchangeServer;

struct TTicketReceiverEntry {
    std::string Id;
    std::string Name;
    std::string Select = "1"; // "1": offered to the user
};

// A ticket or reply as "ticket_create" received it.
struct TCreatedTicket {
    long long TicketId = 0;
    std::string Number;
    std::string ParentId;
    std::string ReceiverId;
    std::string CustomerId;
    std::string Theme;
    std::string Text;
};

struct TNewsEntry {
    long long Id = 0;
    long long CategoryId = 0;
    std::string Title;
    std::string DateAdded;  // "dd.MM.yyyy HH:mm:ss"; "30.11.-0001 00:00:00": important, no date
    std::string DateModify; // "dd.MM.yyyy HH:mm:ss"
    std::string Description;
    std::string ShortDescription;
    bool Deleted = false; // sent with "_recstate" 2
};

class TSupportStore
{
public:
    // Reads "receivers", "auto_reply", "news", "news_categories" and "files" (each {"download_id", "filename",
    // "path"}, the path relative to the file's folder) from FileName, and hands its "sync_events" to Server for the
    // first device that synchronises; false when it cannot be read.
    bool LoadFile(const std::string &FileName, TExchangeServer &Server);

    void SetReceivers(std::vector<TTicketReceiverEntry> Receivers);
    // A new ticket gets a supplier's answer as a device event (demo).
    void SetAutoReply(bool Value);
    std::vector<TCreatedTicket> Tickets() const;

    void AddNews(TNewsEntry Item);
    // The "tag_data" text: category ids that still exist; empty: none sent.
    void SetNewsCategories(std::string Text);

    void AddFile(long long DownloadId, std::string FileName, std::string Bytes);

    // The answer object of a support task; nothing when Entry's task is another one.
    std::optional<nlohmann::ordered_json> Answer(const TLoggedRequest &Entry, TExchangeServer &Server);
    // The bytes of a "get_file_download" request; Status tells why there are none (403 bad token, 404 unknown
    // file). Nothing and Status 0 when Entry's task is another one.
    std::shared_ptr<const std::string> File(const TLoggedRequest &Entry, const TExchangeServer &Server,
                                            int &Status) const;

private:
    struct TStoredFile {
        std::string FileName;
        std::shared_ptr<const std::string> Bytes;
    };

    nlohmann::ordered_json NewsAnswer(const TLoggedRequest &Entry) const;

    mutable std::mutex FLock;
    std::vector<TTicketReceiverEntry> FReceivers;
    std::vector<TCreatedTicket> FTickets;
    long long FNextTicketId = 5001;
    bool FAutoReply = false;
    std::vector<TNewsEntry> FNews;
    std::string FNewsCategories;
    std::map<long long, TStoredFile> FFiles;
};

// Why a device-bound request is refused (unknown device, wrong token for TaskKey); nothing when it may pass.
std::optional<std::string> DeviceRefusal(const TExchangeServer &Server, const std::string &DeviceId,
                                         const std::string &Token, const std::string &TaskKey);

} // namespace exchange
