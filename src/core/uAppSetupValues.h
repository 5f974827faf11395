// The user's settings as the settings dialog edits them: read from "catalog.ini" and the local constants, and
// written back; the proxy password is kept in "catalog.ini" only in enciphered form.
#pragma once

#include "core/uSettingsKeys.h"

#include <QString>

// Settings of the proxy server.
struct TProxySettings {
    bool Active = false;
    QString Host;
    QString Port; // as typed: the HTTP layer decides what a port that is no number means
    QString User;
    QString Password;
};

// "proxy/active", "proxy/host", "proxy/port", "proxy/user" and "proxy/pass" of the settings file; a password stored
// in the clear (by an older installation) is taken as it stands.
TProxySettings ReadProxySettings();
// Writes the five keys, the password enciphered.
void WriteProxySettings(const TProxySettings &Value);
// Makes the proxy the one all later requests use.
void ApplyProxySettings(const TProxySettings &Value);

// The stored form of a proxy password: a marker and the stored-value cipher's text; empty stays empty.
QString ProtectProxyPassword(const QString &Password);
// The password of a stored form; a value without the marker is a password stored in the clear.
QString UnprotectProxyPassword(const QString &Stored);

// Everything the settings dialog shows.
struct TAppSetupValues {
    static constexpr int MinInterval = Settings::UpdateInterval.Min;
    static constexpr int MaxInterval = Settings::UpdateInterval.Max;

    // Minutes between update checks, within MinInterval..MaxInterval.
    int CheckInterval = Settings::UpdateInterval.Default;
    int DownloadImages = 1;       // picture download mode 0, 1, 2
    bool CalcCategoryTree = true; // count the products of the catalog sections
    int SearchMode = 1;           // 1 catalog filter, 2 full-text search
    TProxySettings Proxy;

    // True when the catalog offers a choice of search (the search mode is shown and saved only then).
    static bool SearchModeOffered();
    // The current settings; values outside their range are brought into it.
    static TAppSetupValues Load();
    // Stores every value (the search mode only when offered), applies the proxy and returns true when the search
    // mode changed (it takes effect after a restart).
    bool Save() const;
};
