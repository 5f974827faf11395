// Every settings key the program keeps, declared once: its file, section, key, type, default, bounds and meaning,
// the prefixes of keys built at run time with their builders, and the readers and writers that go through them.
#pragma once

#include <QString>

#include <climits>
#include <span>

class TIniFile;

enum class TSettingType { Integer, Text };

inline constexpr char CatalogIniName[] = "catalog.ini";
inline constexpr char ConfigSectionName[] = "config";

// One settings key with a fixed name. An integer read from the file is brought into Min..Max (a value below Min
// reads as Min, above Max as Max); a missing or non-numeric value reads as the default.
struct TSettingKey {
    const char *Name;
    TSettingType Type = TSettingType::Integer;
    int Default = 0;
    int Min = INT_MIN;
    int Max = INT_MAX;
    const char *DefaultText = ""; // the default of a text key
    const char *Meaning = "";
    const char *File = CatalogIniName; // in the data folder
    const char *Section = ConfigSectionName;

    QString Key() const { return QLatin1String(Name); }
    QString SectionName() const { return QLatin1String(Section); }
    // Value brought into Min..Max.
    int Bounded(int Value) const { return Value < Min ? Min : Value > Max ? Max : Value; }
};

// The prefix of keys built at run time (per window, per grid, per plug-in) and what follows it.
struct TSettingPrefix {
    const char *Text; // empty for keys that start with a plug-in's ID
    const char *Meaning;
    const char *File = CatalogIniName;
    const char *Section = ConfigSectionName;
};

namespace Settings
{

constexpr auto Text = TSettingType::Text;

// "catalog.ini", section "config"
inline constexpr TSettingKey Language{
    .Name = "lng", .Type = Text, .DefaultText = "ru", .Meaning = "interface language code"};
inline constexpr TSettingKey UpdateInterval{
    .Name = "update/interval", .Default = 15, .Min = 5, .Max = 60, .Meaning = "minutes between update checks"};
inline constexpr TSettingKey ProxyActive{.Name = "proxy/active",
                                         .Meaning = "1 sends requests through the proxy server"};
inline constexpr TSettingKey ProxyHost{.Name = "proxy/host", .Type = Text, .Meaning = "proxy server host"};
inline constexpr TSettingKey ProxyPort{.Name = "proxy/port", .Type = Text, .Meaning = "proxy server port, as typed"};
inline constexpr TSettingKey ProxyUser{.Name = "proxy/user", .Type = Text, .Meaning = "proxy user name"};
inline constexpr TSettingKey ProxyPassword{
    .Name = "proxy/pass",
    .Type = Text,
    .Meaning = "proxy password in protected form (a plain value of an older installation is still read)"};
inline constexpr TSettingKey SelectedCategory{
    .Name = "windows/fMain/SelectedCategory", .Default = -1, .Meaning = "catalog section chosen at the last exit"};
inline constexpr TSettingKey SelectedProduct{
    .Name = "windows/fMain/SelectedProduct", .Default = -1, .Meaning = "product chosen at the last exit"};
inline constexpr TSettingKey SearchInGroup{
    .Name = "windows/FilterSimple/SearchInGroup/Checked",
    .Meaning = "1 searches in the chosen catalog section only (default 1 when the catalog's search setting is 1)"};
inline constexpr TSettingKey ProductListView{
    .Name = "windows//frameproducts/viewportproduct",
    .Meaning = "grid view of the product list (default: the catalog's product list view)"};
inline constexpr TSettingKey ProductDetailCaption{
    .Name = "windows/ProductDetail/ShowCaption", .Default = 1, .Meaning = "1 shows the product window's heading"};
inline constexpr TSettingKey ReportDesigner{.Name = "reports/designer",
                                            .Meaning = "1 opens a report in the template editor"};
// Limits of a catalog package, in megabytes; a negative value reads as 0.
inline constexpr TSettingKey PackageMaxTotalMb{
    .Name = "package/maxtotalmb", .Default = 8192, .Min = 0, .Meaning = "largest unpacked size of a catalog package"};
inline constexpr TSettingKey PackageDiskReserveMb{.Name = "package/diskreservemb",
                                                  .Default = 256,
                                                  .Min = 0,
                                                  .Meaning = "free disk space an unpacked package must leave"};
inline constexpr TSettingKey PackageMaxPictureMb{
    .Name = "package/maxpicturemb", .Default = 64, .Min = 0, .Meaning = "largest picture in a catalog package"};
inline constexpr TSettingKey PackageMaxCatalogMb{.Name = "package/maxcatalogmb",
                                                 .Default = 4096,
                                                 .Min = 0,
                                                 .Meaning = "largest catalog database in a catalog package"};
inline constexpr TSettingKey PackageMaxEntries{
    .Name = "package/maxentries", .Default = 350000, .Min = 0, .Meaning = "most files in a catalog package"};
inline constexpr TSettingKey PackageMaxPictures{
    .Name = "package/maxpictures", .Default = 300000, .Min = 0, .Meaning = "most files under \"images/\" in a package"};
inline constexpr TSettingKey PackageMaxResources{.Name = "package/maxresources",
                                                 .Default = 10000,
                                                 .Min = 0,
                                                 .Meaning = "most files under \"resources/\" in a package"};
inline constexpr TSettingKey PackageMaxOtherFiles{
    .Name = "package/maxotherfiles", .Default = 100, .Min = 0, .Meaning = "most other files in a package"};
inline constexpr TSettingKey PackageMaxFileMb{
    .Name = "package/maxfilemb", .Default = 64, .Min = 0, .Meaning = "largest other file in a catalog package"};

// Download limits, in megabytes (read through ConfigReadMegabytes: below 1 reads as 1).
inline constexpr TSettingKey PackageMaxDownloadMb{
    .Name = "package/maxdownloadmb", .Default = 2048, .Min = 1, .Meaning = "largest package download"};
inline constexpr TSettingKey ServerMaxAnswerMb{
    .Name = "server/maxanswermb", .Default = 32, .Min = 1, .Meaning = "largest answer of the exchange server"};
inline constexpr TSettingKey DownloadMaxFileMb{
    .Name = "downloads/maxfilemb", .Default = 512, .Min = 1, .Meaning = "largest order file download"};

// "reports.ini" in the data folder, section "Preview": the report preview window
inline constexpr char ReportsIni[] = "reports.ini";
inline constexpr char PreviewSection[] = "Preview";
// A key of the preview's section.
constexpr TSettingKey PreviewKey(const char *Name, TSettingType Type, const char *Meaning)
{
    return {.Name = Name, .Type = Type, .Meaning = Meaning, .File = ReportsIni, .Section = PreviewSection};
}
inline constexpr TSettingKey PreviewWidth =
    PreviewKey("Width", TSettingType::Integer, "preview window width (0: not yet kept)");
inline constexpr TSettingKey PreviewHeight =
    PreviewKey("Height", TSettingType::Integer, "preview window height (0: not yet kept)");
inline constexpr TSettingKey PreviewMaximized =
    PreviewKey("Maximized", TSettingType::Integer, "1 opens the preview maximized");
inline constexpr TSettingKey PreviewZoom = PreviewKey("Zoom", Text, "preview zoom factor, \".\" as decimal separator");
inline constexpr TSettingKey PreviewPdfFolder =
    PreviewKey("PdfFolder", Text, "folder of the last exported PDF or XLSX file");

// Keys built at run time
inline constexpr TSettingPrefix WindowsPrefix{"windows/", "a window's or dialog's settings: WindowSettingKey"};
inline constexpr TSettingPrefix TablesPrefix{"tables/", "a grid's column and search settings: GridConfigPath"};
inline constexpr TSettingPrefix PluginPrefix{"", "a plug-in's own settings, after its ID: PluginSettingKey"};

} // namespace Settings

// Every fixed key and every prefix, in declaration order.
std::span<const TSettingKey *const> DeclaredSettings();
std::span<const TSettingPrefix *const> DeclaredSettingPrefixes();

// "windows/" + window name + "/" + Name.
QString WindowSettingKey(const QString &Window, const QString &Name);
// A plug-in's ID text + "/" + Name.
QString PluginSettingKey(const QString &PluginId, const QString &Name);

// Keys of "catalog.ini" through the program's one settings object.
int ReadSetting(const TSettingKey &Key);
// With a default known only at run time; the value is still brought into the key's bounds.
int ReadSetting(const TSettingKey &Key, int Default);
QString ReadSettingText(const TSettingKey &Key);
void WriteSetting(const TSettingKey &Key, int Value);
void WriteSettingText(const TSettingKey &Key, const QString &Value);

// Keys of another settings file (File names the file the key belongs to).
int ReadSetting(const TIniFile &File, const TSettingKey &Key);
QString ReadSettingText(const TIniFile &File, const TSettingKey &Key, const QString &Default);
void WriteSetting(TIniFile &File, const TSettingKey &Key, int Value);
void WriteSettingText(TIniFile &File, const TSettingKey &Key, const QString &Value);
