// Demo customers: a customer, a dealer with three customers, their pricing rules and personal prices, and the
// price-info texts of the demo products that those rules match.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>

struct TDemoProduct;

// The price-info text (FPRICING) of a demo product: every tenth product has group prices, part number, group names,
// brand, class and a lowest price, some also a highest price; the others have none.
QString DemoPriceInfo(const TDemoProduct &Product);
// The exchange server's customers.json: {"customers": [...], "dealers": [...]}. The customer "demo@example.com"
// (password "demo") has pricing rules of every kind, "locked@example.com" (password "locked") waits for activation;
// the dealer 7 has a customer with personal prices, one with
// "nodiscount nominmax" rules and one with a markup only.
nlohmann::ordered_json DemoCustomers();
// Writes Dir/customers.json.
void WriteDemoCustomers(const QString &Dir);
