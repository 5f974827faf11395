// The local order store: plain functions over "orders.sqlite3" for carts and their lines, orders with states and
// history, the order upload document, customers with addresses and contracts, reference names, favourites, ticket
// posts and order files. Each call uses a local database query of its own; look-ups that find nothing give 0, an
// empty text or false; database errors pass to the caller.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>

class TNativeQuery;

// ---- carts and order lines --------------------------------------------------------------------------------------

// Creates a cart; its order id is one less than the smallest cart order id (-1 for the first cart).
void NewCart(const QString &Title, const QString &StateType, int Reserved, int &CartId, int &OrderId);
// Deletes a cart and its lines.
void DeleteCart(int CartId, int OrderId);
// Adds a line, or replaces quantity, price, amount and state of the line of the same product and options.
void AddProductToCart(bool ForceNewLine, int ProductId, int OrderId, const QString &Number, const QString &Model,
                      const QString &Name, const QString &Images, const QString &Pack, const QString &AttrList,
                      int OptionsId, const QString &Options, double MinOrder, double BasePrice, double Price,
                      double Qty, int State);
// Sums of quantity and amount of the lines of a cart or order.
bool GetCartTotals(int OrderId, double &Qty, double &Amount);
void GetOrderTotals(int OrderId, double &Qty, double &Amount);
// Stores the line sums in the order row; returns the amount.
double UpdateOrderTotals(int OrderId);
// The same on Query's connection, so that it can go in one transaction with the change of the lines. Carts (negative
// order ids) keep no totals of their own: nothing for them.
void StoreOrderTotals(TNativeQuery &Query, int OrderId);
void DeleteOrderLine(int LineId, int OrderId);
// Deletes every line of the product, whatever its options.
void DeleteProductFromOrder(int ProductId, int OrderId);
void ClearOrderProducts(int OrderId);

// ---- orders, states and the order upload ------------------------------------------------------------------------

// Turns the cart's lines into a new order with state 0 and one history row, all or nothing; returns the order id.
int CreateOrderFromCart(int CartOrderId, int CustomerId, const QString &StateType);
// Deletes an order with its lines, state history and files.
void DeleteOrder(int OrderId);
void SaveOrderHeader(int OrderId, int PaymentId, int ShippingId, const QString &PaymentName,
                     const QString &ShippingName, const QString &Address, const QString &AddressUid,
                     const QString &Contract, const QString &ContractUid, const QString &ShippingDate,
                     const QString &Annotation, double DebitBonuses);
// Stores the server's number and id of a sent order and sets its state to 1.
void MarkOrderSent(int OrderId, int SyncId, const QString &Number);
// MarkOrderSent and the state-1 history row in one transaction, with the order's upload no longer unconfirmed.
void MarkOrderAccepted(int OrderId, int SyncId, const QString &Number);
// Records a state change with a history row. FromServer: OrderId is the server's order id. StateId 0: the state
// is looked up (or added) by StateName. An empty Date is the current date and time. A change from the server with a
// time that is already recorded for the order (same state, comment and time) is not recorded again: false.
bool SetOrderState(int OrderId, int StateId, const QString &StateName, const QString &Comment, const QString &Date,
                   bool FromServer);
// SetOrderState on Query's connection, within a transaction the caller runs.
bool SetOrderStateOn(TNativeQuery &Query, int OrderId, int StateId, const QString &StateName, const QString &Comment,
                     const QString &Date, bool FromServer);
// The id of a state name, added when new; 0 for an empty name.
int GetOrAddOrderState(const QString &Name);
void ClearOrderSyncState(int OrderId);
int FindOrderBySyncId(int SyncId);
int FindOrderBySyncIdOn(TNativeQuery &Query, int SyncId);
double GetOrderDebitBonuses(int OrderId);
// The upload document {"header": [order row], "products": [lines]} of an order.
nlohmann::ordered_json BuildOrderJson(int OrderId);

// ---- customers, addresses, contracts and reference names --------------------------------------------------------

// The stored fields of a customer.
struct TCustomerRecord {
    QString Number;
    QString Name;
    QString Email;
    QString SyncId; // the server's customer id
    QString City;
    QString Phone;
    QString Company;
    QString Inn;
    QString PriceType;
    QString StateType;
    QString Pricing;
    QString LastMessage;
    double DiscountValue = 0;
    double Bonuses = 0;
    int RightLocked = 0;
    int DealerId = 0;
    int CategoryVariantId = 0;
};

int FindCustomerByEmail(const QString &Email);
int FindCustomerByNumber(const QString &Number);
// Updates the customer found by e-mail (or by number when the e-mail is empty, or by server id when both are empty),
// keeping its server id, or inserts a new one; returns its id.
int SaveCustomer(const TCustomerRecord &Customer);
// Updates every field except the server id.
void UpdateCustomer(int Id, const TCustomerRecord &Customer);
// Reads a customer; Customer stays untouched when there is no such row.
bool LoadCustomer(int Id, TCustomerRecord &Customer);
void SetCustomerBonuses(int CustomerId, double Bonuses);
void SetCustomerDealer(int CustomerId, int DealerId);

bool GetAddressById(int CustomerId, int AddressId, QString &Uid, QString &Address);
bool GetAddressByUid(const QString &Uid, int &Id, QString &Address);
void GetAddressUid(int AddressId, QString &Uid);
int CountAddresses(int CustomerId);
void DeleteAddresses(int CustomerId);
// Adds the address or changes its text (found by customer and uid); writes nothing when the text is unchanged.
int SaveAddress(int CustomerId, const QString &Uid, const QString &Address);

bool GetContractById(int CustomerId, int ContractId, QString &Uid, QString &Number);
bool GetContractByUid(const QString &Uid, int &Id, QString &Number);
void GetContractUid(int ContractId, QString &Uid);
int CountContracts(int CustomerId);
void DeleteContracts(int CustomerId);
int AddContract(int CustomerId, const QString &Uid, const QString &Number);

bool GetShippingMethodName(int Id, QString &Name);
bool GetPaymentMethodName(int Id, QString &Name);

// ---- favourites, ticket posts and order files -------------------------------------------------------------------

int GetFavoritePosition(int ProductId);
void AddFavorite(int ProductId);
void DeleteFavorite(int ProductId);
int CountFavorites();
// Grows with every change of the favourites made through this module, so a cached favourites state can tell it is
// stale.
int FavoritesVersion();
void AddOrderToFavorites(int OrderId);

int FindTicketPostBySyncId(int SyncId);
int AddTicketPost(int SyncId, int ParentId, int ReceiverId, const QString &ReceiverName, const QString &TicketNumber,
                  const QString &Theme, const QString &Text, const QString &Date);
// Stores a server reply under its ticket (found by the ticket's server id) and marks the ticket as new; false, and
// nothing changes, when a post with the reply's server id (not 0) is already stored.
bool AddTicketReply(int SyncId, int ParentSyncId, int Status, int ReceiverId, const QString &ReceiverName,
                    const QString &Text, const QString &Date);
// AddTicketReply on Query's connection, within a transaction the caller runs.
bool AddTicketReplyOn(TNativeQuery &Query, int SyncId, int ParentSyncId, int Status, int ReceiverId,
                      const QString &ReceiverName, const QString &Text, const QString &Date);
void ClearTicketPostSyncState(int Id);

// Stores a file announced for an order (found by the order's server id), marked as not yet downloaded; false when a
// file with that server id (not 0) is already stored.
bool AddOrderFile(int OrderSyncId, int FileSyncId, const QString &FileName, int FileSize, const QString &Date);
// AddOrderFile on Query's connection, within a transaction the caller runs.
bool AddOrderFileOn(TNativeQuery &Query, int OrderSyncId, int FileSyncId, const QString &FileName, int FileSize,
                    const QString &Date);
void ClearOrderFileSyncState(int Id);
void GetOrderFileName(int FileId, QString &FileName);

// The store's current date ("dd.MM.yyyy") and date and time ("dd.MM.yyyy HH:mm:ss") texts.
QString OrdersDateText();
QString OrdersDateTimeText();
