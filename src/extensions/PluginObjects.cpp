// The registry of objects handed to plug-ins and the guard around calls into plug-in code.
#include "extensions/PluginObjects.h"

#include "extensions/PluginText.h"
#include "platform/uExceptionHandler.h"
#include "platform/uPlatform.h"

#include <QHash>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace
{

// Maps each exposed interface address to the object behind it. An object has one entry per
// interface, because its base subobjects sit at different addresses. As a local static the table
// is built on first use.
QHash<const void *, TPluginObject *> &Registry()
{
    static QHash<const void *, TPluginObject *> registry;
    return registry;
}

// A demangled type name without its namespaces and template arguments' qualifiers at the front.
QString PlainTypeName(const std::type_info *Type)
{
    if (!Type)
        return QString();
    // The demangler returns a buffer from malloc, hence std::free as the deleter; when it fails,
    // the raw name is used.
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(Type->name(), nullptr, nullptr, &status),
                                                      std::free);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled.get() : Type->name());
    const int templateStart = name.indexOf(QLatin1Char('<'));
    // The search for the last separator starts at the first '<', so "A::B<C::D>" gives "B<C::D>"
    // and not "D>".
    const int separator = name.lastIndexOf(QStringLiteral("::"), templateStart < 0 ? -1 : templateStart);
    return separator < 0 ? name : name.mid(separator + 2);
}

} // namespace

TPluginObject::~TPluginObject()
{
    // The derived parts are already destroyed here; the stored addresses serve only as lookup
    // keys.
    Withdraw();
}

void TPluginObject::Expose(const void *Interface)
{
    if (!Interface)
        return;
    // Inserting an address that is already present replaces its owner.
    Registry().insert(Interface, this);
    FInterfaces.push_back(Interface);
}

void TPluginObject::Withdraw()
{
    // Erases an entry only while it still names this object, so an address since exposed by
    // another object stays registered. A second call finds an empty list and does nothing.
    for (const void *i : FInterfaces) {
        auto it = Registry().find(i);
        if (it != Registry().end() && it.value() == this)
            Registry().erase(it);
    }
    FInterfaces.clear();
}

// Interface is only compared as an address and never dereferenced, so a stale or foreign pointer
// can be looked up.
TPluginObject *FindPluginObject(const void *Interface)
{
    return Interface ? Registry().value(Interface, nullptr) : nullptr;
}

QString CurrentExceptionClassName()
{
    return PlainTypeName(abi::__cxa_current_exception_type());
}

QString CurrentExceptionMessage()
{
    try {
        // Rethrows the current exception to sort it by type. Without one being handled, this
        // statement ends the program.
        throw;
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

void ReportPluginException(const QString &Context) noexcept
{
    // The function is noexcept, so an exception from building or handling the report must stop
    // here or the program would terminate.
    try {
        // The three texts go in with one arg call, so a "%1" inside a message is not taken for a
        // placeholder.
        QString text = QStringLiteral("Ошибка в плагине (%1): [%2] %3")
                           .arg(Context, CurrentExceptionClassName(), CurrentExceptionMessage());
        DebugOutput(text);
        // The plug-in's own exception object is never kept: its type may live in a library that is unloaded soon.
        HandleException(std::make_exception_ptr(Exception(text)));
    } catch (...) {
    }
}

void FireNotifyEvent(const TPluginRef<PluginAPI::INotifyEvent> &Handler, PluginAPI::IUnknown *Sender,
                     const QString &EventName)
{
    if (!Handler)
        return;
    // Handler may refer to a variable that the plug-in reassigns during the call; this copy holds
    // its own reference.
    TPluginRef<PluginAPI::INotifyEvent> keep(Handler);
    PluginAPI::TOleStr name;
    *name.Place() = StringToOle(EventName);
    CallPlugin(QStringLiteral("Notify \"%1\"").arg(EventName),
               [&]() PLUGIN_INTERFACE_CALL { keep.Get()->Notify(Sender, name); });
}
