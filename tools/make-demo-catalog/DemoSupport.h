// The demo's support data for the exchange server: ticket receivers, news and information items, and files attached
// to orders, written as support.json with the files under files/.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// Writes Dir/support.json and Dir/files/*; returns the device events that announce the order files to the client.
nlohmann::ordered_json WriteDemoSupport(const QString &Dir);
