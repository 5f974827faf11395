// Property and method access by name for plug-ins.
#include "extensions/PluginProperties.h"

#include "controls/uAlignHost.h"
#include "extensions/PluginObjects.h"

#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QWidget>
#include <array>

namespace PluginProperties
{

namespace
{

// Names of the docking values in their order.
const std::array<const char *, 7> AlignNames = {"alNone",  "alTop",    "alBottom", "alLeft",
                                                "alRight", "alClient", "alCustom"};

// Being noreturn, it lets functions such as GetText end with this call instead of a return value.
[[noreturn]] void RaiseUnknown(const QString &Name)
{
    throw EPropertyError(QStringLiteral("Неизвестное свойство \"%1\"").arg(Name));
}

bool Is(const QString &Name, const char *Common)
{
    return Name.compare(QLatin1String(Common), Qt::CaseInsensitive) == 0;
}

// The class's own property of that name (any letter case); an invalid property when there is none.
QMetaProperty OwnProperty(QObject *Target, const QString &Name)
{
    const QMetaObject *meta = Target->metaObject();
    // Index 0 starts at the topmost base class, so inherited properties are found too, and before
    // a derived one of the same name.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (Name.compare(QLatin1String(property.name()), Qt::CaseInsensitive) == 0)
            return property;
    }
    return QMetaProperty();
}

// The common ordinal properties of every control; false when Name is none of them.
bool GetCommonOrdinal(QObject *Target, const QString &Name, int &Value)
{
    auto *widget = qobject_cast<QWidget *>(Target);
    // Tag is handled before the widget test, so it works for every QObject. An object whose Tag
    // was never set reads as 0.
    if (Is(Name, "Tag")) {
        Value = Target->property("Tag").toInt();
        return true;
    }
    if (!widget)
        return false;
    // The Client names give the same size as Width and Height. Visible asks isHidden, so a child
    // that is not itself hidden reads 1 even while its window is not shown. ShowHint counts as on
    // until it is set.
    if (Is(Name, "Left"))
        Value = widget->x();
    else if (Is(Name, "Top"))
        Value = widget->y();
    else if (Is(Name, "Width") || Is(Name, "ClientWidth"))
        Value = widget->width();
    else if (Is(Name, "Height") || Is(Name, "ClientHeight"))
        Value = widget->height();
    else if (Is(Name, "Visible"))
        Value = widget->isHidden() ? 0 : 1;
    else if (Is(Name, "Enabled"))
        Value = widget->isEnabled() ? 1 : 0;
    else if (Is(Name, "ShowHint"))
        Value = widget->property("ShowHint").isValid() ? widget->property("ShowHint").toInt() : 1;
    else if (Is(Name, "Align"))
        Value = int(GetAlign(widget));
    else
        return false;
    return true;
}

// Mirrors GetCommonOrdinal: false means that Name is not a common property and the caller should
// try the declared ones. Moving or resizing along one axis keeps the other, and a negative size
// becomes 0.
bool SetCommonOrdinal(QObject *Target, const QString &Name, int Value)
{
    auto *widget = qobject_cast<QWidget *>(Target);
    if (Is(Name, "Tag")) {
        Target->setProperty("Tag", Value);
        return true;
    }
    if (!widget)
        return false;
    if (Is(Name, "Left"))
        widget->move(Value, widget->y());
    else if (Is(Name, "Top"))
        widget->move(widget->x(), Value);
    else if (Is(Name, "Width") || Is(Name, "ClientWidth"))
        widget->resize(std::max(0, Value), widget->height());
    else if (Is(Name, "Height") || Is(Name, "ClientHeight"))
        widget->resize(widget->width(), std::max(0, Value));
    else if (Is(Name, "Visible"))
        widget->setVisible(Value != 0);
    else if (Is(Name, "Enabled"))
        widget->setEnabled(Value != 0);
    else if (Is(Name, "ShowHint"))
        widget->setProperty("ShowHint", Value != 0 ? 1 : 0);
    else if (Is(Name, "Align")) {
        // Positions run from 0 to 6, matching AlignNames; 7 or -1 raises before anything is
        // changed.
        if (Value < 0 || Value >= int(AlignNames.size()))
            throw EPropertyError(QStringLiteral("Недопустимое значение свойства Align: %1").arg(Value));
        // Position 6, alCustom, is set as TAlign::None. The others are cast directly, so the order
        // of TAlign must agree with AlignNames.
        SetAlign(widget, Value == 6 ? TAlign::None : TAlign(Value));
    } else
        return false;
    return true;
}

int ToOrdinal(const QVariant &Value)
{
    if (Value.typeId() == QMetaType::Bool)
        return Value.toBool() ? 1 : 0;
    // A value that cannot be converted, such as the text "abc", gives 0.
    return Value.toInt();
}

} // namespace

QString GetText(QObject *Target, const QString &Name)
{
    if (Is(Name, "Name"))
        return Target->objectName();
    // An object that is not a widget falls through, so a Hint property it declares itself can
    // still be found below.
    if (Is(Name, "Hint"))
        if (auto *widget = qobject_cast<QWidget *>(Target))
            return widget->toolTip();
    // Declared properties come before the common ones here, the reverse of GetOrdinal. QWidget
    // declares visible, so Visible reads as "true" or "false", while Left has no declaration there
    // and reaches the common step as a number.
    const QMetaProperty property = OwnProperty(Target, Name);
    if (property.isValid())
        return property.read(Target).toString();
    int value = 0;
    if (GetCommonOrdinal(Target, Name, value))
        return QString::number(value);
    RaiseUnknown(Name);
}

void SetText(QObject *Target, const QString &Name, const QString &Value)
{
    if (Is(Name, "Name")) {
        Target->setObjectName(Value);
        return;
    }
    if (Is(Name, "Hint"))
        if (auto *widget = qobject_cast<QWidget *>(Target)) {
            widget->setToolTip(Value);
            return;
        }
    // Only declared properties are written from text; the common ordinals are set through
    // SetOrdinal. A read-only property raises the same error as an unknown one.
    const QMetaProperty property = OwnProperty(Target, Name);
    if (!property.isValid() || !property.isWritable())
        RaiseUnknown(Name);
    property.write(Target, Value);
}

int GetOrdinal(QObject *Target, const QString &Name)
{
    int value = 0;
    // The common properties go first, so Visible gives 0 or 1 from the widget's own hidden state
    // and not from the declared visible property.
    if (GetCommonOrdinal(Target, Name, value))
        return value;
    const QMetaProperty property = OwnProperty(Target, Name);
    if (!property.isValid())
        RaiseUnknown(Name);
    return ToOrdinal(property.read(Target));
}

void SetOrdinal(QObject *Target, const QString &Name, int Value)
{
    // This step has to precede the declared properties: QWidget declares width and height without
    // a setter, so the writable test below would refuse them.
    if (SetCommonOrdinal(Target, Name, Value))
        return;
    const QMetaProperty property = OwnProperty(Target, Name);
    if (!property.isValid() || !property.isWritable())
        RaiseUnknown(Name);
    // Any nonzero number sets a boolean property to true, so 5 is written as true.
    if (property.typeId() == QMetaType::Bool)
        property.write(Target, Value != 0);
    else
        property.write(Target, Value);
}

QString GetEnum(QObject *Target, const QString &Name)
{
    if (Is(Name, "Align")) {
        // The ordinal is used directly as an index into AlignNames, so 5 gives "alClient". An
        // object without an Align property raises inside GetOrdinal.
        const int value = GetOrdinal(Target, Name);
        return QString::fromLatin1(AlignNames[std::size_t(value)]);
    }
    const QMetaProperty property = OwnProperty(Target, Name);
    if (!property.isValid())
        RaiseUnknown(Name);
    // For a number that has no key Qt returns a null pointer, which becomes an empty text.
    if (property.isEnumType())
        return QString::fromLatin1(property.enumerator().valueToKey(property.read(Target).toInt()));
    if (property.typeId() == QMetaType::Bool)
        return property.read(Target).toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return property.read(Target).toString();
}

void SetEnum(QObject *Target, const QString &Name, const QString &Value)
{
    if (Is(Name, "Align")) {
        // The position of the matching name is the ordinal: "ALCLIENT" matches entry 5 in any
        // letter case, and SetOrdinal receives 5.
        for (std::size_t i = 0; i < AlignNames.size(); ++i)
            if (Is(Value, AlignNames[i])) {
                SetOrdinal(Target, Name, int(i));
                return;
            }
        throw EPropertyError(QStringLiteral("Недопустимое значение свойства Align: %1").arg(Value));
    }
    const QMetaProperty property = OwnProperty(Target, Name);
    if (!property.isValid() || !property.isWritable())
        RaiseUnknown(Name);
    if (property.isEnumType()) {
        // The flag is needed because -1, returned on failure, could also be a real enumeration
        // value. Unlike property names, keys must match in letter case.
        bool ok = false;
        const int value = property.enumerator().keyToValue(Value.toLatin1().constData(), &ok);
        if (!ok)
            throw EPropertyError(QStringLiteral("Недопустимое значение свойства %1: %2").arg(Name, Value));
        property.write(Target, value);
    } else if (property.typeId() == QMetaType::Bool)
        property.write(Target, Is(Value, "True"));
    else
        property.write(Target, Value);
}

bool Invoke(QObject *Target, const QString &Name, const QVariantList &Arguments, QVariant *Result)
{
    // Two is the size of the argument array below, so both limits must change together.
    if (!Target || Name.size() > 255 || Arguments.size() > 2)
        return false;
    const QMetaObject *meta = Target->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // Accepts only methods marked invokable, not signals or slots, and includes those of base
        // classes. Methods with the same name are told apart by parameter count first.
        if (method.methodType() != QMetaMethod::Method || method.parameterCount() != Arguments.size() ||
            Name.compare(QLatin1String(method.name()), Qt::CaseInsensitive) != 0)
            continue;
        // Types must be identical, with no conversion: an integer argument does not fit a double
        // parameter. On a mismatch the search goes on to the next method of that name.
        bool fits = true;
        for (int a = 0; a < Arguments.size(); ++a)
            fits = fits && method.parameterType(a) == Arguments[a].typeId();
        if (!fits)
            continue;
        // A default value of the return type is created first, because the call writes its result
        // straight into this storage. A void method gets no storage and leaves the result invalid.
        QVariant result = method.returnType() == QMetaType::Void ? QVariant() : QVariant(method.returnMetaType());
        QGenericReturnArgument ret = result.isValid()
                                         ? QGenericReturnArgument(method.returnMetaType().name(), result.data())
                                         : QGenericReturnArgument();
        std::array<QGenericArgument, 2> args;
        // The copy provides writable data pointers and must live until the call is over, since the
        // generic arguments only point into it.
        QVariantList values = Arguments;
        for (int a = 0; a < values.size() && a < 2; ++a)
            args[std::size_t(a)] = QGenericArgument(values[a].typeName(), values[a].data());
        // A direct connection runs the method in the current thread before invoke returns, so the
        // result can be read at once. Unused argument places stay empty, which tells Qt where the
        // list ends.
        method.invoke(Target, Qt::DirectConnection, ret, args[0], args[1]);
        if (Result)
            *Result = result;
        return true;
    }
    return false;
}

} // namespace PluginProperties
