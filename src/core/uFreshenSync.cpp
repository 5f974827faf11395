// Storing the device's waiting events in the local order store (see uFreshenSync.h).
#include "core/uFreshenSync.h"

#include "core/FilesUpdatePro.h"
#include "core/uAppEnv.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "core/uServerExchange.h"
#include "platform/uExceptions.h"
#include "platform/uPlatform.h"

#include <limits>

using Json = nlohmann::ordered_json;

namespace
{

enum class TEventKind { Ignored, OrderState, TicketPost, OrderFile };

TEventKind KindOf(const QString &Type)
{
    if (Type == QLatin1String("100"))
        return TEventKind::OrderState;
    if (Type == QLatin1String("101"))
        return TEventKind::TicketPost;
    if (Type == QLatin1String("102") || Type == QLatin1String("order_download"))
        return TEventKind::OrderFile;
    return TEventKind::Ignored;
}

// A member as a 32-bit number; anything else (also a number out of range) reads as 0.
int IntegerOf(const Json &Event, const char *Name)
{
    const qint64 Value = AnswerInteger(Event, Name);
    return Value < std::numeric_limits<int>::min() || Value > std::numeric_limits<int>::max() ? 0 : int(Value);
}

enum class TStored { Stored, Repeated, Refused };

// Stores one event on Query's connection; Refused when it is unsafe, Repeated when the server delivered it before.
TStored StoreEvent(TNativeQuery &Query, TEventKind Kind, const Json &Event)
{
    const auto Outcome = [](bool New) { return New ? TStored::Stored : TStored::Repeated; };
    const QString Time = AnswerText(Event, "sync_date") + QLatin1Char(' ') + AnswerText(Event, "sync_time");
    switch (Kind) {
    case TEventKind::OrderState:
        return Outcome(SetOrderStateOn(Query, IntegerOf(Event, "order_id"), 0, AnswerText(Event, "status_name"),
                                       AnswerText(Event, "comment"), Time, true));
    case TEventKind::TicketPost:
        return Outcome(AddTicketReplyOn(Query, IntegerOf(Event, "ticket_id"), IntegerOf(Event, "parent_id"),
                                        IntegerOf(Event, "status"), IntegerOf(Event, "receiver_id"),
                                        AnswerText(Event, "receiver_name"), AnswerText(Event, "ticket_text"), Time));
    case TEventKind::OrderFile: {
        // The name later becomes a file in the downloads folder: a name with a folder part is never stored.
        const QString FileName = AnswerText(Event, "filename");
        if (!IsPlainPictureName(FileName) || FileName.contains(QChar(0)))
            return TStored::Refused;
        return Outcome(AddOrderFileOn(Query, IntegerOf(Event, "order_id"), IntegerOf(Event, "download_id"), FileName,
                                      IntegerOf(Event, "filesize"), Time));
    }
    case TEventKind::Ignored:
        break;
    }
    return TStored::Refused;
}

// Stores one event inside the batch's transaction: an event the database refuses is undone alone (Refused).
TStored StoreEventAlone(TNativeQuery &Query, TEventKind Kind, const Json &Event)
{
    ExecStatement(Query, QStringLiteral("SAVEPOINT sync_event"));
    try {
        const TStored Stored = StoreEvent(Query, Kind, Event);
        ExecStatement(Query, QStringLiteral("RELEASE sync_event"));
        return Stored;
    } catch (const Exception &Error) {
        DebugOutput(QStringLiteral("Событие обмена не сохранено: ") + Error.Message());
    }
    ExecStatement(Query, QStringLiteral("ROLLBACK TO sync_event"));
    ExecStatement(Query, QStringLiteral("RELEASE sync_event"));
    return TStored::Refused;
}

// Stores the events of the batch in order into Result.
void StoreEvents(TNativeQuery &Query, const Json &SyncData, TSyncResult &Result)
{
    for (const Json &Event : SyncData) {
        if (!Event.is_object())
            continue;
        const TEventKind Kind = KindOf(AnswerText(Event, "sync_type"));
        if (Kind == TEventKind::Ignored)
            continue;
        const TStored Stored = StoreEventAlone(Query, Kind, Event);
        if (Stored == TStored::Repeated) {
            ++Result.Repeated;
            continue;
        }
        if (Stored == TStored::Refused) {
            ++Result.Skipped;
            continue;
        }
        ++Result.Stored;
        Result.OrderStates |= Kind == TEventKind::OrderState;
        Result.TicketPosts |= Kind == TEventKind::TicketPost;
        Result.OrderFiles |= Kind == TEventKind::OrderFile;
    }
}

} // namespace

TSyncResult StoreSyncEvents(const Json &SyncData)
{
    TSyncResult Result;
    if (!SyncData.is_array())
        return Result;
    // One transaction for the whole batch: a commit per event made a long list take minutes.
    auto Query = NewOrdersQuery();
    InTransaction(*Query, [&] { StoreEvents(*Query, SyncData, Result); });
    return Result;
}
