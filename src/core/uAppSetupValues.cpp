// The settings the settings dialog edits (see uAppSetupValues.h).
#include "core/uAppSetupValues.h"

#include "core/uAppEnv.h"
#include "core/uCipher.h"
#include "core/uConst.h"
#include "core/uHttpRequest.h"

#include <algorithm>

namespace
{

// Marks a password in its stored form; a stored value without it was written in the clear.
const QString ProtectedMark = QStringLiteral("{BF}");
// The cipher's key of proxy passwords (the build's fixed text comes before it).
const QString ProxyKey = QStringLiteral("proxy/pass");

} // namespace

QString ProtectProxyPassword(const QString &Password)
{
    return Password.isEmpty() ? QString() : ProtectedMark + EncryptText(Password, ProxyKey);
}

QString UnprotectProxyPassword(const QString &Stored)
{
    if (!Stored.startsWith(ProtectedMark))
        return Stored;
    return DecryptText(Stored.mid(ProtectedMark.size()), ProxyKey);
}

TProxySettings ReadProxySettings()
{
    TProxySettings Value;
    Value.Active = ConfigReadInteger(QStringLiteral("proxy/active"), 0) == 1;
    Value.Host = ConfigReadString(QStringLiteral("proxy/host"), QString());
    Value.Port = ConfigReadString(QStringLiteral("proxy/port"), QString());
    Value.User = ConfigReadString(QStringLiteral("proxy/user"), QString());
    Value.Password = UnprotectProxyPassword(ConfigReadString(QStringLiteral("proxy/pass"), QString()));
    return Value;
}

void WriteProxySettings(const TProxySettings &Value)
{
    ConfigWriteInteger(QStringLiteral("proxy/active"), Value.Active ? 1 : 0);
    ConfigWriteString(QStringLiteral("proxy/host"), Value.Host);
    ConfigWriteString(QStringLiteral("proxy/port"), Value.Port);
    ConfigWriteString(QStringLiteral("proxy/user"), Value.User);
    ConfigWriteString(QStringLiteral("proxy/pass"), ProtectProxyPassword(Value.Password));
}

void ApplyProxySettings(const TProxySettings &Value)
{
    THTTPRequest::SetProxy(Value.Active, Value.Host, Value.Port, Value.User, Value.Password);
}

bool TAppSetupValues::SearchModeOffered()
{
    return AppConst->CatalogSearchSetting() > 0;
}

TAppSetupValues TAppSetupValues::Load()
{
    TAppSetupValues Value;
    Value.CheckInterval =
        std::clamp(ConfigReadInteger(QStringLiteral("update/interval"), DefaultInterval), MinInterval, MaxInterval);
    Value.DownloadImages = std::clamp(AppConst->PictureDownloadMode(), 0, 2);
    Value.CalcCategoryTree = AppConst->CountProducts() == 1;
    Value.SearchMode = std::clamp(AppConst->SearchMode(), 1, 2);
    Value.Proxy = ReadProxySettings();
    return Value;
}

bool TAppSetupValues::Save() const
{
    ConfigWriteInteger(QStringLiteral("update/interval"), std::clamp(CheckInterval, MinInterval, MaxInterval));
    WriteProxySettings(Proxy);
    ApplyProxySettings(Proxy);
    AppConst->SetImageDownloadMode(std::clamp(DownloadImages, 0, 2));
    AppConst->SetCalcCategoryTree(CalcCategoryTree ? 1 : 0);
    if (!SearchModeOffered() || SearchMode == AppConst->SearchMode())
        return false;
    AppConst->SetSearchMode(std::clamp(SearchMode, 1, 2));
    return true;
}
