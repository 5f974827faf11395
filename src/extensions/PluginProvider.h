// The base of every service object the host makes for one plug-in (menus, toolbar, queries, spreadsheets,
// windows): counted as in COM, registered with the plug-in's record so that it answers that plug-in's later requests,
// and passing every request it cannot answer to the plug-in's record.
#pragma once

#include "extensions/PluginManager.h"

namespace PluginManager
{

class TBasicProvider : public IProvider
{
public:
    TBasicProvider(TPluginManager *Manager, IPlugin *Plugin);
    TBasicProvider(const TBasicProvider &) = delete;
    TBasicProvider &operator=(const TBasicProvider &) = delete;

    // Registers the object with the plug-in's record (through IProviderRegistry).
    void Register();

    int32_t QueryInterface(const TGUID &IID, void **Obj) override;
    int32_t AddRef() override;
    int32_t Release() override;
    // Answers with the object's own interfaces only.
    bool QueryService(IPlugin *Plugin, const TGUID &IID, void **Obj) override;
    // Drops the manager and the plug-in.
    void Disconnect() override;

    TPluginManager *Manager() const { return FManager; }
    IPlugin *Plugin() const { return FPlugin.Get(); }
    int RefCount() const { return FRefCount; }

    // Frees every object the provider made (releasing the plug-in handlers they hold).
    virtual void ReleaseObjects() {}
    // Frees the objects of every provider still alive that was made for Origin: called before Origin's library is
    // unloaded, so that nothing the host keeps can call into unloaded code.
    static void ReleaseObjectsOf(const IPlugin *Origin);
    // The live provider whose IProvider interface is Interface; null for anything else.
    static TBasicProvider *FindLive(const void *Interface);

protected:
    virtual ~TBasicProvider();
    // The object's own interface for IID (IUnknown and the service interface), null when it has none.
    virtual void *OwnInterface(const TGUID &IID) = 0;

private:
    TPluginManager *FManager;
    TComPtr<IPlugin> FPlugin;
    const IPlugin *FOrigin;
    int FRefCount = 0;
};

// A provider of one service interface TService (IMenuProvider, IDBQueryProvider ...).
template <class TService> class TServiceProvider : public TBasicProvider, public TService
{
public:
    TServiceProvider(TPluginManager *Manager, IPlugin *Plugin, const TGUID &ServiceIID)
        : TBasicProvider(Manager, Plugin), FServiceIID(ServiceIID)
    {
    }

    int32_t QueryInterface(const TGUID &IID, void **Obj) override { return TBasicProvider::QueryInterface(IID, Obj); }
    int32_t AddRef() override { return TBasicProvider::AddRef(); }
    int32_t Release() override { return TBasicProvider::Release(); }

    TService *Service() { return static_cast<TService *>(this); }

protected:
    void *OwnInterface(const TGUID &IID) override
    {
        if (IID == FServiceIID || IID == PluginAPI::IID_IUnknown)
            return static_cast<TService *>(this);
        return nullptr;
    }

private:
    TGUID FServiceIID;
};

// Makes a provider of kind T for a plug-in, registers it and returns its service interface with one reference for
// the caller.
template <class T> void *NewServiceProvider(TPluginManager *Manager, IPlugin *Plugin)
{
    auto *provider = new T(Manager, Plugin);
    provider->AddRef();
    provider->Register();
    return provider->Service();
}

} // namespace PluginManager
