// The order's upload id and upload state in the local order store, and the upload document that carries the id.
#include "core/uOrderUpload.h"
#include "core/uAppEnv.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"

#include <QUuid>

QString OrderUploadUid(int OrderId)
{
    auto query = NewOrdersQuery();
    // Made and read in one transaction, so two callers never store two different ids for one order.
    return InTransaction(*query, [&] {
        if (!OpenStatement(*query, "select fupload_uid from customer_order where _id=?", {OrderId}))
            return QString();
        QString Uid = query->AsString(0);
        if (Uid.isEmpty()) {
            Uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            ExecStatement(*query, "UPDATE customer_order SET fupload_uid=? where _id=?", {Uid, OrderId});
        }
        return Uid;
    });
}

TOrderUploadState OrderUploadState(int OrderId)
{
    return LocalInteger("select fupload_state from customer_order where _id=?", {OrderId}) ==
                   int(TOrderUploadState::Unconfirmed)
               ? TOrderUploadState::Unconfirmed
               : TOrderUploadState::NotSent;
}

void SetOrderUploadState(int OrderId, TOrderUploadState State)
{
    ExecLocal("UPDATE customer_order SET fupload_state=? where _id=?", {int(State), OrderId});
}

nlohmann::ordered_json BuildOrderUpload(int OrderId)
{
    const QString Uid = OrderUploadUid(OrderId);
    // The header's totals are those of the lines, whatever an earlier stop may have left in the order row.
    UpdateOrderTotals(OrderId);
    nlohmann::ordered_json Document = BuildOrderJson(OrderId);
    if (Document["header"].is_array() && !Document["header"].empty())
        Document["header"][0]["order_uid"] = Uid.toStdString();
    return Document;
}

int FindOtherSentOrder(int ExceptOrderId, const QString &Number, int SyncId)
{
    auto query = NewOrdersQuery();
    if (!Number.isEmpty()) {
        if (const int Found = QueryInteger(*query,
                                           "select _id from customer_order where fstate_id<>0 and fnumber=? and "
                                           "_id<>? limit 1",
                                           {Number, ExceptOrderId}))
            return Found;
    }
    if (SyncId > 0)
        return QueryInteger(*query,
                            "select _id from customer_order where fstate_id<>0 and fsync_id=? and _id<>? limit 1",
                            {SyncId, ExceptOrderId});
    return 0;
}
