// The local order store: favourite products, support ticket posts and the files the server attaches to orders.
#include "core/uAppEnv.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"

#include <QList>
#include <atomic>

namespace
{

// Counts the changes to the favourites made by this process. It starts at 0 on each run and is not
// stored; AddFavorite and DeleteFavorite raise it after their statement, so whoever sees a new
// number finds the change already made.
std::atomic<int> FavoritesChanges{0};

// Gives the local row id for a server id. FindTicketPostBySyncId runs it on its own,
// AddTicketReplyOn through the caller's query, so that the lookup belongs to the same transaction
// as the writes.
const QString TicketPostBySyncId = QStringLiteral("select _id   from ticket_post where fsync_id=? limit 1");

} // namespace

int GetFavoritePosition(int ProductId)
{
    return LocalInteger("select forder from favorite_product where fproduct_id=? limit 1", {ProductId});
}

void AddFavorite(int ProductId)
{
    const int position = GetFavoritePosition(ProductId) + 1;
    ExecLocal("INSERT into favorite_product (fproduct_id, forder )  values (?,?)", {ProductId, position});
    ++FavoritesChanges;
}

void DeleteFavorite(int ProductId)
{
    ExecLocal("DELETE from favorite_product WHERE fproduct_id=?", {ProductId});
    // Raised even when no row matched, so a new version means that the list may have changed, not
    // that it did.
    ++FavoritesChanges;
}

int FavoritesVersion()
{
    // Callers keep the number and compare it later; only a difference has meaning. An order of
    // three products moves it by 3, since AddOrderToFavorites calls AddFavorite for each.
    return FavoritesChanges.load();
}

int CountFavorites()
{
    return LocalInteger("select count(fproduct_id)  from favorite_product ");
}

void AddOrderToFavorites(int OrderId)
{
    // The ids are gathered first and the reading query leaves its scope before AddFavorite starts
    // to write with statements of its own.
    QList<int> products;
    {
        auto query = NewOrdersQuery();
        PrepareStatement(*query, "select op.fproduct_id  from customer_order_product op where op.forder_id=?",
                         {OrderId});
        for (query->Open(); !query->Eof(); query->Next())
            products << query->AsInteger(0);
    }
    for (int product : products)
        AddFavorite(product);
}

int FindTicketPostBySyncId(int SyncId)
{
    return LocalInteger(TicketPostBySyncId, {SyncId});
}

int AddTicketPost(int SyncId, int ParentId, int ReceiverId, const QString &ReceiverName, const QString &TicketNumber,
                  const QString &Theme, const QString &Text, const QString &Date)
{
    // One text serves both date columns, so a new post has equal added and modified dates.
    const QString date = Date.isEmpty() ? OrdersDateTimeText() : Date;
    auto query = NewOrdersQuery();
    ExecStatement(*query,
                  "insert into ticket_post (fsync_id, fparent_id, freceiver_id, freceiver_name, fticket_number, "
                  "fticket_theme, fticket_text ,fdate_added,fmodify_added) VALUES (?,?,?,?,?,?,?,?,?)",
                  {SyncId, ParentId, ReceiverId, ReceiverName, TicketNumber, Theme, Text, date, date});
    // The local row id, not SyncId. It is read from the query object that ran the insert.
    return int(query->LastInsertId());
}

bool AddTicketReply(int SyncId, int ParentSyncId, int Status, int ReceiverId, const QString &ReceiverName,
                    const QString &Text, const QString &Date)
{
    auto query = NewOrdersQuery();
    // The duplicate check, the parent's update and the insert share one query and one transaction.
    // A caller that already has a transaction open uses AddTicketReplyOn directly.
    return InTransaction(*query, [&] {
        return AddTicketReplyOn(*query, SyncId, ParentSyncId, Status, ReceiverId, ReceiverName, Text, Date);
    });
}

bool AddTicketReplyOn(TNativeQuery &Query, int SyncId, int ParentSyncId, int Status, int ReceiverId,
                      const QString &ReceiverName, const QString &Text, const QString &Date)
{
    // A post the server delivers again is stored once.
    if (SyncId != 0 && QueryInteger(Query, "select count(*) from ticket_post where fsync_id=?", {SyncId}) > 0)
        return false;
    // The server names the parent by its own id, while fparent_id and the update below need the
    // local _id.
    const int parentId = QueryInteger(Query, TicketPostBySyncId, {ParentSyncId});
    const QString date = Date.isEmpty() ? OrdersDateTimeText() : Date;
    // The reply also changes its parent: the parent takes the new status, the reply's date as its
    // modified date, and sync state 1, which ClearTicketPostSyncState sets back to 0.
    ExecStatement(Query, "UPDATE ticket_post SET  fticket_status=?, fsync_state=?, fmodify_added=? where _id=?",
                  {Status, 1, date, parentId});
    ExecStatement(Query,
                  "insert into ticket_post (fparent_id, fsync_id, freceiver_id, freceiver_name, fticket_text "
                  ",fdate_added, fmodify_added,ficket_io) VALUES (?,?,?,?,?,?,?,1)",
                  {parentId, SyncId, ReceiverId, ReceiverName, Text, date, date});
    return true;
}

void ClearTicketPostSyncState(int Id)
{
    // Id is the local _id, not the server's id.
    ExecLocal("UPDATE ticket_post SET  fsync_state = 0 where _id=?", {Id});
}

bool AddOrderFile(int OrderSyncId, int FileSyncId, const QString &FileName, int FileSize, const QString &Date)
{
    auto query = NewOrdersQuery();
    return InTransaction(*query,
                         [&] { return AddOrderFileOn(*query, OrderSyncId, FileSyncId, FileName, FileSize, Date); });
}

bool AddOrderFileOn(TNativeQuery &Query, int OrderSyncId, int FileSyncId, const QString &FileName, int FileSize,
                    const QString &Date)
{
    // A file the server announces again is stored once.
    if (FileSyncId != 0 &&
        QueryInteger(Query, "select count(*) from customer_order_files where fsync_id=?", {FileSyncId}) > 0)
        return false;
    // The order's server id is turned into a local one through the same query, inside the caller's
    // transaction. The row starts with sync state 1 until ClearOrderFileSyncState resets it.
    ExecStatement(Query,
                  "insert into customer_order_files (forder_id,fsync_id, fsync_state, ffile_name,ffile_size,"
                  "fdate_added) VALUES (?,?,?,?,?,?)",
                  {FindOrderBySyncIdOn(Query, OrderSyncId), FileSyncId, 1, FileName, FileSize,
                   Date.isEmpty() ? OrdersDateTimeText() : Date});
    return true;
}

void ClearOrderFileSyncState(int Id)
{
    ExecLocal("UPDATE customer_order_files SET  fsync_state=? where _id=?", {0, Id});
}

void GetOrderFileName(int FileId, QString &FileName)
{
    auto query = NewOrdersQuery();
    FileName = QueryText(*query, "select ffile_name   from customer_order_files where _id=? limit 1", {FileId});
}
