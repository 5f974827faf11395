// Receivers, ticket creation and the stored post of the ticket dialog (see uTicketExchange.h).
#include "core/uTicketExchange.h"

#include "core/uOrdersData.h"
#include "core/uServerExchange.h"

// Requests are built and answers read here, while sending is left to the caller. A receiver taken
// from TicketReceivers travels inside TTicketMessage, first into NewTicketCreateRequest and then,
// with the server's answer, into StoreTicketPost. The same message must be used for both, since
// the stored texts come from it and not from the answer.
std::unique_ptr<THTTPRequest> NewTicketReceiverRequest()
{
    auto Request = NewServerRequest(QStringLiteral("get_ticket_receiver"), ServerTimeout::Short);
    AddDeviceFields(*Request, QStringLiteral("ticket_receiver"));
    return Request;
}

std::vector<TTicketReceiver> TicketReceivers(const nlohmann::ordered_json &Answer)
{
    std::vector<TTicketReceiver> Receivers;
    const auto List = Answer.find("ticket_receiver");
    if (List == Answer.end() || !List->is_array())
        return Receivers;
    for (const auto &Item : *List)
        if (Item.is_object() && AnswerText(Item, "select") == QLatin1String("1"))
            Receivers.push_back({AnswerText(Item, "id"), AnswerText(Item, "name")});
    return Receivers;
}

std::unique_ptr<THTTPRequest> NewTicketCreateRequest(const TTicketMessage &Message)
{
    auto Request = NewServerRequest(QStringLiteral("ticket_create"));
    AddDeviceFields(*Request, QStringLiteral("ticket_create"));
    // TicketId decides whether this is a reply: when it is 0, "parent_id" is sent as 0 whatever
    // ParentSyncId holds.
    Request->AddFormField(QStringLiteral("parent_id"),
                          QString::number(Message.TicketId != 0 ? Message.ParentSyncId : 0));
    Request->AddFormField(QStringLiteral("receiver_id"), Message.Receiver.Id);
    Request->AddFormField(QStringLiteral("customer_id"), Message.CustomerId);
    Request->AddFormField(QStringLiteral("ticket_theme"), Message.Theme);
    Request->AddFormField(QStringLiteral("ticket_text"), Message.Text);
    return Request;
}

int StoreTicketPost(const nlohmann::ordered_json &Answer, const TTicketMessage &Message)
{
    bool IsNumber = false;
    // toInt gives 0 on failure, so the flag is needed to tell an unreadable id, stored as -1, from
    // a real 0.
    int SyncId = AnswerText(Answer, "ticket_id").toInt(&IsNumber);
    if (!IsNumber)
        SyncId = -1;
    return AddTicketPost(SyncId, Message.TicketId, Message.Receiver.Id.toInt(), Message.Receiver.Name,
                         AnswerText(Answer, "ticket_num"), Message.Theme, Message.Text, QString());
}
