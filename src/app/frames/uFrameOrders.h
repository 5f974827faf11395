// TfFrameOrders: the orders journal. Lists every order of the local order store with its state, opens, sends, deletes
// or copies the focused order into the cart; orders the server changed since they were last opened are drawn bold.
#pragma once

#include "app/frames/uFrameBase.h"

#include <functional>

class QAction;
class QMenu;
class QWidget;
class TVTGrid;

// Copies an order's lines into a cart (the order-to-cart dialog), reporting through Frame.
using TOrderToCartDialog = std::function<void(TfFrameBase *Frame, int SourceOrderId, int CartOrderId)>;

class TfFrameOrders : public TfFrameBase
{
    Q_OBJECT

public:
    static constexpr int ViewId = -100;
    static constexpr int RowPicture = 3;

    explicit TfFrameOrders(QWidget *Parent = nullptr);
    ~TfFrameOrders() override;

    // 101 reloads the journal.
    void Notify(int Code, QObject *Data) override;
    // Applies the journal's view and loads the orders again.
    void Reload();
    TVTGrid *Grid() const { return OrdersGrid; }
    void UpdateActions();

    // Opening and sending: the order window, also without showing it when SendNow.
    void OpenOrder(bool SendNow);
    void DeleteOrderRow();
    void CopyToCart();

    static TOrderToCartDialog OrderToCartDialog;

    QWidget *ORDERS_TOOLBAR;
    TVTGrid *OrdersGrid;
    QAction *aOrderToCart, *aOrderSend, *aOrderOpen, *aOrderDelete;
    QMenu *CustomerOrderPopupMenu;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    int FSyncStateIndex = -1;
};

TfFrameOrders *CreateOrdersFrame(QWidget *Parent);
