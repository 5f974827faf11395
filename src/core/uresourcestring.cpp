// Resource strings shared by several windows (see uresourcestring.h).
#include "core/uresourcestring.h"

// Pairs lookup names with built-in Russian texts. Translation files are searched by these names,
// so renaming one loses its translations; LoadLanguages also asks each PO file for
// "uresourcestring.slanguagename" by that literal name to get the language's display name.
const TResourceString slanguagename("uresourcestring.slanguagename", "Русский");
const TResourceString smsgerroremail("uresourcestring.smsgerroremail", "Не корректный email адрес");
const TResourceString
    msgquestioncartpositiondelete("uresourcestring.msgquestioncartpositiondelete",
                                  "Вы действительно хотите <b>удалить</b> позицию <b>«%1»</b> из корзины?<br>");
const TResourceString sgridtotal("uresourcestring.sgridtotal", "Итоги:");
const TResourceString stitleselectcustomer("uresourcestring.stitleselectcustomer", "Выберите клиента");
const TResourceString scolumnnamecaption("uresourcestring.scolumnnamecaption", "Наименование");
const TResourceString sconnectionfailed("uresourcestring.sconnectionfailed", "Ошибка соединения с сервером. ");
