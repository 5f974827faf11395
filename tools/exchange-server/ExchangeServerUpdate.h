// The demo's updates on the exchange server: the newer catalog of the data folder's "update" folder and the events
// of server.json handed to the demo device.
#pragma once

#include "ExchangeServer.h"

#include <string>

namespace exchange
{

// Queues the events of DataDir/server.json ("sync_events", an array of event objects) for the next device_sync;
// returns how many. A missing file or member queues nothing.
int LoadDemoSyncEvents(TExchangeServer &Server, const std::string &DataDir);

} // namespace exchange
