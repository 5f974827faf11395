// The plug-in manager: loading libraries from a folder, refusing duplicates, start, named events, shut-down.
#include "extensions/PluginManager.h"

#include "core/uAppEnv.h"
#include "extensions/PluginObjects.h"
#include "extensions/PluginRecord.h"
#include "extensions/PluginText.h"
#include "platform/uPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

using namespace PluginAPI;

namespace PluginManager
{

namespace
{

const QString DisabledSection = QStringLiteral("Disabled plugins");

QString FileNameOnly(const QString &Path)
{
    return QFileInfo(Path).fileName();
}

bool SameFileName(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// The file name's part from its last point on, point included; empty without a point.
QString ExtensionOf(const QString &FileName)
{
    const int dot = FileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : FileName.mid(dot);
}

// The cast holds because LoadPlugin is the only place that fills FPlugins, and it adds TPlugin
// objects only.
TPlugin *Record(const TComPtr<IPlugin> &Plugin)
{
    return static_cast<TPlugin *>(Plugin.Get());
}

} // namespace

TPluginManager::TPluginManager()
{
    DebugOutput(QStringLiteral("TPluginManager.Create"));
}

TPluginManager::~TPluginManager()
{
    DebugOutput(QStringLiteral("TPluginManager.Destroy"));
    UnloadAll();
}

TComPtr<IPlugin> TPluginManager::GetPlugin(int Index)
{
    if (Index < 0 || Index >= GetCount())
        throw EListError(QStringLiteral("Индекс плагина вне списка (%1)").arg(Index));
    return FPlugins[std::size_t(Index)];
}

// Disabled entries are compared by file name without the folder, loaded ones by the full text of
// the path, both ignoring case. A disabled "a/x.dll" therefore also blocks "b/X.DLL", while a
// loaded "a/x.dll" does not.
bool TPluginManager::IsDisabledOrLoaded(const QString &FileName) const
{
    const QString name = FileNameOnly(FileName);
    for (const QString &disabled : FDisabled)
        if (SameFileName(FileNameOnly(disabled), name))
            return true;
    for (const auto &plugin : FPlugins)
        if (SameFileName(Record(plugin)->GetFileName(), FileName))
            return true;
    return false;
}

// Plugin comes back empty, without an exception, when the file is disabled or already loaded. A
// failed load throws EPluginLoadError, whatever the library threw.
void TPluginManager::LoadPlugin(const QString &FileName, TComPtr<IPlugin> &Plugin)
{
    Plugin.Reset();
    if (IsDisabledOrLoaded(FileName))
        return;
    TComPtr<IPlugin> record(new TPlugin(this, FileName));
    QString failure;
    try {
        Record(record)->Load();
    } catch (...) {
        // The class name and message are copied into a plain string here, so that nothing of the
        // exception is needed after the handler.
        failure = QStringLiteral("[%1] %2").arg(CurrentExceptionClassName(), CurrentExceptionMessage());
    }
    if (!failure.isNull()) {
        // The half-built record goes at once (shut-down, destroy entry point, library unloaded), after the
        // exception, whose type may live in that library, is gone.
        Record(record)->DetachManager();
        Record(record)->Shutdown();
        record.Reset();
        throw EPluginLoadError(failure);
    }
    // The record joins the list only after Load has succeeded, so lookups during the load do not
    // find it.
    FPlugins.push_back(record);
    Plugin = record;
}

void TPluginManager::Delete(int Index)
{
    if (Index < 0 || Index >= GetCount())
        throw EListError(QStringLiteral("Индекс плагина вне списка (%1)").arg(Index));
    // This extra reference keeps the record alive after the erase, until it has been detached from
    // the manager.
    TComPtr<IPlugin> plugin = FPlugins[std::size_t(Index)];
    FPlugins.erase(FPlugins.begin() + Index);
    Record(plugin)->DetachManager();
}

// Loads every matching file of the folder and reports failures together at the end. One bad
// library does not stop the others, and those that loaded stay loaded when the exception is
// thrown.
void TPluginManager::LoadPlugins(const QString &Folder, const QString &Extension)
{
    const QString folder = IncludeTrailingPathDelimiter(Folder);
    QStringList failures;
    QStringList failedNames;
    QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    // Name order, so that which of two libraries with one id is refused, and the start order, never depend on the
    // file system.
    std::sort(entries.begin(), entries.end(),
              [](const QFileInfo &A, const QFileInfo &B) { return A.fileName() < B.fileName(); });
    for (const QFileInfo &entry : entries) {
        if (entry.isDir())
            continue;
        const QString name = entry.fileName();
        // Extension must include the point: ".dll" matches "a.b.DLL", "dll" matches nothing. An
        // empty Extension lets every file through.
        if (!Extension.isEmpty() && !SameFileName(ExtensionOf(name), Extension))
            continue;
        try {
            TComPtr<IPlugin> plugin;
            LoadPlugin(folder + name, plugin);
        } catch (const Exception &e) {
            failedNames << name;
            failures << QStringLiteral("%1: %2").arg(name, e.Message());
        }
    }
    if (!failures.isEmpty()) {
        QString message = QStringLiteral("Один или несколько плагинов не могут быть загружены:\r\n");
        for (const QString &line : failures)
            message += line + QStringLiteral("\r\n");
        throw EPluginsLoadError(message, failedNames);
    }
}

// Affects later loads only; a plug-in that is already loaded keeps running. Removing the name
// first prevents a second entry with the same spelling.
void TPluginManager::DisablePlugin(const QString &FileName)
{
    FDisabled.removeAll(FileName);
    FDisabled << FileName;
}

void TPluginManager::EnablePlugin(const QString &FileName)
{
    for (int i = 0; i < FDisabled.size(); ++i)
        if (SameFileName(FDisabled[i], FileName)) {
            FDisabled.removeAt(i);
            return;
        }
}

void TPluginManager::SaveDisabledPlugins(const QString &Key)
{
    const QString section = Key + QLatin1Char('\\') + DisabledSection;
    // The old section goes first. Otherwise, after the list shrinks from three names to two, the
    // former Plugin2 would come back at the next load.
    ConfigIni().EraseSection(section);
    for (int i = 0; i < FDisabled.size(); ++i)
        ConfigIni().WriteString(section, QStringLiteral("Plugin%1").arg(i), FDisabled[i]);
}

void TPluginManager::LoadDisabledPlugins(const QString &Key)
{
    FDisabled.clear();
    const QString section = Key + QLatin1Char('\\') + DisabledSection;
    // The key names do not matter here; each value in the section becomes an entry, in the order
    // ReadSection gives.
    for (const QString &name : ConfigIni().ReadSection(section))
        FDisabled << ConfigIni().ReadString(section, name, QString());
}

int TPluginManager::IndexOf(const TGUID &ID)
{
    for (std::size_t i = 0; i < FPlugins.size(); ++i)
        if (Record(FPlugins[i])->GetID() == ID)
            return int(i);
    return -1;
}

// Except lets a record search for another plug-in with its own ID without finding itself. Records
// that are not loaded are passed over.
TPlugin *TPluginManager::FindByID(const TGUID &ID, const TPlugin *Except) const
{
    for (const auto &plugin : FPlugins) {
        TPlugin *record = Record(plugin);
        if (record != Except && record->Loaded() && record->GetID() == ID)
            return record;
    }
    return nullptr;
}

int TPluginManager::IndexOfRecord(const TPlugin *Record) const
{
    // The record is cast to IPlugin so that both sides compare the same base pointer. The
    // parameter hides the helper function Record in this method.
    for (std::size_t i = 0; i < FPlugins.size(); ++i)
        if (FPlugins[i].Get() == static_cast<const IPlugin *>(Record))
            return int(i);
    return -1;
}

void TPluginManager::NotifyAllLoaded()
{
    // Works on a copy, because a plug-in's Start may load or remove plug-ins and so change
    // FPlugins. The copy also keeps each record alive during the loop.
    const auto plugins = FPlugins;
    for (const auto &plugin : plugins) {
        void *start = nullptr;
        // Plug-ins without the start interface are skipped. A successful query hands over a
        // counted reference, which the Release call below gives back.
        if (plugin->QueryInterface(IID_IPluginStart, &start) != S_OK || !start)
            continue;
        auto *s = static_cast<IPluginStart *>(start);
        const QString name = FileNameOnly(plugin->GetFileName());
        CallPlugin(name + QStringLiteral(", Start"), [&]() PLUGIN_INTERFACE_CALL { s->Start(); });
        CallPlugin(name + QStringLiteral(", Release"), [&]() PLUGIN_INTERFACE_CALL { s->Release(); });
    }
}

// Runs in two passes, newest plug-in first. All are shut down while the list is still complete,
// and only then are the records detached and released, so no plug-in is released before the others
// have shut down.
void TPluginManager::UnloadAll()
{
    for (auto it = FPlugins.rbegin(); it != FPlugins.rend(); ++it)
        Record(*it)->Shutdown();
    std::vector<TComPtr<IPlugin>> plugins;
    // The list is emptied before any record goes, so code that runs during a release finds no
    // half-removed plug-ins.
    plugins.swap(FPlugins);
    for (auto it = plugins.rbegin(); it != plugins.rend(); ++it) {
        Record(*it)->DetachManager();
        it->Reset();
    }
    // Cleared last, so that services can still be looked up while plug-ins shut down.
    FServiceProviders.clear();
}

// Providers add up over several calls, but the resolver and notifier are replaced each time, even
// by empty ones.
void TPluginManager::RegisterServiceProvider(IServiceProvider *Provider, TNamedValueResolver Resolver,
                                             THostNotifier Notifier)
{
    if (Provider)
        FServiceProviders.emplace_back(Provider);
    FResolver = std::move(Resolver);
    FNotifier = std::move(Notifier);
}

// Every plug-in gets the event, and the last one's answer is returned: answers 1 and then 0 give
// 0. Without plug-ins the result is 0. The list is copied because a handler may change it.
int TPluginManager::BroadcastEvent(const QString &Name, void *Param1, void *Param2)
{
    int result = 0;
    const auto plugins = FPlugins;
    for (const auto &plugin : plugins)
        result = plugin->FireEvent(Name, Param1, Param2);
    return result;
}

int TPluginManager::BroadcastTextEvent(const QString &Name, const QString &Param1, const QString &Param2)
{
    // Each parameter is the address of a text variable; a handler may replace the text (freeing the old one).
    BSTR text1 = StringToOle(Param1);
    BSTR text2 = StringToOle(Param2);
    const int result = BroadcastEvent(Name, &text1, &text2);
    // Frees whatever the variables hold now, which may be a handler's replacement and not the text
    // allocated above.
    SysFreeString(text1);
    SysFreeString(text2);
    return result;
}

// Appends to List without clearing it and tells whether anything was added. The entries hold plain
// pointers to events owned by the plug-ins, so they must not outlive them.
bool TPluginManager::CollectEvents(const QString &Name, std::vector<TCollectedEvent> &List)
{
    bool added = false;
    for (const auto &plugin : FPlugins)
        for (const auto &event : plugin->GetEvents())
            if (event->Name.compare(Name, Qt::CaseInsensitive) == 0) {
                List.push_back({event->Text1, event.get()});
                added = true;
            }
    return added;
}

void TPluginManager::SetMainWindow(QWidget *Window)
{
    FMainWindow = Window;
}

// Providers are asked in the order of registration, and the first that both accepts and delivers
// an object wins. A provider that answers true but leaves *Obj null does not end the search.
bool TPluginManager::QueryService(IPlugin *Plugin, const TGUID &IID, void **Obj)
{
    const auto providers = FServiceProviders;
    for (const auto &provider : providers)
        if (provider->QueryService(Plugin, IID, Obj) && *Obj)
            return true;
    return false;
}

bool TPluginManager::ResolveValue(const QString &Name, QString &Value)
{
    if (!FResolver)
        return false;
    // The resolver reports through this variable whether it knew the name; 0 means not handled.
    int handled = 0;
    FResolver(Name, Value, handled);
    return handled != 0;
}

void TPluginManager::Notify(const QString &Text)
{
    if (FNotifier)
        FNotifier(Text);
}

namespace
{
// The one place that owns the manager; it stays null until GetPluginManager is first called.
std::unique_ptr<TPluginManager> &ManagerInstance()
{
    static std::unique_ptr<TPluginManager> manager;
    return manager;
}
} // namespace

TPluginManager &GetPluginManager()
{
    auto &manager = ManagerInstance();
    if (!manager)
        manager = std::make_unique<TPluginManager>();
    return *manager;
}

// Lets callers such as TfPluginForm::Prepare ask without creating a manager as a side effect.
bool PluginManagerExists()
{
    return ManagerInstance() != nullptr;
}

// Destroying the manager unloads all plug-ins. A later GetPluginManager call would build a new,
// empty manager, so nothing should ask for it after shut-down.
void FreePluginManager()
{
    ManagerInstance().reset();
}

} // namespace PluginManager
