// Filling a cart from a local order or a spreadsheet: each row's product looked up in the catalog with the
// customer's price, the questions (empty the cart first, add to a product the cart already holds) asked through the
// caller, the lines written in transactions on one connection, and one result line per row.
#pragma once

#include "extensions/uOrderToCartRows.h"

#include <QString>
#include <QStringList>
#include <functional>

// The source order id that selects a spreadsheet instead of an order.
inline constexpr int OrderToCartFromFile = -99999;

struct TOrderToCartJob {
    int SourceOrderId = OrderToCartFromFile;
    int CartOrderId = 0;
    QString FileName;
    TCartImportColumns Columns;
    bool FromFile() const { return SourceOrderId == OrderToCartFromFile; }
};

// What a run needs from its caller; each is called on the run's thread.
struct TOrderToCartEvents {
    // Asks a Yes/No/Cancel question (mini-HTML); mrYes, mrNo, anything else cancels.
    std::function<int(const QString &Question)> Ask;
    // Result lines, in order; a line is reported once its write is committed.
    std::function<void(const QStringList &Lines)> Report;
    // True when the run is to stop after the current row.
    std::function<bool()> Stopped;
};

// While no question is asked the lines are committed (and reported) at most this often, so that a long file shows
// its progress.
inline constexpr int OrderToCartReportMs = 1000;

// Runs Job; true when it went through, false when it was cancelled or stopped (what was committed stays). The rows
// are collected before the cart is touched, so a file that cannot be read, or a sheet or order without a single row
// to take, leaves the cart as it was and asks nothing: it raises Exception with the reason. A database or file
// failure raises too; the lines written since the last commit are then rolled back and not reported. AddedLines, when
// given, receives the number of cart lines written.
bool RunOrderToCart(const TOrderToCartJob &Job, const TOrderToCartEvents &Events, int *AddedLines = nullptr);

// The catalog statement that finds a row's product with its price columns, by number or (ByProductId) by id.
QString OrderToCartProductSQL(bool ByProductId);
