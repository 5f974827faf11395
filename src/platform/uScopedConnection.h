// A signal connection that ends with the object holding it, before that object's base classes are destroyed.
#pragma once

#include <QMetaObject>
#include <QObject>

// Qt ends the connections of an object only in QObject's destructor, the last of its base classes to go. A signal of
// the whole application (focus changes, the application's state) that fires while a window is being destroyed, as
// closing it moves the focus, would still run a lambda on the half-destroyed object. Held as the object's last member,
// this connection ends right after the object's own destructor, before any base class goes.
class TScopedConnection
{
public:
    TScopedConnection() = default;
    explicit TScopedConnection(QMetaObject::Connection Connection) : FConnection(std::move(Connection)) {}
    ~TScopedConnection() { QObject::disconnect(FConnection); }
    TScopedConnection(const TScopedConnection &) = delete;
    TScopedConnection &operator=(const TScopedConnection &) = delete;
    TScopedConnection &operator=(QMetaObject::Connection Connection)
    {
        QObject::disconnect(FConnection);
        FConnection = std::move(Connection);
        return *this;
    }

private:
    QMetaObject::Connection FConnection;
};
