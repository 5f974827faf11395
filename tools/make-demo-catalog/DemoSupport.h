// The demo's support data for the exchange server: ticket receivers, news and information items, and files attached
// to orders, written as support.json with the files under files/.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// Writes Dir/support.json (with the device events that announce the order files to the client) and Dir/files/*.
void WriteDemoSupport(const QString &Dir);
