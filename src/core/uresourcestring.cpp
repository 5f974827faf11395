// Resource strings shared by several windows (see uresourcestring.h).
#include "core/uresourcestring.h"

const TResourceString slanguagename("uresourcestring.slanguagename", "Русский");
const TResourceString smsgerroremail("uresourcestring.smsgerroremail", "Не корректный email адрес");
