// Properties and methods of the program's objects by name, for plug-ins: the bounds, states, hint, tag and docking
// every control has, then the properties and invokable methods a class declares, looked up without regard to
// letter case. Texts, ordinal values (integers, booleans as 0/1, enumerations by position) and enumeration names.
#pragma once

#include <QString>
#include <QVariant>

class QObject;

namespace PluginProperties
{

// The property's text; raises EPropertyError when Target has no such property.
QString GetText(QObject *Target, const QString &Name);
void SetText(QObject *Target, const QString &Name, const QString &Value);
// The property's ordinal value (integer, boolean 0/1, enumeration position).
int GetOrdinal(QObject *Target, const QString &Name);
void SetOrdinal(QObject *Target, const QString &Name, int Value);
// An enumeration property as the name of its value ("alClient").
QString GetEnum(QObject *Target, const QString &Name);
void SetEnum(QObject *Target, const QString &Name, const QString &Value);

// Calls Target's invokable method Name with the arguments (none, one text or one integer); false when Target has no
// such method with arguments of these types. Result gets the method's result (invalid for a method without one).
bool Invoke(QObject *Target, const QString &Name, const QVariantList &Arguments, QVariant *Result = nullptr);

} // namespace PluginProperties
