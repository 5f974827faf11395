// The list of declared settings keys and prefixes, and reading and writing a declared key.
#include "core/uSettingsKeys.h"

#include "core/uAppEnv.h"
#include "core/uIniFile.h"

#include <array>

namespace
{

using namespace Settings;

// Lists the declared keys and prefixes and moves values between a settings file and the program by
// a key's own declaration. The forms with a file take section, name and bounds from the key; the
// short forms do the same for the program's own settings. Integers are bounded both when read and
// when written, while texts pass unchanged. A key newly declared in the header shows up in
// DeclaredSettings only once it is added here too.
constexpr std::array Keys{&Language,
                          &UpdateInterval,
                          &ProxyActive,
                          &ProxyHost,
                          &ProxyPort,
                          &ProxyUser,
                          &ProxyPassword,
                          &SelectedCategory,
                          &SelectedProduct,
                          &SearchInGroup,
                          &ProductListView,
                          &ProductDetailCaption,
                          &ReportDesigner,
                          &PackageMaxTotalMb,
                          &PackageDiskReserveMb,
                          &PackageMaxPictureMb,
                          &PackageMaxCatalogMb,
                          &PackageMaxFileMb,
                          &PackageMaxEntries,
                          &PackageMaxPictures,
                          &PackageMaxResources,
                          &PackageMaxOtherFiles,
                          &PackageMaxDownloadMb,
                          &ServerMaxAnswerMb,
                          &DownloadMaxFileMb,
                          &PreviewWidth,
                          &PreviewHeight,
                          &PreviewMaximized,
                          &PreviewZoom,
                          &PreviewPdfFolder};

constexpr std::array Prefixes{&WindowsPrefix, &TablesPrefix, &PluginPrefix};

} // namespace

std::span<const TSettingKey *const> DeclaredSettings()
{
    // The span points into a constant array that lives as long as the program, so callers may keep
    // it.
    return Keys;
}

std::span<const TSettingPrefix *const> DeclaredSettingPrefixes()
{
    return Prefixes;
}

QString WindowSettingKey(const QString &Window, const QString &Name)
{
    // "ProductDetail" and "ShowCaption" give "windows/ProductDetail/ShowCaption", the very name
    // that ProductDetailCaption declares.
    return QLatin1String(WindowsPrefix.Text) + Window + u'/' + Name;
}

QString PluginSettingKey(const QString &PluginId, const QString &Name)
{
    // PluginPrefix is empty, so the key begins with the ID itself.
    return PluginId + u'/' + Name;
}

int ReadSetting(const TSettingKey &Key)
{
    return ReadSetting(ConfigIni(), Key);
}

int ReadSetting(const TSettingKey &Key, int Default)
{
    // The default is bounded as well: 3 given for UpdateInterval comes back as 5.
    return Key.Bounded(ConfigReadInteger(Key.Key(), Default));
}

QString ReadSettingText(const TSettingKey &Key)
{
    return ReadSettingText(ConfigIni(), Key, QLatin1String(Key.DefaultText));
}

void WriteSetting(const TSettingKey &Key, int Value)
{
    WriteSetting(ConfigIni(), Key, Value);
}

void WriteSettingText(const TSettingKey &Key, const QString &Value)
{
    WriteSettingText(ConfigIni(), Key, Value);
}

int ReadSetting(const TIniFile &File, const TSettingKey &Key)
{
    // A stored 90 for UpdateInterval reads as 60; the file itself keeps the 90.
    return Key.Bounded(File.ReadInteger(Key.SectionName(), Key.Key(), Key.Default));
}

QString ReadSettingText(const TIniFile &File, const TSettingKey &Key, const QString &Default)
{
    // The key's DefaultText is not consulted here, so the caller passes the default it wants.
    return File.ReadString(Key.SectionName(), Key.Key(), Default);
}

void WriteSetting(TIniFile &File, const TSettingKey &Key, int Value)
{
    // Bounding before the write keeps values out of range from reaching the file: 2 for
    // UpdateInterval is stored as 5.
    File.WriteInteger(Key.SectionName(), Key.Key(), Key.Bounded(Value));
}

void WriteSettingText(TIniFile &File, const TSettingKey &Key, const QString &Value)
{
    File.WriteString(Key.SectionName(), Key.Key(), Value);
}
