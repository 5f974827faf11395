// What the cart frame keeps and computes without drawing: the user's carts (rows of "customer_cart") with their tab
// order, titles and stock columns; the texts the frame shows (tab captions, totals, the dealer's customer); the
// customer picker a dealer chooses from; the quantities a cart line may hold.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class TCustomer;

// One cart, attached to its tab.
class TCartObject : public QObject
{
public:
    int Id = 0;         // the cart's row id
    int CustomerId = 0; // the customer of the cart (the current customer for a cart made since the program started)
    int OrderId = 0;    // the order id of the cart's lines (negative)
    QString Title;      // the tab's text
    QString StateType;  // the stock column the cart was filled from
    double Amount = 0;
    double Qty = 0;
};

// The carts of the local database in tab order.
std::vector<std::unique_ptr<TCartObject>> LoadCartObjects();
// A new cart's title: "Корзина " and the number of the tab it becomes (TabCount + 1).
QString NewCartTitle(int TabCount);
// Makes a cart with Title and the stock column StateType for the current customer.
std::unique_ptr<TCartObject> CreateCartObject(const QString &Title, const QString &StateType, int CustomerId);
// The tab caption of a cart: the cart picture and the title as text.
QString CartTabCaption(const QString &Title);
// Stores the tab order: the cart CartIds[i] gets position i; all or nothing.
void StoreCartOrder(const std::vector<int> &CartIds);
// Stores a new title.
void RenameCart(TCartObject &Cart, const QString &Title);
// When the cart's stock column differs from StockColumn (letter case ignored), takes StockColumn and stores it;
// true when it changed.
bool UpdateCartStateType(TCartObject &Cart, const QString &StockColumn);

// The tab colours: the current cart's, and the colour of a cart about to be deleted.
inline constexpr unsigned CurrentCartTabColor = 0x008000; // RGB(0,128,0) as 0xBBGGRR
inline constexpr unsigned DeletingCartTabColor = 0x0000FF;

// The text of a totals footer cell: Text in bold at 9px, aligned "left", "right" or "center" after Alignment.
QString CartFooterMarkup(Qt::Alignment Alignment, const QString &Text);

// The dealer panel's text of a customer: number, discount, the title of its price column and e-mail, as text.
QString CartCustomerInfo(const TCustomer &Customer);
// The title of the attribute whose column is PriceColumn (letter case ignored); empty when none.
QString PriceColumnTitle(const QString &PriceColumn);

// The dealer's customer picker: its name, title, statements and columns.
struct TPickerColumn {
    QString Caption;
    QString Field;
    int Width = 0;
    QString Default; // what a new row holds
};
struct TPickerRequest {
    QString Name;
    QString Caption;
    QString SelectSQL;
    QString InsertSQL;
    QString UpdateSQL;
    QString DeleteSQL;
    std::vector<TPickerColumn> Columns;
};
TPickerRequest DealerCustomerPicker(int DealerId, int CategoryVariantId);

// True for a quantity a cart line may hold: a number above 0 and within a line's limit.
bool IsCartLineQuantity(double Quantity);
