// The server side of writing a support ticket: the receivers the server offers ("get_ticket_receiver"), the new
// ticket or reply ("ticket_create") and the post stored from its answer.
#pragma once

#include "core/uHttpRequest.h"

#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

// One receiver the user may address.
struct TTicketReceiver {
    QString Id;
    QString Name;
};

// "get_ticket_receiver" with "dev_id" and "dev_token".
std::unique_ptr<THTTPRequest> NewTicketReceiverRequest();
// The offered receivers of the answer: the elements of "ticket_receiver" whose "select" is "1", in order.
std::vector<TTicketReceiver> TicketReceivers(const nlohmann::ordered_json &Answer);

// What a new ticket (ParentSyncId 0) or a reply to the ticket with server id ParentSyncId carries.
struct TTicketMessage {
    int TicketId = 0;     // local id of the ticket answered; 0 for a new ticket
    int ParentSyncId = 0; // server id of that ticket
    TTicketReceiver Receiver;
    QString CustomerId; // the customer's server id
    QString Theme;
    QString Text;
};

// "ticket_create" with "dev_id", "dev_token", "parent_id", "receiver_id", "customer_id", "ticket_theme",
// "ticket_text".
std::unique_ptr<THTTPRequest> NewTicketCreateRequest(const TTicketMessage &Message);
// Stores the post an answer without "error_text" confirms ("ticket_id", -1 when not a number; "ticket_num") under the
// ticket answered, with the receiver the message was sent to; returns its local id.
int StoreTicketPost(const nlohmann::ordered_json &Answer, const TTicketMessage &Message);
