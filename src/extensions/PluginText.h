// Texts and ids across the plug-in interface on the host's side: OLE wide strings to the program's text and back,
// result places, and the text forms of a 16-byte id.
#pragma once

#include "extensions/PluginAPI.h"

#include <QString>

// The text of an OLE wide string; a null string is empty. Unpaired surrogates stay as they are.
QString OleToString(const char16_t *Text);
// A new OLE wide string holding Text; null for an empty text (the interface's empty text).
PluginAPI::BSTR StringToOle(const QString &Text);
// Stores Text in a result place, freeing what the place held; a null place is left alone.
void SetOleResult(PluginAPI::BSTR *Place, const QString &Text);
// True when an OLE wide string equals Text, without making a copy.
bool OleEquals(const char16_t *Ole, const QString &Text);

// "{85C4312C-A669-4EA2-8E50-FC0825945D38}": the braced form with upper-case hexadecimal digits.
QString GuidToText(const PluginAPI::TGUID &ID);
// The settings key prefix of a plug-in id: its 32 hexadecimal digits in upper case, in the order of the braced form,
// without braces and dashes ("85C4312CA6694EA28E50FC0825945D38").
QString PluginIdKey(const PluginAPI::TGUID &ID);
// Reads the braced (or bare) text form; false when Text is no id.
bool TextToGuid(const QString &Text, PluginAPI::TGUID &ID);
