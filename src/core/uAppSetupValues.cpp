// The settings the settings dialog edits (see uAppSetupValues.h).
#include "core/uAppSetupValues.h"

#include "core/uAppEnv.h"
#include "core/uCipher.h"
#include "core/uConst.h"
#include "core/uConstModes.h"
#include "core/uHttpRequest.h"

#include <algorithm>

namespace
{

// Marks a password in its stored form; a stored value without it was written in the clear.
const QString ProtectedMark = QStringLiteral("{BF}");
// The cipher's key of proxy passwords, the key's own name (the build's fixed text comes before it).
const QString ProxyKey = Settings::ProxyPassword.Key();

} // namespace

// An empty password gets no mark, so clearing the password in the dialog stores an empty value.
// For others the mark tells UnprotectProxyPassword that the rest needs deciphering.
QString ProtectProxyPassword(const QString &Password)
{
    return Password.isEmpty() ? QString() : ProtectedMark + EncryptText(Password, ProxyKey);
}

QString UnprotectProxyPassword(const QString &Stored)
{
    // A value without the mark is returned unchanged; the next WriteProxySettings stores it
    // enciphered.
    if (!Stored.startsWith(ProtectedMark))
        return Stored;
    return DecryptText(Stored.mid(ProtectedMark.size()), ProxyKey);
}

TProxySettings ReadProxySettings()
{
    TProxySettings Value;
    Value.Active = ReadSetting(Settings::ProxyActive) == 1;
    Value.Host = ReadSettingText(Settings::ProxyHost);
    Value.Port = ReadSettingText(Settings::ProxyPort);
    Value.User = ReadSettingText(Settings::ProxyUser);
    // Value holds the password in the clear from here on; only the settings file has the
    // enciphered form.
    Value.Password = UnprotectProxyPassword(ReadSettingText(Settings::ProxyPassword));
    return Value;
}

void WriteProxySettings(const TProxySettings &Value)
{
    WriteSetting(Settings::ProxyActive, Value.Active ? 1 : 0);
    WriteSettingText(Settings::ProxyHost, Value.Host);
    WriteSettingText(Settings::ProxyPort, Value.Port);
    WriteSettingText(Settings::ProxyUser, Value.User);
    WriteSettingText(Settings::ProxyPassword, ProtectProxyPassword(Value.Password));
}

void ApplyProxySettings(const TProxySettings &Value)
{
    THTTPRequest::SetProxy(Value.Active, Value.Host, Value.Port, Value.User, Value.Password);
}

bool TAppSetupValues::SearchModeOffered()
{
    return AppConst->CatalogSearchSetting() > 0;
}

// The two modes are clamped because they index fixed choices, so a stray stored number still
// selects one of them. CalcCategoryTree is true only for a stored 1.
TAppSetupValues TAppSetupValues::Load()
{
    TAppSetupValues Value;
    Value.CheckInterval = ReadSetting(Settings::UpdateInterval);
    Value.DownloadImages = std::clamp(AppConst->PictureDownloadMode(), int(pdNever), int(pdAllAtUpdate));
    Value.CalcCategoryTree = AppConst->CountProducts() == 1;
    Value.SearchMode = std::clamp(AppConst->SearchMode(), int(smCatalogFilter), int(smFullText));
    Value.Proxy = ReadProxySettings();
    return Value;
}

bool TAppSetupValues::Save() const
{
    WriteSetting(Settings::UpdateInterval, CheckInterval);
    WriteProxySettings(Proxy);
    // Writing alone would leave the running program on the old proxy; this hands the new one to
    // the HTTP layer.
    ApplyProxySettings(Proxy);
    AppConst->SetImageDownloadMode(std::clamp(DownloadImages, int(pdNever), int(pdAllAtUpdate)));
    AppConst->SetCalcCategoryTree(CalcCategoryTree ? 1 : 0);
    // Everything else must be stored before this line, because it may return early. The comparison
    // also has to precede SetSearchMode, which replaces the old mode it looks at. False means both
    // "not offered" and "not changed".
    if (!SearchModeOffered() || SearchMode == AppConst->SearchMode())
        return false;
    AppConst->SetSearchMode(std::clamp(SearchMode, int(smCatalogFilter), int(smFullText)));
    return true;
}
