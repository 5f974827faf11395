// The events the server keeps for this device ("device_sync": order states, ticket posts, order files), stored in
// the local database.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// What one batch of events brought.
struct TSyncResult {
    bool OrderStates = false; // at least one order state was stored
    bool TicketPosts = false; // at least one ticket post was stored
    bool OrderFiles = false;  // at least one order file was stored
    int Stored = 0;
    int Skipped = 0;  // unusable entries (unsafe file names, entries the database refused)
    int Repeated = 0; // events with a server id (or order state changes with a time) stored before
};

// Stores every element of the "sync_data" array in order: type "100" through SetOrderState (from the server), "101"
// through AddTicketReply, "102" or "order_download" through AddOrderFile; other types are ignored. An entry that
// cannot be stored is skipped and the rest are stored. An event the server delivers again is stored once. SyncData that
// is not an array holds no events. The batch is one transaction: a failure of the database itself stores none of it.
TSyncResult StoreSyncEvents(const nlohmann::ordered_json &SyncData);
