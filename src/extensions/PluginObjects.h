// The host's side of the plug-in boundary: the registry of every object handed to plug-ins (so an interface a
// plug-in gives back is recognised, or refused, without calling into it), the errors raised into plug-ins, and the
// guard around every call from the host into plug-in code.
#pragma once

#include "extensions/PluginAPI.h"
#include "platform/uExceptions.h"

#include <QString>
#include <memory>
#include <typeinfo>
#include <vector>

// An object of the wrong kind handed back by a plug-in (the platform's invalid-type-cast error).
class EInvalidCast : public Exception
{
public:
    EInvalidCast() : Exception(QStringLiteral("Invalid type cast")) {}
    using Exception::Exception;
};

// A resource that a plug-in library does not hold.
class EResNotFound : public Exception
{
public:
    using Exception::Exception;
};

// A property that an object does not publish, or a value it cannot take.
class EPropertyError : public Exception
{
public:
    using Exception::Exception;
};

// An object the host hands to plug-ins. Each interface pointer the object gives out is registered, so that
// HostObjectCast recognises it when a plug-in gives it back; the object leaves the registry when it is destroyed
// or withdrawn.
class TPluginObject
{
public:
    TPluginObject() = default;
    virtual ~TPluginObject();
    TPluginObject(const TPluginObject &) = delete;
    TPluginObject &operator=(const TPluginObject &) = delete;

    // True while the object is registered (not destroyed or withdrawn).
    bool Registered() const { return !FInterfaces.empty(); }

protected:
    // Registers an interface pointer of this object.
    void Expose(const void *Interface);
    // Takes the object out of the registry at once (before it is destroyed later).
    void Withdraw();

private:
    std::vector<const void *> FInterfaces;
};

// An object a service hands to a plug-in through interface I (a query, a spreadsheet, a menu item ...): it answers
// I, IObjectAccess and IUnknown, is not counted (AddRef and Release return -1) and is registered while it lives, so
// that HostObjectCast recognises it when the plug-in gives it back.
template <class I> class TPluginInterfaceObject : public TPluginObject, public I, public PluginAPI::IObjectAccess
{
public:
    explicit TPluginInterfaceObject(const PluginAPI::TGUID &IID) : FIID(IID)
    {
        Expose(static_cast<I *>(this));
        Expose(static_cast<PluginAPI::IObjectAccess *>(this));
    }

    int32_t QueryInterface(const PluginAPI::TGUID &IID, void **Obj) override
    {
        if (!Obj)
            return PluginAPI::E_NOINTERFACE;
        if (IID == FIID || IID == PluginAPI::IID_IUnknown)
            *Obj = static_cast<I *>(this);
        else if (IID == PluginAPI::IID_IObjectAccess)
            *Obj = static_cast<PluginAPI::IObjectAccess *>(this);
        else
            *Obj = nullptr;
        return *Obj ? PluginAPI::S_OK : PluginAPI::E_NOINTERFACE;
    }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void *GetObject() override { return static_cast<TPluginObject *>(this); }

    I *Interface() { return static_cast<I *>(this); }

private:
    PluginAPI::TGUID FIID;
};

// The registered host object behind an interface pointer; null when the pointer is no live host object.
TPluginObject *FindPluginObject(const void *Interface);

// The host object of kind T behind an interface a plug-in handed back; raises EInvalidCast for a null pointer, an
// unknown one or an object of another kind.
template <class T> T *HostObjectCast(const void *Interface)
{
    T *object = dynamic_cast<T *>(FindPluginObject(Interface));
    if (!object)
        throw EInvalidCast();
    return object;
}

// The objects one service provider handed out, in the order made; freed last first when the provider goes.
template <class T> class TOwnedObjects
{
public:
    TOwnedObjects() = default;
    ~TOwnedObjects() { Clear(); }
    TOwnedObjects(const TOwnedObjects &) = delete;
    TOwnedObjects &operator=(const TOwnedObjects &) = delete;

    T *Add(std::unique_ptr<T> Item)
    {
        FItems.push_back(std::move(Item));
        return FItems.back().get();
    }
    // Forgets and frees Item; false when it is not listed here.
    bool Free(T *Item)
    {
        for (auto it = FItems.begin(); it != FItems.end(); ++it)
            if (it->get() == Item) {
                std::unique_ptr<T> item = std::move(*it);
                FItems.erase(it);
                return true;
            }
        return false;
    }
    void Clear()
    {
        while (!FItems.empty()) {
            std::unique_ptr<T> last = std::move(FItems.back());
            FItems.pop_back();
        }
    }
    int Count() const { return int(FItems.size()); }
    T *At(int Index) const { return Index >= 0 && Index < Count() ? FItems[std::size_t(Index)].get() : nullptr; }

private:
    std::vector<std::unique_ptr<T>> FItems;
};

// Takes a host object of kind T from the plug-in's variable Place (clearing it) for a release or remove call;
// raises EInvalidCast for a missing place or an object that is not a live T.
template <class T, class I> T *TakeHostObject(I **Place)
{
    if (!Place)
        throw EInvalidCast();
    T *object = HostObjectCast<T>(*Place);
    *Place = nullptr;
    return object;
}

// Class name of the exception being handled (without namespaces; "" when none); call inside a catch block.
QString CurrentExceptionClassName();
// Message of the exception being handled: Message() of the program's exceptions, what() of others, empty else.
QString CurrentExceptionMessage();
// Reports the exception being handled, raised by plug-in code during Context, through the program's error handler;
// never throws. Call inside a catch block.
void ReportPluginException(const QString &Context) noexcept;

// Marks a function or lambda that calls a plug-in's interface. A plug-in written in plain C builds its method tables
// by hand, without the type information a C++ table carries, so UndefinedBehaviorSanitizer's check of the object's
// dynamic type (vptr) would report every such call; the call itself is the binary interface, not a fault.
#if defined(__GNUC__)
#define PLUGIN_INTERFACE_CALL __attribute__((no_sanitize("vptr")))
#else
#define PLUGIN_INTERFACE_CALL
#endif

// Runs a call into plug-in code; an exception that leaves it is reported and swallowed. False when it failed.
template <class F> bool CallPlugin(const QString &Context, F &&Call) noexcept
{
    try {
        Call();
        return true;
    } catch (...) {
        ReportPluginException(Context);
        return false;
    }
}

// A counted reference to a plug-in's object (an event handler) whose AddRef and Release are guarded.
template <class T> class TPluginRef
{
public:
    TPluginRef() = default;
    explicit TPluginRef(T *Object) { Assign(Object); }
    ~TPluginRef() { Reset(); }
    TPluginRef(const TPluginRef &Other) { Assign(Other.FObject); }
    TPluginRef &operator=(const TPluginRef &Other)
    {
        if (this != &Other) {
            TPluginRef copy(Other);
            std::swap(FObject, copy.FObject);
        }
        return *this;
    }

    void Assign(T *Object)
    {
        if (Object && !CallPlugin(QStringLiteral("AddRef"), [&]() PLUGIN_INTERFACE_CALL { Object->AddRef(); }))
            Object = nullptr;
        T *old = FObject;
        FObject = Object;
        if (old)
            CallPlugin(QStringLiteral("Release"), [&]() PLUGIN_INTERFACE_CALL { old->Release(); });
    }
    void Reset() { Assign(nullptr); }
    T *Get() const { return FObject; }
    explicit operator bool() const { return FObject != nullptr; }

private:
    T *FObject = nullptr;
};

// Calls a plug-in's event handler with Sender and the event name, guarded; a null handler does nothing. The handler
// stays alive during the call even if the plug-in replaces it meanwhile.
void FireNotifyEvent(const TPluginRef<PluginAPI::INotifyEvent> &Handler, PluginAPI::IUnknown *Sender,
                     const QString &EventName);
