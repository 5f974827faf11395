// The program's store of named resources compiled into it: data registered under a name and a type ("PNG") at
// start-up and looked up by name without regard to ASCII letter case.
#pragma once

#include <QByteArray>
#include <QString>

// Registers Data under Name and Type; the same name and type registered again replace the older data.
void RegisterNamedResource(const QString &Name, const QString &Type, const QByteArray &Data);
// The data registered under Name (ASCII letter case ignored) and Type; false when there is none.
bool FindNamedResource(const QString &Name, const QString &Type, QByteArray &Data);
// Forgets every registration (for tests).
void ClearNamedResources();
