// The demo's updates on the exchange server (see ExchangeServerUpdate.h).
#include "ExchangeServerUpdate.h"

#include <filesystem>
#include <fstream>

namespace exchange
{

namespace
{

// Chooses which folder the catalog is served from and queues the events of the data folder's
// settings file. The flag can be switched while the server runs, because the folder is worked out
// anew at each call.
constexpr char UpdateFolder[] = "update";

} // namespace

void TExchangeServer::SetOfferUpdate(bool Value)
{
    FOfferUpdate = Value;
}

bool TExchangeServer::OfferUpdate() const
{
    return FOfferUpdate;
}

std::string TExchangeServer::ContentDir() const
{
    if (FOfferUpdate) {
        const auto Update = std::filesystem::path(FOptions.DataDir) / UpdateFolder;
        std::error_code Error;
        // Without an update folder the first catalog stays in use even when the flag is set. The
        // error_code overload reports a failed lookup as false instead of throwing.
        if (std::filesystem::is_directory(Update, Error))
            return Update.string();
    }
    return FOptions.DataDir;
}

int LoadDemoSyncEvents(TExchangeServer &Server, const std::string &DataDir)
{
    std::ifstream In(std::filesystem::path(DataDir) / "server.json");
    if (!In)
        return 0;
    const auto Settings = nlohmann::ordered_json::parse(In, nullptr, false);
    if (!Settings.is_object() || !Settings.contains("sync_events") || !Settings["sync_events"].is_array())
        return 0;
    int Count = 0;
    for (const auto &Event : Settings["sync_events"])
        if (Event.is_object()) {
            Server.AddSyncEvent(Event);
            ++Count;
        }
    return Count;
}

} // namespace exchange
