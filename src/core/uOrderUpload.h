// What the client keeps of an order's uploads: the order's upload id, sent with every upload of that order so that
// the server can tell a repeat from a new order, and whether an upload went out without a confirmation coming back.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// How an order's last upload ended, as far as the client knows.
enum class TOrderUploadState : int {
    NotSent = 0,     // no upload went out, or the server answered that it refused the order
    Unconfirmed = 1, // an upload went out and no confirmation came back: the server may hold the order
};

// The order's upload id (a UUID text without braces), made and stored at its first use; empty when the order does
// not exist.
QString OrderUploadUid(int OrderId);
TOrderUploadState OrderUploadState(int OrderId);
void SetOrderUploadState(int OrderId, TOrderUploadState State);

// The order upload document (BuildOrderJson) with the order's upload id as "order_uid" in its header.
nlohmann::ordered_json BuildOrderUpload(int OrderId);

// The sent order (state not 0) other than ExceptOrderId that holds the server's number Number, or server id SyncId
// (when above 0); 0 when none.
int FindOtherSentOrder(int ExceptOrderId, const QString &Number, int SyncId);
