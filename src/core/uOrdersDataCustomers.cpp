// The local order store: customers, their delivery addresses and contracts, and the names of payment and shipping
// methods.
#include "core/uAppEnv.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"

namespace
{

// Runs a look-up whose columns fill Outputs in order; clears them when no row comes.
bool LookUpTexts(const QString &Sql, TSqlValues Values, std::initializer_list<QString *> Outputs)
{
    // Cleared before the query runs, so a caller that ignores the result, as GetAddressUid does,
    // gets an empty text and not its previous value.
    for (QString *output : Outputs)
        output->clear();
    auto query = NewOrdersQuery();
    if (!OpenStatement(*query, Sql, Values))
        return false;
    // Columns are matched to Outputs by position, so the select must list them in the same order:
    // for GetAddressById column 0 is the uid and column 1 the address.
    int column = 0;
    for (QString *output : Outputs)
        *output = query->AsString(column++);
    return true;
}

// The same for an id and a text.
bool LookUpIdAndText(const QString &Sql, const QString &Key, int &Id, QString &Text)
{
    // The select must give the id first and the text second. Both outputs are reset before the
    // query, so after a miss Id is 0 and Text is empty.
    Id = 0;
    Text.clear();
    auto query = NewOrdersQuery();
    if (!OpenStatement(*query, Sql, {Key}))
        return false;
    Id = query->AsInteger(0);
    Text = query->AsString(1);
    return true;
}

// Sql must have exactly one placeholder, for the customer id.
int CountFor(const QString &Sql, int CustomerId)
{
    return LocalInteger(Sql, {CustomerId});
}

} // namespace

// With several customers of the same e-mail, which of them is returned is not defined, as the
// select has no order. SaveCustomer takes a result of 0 as "not stored yet".
int FindCustomerByEmail(const QString &Email)
{
    return LocalInteger("select _id   from customer where femail=? limit 1", {Email});
}

int FindCustomerByNumber(const QString &Number)
{
    return LocalInteger("select _id   from customer where fnumber=? limit 1", {Number});
}

// Only the first key that is filled is looked up, with no second try by the next one: a record
// with an unknown e-mail but a known number is inserted as a new customer. A record with all three
// keys empty is inserted each time.
int SaveCustomer(const TCustomerRecord &c)
{
    int id = 0;
    if (!c.Email.isEmpty())
        id = FindCustomerByEmail(c.Email);
    else if (!c.Number.isEmpty())
        id = FindCustomerByNumber(c.Number);
    else if (!c.SyncId.isEmpty())
        // Without e-mail and number only the server's id tells customers apart: an empty e-mail would match, and
        // overwrite, any other customer that has none.
        id = LocalInteger("select _id   from customer where fsync_id=? limit 1", {c.SyncId});
    if (id != 0) {
        UpdateCustomer(id, c);
        return id;
    }
    auto query = NewOrdersQuery();
    // Values are bound by position. A new field has to take the same place among the columns,
    // placeholders and values here, and needs adding to UpdateCustomer and LoadCustomer too.
    ExecStatement(*query,
                  "INSERT into customer (fnumber, fname, femail, fsync_id, fcity,fphone,fcompany,finn,fprice_type, "
                  "fstate_type, fpricing, flast_message,fdiscount_value,fbonuses,fright_locked,fdealer_id,"
                  "fcategory_variant_id)  values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                  {c.Number, c.Name, c.Email, c.SyncId, c.City, c.Phone, c.Company, c.Inn, c.PriceType, c.StateType,
                   c.Pricing, c.LastMessage, c.DiscountValue, c.Bonuses, c.RightLocked, c.DealerId,
                   c.CategoryVariantId});
    return int(query->LastInsertId());
}

// Empty texts and zeros are written like other values, so a partly filled record wipes the stored
// fields. To change a few fields, load the record with LoadCustomer, alter it and pass it back.
void UpdateCustomer(int Id, const TCustomerRecord &c)
{
    ExecLocal("UPDATE customer set fnumber=?, fname=?, femail=?,  fcity=?,fphone=?,fcompany=?,finn=?,fprice_type=?, "
              "fstate_type=?, fpricing=?, flast_message=?, fdiscount_value=?,fbonuses=?, fright_locked=?, "
              "fdealer_id=?, fcategory_variant_id=?  where _id=?",
              {c.Number, c.Name, c.Email, c.City, c.Phone, c.Company, c.Inn, c.PriceType, c.StateType, c.Pricing,
               c.LastMessage, c.DiscountValue, c.Bonuses, c.RightLocked, c.DealerId, c.CategoryVariantId, Id});
}

bool LoadCustomer(int Id, TCustomerRecord &c)
{
    auto query = NewOrdersQuery();
    if (!OpenStatement(*query,
                       "SELECT  _id, fnumber, fname,femail, fsync_id,fcity,fphone,fcompany,finn,fprice_type, "
                       "fstate_type, fpricing,flast_message, fdiscount_value,fbonuses, fright_locked,fdealer_id,"
                       "fcategory_variant_id FROM customer where _id=? limit 1",
                       {Id}))
        return false;
    // Fields are read by name, so the order of the columns is free, but each name used below must
    // be in the select.
    TNativeQuery &q = *query;
    c.Number = q.FieldByNameAsString("fnumber");
    c.Name = q.FieldByNameAsString("fname");
    c.Email = q.FieldByNameAsString("femail");
    c.SyncId = q.FieldByNameAsString("fsync_id");
    c.City = q.FieldByNameAsString("fcity");
    c.Phone = q.FieldByNameAsString("fphone");
    c.Company = q.FieldByNameAsString("fcompany");
    c.Inn = q.FieldByNameAsString("finn");
    c.PriceType = q.FieldByNameAsString("fprice_type");
    c.StateType = q.FieldByNameAsString("fstate_type");
    c.Pricing = q.FieldByNameAsString("fpricing");
    c.LastMessage = q.FieldByNameAsString("flast_message");
    c.DiscountValue = q.FieldByNameAsFloat("fdiscount_value");
    c.Bonuses = q.FieldByNameAsFloat("fbonuses");
    c.RightLocked = q.FieldByNameAsInteger("fright_locked");
    c.DealerId = q.FieldByNameAsInteger("fdealer_id");
    c.CategoryVariantId = q.FieldByNameAsInteger("fcategory_variant_id");
    return true;
}

// Writes this one column only. A TCustomerRecord loaded before this call still holds the old
// bonuses, and UpdateCustomer with it would put them back.
void SetCustomerBonuses(int CustomerId, double Bonuses)
{
    ExecLocal("UPDATE customer set  fbonuses=? where _id=?", {Bonuses, CustomerId});
}

// DealerId is the local row id in the dealer table, by which BuildOrderJson joins the dealer's
// number.
void SetCustomerDealer(int CustomerId, int DealerId)
{
    ExecLocal("UPDATE customer set  fdealer_id=? where _id=?", {DealerId, CustomerId});
}

// The address must belong to the customer: the id of another customer's address gives false and
// empty texts.
bool GetAddressById(int CustomerId, int AddressId, QString &Uid, QString &Address)
{
    return LookUpTexts("select faddress_uid, faddress from customer_address where _id=? and fcustomer_id=? limit 1",
                       {AddressId, CustomerId}, {&Uid, &Address});
}

// Searches the addresses of all customers, while SaveAddress looks for a uid within one customer
// only. If two customers share a uid, either row may come back.
bool GetAddressByUid(const QString &Uid, int &Id, QString &Address)
{
    return LookUpIdAndText("select _id, faddress from customer_address where faddress_uid=? limit 1", Uid, Id, Address);
}

void GetAddressUid(int AddressId, QString &Uid)
{
    LookUpTexts("select faddress_uid from customer_address where _id=? limit 1", {AddressId}, {&Uid});
}

int CountAddresses(int CustomerId)
{
    return CountFor("select count(_id) from customer_address where fcustomer_id=? ", CustomerId);
}

// Orders are not affected, since SaveOrderHeader stores the address text and uid in the order row
// itself.
void DeleteAddresses(int CustomerId)
{
    ExecLocal("DELETE FROM customer_address WHERE fcustomer_id=?", {CustomerId});
}

// Returns the row's id whether the address was found, changed or added.
int SaveAddress(int CustomerId, const QString &Uid, const QString &Address)
{
    auto query = NewOrdersQuery();
    if (OpenStatement(*query,
                      "select _id, faddress from customer_address where fcustomer_id=? and faddress_uid=?  limit 1",
                      {CustomerId, Uid})) {
        // The id is copied out before the same query object is used for the UPDATE.
        const int id = query->AsInteger(0);
        if (query->AsString(1) != Address)
            ExecStatement(*query, "UPDATE customer_address SET faddress=? WHERE _id=" + QString::number(id), {Address});
        return id;
    }
    // The text comes before the uid in this statement, the reverse of the function's parameters.
    ExecStatement(*query, "INSERT INTO customer_address (fcustomer_id,faddress,faddress_uid) VALUES(?,?,?)",
                  {CustomerId, Address, Uid});
    return int(query->LastInsertId());
}

// The contract is tied to the customer in the same way as in GetAddressById.
bool GetContractById(int CustomerId, int ContractId, QString &Uid, QString &Number)
{
    return LookUpTexts("select fcontract_uid,fcontract_number from customer_contract where _id=?  and "
                       "fcustomer_id=? limit 1",
                       {ContractId, CustomerId}, {&Uid, &Number});
}

// The uid alone decides, whichever customer the contract belongs to.
bool GetContractByUid(const QString &Uid, int &Id, QString &Number)
{
    return LookUpIdAndText("select _id, fcontract_number from customer_contract where fcontract_uid=? limit 1", Uid, Id,
                           Number);
}

// The look-up's result is dropped: an unknown id shows only as an empty Uid.
void GetContractUid(int ContractId, QString &Uid)
{
    LookUpTexts("select fcontract_uid from customer_contract where _id=? limit 1", {ContractId}, {&Uid});
}

int CountContracts(int CustomerId)
{
    return CountFor("select count(_id) from customer_contract where fcustomer_id=? ", CustomerId);
}

// Orders keep their own contract number and uid, as with addresses.
void DeleteContracts(int CustomerId)
{
    ExecLocal("DELETE FROM customer_contract WHERE fcustomer_id=?", {CustomerId});
}

// Inserts without looking for the uid first, unlike SaveAddress, so a caller that reloads a
// customer's contracts has to call DeleteContracts before adding them.
int AddContract(int CustomerId, const QString &Uid, const QString &Number)
{
    auto query = NewOrdersQuery();
    ExecStatement(*query, "INSERT INTO customer_contract (fcustomer_id,fcontract_number,fcontract_uid) VALUES(?,?,?)",
                  {CustomerId, Number, Uid});
    return int(query->LastInsertId());
}

// An unknown id gives false and an empty Name; the same holds for payment methods below.
bool GetShippingMethodName(int Id, QString &Name)
{
    return LookUpTexts("select sm_name from shipping_method where _id=? limit 1", {Id}, {&Name});
}

bool GetPaymentMethodName(int Id, QString &Name)
{
    return LookUpTexts("select pm_name from payment_method where _id=? limit 1", {Id}, {&Name});
}
