// Resource strings shared by several windows.
#pragma once

#include "core/uResourceStrings.h"

// The language's own name ("Русский" in the built-in texts); a translation file names its language with it.
extern const TResourceString slanguagename;
// "Не корректный email адрес".
extern const TResourceString smsgerroremail;
