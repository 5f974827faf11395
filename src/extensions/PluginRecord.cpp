// One plug-in library in the host, and the host object that plug-in receives.
#include "extensions/PluginRecord.h"

#include "core/uAppEnv.h"
#include "core/uSettingsKeys.h"
#include "extensions/PluginProvider.h"
#include "extensions/PluginText.h"
#include "platform/uPlatform.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <dlfcn.h>

using namespace PluginAPI;

namespace PluginManager
{

namespace
{

// The text results of a plug-in object's method.
PLUGIN_INTERFACE_CALL QString PluginText(PluginAPI::IPlugin *Object, void (PluginAPI::IPlugin::*Method)(BSTR *))
{
    TOleStr text;
    (Object->*Method)(text.Place());
    return OleToString(text);
}

} // namespace

TPlugin::TPlugin(TPluginManager *Manager, const QString &FileName) : FManager(Manager), FFileName(FileName) {}

// Tears the plug-in down from the outside in: events, service objects, the plug-in object,
// handed-out host objects, the library's own destroy function, and last the library. Each of the
// earlier steps can run plug-in code, so dlclose has to stay at the end.
TPlugin::~TPlugin()
{
    // Calls into the plug-in below may take and drop references to this record: keep it from reaching 0 again.
    FRefCount += 1 << 20;
    DebugOutput(QStringLiteral("TPlugin.Destroy: ") + QFileInfo(FFileName).fileName());
    FEvents.clear();
    // After an earlier Shutdown this call finds no services and no plug-in object, and does
    // nothing.
    Shutdown();
    // Objects of service providers that the plug-in still holds must not outlive its library.
    TBasicProvider::ReleaseObjectsOf(this);
    // The entry point is kept as soon as dlsym finds it, so it also runs for a record whose Load
    // stopped later on.
    if (FDestroy) {
        const PluginAPI::TPluginDestroy destroy = FDestroy;
        CallPlugin(QStringLiteral("Velmora8PluginDestroy"), [&]() PLUGIN_INTERFACE_CALL { destroy(); });
    }
    if (FLibrary)
        dlclose(FLibrary);
}

// Calls the create function and the plug-in object directly rather than through CallPlugin, so an
// error raised there reaches the caller. Whatever was opened before an early return or an
// exception stays in the fields, and the destructor gives it back.
PLUGIN_INTERFACE_CALL void TPlugin::Load()
{
    DebugOutput(QStringLiteral("TPlugin.Create: ") + QFileInfo(FFileName).fileName());
    // A path with a folder is never searched for along the library path.
    const QString path = QFileInfo(FFileName).absoluteFilePath();
    // RTLD_NOW makes a library with unresolved functions fail here and not in the middle of a
    // later call; RTLD_LOCAL keeps its symbols from serving libraries loaded after it.
    FLibrary = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!FLibrary) {
        // dlerror may return null, hence the fallback to an empty text.
        const char *error = dlerror();
        DebugOutput(QStringLiteral("TPlugin.Create: not a library: ") + QString::fromLocal8Bit(error ? error : ""));
        return;
    }
    FDestroy = reinterpret_cast<PluginAPI::TPluginDestroy>(dlsym(FLibrary, PluginDestroyName));
    FCreate = reinterpret_cast<PluginAPI::TPluginCreate>(dlsym(FLibrary, PluginCreateName));
    if (!FCreate) {
        DebugOutput(QStringLiteral("TPlugin.Create: no entry point Velmora8PluginCreate"));
        return;
    }

    PluginAPI::IPlugin *object = nullptr;
    // The cast picks the IPluginHost part of this object, whose address differs from that of the
    // other interfaces. The plug-in may already call the host from inside this function, while
    // FPluginObject is still null.
    FCreate(&object, static_cast<IPluginHost *>(this));
    if (!object)
        throw EPluginLoadError(QStringLiteral("Плагин не создал свой объект."));
    // Stored before the checks below that can throw, so that the destructor releases the object of
    // a refused duplicate too.
    FPluginObject = object;

    TGUID id{};
    FPluginObject->GetID(&id);
    if (FManager) {
        if (TPlugin *loaded = FManager->FindByID(id, this)) {
            const QString name = PluginText(FPluginObject, &PluginAPI::IPlugin::GetName);
            throw EDuplicatePluginError(QStringLiteral("Повторная попытка загрузки плагина.\r\n"
                                                       "ID: %1; Name: %2;\r\n"
                                                       "File name 1: %3\r\n"
                                                       "File name 2: %4")
                                            .arg(GuidToText(id), name, loaded->FFileName, FFileName));
        }
    }
    // Id and texts are taken over only after the duplicate check; a refused record keeps its zero
    // id and empty name.
    FID = id;
    FName = PluginText(FPluginObject, &PluginAPI::IPlugin::GetName);
    FText2 = PluginText(FPluginObject, &PluginAPI::IPlugin::GetInfoText2);
    FText3 = PluginText(FPluginObject, &PluginAPI::IPlugin::GetInfoText3);
}

// Looks in a fixed order: the record's own interfaces, the plug-in object, this plug-in's
// services, then the manager. The host's ids come first, so a plug-in object cannot answer for
// them. IID_IPluginShutdown asked here therefore gives the host's shut-down; the plug-in's own is
// reached through QueryPluginObject.
int32_t TPlugin::QueryInterface(const TGUID &IID, void **Obj)
{
    if (!Obj)
        return E_NOINTERFACE;
    *Obj = nullptr;
    // Obj is untyped, so each id needs the cast to its own base. IUnknown shares the IPluginHost
    // address, which gives the record one identity.
    if (IID == IID_IUnknown || IID == IID_IPluginHost)
        *Obj = static_cast<IPluginHost *>(this);
    else if (IID == IID_IPluginList)
        *Obj = static_cast<IPluginList *>(this);
    else if (IID == IID_IPluginShutdown)
        *Obj = static_cast<IPluginShutdown *>(this);
    else if (IID == IID_IProviderRegistry)
        *Obj = static_cast<IProviderRegistry *>(this);
    if (*Obj) {
        AddRef();
        return S_OK;
    }
    // No AddRef here: the plug-in object's QueryInterface has already counted the reference that
    // goes to the caller.
    if ((*Obj = QueryPluginObject(IID)))
        return S_OK;
    // A service that reports success but leaves null is passed over, and the search goes on.
    for (const auto &service : FServices)
        if (service->QueryService(this, IID, Obj) && *Obj)
            return S_OK;
    if (FManager && FManager->QueryService(this, IID, Obj) && *Obj)
        return S_OK;
    *Obj = nullptr;
    return E_NOINTERFACE;
}

void *TPlugin::QueryPluginObject(const TGUID &IID)
{
    // A plug-in object that passes requests it does not know back to its host would otherwise loop for ever.
    if (!FPluginObject || FInPluginQuery)
        return nullptr;
    // While this is set, a request the plug-in object hands back to the host gets null from here,
    // and QueryInterface goes on to the services and the manager.
    FInPluginQuery = true;
    void *obj = nullptr;
    // Preset to a refusal, so a call that does not complete counts as "no such interface".
    int32_t result = E_NOINTERFACE;
    CallPlugin(QStringLiteral("QueryInterface"),
               [&]() PLUGIN_INTERFACE_CALL { result = FPluginObject->QueryInterface(IID, &obj); });
    FInPluginQuery = false;
    return result == S_OK ? obj : nullptr;
}

int32_t TPlugin::AddRef()
{
    return ++FRefCount;
}

// A new record starts at 0 and belongs to nobody until the first AddRef. The count is copied to a
// local because the fields are gone after the delete.
int32_t TPlugin::Release()
{
    const int count = --FRefCount;
    if (count == 0)
        delete this;
    return count;
}

int TPlugin::GetIndex()
{
    return FManager ? FManager->IndexOf(FID) : -1;
}

// Returns -1 for yes and 0 for no. The interface is requested only to see whether it exists, so
// its reference goes back at once.
int TPlugin::HasSettings()
{
    void *settings = QueryPluginObject(IID_IPluginSettings);
    if (!settings)
        return 0;
    CallPlugin(QStringLiteral("Release"),
               [&]() PLUGIN_INTERFACE_CALL { static_cast<IPluginSettings *>(settings)->Release(); });
    return -1;
}

void TPlugin::ShowSettings()
{
    auto *settings = static_cast<IPluginSettings *>(QueryPluginObject(IID_IPluginSettings));
    if (!settings)
        return;
    CallPlugin(QStringLiteral("ShowSettings"), [&]() PLUGIN_INTERFACE_CALL { settings->ShowSettings(); });
    CallPlugin(QStringLiteral("Release"), [&]() PLUGIN_INTERFACE_CALL { settings->Release(); });
}

// Runs the first event whose name matches without regard to case; a later registration of the same
// name is not reached. Returns 1 once a handler was called, whatever came of the call, and 0 for
// an unknown name or an event without handler.
int TPlugin::FireEvent(const QString &Name, void *Param1, void *Param2)
{
    for (const auto &event : FEvents) {
        if (event->Name.compare(Name, Qt::CaseInsensitive) != 0)
            continue;
        if (!event->Handler)
            return 0;
        // The handler receives the name as it was registered, not as the caller spelled it.
        TOleStr name;
        *name.Place() = StringToOle(event->Name);
        IGlobalEventHandler *handler = event->Handler;
        CallPlugin(QStringLiteral("OnEvent \"%1\"").arg(Name),
                   [&]() PLUGIN_INTERFACE_CALL { handler->OnEvent(name, nullptr, Param1, Param2); });
        return 1;
    }
    return 0;
}

int32_t TPlugin::GetHostState()
{
    return FManager ? FManager->HostState() : 0;
}

// effectiveWinId gives the window's existing native handle without forcing a new one to be made,
// as winId would. 0 means there is no main window.
uintptr_t TPlugin::GetAppHandle()
{
    QWidget *window = FManager ? FManager->MainWindow() : nullptr;
    return window ? uintptr_t(window->effectiveWinId()) : 0;
}

void *TPlugin::GetApplication()
{
    return QCoreApplication::instance();
}

// Other events, and with them further calls into this record, can run before this returns.
void TPlugin::ProcessMessages()
{
    QCoreApplication::processEvents();
}

// Names are matched trimmed and in lower case, so " Shop " asks for "shop". For an unknown name
// Result is left untouched.
int32_t TPlugin::GetHostValue(BSTR Name, BSTR *Result)
{
    QString value;
    if (!FManager || !FManager->ResolveValue(OleToString(Name).trimmed().toLower(), value))
        return BoolFalse;
    SetOleResult(Result, value);
    return BoolTrue;
}

void TPlugin::RegisterEvent(BSTR Name, IGlobalEventHandler *Handler)
{
    RegisterEventEx(Name, nullptr, nullptr, Handler);
}

// Appends without looking for an equal name, so the order of registration decides which handler
// FireEvent finds. Null texts become empty.
void TPlugin::RegisterEventEx(BSTR Name, BSTR Text1, BSTR Text2, IGlobalEventHandler *Handler)
{
    auto event = std::make_unique<TGlobalEvent>();
    event->Handler = Handler;
    event->Name = OleToString(Name);
    event->Text1 = OleToString(Text1);
    event->Text2 = OleToString(Text2);
    FEvents.push_back(std::move(event));
}

// The key is built from the 32 digits of the id and the setting's name; ReadSetting must build it
// the same way to find the value.
void TPlugin::WriteSetting(TGUID ID, BSTR Name, BSTR Value)
{
    ConfigWriteString(PluginSettingKey(PluginIdKey(ID), OleToString(Name)), OleToString(Value));
}

void TPlugin::ReadSetting(BSTR *Result, TGUID ID, BSTR Name, BSTR Default)
{
    SetOleResult(Result, ConfigReadString(PluginSettingKey(PluginIdKey(ID), OleToString(Name)), OleToString(Default)));
}

void TPlugin::NotifyHost(BSTR Text)
{
    if (FManager)
        FManager->Notify(OleToString(Text));
}

int32_t TPlugin::GetPluginCount()
{
    return FManager ? FManager->GetCount() : 0;
}

// The caller receives a counted reference and has to release it. The result is null for an index
// outside 0 to count - 1, for an empty record and when AddRef fails.
void TPlugin::GetPluginByIndex(PluginAPI::IPlugin **Result, int32_t Index)
{
    if (!Result)
        return;
    *Result = nullptr;
    if (!FManager || Index < 0 || Index >= FManager->GetCount())
        return;
    auto *record = static_cast<TPlugin *>(FManager->GetPlugin(Index).Get());
    if (record && record->FPluginObject) {
        PluginAPI::IPlugin *object = record->FPluginObject;
        if (CallPlugin(QStringLiteral("AddRef"), [&]() PLUGIN_INTERFACE_CALL { object->AddRef(); }))
            *Result = object;
    }
}

void TPlugin::Shutdown()
{
    // The service objects drop their references, the last registered first.
    while (!FServices.empty()) {
        // Taken off the list before Disconnect, so a call that comes back into the record no
        // longer meets this service; the local reference keeps it alive until the end of the pass.
        TComPtr<IProvider> service = std::move(FServices.back());
        FServices.pop_back();
        service->Disconnect();
    }
    if (!FPluginObject)
        return;
    if (auto *shutdown = static_cast<IPluginShutdown *>(QueryPluginObject(IID_IPluginShutdown))) {
        CallPlugin(QStringLiteral("Shutdown"), [&]() PLUGIN_INTERFACE_CALL { shutdown->Shutdown(); });
        CallPlugin(QStringLiteral("Release"), [&]() PLUGIN_INTERFACE_CALL { shutdown->Release(); });
    }
    // The field is cleared before the release, so calls the plug-in makes while its object goes
    // away see an empty record.
    PluginAPI::IPlugin *object = FPluginObject;
    FPluginObject = nullptr;
    CallPlugin(QStringLiteral("Release"), [&]() PLUGIN_INTERFACE_CALL { object->Release(); });
}

// The list holds a reference to the service until Shutdown, which relies on the order of
// registration kept here.
void TPlugin::RegisterProvider(PluginAPI::IUnknown *Provider)
{
    // Only the host's own service objects register here; any other object is ignored without calling into it.
    if (TBasicProvider *provider = TBasicProvider::FindLive(Provider))
        FServices.push_back(TComPtr<IProvider>(provider));
}

} // namespace PluginManager
