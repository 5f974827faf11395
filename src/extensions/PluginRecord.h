// One plug-in library in the host: its library handle and entry points, the plug-in object it made, its id and
// texts, its service objects and named events. The record is also the host object the plug-in receives
// (IPluginHost, IPluginList, IPluginShutdown, IProviderRegistry).
#pragma once

#include "extensions/PluginManager.h"
#include "extensions/PluginObjects.h"

namespace PluginManager
{

class TPlugin final : public IPlugin,
                      public PluginAPI::IPluginHost,
                      public PluginAPI::IPluginList,
                      public PluginAPI::IPluginShutdown,
                      public PluginAPI::IProviderRegistry
{
public:
    TPlugin(TPluginManager *Manager, const QString &FileName);
    TPlugin(const TPlugin &) = delete;
    TPlugin &operator=(const TPlugin &) = delete;

    // Loads the library and makes the plug-in object. A file that is no library, or a library without the create
    // entry point, leaves an empty record (no error). Raises for a duplicate id, a plug-in object that is missing
    // and any error the plug-in raises.
    void Load();

    // IUnknown (one counter for every interface of the record)
    int32_t QueryInterface(const TGUID &IID, void **Obj) override;
    int32_t AddRef() override;
    int32_t Release() override;

    // host-side IPlugin
    int GetIndex() override;
    void *GetLibraryHandle() override { return FLibrary; }
    QString GetFileName() override { return FFileName; }
    TGUID GetID() override { return FID; }
    QString GetName() override { return FName; }
    QString GetInfoText2() override { return FText2; }
    QString GetInfoText3() override { return FText3; }
    int HasSettings() override;
    const std::vector<std::unique_ptr<TGlobalEvent>> &GetEvents() override { return FEvents; }
    void ShowSettings() override;
    int FireEvent(const QString &Name, void *Param1, void *Param2) override;

    // IPluginHost
    int32_t GetHostState() override;
    uintptr_t GetAppHandle() override;
    void *GetApplication() override;
    void ProcessMessages() override;
    int32_t GetHostValue(PluginAPI::BSTR Name, PluginAPI::BSTR *Result) override;
    void RegisterEvent(PluginAPI::BSTR Name, PluginAPI::IGlobalEventHandler *Handler) override;
    void WriteSetting(TGUID ID, PluginAPI::BSTR Name, PluginAPI::BSTR Value) override;
    void ReadSetting(PluginAPI::BSTR *Result, TGUID ID, PluginAPI::BSTR Name, PluginAPI::BSTR Default) override;
    void NotifyHost(PluginAPI::BSTR Text) override;
    void RegisterEventEx(PluginAPI::BSTR Name, PluginAPI::BSTR Text1, PluginAPI::BSTR Text2,
                         PluginAPI::IGlobalEventHandler *Handler) override;

    // IPluginList
    int32_t GetPluginCount() override;
    void GetPluginByIndex(PluginAPI::IPlugin **Result, int32_t Index) override;

    // IPluginShutdown: the host's shut-down of this plug-in: its service objects disconnect (last registered
    // first), the plug-in object's own shut-down runs, and the plug-in object is released.
    void Shutdown() override;

    // IProviderRegistry
    void RegisterProvider(PluginAPI::IUnknown *Provider) override;

    // The plug-in object (null for an empty record).
    PluginAPI::IPlugin *PluginObject() const { return FPluginObject; }
    bool Loaded() const { return FPluginObject != nullptr; }
    // The manager forgets the record (it is no longer listed).
    void DetachManager() { FManager = nullptr; }

private:
    ~TPlugin();
    // Asks the plug-in object itself for an interface (guarded; null when it has none).
    void *QueryPluginObject(const TGUID &IID);

    TPluginManager *FManager;
    QString FFileName;
    void *FLibrary = nullptr;
    PluginAPI::TPluginCreate FCreate = nullptr;
    PluginAPI::TPluginDestroy FDestroy = nullptr;
    PluginAPI::IPlugin *FPluginObject = nullptr; // one reference while set
    TGUID FID{};
    QString FName;
    QString FText2;
    QString FText3;
    std::vector<TComPtr<IProvider>> FServices;
    std::vector<std::unique_ptr<TGlobalEvent>> FEvents;
    int FRefCount = 0;
    bool FInPluginQuery = false;
};

} // namespace PluginManager
