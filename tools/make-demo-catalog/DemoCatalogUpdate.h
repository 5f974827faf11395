// The demo's newer catalog: the same catalog with new prices and stock, one picture changed, one removed and one
// product given a picture, packaged under DIR/update/ for the exchange server to offer; and the events the server
// hands to the demo device.
#pragma once

#include "DemoCatalog.h"

#include <QString>
#include <nlohmann/json.hpp>

// What the newer catalog changed.
struct TDemoUpdateInfo {
    QString PackageFile; // DIR/update/cpcatalog.zip
    QString PackageMd5;
    QString ChangedPicture; // same name, new content
    QString RemovedPicture; // no longer named by its product nor offered
    QString AddedPicture;   // new, for a product that had none
};

// Writes DIR/update/ from the catalog already written in Dir: catalog.sqlite3, images/product/ (every picture of the
// newer catalog), resources/ and cpcatalog.zip. Raises Exception on failure.
TDemoUpdateInfo WriteDemoUpdate(const QString &Dir);

// The events the exchange server hands to the demo device at its first synchronisation ("sync_events" of
// server.json): a message from the supplier.
nlohmann::ordered_json DemoSyncEvents();
