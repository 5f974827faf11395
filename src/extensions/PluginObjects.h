// The host's side of the plug-in boundary: the registry of every object handed to plug-ins (so an interface a
// plug-in gives back is recognised, or refused, without calling into it), the errors raised into plug-ins, and the
// guard around every call from the host into plug-in code.
#pragma once

#include "extensions/PluginAPI.h"
#include "platform/uExceptions.h"

#include <QString>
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

// Class name of the exception being handled (without namespaces; "" when none); call inside a catch block.
QString CurrentExceptionClassName();
// Message of the exception being handled: Message() of the program's exceptions, what() of others, empty else.
QString CurrentExceptionMessage();
// Reports the exception being handled, raised by plug-in code during Context, through the program's error handler;
// never throws. Call inside a catch block.
void ReportPluginException(const QString &Context) noexcept;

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
        if (Object && !CallPlugin(QStringLiteral("AddRef"), [&] { Object->AddRef(); }))
            Object = nullptr;
        T *old = FObject;
        FObject = Object;
        if (old)
            CallPlugin(QStringLiteral("Release"), [&] { old->Release(); });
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
