// The plug-in host: the one manager of the process, one record per plug-in library (which is also the host object
// the plug-in receives), the chain that answers a plug-in's requests for services, start and shut-down, named
// events, and each plug-in's own settings in "catalog.ini". Main thread only.
#pragma once

#include "extensions/PluginAPI.h"
#include "platform/uExceptions.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include <QWidget>

namespace PluginManager
{

using PluginAPI::TComPtr;
using PluginAPI::TGUID;

// Errors of the plug-in host.
class EPluginManagerError : public Exception
{
public:
    using Exception::Exception;
};
class EPluginLoadError : public EPluginManagerError
{
public:
    using EPluginManagerError::EPluginManagerError;
};
class EDuplicatePluginError : public EPluginLoadError
{
public:
    using EPluginLoadError::EPluginLoadError;
};
// The libraries of a folder that failed to load: one message for all, and their file names.
class EPluginsLoadError : public EPluginLoadError
{
public:
    EPluginsLoadError(const QString &Message, QStringList FailedNames)
        : EPluginLoadError(Message), FFailedNames(std::move(FailedNames))
    {
    }
    const QStringList &FailedNames() const { return FFailedNames; }

private:
    QStringList FFailedNames;
};

// A named event that a plug-in registered: its handler (held without a reference), name and two texts.
struct TGlobalEvent {
    PluginAPI::IGlobalEventHandler *Handler = nullptr;
    QString Name;
    QString Text1;
    QString Text2;
    void *Reserved = nullptr;
};

// An event found by CollectEvents: its first text and the event.
struct TCollectedEvent {
    QString Text;
    TGlobalEvent *Event = nullptr;
};

// The host's view of one loaded library (the program's own interface).
class IPlugin : public PluginAPI::IUnknown
{
public:
    virtual int GetIndex() = 0;
    virtual void *GetLibraryHandle() = 0;
    virtual QString GetFileName() = 0;
    virtual TGUID GetID() = 0;
    virtual QString GetName() = 0;
    virtual QString GetInfoText2() = 0;
    virtual QString GetInfoText3() = 0;
    // -1 when the plug-in object offers its own settings window, else 0.
    virtual int HasSettings() = 0;
    virtual const std::vector<std::unique_ptr<TGlobalEvent>> &GetEvents() = 0;
    virtual void ShowSettings() = 0;
    // Fires the first event of the plug-in named Name (any letter case); 1 when one fired, else 0.
    virtual int FireEvent(const QString &Name, void *Param1, void *Param2) = 0;
};

// Answers a plug-in's request for a service interface (the host's own interface).
class IServiceProvider : public PluginAPI::IUnknown
{
public:
    virtual bool QueryService(IPlugin *Plugin, const TGUID &IID, void **Obj) = 0;
};

// A service object made for one plug-in: dropping its references when the plug-in shuts down.
class IProvider : public IServiceProvider
{
public:
    virtual void Disconnect() = 0;
};

// The host's own id of IProvider, used only between the host's objects.
constexpr TGUID IID_IProvider = {0x5E0C7A51, 0x9D2B, 0x4C6F, {0x8A, 0x31, 0x6B, 0x2D, 0x14, 0xE8, 0x90, 0x7C}};

// The named-value callback: Name (trimmed, lower case) in, the value and -1 (handled) or 0 out.
using TNamedValueResolver = std::function<void(const QString &Name, QString &Value, int &Handled)>;
using THostNotifier = std::function<void(const QString &Text)>;

class IPluginManager
{
public:
    virtual ~IPluginManager() = default;
    virtual TComPtr<IPlugin> GetPlugin(int Index) = 0;
    virtual int GetCount() = 0;
    virtual void LoadPlugin(const QString &FileName, TComPtr<IPlugin> &Plugin) = 0;
    virtual void Delete(int Index) = 0;
    virtual void LoadPlugins(const QString &Folder, const QString &Extension) = 0;
    virtual void DisablePlugin(const QString &FileName) = 0;
    virtual void EnablePlugin(const QString &FileName) = 0;
    virtual void SaveDisabledPlugins(const QString &Key) = 0;
    virtual void LoadDisabledPlugins(const QString &Key) = 0;
    virtual int IndexOf(const TGUID &ID) = 0;
    virtual void NotifyAllLoaded() = 0;
    virtual void UnloadAll() = 0;
    virtual void SetHostState(int Value) = 0;
    virtual void RegisterServiceProvider(IServiceProvider *Provider, TNamedValueResolver Resolver,
                                         THostNotifier Notifier) = 0;
    virtual int BroadcastEvent(const QString &Name, void *Param1, void *Param2) = 0;
    virtual bool CollectEvents(const QString &Name, std::vector<TCollectedEvent> &List) = 0;
};

class TPlugin;

class TPluginManager final : public IPluginManager
{
public:
    TPluginManager();
    ~TPluginManager() override;
    TPluginManager(const TPluginManager &) = delete;
    TPluginManager &operator=(const TPluginManager &) = delete;

    TComPtr<IPlugin> GetPlugin(int Index) override;
    int GetCount() override { return int(FPlugins.size()); }
    // Loads one library; Plugin is empty when the file is disabled or already loaded. Raises EPluginLoadError
    // ("[class] message") when the library failed (a duplicate id, an error raised by the plug-in).
    void LoadPlugin(const QString &FileName, TComPtr<IPlugin> &Plugin) override;
    void Delete(int Index) override;
    // Loads every file of Folder with Extension (any letter case; empty: every file), in name order; raises one
    // EPluginsLoadError for all that failed, after the scan.
    void LoadPlugins(const QString &Folder, const QString &Extension) override;
    void DisablePlugin(const QString &FileName) override;
    void EnablePlugin(const QString &FileName) override;
    // The disabled list in the settings file, section Key + "\Disabled plugins", values "Plugin0", "Plugin1" ...
    void SaveDisabledPlugins(const QString &Key) override;
    void LoadDisabledPlugins(const QString &Key) override;
    const QStringList &DisabledPlugins() const { return FDisabled; }
    int IndexOf(const TGUID &ID) override;
    // Calls every plug-in's start, first to last; a plug-in that fails is reported and the others still start.
    void NotifyAllLoaded() override;
    // Shuts every plug-in down, last to first, and releases the records (unloading the libraries).
    void UnloadAll() override;
    void SetHostState(int Value) override { FHostState = Value; }
    int HostState() const { return FHostState; }
    void RegisterServiceProvider(IServiceProvider *Provider, TNamedValueResolver Resolver,
                                 THostNotifier Notifier) override;
    int BroadcastEvent(const QString &Name, void *Param1, void *Param2) override;
    // The same with two texts, each passed as the address of a text variable.
    int BroadcastTextEvent(const QString &Name, const QString &Param1, const QString &Param2);
    bool CollectEvents(const QString &Name, std::vector<TCollectedEvent> &List) override;

    // The window whose native id GetAppHandle reports.
    void SetMainWindow(QWidget *Window);
    QWidget *MainWindow() const { return FMainWindow; }

    // Used by the records.
    bool QueryService(IPlugin *Plugin, const TGUID &IID, void **Obj);
    bool ResolveValue(const QString &Name, QString &Value);
    void Notify(const QString &Text);
    // The loaded plug-in object with this id among records other than Except (null when none).
    TPlugin *FindByID(const TGUID &ID, const TPlugin *Except) const;
    int IndexOfRecord(const TPlugin *Record) const;

private:
    bool IsDisabledOrLoaded(const QString &FileName) const;

    std::vector<TComPtr<IPlugin>> FPlugins;
    QStringList FDisabled;
    int FHostState = 1;
    std::vector<TComPtr<IServiceProvider>> FServiceProviders;
    TNamedValueResolver FResolver;
    THostNotifier FNotifier;
    QPointer<QWidget> FMainWindow;
};

// The manager of the process (made at its first use).
TPluginManager &GetPluginManager();
// True while the manager of the process exists.
bool PluginManagerExists();
// Unloads every plug-in and frees the manager (the module's end; a later GetPluginManager makes a new one).
void FreePluginManager();

} // namespace PluginManager
