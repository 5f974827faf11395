// The local order store: carts and the lines shared by carts and orders.
#include "core/uOrdersData.h"
#include "core/uAppEnv.h"
#include "core/uNativeSQLLite3.h"

#include "core/uLocalQuery.h"

#include <QDateTime>

// Both sums are computed inside the UPDATE itself, so the stored quantity and amount come from one
// view of the lines. ?1 is bound once and used in three places. ifnull turns the null sum of an
// order without lines into 0. Lines of 2 for 30.0 and 1 for 5.0 store fqty 3 and famount 35.0.
void StoreOrderTotals(TNativeQuery &Query, int OrderId)
{
    if (OrderId <= 0)
        return;
    ExecStatement(Query,
                  "UPDATE customer_order SET fqty=ifnull((select sum(fqty) from customer_order_product where "
                  "forder_id=?1),0), famount=ifnull((select sum(famount) from customer_order_product where "
                  "forder_id=?1),0) where _id=?1",
                  {OrderId});
}

namespace
{

// Runs a change of an order's lines and stores the order's new totals with it, all or nothing, so that a stop
// between the two never leaves totals that disagree with the lines. Lines of carts are changed alone.
template <class Fn> void ChangeOrderLines(TNativeQuery &Query, int OrderId, Fn &&Change)
{
    // A cart's change runs without a transaction of its own here, so a Change made of several
    // statements would not be all or nothing for carts.
    if (OrderId <= 0) {
        Change();
        return;
    }
    InTransaction(Query, [&] {
        Change();
        // Has to follow Change on the same connection: the sums must see the lines as they are
        // after the change, before it is committed.
        StoreOrderTotals(Query, OrderId);
    });
}

} // namespace

// The day comes first, so these texts do not sort by time: one starting with 31 sorts after one
// starting with 01 of the next month.
QString OrdersDateText()
{
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

QString OrdersDateTimeText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

void NewCart(const QString &Title, const QString &StateType, int Reserved, int &CartId, int &OrderId)
{
    Q_UNUSED(Reserved);
    auto query = NewOrdersQuery();
    // Reading the smallest id and inserting the next one form one transaction, so two carts never share an id.
    InTransaction(*query, [&] {
        // Cart order ids run downwards below zero, which keeps them apart from real orders in the
        // shared customer_order_product table. With carts at -1 and -2 the next one gets -3. Once
        // the cart with the smallest id is deleted, its id is given out again.
        OrderId = QueryInteger(*query, "select min(forder_id) from customer_cart") - 1;
        ExecStatement(*query, "INSERT into customer_cart (ftitle,fstate_type, forder_id )  values (?,?,?)",
                      {Title, StateType, OrderId});
        CartId = int(query->LastInsertId());
    });
}

// The two ids must belong to the same cart; nothing here checks it. The lines have to go together
// with the cart, because a later cart can get the same order id and would inherit what was left.
void DeleteCart(int CartId, int OrderId)
{
    auto query = NewOrdersQuery();
    InTransaction(*query, [&] {
        ExecStatement(*query, "DELETE from customer_order_product  where  forder_id=? ", {OrderId});
        ExecStatement(*query, "DELETE from customer_cart  where _id=?  ", {CartId});
    });
}

// Qty is the new quantity, not an increment: a line holding 2 at price 10, called with 5, ends
// with quantity 5 and amount 50. An update leaves the texts, base price and minimum order as they
// were first inserted.
void AddProductToCart(bool ForceNewLine, int ProductId, int OrderId, const QString &Number, const QString &Model,
                      const QString &Name, const QString &Images, const QString &Pack, const QString &AttrList,
                      int OptionsId, const QString &Options, double MinOrder, double BasePrice, double Price,
                      double Qty, int State)
{
    auto query = NewOrdersQuery();
    const QString order = QString::number(OrderId);
    int lineId = 0;
    double lineQty = 0;
    // The first matching line, so that repeated updates after a forced second line always hit the same one.
    if (OpenStatement(*query,
                      "select _id, fqty from customer_order_product where fproduct_id=? and foptions_id=? and "
                      "forder_id=" +
                          order + " order by _id limit 1",
                      {ProductId, OptionsId})) {
        lineId = query->AsInteger(0);
        lineQty = query->AsFloat(1);
    }
    const double amount = Qty * Price;
    ChangeOrderLines(*query, OrderId, [&] {
        // lineQty keeps its 0 when the look-up finds no line, which leads to the insert.
        if (lineQty == 0 || ForceNewLine)
            ExecStatement(*query,
                          "insert into  customer_order_product (fproduct_id, fcategory_id, fnumber, fmodel, fname, "
                          "fimages, fpack, fattrlist, foptions_id, foptions, fminorder, fqty,fbaseprice,fprice,famount "
                          ",fstate,forder_id)values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?," +
                              order + ") ",
                          {ProductId, 0, Number, Model, Name, Images, Pack, AttrList, OptionsId, Options, MinOrder, Qty,
                           BasePrice, Price, amount, State});
        else
            ExecStatement(*query,
                          "UPDATE customer_order_product SET  fqty=?,fprice=?,famount=?, fstate=?  where _id=? and "
                          "forder_id=" +
                              order,
                          {Qty, Price, amount, State, lineId});
    });
}

// A sum without grouping yields one row even when no line matches, so true does not mean that the
// cart holds anything.
bool GetCartTotals(int OrderId, double &Qty, double &Amount)
{
    Qty = 0;
    Amount = 0;
    auto query = NewOrdersQuery();
    if (!OpenStatement(*query, "select sum(fqty) as qty_result, sum(famount) as anount_result from "
                               "customer_order_product op where op.forder_id=" +
                                   QString::number(OrderId)))
        return false;
    Qty = query->AsFloat(0);
    Amount = query->AsFloat(1);
    return true;
}

// Sums the lines themselves and does not read the totals stored in the order row.
void GetOrderTotals(int OrderId, double &Qty, double &Amount)
{
    Qty = 0;
    Amount = 0;
    auto query = NewOrdersQuery();
    if (OpenStatement(*query, "select sum(fqty), sum(famount)  from customer_order_product op where op.forder_id=?",
                      {OrderId})) {
        Qty = query->AsFloat(0);
        Amount = query->AsFloat(1);
    }
}

// Reads the sums and writes them with separate queries, where StoreOrderTotals needs one
// statement. The returned amount is the sum of the lines, even if no order row has this id.
double UpdateOrderTotals(int OrderId)
{
    double qty = 0;
    double amount = 0;
    GetOrderTotals(OrderId, qty, amount);
    ExecLocal("UPDATE customer_order SET  fqty=?, famount=?  where _id=?", {qty, amount, OrderId});
    return amount;
}

// Both ids must match, so a line id that belongs to another order deletes nothing.
void DeleteOrderLine(int LineId, int OrderId)
{
    auto query = NewOrdersQuery();
    ChangeOrderLines(*query, OrderId, [&] {
        ExecStatement(*query, "DELETE from customer_order_product  where _id=? and forder_id=? ", {LineId, OrderId});
    });
}

void DeleteProductFromOrder(int ProductId, int OrderId)
{
    auto query = NewOrdersQuery();
    ChangeOrderLines(*query, OrderId, [&] {
        ExecStatement(*query, "DELETE from customer_order_product  where fproduct_id=? and forder_id=? ",
                      {ProductId, OrderId});
    });
}

// The order row itself stays, with both totals set to 0.
void ClearOrderProducts(int OrderId)
{
    auto query = NewOrdersQuery();
    ChangeOrderLines(*query, OrderId, [&] {
        ExecStatement(*query, "DELETE from customer_order_product  where forder_id=? ", {OrderId});
    });
}
