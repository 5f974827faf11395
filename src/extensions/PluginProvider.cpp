// The base of the host's service objects.
#include "extensions/PluginProvider.h"

#include "extensions/PluginObjects.h"

#include <algorithm>

namespace PluginManager
{

namespace
{

// Every provider alive, for the clean-up before a library is unloaded (main thread only).
std::vector<TBasicProvider *> &LiveProviders()
{
    static std::vector<TBasicProvider *> list;
    return list;
}

} // namespace

TBasicProvider::TBasicProvider(TPluginManager *Manager, IPlugin *Plugin)
    : FManager(Manager), FPlugin(Plugin), FOrigin(Plugin)
{
    // Each provider enters the live list on construction and leaves it in the destructor, so
    // ReleaseObjectsOf and FindLive meet no destroyed entries there.
    LiveProviders().push_back(this);
}

TBasicProvider::~TBasicProvider()
{
    auto &list = LiveProviders();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Call it while holding a reference, as NewServiceProvider does. The count starts at 0, so a
// balanced AddRef and Release during registration would otherwise delete the object.
void TBasicProvider::Register()
{
    if (!FPlugin)
        return;
    void *registry = nullptr;
    if (FPlugin->QueryInterface(PluginAPI::IID_IProviderRegistry, &registry) == PluginAPI::S_OK && registry) {
        auto *r = static_cast<PluginAPI::IProviderRegistry *>(registry);
        r->RegisterProvider(static_cast<IProvider *>(this));
        r->Release();
    }
}

int32_t TBasicProvider::QueryInterface(const TGUID &IID, void **Obj)
{
    if (!Obj)
        return PluginAPI::E_NOINTERFACE;
    *Obj = OwnInterface(IID);
    if (!*Obj && (IID == IID_IProvider))
        *Obj = static_cast<IProvider *>(this);
    if (*Obj) {
        // The reference belongs to the caller. On the path through the record below, counting is
        // left to the record.
        AddRef();
        return PluginAPI::S_OK;
    }
    // Every other request goes to the plug-in's record, so a plug-in reaches every service from any service object.
    if (FPlugin)
        return FPlugin->QueryInterface(IID, Obj);
    return PluginAPI::E_NOINTERFACE;
}

int32_t TBasicProvider::AddRef()
{
    return ++FRefCount;
}

int32_t TBasicProvider::Release()
{
    // The count is copied to a local because the members are gone after the deletion.
    const int count = --FRefCount;
    if (count == 0)
        delete this;
    return count;
}

// Unlike QueryInterface, it never passes the request on to the plug-in's record, so a record that
// asks its providers does not get its own question back.
bool TBasicProvider::QueryService(IPlugin *, const TGUID &IID, void **Obj)
{
    *Obj = OwnInterface(IID);
    if (!*Obj)
        return false;
    AddRef();
    return true;
}

void TBasicProvider::Disconnect()
{
    // FOrigin is kept, so ReleaseObjectsOf still finds this provider after the disconnection. It
    // is only compared, never dereferenced.
    FManager = nullptr;
    FPlugin.Reset();
}

void TBasicProvider::ReleaseObjectsOf(const IPlugin *Origin)
{
    // Loops over a copy, since a provider created during the loop would change the live list and
    // invalidate its iterators.
    const std::vector<TBasicProvider *> list = LiveProviders();
    for (TBasicProvider *provider : list)
        if (provider->FOrigin == Origin)
            provider->ReleaseObjects();
}

TBasicProvider *TBasicProvider::FindLive(const void *Interface)
{
    // Compares addresses without calling into Interface, so an unknown pointer simply gives null.
    for (TBasicProvider *provider : LiveProviders())
        if (static_cast<const IProvider *>(provider) == Interface)
            return provider;
    return nullptr;
}

} // namespace PluginManager
