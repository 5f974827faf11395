// Texts and ids across the plug-in interface on the host's side.
#include "extensions/PluginText.h"

#include <QRegularExpression>

using namespace PluginAPI;

// Text must be a real OLE string, because the length is read from its stored prefix. Embedded null
// characters therefore survive.
QString OleToString(const char16_t *Text)
{
    const uint32_t length = SysStringLen(Text);
    return length ? QString(reinterpret_cast<const QChar *>(Text), qsizetype(length)) : QString();
}

// The caller owns the result. The length counts UTF-16 units, so a character outside the basic
// plane counts as two.
BSTR StringToOle(const QString &Text)
{
    if (Text.isEmpty())
        return nullptr;
    return SysAllocStringLen(reinterpret_cast<const char16_t *>(Text.utf16()), uint32_t(Text.size()));
}

// The place must hold null or a valid OLE string on entry, since the old value is freed.
void SetOleResult(BSTR *Place, const QString &Text)
{
    if (!Place)
        return;
    BSTR fresh = StringToOle(Text);
    SysFreeString(*Place);
    *Place = fresh;
}

bool OleEquals(const char16_t *Ole, const QString &Text)
{
    const uint32_t length = SysStringLen(Ole);
    // The test for length 0 keeps a null pointer away from memcmp.
    return qsizetype(length) == Text.size() && (length == 0 || std::memcmp(Ole, Text.utf16(), size_t(length) * 2) == 0);
}

QString GuidToText(const TGUID &ID)
{
    QString text = QStringLiteral("{%1-%2-%3-")
                       .arg(ID.Data1, 8, 16, QLatin1Char('0'))
                       .arg(ID.Data2, 4, 16, QLatin1Char('0'))
                       .arg(ID.Data3, 4, 16, QLatin1Char('0'));
    for (int i = 0; i < 8; ++i) {
        // The dash follows the second byte: 8E 50 FC 08 becomes "8E50-FC08".
        if (i == 2)
            text += QLatin1Char('-');
        text += QStringLiteral("%1").arg(ID.Data4[i], 2, 16, QLatin1Char('0'));
    }
    text += QLatin1Char('}');
    return text.toUpper();
}

QString PluginIdKey(const TGUID &ID)
{
    QString text = GuidToText(ID);
    text.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('-'));
    return text;
}

// ID is written only after the whole form has matched. Spaces around the text are ignored.
bool TextToGuid(const QString &Text, TGUID &ID)
{
    static const QRegularExpression form(QStringLiteral(
        "^\\{?([0-9A-Fa-f]{8})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{12})\\}?$"));
    const auto match = form.match(Text.trimmed());
    if (!match.hasMatch())
        return false;
    ID.Data1 = match.captured(1).toUInt(nullptr, 16);
    ID.Data2 = ushort(match.captured(2).toUInt(nullptr, 16));
    ID.Data3 = ushort(match.captured(3).toUInt(nullptr, 16));
    // The last two groups join to 16 digits, two for each byte: "8E50" and "FC08..." give 8E, 50,
    // FC, 08.
    const QString rest = match.captured(4) + match.captured(5);
    for (int i = 0; i < 8; ++i)
        ID.Data4[i] = uint8_t(rest.mid(i * 2, 2).toUInt(nullptr, 16));
    return true;
}
