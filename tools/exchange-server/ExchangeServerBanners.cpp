// The banners the exchange server hands out: the banners_list table and the banner pictures (see
// ExchangeServerBanners.h).
#include "ExchangeServerBanners.h"

#include <filesystem>
#include <fstream>

namespace exchange
{

namespace
{

// Stores banner rows and pictures under FLock and hands them out, the rows as one table and the
// pictures by request path. LoadDemoBanners fills the rows from a settings file through
// SetBanners. Pictures come from SetBannerFile or, through FindFile, from the data folder.
constexpr char BannerFolder[] = "banners";

} // namespace

void TExchangeServer::SetBanners(nlohmann::ordered_json Rows)
{
    std::lock_guard Lock(FLock);
    // Anything but an array becomes an empty one, so "total" in BannerListAnswer is a true row
    // count.
    FBanners = Rows.is_array() ? std::move(Rows) : nlohmann::ordered_json::array();
}

void TExchangeServer::SetBannerFile(const std::string &Name, std::string Bytes)
{
    std::lock_guard Lock(FLock);
    FBannerFiles[Name] = std::make_shared<const std::string>(std::move(Bytes));
}

nlohmann::ordered_json TExchangeServer::BannerListAnswer() const
{
    std::lock_guard Lock(FLock);
    return {{"total", FBanners.size()}, {"table_data", FBanners}};
}

std::shared_ptr<const std::string> TExchangeServer::FindBannerFile(const std::string &Path) const
{
    const std::string Prefix = std::string("/") + BannerFolder + "/";
    // Searching from position 0 only tests the prefix: "/banners/a.png" passes and leaves "a.png".
    if (Path.rfind(Prefix, 0) != 0)
        return nullptr;
    return FindFile(FBannerFiles, Path.substr(Prefix.size()), BannerFolder);
}

int LoadDemoBanners(TExchangeServer &Server, const std::string &DataDir)
{
    std::ifstream In(std::filesystem::path(DataDir) / "server.json");
    if (!In)
        return 0;
    // With exceptions off, malformed text gives a discarded value, which the is_object test
    // rejects.
    const auto Settings = nlohmann::ordered_json::parse(In, nullptr, false);
    if (!Settings.is_object() || !Settings.contains("banners") || !Settings["banners"].is_array())
        return 0;
    Server.SetBanners(Settings["banners"]);
    return int(Settings["banners"].size());
}

} // namespace exchange
