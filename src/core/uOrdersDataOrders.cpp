// The local order store: orders made from carts, their headers, state changes with history and the upload document.
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"

namespace
{

// Works on the caller's connection, so a state name added here belongs to the caller's
// transaction. The query object is reused for each statement, so the caller must have read what it
// needs from an earlier result. An empty name gives 0 and adds no row.
int GetOrAddOrderStateOn(TNativeQuery &Query, const QString &Name)
{
    if (Name.isEmpty())
        return 0;
    if (OpenStatement(Query, "select _id   from customer_order_state where fname=? limit 1", {Name}))
        return Query.AsInteger(0);
    ExecStatement(Query, "insert into customer_order_state (fname) values(?)", {Name});
    return int(Query.LastInsertId());
}

} // namespace

int FindOrderBySyncIdOn(TNativeQuery &Query, int SyncId)
{
    return QueryInteger(Query, "select _id   from customer_order where fsync_id=? limit 1", {SyncId});
}

// A state change of the server carries no id of its own. It was stored before when the same order, state, comment
// and time are in the history, or when the order's latest change already is that state with that comment (the change
// delivered again without a time, or with the time of its delivery): nothing would be new to the user.
bool IsRepeatedServerState(TNativeQuery &Query, int OrderId, int StateId, const QString &Comment, const QString &Date)
{
    // This test covers the whole history but needs a time to compare. A change without one is
    // stored with the current time, so only the second test can recognise it.
    if (!Date.trimmed().isEmpty() &&
        QueryInteger(Query,
                     "select count(*) from customer_order_state_history where forder_id=? and forder_state_id=? and "
                     "fcomment=? and fdate_added=?",
                     {OrderId, StateId, Comment, Date}) > 0)
        return true;
    // The inner select picks the latest row before the filter applies; filtering first would match
    // any older row. So a state that returns is kept: after A then B, a new A is compared with B
    // and recorded.
    return QueryInteger(Query,
                        "select count(*) from (select forder_state_id, fcomment from customer_order_state_history "
                        "where forder_id=? order by _id desc limit 1) where forder_state_id=? and fcomment=?",
                        {OrderId, StateId, Comment}) > 0;
}

bool SetOrderStateOn(TNativeQuery &Query, int OrderId, int StateId, const QString &StateName, const QString &Comment,
                     const QString &Date, bool FromServer)
{
    // From here on OrderId is the local row id; the repeat check and both writes below depend on
    // it.
    if (FromServer)
        OrderId = FindOrderBySyncIdOn(Query, OrderId);
    // The name is resolved before the repeat check, which compares state ids. With an empty name
    // the state stays 0, as for a new order.
    if (StateId == 0)
        StateId = GetOrAddOrderStateOn(Query, StateName);
    // Local changes skip this check, so setting the same state twice locally gives two history
    // rows.
    if (FromServer && IsRepeatedServerState(Query, OrderId, StateId, Comment, Date))
        return false;
    // fsync_state becomes 1 for a change from the server and 0 for a local one;
    // ClearOrderSyncState also sets it to 0.
    ExecStatement(Query, "UPDATE customer_order SET  fstate_id=?, fsync_state=? where _id=?",
                  {StateId, FromServer ? 1 : 0, OrderId});
    // A given Date is stored as it came, because the repeat check compares it as text: the same
    // moment in another format would count as a different time.
    ExecStatement(Query,
                  "insert into customer_order_state_history (forder_id,forder_state_id, fcomment,fdate_added) VALUES "
                  "(?,?,?,?)",
                  {OrderId, StateId, Comment, Date.isEmpty() ? OrdersDateTimeText() : Date});
    return true;
}

// Only the lines leave the cart. Its row in customer_cart stays until DeleteCart, which then finds
// no lines under the cart's id. A cart without lines is not refused.
int CreateOrderFromCart(int CartOrderId, int CustomerId, const QString &StateType)
{
    auto query = NewOrdersQuery();
    // The order row, the move of the lines and the first state change happen together or not at all.
    return InTransaction(*query, [&] {
        const QString cart = QString::number(CartOrderId);
        double qty = 0;
        double amount = 0;
        // The sums are needed for the new order row and are read while the lines still carry the
        // cart's id; after the move below this select would match none.
        if (OpenStatement(*query, "select sum(fqty) as qty_result, sum(famount) as anount_result from "
                                  "customer_order_product op where op.forder_id=" +
                                      cart)) {
            qty = query->AsFloat(0);
            amount = query->AsFloat(1);
        }
        // The number stays empty until MarkOrderSent or MarkOrderAccepted stores the server's.
        // Payment, shipping and address are filled by SaveOrderHeader.
        ExecStatement(*query,
                      "insert into customer_order (fcustomer_id,fnumber,fdate,fqty,famount,fstate_type) "
                      "values(?,?,?,?,?,?)",
                      {CustomerId, QString(), OrdersDateText(), qty, amount, StateType});
        // Has to be read right after the insert: the history row that SetOrderStateOn adds would
        // replace the last insert id.
        const int orderId = int(query->LastInsertId());
        // The lines are moved, not copied, and keep their own ids. For cart -2 and new order 15,
        // each line's forder_id changes from -2 to 15.
        ExecStatement(*query, "UPDATE customer_order_product SET  forder_id=" + QString::number(orderId) +
                                  " where forder_id=" + cart);
        // State id 0 with an empty name stays 0, and the empty date makes the first history row
        // carry the current time.
        SetOrderStateOn(*query, orderId, 0, QString(), QString(), QString(), false);
        return orderId;
    });
}

// One transaction covers all four tables, so a failure cannot leave lines, history or file rows
// without their order. Only database rows are removed here, nothing on disk.
void DeleteOrder(int OrderId)
{
    auto query = NewOrdersQuery();
    InTransaction(*query, [&] {
        ExecStatement(*query, "DELETE from customer_order_product  where forder_id=? ", {OrderId});
        ExecStatement(*query, "DELETE from customer_order_state_history  where forder_id=? ", {OrderId});
        ExecStatement(*query, "DELETE from customer_order_files  where forder_id=? ", {OrderId});
        ExecStatement(*query, "DELETE from customer_order  where _id=? ", {OrderId});
    });
}

// Every listed column is overwritten, also with empty texts and zeros, so the caller passes the
// complete header. Totals and state are left alone. The values are bound in the order of the
// columns, which differs from that of the parameters.
void SaveOrderHeader(int OrderId, int PaymentId, int ShippingId, const QString &PaymentName,
                     const QString &ShippingName, const QString &Address, const QString &AddressUid,
                     const QString &Contract, const QString &ContractUid, const QString &ShippingDate,
                     const QString &Annotation, double DebitBonuses)
{
    ExecLocal("UPDATE customer_order SET  fpayment_id=?,fpayment_name=?, fshipping_id=?,fshipping_name=?, "
              "fcustomer_addr=?, fcustomer_addr_uid=?, fcustomer_contract=?, fcustomer_contract_uid=?, "
              "fshipping_date=?, fannotation=?, fdebit_bonuses=?  where _id=?",
              {PaymentId, PaymentName, ShippingId, ShippingName, Address, AddressUid, Contract, ContractUid,
               ShippingDate, Annotation, DebitBonuses, OrderId});
}

// Writes no history row and leaves fupload_state as it is; MarkOrderAccepted does both.
void MarkOrderSent(int OrderId, int SyncId, const QString &Number)
{
    ExecLocal("UPDATE customer_order SET  fnumber=?,fsync_id=?, fstate_id=?  where _id=?",
              {Number, SyncId, 1, OrderId});
}

void MarkOrderAccepted(int OrderId, int SyncId, const QString &Number)
{
    auto query = NewOrdersQuery();
    InTransaction(*query, [&] {
        // fupload_state 0 is TOrderUploadState::NotSent. It is cleared together with storing the
        // server's number, so a stop in between cannot leave an accepted order that still counts
        // as unconfirmed.
        ExecStatement(*query,
                      "UPDATE customer_order SET  fnumber=?,fsync_id=?, fstate_id=?, fupload_state=0  where _id=?",
                      {Number, SyncId, 1, OrderId});
        // Sets state 1 once more, now with its history row, and sets fsync_state to 0 as for a
        // local change.
        SetOrderStateOn(*query, OrderId, 1, QString(), QString(), QString(), false);
    });
}

// The transaction spans the look-ups and the writes, so a newly added state name, the order's
// state and the history row are stored together.
bool SetOrderState(int OrderId, int StateId, const QString &StateName, const QString &Comment, const QString &Date,
                   bool FromServer)
{
    auto query = NewOrdersQuery();
    return InTransaction(
        *query, [&] { return SetOrderStateOn(*query, OrderId, StateId, StateName, Comment, Date, FromServer); });
}

int GetOrAddOrderState(const QString &Name)
{
    auto query = NewOrdersQuery();
    return GetOrAddOrderStateOn(*query, Name);
}

// Touches only the flag; the order's state and history stay.
void ClearOrderSyncState(int OrderId)
{
    ExecLocal("UPDATE customer_order SET  fsync_state = 0 where _id=?", {OrderId});
}

int FindOrderBySyncId(int SyncId)
{
    auto query = NewOrdersQuery();
    return FindOrderBySyncIdOn(*query, SyncId);
}

double GetOrderDebitBonuses(int OrderId)
{
    return LocalFloat("select fdebit_bonuses from customer_order where _id=" + QString::number(OrderId));
}

// Quantity and amount in the header come from the order row and are not summed again, so the
// stored totals must be up to date before this call. The left joins keep the order in the document
// even when its customer, state or dealer has no row; those fields are then null, except the
// dealer number, which becomes an empty text.
nlohmann::ordered_json BuildOrderJson(int OrderId)
{
    // Device type and id are the program's own constant and integer, so splicing them cannot change the statement.
    const QString header =
        "select o.fdate ,     o.fstate_id   ,     o.fcustomer_addr as customer_addr ,o.fpayment_id as payment_id  "
        ",o.fshipping_id as shipping_id ,     o.fpayment_name as payment_name  ,o.fshipping_name as shipping_name "
        ",o.famount as amount,     o.fcustomer_addr_uid as customer_addr_uid,  o.fstate_type as state_type, "
        "o.fshipping_date as shipping_date,    o.fcustomer_contract as customer_contract,  o.fcustomer_contract_uid "
        "as customer_contract_uid,    o.fqty as qty, o.fdebit_bonuses as debit_bonuses,  ifnull(o.fannotation,'') "
        "as annotation, '' as tech_info,    c.fsync_id as customer_id, c.fname as customer_name, c.femail as "
        "customer_email, c.fphone as customer_phone,     c.fnumber as customer_number, c.fcity as customer_city,  "
        "c.fcompany as customer_company,  c.finn as customer_inn, ifnull(d.fnumber,'')  as customer_dealer_number,  "
        "    c.fprice_type as  customer_price_type,  c.fstate_type as   customer_state_type, c.fdiscount_value as  "
        "customer_discount_value,  c.fpricing as  customer_pricing,       c.fright_locked as  "
        "customer_right_locked,  c.fright_update as   customer_right_update, c.fright_order as  "
        "customer_right_order, c.fright_export as  customer_right_export,      s.fname as state_name, '" +
        AppConst->DeviceType() + "' as appname,  " + QString::number(AppConst->DeviceId()) + " as device_id " +
        "from  customer_order  o " + "left join  customer c on c._id=o.fcustomer_id  " +
        "left join  customer_order_state  s on s._id=o.fstate_id  " +
        "left outer join  dealer d on d._id=c.fdealer_id  " + "where o._id=?";
    auto query = NewOrdersQuery();
    nlohmann::ordered_json result = nlohmann::ordered_json::object();
    PrepareStatement(*query, header, {OrderId});
    query->Open();
    // The header rows are turned into JSON before the same query object is prepared for the lines.
    // Being an ordered_json, the result keeps "header" ahead of "products".
    result["header"] = QueryToJSONArray(*query);
    // Tax is always sent as 0, and a missing annotation as an empty text. Lines with the same
    // number have no defined order among themselves.
    PrepareStatement(*query,
                     "SELECT fproduct_id as product_id, fnumber as sku, fmodel as model, fname as name,fprice as "
                     "price,famount as amount, fqty as qty ,ifnull(fannotation,'') as annotation, foptions as "
                     "options, foptions_id as options_id, 0 as tax FROM customer_order_product WHERE forder_id=? "
                     "order by fnumber",
                     {OrderId});
    query->Open();
    result["products"] = QueryToJSONArray(*query);
    return result;
}
