// What the main window's commands need from windows and frames that other parts of the program provide (the cart,
// the order window, the report selection); each is set once that part exists, and a command whose service is
// missing stays off.
#pragma once

#include <QString>
#include <functional>

class TfFrameBase;

struct TMainServices {
    // True when the cart frame's grid has lines.
    std::function<bool(TfFrameBase &Cart)> CartHasRows;
    // Re-prices the cart for the current customer; true when anything changed.
    std::function<bool(TfFrameBase &Cart)> RecalcCart;
    // The cart's stock column.
    std::function<QString(TfFrameBase &Cart)> CartStockColumn;
    // Opens the order window for a new order made from cart CartId; the new order's id (0: none was made).
    std::function<int(TfFrameBase *Orders, int CartId, const QString &StockColumn)> ShowCustomerOrder;
    // Opens the catalog report selection.
    std::function<void()> ShowReportSelect;
};

TMainServices &MainServices();
