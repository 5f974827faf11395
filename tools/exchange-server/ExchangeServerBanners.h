// The demo's banners on the exchange server: the rows of server.json that banners_list hands out.
#pragma once

#include "ExchangeServer.h"

#include <string>

namespace exchange
{

// Takes the banner rows of DataDir/server.json ("banners"); returns how many. A missing file or member sets none.
int LoadDemoBanners(TExchangeServer &Server, const std::string &DataDir);

} // namespace exchange
