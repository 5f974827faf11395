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

// The question the demo customer asked the supplier before: the demo's client folder holds it as a ticket of its
// local store, with the server's ids and texts below.
namespace DemoTicket
{
inline constexpr int TicketId = 9000;
inline constexpr int ReplyId = 9001;
inline constexpr const char *Number = "T-9000";
inline constexpr const char *Theme = "Где задавать вопросы о заказах?";
inline constexpr const char *Text = "Здравствуйте! Подскажите, куда писать вопросы о заказах и доставке?";
inline constexpr const char *Receiver = "Отдел продаж";
} // namespace DemoTicket

// The events the exchange server hands to the demo device at its first synchronisation ("sync_events" of
// server.json): the supplier's answer to that question.
nlohmann::ordered_json DemoSyncEvents();
